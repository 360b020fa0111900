/*
 * Runs real BApplication objects inside the test process and checks launch, registration, pulses
 * and quitting. HookApp notes its callbacks in the order they come, and FakeWindow stands in for a
 * window that agrees or refuses to close. Run() holds the test's thread until the application
 * quits, so the tests that call it send messages or move the clock from a second thread, and join
 * that thread before they compare results.
 */
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "Application.h"
#include "LaunchData.h"
#include "LayerTesting.h"
#include "Message.h"
#include "Roster.h"

namespace {

const char* kSignature = "application/x-vnd.orvane-test-inprocess";

// The hooks list has no lock, so read it only once Run() has returned. The pulse count is atomic
// because another thread polls it while the application runs.
class HookApp : public BApplication {
public:
	HookApp() : BApplication(kSignature) {}

	void ArgvReceived(int32 argc, char** argv) override
	{
		hooks.push_back("argv");
		argc_ = argc;
		if (argc > 0)
			firstArgument = argv[0];
	}
	void RefsReceived(BMessage* message) override
	{
		entry_ref ref;
		if (message->FindRef("refs", &ref) == B_OK)
			hooks.push_back(std::string("refs ") + ref.Path());
	}
	void ReadyToRun() override { hooks.push_back("ready"); }
	void AboutRequested() override { hooks.push_back("about"); }
	void Pulse() override
	{
		// Testing for exactly 3 posts the quit request once, even if further pulses follow.
		if (++pulses == 3)
			PostMessage(B_QUIT_REQUESTED);
	}
	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'INIT')
			hooks.push_back("initial");
		else
			BApplication::MessageReceived(message);
	}
	bool QuitRequested() override
	{
		hooks.push_back("quit?");
		// The base class decides, asking the windows first; this override only records that the
		// question came.
		return BApplication::QuitRequested();
	}

	std::vector<std::string> hooks;
	int32 argc_ = 0;
	std::string firstArgument;
	std::atomic<int> pulses{0};
};

// A looper that counts as a window, as the interface layer's windows do.
class FakeWindow : public BLooper {
public:
	explicit FakeWindow(bool willing) : BLooper("window"), fWilling(willing)
	{
		// Only the pointer is kept; the application never calls into it as a window.
		_SetWindow(reinterpret_cast<BWindow*>(this));
	}
	bool QuitRequested() override { return fWilling; }

private:
	bool fWilling;
};

}  // namespace

TEST(ApplicationTest, LaunchMessagesComeBeforeReadyToRunAndQuitEndsRun)
{
	BMessage refs(B_REFS_RECEIVED);
	entry_ref ref;
	ref.SetPath("/boot/home/events/Dentist");
	refs.AddRef("refs", &ref);
	BMessage initial('INIT');
	std::string file;
	ASSERT_EQ(layer::LaunchData::Write({initial, refs}, &file), B_OK);
	// The variable must be set before the constructor runs, which takes the file, and is cleared
	// afterwards so that later applications in this process don't look for it.
	setenv(layer::LaunchData::kVariable, file.c_str(), 1);

	HookApp app;
	unsetenv(layer::LaunchData::kVariable);
	ASSERT_EQ(app.InitCheck(), B_OK);
	EXPECT_EQ(be_app, &app);
	EXPECT_TRUE(be_app_messenger.IsValid());
	EXPECT_TRUE(be_roster->IsRunning(kSignature));
	EXPECT_TRUE(app.IsLaunching());

	// The launch file is taken once.
	EXPECT_NE(access(file.c_str(), F_OK), 0);

	std::thread quitter([] {
		// About is sent before the quit request, so "about" must precede "quit?" in the record.
		// Both may arrive before Run() starts and must still be handled after "ready".
		be_app_messenger.SendMessage(B_ABOUT_REQUESTED);
		be_app->PostMessage(B_QUIT_REQUESTED);
	});
	app.Run();
	quitter.join();

	std::vector<std::string> expected;
	// The argv hook depends on how the test program was started, so it is expected only if
	// arguments were delivered.
	if (app.argc_ > 0)
		expected.push_back("argv");
	expected.insert(expected.end(),
		{"initial", "refs /boot/home/events/Dentist", "ready", "about", "quit?"});
	EXPECT_EQ(app.hooks, expected);
	EXPECT_FALSE(app.IsLaunching());
}

TEST(ApplicationTest, RegistrationDescribesTheRunningApplication)
{
	HookApp app;
	app_info info;
	ASSERT_EQ(be_roster->GetAppInfo(kSignature, &info), B_OK);
	EXPECT_EQ(info.team, current_team());
	EXPECT_STREQ(info.signature, kSignature);
	EXPECT_NE(std::string(info.ref.Path()).find("test_app_ApplicationTest"), std::string::npos);
	EXPECT_EQ(info.flags & B_LAUNCH_MASK, uint32(B_MULTIPLE_LAUNCH));
	app_info own;
	ASSERT_EQ(app.GetAppInfo(&own), B_OK);
	EXPECT_EQ(own.team, info.team);
	BMessenger bySignature(kSignature);
	EXPECT_TRUE(bySignature.IsValid());
	EXPECT_TRUE(bySignature.IsTargetLocal());
}

TEST(ApplicationTest, SignatureMustBeAnApplicationType)
{
	for (const char* bad : {"text/plain", "application/", "nonsense", "application/a/b"}) {
		status_t error = B_OK;
		BApplication app(bad, &error);
		EXPECT_EQ(error, B_BAD_VALUE) << bad;
		// The refused object still exists at this point, so this shows that a failed constructor
		// leaves be_app unset.
		EXPECT_EQ(be_app, nullptr);
	}
}

TEST(ApplicationTest, PulsesFollowTheClock)
{
	HookApp app;
	// The rate is in microseconds: one pulse every half second of the test clock.
	app.SetPulseRate(500000);
	std::thread clock([&app] {
		// One pulse rate at a time, each time until its pulse has come; the third pulse
		// asks to quit.
		for (int expected = 1; expected <= 3; expected++) {
			layer::AdvanceClock(500000);
			if (!app_test::WaitFor([&] { return app.pulses.load() >= expected; }))
				break;
		}
	});
	app.Run();
	clock.join();
	EXPECT_EQ(app.pulses.load(), 3);
}

TEST(ApplicationTest, WindowsAreListedAndAskedBeforeQuitting)
{
	HookApp app;
	EXPECT_EQ(app.CountWindows(), 0);
	// The loopers are made with new because Quit() deletes them; they must not live on the stack.
	auto* willing = new FakeWindow(true);
	willing->Run();
	auto* reluctant = new FakeWindow(false);
	reluctant->Run();
	EXPECT_EQ(app.CountWindows(), 2);
	EXPECT_EQ(app.WindowAt(0), reinterpret_cast<BWindow*>(willing));
	EXPECT_EQ(app.WindowAt(1), reinterpret_cast<BWindow*>(reluctant));
	EXPECT_EQ(app.WindowAt(2), nullptr);
	// At least three: the application itself and the two windows.
	EXPECT_GE(app.CountLoopers(), 3);

	// One window says no: the application stays, the willing one has gone.
	EXPECT_FALSE(app.QuitRequested());
	// The willing window may finish closing only after QuitRequested() has returned, hence the
	// wait.
	EXPECT_TRUE(app_test::WaitFor([&] { return app.CountWindows() == 1; }));
	EXPECT_EQ(app.WindowAt(0), reinterpret_cast<BWindow*>(reluctant));

	// Quit() needs the looper locked and deletes it, so the pointer is dead afterwards. Calling it
	// directly bypasses the window's refusal, which only answers quit requests.
	ASSERT_TRUE(reluctant->Lock());
	reluctant->Quit();
	EXPECT_EQ(app.CountWindows(), 0);
	EXPECT_TRUE(app.QuitRequested());
}
