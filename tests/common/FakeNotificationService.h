#ifndef ORV_TEST_FAKE_NOTIFICATION_SERVICE_H
#define ORV_TEST_FAKE_NOTIFICATION_SERVICE_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "BootNamespace.h"
#include "MimeType.h"
#include "Notification.h"
#include "TestEnv.h"

namespace orv_test {

// The desktop's notification service as the notification bridge reaches it, faked: a gdbus
// stand-in, the only program on PATH while the object lives, that logs each run as one line
// of tab-separated arguments and answers as a service that numbers its notification 7.
// Nothing of the real session bus is reached.
class FakeNotificationService {
public:
	static constexpr const char* kSignalPrefix
		= "/org/freedesktop/Notifications: org.freedesktop.Notifications.";

	FakeNotificationService()
	{
		fFolder = BootRoot() + "/fake-desktop";
		fLog = BootRoot() + "/gdbus.log";
		std::filesystem::create_directories(fFolder);
		std::ofstream script(fFolder + "/gdbus");
		script << "#!/bin/sh\n"
			"line=''\nfor a in \"$@\"; do line=\"$line$a\t\"; done\n"
			"printf '%s\\n' \"$line\" >> '" << fLog << "'\n"
			"case \"$1\" in\n"
			"call)\n"
			"  [ -n \"$FAKE_NO_SERVICE\" ] && exit 1\n"
			"  case \"$*\" in\n"
			"  *GetCapabilities*) printf '(%s,)\\n' \"$FAKE_CAPS\" ;;\n"
			"  *Notify*) printf '(uint32 7,)\\n' ;;\n"
			"  esac ;;\n"
			"monitor)\n"
			"  printf 'Monitoring signals on object /org/freedesktop/Notifications owned by :1.3\\n'\n"
			"  printf '%s\\n' \"$FAKE_SIGNALS\" ;;\n"
			"esac\n";
		script.close();
		chmod((fFolder + "/gdbus").c_str(), 0755);
		const char* path = getenv("PATH");
		fOldPath = path != nullptr ? path : "";
		setenv("PATH", fFolder.c_str(), 1);
		setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
		SetCapabilities("['actions', 'body', 'body-markup']");
		unsetenv("FAKE_SIGNALS");
		unsetenv("FAKE_NO_SERVICE");
	}

	~FakeNotificationService()
	{
		setenv("PATH", fOldPath.c_str(), 1);
		unsetenv("DBUS_SESSION_BUS_ADDRESS");
		unsetenv("FAKE_CAPS");
		unsetenv("FAKE_SIGNALS");
		unsetenv("FAKE_NO_SERVICE");
	}

	FakeNotificationService(const FakeNotificationService&) = delete;
	FakeNotificationService& operator=(const FakeNotificationService&) = delete;

	// The platform's bridge, installed and registered as the install step does.
	static bool InstallBridge()
	{
		std::string host = layer::HostPath("/boot/system/apps/NotifyBridge");
		std::error_code error;
		std::filesystem::create_directories(std::filesystem::path(host).parent_path(), error);
		std::filesystem::copy_file(BinaryDir() + "/bin/NotifyBridge", host,
			std::filesystem::copy_options::overwrite_existing, error);
		return !error && layer::RegisterApplication(layer::kNotificationBridgeSignature,
			"/boot/system/apps/NotifyBridge") == B_OK;
	}

	void SetCapabilities(const char* capabilities) { setenv("FAKE_CAPS", capabilities, 1); }
	// Lines the monitor prints, each after kSignalPrefix unless it starts with "!".
	void SetSignals(const std::vector<std::string>& lines)
	{
		std::string text;
		for (const std::string& line : lines) {
			if (!text.empty())
				text += "\n";
			text += line[0] == '!' ? line.substr(1) : kSignalPrefix + line;
		}
		setenv("FAKE_SIGNALS", text.c_str(), 1);
	}
	void SetRunning(bool running)
	{
		if (running)
			unsetenv("FAKE_NO_SERVICE");
		else
			setenv("FAKE_NO_SERVICE", "1", 1);
	}
	void RemoveTool() { std::filesystem::remove(fFolder + "/gdbus"); }
	void ClearLog() { std::filesystem::remove(fLog); }
	bool Ran() const { return std::filesystem::exists(fLog); }

	// The arguments of each gdbus run.
	std::vector<std::vector<std::string>> Runs() const
	{
		std::vector<std::vector<std::string>> runs;
		std::ifstream in(fLog);
		std::string line;
		while (std::getline(in, line)) {
			std::vector<std::string> arguments;
			size_t start = 0;
			for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
				arguments.push_back(line.substr(start, tab - start));
			runs.push_back(arguments);
		}
		return runs;
	}

	// The Notify call's arguments after the method name; none before it was called.
	std::vector<std::string> NotifyArguments() const
	{
		for (const auto& run : Runs()) {
			if (run.size() > 8 && run[0] == "call"
				&& run[7] == "org.freedesktop.Notifications.Notify")
				return std::vector<std::string>(run.begin() + 8, run.end());
		}
		return {};
	}

	bool MonitorRan() const
	{
		for (const auto& run : Runs()) {
			if (!run.empty() && run[0] == "monitor")
				return true;
		}
		return false;
	}

private:
	std::string fFolder;
	std::string fLog;
	std::string fOldPath;
};

}  // namespace orv_test

#endif
