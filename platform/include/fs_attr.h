#ifndef _FS_ATTR_H
#define _FS_ATTR_H

#include "SupportDefs.h"

// What GetAttrInfo reports of one attribute.
struct attr_info {
	uint32 type;
	off_t size;
};

#endif
