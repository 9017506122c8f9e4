// The website view. Without an embedded browser in this build it hands the
// address to the system browser: it shows the address, opens it when first
// shown, and offers to open it again; without an address it asks for one.
#pragma once

#include "viewkit/view_interfaces.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmViewWebsite : public QWidget, public IWindow
{
    Q_OBJECT
public:
    explicit TfrmViewWebsite(QWidget* parent = nullptr);

    void SetURL(const QString& url);
    QString URL() const { return fURL; }
    void Navigate(const QString& url);
    void MessageSink(const THVTMessage&) override {}

    QLabel* lblAddress;
    QLineEdit* edAddress;
    QPushButton* btnOK;
    QPushButton* btnOpen;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateMode();
    QString fURL;
    bool fShown = false;
};
