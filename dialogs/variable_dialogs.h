// The main window's variable operations: add and edit a variable (the
// dialog, then the server calls in order, including the action script and
// the archive options), and the profile editor as a view. A failing call
// ends the operation with its error; the calls made before it stay.
#pragma once

#include "core/hvt_types.h"

#include <QString>

class QWidget;

THVTID AddVariable(QWidget* parent, THVTID parentID);
void EditVariable(QWidget* parent, THVTID variableID);
// What a new action script holds.
QString ActionScriptContent();
// Registers the operations above with the main window and the profile
// editor with the view registry.
void RegisterVariableDialogs();
