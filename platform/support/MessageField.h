#ifndef _LAYER_MESSAGE_FIELD_H
#define _LAYER_MESSAGE_FIELD_H

#include <string>
#include <vector>

#include "SupportDefs.h"
#include "TypeConstants.h"

// One named field of a message with all its values.
struct _message_field {
	std::string name;
	type_code type = 0;
	bool fixedSize = false;
	size_t itemSize = 0;                    // fixed only
	int32 count = 0;
	std::vector<char> fixedData;            // fixed: count * itemSize bytes
	std::vector<std::vector<char>> items;   // variable: one buffer per value, so pointers
	                                        // handed out stay put while others are added

	const char* ValueAt(int32 index, size_t* size) const
	{
		static const char kEmpty = 0;
		if (fixedSize) {
			*size = itemSize;
			return fixedData.data() + size_t(index) * itemSize;
		}
		*size = items[size_t(index)].size();
		return items[size_t(index)].empty() ? &kEmpty : items[size_t(index)].data();
	}
};

#endif
