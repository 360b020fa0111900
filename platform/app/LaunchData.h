#ifndef ORV_APP_LAUNCH_DATA_H
#define ORV_APP_LAUNCH_DATA_H

#include <string>
#include <vector>

#include "Message.h"

namespace layer {

// What a launched process is started with besides its arguments: the messages (refs, an
// initial message) travel in a file of the roster's folder that the environment names,
// and the new application takes (and removes) it before ReadyToRun.
class LaunchData {
public:
	static constexpr const char* kVariable = "ORVANE_LAUNCH_MESSAGE";
	static constexpr size_t kMaxSize = 8 * 1024 * 1024;
	static constexpr size_t kMaxArguments = 4096;

	static status_t Write(const std::vector<BMessage>& messages, std::string* hostPath);
	static std::vector<BMessage> TakeFromEnvironment();

	// The process's own arguments, argv[0] first.
	static std::vector<std::string> ProcessArguments();
	// The process's executable as a platform path (a host path outside the namespace).
	static std::string ExecutablePath();
	// B_ARGV_RECEIVED with "argc", "argv" and "cwd".
	static BMessage ArgvMessage(const std::vector<std::string>& arguments);
};

}  // namespace layer

#endif
