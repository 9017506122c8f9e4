// The white header strip at the top of the console's dialogs: a bold title
// and a line below it.
#pragma once

#include <QString>

class QWidget;

QWidget* CreateDialogHeader(const QString& title, const QString& subtitle, QWidget* parent);
