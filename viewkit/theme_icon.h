// Pictures of the console: the desktop theme's icon when it has one, the
// bundled picture otherwise.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The theme's icon themeName (a freedesktop name; empty: none), else the
// picture at bundledPath (a resource path such as ":/monitor/icons/stop.svg").
QIcon ThemeIcon(const QString& themeName, const QString& bundledPath);
QIcon ThemeIcon(const QString& themeName, const QIcon& bundled);

// An icon of the console's shared set (resources/icons): name is a
// freedesktop icon name; the underscore form used by the view registry
// ("utilities_terminal") is accepted too.
QIcon HVTIcon(const QString& name);
QPixmap HVTPixmap(const QString& name, int size);
