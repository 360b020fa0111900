/*
 * The client side of the panel's protocol: each call builds a request, sends it through _Ask and
 * blocks until the panel answers. Nothing about the items is kept here, so answers reflect the
 * panel at that moment. Methods that return a status pass on the panel's error, while plain
 * queries fall back to a default, so their result cannot tell a missing panel from an empty one.
 */
#include "Deskbar.h"

#include "DeskbarProtocol.h"
#include "Errors.h"
#include "Message.h"
#include "View.h"

namespace {

// A panel that takes longer than this to answer is taken as hung.
constexpr bigtime_t kDeliveryTimeout = 5000000;
// Adding an item runs the replicant's constructor, which may scan files.
constexpr bigtime_t kReplyTimeout = 60000000;

}  // namespace

BDeskbar::BDeskbar()
	: fMessenger(deskbar::kPanelSignature)
{
}

BDeskbar::~BDeskbar() = default;

status_t BDeskbar::_Ask(BMessage* request, BMessage* reply) const
{
	// Looked up for each request, so a panel started after this object was made is found too.
	BMessenger panel(deskbar::kPanelSignature);
	if (!panel.IsValid())
		return B_BAD_PORT_ID;
	status_t status = panel.SendMessage(request, reply, kDeliveryTimeout, kReplyTimeout);
	if (status != B_OK)
		return status;
	if (reply->what != deskbar::kDeskbarReply)
		return B_BAD_REPLY;
	// Preset to a failure so that a reply without an "error" field does not pass for success.
	int32 error = B_ERROR;
	reply->FindInt32("error", &error);
	return error;
}

bool BDeskbar::IsRunning() const
{
	return BMessenger(deskbar::kPanelSignature).IsValid();
}

BRect BDeskbar::Frame() const
{
	BMessage request(deskbar::kFrame), reply;
	BRect frame;
	if (_Ask(&request, &reply) == B_OK)
		reply.FindRect("frame", &frame);
	return frame;
}

deskbar_location BDeskbar::Location(bool* isExpanded) const
{
	// The answer to kFrame carries the location and the expanded state as well. The values set
	// here are the result when the request fails.
	BMessage request(deskbar::kFrame), reply;
	int32 location = B_DESKBAR_RIGHT_TOP;
	bool expanded = false;
	if (_Ask(&request, &reply) == B_OK) {
		reply.FindInt32("location", &location);
		reply.FindBool("expanded", &expanded);
	}
	if (isExpanded != nullptr)
		*isExpanded = expanded;
	return deskbar_location(location);
}

bool BDeskbar::HasItem(int32 id) const
{
	BMessage request(deskbar::kHasItem), reply;
	request.AddInt32("id", id);
	return _Ask(&request, &reply) == B_OK && reply.GetBool("found", false);
}

bool BDeskbar::HasItem(const char* name) const
{
	if (name == nullptr)
		return false;
	BMessage request(deskbar::kHasItem), reply;
	request.AddString("name", name);
	return _Ask(&request, &reply) == B_OK && reply.GetBool("found", false);
}

uint32 BDeskbar::CountItems() const
{
	BMessage request(deskbar::kCountItems), reply;
	if (_Ask(&request, &reply) != B_OK)
		return 0;
	return uint32(reply.GetInt32("count", 0));
}

status_t BDeskbar::GetItemInfo(const char* name, int32* id) const
{
	if (name == nullptr || id == nullptr)
		return B_BAD_VALUE;
	BMessage request(deskbar::kItemInfo), reply;
	request.AddString("name", name);
	status_t status = _Ask(&request, &reply);
	if (status == B_OK)
		status = reply.FindInt32("id", id);
	return status;
}

status_t BDeskbar::AddItem(BView* archivableView, int32* id)
{
	if (archivableView == nullptr)
		return B_BAD_VALUE;
	BMessage archive;
	// The deep archive takes child views along. The panel builds its own view from it, so the one
	// passed in stays with the caller.
	status_t status = archivableView->Archive(&archive, true);
	if (status != B_OK)
		return status;
	BMessage request(deskbar::kAddItem), reply;
	request.AddMessage("view", &archive);
	status = _Ask(&request, &reply);
	// The id is optional here, unlike in GetItemInfo, where it is the whole result.
	if (status == B_OK && id != nullptr)
		reply.FindInt32("id", id);
	return status;
}

status_t BDeskbar::RemoveItem(int32 id)
{
	// B_OK means the panel has marked the item as removed; its view is deleted a little later, on
	// the window's thread.
	BMessage request(deskbar::kRemoveItem), reply;
	request.AddInt32("id", id);
	return _Ask(&request, &reply);
}

status_t BDeskbar::RemoveItem(const char* name)
{
	// Refused here, as a request without a name would make the panel search by id instead.
	if (name == nullptr)
		return B_BAD_VALUE;
	BMessage request(deskbar::kRemoveItem), reply;
	request.AddString("name", name);
	return _Ask(&request, &reply);
}
