// The main window's media operations: add a media object (uploading a local
// file or creating new content), edit a stream's address or a chart's
// datasets, and the dashboard forms with their designer. Each shows its
// dialog modally and, when confirmed, makes the server calls in order; a
// failing call ends the operation with its error, and what was made before
// it stays.
#pragma once

#include "core/hvt_types.h"

#include <QString>

class QWidget;

// The new media's id, or 0 when the user cancelled. type is where the type
// list starts; fixedType keeps it there.
THVTID AddMedia(QWidget* parent, THVTID parentID, THVTMediaType type = mtImage, bool fixedType = false);
// Streams and charts.
void EditMedia(QWidget* parent, THVTID mediaID);
// A new, empty form named "Dashboard", opened in the designer.
void AddDashboard(QWidget* parent);
// Starts the dashboard designer for the form when it is installed beside
// the console; otherwise says where it must be installed.
void EditDashboard(QWidget* parent, THVTID formID);
