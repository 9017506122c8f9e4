/*
 * Builds the dialog header as a styled frame under parent, holding a bold title label above a
 * plain subtitle label in one vertical layout; the frame owns both labels.
 */
#include "viewkit/dialog_header.h"

#include "viewkit/status_colours.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QVBoxLayout>

QWidget* CreateDialogHeader(const QString& title, const QString& subtitle, QWidget* parent)
{
    auto* header = new QFrame(parent);
    header->setObjectName(QStringLiteral("pHeader"));
    // Needed so that the Window colour set in the palette is actually painted behind the labels.
    header->setAutoFillBackground(true);
    // Drawn on the base colour, also after a theme switch.
    FollowPalette(header, [header] {
        QPalette pal = header->palette();
        pal.setColor(QPalette::Window, QGuiApplication::palette().color(QPalette::Base));
        header->setPalette(pal);
    });
    header->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(14, 10, 14, 10);
    auto* lblTitle = new QLabel(title, header);
    QFont f = lblTitle->font();
    f.setBold(true);
    // Scales the label's own point size by 1.15, so a 9 pt default font gives a 10.35 pt title.
    f.setPointSizeF(f.pointSizeF() * 1.15);
    lblTitle->setFont(f);
    layout->addWidget(lblTitle);
    auto* lblSubtitle = new QLabel(subtitle, header);
    layout->addWidget(lblSubtitle);
    return header;
}
