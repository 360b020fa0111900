/*
 * Packs four characters into one 32-bit number and gives each kind of data its own such code, so
 * that a plain uint32 can say what type a value has.
 */
#ifndef _TYPE_CONSTANTS_H
#define _TYPE_CONSTANTS_H

#include <cstdint>

/* The first character lands in the top byte: B_FOURCC('L', 'O', 'N', 'G') is 0x4C4F4E47. Each
   argument is widened to 32 bits before its shift, and the four join without overlap only while
   each fits in eight bits; a negative char would fill the bytes above its own with ones. */
#define B_FOURCC(a, b, c, d) \
	((uint32_t(a) << 24) | (uint32_t(b) << 16) | (uint32_t(c) << 8) | uint32_t(d))

enum : uint32_t {
	B_ANY_TYPE = B_FOURCC('A', 'N', 'Y', 'T'),
	B_BOOL_TYPE = B_FOURCC('B', 'O', 'O', 'L'),
	B_CHAR_TYPE = B_FOURCC('C', 'H', 'A', 'R'),
	B_COLOR_8_BIT_TYPE = B_FOURCC('C', 'L', 'R', 'B'),
	B_DOUBLE_TYPE = B_FOURCC('D', 'B', 'L', 'E'),
	B_FLOAT_TYPE = B_FOURCC('F', 'L', 'O', 'T'),
	B_INT8_TYPE = B_FOURCC('B', 'Y', 'T', 'E'),
	B_INT16_TYPE = B_FOURCC('S', 'H', 'R', 'T'),
	B_INT32_TYPE = B_FOURCC('L', 'O', 'N', 'G'),
	B_INT64_TYPE = B_FOURCC('L', 'L', 'N', 'G'),
	B_UINT8_TYPE = B_FOURCC('U', 'B', 'Y', 'T'),
	B_UINT16_TYPE = B_FOURCC('U', 'S', 'H', 'T'),
	B_UINT32_TYPE = B_FOURCC('U', 'L', 'N', 'G'),
	B_UINT64_TYPE = B_FOURCC('U', 'L', 'L', 'G'),
	B_MESSAGE_TYPE = B_FOURCC('M', 'S', 'G', 'G'),
	B_MIME_STRING_TYPE = B_FOURCC('M', 'I', 'M', 'S'),
	B_MIME_TYPE = B_FOURCC('M', 'I', 'M', 'E'),
	B_OBJECT_TYPE = B_FOURCC('O', 'P', 'T', 'R'),
	B_POINTER_TYPE = B_FOURCC('P', 'N', 'T', 'R'),
	B_POINT_TYPE = B_FOURCC('B', 'P', 'N', 'T'),
	B_RAW_TYPE = B_FOURCC('R', 'A', 'W', 'T'),
	B_RECT_TYPE = B_FOURCC('R', 'E', 'C', 'T'),
	B_REF_TYPE = B_FOURCC('R', 'R', 'E', 'F'),
	B_RGB_COLOR_TYPE = B_FOURCC('R', 'G', 'B', 'C'),
	B_SIZE_T_TYPE = B_FOURCC('S', 'I', 'Z', 'T'),
	B_SSIZE_T_TYPE = B_FOURCC('S', 'S', 'Z', 'T'),
	B_STRING_TYPE = B_FOURCC('C', 'S', 'T', 'R'),
	B_TIME_TYPE = B_FOURCC('T', 'I', 'M', 'E'),
	B_MESSENGER_TYPE = B_FOURCC('M', 'S', 'N', 'G'),
	B_VECTOR_ICON_TYPE = B_FOURCC('V', 'I', 'C', 'N'),
	B_LARGE_ICON_TYPE = B_FOURCC('I', 'C', 'O', 'N'),
	B_MINI_ICON_TYPE = B_FOURCC('M', 'I', 'C', 'N'),
};

#endif
