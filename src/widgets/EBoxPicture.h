#ifndef E_BOX_PICTURE_H
#define E_BOX_PICTURE_H

#include <array>

#include "SupportDefs.h"

// The hot box's picture: a calendar sheet with a pen, a clock and a turned-up page corner,
// 69 x 68 pixels of the 8-bit palette, one byte a pixel, rows unpadded. Its zones are painted
// in marker indexes, which the box replaces for display.
constexpr int32 kEBoxPictureWidth = 69;
constexpr int32 kEBoxPictureHeight = 68;

enum {
	EBOX_MARK_CORNER = 96,
	EBOX_MARK_CLOCK = 250,
	EBOX_MARK_PEN = 227,
	EBOX_MARK_SHEET = 73,
	EBOX_MARK_ACCENT = 93
};

using EBoxPixels = std::array<uint8, kEBoxPictureWidth * kEBoxPictureHeight>;

// The picture with its marker indexes.
const EBoxPixels& EBoxPicture();
// The display index of a marker (96 to 26, 250 to 63, 227 to 27, 73 to 30, 93 to 31); every
// other index stays.
uint8 EBoxDisplayIndex(uint8 index);

#endif
