#ifndef ORV_APP_FRAME_H
#define ORV_APP_FRAME_H

#include <string>

#include "SupportDefs.h"

class BMessage;

namespace layer {

// The frame of one flattened message between processes: a fixed little-endian header,
// then `length` bytes of the flattened message.
struct Frame {
	enum Kind : uint32 {
		kMessage = 1,
		kReply = 2,
	};
	enum Flags : uint32 {
		kSourceWaiting = 0x1,  // the sender waits on this connection for the reply
		kReplyToMessenger = 0x2,  // replies go to replyTeam/replyPort/replyToken
		kIsReply = 0x4,
	};

	static constexpr uint32 kMagic = 0x4f764d73;  // "OvMs"
	static constexpr size_t kHeaderSize = 40;
	// Larger frames are refused before anything is read into memory.
	static constexpr uint32 kMaxLength = 8 * 1024 * 1024;

	uint32 kind = kMessage;
	uint32 length = 0;
	uint32 flags = 0;
	int32 targetPort = 0;  // 0: the application's looper
	int32 targetToken = -2;  // B_PREFERRED_TOKEN
	int32 replyTeam = -1;
	int32 replyPort = 0;
	int32 replyToken = -2;
	uint32 requestID = 0;

	void EncodeHeader(char* out) const;
	// B_BAD_DATA for a wrong magic or kind, B_BAD_VALUE for a length over kMaxLength.
	status_t DecodeHeader(const char* in);

	// Header and flattened message in one buffer; sets `length`.
	status_t Encode(const BMessage& message, std::string* out);
};

}  // namespace layer

#endif
