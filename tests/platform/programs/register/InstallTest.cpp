/*
 * Installs the build by two routes, the CMake install step and the shell script, and checks that
 * programs land in the boot namespace and that the type database knows them. The child process
 * does the installing; the test process then reads the files and the database.
 */
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "BootNamespace.h"
#include "MimeType.h"
#include "ProgramRunner.h"

using program_test::RunProgram;

namespace {

bool IsExecutable(const std::string& host)
{
	struct stat info;
	return stat(host.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IXUSR);
}

}  // namespace

TEST(Install, TheCMakeInstallTargetInstallsIntoTheBootNamespace)
{
	program_test::Result result = RunProgram(ORV_CMAKE_COMMAND,
		{"--install", orv_test::BinaryDir(), "--component", "orv"});
	ASSERT_EQ(result.exitCode, 0) << result.output << result.errors;
	EXPECT_TRUE(IsExecutable(layer::HostPath("/boot/system/Tracker")));
	EXPECT_TRUE(IsExecutable(layer::HostPath("/boot/system/bin/orv-register")));
	EXPECT_TRUE(IsExecutable(layer::HostPath("/boot/system/bin/query")));
	entry_ref ref;
	ASSERT_EQ(BMimeType("application/x-vnd.Be-TRAK").GetAppHint(&ref), B_OK);
	EXPECT_STREQ(ref.Path(), "/boot/system/Tracker");
}

TEST(Install, TheInstallScriptDoesTheSame)
{
	// The script gets the build folder through its environment. The variable is unset before the
	// first assertion, because a failing ASSERT returns at once and would leave it set.
	setenv("ORV_BUILD_DIR", orv_test::BinaryDir().c_str(), 1);
	program_test::Result result = RunProgram("/bin/bash",
		{std::string(ORV_SOURCE_DIR) + "/scripts/install.sh"});
	unsetenv("ORV_BUILD_DIR");
	ASSERT_EQ(result.exitCode, 0) << result.output << result.errors;
	EXPECT_TRUE(IsExecutable(layer::HostPath("/boot/system/apps/WebBridge")));
	char signature[B_MIME_TYPE_LENGTH];
	ASSERT_EQ(BMimeType("text/html").GetPreferredApp(signature), B_OK);
	EXPECT_STREQ(signature, "application/x-vnd.Layer-WebBridge");
}
