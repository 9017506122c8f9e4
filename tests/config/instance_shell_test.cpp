// The console's main window with the instance dialogs and the edit-instance
// view registered: the welcome view's keys and links reach add instance and
// the configurator chooser, and a new or chosen instance opens docked in its
// configuration view.
#include "config/edit_instance.h"
#include "config/manage_configurators.h"
#include "config/register.h"
#include "dialogs/add_instance.h"
#include "dialogs/location_frame.h"
#include "dialogs/register.h"
#include "shell/view_container.h"
#include "tests/shell/shell_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>

namespace {

// Queues a handler for the next modal dialog; a dialog of another type records a failure and is
// rejected instead of being handed over through a bad cast.
template <class D> void answerWith(std::function<int(D&)> handler)
{
    TDialogScript::PushDialog([handler](QDialog& dialog) {
        auto* d = qobject_cast<D*>(&dialog);
        if (!d) {
            ADD_FAILURE() << "unexpected dialog " << dialog.metaObject()->className();
            return int(QDialog::Rejected);
        }
        return handler(*d);
    });
}

} // namespace

class InstanceShellTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        hooks.Assign(TPropertyPageHandler::instance().SearchDialog,
                     TPropertyPageHandler::instance().SearchDialog);
        RegisterObjectDialogs();
        RegisterConfigViews();
        // The filter is kept by the class rather than by one dialog, so it is cleared here to stop
        // text from an earlier test narrowing this test's list.
        TfrmAddInstance::ForgetFilter();
    }

    TfrmMain& connected()
    {
        EXPECT_TRUE(startServer());
        TfrmMain& w = startConsole({address()});
        // On failure, the texts of any message boxes are shown to explain why the console did not
        // connect.
        EXPECT_TRUE(w.Connected()) << boxTexts().join(QLatin1Char('\n')).toStdString();
        return w;
    }

    // Returns the server methods recorded since mark and moves mark to the end, so successive
    // calls give slices that do not overlap.
    QStringList methodsSince(qsizetype& mark)
    {
        const QStringList all = server->recordedMethods();
        const QStringList out = all.mid(mark);
        mark = all.size();
        return out;
    }

    // nullptr when no container is active or when its view is not an edit-instance view.
    static TfrmEditInstance* instanceView(TfrmMain& w)
    {
        TViewContainer* active = w.ActiveContainer();
        return active ? qobject_cast<TfrmEditInstance*>(active->View()) : nullptr;
    }
};

TEST_F(InstanceShellTest, CtrlOneAddsAnInstanceThatOpensInItsConfigurationView)
{
    TfrmMain& w = connected();
    QWidget* welcome = w.Containers().first()->View();
    qsizetype mark = server->recordedMethods().size();

    answerWith<TfrmAddInstance>([](TfrmAddInstance& d) {
        d.edFilter->setText("dimmer");
        d.Next();
        d.frmLocation->edName->setText("Desk dimmer");
        d.Confirm();
        return d.result();
    });
    QShortcut* key = nullptr;
    // The Ctrl+1 shortcut belongs to the welcome view, so it is found among its children and fired
    // directly.
    for (QShortcut* s : welcome->findChildren<QShortcut*>())
        if (s->key() == QKeySequence(Qt::CTRL | Qt::Key_1))
            key = s;
    ASSERT_NE(key, nullptr);
    emit key->activated();

    TfrmEditInstance* view = instanceView(w);
    ASSERT_NE(view, nullptr) << boxTexts().join('\n').toStdString();
    EXPECT_EQ(view->windowTitle(), "Desk dimmer");
    EXPECT_EQ(w.ContainerOf(view)->HelpContext(), view->GetObjectID());
    // The catalogue is loaded, the instance is created and its properties are set, and then the
    // new view opens it.
    EXPECT_EQ(methodsSince(mark),
              (QStringList{"HVT_GetLibraries", "HVT_GetModules", "HVT_CreateInstance", "HVT_SetName",
                           "HVT_SetParent", "HVT_SetInfo", "HVT_SetIcon", "HVT_SetHidden", "HVT_SetDisabled",
                           "HVT_HasChanges", "HVT_GetConfigurationForm", "HVT_SupportsSearching",
                           "HVT_GetCompatibleModules"}));
    // The form page reads the instance's configuration only when it is first
    // shown on screen (its own tests cover that), so opening ends here.

    // Opening it again only activates it.
    w.CreateEditInstanceView(view->GetObjectID());
    EXPECT_EQ(methodsSince(mark), QStringList());
}

TEST_F(InstanceShellTest, ManageConfiguratorsOpensTheChosenOneOrAddsANewOne)
{
    TfrmMain& w = connected();
    auto* welcome = qobject_cast<TfrmViewWelcome*>(w.Containers().first()->View());
    ASSERT_NE(welcome, nullptr);
    qsizetype mark = server->recordedMethods().size();

    // "New" leads to add instance with the configurator modules only.
    answerWith<TfrmManageConfigurators>([](TfrmManageConfigurators& d) {
        EXPECT_EQ(d.RowIDs().size(), 2); // the bus configurator and the visualisation
        d.New();
        return d.result();
    });
    answerWith<TfrmAddInstance>([](TfrmAddInstance& d) {
        EXPECT_EQ(d.VisibleRows(),
                  (QStringList{"(Configurator) Demo Configurator", "(Configurator) Vistrel Configurator"}));
        return int(QDialog::Rejected);
    });
    emit welcome->Link("Manage Configurators")->clicked();
    EXPECT_EQ(methodsSince(mark),
              (QStringList{"HVT_GetLibraries", "HVT_GetModuleListByType", "HVT_GetModules"}));

    // A chosen one opens.
    THVTID chosen = 0;
    // The id is read before Confirm so that the opened view can be checked against it.
    answerWith<TfrmManageConfigurators>([&](TfrmManageConfigurators& d) {
        d.lvItems->setCurrentItem(d.lvItems->topLevelItem(0));
        chosen = d.GetID();
        d.Confirm();
        return d.result();
    });
    emit welcome->Link("Manage Configurators")->clicked();
    TfrmEditInstance* view = instanceView(w);
    ASSERT_NE(view, nullptr) << boxTexts().join('\n').toStdString();
    EXPECT_EQ(view->GetObjectID(), chosen);
    // No scripted answer is left over, so each queued dialog was shown exactly once.
    EXPECT_EQ(TDialogScript::PendingAnswers(), 0);
}

TEST_F(InstanceShellTest, ConfigureVisualizationOpensTheChosenVisualisationConfigurator)
{
    TfrmMain& w = connected();
    auto* welcome = qobject_cast<TfrmViewWelcome*>(w.Containers().first()->View());
    ASSERT_NE(welcome, nullptr);
    qsizetype mark = server->recordedMethods().size();

    // The demo home has one: the chooser offers only that module.
    answerWith<TfrmManageConfigurators>([](TfrmManageConfigurators& d) {
        EXPECT_EQ(d.RowIDs().size(), 1);
        return int(QDialog::Rejected);
    });
    emit welcome->Link("Configure Visualization")->clicked();
    EXPECT_EQ(methodsSince(mark), QStringList());
    EXPECT_EQ(w.ActiveContainer()->View(), welcome);

    answerWith<TfrmManageConfigurators>([](TfrmManageConfigurators& d) {
        d.lvItems->setCurrentItem(d.lvItems->topLevelItem(0));
        d.Confirm();
        return d.result();
    });
    emit welcome->Link("Configure Visualization")->clicked();
    TfrmEditInstance* view = instanceView(w);
    ASSERT_NE(view, nullptr) << boxTexts().join('\n').toStdString();
    EXPECT_EQ(view->NoPageNotice(), "This Module has no Property Page");
    // Unlike the dimmer, opening this configurator sends no HVT_SupportsSearching.
    EXPECT_EQ(methodsSince(mark),
              (QStringList{"HVT_HasChanges", "HVT_GetConfigurationForm", "HVT_GetCompatibleModules"}));
}
