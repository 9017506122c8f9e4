/*
 * Shows a small non-modal window with a server picture and a bold message while long server
 * operations run. ShowStatus and HideStatus nest through fCounter: only the first ShowStatus
 * places and shows the window, and only the HideStatus that brings the counter back to zero hides
 * it. Closing the window by hand sets the counter to zero, so later HideStatus calls have nothing
 * left to undo.
 */
#include "viewkit/soap_loading.h"

#include "viewkit/busy.h"
#include "viewkit/theme_icon.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>

TfrmSOAPLoading::TfrmSOAPLoading(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmSOAPLoading"));
    setWindowTitle(tr("Loading..."));
    setModal(false);
    // A frame of its own, for desktops that draw none around it.
    setStyleSheet(QStringLiteral("#frmSOAPLoading { border: 1px solid palette(mid); }"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(18, 14, 24, 14);
    layout->setSpacing(14);
    auto* picture = new QLabel(this);
    picture->setPixmap(HVTPixmap(QStringLiteral("network-server"), 32));
    layout->addWidget(picture);
    lblText = new QLabel(tr("Loading Data..."), this);
    QFont f = lblText->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    lblText->setFont(f);
    layout->addWidget(lblText);
    // Never smaller than 240 by 64: a size hint of 200 by 50 becomes 240 by 64.
    setFixedSize(sizeHint().expandedTo(QSize(240, 64)));
}

TfrmSOAPLoading::~TfrmSOAPLoading()
{
    // Clears the busy indicator's reference when it still points at this window, so it never
    // refers to a destroyed dialog.
    if (StatusIndicator() == this)
        SetStatusIndicator(nullptr);
}

void TfrmSOAPLoading::ShowStatus(const QString& text)
{
    // Example: Show, Show, Hide, Hide counts 1, 2, 1, 0; the window appears at the first call and
    // hides at the last.
    if (fCounter == 0) {
        lblText->setText(text.isEmpty() ? tr("Loading Data...") : text);
        QWidget* owner = parentWidget();
        QRect area;
        if (owner && owner->isVisible())
            area = owner->frameGeometry();
        else if (QScreen* screen = QGuiApplication::primaryScreen())
            area = screen->availableGeometry();
        if (area.isValid())
            move(area.center() - QPoint(width() / 2, height() / 2));
        show();
        raise();
        // Paints at once, because the caller's long work may hold up the event loop before a
        // queued paint would run.
        repaint();
    }
    ++fCounter;
}

void TfrmSOAPLoading::HideStatus()
{
    if (fCounter <= 0) {
        fCounter = 0; // closed by hand in between
        return;
    }
    if (--fCounter == 0)
        hide();
}

void TfrmSOAPLoading::closeEvent(QCloseEvent* event)
{
    fCounter = 0;
    QDialog::closeEvent(event);
}

void TfrmSOAPLoading::reject()
{
    fCounter = 0;
    QDialog::reject();
}
