#include "connect/connection_add_server.h"
#include "connect/connection_login.h"
#include "connect/connection_manage_server.h"
#include "tests/connect/connect_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include <functional>
#include <initializer_list>

namespace {

using TDialogStep = std::function<int(TfrmConnectionAddServer&)>;

// Answers the next "Add server" dialogs in turn with the given steps and
// keeps what each of them showed.
struct TScriptedAddServer
{
    std::vector<TServerEntry> shown;
    void answer(std::initializer_list<TDialogStep> steps)
    {
        for (const TDialogStep& step : steps)
            TDialogScript::PushDialog([this, step](QDialog& d) {
                auto& dialog = dynamic_cast<TfrmConnectionAddServer&>(d);
                shown.push_back(dialog.entry());
                return step(dialog);
            });
    }
};

TDialogStep typeServer(const char* host, int port, const char* name = "S")
{
    return [=](TfrmConnectionAddServer& d) {
        d.edName->setText(QString::fromLatin1(name));
        d.edAddress->setText(QString::fromLatin1(host));
        d.sePort->setValue(port);
        d.accept();
        return d.result();
    };
}

QStringList rowNames(const TfrmConnectionManageServer& dlg)
{
    QStringList names;
    for (int i = 0; i < dlg.lvServers->topLevelItemCount(); ++i)
        names << dlg.lvServers->topLevelItem(i)->text(0);
    return names;
}

} // namespace

TEST_F(ConnectFixture, NewServerRefusesDuplicatesAndReopensWithTypedValues)
{
    TServerList list(settingsFile());
    TfrmConnectionManageServer dlg(list);
    TScriptedAddServer script;
    script.answer({typeServer("srv.local", 3777, "first")});
    dlg.NewServer();
    script.answer({typeServer("srv.local", 3778, "second")});
    dlg.NewServer();
    // A duplicate is refused, the dialog comes back as typed; the user then
    // changes the host's case, which makes it a new server.
    script.shown.clear();
    script.answer({typeServer("srv.local", 3777, "dup"), [](TfrmConnectionAddServer& d) {
                       d.edAddress->setText(QStringLiteral("SRV.local"));
                       d.accept();
                       return d.result();
                   }});
    dlg.NewServer();
    ASSERT_EQ(script.shown.size(), 2u);
    EXPECT_EQ(script.shown[1].name, QStringLiteral("dup"));
    EXPECT_EQ(script.shown[1].host, QStringLiteral("srv.local"));
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Server for same host and port already exists!")});
    ASSERT_EQ(list.GetServers().size(), 3u);
    EXPECT_EQ(list.SearchServer(QStringLiteral("SRV.LOCAL"), 3777), 0);

    // The new entry carries all seven keys, type included.
    TServerList stored(settingsFile());
    EXPECT_EQ(stored.GetServers()[2].toJson().size(), 7u);
    EXPECT_EQ(dlg.lvServers->topLevelItemCount(), 3);
}

TEST_F(ConnectFixture, EditKeepsOwnAddressAndTypeSurvivesAddressRule)
{
    TServerList list(settingsFile());
    TServerEntry local;
    local.name = QStringLiteral("Local");
    local.host = QStringLiteral("127.0.0.1");
    local.port = 3777;
    local.type = stLocal;
    local.username = QStringLiteral("admin");
    list.AddServer(local, QStringLiteral("pw"));
    TfrmConnectionManageServer dlg(list);
    TScriptedAddServer script;
    script.answer({[](TfrmConnectionAddServer& d) {
        EXPECT_EQ(d.cbType->currentIndex(), int(stLocal));
        EXPECT_EQ(d.edPassword->text(), QStringLiteral("pw"));
        d.edName->setText(QStringLiteral("Renamed"));
        d.accept();
        return d.result();
    }});
    dlg.EditServer(0);
    EXPECT_TRUE(boxTexts().isEmpty());
    EXPECT_EQ(list.GetServers()[0].name, QStringLiteral("Renamed"));
    EXPECT_EQ(list.GetServers()[0].type, std::optional<int>(stLocal));
    EXPECT_EQ(list.Password(0), QStringLiteral("pw"));

    // Cancel leaves the entry as it was.
    script.answer({[](TfrmConnectionAddServer& d) {
        d.edName->setText(QStringLiteral("ignored"));
        return int(QDialog::Rejected);
    }});
    dlg.EditServer(0);
    EXPECT_EQ(list.GetServers()[0].name, QStringLiteral("Renamed"));
}

TEST_F(ConnectFixture, DeleteAsksAndCancelDoesNotBringItBack)
{
    TServerList list(settingsFile());
    for (const char* h : {"a", "b"}) {
        TServerEntry e;
        e.name = e.host = QString::fromLatin1(h);
        list.AddServer(e, QString());
    }
    TfrmConnectionManageServer dlg(list);
    TDialogScript::PushAnswer(QMessageBox::No);
    TDialogScript::PushAnswer(QMessageBox::Yes);
    dlg.DeleteServer(0);
    EXPECT_EQ(list.GetServers().size(), 2u);
    dlg.DeleteServer(0);
    EXPECT_EQ(boxTexts().last(), QStringLiteral("Do you really want to delete this server?"));
    EXPECT_EQ(TDialogScript::Log().back().Default, QMessageBox::No); // Return keeps the entry
    dlg.reject();
    TServerList stored(settingsFile());
    ASSERT_EQ(stored.GetServers().size(), 1u);
    EXPECT_EQ(stored.GetServers()[0].host, QStringLiteral("b"));
    EXPECT_EQ(rowNames(dlg), QStringList{QStringLiteral("b")});
}

TEST_F(ConnectFixture, SortingByHeaderClicks)
{
    TServerList list(settingsFile());
    struct
    {
        const char* name;
        const char* host;
        int type;
    } rows[] = {{"beta", "Zulu", 0}, {"Alpha", "alpha", 2}, {"gamma", "Mike", 0}, {"delta", "bravo", 1}};
    for (const auto& r : rows) {
        TServerEntry e;
        e.name = QString::fromLatin1(r.name);
        e.host = QString::fromLatin1(r.host);
        e.port = 10;
        e.type = r.type;
        list.AddServer(e, QString());
    }
    TfrmConnectionManageServer dlg(list);
    auto names = [](std::initializer_list<const char*> n) {
        QStringList l;
        for (const char* s : n)
            l << QString::fromLatin1(s);
        return l;
    };
    // First time: by type ascending, ties by name.
    EXPECT_EQ(rowNames(dlg), names({"beta", "gamma", "delta", "Alpha"}));
    dlg.HeaderClicked(2); // same column: reverse
    EXPECT_EQ(rowNames(dlg), names({"Alpha", "delta", "gamma", "beta"}));
    dlg.HeaderClicked(0); // other column keeps the direction
    EXPECT_EQ(rowNames(dlg), names({"gamma", "delta", "beta", "Alpha"}));
    dlg.HeaderClicked(1);
    EXPECT_EQ(rowNames(dlg), names({"beta", "gamma", "delta", "Alpha"}));
    dlg.HeaderClicked(1);
    EXPECT_EQ(rowNames(dlg), names({"Alpha", "delta", "gamma", "beta"}));
    dlg.HeaderClicked(3);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("You cannot sort by this column")});
    EXPECT_EQ(dlg.SortColumn(), 1);
}

TEST_F(ConnectFixture, AddServerRelayAddressFixesPortAndType)
{
    TfrmConnectionAddServer d;
    EXPECT_EQ(d.edName->text(), QStringLiteral("My Server"));
    EXPECT_EQ(d.edAddress->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(d.sePort->value(), 3777);
    EXPECT_EQ(d.sePort->text(), QStringLiteral("3777"));

    d.edAddress->setText(QStringLiteral("home.connect.halvetra.example"));
    EXPECT_EQ(d.sePort->value(), 80);
    EXPECT_FALSE(d.sePort->isEnabled());
    EXPECT_EQ(d.cbType->currentIndex(), int(stConnect));
    EXPECT_FALSE(d.cbType->isEnabled());
    d.chkUseSSL->click();
    EXPECT_EQ(d.sePort->value(), 443);

    d.edAddress->setText(QStringLiteral("home.local"));
    EXPECT_EQ(d.sePort->value(), 82);
    EXPECT_TRUE(d.sePort->isEnabled());
    EXPECT_EQ(d.cbType->currentIndex(), int(stCustom));
    EXPECT_TRUE(d.cbType->isEnabled());

    // Without the relay domain, typing leaves port and type alone.
    d.sePort->setValue(1234);
    d.cbType->setCurrentIndex(stLocal);
    d.edAddress->setText(QStringLiteral("other.local"));
    EXPECT_EQ(d.sePort->value(), 1234);
    EXPECT_EQ(d.cbType->currentIndex(), int(stLocal));
}

TEST_F(ConnectFixture, AddServerCleansTheAddressOnOK)
{
    struct
    {
        const char* typed;
        const char* cleaned;
    } cases[] = {
        {"http://host.local", "host.local"},
        {"https://host.local:82/api/", "host.local:82"},
        {"host/path/x", "host"},
        {"http://https://h", "h"},
        {"  192.168.0.1  ", "192.168.0.1"},
    };
    for (const auto& c : cases) {
        TfrmConnectionAddServer d;
        d.edAddress->setText(QString::fromLatin1(c.typed));
        d.accept();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(d.entry().host, QString::fromLatin1(c.cleaned)) << c.typed;
    }
    TfrmConnectionAddServer empty;
    empty.edAddress->setText(QStringLiteral("http:///"));
    empty.accept();
    EXPECT_NE(empty.result(), QDialog::Accepted);
    EXPECT_EQ(boxTexts().size(), 1);
}

TEST_F(ConnectFixture, LoginDialogPresetsSaveAndFocus)
{
    QString user = QStringLiteral("admin"), pass = QStringLiteral("old");
    bool save = false;
    TDialogScript::PushDialog([](QDialog& dialog) {
        auto& d = dynamic_cast<TfrmConnectionLogin&>(dialog);
        d.show();
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Login required"));
        EXPECT_TRUE(d.lblServer->text().contains(QStringLiteral("Home")));
        EXPECT_EQ(d.lblAddress->text(), QStringLiteral("Address: https://home:3777"));
        EXPECT_TRUE(d.chkSavePassword->isChecked());
        EXPECT_EQ(d.focusWidget(), d.edPassword);
        d.edPassword->setText(QStringLiteral("new"));
        d.chkSavePassword->setChecked(false);
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(TfrmConnectionLogin::Execute(nullptr, QStringLiteral("Home"),
                                             QStringLiteral("https://home:3777"), user, pass, save));
    EXPECT_EQ(pass, QStringLiteral("new"));
    EXPECT_FALSE(save);

    TDialogScript::PushDialog([](QDialog& dialog) {
        auto& d = dynamic_cast<TfrmConnectionLogin&>(dialog);
        d.show();
        EXPECT_FALSE(d.chkSavePassword->isChecked());
        return int(QDialog::Rejected);
    });
    QString u2, p2;
    EXPECT_FALSE(TfrmConnectionLogin::Execute(nullptr, QStringLiteral("Home"),
                                              QStringLiteral("https://home:3777"), u2, p2, save));
}

TEST_F(ConnectFixture, ChooseServerReturnsTheSelectedEntry)
{
    TServerList list(settingsFile());
    for (const char* h : {"b.local", "a.local"}) {
        TServerEntry e;
        e.name = e.host = QString::fromLatin1(h);
        e.type = stCustom;
        list.AddServer(e, QString());
    }
    TDialogScript::PushDialog([](QDialog&) { return int(QDialog::Accepted); }); // OK without a row
    TDialogScript::PushDialog([](QDialog& d) {
        auto& dlg = dynamic_cast<TfrmConnectionManageServer&>(d);
        dlg.lvServers->setCurrentItem(dlg.lvServers->topLevelItem(0)); // sorted: a.local first
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(ChooseServer(list), std::optional<int>(1));
    EXPECT_EQ(TDialogScript::PendingAnswers(), 0);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Please select a server to connect to!")});
    // Cancel (an unanswered dialog is rejected).
    EXPECT_EQ(ChooseServer(list), std::nullopt);

    // Accepting an empty list points to "New" and keeps the choice open.
    TServerList none(settingsFile() + QStringLiteral(".empty"));
    TDialogScript::PushDialog([](QDialog&) { return int(QDialog::Accepted); });
    EXPECT_EQ(ChooseServer(none), std::nullopt);
    EXPECT_EQ(boxTexts().last(), QStringLiteral("There is no server in the list yet. Add one with \"New\"."));
}

TEST_F(ConnectFixture, ForgetCertificateAsksAndClearsOnlyThatEntrysPin)
{
    TServerList list(settingsFile());
    TServerEntry pinned;
    pinned.name = pinned.host = QStringLiteral("pinned.local");
    pinned.certificateSha256 = QStringLiteral("ab12");
    list.AddServer(pinned, QString());
    TServerEntry plain;
    plain.name = plain.host = QStringLiteral("plain.local");
    list.AddServer(plain, QString());
    TfrmConnectionManageServer dlg(list);
    auto select = [&](const QString& name) {
        for (int i = 0; i < dlg.lvServers->topLevelItemCount(); ++i)
            if (dlg.lvServers->topLevelItem(i)->text(0) == name)
                dlg.lvServers->setCurrentItem(dlg.lvServers->topLevelItem(i));
    };
    select(QStringLiteral("plain.local"));
    EXPECT_FALSE(dlg.btnForgetCertificate->isEnabled());
    select(QStringLiteral("pinned.local"));
    ASSERT_TRUE(dlg.btnForgetCertificate->isEnabled());

    TDialogScript::PushAnswer(QMessageBox::No);
    dlg.btnForgetCertificate->click();
    EXPECT_EQ(list.GetServers()[0].certificateSha256, QStringLiteral("ab12"));
    EXPECT_EQ(TDialogScript::Log().back().Type, TMsgDlgType::Confirmation);
    EXPECT_EQ(TDialogScript::Log().back().Default, QMessageBox::No); // Return keeps the pin
    EXPECT_TRUE(boxTexts().back().contains(QStringLiteral("pinned.local")));

    TDialogScript::PushAnswer(QMessageBox::Yes);
    dlg.btnForgetCertificate->click();
    EXPECT_TRUE(list.GetServers()[0].certificateSha256.isEmpty());
    EXPECT_FALSE(dlg.btnForgetCertificate->isEnabled());
    // Saved at once, like every change of the dialog.
    TServerList stored(settingsFile());
    ASSERT_EQ(stored.GetServers().size(), 2u);
    EXPECT_TRUE(stored.GetServers()[0].certificateSha256.isEmpty());
    EXPECT_EQ(stored.GetServers()[1].host, QStringLiteral("plain.local"));
}
