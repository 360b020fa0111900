#ifndef ORV_TEST_EDITOR_TEST_SUPPORT_H
#define ORV_TEST_EDITOR_TEST_SUPPORT_H

#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Alert.h"
#include "Button.h"
#include "Messenger.h"
#include "Entry.h"
#include "EventApp.h"
#include "EventFile.h"
#include "EventView.h"
#include "EventWindow.h"
#include "File.h"
#include "InterfaceTesting.h"
#include "Node.h"
#include "TTextControl.h"
#include "TDWindow.h"
#include "TextView.h"

// What the editor's tests share: the application object in the test's process, windows
// opened on events, and the alerts they raise.
namespace editor_test {

inline const char* const kSettingsFolder = "/boot/home/config/settings/Orvane";

// The alert without a title that an editor window raises (the notice about the missing
// watcher is titled "OrvaneInfo").
inline BAlert* WaitForAlert()
{
	return dynamic_cast<BAlert*>(layer::WaitForWindow(""));
}

// Clicks button `index` of an alert and waits until it is gone.
inline void Press(BAlert* alert, int32 index)
{
	ASSERT_NE(alert, nullptr);
	ASSERT_TRUE(layer::SyncWindow(alert));
	ASSERT_TRUE(alert->Lock());
	BButton* button = alert->ButtonAt(index);
	BRect frame = alert->ConvertFromScreen(button->ConvertToScreen(button->Bounds()));
	alert->Unlock();
	// The next alert may be made at this one's address once it is gone.
	const BMessenger alive(alert);
	layer::SendClick(alert, BPoint(floorf((frame.left + frame.right) / 2),
		floorf((frame.top + frame.bottom) / 2)));
	ASSERT_TRUE(layer::WaitForWindowGone(alive));
}

inline std::string AlertText(BAlert* alert)
{
	if (alert == nullptr || !alert->Lock())
		return "";
	std::string text = alert->TextView()->Text();
	alert->Unlock();
	return text;
}

inline std::string TextAttr(const char* path, const char* name, bool* present = nullptr)
{
	BNode node(path);
	std::string text;
	bool found = ReadTextAttr(&node, name, &text) == B_OK;
	if (present != nullptr)
		*present = found;
	return text;
}

// The 4-byte time, or -1 when the attribute is missing.
inline time_t TimeAttr(const char* path, const char* name)
{
	BNode node(path);
	time_t moment;
	return ReadTimeAttr(&node, name, &moment) == B_OK ? moment : time_t(-1);
}

inline bool HasAttr(const char* path, const char* name)
{
	BNode node(path);
	attr_info info;
	return node.GetAttrInfo(name, &info) == B_OK;
}

inline entry_ref RefFor(const std::string& path)
{
	entry_ref ref;
	get_ref_for_path(path.c_str(), &ref);
	return ref;
}

// The editor's application object in the test's own process; its loop does not run, so
// the windows' requests to it stay queued.
class EditorTest : public testing::Test {
protected:
	void SetUp() override
	{
		layer::UseHeadlessDisplay();
		layer::SetHeadlessScreen(1024, 768);
	}

	void TearDown() override
	{
		CloseAll();
		fApp.reset();
	}

	TEventApp* App()
	{
		if (fApp == nullptr)
			fApp = std::make_unique<TEventApp>();
		return fApp.get();
	}

	TEventWindow* Open(const std::string& path)
	{
		entry_ref ref = RefFor(path);
		TEventWindow* window = App()->NewWindow(path.empty() ? nullptr : &ref);
		EXPECT_TRUE(layer::SyncWindow(window));
		return window;
	}

	TEventWindow* OpenNew() { return Open(""); }

	// Runs `step` on the window's thread with its lock held.
	template <typename Step>
	void OnWindow(TEventWindow* window, Step step)
	{
		ASSERT_TRUE(window->Lock());
		step(window->View());
		window->Unlock();
		ASSERT_TRUE(layer::SyncWindow(window));
	}

	void CloseAll()
	{
		if (fApp == nullptr)
			return;
		// Editor windows first: each takes its save panel along.
		for (bool editors : {true, false}) {
			for (int32 i = fApp->CountWindows() - 1; i >= 0; i--) {
				BWindow* window = fApp->WindowAt(i);
				bool editor = dynamic_cast<TEventWindow*>(window) != nullptr;
				bool alert = dynamic_cast<BAlert*>(window) != nullptr;
				if ((editors ? editor : alert) && window->Lock())
					window->Quit();
			}
		}
	}

	std::unique_ptr<TEventApp> fApp;
};

}  // namespace editor_test

#endif
