// The main window's operations for the common object dialogs: each shows its
// dialog modally and, when the user confirms, makes the server calls in
// order. Add operations return the new id, or 0 when the user cancelled. A
// failing call ends the operation with its error; the calls made before it
// stay in effect.
#pragma once

#include "core/hvt_types.h"

class QWidget;

// The chooser, then the add operation of the chosen kind (with no parent)
// through the main-window interface.
void AddObject(QWidget* parent);
THVTID AddCategory(QWidget* parent, THVTID parentID);
// Creates the script, then opens it in the script editor.
THVTID AddScript(QWidget* parent, THVTID parentID);
// linkObject: a target to start with (0: none).
THVTID AddLink(QWidget* parent, THVTID parentID, THVTID linkObject);
void EditObject(QWidget* parent, THVTID objectID);
// Only the target of a link changes here.
void EditLink(QWidget* parent, THVTID linkID);
