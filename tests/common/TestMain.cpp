/*
 * Runs the GoogleTest suite with a listener that gives each test its own temporary root.
 * OnTestStart makes the folder, keeps its path in sRoot and points the layer at it; OnTestEnd
 * resets the layer and removes the folder. BootRoot() reads the same string, so it is empty until
 * the first test starts.
 */
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "LayerTesting.h"
#include "OS.h"
#include "TestEnv.h"

namespace fs = std::filesystem;

namespace orv_test {

namespace {
std::string sRoot;
}

const std::string& BootRoot()
{
	return sRoot;
}

std::string BinaryDir()
{
	const char* dir = getenv("ORV_TEST_BINARY_DIR");
	return dir != nullptr ? dir : ".";
}

namespace {

class HermeticRoot : public testing::EmptyTestEventListener {
	void OnTestStart(const testing::TestInfo&) override
	{
		std::error_code error;
		fs::path base = fs::temp_directory_path(error);
		if (error)
			base = "/tmp";
		std::string pattern = (base / "orvane-test-XXXXXX").string();
		// mkdtemp replaces the X characters in place, so pattern then holds the real path.
		if (mkdtemp(pattern.data()) == nullptr) {
			fprintf(stderr, "cannot make a hermetic root under %s\n", base.c_str());
			abort();
		}
		sRoot = pattern;
		layer::SetTimeZone(kTestZone);
		layer::SetFixedClock(kTestNow);
		layer::SetBootRoot(sRoot.c_str());
		// The desktop's display, its own data (sound themes) and its session bus stay out
		// of reach.
		unsetenv("DISPLAY");
		setenv("XDG_DATA_HOME", (sRoot + "/xdg-data").c_str(), 1);
		setenv("XDG_DATA_DIRS", (sRoot + "/xdg-data-dirs").c_str(), 1);
		unsetenv("DBUS_SESSION_BUS_ADDRESS");
	}

	void OnTestEnd(const testing::TestInfo& info) override
	{
		// Comes before the early return so that the hooks also run when the folder is kept.
		layer::RunResetHooks();
		if (getenv("ORV_KEEP_ROOT") != nullptr && info.result()->Failed()) {
			fprintf(stderr, "hermetic root kept at %s\n", sRoot.c_str());
			return;
		}
		std::error_code error;
		fs::remove_all(sRoot, error);
	}
};

}  // namespace
}  // namespace orv_test

int main(int argc, char** argv)
{
	testing::InitGoogleTest(&argc, argv);
	// The listener list takes ownership and deletes the object.
	testing::UnitTest::GetInstance()->listeners().Append(new orv_test::HermeticRoot);
	return RUN_ALL_TESTS();
}
