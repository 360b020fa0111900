#ifndef EVENT_FORM_WRITER_H
#define EVENT_FORM_WRITER_H

#include "EventForm.h"
#include "SupportDefs.h"

class BNode;

// Saves the form into an event file as the editor view's Save does (every attribute,
// EVENT:NextA from the alarm state), and its UID into EVENT:UID when it has one.
status_t SaveEventForm(BNode* node, const EventForm& form);

#endif
