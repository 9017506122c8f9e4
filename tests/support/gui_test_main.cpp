// The main of every widget test: the offscreen platform, a private home with
// its own configuration and data folders (QStandardPaths in test mode), no
// keyring daemon, no proxy from the environment, and message boxes and
// dialogs that nobody has to answer (unanswered boxes take their escape
// answer, unanswered dialogs are rejected).
#include "viewkit/message_dlg.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "no temporary folder: %s\n", qPrintable(home.errorString()));
        return 1;
    }
    // Test mode puts QStandardPaths (and so QSettings) under ~/.qttest: the
    // private home keeps parallel test processes apart.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // English texts and C number formats whatever the machine's language;
    // a test that wants German installs the catalogue itself.
    qunsetenv("LANGUAGE");
    qputenv("LC_ALL", "C.UTF-8");
    for (const char* proxy :
         {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "no_proxy", "NO_PROXY"})
        qunsetenv(proxy);
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    TDialogScript::SetUnattended(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
