#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BootNamespace.h"
#include "ProgramRunner.h"

using program_test::RunProgram;
using program_test::StandIns;

TEST(WebBridge, TheLinkReachesXdgOpenAsOneArgument)
{
	StandIns standIns;
	standIns.Add("xdg-open");
	// A shell would split this at the space, & and ; and run $(id), so the exact match below shows
	// that no shell came in between.
	const std::string link = "http://example.com/a b?x=1&y=$(id);z";
	program_test::Result result = RunProgram(program_test::Program("WebBridge"), {link});
	EXPECT_EQ(result.exitCode, 0) << result.errors;
	EXPECT_EQ(standIns.ArgumentsOf("xdg-open"), (std::vector<std::string>{link}));
}

TEST(WebBridge, ALinkThatLooksLikeAnOptionIsRefused)
{
	StandIns standIns;
	standIns.Add("xdg-open");
	program_test::Result result = RunProgram(program_test::Program("WebBridge"), {"--manual"});
	EXPECT_NE(result.exitCode, 0);
	EXPECT_FALSE(standIns.Ran("xdg-open"));
}

TEST(WebBridge, AnHtmlFileGoesToTheDesktopByItsHostPath)
{
	StandIns standIns;
	standIns.Add("xdg-open");
	std::string host = layer::HostPath("/boot/home/page.html");
	std::filesystem::create_directories(std::filesystem::path(host).parent_path());
	std::ofstream(host) << "<html></html>";
	program_test::Result result = RunProgram(program_test::Program("WebBridge"), {"/boot/home/page.html"});
	EXPECT_EQ(result.exitCode, 0) << result.errors;
	EXPECT_EQ(standIns.ArgumentsOf("xdg-open"), (std::vector<std::string>{host}));
}
