/*
 * Creates and inspects event files whose data sits in node attributes, not in the file's content.
 * A test fills an EventSpec, MakeEvent turns it into a file, and ReadWarn and HasAttr reopen the
 * returned path to look at what is stored there.
 */
#ifndef ORV_TEST_EVENT_FILES_H
#define ORV_TEST_EVENT_FILES_H

#include <cstring>
#include <string>

#include "Directory.h"
#include "File.h"
#include "FindDirectory.h"
#include "NodeInfo.h"
#include "Path.h"

// Event files for tests, written attribute by attribute as the editor stores them.
namespace orv_test {

struct EventSpec {
	// Serves as both the file name and the EVENT:Summary text, so it must be set.
	const char* name;
	const char* alarm = "PT15M";       // nullptr: no EVENT:Alarm
	time_t start = 0;                  // 0: no EVENT:tStart
	time_t nextAlarm = 0;              // 0: no EVENT:NextA
	const char* warn = nullptr;        // nullptr: no EVENT:Warn
	const char* location = nullptr;    // nullptr: no EVENT:Location
	const char* folder = "/boot/home/events";
	// nullptr: MakeEvent sets no type.
	const char* type = "text/x-Orvane";
};

inline void WriteText(BNode& node, const char* name, const char* text)
{
	// The terminator is stored too: "PT15M" takes 6 bytes.
	node.WriteAttr(name, B_STRING_TYPE, 0, text, strlen(text) + 1);
}

inline void WriteTime(BNode& node, const char* name, time_t moment)
{
	// The attribute is four bytes wide whatever the size of time_t, hence the narrowed copy.
	const int32 value = int32(moment);
	node.WriteAttr(name, B_TIME_TYPE, 0, &value, sizeof(value));
}

// Creates the event file and returns its platform path.
inline std::string MakeEvent(const EventSpec& spec)
{
	create_directory(spec.folder, 0755);
	std::string path = std::string(spec.folder) + "/" + spec.name;
	BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
	BNodeInfo info(&file);
	if (spec.type != nullptr)
		info.SetType(spec.type);
	WriteText(file, "EVENT:Summary", spec.name);
	WriteText(file, "EVENT:Extd", "-u-m--");
	if (spec.alarm != nullptr)
		WriteText(file, "EVENT:Alarm", spec.alarm);
	if (spec.start != 0) {
		WriteTime(file, "EVENT:tStart", spec.start);
		// Events last one hour: a start of 1236672000 ends at 1236675600.
		WriteTime(file, "EVENT:tEnd", spec.start + 3600);
	}
	if (spec.nextAlarm != 0)
		WriteTime(file, "EVENT:NextA", spec.nextAlarm);
	if (spec.warn != nullptr)
		WriteText(file, "EVENT:Warn", spec.warn);
	if (spec.location != nullptr)
		WriteText(file, "EVENT:Location", spec.location);
	return path;
}

// EVENT:Warn as text, "" when missing.
inline std::string ReadWarn(const std::string& path)
{
	BNode node(path.c_str());
	char buffer[16] = {};
	// The byte held back keeps the zeroed buffer terminated, so a longer value comes back cut to
	// 15 characters. A stored empty text also reads as "", and HasAttr tells it apart from a
	// missing one.
	ssize_t read = node.ReadAttr("EVENT:Warn", B_STRING_TYPE, 0, buffer, sizeof(buffer) - 1);
	return read > 0 ? std::string(buffer) : std::string();
}

inline bool HasAttr(const std::string& path, const char* name)
{
	BNode node(path.c_str());
	attr_info info;
	return node.GetAttrInfo(name, &info) == B_OK;
}

}  // namespace orv_test

#endif
