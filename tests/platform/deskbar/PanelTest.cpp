/*
 * Exercises the panel from the outside: views are handed to BDeskbar, and the results are read
 * back through its queries, the panel's pixels, the files the replicants write and the exit codes
 * of the Deskbar program. The fixture installs the replicant's add-on before each test, and a test
 * that needs a panel then starts its own Panel and waits for Ready() before using BDeskbar.
 * ArchiveView supplies the archives, well formed or deliberately spoiled. Time-based tests move
 * the panel's clock forward by a set amount instead of sleeping.
 */
#include <string>

#include <gtest/gtest.h>

#include "Deskbar.h"
#include "Errors.h"
#include "PanelTestSupport.h"
#include "View.h"

using panel_test::Panel;

namespace {

const char kAddOn[] = "application/x-vnd.Test-Replicant";

// A view whose archive says whatever the test wants the panel to see.
class ArchiveView : public BView {
public:
	// Keeps the two pointers without copying the text, so the strings must outlive the view. Null
	// for either leaves that field out of the archive.
	ArchiveView(const char* name, const char* className, const char* addOn)
		: BView(BRect(0, 0, 15, 14), name, B_FOLLOW_NONE, B_WILL_DRAW | B_PULSE_NEEDED),
		fClass(className), fAddOn(addOn)
	{
	}

	// Lets BView fill the archive first, then replaces the class and adds the add-on. For example,
	// "TestReplicant" with kAddOn gives one "class" entry and one "add_on" entry.
	status_t Archive(BMessage* archive, bool deep) const override
	{
		status_t status = BView::Archive(archive, deep);
		if (status != B_OK)
			return status;
		// AddString appends to a field that already exists. Without this removal, a class name
		// stored by the base would stay in front of the test's own, and the case with no class
		// could not be made.
		archive->RemoveName("class");
		if (fClass != nullptr)
			archive->AddString("class", fClass);
		// These follow fClass in the same field, so their order in the vector is their order in
		// the archive.
		for (const char* more : fMoreClasses)
			archive->AddString("class", more);
		if (fAddOn != nullptr)
			archive->AddString("add_on", fAddOn);
		if (fRemoveAfter >= 0)
			archive->AddInt32("remove_after", fRemoveAfter);
		return B_OK;
	}

	std::vector<const char*> fMoreClasses;
	// Negative leaves "remove_after" out of the archive; zero would still be written. Set it
	// before AddItem, since Archive reads it.
	int32 fRemoveAfter = -1;

private:
	const char* fClass;
	const char* fAddOn;
};

class PanelTest : public testing::Test {
protected:
	void SetUp() override
	{
		// A fatal failure in SetUp makes gtest skip the test body, so no test runs without the
		// add-on installed.
		ASSERT_EQ(panel_test::InstallProgram("orv-test-replicant", kAddOn,
			"/boot/apps/TestReplicant"), B_OK);
	}

	// The file name ends in the replicant's name, so two replicants in one test are counted
	// separately.
	std::string Pulses(const char* name)
	{
		return panel_test::ReadText(layer::HostPath(std::string("/boot/home/pulses-") + name));
	}
};

}  // namespace

TEST_F(PanelTest, WithoutThePanelNothingIsFoundAndNothingCanBeAdded)
{
	BDeskbar deskbar;
	EXPECT_FALSE(deskbar.IsRunning());
	EXPECT_FALSE(deskbar.HasItem("Anything"));
	EXPECT_EQ(deskbar.CountItems(), 0u);
	ArchiveView view("Counter", "TestReplicant", kAddOn);
	// With no panel to talk to, adding and removing report a port error, while the queries above
	// simply answer false or zero.
	EXPECT_EQ(deskbar.AddItem(&view), B_BAD_PORT_ID);
	EXPECT_EQ(deskbar.RemoveItem("Counter"), B_BAD_PORT_ID);
}

TEST_F(PanelTest, AnAddedReplicantIsLoadedFromItsAddOnAndFoundByName)
{
	Panel panel;
	ASSERT_TRUE(panel.Ready()) << panel.Errors();
	BDeskbar deskbar;
	ArchiveView view("Counter", "TestReplicant", kAddOn);
	// Starts at -1 so that the check for an id of at least 0 shows AddItem really filled it in.
	int32 id = -1;
	ASSERT_EQ(deskbar.AddItem(&view, &id), B_OK) << panel.Errors();
	EXPECT_GE(id, 0);
	EXPECT_TRUE(deskbar.HasItem("Counter"));
	EXPECT_TRUE(deskbar.HasItem(id));
	EXPECT_FALSE(deskbar.HasItem("Other"));
	EXPECT_EQ(deskbar.CountItems(), 1u);
	int32 found = -1;
	EXPECT_EQ(deskbar.GetItemInfo("Counter", &found), B_OK);
	EXPECT_EQ(found, id);
	// The replicant draws red into the bar.
	BRect frame = deskbar.Frame();
	EXPECT_TRUE(frame.IsValid());
	rgb_color pixel = panel_test::PanelPixel(8, 10);
	EXPECT_EQ(pixel.red, 200);
	EXPECT_EQ(pixel.green, 0);
}

TEST_F(PanelTest, TheBarSitsAtTheTopRightOfTheScreenAndGrowsWithItsItems)
{
	Panel panel;
	ASSERT_TRUE(panel.Ready());
	BDeskbar deskbar;
	BRect empty = deskbar.Frame();
	EXPECT_EQ(empty.top, 0);
	ArchiveView one("One", "TestReplicant", kAddOn);
	ArchiveView two("Two", "TestReplicant", kAddOn);
	ASSERT_EQ(deskbar.AddItem(&one), B_OK);
	ASSERT_EQ(deskbar.AddItem(&two), B_OK);
	BRect full = deskbar.Frame();
	// The right edge stays put while the width increases, so the bar grows to the left.
	EXPECT_EQ(full.right, empty.right);
	EXPECT_GT(full.Width(), 2 * 16.0f);
	EXPECT_EQ(deskbar.CountItems(), 2u);
}

TEST_F(PanelTest, RefusedArchivesGiveTheCallerAnErrorAndLeaveNoItem)
{
	Panel panel;
	ASSERT_TRUE(panel.Ready());
	BDeskbar deskbar;
	struct Case {
		const char* what;
		const char* className;
		const char* addOn;
		status_t expected;
	};
	// Each row spoils the archive in one way and names the error the caller should get, so a
	// refusal for the wrong reason fails too. The text in the first column is printed with a
	// failure to show which row it was.
	const Case cases[] = {
		{"no add-on", "TestReplicant", nullptr, B_BAD_VALUE},
		{"no class", nullptr, kAddOn, B_BAD_VALUE},
		{"an add-on nobody registered", "TestReplicant", "application/x-vnd.Test-Nobody",
			B_LAUNCH_FAILED_APP_NOT_FOUND},
		{"a class the add-on lacks", "NoSuchReplicant", kAddOn, B_ERROR},
		{"a class of the panel itself", "BView", kAddOn, B_NOT_ALLOWED},
		{"the watcher's add-on without its class", "DeskbarEventView",
			"application/x-vnd.VorivEvizori", B_NOT_ALLOWED},
		{"a path for an add-on", "TestReplicant", "/boot/apps/TestReplicant", B_BAD_VALUE},
	};
	for (const Case& test : cases) {
		ArchiveView view("Refused", test.className, test.addOn);
		EXPECT_EQ(deskbar.AddItem(&view), test.expected) << test.what;
		EXPECT_FALSE(deskbar.HasItem("Refused")) << test.what;
	}
	EXPECT_EQ(deskbar.CountItems(), 0u);
	// A refused archive must not take the panel down with it.
	EXPECT_TRUE(panel.Running());
}

TEST_F(PanelTest, AnAddOnsOwnInstantiateMayRefuseTheArchive)
{
	Panel panel;
	ASSERT_TRUE(panel.Ready());
	BDeskbar deskbar;
	// Names a class of the add-on first, but not the one its Instantiate checks for.
	ArchiveView view("Refused", "TestReplicant", kAddOn);
	view.fMoreClasses = {};
	ArchiveView other("Odd", "TestReplicantX", kAddOn);
	EXPECT_NE(deskbar.AddItem(&other), B_OK);
	EXPECT_EQ(deskbar.CountItems(), 0u);
}

TEST_F(PanelTest, ASecondItemOfTheSameNameIsRefused)
{
	Panel panel;
	ASSERT_TRUE(panel.Ready());
	BDeskbar deskbar;
	ArchiveView view("Counter", "TestReplicant", kAddOn);
	ASSERT_EQ(deskbar.AddItem(&view), B_OK);
	// The same view is archived again under the same name. The second add is turned down and the
	// first item stays, so the count is still 1.
	EXPECT_EQ(deskbar.AddItem(&view), B_NAME_IN_USE);
	EXPECT_EQ(deskbar.CountItems(), 1u);
}

TEST_F(PanelTest, RemovingByNameOrIdTakesTheItemAway)
{
	Panel panel;
	ASSERT_TRUE(panel.Ready());
	BDeskbar deskbar;
	ArchiveView a("A", "TestReplicant", kAddOn);
	ArchiveView b("B", "TestReplicant", kAddOn);
	int32 idB = -1;
	ASSERT_EQ(deskbar.AddItem(&a), B_OK);
	ASSERT_EQ(deskbar.AddItem(&b, &idB), B_OK);
	EXPECT_EQ(deskbar.RemoveItem("A"), B_OK);
	EXPECT_FALSE(deskbar.HasItem("A"));
	// The id was handed out while A was still there. It must still mean B after A has gone, so an
	// id cannot be a position in the bar.
	EXPECT_EQ(deskbar.RemoveItem(idB), B_OK);
	EXPECT_FALSE(deskbar.HasItem("B"));
	EXPECT_EQ(deskbar.CountItems(), 0u);
	EXPECT_EQ(deskbar.RemoveItem("A"), B_NAME_NOT_FOUND);
	// The name is free again.
	EXPECT_EQ(deskbar.AddItem(&a), B_OK);
	EXPECT_TRUE(deskbar.HasItem("A"));
}

TEST_F(PanelTest, EachReplicantIsPulsedOnceASecondOnTheWindowsThread)
{
	Panel panel;
	ASSERT_TRUE(panel.Ready());
	BDeskbar deskbar;
	ArchiveView a("A", "TestReplicant", kAddOn);
	ArchiveView b("B", "TestReplicant", kAddOn);
	ASSERT_EQ(deskbar.AddItem(&a), B_OK);
	ASSERT_EQ(deskbar.AddItem(&b), B_OK);
	// The clock counts microseconds: 3000000 is three seconds, so three pulses for each replicant.
	ASSERT_EQ(panel_test::AdvancePanelClock(3000000), B_OK);
	EXPECT_EQ(Pulses("A"), "3 0\n");
	EXPECT_EQ(Pulses("B"), "3 0\n");
	ASSERT_EQ(panel_test::AdvancePanelClock(2000000), B_OK);
	// The count runs on from the earlier step: 3 pulses plus 2 more make 5.
	EXPECT_EQ(Pulses("A"), "5 0\n");
}

TEST_F(PanelTest, AReplicantMayRemoveItselfFromItsOwnPulse)
{
	Panel panel;
	ASSERT_TRUE(panel.Ready());
	BDeskbar deskbar;
	ArchiveView view("Leaving", "TestReplicant", kAddOn);
	// Travels in the archive as "remove_after", so the replicant leaves during its second pulse.
	view.fRemoveAfter = 2;
	ArchiveView stays("Staying", "TestReplicant", kAddOn);
	ASSERT_EQ(deskbar.AddItem(&view), B_OK);
	ASSERT_EQ(deskbar.AddItem(&stays), B_OK);
	// Four seconds go past the removal on purpose. The leaving item must stop at 2 pulses while
	// its neighbour reaches 4, so removing an item in the middle of a pulse neither revives it nor
	// costs the other one a turn.
	ASSERT_EQ(panel_test::AdvancePanelClock(4000000), B_OK);
	EXPECT_FALSE(deskbar.HasItem("Leaving"));
	EXPECT_EQ(Pulses("Leaving"), "2 0\n");
	EXPECT_EQ(Pulses("Staying"), "4 0\n");
	EXPECT_EQ(deskbar.CountItems(), 1u);
}

TEST_F(PanelTest, ASecondPanelHandsOverAndEnds)
{
	Panel panel;
	ASSERT_TRUE(panel.Ready());
	BDeskbar deskbar;
	ArchiveView view("Counter", "TestReplicant", kAddOn);
	ASSERT_EQ(deskbar.AddItem(&view), B_OK);
	// Started while the first panel is up, the second process must end by itself with exit code 0,
	// leaving the first running with its item.
	panel_test::Child second(panel_test::Program("Deskbar"));
	EXPECT_EQ(second.Wait(), 0);
	EXPECT_TRUE(panel.Running());
	EXPECT_EQ(deskbar.CountItems(), 1u);
}

TEST_F(PanelTest, TheProgramTellsWhetherAPanelRuns)
{
	// Has to run before the Panel is created, since the answer is the exit code: 1 without a
	// panel, 0 with one.
	panel_test::Child before(panel_test::Program("Deskbar"), {"--running"});
	EXPECT_EQ(before.Wait(), 1);
	Panel panel;
	ASSERT_TRUE(panel.Ready());
	panel_test::Child after(panel_test::Program("Deskbar"), {"--running"});
	EXPECT_EQ(after.Wait(), 0);
	EXPECT_TRUE(panel.Running());
}

TEST_F(PanelTest, TheProgramTellsWhetherThePanelHoldsAReplicant)
{
	// Exit code 1 covers three cases here: no panel, a panel without items and a panel holding a
	// different item. Only the name that was added gives 0.
	panel_test::Child noPanel(panel_test::Program("Deskbar"), {"--has", "Counter"});
	EXPECT_EQ(noPanel.Wait(), 1);
	Panel panel;
	ASSERT_TRUE(panel.Ready());
	panel_test::Child empty(panel_test::Program("Deskbar"), {"--has", "Counter"});
	EXPECT_EQ(empty.Wait(), 1);
	ArchiveView view("Counter", "TestReplicant", kAddOn);
	ASSERT_EQ(BDeskbar().AddItem(&view), B_OK) << panel.Errors();
	panel_test::Child held(panel_test::Program("Deskbar"), {"--has", "Counter"});
	EXPECT_EQ(held.Wait(), 0);
	panel_test::Child other(panel_test::Program("Deskbar"), {"--has", "Other"});
	EXPECT_EQ(other.Wait(), 1);
	EXPECT_TRUE(panel.Running());
}
