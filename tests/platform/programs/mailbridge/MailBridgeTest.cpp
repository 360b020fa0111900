/*
 * Runs the MailBridge program as a child process and checks what it hands to the desktop's mail
 * tool. A test builds its StandIns before the run, since that object replaces the PATH the child
 * inherits.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRunner.h"

using program_test::RunProgram;
using program_test::StandIns;

TEST(MailBridge, TheMailtoLinkReachesXdgEmailAsOneArgument)
{
	StandIns standIns;
	standIns.Add("xdg-email");
	// The spaces, semicolon, $HOME and backquotes would be split or expanded by a shell, so
	// getting the same single string back shows that none touched it.
	const std::string link =
		"mailto:ann@example.com?subject=Dentist at ten; bring $HOME `card`&cc=bob@example.com , eve@example.com";
	program_test::Result result = RunProgram(program_test::Program("MailBridge"), {link});
	EXPECT_EQ(result.exitCode, 0) << result.errors;
	EXPECT_EQ(standIns.ArgumentsOf("xdg-email"), (std::vector<std::string>{link}));
}

TEST(MailBridge, AnArgumentThatLooksLikeAnOptionIsRefused)
{
	StandIns standIns;
	standIns.Add("xdg-email");
	program_test::Result result = RunProgram(program_test::Program("MailBridge"), {"--utf8"});
	EXPECT_NE(result.exitCode, 0);
	EXPECT_NE(result.errors.find("--utf8"), std::string::npos);
	EXPECT_FALSE(standIns.Ran("xdg-email"));
}

TEST(MailBridge, WithoutAMailProgramItSaysWhatItWouldHaveOpened)
{
	StandIns standIns;
	// No xdg-email was added, so the link can just be printed.
	program_test::Result result = RunProgram(program_test::Program("MailBridge"),
		{"mailto:ann@example.com?subject=Event"});
	EXPECT_EQ(result.exitCode, 0) << result.errors;
	EXPECT_NE(result.output.find("mailto:ann@example.com?subject=Event"), std::string::npos);
}
