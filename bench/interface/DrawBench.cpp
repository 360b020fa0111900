// Drawing into a window-sized buffer: what a full redraw of a 570 x 276 window costs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "Bitmap.h"
#include "ColorDefs.h"
#include "Font.h"
#include "Painter.h"

namespace {

// BRect edges are inclusive, so 0 to 569 and 0 to 275 make 570 x 276 pixels.
const BRect kWindow(0, 0, 569, 275);

// A panel with 20 framed, labelled controls, as the editor window shows them.
void DrawWindow(Painter& p, int frame)
{
	p.SetDrawingMode(B_OP_COPY);
	p.SetHighColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	p.FillRect(kWindow);
	// The month label is UTF-8 written as hex escapes; the n after them is no hex digit, so it
	// ends the escape and stays a letter.
	static const char* kLabels[] = {"Summary", "Description", "Group", "Start", "End",
		"Location", "Categorie", "Alarm", "Rule", "Save", "New Event", "Countdown",
		"J\xc3\xa4n. 2009", "09:00", "Change", "Skip", "Done", "Cancel", "OK", "Warn"};
	for (int i = 0; i < 20; i++) {
		// Four columns 140 apart and five rows 52 apart: the last control spans 430 to 560 across
		// and 218 to 258 down, so all twenty lie inside the window.
		BRect r(10 + (i % 4) * 140, 10 + (i / 4) * 52, 10 + (i % 4) * 140 + 130,
			10 + (i / 4) * 52 + 40);
		p.SetHighColor(ui_color(B_DOCUMENT_BACKGROUND_COLOR));
		p.FillRoundRect(r, 3, 3);
		p.SetHighColor(tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), B_DARKEN_2_TINT));
		p.StrokeRoundRect(r, 3, 3);
		p.StrokeLine(BPoint(r.left + 4, r.bottom - 4), BPoint(r.right - 4, r.bottom - 4));
		p.SetHighColor(ui_color(B_CONTROL_TEXT_COLOR));
		p.SetFont(i % 3 == 0 ? *be_bold_font : *be_plain_font);
		// The frame number shifts the labels by one control, so two successive redraws do not put
		// the same text in the same place.
		p.DrawString(kLabels[(i + frame) % 20], BPoint(r.left + 8, r.top + 24));
	}
}

void BM_FullWindowRedraw(benchmark::State& state)
{
	BBitmap buffer(kWindow, B_RGB32);
	Painter painter(&buffer);
	DrawWindow(painter, 0);  // fonts loaded, glyphs cached
	int frame = 0;
	for (auto _ : state) {
		DrawWindow(painter, frame++ % 2);
		benchmark::DoNotOptimize(buffer.Bits());
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FullWindowRedraw)->Unit(benchmark::kMicrosecond);

void BM_FillWindowBackground(benchmark::State& state)
{
	BBitmap buffer(kWindow, B_RGB32);
	Painter painter(&buffer);
	painter.SetHighColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	for (auto _ : state) {
		painter.FillRect(kWindow);
		benchmark::DoNotOptimize(buffer.Bits());
	}
	// Counting the buffer's bytes makes the report show fill throughput; at four bytes a pixel one
	// fill covers at least 629,280 bytes.
	state.SetBytesProcessed(state.iterations() * buffer.BitsLength());
}
BENCHMARK(BM_FillWindowBackground)->Unit(benchmark::kMicrosecond);

void BM_DrawStringCached(benchmark::State& state)
{
	BBitmap buffer(kWindow, B_RGB32);
	Painter painter(&buffer);
	const char* text = "Orvane pops - 09:00 Termin";
	// This draw before the loop keeps the first rendering of the glyphs out of the measured time.
	painter.DrawString(text, BPoint(10, 20));
	for (auto _ : state) {
		painter.DrawString(text, BPoint(10, 20));
		benchmark::DoNotOptimize(buffer.Bits());
	}
	// The text has 26 characters, so the item rate is characters per second.
	state.SetItemsProcessed(state.iterations() * 26);
}
BENCHMARK(BM_DrawStringCached)->Unit(benchmark::kMicrosecond);

void BM_StringWidth(benchmark::State& state)
{
	const char* text = "Remove from deskbar";
	for (auto _ : state)
		benchmark::DoNotOptimize(be_plain_font->StringWidth(text));
}
BENCHMARK(BM_StringWidth);

// The first text in a new size: glyphs rendered by FreeType rather than taken from the cache.
void BM_DrawStringNewSize(benchmark::State& state)
{
	BBitmap buffer(kWindow, B_RGB32);
	Painter painter(&buffer);
	float size = 8.0f;
	for (auto _ : state) {
		BFont font(be_plain_font);
		font.SetSize(size);
		// The step is 1/64, which a float holds exactly, so the sizes add up without rounding and
		// no iteration repeats an earlier one. After 64 iterations the size is 9.0; glyphs grow as
		// the run goes on, so the average depends on the iteration count.
		size += 0.015625f;
		painter.SetFont(font);
		painter.DrawString("Orvane pops", BPoint(10, 40));
	}
	state.SetItemsProcessed(state.iterations() * 11);
}
BENCHMARK(BM_DrawStringNewSize)->Unit(benchmark::kMicrosecond);

void BM_DrawIconOver(benchmark::State& state)
{
	BBitmap buffer(kWindow, B_RGB32);
	Painter painter(&buffer);
	// The inclusive bounds give 16 x 15 pixels, one byte each, which matches the 240 bytes copied
	// in.
	BBitmap icon(BRect(0, 0, 15, 14), B_CMAP8);
	uint8 pixels[240];
	// Every fifth pixel gets 255, the transparent index of B_CMAP8, which B_OP_OVER leaves
	// undrawn. The other values end at 239, so exactly 48 of the 240 pixels are transparent.
	for (int i = 0; i < 240; i++)
		pixels[i] = uint8(i % 5 == 0 ? 255 : i);
	icon.SetBits(pixels, 240, 0, B_CMAP8);
	painter.SetDrawingMode(B_OP_OVER);
	for (auto _ : state) {
		painter.DrawBitmap(&icon, BPoint(1, 1));
		benchmark::DoNotOptimize(buffer.Bits());
	}
}
BENCHMARK(BM_DrawIconOver);

}  // namespace

BENCHMARK_MAIN();
