// Feeds arbitrary text to the query parser, and evaluates whatever parses against a file with
// a few typed values, so both the parser and the pattern matcher see hostile input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "IndexStore.h"
#include "Predicate.h"
#include "Wildcard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	std::string text(reinterpret_cast<const char*>(data), size);
	std::unique_ptr<Predicate::Node> root;
	if (Predicate::Parse(text, &root) == B_OK) {
		Predicate::Evaluate(*root, [&](const std::string& attr, IndexedValue* value) {
			if (attr.size() % 3 == 0)
				return false;
			if (attr.size() % 3 == 1) {
				value->kind = IndexedValue::kText;
				value->text = text.substr(0, 64);
			} else {
				value->kind = IndexedValue::kInteger;
				value->integer = int64(size) - 7;
			}
			return true;
		});
	}
	// The matcher on its own: first half pattern, second half text.
	std::string pattern = text.substr(0, size / 2);
	if (Wildcard::IsValid(pattern))
		Wildcard::Match(pattern, text.substr(size / 2));
	return 0;
}
