#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Datum.h"
#include "TestEnv.h"
#include "_zt_sim_locale.h"

using orv_test::LocalTime;

namespace {

// The catalogue filled from the built-in table with a few rows replaced, as a language
// file would leave it.
void FillCatalogue(const std::vector<std::pair<int, const char*>>& replaced)
{
	std::vector<const char*> table(eLabel, eLabel + kLabelCount + 1);
	for (const auto& [number, text] : replaced)
		table[size_t(number)] = text;
	ZTLabel::getZTLabel("Orvane")->FillMirrorList(table.data(), true);
}

struct LabelCase {
	time_t moment;
	int style;
	const char* expected;
};

TEST(DatumLabels, NamesFollowTheCatalogue)
{
	FillCatalogue({{132, "Di."}, {134, "Do."}, {77, "M\xc3\xa4r."}, {142, "M\xc3\xa4rz"},
		{139, "N\xc3\xa4" "chste"}, {144, "Mai"}, {145, "Juni"}, {80, "Jun."}});
	const time_t tuesday = LocalTime(2009, 3, 10, 9, 0);
	const time_t may = LocalTime(2009, 5, 7, 9, 0);  // a Thursday
	const time_t june = LocalTime(2009, 6, 2, 9, 0);  // a Tuesday
	const LabelCase cases[] = {
		{tuesday, 5, "N\xc3\xa4" "chste: Di.  2009.M\xc3\xa4r.10  09:00"},
		{tuesday, 6, ": Di.  10.M\xc3\xa4r.2009  09:00"},
		{tuesday, 7, "M\xc3\xa4rz 2009"},
		{tuesday, 11, "2009 M\xc3\xa4r. 10 -Di."},
		{tuesday, 14, "10 Di."},
		{tuesday, 15, "M\xc3\xa4r. 2009"},
		// Without a dot after the name nothing is localised.
		{tuesday, 3, "2009.03.10 09:00 Mar Tue"},
		{tuesday, 4, "10.M\xc3\xa4r.09 09:00 Tue"},
		{tuesday, 10, "Tu"},
		{tuesday, 20, "YM1 3 D1 10 09:00 #0"},
		// "May." keeps its English row, so the long name localises the "May" inside it.
		{may, 15, "Mai. 2009"},
		{may, 11, "2009 Mai. 07 -Do."},
		{june, 15, "Jun. 2009"},
		{june, 7, "Juni 2009"},
	};
	for (const LabelCase& c : cases) {
		Datum value(c.moment);
		EXPECT_EQ(value.Styled(c.style, 0), c.expected) << "style " << c.style;
	}
}

TEST(DatumLabels, EnglishBeforeTheCatalogueIsFilled)
{
	ZTLabel::getZTLabel("Orvane")->ClearMirrorList();
	ASSERT_STREQ(getLabel(132), "-nf-");
	Datum value(orv_test::kTestNow);
	EXPECT_EQ(value.Styled(5, 0), "Next: Tue.  2009.Mar.10  09:00");
	EXPECT_EQ(value.Styled(7, 0), "March 2009");
}

}  // namespace
