/*
 * Keeps two process-wide hooks in function-local statics, one for message boxes and one for
 * running modal dialogs. Each Connect call uses its hook when one is set and otherwise falls back
 * to plain Qt behaviour.
 */
#include "connect_ui.h"

#include <QCoreApplication>
#include <QDialog>

namespace {
TConnectMessageBox& handler()
{
    static TConnectMessageBox h;
    return h;
}
TConnectDialogExec& dialogHandler()
{
    static TConnectDialogExec h;
    return h;
}
} // namespace

void SetConnectDialogExec(TConnectDialogExec h)
{
    dialogHandler() = std::move(h);
}

int ConnectExec(QDialog& dialog)
{
    return dialogHandler() ? dialogHandler()(dialog) : dialog.exec();
}

void SetConnectMessageBox(TConnectMessageBox h)
{
    handler() = std::move(h);
}

QMessageBox::StandardButton ConnectMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                              QMessageBox::StandardButtons buttons)
{
    if (handler())
        return handler()(parent, icon, text, buttons);
    // Without a hook, the box takes the application name as its title.
    QMessageBox box(icon, QCoreApplication::applicationName(), text, buttons, parent);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}
