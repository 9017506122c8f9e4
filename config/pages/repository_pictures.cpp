#include "config/pages/repository_pictures.h"

#include "viewkit/theme_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// A green tick: the shared icon set has no "all is well" picture.
QIcon tick()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x2E, 0x9E, 0x44), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    path.moveTo(7, 17);
    path.lineTo(13, 23);
    path.lineTo(25, 9);
    painter.drawPath(path);
    return QIcon(pixmap);
}

} // namespace

QIcon RepositoryPicture(TRepositoryPicture picture)
{
    switch (picture) {
    case TRepositoryPicture::OpenPage:
        return HVTIcon(QStringLiteral("internet-web-browser"));
    case TRepositoryPicture::ChangeBranch:
        return HVTIcon(QStringLiteral("go-jump"));
    case TRepositoryPicture::UpdateAvailable:
        return HVTIcon(QStringLiteral("system-software-update"));
    case TRepositoryPicture::UpToDate: {
        static const QIcon icon = tick();
        return icon;
    }
    case TRepositoryPicture::Error:
        return HVTIcon(QStringLiteral("dialog-error"));
    case TRepositoryPicture::Delete:
        return HVTIcon(QStringLiteral("edit-delete"));
    }
    return QIcon();
}
