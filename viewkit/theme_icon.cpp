/*
 * Looks icons up in the desktop theme and falls back to the bundled picture: an empty theme name
 * goes straight to the bundled icon, and a name that HVTIconName maps to nothing gives a null
 * icon.
 */
#include "viewkit/theme_icon.h"

#include "resources/hvt_icons.h"

QIcon ThemeIcon(const QString& themeName, const QIcon& bundled)
{
    if (themeName.isEmpty())
        return bundled;
    return QIcon::fromTheme(themeName, bundled);
}

QIcon ThemeIcon(const QString& themeName, const QString& bundledPath)
{
    // An empty path gives a null fallback icon.
    return ThemeIcon(themeName, bundledPath.isEmpty() ? QIcon() : QIcon(bundledPath));
}

QIcon HVTIcon(const QString& name)
{
    const QString n = HVTIconName(name);
    if (n.isEmpty())
        return QIcon();
    return ThemeIcon(n, HVTBundledIcon(n));
}

QPixmap HVTPixmap(const QString& name, int size)
{
    return HVTIcon(name).pixmap(size, size);
}
