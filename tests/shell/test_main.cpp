// Runs the shell tests inside a QApplication on the offscreen platform, with
// settings, data folders and the keyring redirected away from the user's.
#include "shell/message_dlg.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    for (const char* proxy :
         {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "no_proxy", "NO_PROXY"})
        qunsetenv(proxy);
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    // Nothing may wait for a person: unanswered boxes take their escape
    // answer, unanswered dialogs are rejected.
    TDialogScript::SetUnattended(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
