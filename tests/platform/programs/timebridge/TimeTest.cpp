#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRunner.h"

using program_test::RunProgram;
using program_test::StandIns;

TEST(Time, OpensTheDesktopsDateAndTimeSettings)
{
	StandIns standIns;
	standIns.Add("gnome-control-center");
	program_test::Result result = RunProgram(program_test::Program("Time"), {});
	EXPECT_EQ(result.exitCode, 0) << result.errors;
	EXPECT_EQ(standIns.ArgumentsOf("gnome-control-center"), (std::vector<std::string>{"datetime"}));
}

TEST(Time, WithoutSettingsProgramItSaysSo)
{
	// With no gnome-control-center added, the program prints a message and still exits 0.
	StandIns standIns;
	program_test::Result result = RunProgram(program_test::Program("Time"), {});
	EXPECT_EQ(result.exitCode, 0);
	EXPECT_NE(result.output.find("date and time settings"), std::string::npos);
}
