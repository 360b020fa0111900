/*
 * Turns the text of a query into a tree of comparisons and judges values against it. Parse runs a
 * recursive descent parser over the text, with one cursor that each step moves forward, and hands
 * out the tree only when the whole text was understood. Evaluate walks that tree, fetches
 * attribute values through the caller's lookup and passes each one found to Holds, which picks
 * text, integer or real comparison by the kind of the stored value.
 */
#include "Predicate.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Wildcard.h"

namespace {

// Each pair of parentheses passes through ParseOr, ParseAnd and ParseUnary and so costs three
// levels: 66 nested pairs still parse, 67 do not. Each "!" costs one.
const int kMaxDepth = 200;
// Trees are evaluated and freed recursively, so their size is bounded too.
const int kMaxComparisons = 1000;

class Parser {
public:
	explicit Parser(const std::string& text) : fText(text), fPos(0), fComparisons(0) {}

	status_t Run(std::unique_ptr<Predicate::Node>* root)
	{
		status_t status = ParseOr(root, 0);
		if (status != B_OK)
			return status;
		SkipSpace();
		// Text left over makes the whole predicate malformed, as in "a==1 b==2", where parsing
		// stops before b.
		return fPos == fText.size() ? B_OK : B_BAD_VALUE;
	}

private:
	void SkipSpace()
	{
		while (fPos < fText.size() && isspace(static_cast<unsigned char>(fText[fPos])))
			fPos++;
	}

	// Moves past the token only on a match, though leading space is skipped either way.
	bool Take(const char* token)
	{
		SkipSpace();
		size_t length = strlen(token);
		if (fText.compare(fPos, length, token) != 0)
			return false;
		fPos += length;
		return true;
	}

	// Operands come from ParseAnd, so && binds tighter: "a==1||b==2&&c==3" groups the last two.
	// Repeated operators nest to the left.
	status_t ParseOr(std::unique_ptr<Predicate::Node>* out, int depth)
	{
		if (depth > kMaxDepth)
			return B_BAD_VALUE;
		status_t status = ParseAnd(out, depth + 1);
		while (status == B_OK && Take("||")) {
			auto node = std::make_unique<Predicate::Node>();
			node->kind = Predicate::Node::kOr;
			node->left = std::move(*out);
			status = ParseAnd(&node->right, depth + 1);
			*out = std::move(node);
		}
		return status;
	}

	status_t ParseAnd(std::unique_ptr<Predicate::Node>* out, int depth)
	{
		status_t status = ParseUnary(out, depth + 1);
		while (status == B_OK && Take("&&")) {
			auto node = std::make_unique<Predicate::Node>();
			node->kind = Predicate::Node::kAnd;
			node->left = std::move(*out);
			status = ParseUnary(&node->right, depth + 1);
			*out = std::move(node);
		}
		return status;
	}

	status_t ParseUnary(std::unique_ptr<Predicate::Node>* out, int depth)
	{
		if (depth > kMaxDepth)
			return B_BAD_VALUE;
		SkipSpace();
		// A "!" directly before "=" is no negation; it falls through to ParseComparison, which
		// refuses it for want of a name.
		if (fPos < fText.size() && fText[fPos] == '!' && fText.compare(fPos, 2, "!=") != 0) {
			fPos++;
			status_t status = ParseUnary(out, depth + 1);
			// The operand is rewritten once it is complete, so the tree needs no node kind for
			// negation.
			if (status == B_OK)
				Negate(out->get());
			return status;
		}
		if (Take("(")) {
			status_t status = ParseOr(out, depth + 1);
			if (status != B_OK)
				return status;
			return Take(")") ? B_OK : B_BAD_VALUE;
		}
		return ParseComparison(out);
	}

	static bool IsNameChar(char c)
	{
		// strchr also finds the terminating zero, so a zero byte ends a name too.
		return !isspace(static_cast<unsigned char>(c)) && strchr("()=!<>&|'\"", c) == nullptr;
	}

	status_t ParseComparison(std::unique_ptr<Predicate::Node>* out)
	{
		if (++fComparisons > kMaxComparisons)
			return B_BAD_VALUE;
		SkipSpace();
		size_t start = fPos;
		while (fPos < fText.size() && IsNameChar(fText[fPos]))
			fPos++;
		if (fPos == start)
			return B_BAD_VALUE;
		auto node = std::make_unique<Predicate::Node>();
		node->attr = fText.substr(start, fPos - start);
		SkipSpace();
		static const std::pair<const char*, Predicate::Op> kOps[] = {
			{"==", Predicate::kEqual}, {"!=", Predicate::kNotEqual},
			{"<=", Predicate::kLessEqual}, {">=", Predicate::kGreaterEqual},
			{"=", Predicate::kEqual}, {"<", Predicate::kLess}, {">", Predicate::kGreater}};
		bool found = false;
		// The first match wins, so two-character operators must come before their one-character
		// beginnings: otherwise "a<=5" would read as "<" with the value "=5".
		for (const auto& [token, op] : kOps) {
			if (fText.compare(fPos, strlen(token), token) == 0) {
				fPos += strlen(token);
				node->op = op;
				found = true;
				break;
			}
		}
		if (!found)
			return B_BAD_VALUE;
		status_t status = ParseValue(&node->value);
		if (status != B_OK)
			return status;
		if (!Wildcard::IsValid(node->value))
			return B_BAD_VALUE;
		// Both forms are kept: Holds matches wildcards against the value with its escapes, and
		// orders and parses numbers by the literal without them.
		node->pattern = Wildcard::HasWildcards(node->value);
		node->literal = Wildcard::Literal(node->value);
		*out = std::move(node);
		return B_OK;
	}

	// A quoted value may be empty and may hold spaces or operators, but needs its closing quote.
	// An unquoted one needs at least one character.
	status_t ParseValue(std::string* value)
	{
		SkipSpace();
		if (fPos >= fText.size())
			return B_BAD_VALUE;
		char quote = fText[fPos];
		if (quote == '"' || quote == '\'') {
			fPos++;
			value->clear();
			while (fPos < fText.size() && fText[fPos] != quote) {
				if (fText[fPos] == '\\' && fPos + 1 < fText.size()) {
					// An escaped quote needs no escape any more; other escapes stay for the pattern.
					if (fText[fPos + 1] == quote) {
						*value += quote;
						fPos += 2;
						continue;
					}
					*value += fText[fPos++];
				}
				*value += fText[fPos++];
			}
			if (fPos >= fText.size())
				return B_BAD_VALUE;
			fPos++;
			return B_OK;
		}
		size_t start = fPos;
		while (fPos < fText.size()) {
			char c = fText[fPos];
			// A single & or | belongs to an unquoted value; only the doubled form ends it.
			if (isspace(static_cast<unsigned char>(c)) || c == ')' || c == '('
				|| fText.compare(fPos, 2, "&&") == 0 || fText.compare(fPos, 2, "||") == 0)
				break;
			// Steps over the escaped character too, so an escaped space or parenthesis does not
			// end the value. The backslash stays in it.
			if (c == '\\' && fPos + 1 < fText.size())
				fPos++;
			fPos++;
		}
		if (fPos == start)
			return B_BAD_VALUE;
		*value = fText.substr(start, fPos - start);
		return B_OK;
	}

	// "!(a==1 && b<2)" becomes "a!=1 || b>=2": and/or swap, and each comparison takes its
	// opposite.
	static void Negate(Predicate::Node* node)
	{
		// Iterative over one side so a long chain cannot exhaust the stack.
		while (node != nullptr) {
			switch (node->kind) {
				case Predicate::Node::kLeaf:
					switch (node->op) {
						case Predicate::kEqual: node->op = Predicate::kNotEqual; break;
						case Predicate::kNotEqual: node->op = Predicate::kEqual; break;
						case Predicate::kLess: node->op = Predicate::kGreaterEqual; break;
						case Predicate::kGreaterEqual: node->op = Predicate::kLess; break;
						case Predicate::kGreater: node->op = Predicate::kLessEqual; break;
						case Predicate::kLessEqual: node->op = Predicate::kGreater; break;
					}
					return;
				case Predicate::Node::kAnd:
				case Predicate::Node::kOr:
					node->kind = node->kind == Predicate::Node::kAnd
						? Predicate::Node::kOr : Predicate::Node::kAnd;
					Negate(node->left.get());
					node = node->right.get();
					break;
			}
		}
	}

	// Held by reference: the text must outlive the parser.
	const std::string& fText;
	size_t fPos;
	int fComparisons;
};

template<typename T>
bool Order(Predicate::Op op, const T& a, const T& b)
{
	switch (op) {
		case Predicate::kEqual: return a == b;
		case Predicate::kNotEqual: return a != b;
		case Predicate::kLess: return a < b;
		case Predicate::kGreater: return a > b;
		case Predicate::kLessEqual: return a <= b;
		case Predicate::kGreaterEqual: return a >= b;
	}
	return false;
}

bool ParseInteger(const std::string& text, int64* value)
{
	if (text.empty())
		return false;
	errno = 0;
	char* end = nullptr;
	// Base 0 also accepts hexadecimal and octal, so "0x10" is 16 and "010" is 8. A number beyond
	// 64 bits sets errno and is refused here, after which Holds tries it as a real.
	long long number = strtoll(text.c_str(), &end, 0);
	if (errno != 0 || end == text.c_str() || *end != '\0')
		return false;
	*value = number;
	return true;
}

bool ParseReal(const std::string& text, double* value)
{
	if (text.empty())
		return false;
	char* end = nullptr;
	double number = strtod(text.c_str(), &end);
	// NaN is refused because it would make every "!=" comparison true.
	if (end == text.c_str() || *end != '\0' || std::isnan(number))
		return false;
	*value = number;
	return true;
}

}  // namespace

// On failure the caller's root is left as it was.
status_t Predicate::Parse(const std::string& text, std::unique_ptr<Node>* root)
{
	if (root == nullptr)
		return B_BAD_VALUE;
	Parser parser(text);
	std::unique_ptr<Node> result;
	status_t status = parser.Run(&result);
	if (status != B_OK || !result)
		return B_BAD_VALUE;
	*root = std::move(result);
	return B_OK;
}

bool Predicate::Holds(const Node& leaf, const IndexedValue& value)
{
	// A lone "*" asks only whether the attribute exists, so it is settled before the value's kind
	// matters and holds for numbers as well.
	if (leaf.op == kEqual && leaf.value == "*")
		return true;
	if (leaf.op == kNotEqual && leaf.value == "*")
		return false;
	switch (value.kind) {
		case IndexedValue::kText:
			if (leaf.pattern && (leaf.op == kEqual || leaf.op == kNotEqual)) {
				bool matches = Wildcard::Match(leaf.value, value.text);
				return leaf.op == kEqual ? matches : !matches;
			}
			// Text is ordered by bytes, so "10" comes before "9".
			return Order(leaf.op, value.text, leaf.literal);
		case IndexedValue::kInteger: {
			const std::string& literal = leaf.literal;
			int64 number;
			// Integers are compared as integers first, since a double cannot hold each 64-bit
			// value exactly. A literal such as "1.5" falls to the real comparison; one that is no
			// number fails under every operator, "!=" included.
			if (ParseInteger(literal, &number))
				return Order(leaf.op, value.integer, number);
			double real;
			if (ParseReal(literal, &real))
				return Order(leaf.op, double(value.integer), real);
			return false;
		}
		case IndexedValue::kFloat: {
			double real;
			if (!ParseReal(leaf.literal, &real))
				return false;
			return Order(leaf.op, value.real, real);
		}
	}
	return false;
}

bool Predicate::Evaluate(const Node& node, const Lookup& lookup)
{
	switch (node.kind) {
		case Node::kAnd:
			// The right side is not looked up when the left one already decides.
			return Evaluate(*node.left, lookup) && Evaluate(*node.right, lookup);
		case Node::kOr:
			return Evaluate(*node.left, lookup) || Evaluate(*node.right, lookup);
		case Node::kLeaf: {
			IndexedValue value;
			// A missing attribute fails even "!=", so both "a==1" and "!(a==1)" are false for a
			// file without a.
			if (!lookup(node.attr, &value))
				return false;
			return Holds(node, value);
		}
	}
	return false;
}
