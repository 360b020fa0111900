/*
 * Holds the conditions of a message filter and the action to run on a match. _Applies tests
 * command, delivery and source, and one failed test rejects the message; _Run calls the hook if
 * there is one, or else Filter.
 */
#include "MessageFilter.h"

#include "Message.h"

BMessageFilter::BMessageFilter(uint32 what, filter_hook hook)
	: fWhat(what), fAnyCommand(false), fDelivery(B_ANY_DELIVERY), fSource(B_ANY_SOURCE),
	  fHook(hook), fLooper(nullptr)
{
}

// With fAnyCommand set, _Applies does not look at fWhat, so the 0 here is not a command to match.
BMessageFilter::BMessageFilter(message_delivery delivery, message_source source,
	filter_hook hook)
	: fWhat(0), fAnyCommand(true), fDelivery(delivery), fSource(source), fHook(hook),
	  fLooper(nullptr)
{
}

BMessageFilter::BMessageFilter(message_delivery delivery, message_source source, uint32 what,
	filter_hook hook)
	: fWhat(what), fAnyCommand(false), fDelivery(delivery), fSource(source), fHook(hook),
	  fLooper(nullptr)
{
}

// The copy starts without a looper, whichever one the other filter has.
BMessageFilter::BMessageFilter(const BMessageFilter& other)
	: fWhat(other.fWhat), fAnyCommand(other.fAnyCommand), fDelivery(other.fDelivery),
	  fSource(other.fSource), fHook(other.fHook), fLooper(nullptr)
{
}

// Takes over the conditions and the hook but leaves fLooper alone, so an assignment does not
// change which looper this filter has.
BMessageFilter& BMessageFilter::operator=(const BMessageFilter& other)
{
	fWhat = other.fWhat;
	fAnyCommand = other.fAnyCommand;
	fDelivery = other.fDelivery;
	fSource = other.fSource;
	fHook = other.fHook;
	return *this;
}

BMessageFilter::~BMessageFilter() = default;

filter_result BMessageFilter::Filter(BMessage*, BHandler**)
{
	return B_DISPATCH_MESSAGE;
}

bool BMessageFilter::_Applies(const BMessage* message, bool remote) const
{
	if (!fAnyCommand && message->what != fWhat)
		return false;
	// B_ANY_DELIVERY fails neither delivery test and B_ANY_SOURCE neither source test. A filter
	// with B_ANY_DELIVERY and B_LOCAL_SOURCE thus rejects only remote messages, once the command
	// fits.
	if (fDelivery == B_DROPPED_DELIVERY && !message->WasDropped())
		return false;
	if (fDelivery == B_PROGRAMMED_DELIVERY && message->WasDropped())
		return false;
	if (fSource == B_REMOTE_SOURCE && !remote)
		return false;
	if (fSource == B_LOCAL_SOURCE && remote)
		return false;
	return true;
}

filter_result BMessageFilter::_Run(BMessage* message, BHandler** target)
{
	if (fHook != nullptr)
		return fHook(message, target, this);
	return Filter(message, target);
}
