#ifndef _STORAGE_PREDICATE_H
#define _STORAGE_PREDICATE_H

#include <functional>
#include <memory>
#include <string>

#include "IndexStore.h"
#include "SupportDefs.h"

// A parsed query predicate. Negations are pushed down to the comparisons (De Morgan, operators
// flipped), so as on the platform a comparison only ever holds for a file that has the
// attribute.
class Predicate {
public:
	enum Op { kEqual, kNotEqual, kLess, kGreater, kLessEqual, kGreaterEqual };

	struct Node {
		enum Kind { kAnd, kOr, kLeaf } kind = kLeaf;
		std::unique_ptr<Node> left;
		std::unique_ptr<Node> right;
		std::string attr;
		Op op = kEqual;
		std::string value;     // as written, escapes kept
		std::string literal;   // the value without its escapes
		bool pattern = false;  // the value has wildcards (only = and != use them)
	};

	// B_BAD_VALUE for anything malformed.
	static status_t Parse(const std::string& text, std::unique_ptr<Node>* root);

	// Whether a file's value of the leaf's attribute satisfies it.
	static bool Holds(const Node& leaf, const IndexedValue& value);

	// `lookup` gives a file's value of an attribute; false when the file lacks it.
	using Lookup = std::function<bool(const std::string& attr, IndexedValue* value)>;
	static bool Evaluate(const Node& node, const Lookup& lookup);
};

#endif
