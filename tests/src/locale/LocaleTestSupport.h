#ifndef ORV_LOCALE_TEST_SUPPORT_H
#define ORV_LOCALE_TEST_SUPPORT_H

// Helpers for the localisation tests: files in the hermetic /boot root and a fresh
// process-wide catalogue for every test.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "BootNamespace.h"
#include "FindDirectory.h"
#include "Node.h"
#include "Path.h"
#include "TestEnv.h"
#include "_zt_sim_locale.h"

namespace locale_test {

namespace fs = std::filesystem;

inline void MakeFolder(const std::string& platformPath)
{
	fs::create_directories(layer::HostPath(platformPath));
}

inline void WriteFile(const std::string& platformPath, std::string_view content)
{
	fs::path host = layer::HostPath(platformPath);
	fs::create_directories(host.parent_path());
	std::ofstream out(host, std::ios::binary | std::ios::trunc);
	out.write(content.data(), std::streamsize(content.size()));
}

inline bool Exists(const std::string& platformPath)
{
	return fs::exists(layer::HostPath(platformPath));
}

inline std::string ReadFile(const std::string& platformPath)
{
	std::ifstream in(layer::HostPath(platformPath), std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string ReadHostFile(const std::string& hostPath)
{
	std::ifstream in(hostPath, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every regular file below the hermetic root, as host paths relative to it.
inline std::set<std::string> FilesInRoot()
{
	std::set<std::string> files;
	fs::path root = orv_test::BootRoot();
	for (const auto& entry : fs::recursive_directory_iterator(root)) {
		if (entry.is_regular_file())
			files.insert(fs::relative(entry.path(), root).string());
	}
	return files;
}

inline std::string UserSettings()
{
	BPath path;
	find_directory(B_USER_SETTINGS_DIRECTORY, &path);
	return path.Path();
}

inline std::string LocaleSettingsFolder()
{
	return UserSettings() + "/" + kLocaleSettingsFolder;
}

inline std::string LocaleSettingsFile()
{
	return LocaleSettingsFolder() + "/" + kLocaleSettingsFile;
}

// The stored bytes of a settings attribute; "<missing>" when there is none.
inline std::string StoredAttr(const char* name)
{
	BNode node(LocaleSettingsFile().c_str());
	attr_info info;
	if (node.InitCheck() != B_OK || node.GetAttrInfo(name, &info) != B_OK)
		return "<missing>";
	std::string bytes(size_t(info.size), '\0');
	node.ReadAttr(name, info.type, 0, bytes.data(), bytes.size());
	return bytes;
}

inline type_code StoredAttrType(const char* name)
{
	BNode node(LocaleSettingsFile().c_str());
	attr_info info;
	if (node.InitCheck() != B_OK || node.GetAttrInfo(name, &info) != B_OK)
		return 0;
	return info.type;
}

// Starts every test with no catalogue, no keyboard reader and English labels on demand.
class LocaleTest : public testing::Test {
protected:
	void SetUp() override
	{
		// Test cases may share a process when the binary is run by hand.
		ZTLabel::getZTLabel("Orvane")->DeleteMe();
		ZTLabel::SetModifierReader(nullptr);
	}

	void TearDown() override
	{
		ZTLabel::SetModifierReader(nullptr);
	}

	static ZTLabel* Catalogue() { return ZTLabel::getZTLabel("Orvane"); }

	static ZTLabel* FilledCatalogue()
	{
		ZTLabel* catalogue = Catalogue();
		catalogue->FillMirrorList(eLabel, true);
		return catalogue;
	}

	static std::string Labels(const ZTLabel* catalogue)
	{
		std::string all;
		for (int i = 0; i < catalogue->CountLabels(); i++)
			all += std::string(catalogue->getLabel(i)) + "|";
		return all;
	}
};

}  // namespace locale_test

#endif
