// The console's main window with the object dialogs registered: the welcome
// view's links and keys and the main window's operations open the real
// dialogs, and the confirmed dialogs make their calls on the server.
#include "core/hvt_soap_proxy.h"
#include "dialogs/add_category.h"
#include "dialogs/add_event.h"
#include "dialogs/add_link.h"
#include "dialogs/add_media.h"
#include "dialogs/add_object.h"
#include "dialogs/add_script.h"
#include "dialogs/edit_object.h"
#include "dialogs/location_frame.h"
#include "dialogs/register.h"
#include "shell/view_container.h"
#include "tests/shell/shell_fixture.h"
#include "viewkit/console_context.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTest>

namespace {

// The welcome view's shortcut for keys.
QShortcut* shortcut(QWidget* welcome, const QKeySequence& keys)
{
    // Returns the first shortcut among the welcome view's children whose key equals keys, or
    // nullptr; the tests check for non-null before emitting activated.
    for (QShortcut* s : welcome->findChildren<QShortcut*>())
        if (s->key() == keys)
            return s;
    return nullptr;
}

// Queues the answer for the next modal dialog. It checks that the dialog is a D, sets the location
// name and confirms, then returns the dialog's own result, so a confirm that refused leaves the
// dialog rejected. A link dialog first passes its target page with Next. A category dialog is
// confirmed directly, and every other type is confirmed through TPagedDialog.
template <class D> void answerWithName(const QString& name)
{
    TDialogScript::PushDialog([name](QDialog& dialog) {
        auto* d = qobject_cast<D*>(&dialog);
        // A dialog of the wrong type fails the test and is rejected, so no object gets created.
        if (!d) {
            ADD_FAILURE() << "unexpected dialog " << dialog.metaObject()->className();
            return int(QDialog::Rejected);
        }
        if constexpr (std::is_same_v<D, TfrmAddLink>)
            d->Next();
        d->frmLocation->edName->setText(name);
        if constexpr (std::is_same_v<D, TfrmAddCategory>)
            d->Confirm();
        else
            static_cast<TPagedDialog*>(d)->Confirm();
        return d->result();
    });
}

} // namespace

// Shell fixture that also registers the object dialogs after the base setup, so the main window's
// operations open them.
class DialogsShellTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        RegisterObjectDialogs();
    }

    // Starts the server with no extra arguments, opens a console to its address and expects it to
    // be connected; on failure the message-box texts are printed.
    TfrmMain& connected()
    {
        EXPECT_TRUE(startServer({}));
        TfrmMain& w = startConsole({address()});
        EXPECT_TRUE(w.Connected()) << boxTexts().join(QLatin1Char('\n')).toStdString();
        return w;
    }

    // Returns the method names recorded from mark onward and moves mark to the end, so each check
    // sees only the calls made by the step just before it.
    QStringList methodsSince(qsizetype& mark)
    {
        const QStringList all = server->recordedMethods();
        const QStringList out = all.mid(mark);
        mark = all.size();
        return out;
    }
};

TEST_F(DialogsShellTest, WelcomeKeysAndLinksOpenTheDialogsThatCreateTheObjects)
{
    TfrmMain& w = connected();
    QWidget* welcome = w.Containers().first()->View();
    ASSERT_TRUE(qobject_cast<TfrmViewWelcome*>(welcome));
    // The mark skips the calls made while connecting.
    qsizetype mark = server->recordedMethods().size();
    // The setters each confirmed creation sends after its create call, in this order.
    const QStringList common{"HVT_SetName", "HVT_SetParent", "HVT_SetInfo",
                             "HVT_SetIcon", "HVT_SetHidden", "HVT_SetDisabled"};

    answerWithName<TfrmAddCategory>("By key");
    ASSERT_NE(shortcut(welcome, QKeySequence(Qt::CTRL | Qt::Key_0)), nullptr);
    emit shortcut(welcome, QKeySequence(Qt::CTRL | Qt::Key_0))->activated();
    EXPECT_EQ(methodsSince(mark), QStringList{"HVT_CreateCategory"} + common);

    // The new script is created; its editor is not part of this build yet.
    answerWithName<TfrmAddScript>("Script by key");
    // The script answer must be queued before the key is emitted, because the dialog is modal and
    // consumes the queued answer when it opens.
    emit shortcut(welcome, QKeySequence(Qt::CTRL | Qt::Key_3))->activated();
    EXPECT_EQ(methodsSince(mark), QStringList{"HVT_CreateScript"} + common);
    EXPECT_EQ(boxTexts(), QStringList{"This function is not available in this build."});

    answerWithName<TfrmAddLink>("Link by key");
    emit shortcut(welcome, QKeySequence(Qt::CTRL | Qt::Key_6))->activated();
    // A link sends its target setter between the create call and the common setters.
    EXPECT_EQ(methodsSince(mark), (QStringList{"HVT_CreateLink", "HVT_SetLinkTargetID"} + common));

    // "Create Object" leads through the chooser to the chosen dialog.
    TDialogScript::PushDialog([](QDialog& dialog) {
        auto& d = static_cast<TfrmAddObject&>(dialog);
        d.Choose(otCategory);
        d.btnOK->click();
        return d.result();
    });
    answerWithName<TfrmAddCategory>("Chosen");
    emit static_cast<TfrmViewWelcome*>(welcome)->Link(QStringLiteral("Create Object"))->clicked();
    EXPECT_EQ(methodsSince(mark), QStringList{"HVT_CreateCategory"} + common);
    // Zero pending answers proves that every dialog queued for actually opened.
    EXPECT_EQ(TDialogScript::PendingAnswers(), 0);
}

TEST_F(DialogsShellTest, CtrlFourOpensTheEventWizardAndTheEditorReopensTheEvent)
{
    TfrmMain& w = connected();
    QWidget* welcome = w.Containers().first()->View();
    qsizetype mark = server->recordedMethods().size();
    QShortcut* key = shortcut(welcome, QKeySequence(Qt::CTRL | Qt::Key_4));
    ASSERT_NE(key, nullptr);

    // First round: the wizard is rejected, and no call may reach the server.
    TDialogScript::PushDialog([](QDialog& dialog) {
        EXPECT_TRUE(qobject_cast<TfrmAddEvent*>(&dialog)) << dialog.metaObject()->className();
        return int(QDialog::Rejected);
    });
    emit key->activated();
    EXPECT_EQ(methodsSince(mark), QStringList());

    // Second round: the wizard opens on the type page with trigger and execute-code preselected;
    // after switching to cyclic and stepping twice, confirming creates the event.
    TDialogScript::PushDialog([](QDialog& dialog) {
        auto* d = qobject_cast<TfrmAddEvent*>(&dialog);
        if (!d) {
            ADD_FAILURE() << "unexpected dialog " << dialog.metaObject()->className();
            return int(QDialog::Rejected);
        }
        EXPECT_EQ(d->CurrentPage(), TfrmAddEvent::pgType);
        EXPECT_TRUE(d->rbTrigger->isChecked());
        EXPECT_EQ(d->GetAction(), eaExecuteCode);
        d->SetEventType(etCyclic);
        d->Next();
        d->Next();
        d->Confirm();
        return d->result();
    });
    emit key->activated();
    const QStringList made = methodsSince(mark);
    ASSERT_FALSE(made.isEmpty());
    EXPECT_EQ(made.first(), "HVT_CreateEvent");
    EXPECT_EQ(made.last(), "HVT_SetEventActive");
    // Reads the new event's id from the first parameter of the HVT_SetEventActive call; the loop
    // keeps the last such call.
    THVTID id = 0;
    for (const nlohmann::json& c : server->recordedCalls())
        if (c.value("method", std::string()) == "HVT_SetEventActive")
            id = THVTID(c["params"][0].get<int>());
    ASSERT_NE(id, 0);
    // The console learns of the new event from the change stream.
    ASSERT_TRUE(QTest::qWaitFor([id] {
        try {
            return HVTProxy()->GetEvent(id) != nullptr;
        } catch (const std::exception&) {
            return false;
        }
    }));

    // The tree's edit command reopens it; cancelling sends nothing.
    bool opened = false;
    TDialogScript::PushDialog([&](QDialog& dialog) {
        auto* d = qobject_cast<TfrmAddEvent*>(&dialog);
        // opened is true only if the reopened dialog is the event wizard, loaded as cyclic, and
        // shows its active check box.
        opened = d && d->GetEventType() == etCyclic && d->chkActive->isVisibleTo(d);
        return int(QDialog::Rejected);
    });
    w.CreateEditEventView(id);
    EXPECT_TRUE(opened);
    EXPECT_EQ(methodsSince(mark), QStringList());
    EXPECT_EQ(TDialogScript::PendingAnswers(), 0);
}

TEST_F(DialogsShellTest, EditDialogsOpenThroughTheMainInterface)
{
    TfrmMain& w = connected();
    qsizetype mark = server->recordedMethods().size();
    // Editing the root object (id 0): the visible box is disabled, and only name, info and icon
    // are sent.
    TDialogScript::PushDialog([](QDialog& dialog) {
        auto& d = static_cast<TfrmEditObject&>(dialog);
        EXPECT_FALSE(d.frmLocation->chkVisible->isEnabled());
        d.frmLocation->edName->setText("Home");
        return int(QDialog::Accepted);
    });
    w.CreateEditObjectView(0);
    EXPECT_EQ(methodsSince(mark), (QStringList{"HVT_SetName", "HVT_SetInfo", "HVT_SetIcon"}));
    EXPECT_EQ(TDialogScript::PendingAnswers(), 0);
}

TEST_F(DialogsShellTest, MediaAndFormsOpenFromTheWelcomeViewAndTheMainWindow)
{
    TfrmMain& w = connected();
    QWidget* welcome = w.Containers().first()->View();
    qsizetype mark = server->recordedMethods().size();
    const QStringList common{"HVT_SetName", "HVT_SetParent", "HVT_SetInfo",
                             "HVT_SetIcon", "HVT_SetHidden", "HVT_SetDisabled"};

    TDialogScript::PushDialog([](QDialog& dialog) {
        auto& d = static_cast<TfrmAddMedia&>(dialog);
        EXPECT_EQ(d.MediaType(), mtImage);
        d.cbMediaType->setCurrentIndex(mtStream);
        d.edStream->setText("http://127.0.0.1:9/x.mjpg");
        d.Next();
        d.frmLocation->edName->setText("Camera");
        d.Confirm();
        return d.result();
    });
    ASSERT_NE(shortcut(welcome, QKeySequence(Qt::CTRL | Qt::Key_5)), nullptr);
    emit shortcut(welcome, QKeySequence(Qt::CTRL | Qt::Key_5))->activated();
    // A stream is created with the common setters, followed by its media file.
    EXPECT_EQ(methodsSince(mark), QStringList{"HVT_CreateMedia"} + common + QStringList{"HVT_SetMediaFile"});

    // "Add Form": the form is made; without a designer beside the console
    // the user is told where it belongs.
    emit static_cast<TfrmViewWelcome*>(welcome)->Link(QStringLiteral("Add Form"))->clicked();
    // Add Form creates the media without any dialog, sending only name, file and content after the
    // create call.
    EXPECT_EQ(methodsSince(mark),
              (QStringList{"HVT_CreateMedia", "HVT_SetName", "HVT_SetMediaFile", "HVT_SetMediaContent"}));
    ASSERT_FALSE(boxTexts().isEmpty());
    EXPECT_TRUE(boxTexts().last().contains("not installed")) << boxTexts().last().toStdString();
    // No outside program was started.
    EXPECT_TRUE(hooks.Started.isEmpty());

    // The location tree opens streams and charts through the main window.
    THVTID stream = 0;
    // Polls up to 100 rounds of 50 ms for a stream media to reach the mirror; the last stream
    // found in a round wins.
    for (int round = 0; round < 100 && !stream; ++round) { // until the change stream brought it
        QTest::qWait(50);
        for (THVTID id : HVTProxy()->GetMediaList())
            if (HVTProxy()->GetMedia(id)->MediaType == mtStream)
                stream = id;
    }
    ASSERT_NE(stream, 0);
    TDialogScript::PushDialog([](QDialog& dialog) {
        auto& d = static_cast<TfrmAddMedia&>(dialog);
        EXPECT_EQ(d.edStream->text(), "http://127.0.0.1:9/x.mjpg");
        d.edStream->setText("http://127.0.0.1:9/y.mjpg");
        d.Confirm();
        return d.result();
    });
    w.CreateEditMediaView(stream);
    // Editing the stream sends only its changed file.
    EXPECT_EQ(methodsSince(mark), QStringList{"HVT_SetMediaFile"});
    EXPECT_EQ(TDialogScript::PendingAnswers(), 0);
}
