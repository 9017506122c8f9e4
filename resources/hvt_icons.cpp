/*
 * Finds bundled SVG pictures in the resource tree. A name is trimmed and its underscores become
 * hyphens before it maps to ":/icons/<name>.svg"; if that file is missing, the result is a null
 * icon.
 */
#include "resources/hvt_icons.h"

#include <QFile>

namespace {

QString bundledPath(const QString& name)
{
    return QStringLiteral(":/icons/%1.svg").arg(HVTIconName(name));
}

} // namespace

QString HVTIconName(const QString& name)
{
    QString n = name.trimmed();
    n.replace(QLatin1Char('_'), QLatin1Char('-'));
    return n;
}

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
