/*
 * Holds one process-wide key_info behind sLock: setters and getters each take the lock, and the
 * free functions read it or pass workspace calls on to HostDisplay.
 */
#include "KeyboardState.h"

#include <cstring>
#include <mutex>

#include "HostDisplay.h"

namespace layer {

namespace {

std::mutex sLock;
key_info sInfo = {};

}  // namespace

void KeyboardState::SetModifiers(uint32 modifiers)
{
	std::lock_guard<std::mutex> guard(sLock);
	sInfo.modifiers = modifiers;
}

uint32 KeyboardState::Modifiers()
{
	std::lock_guard<std::mutex> guard(sLock);
	return sInfo.modifiers;
}

void KeyboardState::SetKey(uint32 key, bool down)
{
	if (key >= 128)
		return;
	std::lock_guard<std::mutex> guard(sLock);
	// Keys are packed eight to a byte, highest bit first: key 10 lands in byte 1 with mask 0x80 >>
	// 2, which is 0x20.
	uint8 bit = uint8(0x80 >> (key % 8));
	if (down)
		sInfo.key_states[key / 8] |= bit;
	else
		sInfo.key_states[key / 8] &= uint8(~bit);
}

void KeyboardState::Get(key_info* info)
{
	// The whole struct is copied under the lock, so modifiers and key bits belong to the same
	// moment.
	std::lock_guard<std::mutex> guard(sLock);
	*info = sInfo;
}

}  // namespace layer

uint32 modifiers()
{
	return layer::KeyboardState::Modifiers();
}

status_t get_key_info(key_info* info)
{
	if (info == nullptr)
		return B_BAD_VALUE;
	layer::KeyboardState::Get(info);
	return B_OK;
}

int32 count_workspaces()
{
	return layer::HostDisplay::Get()->CountWorkspaces();
}

int32 current_workspace()
{
	return layer::HostDisplay::Get()->CurrentWorkspace();
}

void activate_workspace(int32 workspace)
{
	layer::HostDisplay::Get()->ActivateWorkspace(workspace);
}
