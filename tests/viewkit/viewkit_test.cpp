// The view registry's ids, the theme-or-bundled icon rule, the keys of a
// real message box, and the test harness's promise to put every hook of the kit back.
#include "core/hvt_soap_proxy.h"
#include "tests/support/hook_scope.h"
#include "tests/support/modal_keys.h"
#include "tests/support/recording_main.h"
#include "viewkit/console_context.h"
#include "viewkit/main_extensions.h"
#include "viewkit/main_interface.h"
#include "viewkit/message_dlg.h"
#include "viewkit/platform.h"
#include "viewkit/theme_icon.h"
#include "viewkit/view_registry.h"

#include <QIcon>
#include <QSettings>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Builds a minimal TView with the given id and title, two empty strings, zero and a factory that
// makes a bare QWidget. The tests vary only the id and the title.
TView kind(const QString& id, const QString& title)
{
    return {id, title, QString(), QString(), 0, [] { return new QWidget; }};
}

} // namespace

TEST(ViewRegistry, KindsAreFoundByTheirFixedIdOnly)
{
    // The scope takes back views registered during the test, so this one does not stay in the
    // singleton registry.
    THookScope hooks;
    auto& registry = TViewHandler::instance();
    registry.AddView(kind(QString(kViewMessages), QStringLiteral("Meldungen anzeigen")));
    ASSERT_NE(registry.FindById(kViewMessages), nullptr);
    EXPECT_EQ(registry.FindById(kViewMessages)->Title, QStringLiteral("Meldungen anzeigen"));
    // Lookup goes by the fixed id only; a title-like string finds nothing.
    EXPECT_EQ(registry.FindById(QStringLiteral("View Messages")), nullptr);
    // An id is required and names one kind only.
    EXPECT_THROW(registry.AddView(kind(QString(), QStringLiteral("No id"))), std::invalid_argument);
    EXPECT_THROW(registry.AddView(kind(QString(kViewMessages), QStringLiteral("Again"))),
                 std::invalid_argument);
    // Both rejected AddView calls leave the registry unchanged. A count of one also shows the
    // registry starts this scope empty.
    EXPECT_EQ(registry.Views().size(), 1u);
}

TEST(ThemeIcon, TheBundledPictureWhenTheThemeHasNone)
{
    const QString bundled = QStringLiteral(":/icons/network-server.svg");
    ASSERT_FALSE(QIcon(bundled).pixmap(16, 16).isNull());
    // An empty theme name and an unknown one must both give the bundled picture, compared pixel
    // for pixel at 16x16.
    for (const QString& theme : {QString(), QStringLiteral("no-such-icon-in-any-theme")}) {
        const QIcon icon = ThemeIcon(theme, bundled);
        EXPECT_FALSE(icon.isNull()) << theme.toStdString();
        EXPECT_EQ(icon.pixmap(16, 16).toImage(), QIcon(bundled).pixmap(16, 16).toImage())
            << theme.toStdString();
    }
    // The registry's underscore names reach the same picture.
    EXPECT_FALSE(HVTIcon(QStringLiteral("network_server")).isNull());
    // With neither a theme name nor a bundled path, the result is a null icon rather than a
    // placeholder.
    EXPECT_TRUE(ThemeIcon(QString(), QString()).isNull());
}

TEST(MessageDlg, ReturnPressesTheDefaultButtonAndEscapeTheEscapeButton)
{
    THookScope hooks;
    // Unattended is turned off so each box is actually shown and TModalKeys can press its key. The
    // scope restores the harness setting afterwards.
    TDialogScript::SetUnattended(false);
    const auto ask = [] {
        return MessageDlg(QStringLiteral("Delete?"), TMsgDlgType::Confirmation,
                          QMessageBox::Yes | QMessageBox::No, nullptr, QMessageBox::No, QMessageBox::No);
    };
    {
        TModalKeys keys(Qt::Key_Return);
        EXPECT_EQ(ask(), QMessageBox::No);
        // An Information box with only Ok and no default set still returns Ok on Return.
        EXPECT_EQ(MessageDlg(QStringLiteral("Ok"), TMsgDlgType::Information), QMessageBox::Ok);
    }
    {
        TModalKeys keys(Qt::Key_Escape);
        EXPECT_EQ(ask(), QMessageBox::No);
    }
    // Each shown box is logged, three here. The Information box had no default, which is recorded
    // as NoButton.
    ASSERT_EQ(TDialogScript::Log().size(), 3u);
    EXPECT_EQ(TDialogScript::Log()[0].Default, QMessageBox::No);
    EXPECT_EQ(TDialogScript::Log()[1].Default, QMessageBox::NoButton);
}

TEST(HookScope, PutsEveryHookOfTheKitBack)
{
    // These objects outlive the scope, so after the scope the hooks must no longer point at them.
    TRecordingMain main;
    THVTSOAPProxy mirror;
    const QString settingsBefore =
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Halvetra")).fileName();
    {
        THookScope hooks;
        SetMainInterface(&main);
        SetHVTProxy(&mirror);
        SetCoreModuleIDs({1, 2, 3, 4});
        SetProgramArguments({QStringLiteral("console"), QStringLiteral("/debug")});
        TViewHandler::instance().AddView(kind(QStringLiteral("extra"), QStringLiteral("Extra")));
        TMainExtensions::instance().AddObject = [](QWidget*) {};
        TDialogScript::PushAnswer(QMessageBox::Yes);
        TDialogScript::SetUnattended(false);
        // Inside the scope, OpenURL and StartDetached are recorded in hooks.OpenedURLs and
        // hooks.Started, and StartDetached reports success.
        OpenURL(QStringLiteral("https://example.invalid/"));
        EXPECT_TRUE(StartDetached(QStringLiteral("/bin/true"), {QStringLiteral("x")}));
        EXPECT_EQ(hooks.OpenedURLs, QStringList{QStringLiteral("https://example.invalid/")});
        EXPECT_EQ(hooks.Started,
                  QList<QStringList>{(QStringList{QStringLiteral("/bin/true"), QStringLiteral("x")})});
        // Each scope has a settings store of its own.
        EXPECT_TRUE(QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Halvetra"))
                        .fileName()
                        .startsWith(hooks.SettingsPath()));
        int variable = 1;
        {
            THookScope inner;
            // Assign changes a variable for the lifetime of a scope. A nested scope restores only
            // its own assignments when it ends.
            inner.Assign(variable, 2);
            EXPECT_EQ(variable, 2);
        }
        EXPECT_EQ(variable, 1);
    }
    // Each check below matches one setting made inside the scope, now back at its earlier value.
    EXPECT_EQ(MainInterface(), nullptr);
    EXPECT_EQ(HVTProxy(), nullptr);
    EXPECT_EQ(CoreModuleIDs().ArchiveControlID, 0);
    EXPECT_FALSE(HasSwitch(QStringLiteral("/debug")));
    EXPECT_EQ(TViewHandler::instance().FindById(QStringLiteral("extra")), nullptr);
    EXPECT_FALSE(TMainExtensions::instance().AddObject);
    EXPECT_EQ(TDialogScript::PendingAnswers(), 0);
    EXPECT_TRUE(TDialogScript::Unattended()); // as the test main set it
    EXPECT_FALSE(OpenURLHandler());
    EXPECT_FALSE(StartDetachedHandler());
    EXPECT_EQ(QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Halvetra")).fileName(),
              settingsBefore);
}
