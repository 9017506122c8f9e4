/*
 * Asks, in a modal dialog, whether to trust a server certificate that failed verification, showing
 * the host and a formatted SHA-256 fingerprint. TrustCertificate builds the dialog, runs it and
 * reports whether Trust was chosen. FormatFingerprint turns the given fingerprint text into
 * colon-separated, upper-case pairs.
 */
#include "shell/certificate_trust.h"

#include "viewkit/message_dlg.h"
#include "viewkit/theme_icon.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Keeps only letters and digits, so existing separators and spaces are dropped, upper-cases them
// and groups them in twos; an odd count leaves a single character at the end. For example,
// "ab:cd:ef" becomes "AB:CD:EF". 64 hex characters give 32 pairs, split after the 16th with a
// trailing colon before the line break.
QString FormatFingerprint(const QString& sha256)
{
    QString hex;
    for (QChar c : sha256)
        if (c.isLetterOrNumber())
            hex += c.toUpper();
    QStringList pairs;
    for (int i = 0; i < hex.size(); i += 2)
        pairs << hex.mid(i, 2);
    // Two lines of 16 pairs read better than one of 32.
    if (pairs.size() > 16)
        return pairs.mid(0, 16).join(QLatin1Char(':')) + QStringLiteral(":\n") +
               pairs.mid(16).join(QLatin1Char(':'));
    return pairs.join(QLatin1Char(':'));
}

TfrmCertificateTrust::TfrmCertificateTrust(const QString& host, const QString& fingerprint, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCertificateTrust"));
    setWindowTitle(tr("Unverified certificate"));
    auto* main = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* picture = new QLabel(this);
    picture->setPixmap(HVTPixmap(QStringLiteral("dialog-warning"), 48));
    picture->setAlignment(Qt::AlignTop);
    top->addWidget(picture);
    auto* texts = new QVBoxLayout;
    lblHost = new QLabel(this);
    // Plain text, so the host name is never read as markup.
    lblHost->setTextFormat(Qt::PlainText);
    lblHost->setText(tr("The certificate of the server %1 could not be verified.").arg(host));
    QFont bold = lblHost->font();
    bold.setBold(true);
    lblHost->setFont(bold);
    lblHost->setWordWrap(true);
    texts->addWidget(lblHost);
    auto* explain =
        new QLabel(tr("Compare its SHA-256 fingerprint with the one of your server before you trust "
                      "it. A trusted certificate is remembered for this server; if the server later "
                      "presents another one, the console refuses to connect."),
                   this);
    explain->setWordWrap(true);
    texts->addWidget(explain);
    texts->addWidget(new QLabel(tr("SHA-256 fingerprint:"), this));
    lblFingerprint = new QLabel(FormatFingerprint(fingerprint), this);
    lblFingerprint->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The fingerprint can be selected and copied for comparison, but not edited.
    lblFingerprint->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(lblFingerprint);
    top->addLayout(texts, 1);
    main->addLayout(top);
    auto* buttons = new QDialogButtonBox(this);
    btnTrust = buttons->addButton(tr("Trust"), QDialogButtonBox::AcceptRole);
    btnCancel = buttons->addButton(QDialogButtonBox::Cancel);
    // Cancel is the default button, so pressing Enter does not trust the certificate.
    btnCancel->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    main->addWidget(buttons);
    setMinimumWidth(560);
}

bool TrustCertificate(QWidget* parent, const QString& host, const QString& fingerprint)
{
    TfrmCertificateTrust dialog(host, fingerprint, parent);
    return ExecModal(dialog) == QDialog::Accepted;
}
