// The "Halvetra Connect QR-Code" dialog: the remote-access address of a
// visualisation configurator as a QR code for the mobile app.
#pragma once

#include "core/hvt_types.h"

#include <QDialog>
#include <QImage>
#include <QString>

class QComboBox;
class QLabel;

// The module of the visualisation configurators.
inline const QString kVistrelConfigurator = QStringLiteral("{3565B1F2-8F7B-4311-A4B6-1BF1D868F39E}");

// The app's link for a connect address and a configurator: the scheme
// becomes the app's own ("http://" -> "halvetra://", "https://" ->
// "halvetras://"), followed by "/#" and the configurator's id.
QString MobileAppLink(const QString& url, THVTID configuratorID);
// A QR code of text: black modules on white with a quiet zone of four
// modules, one pixel per module; null when the text cannot be encoded.
QImage EncodeQRCode(const QString& text);

class TfrmConnectQRCode : public QDialog
{
    Q_OBJECT
public:
    TfrmConnectQRCode(QWidget* parent, const QString& url);

    // The text the code shows now (empty when none).
    QString EncodedText() const { return fText; }
    QString Notice() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void choose(int index);

    QString fURL;
    QString fText;
    QImage fCode;
    QComboBox* cbConfigurator = nullptr;
    QLabel* lblNotice = nullptr;
    QWidget* pCode = nullptr;
};
