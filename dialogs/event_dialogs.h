// The main window's event operations: the event wizard for a new event and
// for an existing one, with the server calls a confirmed wizard makes, and
// the "Event Info" overview in the view registry.
#pragma once

#include "core/hvt_records.h"

class QWidget;

// The new event's id, 0 when cancelled.
THVTID AddEvent(QWidget* parent, THVTEventType eventType, THVTID scriptID, bool skipPage);
void EditEvent(QWidget* parent, THVTID eventID);

void RegisterEventDialogs();
