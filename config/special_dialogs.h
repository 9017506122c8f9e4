// The special dialogs a form's button may open by name ("special:" + name):
// a fixed table, so that a form can open nothing else.
#pragma once

#include "core/hvt_types.h"

#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

// The dialog registered under `name`, made with `owner` as its parent; null
// for a name not in the table.
QDialog* CreateSpecialDialog(const QString& name, QWidget* owner);
// The names in the table.
QStringList SpecialDialogNames();
