// Datum(char*) and the fixed-position readers on arbitrary text, in every date order.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "AlarmValues.h"
#include "Datum.h"
#include "LayerTesting.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	// A private /boot so the settings read never touches a real home.
	static char root[] = "/tmp/orvane-fuzz-datum-XXXXXX";
	// mkdtemp writes the chosen name over the X's in place, so root has to be a writable array.
	if (mkdtemp(root) != nullptr)
		layer::SetBootRoot(root);
	layer::SetTimeZone("Europe/Berlin");
	// The instant is 2009-03-10 08:00 UTC, 09:00 in Berlin. With clock and zone fixed, a failing
	// input fails again on replay.
	layer::SetFixedClock(1236672000);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size == 0)
		return 0;
	// Reading the byte as signed gives orders from -128 to 127, so negative ones are tried too.
	const int32 order = int32(int8_t(data[0]));
	const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
	// The string supplies the ending zero that the raw input lacks; a zero byte inside the input
	// ends the text early.
	const char* c = text.c_str();

	// The remainder keeps the sign: order -5 stores -1, so the stored value lies between -3 and 3.
	Datum::fDFormat = order % 4;
	Datum shared(c);
	Datum value = Datum::FromText(c, order);
	for (int style = -1; style <= 31; style++) {
		std::string a = value.Styled(style);
		std::string b = shared.Styled(style, order);
		if (a.size() > 63 || b.size() > 200)
			abort();
	}
	value.IstWTag();
	value.IstYTag();
	value.PrintToStream();
	FutureDays(&shared, &value);
	DaysBetween(&shared, &value);
	YearYday(c);
	TimeInSek(c);
	HexToInt(c);
	getNow(order & 1, order);

	unsigned long secs = 0;
	long days = 0;
	const char* alarm = A_times[size % 13];
	AlarmValue(c, alarm, &secs, &days, order);
	AlarmValue(c, alarm, nullptr, nullptr);
	AlarmOffset(c);
	return 0;
}
