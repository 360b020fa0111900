/*
 * Converts numbers between the host's byte order and a fixed little- or big-endian one. The
 * host-to macros cast the value to a fixed width and let swap_if reverse its bytes only when the
 * host has the opposite order; the to-host macros reuse them. The B_SWAP macros skip that test and
 * reverse on every host.
 */
#ifndef _BYTEORDER_H
#define _BYTEORDER_H

#include <bit>
#include <cstring>

#include "SupportDefs.h"

// On a mixed-endian host both constants are false, so the conversion macros would leave values
// unswapped.
inline constexpr bool B_HOST_IS_LENDIAN = std::endian::native == std::endian::little;
inline constexpr bool B_HOST_IS_BENDIAN = std::endian::native == std::endian::big;

inline uint16 __swap_int16(uint16 value) { return __builtin_bswap16(value); }
inline uint32 __swap_int32(uint32 value) { return __builtin_bswap32(value); }
inline uint64 __swap_int64(uint64 value) { return __builtin_bswap64(value); }

inline float __swap_float(float value)
{
	// The bits travel through an integer by memcpy, since a value cast would convert the number
	// and a pointer cast would break the aliasing rules.
	uint32 bits;
	memcpy(&bits, &value, sizeof(bits));
	bits = __swap_int32(bits);
	memcpy(&value, &bits, sizeof(bits));
	return value;
}

inline double __swap_double(double value)
{
	uint64 bits;
	memcpy(&bits, &value, sizeof(bits));
	bits = __swap_int64(bits);
	memcpy(&value, &bits, sizeof(bits));
	return value;
}

namespace layer_byteorder {
// With 0x1234 and the 16-bit swapper this gives 0x3412 when swap is true, else 0x1234. It is not
// constexpr, so the macros cannot be used as case labels.
template <typename T, typename F>
inline T swap_if(bool swap, T value, F swapper)
{
	return swap ? T(swapper(value)) : value;
}
}  // namespace layer_byteorder

#define B_HOST_TO_LENDIAN_INT16(v) layer_byteorder::swap_if(B_HOST_IS_BENDIAN, uint16(v), __swap_int16)
#define B_HOST_TO_LENDIAN_INT32(v) layer_byteorder::swap_if(B_HOST_IS_BENDIAN, uint32(v), __swap_int32)
#define B_HOST_TO_LENDIAN_INT64(v) layer_byteorder::swap_if(B_HOST_IS_BENDIAN, uint64(v), __swap_int64)
#define B_HOST_TO_LENDIAN_FLOAT(v) layer_byteorder::swap_if(B_HOST_IS_BENDIAN, float(v), __swap_float)
#define B_HOST_TO_LENDIAN_DOUBLE(v) layer_byteorder::swap_if(B_HOST_IS_BENDIAN, double(v), __swap_double)
// Reversing the bytes twice restores them, so the same operation serves both directions.
#define B_LENDIAN_TO_HOST_INT16(v) B_HOST_TO_LENDIAN_INT16(v)
#define B_LENDIAN_TO_HOST_INT32(v) B_HOST_TO_LENDIAN_INT32(v)
#define B_LENDIAN_TO_HOST_INT64(v) B_HOST_TO_LENDIAN_INT64(v)
#define B_LENDIAN_TO_HOST_FLOAT(v) B_HOST_TO_LENDIAN_FLOAT(v)
#define B_LENDIAN_TO_HOST_DOUBLE(v) B_HOST_TO_LENDIAN_DOUBLE(v)

// The result is unsigned: on a little-endian host an int16 of -2 (0xFFFE) comes out as 0xFEFF, or
// 65279.
#define B_HOST_TO_BENDIAN_INT16(v) layer_byteorder::swap_if(B_HOST_IS_LENDIAN, uint16(v), __swap_int16)
#define B_HOST_TO_BENDIAN_INT32(v) layer_byteorder::swap_if(B_HOST_IS_LENDIAN, uint32(v), __swap_int32)
#define B_HOST_TO_BENDIAN_INT64(v) layer_byteorder::swap_if(B_HOST_IS_LENDIAN, uint64(v), __swap_int64)
#define B_HOST_TO_BENDIAN_FLOAT(v) layer_byteorder::swap_if(B_HOST_IS_LENDIAN, float(v), __swap_float)
#define B_HOST_TO_BENDIAN_DOUBLE(v) layer_byteorder::swap_if(B_HOST_IS_LENDIAN, double(v), __swap_double)
#define B_BENDIAN_TO_HOST_INT16(v) B_HOST_TO_BENDIAN_INT16(v)
#define B_BENDIAN_TO_HOST_INT32(v) B_HOST_TO_BENDIAN_INT32(v)
#define B_BENDIAN_TO_HOST_INT64(v) B_HOST_TO_BENDIAN_INT64(v)
#define B_BENDIAN_TO_HOST_FLOAT(v) B_HOST_TO_BENDIAN_FLOAT(v)
#define B_BENDIAN_TO_HOST_DOUBLE(v) B_HOST_TO_BENDIAN_DOUBLE(v)

#define B_SWAP_INT16(v) __swap_int16(v)
#define B_SWAP_INT32(v) __swap_int32(v)
#define B_SWAP_INT64(v) __swap_int64(v)
#define B_SWAP_FLOAT(v) __swap_float(v)
#define B_SWAP_DOUBLE(v) __swap_double(v)

#endif
