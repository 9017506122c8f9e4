// The built-in object icons: the names a server stores in an object's or a
// profile's icon field, each drawn by one bundled SVG picture. Pictures are
// monochrome and take the palette's text colour when painted, so they stay
// visible on dark themes.
#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

// The built-in names in their list order ("Aircraft" ... "XBMC").
const QStringList& BuiltInObjectIconNames();
// The built-in name equal to `name` without regard to case, or an empty text.
QString FindBuiltInObjectIcon(const QString& name);
// The picture of a built-in name (case ignored); a null icon for any other
// name, the empty one included.
QIcon ObjectIcon(const QString& name);
// The resource path of its SVG file, or an empty text.
QString ObjectIconResource(const QString& name);
