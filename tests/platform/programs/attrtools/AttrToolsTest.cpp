/*
 * Runs the attribute, query and index command-line programs as child processes and checks their
 * exit codes and output, partly against what the library reads from the same file. Tool catches
 * both output streams through pipes, and ToolOnTerminal puts standard output on a pseudo-terminal
 * for output that differs there. The fixture makes one file with a type and one attribute, on
 * which most tests work. Across the tests 0 means success, 1 an operation that failed, and 2 wrong
 * usage or an unusable value. Children inherit the environment, so a variable set in a test
 * reaches each tool started after it.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BootNamespace.h"
#include "Errors.h"
#include "Directory.h"
#include "File.h"
#include "NodeInfo.h"
#include "TestEnv.h"

extern char** environ;

namespace {

struct Outcome {
	// Stays -1 when the pipes or the spawn fail and when a signal ends the child, so it cannot be
	// mistaken for an exit code a tool returned.
	int exitCode = -1;
	std::string out;
	std::string err;
};

std::string Slurp(int fd)
{
	std::string text;
	char buffer[4096];
	ssize_t length;
	// Ends when read returns 0, which on a pipe happens only after every write end is closed, or
	// on an error. The caller therefore has to close its own write end first.
	while ((length = read(fd, buffer, sizeof(buffer))) > 0)
		text.append(buffer, size_t(length));
	return text;
}

// Runs a program of bin/ with its arguments as arguments; the child keeps our environment,
// so it works in the same hermetic root.
Outcome Tool(const std::string& name, const std::vector<std::string>& args)
{
	std::string program = orv_test::BinaryDir() + "/bin/" + name;
	std::vector<char*> argv;
	// posix_spawn wants non-const pointers but does not change the strings. They point into
	// `program` and `args`, which both outlive the call.
	argv.push_back(const_cast<char*>(program.c_str()));
	for (const std::string& arg : args)
		argv.push_back(const_cast<char*>(arg.c_str()));
	argv.push_back(nullptr);
	int out[2];
	int err[2];
	Outcome outcome;
	if (pipe(out) != 0 || pipe(err) != 0)
		return outcome;
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	// The actions run in the child in the order they are added: the write ends become standard
	// output and standard error, then the read ends, which only the parent uses, are closed.
	posix_spawn_file_actions_adddup2(&actions, out[1], 1);
	posix_spawn_file_actions_adddup2(&actions, err[1], 2);
	posix_spawn_file_actions_addclose(&actions, out[0]);
	posix_spawn_file_actions_addclose(&actions, err[0]);
	pid_t pid;
	int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	// Without closing these copies the pipes would keep a writer after the child ends, and Slurp
	// would wait forever.
	close(out[1]);
	close(err[1]);
	if (spawned == 0) {
		// Small outputs only: reading one pipe after the other cannot stall here.
		outcome.out = Slurp(out[0]);
		outcome.err = Slurp(err[0]);
		int status = 0;
		// Waiting comes after reading, so a child blocked on a full pipe is not waited for. It
		// also collects the exit status, which only means something if the child ended by itself.
		waitpid(pid, &status, 0);
		outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	}
	close(out[0]);
	close(err[0]);
	return outcome;
}

// The same with standard output on a terminal; its output as the terminal shows it.
std::string ToolOnTerminal(const std::string& name, const std::vector<std::string>& args)
{
	// O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
	int master = posix_openpt(O_RDWR | O_NOCTTY);
	if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
		return "<no terminal>";
	int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
	std::string program = orv_test::BinaryDir() + "/bin/" + name;
	std::vector<char*> argv;
	argv.push_back(const_cast<char*>(program.c_str()));
	for (const std::string& arg : args)
		argv.push_back(const_cast<char*>(arg.c_str()));
	argv.push_back(nullptr);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	// Only standard output is redirected; standard error stays that of the test run.
	posix_spawn_file_actions_adddup2(&actions, slave, 1);
	posix_spawn_file_actions_addclose(&actions, master);
	pid_t pid;
	int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	// Once the child ends no one may hold the slave side open, or the read loop below would block
	// instead of ending.
	close(slave);
	std::string text;
	if (spawned == 0) {
		int status = 0;
		// The child is waited for before anything is read, so its output has to fit into the
		// terminal's buffer.
		waitpid(pid, &status, 0);
		// The child is gone: read what it left until the terminal runs dry.
		char buffer[4096];
		ssize_t length;
		// A master whose slave side is closed may report an error instead of end of file; both end
		// the loop.
		while ((length = read(master, buffer, sizeof(buffer))) > 0)
			text.append(buffer, size_t(length));
	}
	close(master);
	return text;
}

class AttrToolsTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_EQ(B_OK, create_directory("/boot/home/events", 0755));
		BFile file(fEvent, B_READ_WRITE | B_CREATE_FILE);
		ASSERT_EQ(B_OK, file.InitCheck());
		BNodeInfo(&file).SetType("text/x-Orvane");
		// Five bytes are the four characters of PT5M and the terminating zero, which is stored as
		// part of a string attribute.
		ASSERT_EQ(5, file.WriteAttr("EVENT:Alarm", B_STRING_TYPE, 0, "PT5M", 5));
	}

	const char* fEvent = "/boot/home/events/Dentist";
};

TEST_F(AttrToolsTest, AddCatListRemove)
{
	Outcome added = Tool("addattr", {"-t", "time", "EVENT:tStart", "1236675600", fEvent});
	ASSERT_EQ(0, added.exitCode) << added.err;
	int32 when = 0;
	BNode node(fEvent);
	// Read through the library to show that the tool stored a four-byte number and not the ten
	// digits it was given.
	ASSERT_EQ(4, node.ReadAttr("EVENT:tStart", B_TIME_TYPE, 0, &when, 4));
	EXPECT_EQ(1236675600, when);

	// Host paths name the same file.
	std::string host = layer::HostPath(fEvent);
	ASSERT_EQ(0, Tool("addattr", {"EVENT:Warn", "OOPS", host}).exitCode);
	char warn[8] = {};
	ASSERT_EQ(5, node.ReadAttr("EVENT:Warn", B_STRING_TYPE, 0, warn, sizeof(warn)));
	EXPECT_STREQ("OOPS", warn);

	Outcome cat = Tool("catattr", {"EVENT:tStart", fEvent});
	EXPECT_EQ(0, cat.exitCode);
	EXPECT_EQ(std::string(fEvent) + " : time : 1236675600\n", cat.out);
	Outcome raw = Tool("catattr", {"-r", "EVENT:Warn", fEvent});
	// The length is given because a string built from the literal alone would stop before the zero
	// byte that raw output includes.
	EXPECT_EQ(std::string("OOPS\0", 5), raw.out);

	Outcome list = Tool("listattr", {fEvent});
	EXPECT_EQ(0, list.exitCode);
	// The columns are type, size in bytes and name. The type "text/x-Orvane" has 13 characters and
	// is stored with its zero, hence 14.
	EXPECT_NE(std::string::npos, list.out.find("mime             14  BEOS:TYPE\n")) << list.out;
	EXPECT_NE(std::string::npos, list.out.find("time              4  EVENT:tStart\n")) << list.out;
	EXPECT_NE(std::string::npos, list.out.find("string            5  EVENT:Warn\n")) << list.out;

	ASSERT_EQ(0, Tool("rmattr", {"EVENT:Warn", fEvent}).exitCode);
	Outcome gone = Tool("catattr", {"EVENT:Warn", fEvent});
	EXPECT_EQ(1, gone.exitCode);
	EXPECT_NE(std::string::npos, gone.err.find("no attribute EVENT:Warn")) << gone.err;
	// Removing it a second time is a failure, not a silent success.
	EXPECT_EQ(1, Tool("rmattr", {"EVENT:Warn", fEvent}).exitCode);
}

TEST_F(AttrToolsTest, MessagesSayWhatIsWrongAndWhatIsExpected)
{
	struct Case {
		std::vector<std::string> command;
		int exitCode;
		const char* says;
		// Text that must not appear in the error output. The default keeps a missing attribute
		// from being reported as a missing file; the second case checks the reverse with "no
		// attribute".
		const char* never = "No such file";
	};
	// The bad values lie just outside their types: 256 is one above the largest uint8, and in "0g"
	// the second character is no hex digit. They exit with 2, while a missing attribute or file
	// exits with 1.
	const Case cases[] = {
		{{"rmattr", "EVENT:Nothing", fEvent}, 1,
			"rmattr: /boot/home/events/Dentist: no attribute EVENT:Nothing\n"},
		{{"rmattr", "EVENT:Alarm", "/boot/home/events/none"}, 1,
			"/boot/home/events/none: EVENT:Alarm: No such file", "no attribute"},
		{{"addattr", "-t", "time", "EVENT:tStart", "tomorrow", fEvent}, 2,
			"'tomorrow' is no value of type time; expected seconds since 1970-01-01 00:00 UTC"},
		{{"addattr", "-t", "bool", "a", "yes", fEvent}, 2, "expected true, false, 1 or 0"},
		{{"addattr", "-t", "uint8", "a", "256", fEvent}, 2, "from 0 to 255"},
		{{"addattr", "-t", "'ABCD'", "a", "0g", fEvent}, 2, "pairs of hex digits"},
	};
	for (const Case& test : cases) {
		std::vector<std::string> args(test.command.begin() + 1, test.command.end());
		Outcome outcome = Tool(test.command[0], args);
		EXPECT_EQ(test.exitCode, outcome.exitCode) << test.command[0] << " " << args[0];
		EXPECT_NE(std::string::npos, outcome.err.find(test.says))
			<< test.command[0] << " " << args[0] << ": " << outcome.err;
		EXPECT_EQ(std::string::npos, outcome.err.find(test.never)) << outcome.err;
	}
	// Nothing was changed by the refused commands.
	EXPECT_EQ(std::string(fEvent) + " : string : PT5M\n",
		Tool("catattr", {"EVENT:Alarm", fEvent}).out);
}

TEST_F(AttrToolsTest, CatattrEndsItsLineOnATerminalAndKeepsRawBytesForPipes)
{
	ASSERT_EQ(0, Tool("addattr", {"EVENT:Warn", "OOPS", fEvent}).exitCode);
	std::string shown = ToolOnTerminal("catattr", {"-r", "EVENT:Warn", fEvent});
	// The raw value must be followed by something for the terminal; the size is checked first
	// because back() needs a non-empty string.
	ASSERT_GE(shown.size(), 2u) << shown;
	EXPECT_EQ('\n', shown.back()) << shown;
	EXPECT_EQ(std::string("OOPS\0", 5), shown.substr(0, 5));
	EXPECT_EQ(std::string("OOPS\0", 5), Tool("catattr", {"-r", "EVENT:Warn", fEvent}).out);
	std::string line = ToolOnTerminal("catattr", {"EVENT:Warn", fEvent});
	// The terminal turns the newline written by the tool into carriage return and newline, so the
	// same line through a pipe has no \r.
	EXPECT_EQ(std::string(fEvent) + " : string : OOPS\r\n", line);
}

TEST_F(AttrToolsTest, QueryAndIndexes)
{
	// The predicate goes to the tool as one argument with no shell between, so its quotes and
	// asterisk arrive unchanged. "=*" accepts any value of the attribute.
	Outcome found = Tool("query", {"((EVENT:Alarm=*)&&(BEOS:TYPE=='text/x-Orvane'))"});
	EXPECT_EQ(0, found.exitCode) << found.err;
	EXPECT_EQ(std::string(fEvent) + "\n", found.out);

	// Two parentheses are opened and only one is closed.
	Outcome malformed = Tool("query", {"((EVENT:Alarm=*)"});
	EXPECT_EQ(1, malformed.exitCode);
	EXPECT_NE(std::string::npos, malformed.err.find("malformed predicate")) << malformed.err;

	EXPECT_EQ(0, Tool("mkindex", {"EVENT:Warn"}).exitCode);
	Outcome again = Tool("mkindex", {"EVENT:Warn"});
	// An index that is already there counts as success, with a note on the error output.
	EXPECT_EQ(0, again.exitCode);
	EXPECT_NE(std::string::npos, again.err.find("exists already"));
	Outcome listed = Tool("lsindex", {"-l"});
	EXPECT_EQ(0, listed.exitCode);
	// No type was given to mkindex, so this also shows that string is the default.
	EXPECT_NE(std::string::npos, listed.out.find("string     EVENT:Warn\n")) << listed.out;
	EXPECT_NE(std::string::npos, listed.out.find("BEOS:TYPE\n"));

	// A file made outside the layer is found after a rebuild.
	std::string other = layer::HostPath("/boot/home/events/Outside");
	int fd = open(other.c_str(), O_CREAT | O_WRONLY, 0644);
	ASSERT_GE(fd, 0);
	close(fd);
	ASSERT_EQ(0, Tool("addattr", {"-t", "mime", "BEOS:TYPE", "text/x-Orvane", other}).exitCode);
	ASSERT_EQ(0, Tool("addattr", {"EVENT:Alarm", "None", other}).exitCode);
	Outcome rebuilt = Tool("reindex", {});
	EXPECT_EQ(0, rebuilt.exitCode) << rebuilt.err;
	Outcome both = Tool("query", {"BEOS:TYPE=='text/x-Orvane'"});
	// The whole output is compared, so the order of the two results is checked as well.
	EXPECT_EQ(std::string(fEvent) + "\n/boot/home/events/Outside\n", both.out);
}

TEST_F(AttrToolsTest, UsageAndErrors)
{
	for (const char* tool : {"listattr", "catattr", "addattr", "rmattr", "query", "mkindex",
			"bootpath"}) {
		Outcome outcome = Tool(tool, {});
		EXPECT_EQ(2, outcome.exitCode) << tool;
		// Position 0 means that the usage text comes first, with nothing printed ahead of it.
		EXPECT_EQ(0u, outcome.err.find("usage: ")) << tool << ": " << outcome.err;
	}
	Outcome badType = Tool("addattr", {"-t", "nonsense", "a", "b", fEvent});
	EXPECT_EQ(2, badType.exitCode);
	EXPECT_NE(std::string::npos, badType.err.find("unknown type"));
	// The value starts with digits, so a parser that stopped at the first bad character would take
	// it as 12.
	Outcome badValue = Tool("addattr", {"-t", "int32", "a", "12x", fEvent});
	EXPECT_EQ(2, badValue.exitCode);
	Outcome missing = Tool("listattr", {"/boot/home/events/none"});
	EXPECT_EQ(1, missing.exitCode);
	EXPECT_NE(std::string::npos, missing.err.find("/boot/home/events/none"));
}

TEST_F(AttrToolsTest, BootPathPrintsTheHostPath)
{
	Outcome host = Tool("bootpath", {"/boot/home/events"});
	EXPECT_EQ(0, host.exitCode);
	EXPECT_EQ(orv_test::BootRoot() + "/home/events\n", host.out);
	Outcome back = Tool("bootpath", {"-p", orv_test::BootRoot() + "/var/tmp"});
	EXPECT_EQ("/boot/var/tmp\n", back.out);
	// /usr lies outside the boot root, so there is no /boot path to print.
	EXPECT_EQ(1, Tool("bootpath", {"-p", "/usr"}).exitCode);
}

// Every step in its own process, so that no connection to the index stays open between them
// and a reader on the full disk finds only what the last one left.
TEST(AttrToolsFullDiskTest, QueriesStillAnswerAndWritesSayTheDiskIsFull)
{
	std::string folder = orv_test::BootRoot() + "/home/events";
	std::filesystem::create_directories(folder);
	std::string host = folder + "/Dentist";
	int fd = open(host.c_str(), O_CREAT | O_WRONLY, 0644);
	ASSERT_GE(fd, 0);
	close(fd);
	ASSERT_EQ(0, Tool("addattr", {"-t", "mime", "BEOS:TYPE", "text/x-Orvane", host}).exitCode);
	Outcome set = Tool("addattr", {"EVENT:Alarm", "PT5M", host});
	ASSERT_EQ(0, set.exitCode) << set.err;

	// Set in this process and inherited by each tool started until it is unset below; the
	// attributes had to be written before this.
	setenv("ORVANE_FAULT", "full", 1);
	for (const char* predicate :
		{"((EVENT:Alarm=*)&&(BEOS:TYPE=='text/x-Orvane'))", "EVENT:Alarm=='PT5M'"}) {
		Outcome found = Tool("query", {predicate});
		EXPECT_EQ(0, found.exitCode) << predicate << ": " << found.err;
		EXPECT_EQ("/boot/home/events/Dentist\n", found.out) << predicate;
		EXPECT_EQ("", found.err) << predicate;
	}
	Outcome refused = Tool("addattr", {"EVENT:Alarm", "PT10M", host});
	EXPECT_EQ(1, refused.exitCode);
	// The message has to name the full disk itself and not a general input/output error.
	EXPECT_NE(std::string::npos, refused.err.find(strerror_b(B_DEVICE_FULL))) << refused.err;
	EXPECT_EQ(std::string::npos, refused.err.find("I/O error")) << refused.err;
	unsetenv("ORVANE_FAULT");

	// With room again the index tells what the file holds, whichever value that is.
	Outcome held = Tool("catattr", {"-r", "EVENT:Alarm", host});
	ASSERT_EQ(0, held.exitCode) << held.err;
	// Raw output ends with the zero of the string, which has to be cut off before the value can
	// stand inside a predicate.
	std::string value = held.out.substr(0, held.out.find('\0'));
	ASSERT_TRUE(value == "PT5M" || value == "PT10M") << value;
	EXPECT_EQ("/boot/home/events/Dentist\n",
		Tool("query", {"EVENT:Alarm=='" + value + "'"}).out);
}

}  // namespace
