/*
 * Holds the process-wide table from tokens to handlers and their looper ports, with one mutex over
 * the table and the token counter. A handler is added with port 0, gets a port when it joins a
 * looper and is erased when it is destroyed.
 */
#include "HandlerRegistry.h"

#include <map>
#include <mutex>

namespace layer {

namespace {

struct Entry {
	BHandler* handler;
	int32 port;
};

std::mutex sLock;
int32 sNextToken = 1;

// Never destroyed: a window's thread may still look up handlers while the exit handlers run.
std::map<int32, Entry>& Entries()
{
	static std::map<int32, Entry>& entries = *new std::map<int32, Entry>;
	return entries;
}

}  // namespace

int32 HandlerRegistry::Add(BHandler* handler)
{
	std::lock_guard<std::mutex> guard(sLock);
	// Tokens count upwards and are not handed out again on removal, so a stale token does not find
	// a later handler.
	int32 token = sNextToken++;
	Entries()[token] = {handler, 0};
	return token;
}

void HandlerRegistry::Remove(int32 token)
{
	std::lock_guard<std::mutex> guard(sLock);
	Entries().erase(token);
}

void HandlerRegistry::SetLooperPort(int32 token, int32 port)
{
	std::lock_guard<std::mutex> guard(sLock);
	auto found = Entries().find(token);
	if (found != Entries().end())
		found->second.port = port;
}

int32 HandlerRegistry::LooperPort(int32 token)
{
	std::lock_guard<std::mutex> guard(sLock);
	auto found = Entries().find(token);
	return found == Entries().end() ? 0 : found->second.port;
}

BHandler* HandlerRegistry::Find(int32 token, int32 port)
{
	std::lock_guard<std::mutex> guard(sLock);
	auto found = Entries().find(token);
	// Unattached handlers have port 0, so without the last test a lookup with port 0 would match
	// them.
	if (found == Entries().end() || found->second.port != port || port == 0)
		return nullptr;
	return found->second.handler;
}

}  // namespace layer
