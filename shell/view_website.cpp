#include "shell/view_website.h"

#include "viewkit/message_dlg.h"
#include "viewkit/platform.h"
#include "viewkit/theme_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

TfrmViewWebsite::TfrmViewWebsite(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmViewWebsite"));
    setWindowTitle(tr("Website"));
    setWindowIcon(HVTIcon(QStringLiteral("internet-web-browser")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);

    auto* addressRow = new QHBoxLayout;
    edAddress = new QLineEdit(this);
    edAddress->setObjectName(QStringLiteral("edAddress"));
    btnOK = new QPushButton(tr("OK"), this);
    addressRow->addWidget(edAddress, 1);
    addressRow->addWidget(btnOK);
    layout->addLayout(addressRow);

    lblAddress = new QLabel(this);
    lblAddress->setObjectName(QStringLiteral("lblAddress"));
    lblAddress->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblAddress->setWordWrap(true);
    layout->addWidget(lblAddress);
    auto* hint = new QLabel(tr("This page opens in your web browser."), this);
    hint->setEnabled(false);
    layout->addWidget(hint);
    btnOpen = new QPushButton(HVTIcon(QStringLiteral("internet-web-browser")), tr("Open again"), this);
    auto* openRow = new QHBoxLayout;
    openRow->addWidget(btnOpen);
    openRow->addStretch(1);
    layout->addLayout(openRow);
    layout->addStretch(1);

    connect(btnOK, &QPushButton::clicked, this,
            [this] { Guarded([this] { Navigate(edAddress->text().trimmed()); }); });
    connect(edAddress, &QLineEdit::returnPressed, btnOK, &QPushButton::click);
    connect(btnOpen, &QPushButton::clicked, this, [this] { Guarded([this] { Navigate(fURL); }); });
    updateMode();
}

void TfrmViewWebsite::SetURL(const QString& url)
{
    fURL = url;
    updateMode();
}

void TfrmViewWebsite::updateMode()
{
    const bool hasURL = !fURL.isEmpty();
    edAddress->setVisible(!hasURL);
    btnOK->setVisible(!hasURL);
    if (!hasURL && edAddress->text().isEmpty())
        edAddress->setText(VendorHomeURL());
    lblAddress->setText(fURL);
    lblAddress->setVisible(hasURL);
    btnOpen->setVisible(hasURL);
}

void TfrmViewWebsite::Navigate(const QString& url)
{
    if (url.isEmpty())
        return;
    fURL = QUrl::fromUserInput(url).toString();
    updateMode();
    OpenURL(fURL);
}

void TfrmViewWebsite::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!fShown && !fURL.isEmpty()) {
        fShown = true;
        Guarded([this] { Navigate(fURL); });
    }
}
