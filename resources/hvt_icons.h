// Pictures of the console: the desktop theme's icon when it has one, the
// bundled picture otherwise. Names are freedesktop icon names; the
// underscore form used by the view registry ("utilities_terminal") is
// accepted too.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

QIcon HVTIcon(const QString& name);
// Only the bundled picture (stable look in screenshots and tab images).
QIcon HVTBundledIcon(const QString& name);
QPixmap HVTPixmap(const QString& name, int size);
// True when a bundled picture of that name exists.
bool HVTHasBundledIcon(const QString& name);
