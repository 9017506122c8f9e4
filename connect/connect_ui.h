// Message boxes of the connection dialogs. The shell routes them to its own
// message-box helper at start (so GUI tests can answer them); the default is a
// plain QMessageBox.
#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

using TConnectMessageBox = std::function<QMessageBox::StandardButton(
    QWidget* parent, QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons)>;

void SetConnectMessageBox(TConnectMessageBox handler);
QMessageBox::StandardButton ConnectMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                              QMessageBox::StandardButtons buttons = QMessageBox::Ok);
