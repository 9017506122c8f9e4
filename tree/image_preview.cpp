/*
 * Shows one image in a dialog with a single centred label. The dialog opens at the image size plus
 * a 12-pixel margin on each side, capped at 80% of the primary screen's available size and never
 * smaller than 240x180. Every resize redraws the picture. An image larger than the label is shrunk
 * smoothly with its aspect ratio kept, and a smaller one is never enlarged.
 */
#include "tree/image_preview.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

TfrmImagePreview::TfrmImagePreview(const QImage& image, QWidget* parent) : QDialog(parent), fImage(image)
{
    setObjectName(QStringLiteral("TfrmImagePreview"));
    setWindowTitle(tr("Image Preview"));
    fLabel = new QLabel(this);
    fLabel->setAlignment(Qt::AlignCenter);
    // A 1x1 minimum lets the layout shrink the label below the pixmap's size, so shrinking the
    // window still reaches updatePicture and the image is scaled down.
    fLabel->setMinimumSize(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fLabel);
    QSize size = fImage.size().grownBy(QMargins(12, 12, 12, 12));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize() * 0.8);
    resize(size.expandedTo(QSize(240, 180)));
    updatePicture();
}

void TfrmImagePreview::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    updatePicture();
}

void TfrmImagePreview::updatePicture()
{
    if (fImage.isNull())
        return;
    const QSize room = fLabel->size();
    QImage shown = fImage;
    if (fImage.width() > room.width() || fImage.height() > room.height())
        shown = fImage.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    fLabel->setPixmap(QPixmap::fromImage(shown));
}
