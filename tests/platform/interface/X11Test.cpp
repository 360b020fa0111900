/*
 * Runs the ControlGallery program on an Xvfb display and checks one click from end to end. The
 * gallery prints "ready" with a place on the screen, xdotool clicks there, and the gallery must
 * print "pressed", exit with 0 and leave a PNG of the expected size. The case skips when Xvfb,
 * xdotool or the gallery is missing.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Bitmap.h"
#include "DisplayServer.h"
#include "PNGImage.h"
#include "TestEnv.h"

namespace {

using Clock = orv_test::DisplayClock;
using orv_test::FindProgram;

bool Executable(const std::string& path)
{
	return access(path.c_str(), X_OK) == 0;
}

class X11Test : public testing::Test {
protected:
	void TearDown() override
	{
		// Acts only when the case stopped early. The test for a positive id matters, as kill()
		// with -1 would signal every process it may.
		if (fGallery > 0) {
			kill(fGallery, SIGKILL);
			waitpid(fGallery, nullptr, 0);
		}
	}

	orv_test::DisplayServer fServer;
	pid_t fGallery = -1;
};

}  // namespace

TEST_F(X11Test, TheGalleryAnswersAClickThroughTheDisplay)
{
	std::string xvfb = FindProgram("Xvfb");
	if (xvfb.empty())
		GTEST_SKIP() << "no Xvfb installed";
	std::string xdotool = FindProgram("xdotool");
	if (xdotool.empty())
		GTEST_SKIP() << "no xdotool installed to click through the display";
	std::string gallery = orv_test::BinaryDir() + "/bin/ControlGallery";
	if (!Executable(gallery))
		GTEST_SKIP() << "the gallery is not built: " << gallery;

	ASSERT_TRUE(fServer.Start(90)) << "Xvfb did not start";
	std::string display = fServer.Name();

	std::string shot = orv_test::BootRoot() + "/gallery-x11.png";
	int out = -1;
	fGallery = orv_test::SpawnProgram({gallery, "--report", "--shot", shot},
		{"DISPLAY=" + display}, &out);
	ASSERT_GT(fGallery, 0);
	std::string line;
	ASSERT_TRUE(orv_test::ReadLineBefore(out, &line, Clock::now() + std::chrono::seconds(30)));
	int x = 0;
	int y = 0;
	// The gallery itself says where to click, so the case holds no layout numbers.
	ASSERT_EQ(sscanf(line.c_str(), "ready %d %d", &x, &y), 2) << line;

	pid_t click = orv_test::SpawnProgram({xdotool, "mousemove", std::to_string(x),
		std::to_string(y), "click", "1"}, {"DISPLAY=" + display}, nullptr);
	ASSERT_GT(click, 0);
	int status = 0;
	ASSERT_TRUE(orv_test::WaitExitBefore(click, &status,
		Clock::now() + std::chrono::seconds(20)));
	ASSERT_TRUE(orv_test::ReadLineBefore(out, &line, Clock::now() + std::chrono::seconds(20)));
	EXPECT_EQ(line, "pressed");
	ASSERT_TRUE(orv_test::WaitExitBefore(fGallery, &status,
		Clock::now() + std::chrono::seconds(20)));
	// The process has been waited for, so TearDown must not signal an id that may be in use again.
	fGallery = -1;
	close(out);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

	status_t readStatus;
	std::unique_ptr<BBitmap> picture = layer::ReadPNG(shot.c_str(), &readStatus);
	ASSERT_NE(picture, nullptr);
	// IntegerWidth() is the distance between the first and last pixel, 599 for 600 pixels.
	EXPECT_EQ(picture->Bounds().IntegerWidth() + 1, 600);
	EXPECT_EQ(picture->Bounds().IntegerHeight() + 1, 400);
}
