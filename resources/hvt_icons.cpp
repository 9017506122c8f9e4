#include "hvt_icons.h"

#include <QFile>

namespace {

QString normalised(const QString& name)
{
    QString n = name.trimmed();
    n.replace(QLatin1Char('_'), QLatin1Char('-'));
    return n;
}

QString bundledPath(const QString& name)
{
    return QStringLiteral(":/icons/%1.svg").arg(normalised(name));
}

} // namespace

bool HVTHasBundledIcon(const QString& name)
{
    return !name.isEmpty() && QFile::exists(bundledPath(name));
}

QIcon HVTBundledIcon(const QString& name)
{
    if (!HVTHasBundledIcon(name))
        return QIcon();
    return QIcon(bundledPath(name));
}

QIcon HVTIcon(const QString& name)
{
    const QString n = normalised(name);
    if (n.isEmpty())
        return QIcon();
    return QIcon::fromTheme(n, HVTBundledIcon(n));
}

QPixmap HVTPixmap(const QString& name, int size)
{
    return HVTIcon(name).pixmap(size, size);
}
