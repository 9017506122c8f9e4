// Modal preview of an image media object, centred and scaled to the window.
#pragma once

#include <QDialog>
#include <QImage>

class QLabel;

class TfrmImagePreview : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmImagePreview(const QImage& image, QWidget* parent = nullptr);
    const QImage& image() const { return fImage; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updatePicture();
    QImage fImage;
    QLabel* fLabel;
};
