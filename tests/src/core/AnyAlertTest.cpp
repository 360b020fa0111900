/*
 * Tests that an info box opens without holding up its caller and goes away once its button is
 * pressed.
 */
#include <gtest/gtest.h>

#include "Alert.h"
#include "AnyAlert.h"
#include "HandOffTestSupport.h"
#include "InterfaceTesting.h"

TEST(AnyAlert, ReturnsAtOnceAndTheBoxClosesByItsButton)
{
	layer::UseHeadlessDisplay();
	// Returning here while the box is still open is the point: nobody pressed anything yet.
	AnyAlert("REMOVE Downtime UNSET!", "ok");
	BWindow* window = layer::WaitForWindow("OrvaneInfo");
	ASSERT_NE(window, nullptr);
	auto* alert = dynamic_cast<BAlert*>(window);
	ASSERT_NE(alert, nullptr);
	// A window runs in its own thread, so its buttons are looked at under its lock.
	ASSERT_TRUE(alert->Lock());
	EXPECT_EQ(alert->ButtonAt(1), nullptr);
	EXPECT_FALSE(alert->IsModal());
	alert->Unlock();

	handoff_test::Box box = handoff_test::TakeInfoBox();
	EXPECT_EQ(box.text, "REMOVE Downtime UNSET!");
	EXPECT_EQ(box.button, "ok");
	EXPECT_FALSE(layer::WindowExists(window));
}

TEST(AnyAlert, SeveralBoxesCanBeOpenAtOnce)
{
	layer::UseHeadlessDisplay();
	AnyAlert("one", "A");
	// A null text and a null label still open a box.
	AnyAlert(nullptr, nullptr);
	handoff_test::Box first = handoff_test::TakeInfoBox();
	handoff_test::Box second = handoff_test::TakeInfoBox();
	EXPECT_TRUE(first.shown);
	EXPECT_TRUE(second.shown);
	// A third look finds nothing: two calls, two boxes.
	EXPECT_FALSE(handoff_test::TakeInfoBox(handoff_test::kNoBoxWait).shown);
}
