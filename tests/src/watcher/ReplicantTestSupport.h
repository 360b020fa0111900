#ifndef ORV_TEST_REPLICANT_TEST_SUPPORT_H
#define ORV_TEST_REPLICANT_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <memory>

#include "Application.h"
#include "DeskbarEventView.h"
#include "EvCLink.h"
#include "InterfaceTesting.h"
#include "LayerTesting.h"
#include "List.h"
#include "Message.h"
#include "Window.h"
#include "WatcherTestSupport.h"

// The replicant made from its archive, as the Deskbar makes it, in a window of the test;
// the test drives its pulses, moving the clock on by a second for each.
namespace watcher_test {

class ReplicantTest : public testing::Test {
protected:
	void SetUp() override
	{
		layer::UseHeadlessDisplay();
		InstallStandIns();
		// The host application, whose windows the replicant looks through.
		fApp = std::make_unique<BApplication>("application/x-vnd.Orvane-TestHost");
	}

	void TearDown() override
	{
		if (fWindow != nullptr && fWindow->Lock())
			fWindow->Quit();
	}

	void Host()
	{
		DeskbarEventView maker(BRect(0, 0, 15, 14));
		BMessage archive;
		ASSERT_EQ(maker.Archive(&archive), B_OK);
		fWindow = new BWindow(BRect(10, 10, 40, 30), "host", B_NO_BORDER_WINDOW_LOOK,
			B_NORMAL_WINDOW_FEEL, 0);
		fWindow->SetPulseRate(0);
		fView = static_cast<DeskbarEventView*>(DeskbarEventView::Instantiate(&archive));
		ASSERT_NE(fView, nullptr);
		fWindow->AddChild(fView);
		fWindow->Show();
		layer::SyncWindow(fWindow);
	}

	// One pulse a second, as the Deskbar gives them.
	void Tick(int seconds = 1)
	{
		for (int i = 0; i < seconds; i++) {
			layer::AdvanceClock(1000000);
			ASSERT_TRUE(fWindow->Lock());
			fView->Pulse();
			fWindow->Unlock();
		}
		layer::SyncWindow(fWindow);
	}

	// Runs `action` on the view with its window locked.
	template <typename Action>
	void WithView(Action action)
	{
		ASSERT_TRUE(fWindow->Lock());
		action(fView);
		fWindow->Unlock();
	}

	void Deliver(uint32 what)
	{
		BMessage message(what);
		WithView([&](DeskbarEventView* view) { view->MessageReceived(&message); });
		layer::SyncWindow(fWindow);
	}

	int32 CountAlerts()
	{
		int32 count = 0;
		WithView([&](DeskbarEventView* view) { count = view->fAlerts->CountItems(); });
		return count;
	}

	uint32 DaySecs()
	{
		uint32 secs = 0;
		WithView([&](DeskbarEventView* view) { secs = view->fDaySecs; });
		return secs;
	}

	// Whether the count box holds red (missed alarms) or dark pixels.
	bool CountHas(bool red)
	{
		for (int32 y = 2; y <= 12; y++) {
			for (int32 x = 8; x <= 15; x++) {
				rgb_color pixel = layer::WindowPixel(fWindow, x, y);
				bool isRed = pixel.red > 150 && pixel.green < 100 && pixel.blue < 100;
				bool isDark = pixel.red < 90 && pixel.green < 90 && pixel.blue < 90;
				if (red ? isRed : isDark)
					return true;
			}
		}
		return false;
	}

	std::unique_ptr<BApplication> fApp;
	BWindow* fWindow = nullptr;
	DeskbarEventView* fView = nullptr;
};

}  // namespace watcher_test

#endif
