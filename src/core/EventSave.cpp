/*
 * Turns one filled EventSaveData into attributes on an event's node. The writes run under one
 * AttributeBatch, and their statuses pass through Keep, so an early failure is remembered while
 * the later writes go on. The alarm state decides what becomes of the rule, the warn state and the
 * next alarm.
 */
#include "EventSave.h"

#include "AlarmValues.h"
#include "AttributeBatch.h"
#include "Diagnostics.h"
#include "EventFile.h"
#include "EventRules.h"
#include "Node.h"
#include "fs_attr.h"

namespace {

// Holds on to the earliest error: after B_OK, error A and error B, *first is A.
void Keep(status_t* first, status_t status)
{
	if (*first == B_OK && status != B_OK)
		*first = status;
}

// Removing an attribute that is not there is no failure, and costs no index update.
void Remove(status_t* first, BNode* node, const char* name)
{
	attr_info info;
	if (node->GetAttrInfo(name, &info) != B_OK)
		return;
	status_t status = node->RemoveAttr(name);
	// An attribute that vanished between the check and the removal is the wanted outcome too.
	if (status != B_ENTRY_NOT_FOUND)
		Keep(first, status);
}

}  // namespace

status_t SaveEventAttributes(BNode* node, const EventSaveData& data, bool fresh)
{
	if (node == nullptr)
		return B_BAD_VALUE;
	status_t first = B_OK;
	// One index commit for the whole event.
	layer::AttributeBatch batch;
	Keep(&first, WriteTextAttr(node, E_SUMMARY, data.summary.c_str()));
	Keep(&first, WriteTextAttr(node, E_DESCRIPTION, data.description.c_str()));
	Keep(&first, WriteTextAttr(node, E_LOCATION, data.location.c_str()));
	Keep(&first, WriteTextAttr(node, E_CATEGORIE, data.categorie.c_str()));
	Keep(&first, WriteTextAttr(node, E_GROUP, data.group.c_str()));
	Keep(&first, WriteTextAttr(node, E_ALARM, data.alarm.c_str()));
	Keep(&first, WriteTextAttr(node, E_EXTD, ExtdFlags(data.description.c_str()).c_str()));
	const bool rule = data.alarmState == 4;
	if (rule) {
		Keep(&first, WriteTextAttr(node, E_EXRULE, data.exRule.c_str()));
		Keep(&first, WriteTextAttr(node, E_WARN, W_STATES[1]));
	} else if (!fresh) {
		Remove(&first, node, E_EXRULE);
	}
	Keep(&first, WriteTimeAttr(node, E_STIME, data.start));
	Keep(&first, WriteTimeAttr(node, E_ETIME, data.end));
	if (rule) {
		// The test is for presence, so a caller's kNoRuleAlert is written as it is and not
		// searched for again.
		const time_t next = data.ruleAlert ? *data.ruleAlert
			: GetNextRuleAlert(data.exRule.c_str());
		Keep(&first, WriteTimeAttr(node, E_NEXTA, next));
	} else if (AlarmOffset(data.alarm.c_str()) != 0) {
		// The moment it rings: a day before keeps the wall time over a clock change.
		Keep(&first, WriteTimeAttr(node, E_NEXTA, AlarmMoment(data.start, data.alarm.c_str())));
	}
	// Stands after the NextA writes, so on an existing node the removal has the last word for
	// state 0.
	if (data.alarmState == 0 && !fresh)
		Remove(&first, node, E_NEXTA);
	// Committed before the result is read, so a failed commit reaches the caller too.
	Keep(&first, batch.Commit());
	if (first != B_OK)
		diag_printf("SaveEventAttributes: %s\n", strerror_b(first));
	return first;
}
