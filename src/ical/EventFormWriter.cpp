/*
 * Copies a form into the event save data, writes the event's attributes and then its UID into the
 * same node, and returns the first failure of the two writes.
 */
#include "EventFormWriter.h"

#include "EventFile.h"
#include "EventSave.h"

status_t SaveEventForm(BNode* node, const EventForm& form)
{
	EventSaveData data;
	data.summary = form.fField[0];
	data.description = form.fDesc;
	data.location = form.fField[5];
	data.categorie = form.fField[6];
	data.group = form.fField[2];
	data.alarm = form.sAlarm;
	data.exRule = form.sExRule;
	data.start = form.fExec;
	data.end = form.fEnd;
	data.alarmState = form.fAlarmState;
	if (form.fRuleNext != 0)
		data.ruleAlert = form.fRuleNext;
	status_t status = SaveEventAttributes(node, data);
	if (!form.fUid.empty()) {
		status_t uid = WriteTextAttr(node, E_UID, form.fUid.c_str());
		// A failed attribute write does not stop the UID write, yet its status is the one
		// returned.
		if (status == B_OK)
			status = uid;
	}
	return status;
}
