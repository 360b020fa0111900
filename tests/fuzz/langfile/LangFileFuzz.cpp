// Language files come from anywhere. The loaders must split any bytes into pieces of at
// most 254 bytes without losing any, never read outside a line, and give the same labels
// whether the lines come from memory or from a file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "File.h"
#include "LangLine.h"
#include "LangLineReader.h"
#include "LayerTesting.h"
#include "_zt_sim_locale.h"

namespace {

const char* const kStrings[] = {"Hello", "Good\nbye", "Cancel", "", "\"", nullptr};
std::string sRoot;
std::string sFile;

void
RemoveRoot()
{
	std::error_code error;
	std::filesystem::remove_all(sRoot, error);
}

void
Check(bool condition, const char* what)
{
	if (!condition) {
		fprintf(stderr, "fuzz_langfile: %s\n", what);
		abort();
	}
}

}  // namespace

extern "C" int
LLVMFuzzerInitialize(int*, char***)
{
	char root[] = "/tmp/orvane-fuzz-langfile-XXXXXX";
	if (mkdtemp(root) == nullptr)
		abort();
	sRoot = root;
	atexit(RemoveRoot);
	layer::SetBootRoot(root);
	sFile = "/boot/Orvane.deDE";
	return 0;
}

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const char* bytes = reinterpret_cast<const char*>(data);

	// Pieces cover the input exactly, each at most 254 bytes, ending only at a line end.
	LangLineReader reader(bytes, size);
	std::string piece;
	std::string joined;
	while (reader.NextLine(&piece)) {
		Check(!piece.empty() && piece.size() <= LangLineReader::kMaxLine, "piece size");
		Check(piece.find('\n') == std::string::npos || piece.find('\n') == piece.size() - 1,
			"line end inside a piece");
		LangLine line(piece);
		if (line.HasTranslation())
			Check(line.Translation().size() < line.Text().size(), "translation size");
		joined += piece;
	}
	Check(joined == std::string(bytes, size), "pieces lose bytes");

	ZTLabel* catalogue = ZTLabel::getZTLabel("Orvane");
	catalogue->FillMirrorList(eLabel, true);
	catalogue->FillDbStrList(kStrings, true);
	catalogue->LoadLangData(bytes, size);
	catalogue->LoadDbLangData(bytes, size);
	std::string fromMemory;
	for (int i = 0; i < catalogue->CountLabels(); i++) {
		fromMemory += catalogue->getLabel(i);
		fromMemory += '\0';
	}
	Check(catalogue->CountLabels() == kLabelCount, "label count");
	for (const char* const* s = kStrings; *s != nullptr; s++)
		Check(catalogue->getLabel(*s) != nullptr, "string lookup");

	{
		BFile file(sFile.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
		Check(file.InitCheck() == B_OK, "fuzz file");
		Check(file.Write(data, size) == ssize_t(size), "fuzz file write");
	}
	catalogue->FillMirrorList(eLabel, true);
	catalogue->LoadLangFile(sFile.c_str());
	std::string fromFile;
	for (int i = 0; i < catalogue->CountLabels(); i++) {
		fromFile += catalogue->getLabel(i);
		fromFile += '\0';
	}
	// An empty file is no language file; otherwise both readers agree.
	if (size > 0)
		Check(fromFile == fromMemory, "file and memory loaders differ");
	return 0;
}
