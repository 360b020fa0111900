#ifndef _HANDLER_H
#define _HANDLER_H

#include <memory>
#include <string>
#include <vector>

#include "Archivable.h"
#include "SupportDefs.h"

class BLooper;
class BMessage;
class BMessageFilter;

// Something that receives messages within a looper.
class BHandler : public BArchivable {
public:
	explicit BHandler(const char* name = nullptr);
	explicit BHandler(BMessage* archive);
	virtual ~BHandler();

	static BArchivable* Instantiate(BMessage* archive);
	status_t Archive(BMessage* into, bool deep = true) const override;

	// Passes the message to the next handler; unknown messages whose sender waits are
	// answered with B_MESSAGE_NOT_UNDERSTOOD.
	virtual void MessageReceived(BMessage* message);

	BLooper* Looper() const;
	void SetName(const char* name);
	const char* Name() const;
	virtual void SetNextHandler(BHandler* handler);
	BHandler* NextHandler() const;

	// The handler owns its filters; RemoveFilter hands one back to the caller.
	virtual void AddFilter(BMessageFilter* filter);
	virtual bool RemoveFilter(BMessageFilter* filter);
	int32 CountFilters() const;
	BMessageFilter* FilterAt(int32 index) const;

	bool LockLooper();
	status_t LockLooperWithTimeout(bigtime_t timeout);
	void UnlockLooper();

	status_t Perform(perform_code d, void* arg) override;

	// Layer: the handler's process-wide token, as messengers name it.
	int32 _Token() const { return fToken; }

private:
	friend class BLooper;
	void _SetLooper(BLooper* looper);
	// Keeps the list of handlers whose next handler is this one in step.
	void _LinkNext(BHandler* handler);

	BHandler(const BHandler&) = delete;
	BHandler& operator=(const BHandler&) = delete;

	int32 fToken;
	std::string fName;
	BLooper* fLooper;
	BHandler* fNextHandler;
	// Handlers whose next handler is this one, linked through fPrevReferrer/fNextReferrer,
	// so that removing a handler need not walk the looper's whole list.
	BHandler* fFirstReferrer = nullptr;
	BHandler* fPrevReferrer = nullptr;
	BHandler* fNextReferrer = nullptr;
	// Position in the looper's handler list while it has a looper.
	int32 fLooperIndex = -1;
	std::vector<std::unique_ptr<BMessageFilter>> fFilters;
};

#endif
