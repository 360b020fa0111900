/*
 * Selects messages by delivery, source and command, then lets a hook function or an override of
 * Filter() decide their fate. The criteria are given at construction and have no setters; the
 * looper is attached separately through _SetLooper().
 */
#ifndef _MESSAGE_FILTER_H
#define _MESSAGE_FILTER_H

#include "SupportDefs.h"

class BHandler;
class BLooper;
class BMessage;
class BMessageFilter;

enum filter_result {
	B_SKIP_MESSAGE,
	B_DISPATCH_MESSAGE
};

enum message_delivery {
	B_ANY_DELIVERY,
	B_DROPPED_DELIVERY,
	B_PROGRAMMED_DELIVERY
};

enum message_source {
	B_ANY_SOURCE,
	B_REMOTE_SOURCE,
	B_LOCAL_SOURCE
};

// The target is passed by address so that a hook can put another handler in its place; the filter
// argument lets one function serve several filters.
typedef filter_result (*filter_hook)(BMessage* message, BHandler** target,
	BMessageFilter* filter);

// Looks at messages before their handler does; may skip them or change the target.
class BMessageFilter {
public:
	BMessageFilter(uint32 what, filter_hook hook = nullptr);
	BMessageFilter(message_delivery delivery, message_source source,
		filter_hook hook = nullptr);
	BMessageFilter(message_delivery delivery, message_source source, uint32 what,
		filter_hook hook = nullptr);
	BMessageFilter(const BMessageFilter& other);
	BMessageFilter& operator=(const BMessageFilter& other);
	virtual ~BMessageFilter();

	virtual filter_result Filter(BMessage* message, BHandler** target);

	message_delivery MessageDelivery() const { return fDelivery; }
	message_source MessageSource() const { return fSource; }
	// Meaningful only while FiltersAnyCommand() is false.
	uint32 Command() const { return fWhat; }
	bool FiltersAnyCommand() const { return fAnyCommand; }
	BLooper* Looper() const { return fLooper; }

	// Layer: whether the filter applies to a message from this kind of source.
	bool _Applies(const BMessage* message, bool remote) const;
	filter_result _Run(BMessage* message, BHandler** target);
	void _SetLooper(BLooper* looper) { fLooper = looper; }

private:
	uint32 fWhat;
	// Kept apart from fWhat because every uint32, zero included, can be a command, leaving no
	// value free to mean "any".
	bool fAnyCommand;
	message_delivery fDelivery;
	message_source fSource;
	// May be null, since the constructors' hook argument is optional.
	filter_hook fHook;
	BLooper* fLooper;
};

#endif
