// The question shown when a server's TLS certificate does not verify: the
// host and the certificate's SHA-256 fingerprint, "Trust" or "Cancel".
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class TfrmCertificateTrust : public QDialog
{
    Q_OBJECT
public:
    TfrmCertificateTrust(const QString& host, const QString& fingerprint, QWidget* parent = nullptr);

    QLabel* lblHost;
    QLabel* lblFingerprint;
    QPushButton* btnTrust;
    QPushButton* btnCancel;
};

// "AB:CD:..." in upper case, for reading aloud and comparing.
QString FormatFingerprint(const QString& sha256);
// Shows the dialog; true when the user chose "Trust".
bool TrustCertificate(QWidget* parent, const QString& host, const QString& fingerprint);
