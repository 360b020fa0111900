#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BootNamespace.h"
#include "ProgramRunner.h"

namespace fs = std::filesystem;
using program_test::RunProgram;
using program_test::StandIns;

TEST(StyledEdit, StartedAloneItOpensANewEmptyDocument)
{
	StandIns standIns;
	standIns.Add("xdg-open");
	program_test::Result result = RunProgram(program_test::Program("StyledEdit"), {});
	EXPECT_EQ(result.exitCode, 0) << result.errors;
	std::vector<std::string> opened = standIns.ArgumentsOf("xdg-open");
	ASSERT_EQ(opened.size(), 1u);
	// The file's name is left open; just the folder is fixed, by a search that can match at
	// position 0 alone.
	EXPECT_EQ(opened[0].rfind(layer::HostPath("/boot/var/tmp/StyledEdit/"), 0), 0u) << opened[0];
	EXPECT_TRUE(fs::is_regular_file(opened[0]));
	EXPECT_EQ(fs::file_size(opened[0]), 0u);
}

TEST(StyledEdit, AFileOpensByItsHostPath)
{
	StandIns standIns;
	standIns.Add("xdg-open");
	// The leading dash belongs to the file name, but the full host path starts with a slash, so
	// xdg-open cannot take it for an option.
	std::string host = layer::HostPath("/boot/home/-notes.txt");
	fs::create_directories(fs::path(host).parent_path());
	std::ofstream(host) << "text";
	program_test::Result result = RunProgram(program_test::Program("StyledEdit"), {"/boot/home/-notes.txt"});
	EXPECT_EQ(result.exitCode, 0) << result.errors;
	EXPECT_EQ(standIns.ArgumentsOf("xdg-open"), (std::vector<std::string>{host}));
}
