#ifndef _LAYER_MESSAGE_FLATTENING_H
#define _LAYER_MESSAGE_FLATTENING_H

#include <cstddef>
#include <vector>

#include "MessageField.h"

struct entry_ref;

// The flattened form of messages and of the values they hold, as other processes and stored
// archives read it.
namespace layer {

// A ref: int64 device, int64 directory, uint32 + name bytes, uint32 + path bytes.
std::vector<char> EncodeRef(const entry_ref& ref);
// False for bytes EncodeRef did not write; `ref` may be null to only check.
bool DecodeRef(const char* data, size_t size, entry_ref* ref);
// Whether the bytes are a value of the type; messages nested deeper than
// BMessage::kMaxNestingDepth are not.
bool ValidValue(type_code type, const char* data, size_t size, int32 depth);
// Reads one flattened message from the front of `data`; `what` and `fields` may be null to
// only check. `consumed` is the message's size.
bool ParseMessage(const char* data, size_t size, int32 depth, uint32* what,
	std::vector<_message_field>* fields, size_t* consumed);

}  // namespace layer

#endif
