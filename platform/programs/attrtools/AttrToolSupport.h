#ifndef _ATTR_TOOL_SUPPORT_H
#define _ATTR_TOOL_SUPPORT_H

#include <string>

#include "SupportDefs.h"

// What the attribute tools share: type names, value formatting and error lines.
namespace attrtools {

// "string", "mime", "int32" ... or a four-letter code such as 'CSTR' or CSTR.
bool ParseTypeName(const char* name, type_code* type);
std::string TypeName(type_code type);

// The bytes of a value given as text for a type; false when the text does not fit it.
bool EncodeValue(type_code type, const char* text, std::string* bytes);
// What a value of the type looks like, for the message about one that does not fit.
std::string ExpectedForm(type_code type);
// A value as text: strings as they are, numbers in decimal, anything else in hex.
std::string FormatValue(type_code type, const std::string& bytes);

// "<program>: <what>: <status text>" on standard error.
void Fail(const char* program, const std::string& what, status_t status);

}  // namespace attrtools

#endif
