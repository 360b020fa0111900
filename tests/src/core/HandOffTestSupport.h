#ifndef ORV_HAND_OFF_TEST_SUPPORT_H
#define ORV_HAND_OFF_TEST_SUPPORT_H

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "Alert.h"
#include "BootNamespace.h"
#include "Button.h"
#include "Messenger.h"
#include "InterfaceTesting.h"
#include "MimeType.h"
#include "Polling.h"
#include "TextView.h"
#include "Window.h"

// Stand-ins for the programs the hand-offs start, and a look at the boxes they show.
namespace handoff_test {

inline std::string ReadHostFile(const std::string& hostPath)
{
	std::ifstream in(hostPath, std::ios::binary);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

inline std::string ReadBootFile(const std::string& platformPath)
{
	return ReadHostFile(layer::HostPath(platformPath));
}

inline void WriteBootFile(const std::string& platformPath, const std::string& text)
{
	std::string host = layer::HostPath(platformPath);
	std::filesystem::create_directories(std::filesystem::path(host).parent_path());
	std::ofstream out(host, std::ios::binary | std::ios::trunc);
	out << text;
}

using orv_test::WaitFor;

// A program at a /boot path that writes its arguments, one per line, to a file once it ran.
class StandIn {
public:
	explicit StandIn(const std::string& platformPath)
		: fHost(layer::HostPath(platformPath)), fOut(fHost + ".args")
	{
		std::filesystem::create_directories(std::filesystem::path(fHost).parent_path());
		std::ofstream script(fHost);
		script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << fOut
			<< ".part'\n/bin/mv '" << fOut << ".part' '" << fOut << "'\n";
		script.close();
		chmod(fHost.c_str(), 0755);
	}

	// Registers the program under a signature (its app hint and own preferred app).
	StandIn& As(const char* signature, const char* platformPath)
	{
		layer::RegisterApplication(signature, platformPath);
		return *this;
	}

	bool Ran() const { return std::filesystem::exists(fOut); }

	std::vector<std::string> Arguments() const
	{
		if (!WaitFor([&] { return Ran(); }))
			return {"<never ran>"};
		std::vector<std::string> lines;
		std::istringstream text(ReadHostFile(fOut));
		for (std::string line; std::getline(text, line);)
			lines.push_back(line);
		return lines;
	}

	void Forget() const { std::filesystem::remove(fOut); }

private:
	std::string fHost;
	std::string fOut;
};

// The text and button label of the information box that is open, then closes it by its
// button. Empty strings when no box came.
// The boxes open in the calling thread, so a box that is not there at once never comes.
constexpr bigtime_t kNoBoxWait = 1000;

struct Box {
	std::string text;
	std::string button;
	bool shown = false;
};

inline Box TakeInfoBox(bigtime_t timeout = 5000000)
{
	Box box;
	BWindow* window = layer::WaitForWindow("OrvaneInfo", timeout);
	if (window == nullptr)
		return box;
	layer::SyncWindow(window);
	auto* alert = dynamic_cast<BAlert*>(window);
	if (alert == nullptr || !alert->Lock())
		return box;
	box.shown = true;
	box.text = alert->TextView()->Text();
	BButton* button = alert->ButtonAt(0);
	box.button = button != nullptr ? button->Label() : "";
	BRect frame = button != nullptr ? alert->ConvertFromScreen(button->ConvertToScreen(button->Bounds()))
		: BRect();
	alert->Unlock();
	if (button != nullptr) {
		const BMessenger alive(alert);
		layer::SendClick(alert, BPoint(int((frame.left + frame.right) / 2),
			int((frame.top + frame.bottom) / 2)));
		layer::WaitForWindowGone(alive);
	}
	return box;
}

}  // namespace handoff_test

#endif
