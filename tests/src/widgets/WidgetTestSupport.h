#ifndef ORV_WIDGET_TEST_SUPPORT_H
#define ORV_WIDGET_TEST_SUPPORT_H

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Bitmap.h"
#include "Directory.h"
#include "File.h"
#include "FindDirectory.h"
#include "InterfaceTesting.h"
#include "LabelTable.h"
#include "Message.h"
#include "Path.h"
#include "TypeConstants.h"
#include "Window.h"
#include "ZTLabel.h"

namespace widget_test {

// A window that keeps the codes and copies of the messages it is sent, for tests to wait on.
class RecordingWindow : public BWindow {
public:
	explicit RecordingWindow(BRect frame, const char* title = "editor")
		: BWindow(frame, title, B_TITLED_WINDOW, 0)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		{
			std::lock_guard<std::mutex> guard(fLock);
			fMessages.push_back(*message);
		}
		fChanged.notify_all();
		BWindow::MessageReceived(message);
	}

	// Waits (real time, bounded) until a message with `what` arrived.
	bool WaitFor(uint32 what, int milliseconds = 5000)
	{
		std::unique_lock<std::mutex> guard(fLock);
		return fChanged.wait_for(guard, std::chrono::milliseconds(milliseconds),
			[&] { return _Count(what) > 0; });
	}

	size_t Count(uint32 what)
	{
		std::lock_guard<std::mutex> guard(fLock);
		return _Count(what);
	}

	BMessage Get(uint32 what)
	{
		std::lock_guard<std::mutex> guard(fLock);
		for (const BMessage& message : fMessages) {
			if (message.what == what)
				return message;
		}
		return BMessage();
	}

private:
	size_t _Count(uint32 what) const
	{
		size_t count = 0;
		for (const BMessage& message : fMessages)
			count += message.what == what ? 1 : 0;
		return count;
	}

	std::mutex fLock;
	std::condition_variable fChanged;
	std::vector<BMessage> fMessages;
};

inline void LoadLabels()
{
	ZTLabel::getZTLabel("Orvane")->FillMirrorList(eLabel, true);
}

// A settings file of the programs' folder "Orvane", made when missing.
inline BPath SettingsFile(const char* name)
{
	BPath path;
	find_directory(B_USER_SETTINGS_DIRECTORY, &path);
	path.Append("Orvane");
	create_directory(path.Path(), 0755);
	path.Append(name);
	return path;
}

// Stores the shared date order ("time_format" of the watcher's settings).
inline void SetDateOrder(int32 order)
{
	BFile file(SettingsFile("VorivEvizori_settings").Path(), B_READ_WRITE | B_CREATE_FILE);
	const uint8 bytes[4] = {uint8(order), 0, 0, 0};
	file.WriteAttr("time_format", B_INT32_TYPE, 0, bytes, sizeof(bytes));
}

// Waits (real time, bounded) until `done` holds.
template <typename Condition>
bool WaitUntil(Condition done, int milliseconds = 5000)
{
	auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
	while (!done()) {
		if (std::chrono::steady_clock::now() > limit)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
	}
	return true;
}

// Pixels of a window inside a rectangle (window coordinates) that pass `test`.
template <typename Test>
int32 CountPixelsWhere(BWindow* window, BRect area, Test test)
{
	if (!layer::SyncWindow(window) || !window->Lock())
		return -1;
	const BBitmap* buffer = window->_Buffer();
	int32 count = 0;
	const BRect bounds = buffer->Bounds();
	const auto* bits = static_cast<const uint8*>(buffer->Bits());
	for (int32 y = std::max(0, int32(area.top)); y <= std::min(int32(bounds.bottom),
			int32(area.bottom)); y++) {
		for (int32 x = std::max(0, int32(area.left)); x <= std::min(int32(bounds.right),
				int32(area.right)); x++) {
			const uint8* pixel = bits + y * buffer->BytesPerRow() + x * 4;
			count += test(make_color(pixel[2], pixel[1], pixel[0])) ? 1 : 0;
		}
	}
	window->Unlock();
	return count;
}

// Pixels of exactly this colour.
inline int32 CountPixels(BWindow* window, BRect area, rgb_color color)
{
	return CountPixelsWhere(window, area, [&](rgb_color pixel) {
		return pixel.red == color.red && pixel.green == color.green && pixel.blue == color.blue;
	});
}

// Pixels darker than 100 in every channel: the ink of text and lines.
inline int32 CountDarkPixels(BWindow* window, BRect area)
{
	return CountPixelsWhere(window, area, [](rgb_color pixel) {
		return pixel.red < 100 && pixel.green < 100 && pixel.blue < 100;
	});
}

}  // namespace widget_test

#endif
