#ifndef DAY_RASTER_H
#define DAY_RASTER_H

// The overview's day raster of one event for the shown month: positions 0..6 "-", 7 day 0,
// 7 + d day d of the month, then the following month's days up to position 45; position 46
// ends the text. Every write goes through these, so no stored date can reach past the end.
inline constexpr int kRasterLast = 45;
inline constexpr int kRasterEnd = 46;

// Writes c at positions from..to, the range clipped to 0..kRasterLast.
inline void RasterFill(char* raster, int from, int to, char c)
{
	if (from < 0)
		from = 0;
	if (to > kRasterLast)
		to = kRasterLast;
	for (int index = from; index <= to; index++)
		raster[index] = c;
}

// Copies count characters to positions from on, those past kRasterLast left out.
inline void RasterCopy(char* raster, int from, const char* text, int count)
{
	for (int index = 0; index < count; index++) {
		if (from + index >= 0 && from + index <= kRasterLast)
			raster[from + index] = text[index];
	}
}

inline void RasterSet(char* raster, int position, char c)
{
	RasterFill(raster, position, position, c);
}

// The raster of a month with nothing marked: "-------" and "0" for every day, ended.
inline void RasterReset(char* raster)
{
	RasterFill(raster, 0, 6, '-');
	RasterFill(raster, 7, kRasterLast, '0');
	raster[kRasterEnd] = '\0';
}

#endif
