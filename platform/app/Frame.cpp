/*
 * Converts message frames to and from bytes, giving the same header layout whatever the byte order
 * of the host. Encode sizes the buffer, writes the header and flattens the message behind it;
 * DecodeHeader reads the ten four-byte fields back.
 */
#include "Frame.h"

#include <cstring>

#include "Message.h"

namespace layer {

namespace {

void Put(char* out, size_t offset, uint32 value)
{
	// Lowest byte first: 0x01020304 is stored as 04 03 02 01.
	for (int i = 0; i < 4; i++)
		out[offset + i] = char((value >> (8 * i)) & 0xff);
}

uint32 Get(const char* in, size_t offset)
{
	uint32 value = 0;
	for (int i = 0; i < 4; i++)
		value |= uint32(uint8(in[offset + i])) << (8 * i);
	return value;
}

}  // namespace

void Frame::EncodeHeader(char* out) const
{
	Put(out, 0, kMagic);
	Put(out, 4, kind);
	Put(out, 8, length);
	Put(out, 12, flags);
	Put(out, 16, uint32(targetPort));
	Put(out, 20, uint32(targetToken));
	Put(out, 24, uint32(replyTeam));
	Put(out, 28, uint32(replyPort));
	Put(out, 32, uint32(replyToken));
	Put(out, 36, requestID);
}

status_t Frame::DecodeHeader(const char* in)
{
	// The checks precede the assignments, so a refused header leaves the frame unchanged.
	if (Get(in, 0) != kMagic)
		return B_BAD_DATA;
	uint32 decodedKind = Get(in, 4);
	if (decodedKind != kMessage && decodedKind != kReply)
		return B_BAD_DATA;
	uint32 decodedLength = Get(in, 8);
	if (decodedLength > kMaxLength)
		return B_BAD_VALUE;
	kind = decodedKind;
	length = decodedLength;
	flags = Get(in, 12);
	targetPort = int32(Get(in, 16));
	targetToken = int32(Get(in, 20));
	replyTeam = int32(Get(in, 24));
	replyPort = int32(Get(in, 28));
	replyToken = int32(Get(in, 32));
	requestID = Get(in, 36);
	return B_OK;
}

status_t Frame::Encode(const BMessage& message, std::string* out)
{
	ssize_t size = message.FlattenedSize();
	if (size < 0)
		return status_t(size);
	if (size_t(size) > kMaxLength)
		return B_BAD_VALUE;
	// EncodeHeader writes `length`, so it must be set first.
	length = uint32(size);
	out->resize(kHeaderSize + size_t(size));
	EncodeHeader(out->data());
	return message.Flatten(out->data() + kHeaderSize, size);
}

}  // namespace layer
