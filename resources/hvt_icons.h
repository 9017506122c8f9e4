// The console's shared set of bundled pictures (resources/icons). The theme
// comes first where one is wanted: see ThemeIcon and HVTIcon in
// viewkit/theme_icon.h.
#pragma once

#include <QIcon>
#include <QString>

// The freedesktop form of a picture name ("utilities_terminal" becomes
// "utilities-terminal").
QString HVTIconName(const QString& name);
// Only the bundled picture (stable look in screenshots and tab images); a
// null icon when there is none of that name.
QIcon HVTBundledIcon(const QString& name);
// True when a bundled picture of that name exists.
bool HVTHasBundledIcon(const QString& name);
