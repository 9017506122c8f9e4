// Message boxes of the connection dialogs. The shell routes them to its own
// message-box helper at start (so GUI tests can answer them); the default is a
// plain QMessageBox.
#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

using TConnectMessageBox = std::function<QMessageBox::StandardButton(
    QWidget* parent, QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons)>;

void SetConnectMessageBox(TConnectMessageBox handler);

// Runs a modal dialog of this component (exec() by default). The shell routes
// it to its own dialog runner so that tests can answer the dialogs.
using TConnectDialogExec = std::function<int(QDialog& dialog)>;
void SetConnectDialogExec(TConnectDialogExec handler);
int ConnectExec(QDialog& dialog);
QMessageBox::StandardButton ConnectMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                              QMessageBox::StandardButtons buttons = QMessageBox::Ok);
