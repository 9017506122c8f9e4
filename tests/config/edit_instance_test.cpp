// The edit-instance view: what opening asks of the server, the change state
// with apply and discard, the parent list and its choices, creating a new
// parent (and when the old one goes), the warning line, the delayed start
// and the discard when the view goes.
#include "tests/config/instance_view_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace modules;

TEST_F(InstanceViewTest, OpeningADeviceShowsItsParentsAndThePlaceholderPage)
{
    const int port = instance(SerialPort, "Port");
    const int gateway = instance(Gateway, "Gateway A", port);
    const int other = instance(Gateway, "Gateway B");
    const int lamp = instance(Light, "Lamp", gateway);
    openMirror();

    TfrmEditInstance& v = view(lamp);
    // A device without children: no parent configuration is asked for.
    EXPECT_EQ(calls(), (QStringList{"HVT_HasChanges " + n(lamp), "HVT_GetConfigurationForm " + n(lamp),
                                    "HVT_GetCompatibleModules " + Light}));
    EXPECT_EQ(v.NoPageNotice(), "The configuration form page is not part of this build.");
    EXPECT_FALSE(v.IsModified());
    EXPECT_FALSE(v.actApply->isEnabled());
    EXPECT_EQ(v.lblChangeState->text(), "Configuration is valid and saved");

    EXPECT_TRUE(v.HasParentArea());
    const QList<THVTID> parents = v.ParentIDs();
    EXPECT_EQ(parents.size(), 3);
    EXPECT_EQ(parents.value(0), 0); // "None" first
    EXPECT_TRUE(parents.contains(THVTID(other)));
    EXPECT_EQ(v.cbParent->currentText(), "Gateway A (0x1F)"); // the summary in brackets
    EXPECT_EQ(v.cbParent->itemText(v.cbParent->findData(uint(other))), "Gateway B (0x1F)");
    EXPECT_TRUE(v.btnConfigureParent->isEnabled());
    EXPECT_TRUE(v.actConfigureGateway->isVisible());
    EXPECT_EQ(v.actConfigureGateway->text(), "Configure Gateway");

    // The chain stops after the I/O instance; the closed port is inactive.
    ASSERT_EQ(v.ParentStatus().size(), 2u);
    EXPECT_EQ(v.ParentStatus()[0].InstanceID, gateway);
    EXPECT_EQ(v.ParentStatus()[1].InstanceID, port);
    EXPECT_EQ(v.CurrentErrorInstanceID(), port);
    EXPECT_FALSE(v.pWarning->isHidden());
    EXPECT_TRUE(v.lblWarning->text().startsWith("A parent instance seems to be inactive."));

    v.OpenWarningInstance();
    v.ConfigureGateway();
    EXPECT_EQ(main.Texts(),
              (QStringList{"CreateEditInstanceView " + n(port), "CreateEditInstanceView " + n(gateway)}));

    // The gateway is a splitter: its buttons speak of the interface.
    TfrmEditInstance& g = view(gateway);
    EXPECT_EQ(g.actChangeGateway->text(), "Change Interface");
    EXPECT_EQ(g.ParentIDs(), (QList<THVTID>{0, THVTID(port)}));
    // Its child dictates part of its configuration.
    EXPECT_TRUE(calls().contains("HVT_GetConfigurationForParent " + n(lamp)));
}

TEST_F(InstanceViewTest, PagesWithoutParentsOrForms)
{
    const int port = instance(SerialPort, "Port");
    const int vistrel = instance(Vistrel, "Visualisation");
    openMirror();

    // I/O instances have no parent: the compatible modules are not asked.
    TfrmEditInstance& p = view(port);
    EXPECT_FALSE(calls().join(' ').contains("HVT_GetCompatibleModules"));
    EXPECT_TRUE(p.pParent->isHidden());
    EXPECT_FALSE(p.actChangeGateway->isVisible());

    // No compatible modules: no parent area; form "{}": no page at all.
    useFakeGenericPage();
    TfrmEditInstance& c = view(vistrel);
    EXPECT_EQ(calls(), (QStringList{"HVT_HasChanges " + n(vistrel), "HVT_GetConfigurationForm " + n(vistrel),
                                    "HVT_GetCompatibleModules " + Vistrel}));
    EXPECT_FALSE(c.HasParentArea());
    EXPECT_TRUE(c.pParent->isHidden());
    EXPECT_EQ(c.NoPageNotice(), "This Module has no Property Page");
    EXPECT_EQ(c.PropertyPage(), nullptr);
    EXPECT_TRUE(pageLog.isEmpty());
    EXPECT_FALSE(c.IsModified());
}

TEST_F(InstanceViewTest, ApplyDiscardAndTheDiscardWhenTheViewGoes)
{
    const int port = instance(SerialPort, "Port");
    const int gateway = instance(Gateway, "Gateway", port);
    const int lamp = instance(Light, "Lamp", gateway);
    openMirror();
    useFakeGenericPage();

    // The gateway behind the port asks it for its baud rate.
    TfrmEditInstance& p = view(port);
    EXPECT_EQ(pageLog, (QStringList{"page made {\"BaudRate\":19200}", "page UpdateGUI"}));
    pageLog.clear();
    calls();

    // A staged change reaches the view as a message.
    HVT_SetProperty(port, "Port", "/dev/ttyS0");
    pump();
    EXPECT_TRUE(p.IsModified());
    EXPECT_TRUE(p.actApply->isEnabled());
    EXPECT_TRUE(p.btnApply->isEnabled());
    EXPECT_EQ(p.lblChangeState->text(), "This configuration has not been saved yet!");
    calls();

    p.btnApply->click();
    // The form page writes before and after the commit; an unchanged form
    // and parent configuration do not rebuild it.
    EXPECT_EQ(calls(), (QStringList{"HVT_ApplyChanges " + n(port), "HVT_GetConfigurationForm " + n(port),
                                    "HVT_GetConfigurationForParent " + n(gateway)}));
    EXPECT_EQ(pageLog, (QStringList{"page Apply", "page Apply"}));
    EXPECT_FALSE(p.IsModified());
    pump();
    EXPECT_FALSE(p.actApply->isEnabled());

    // Discard.
    HVT_SetProperty(port, "Port", "/dev/ttyACM0");
    pump();
    calls();
    p.actDiscard->trigger();
    EXPECT_EQ(calls(), QStringList{"HVT_ResetChanges " + n(port)});
    EXPECT_FALSE(p.IsModified());

    // Leaving the view drops what was not applied, and asks only when clean.
    HVT_SetProperty(port, "Port", "/dev/ttyACM0");
    pump();
    calls();
    close(p);
    EXPECT_EQ(calls(), (QStringList{"HVT_HasChanges " + n(port), "HVT_ResetChanges " + n(port)}));
    TfrmEditInstance& again = view(port);
    calls();
    close(again);
    EXPECT_EQ(calls(), QStringList{"HVT_HasChanges " + n(port)});

    // An instance deleted on the server: its view asks nothing on the way.
    TfrmEditInstance& gone = view(lamp);
    for (THVTID child : proxy->GetObject(THVTID(lamp))->ChildrenIDs)
        HVT_DeleteVariable(child);
    HVT_DeleteInstance(lamp);
    pump();
    calls();
    close(gone);
    EXPECT_EQ(calls(), QStringList());
}

TEST_F(InstanceViewTest, ParentChoicesConnectAndDisconnectAtOnce)
{
    const int first = instance(Gateway, "First");
    const int second = instance(Gateway, "Second");
    const int lamp = instance(Light, "Lamp", first);
    openMirror();
    TfrmEditInstance& v = view(lamp);
    calls();
    auto entry = [&](int id) { return v.cbParent->findData(uint(id)); };

    // The current parent again: nothing is asked, nothing sent.
    v.ChooseParent(entry(first));
    EXPECT_TRUE(TDialogScript::Texts().isEmpty());
    EXPECT_TRUE(calls().isEmpty());

    // No: nothing sent, the list shows the current parent again.
    TDialogScript::PushAnswer(QMessageBox::No);
    v.cbParent->setCurrentIndex(entry(second));
    v.ChooseParent(entry(second));
    EXPECT_EQ(TDialogScript::Texts(),
              QStringList{"Changing the Parent Instance will be applied immediately. Continue?"});
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_EQ(v.cbParent->currentIndex(), entry(first));

    // Another parent: disconnect first, then connect.
    TDialogScript::PushAnswer(QMessageBox::Yes);
    v.ChooseParent(entry(second));
    EXPECT_EQ(calls(), (QStringList{"HVT_DisconnectInstance " + n(lamp),
                                    "HVT_ConnectInstance " + n(lamp) + " " + n(second)}));
    pump();
    EXPECT_EQ(v.cbParent->currentIndex(), entry(second));
    EXPECT_EQ(v.ParentStatus().size(), 1u);

    // "None" only disconnects.
    TDialogScript::PushAnswer(QMessageBox::Yes);
    v.ChooseParent(0);
    EXPECT_EQ(calls(), QStringList{"HVT_DisconnectInstance " + n(lamp)});
    pump();
    EXPECT_EQ(v.cbParent->currentIndex(), 0);
    EXPECT_FALSE(v.btnConfigureParent->isEnabled());
    EXPECT_TRUE(v.ParentStatus().empty());

    // A new compatible instance and a renamed one refill the list.
    const int third = instance(Gateway, "Third");
    HVT_SetName(first, "First renamed");
    pump();
    EXPECT_EQ(v.ParentIDs().size(), 4);
    EXPECT_GT(entry(third), 0);
    EXPECT_EQ(v.cbParent->itemText(entry(first)), "First renamed (0x1F)");
}

TEST_F(InstanceViewTest, ANewParentReplacesTheOldOneWhichGoesOnlyWhenNothingElseNeedsIt)
{
    const int old = instance(Gateway, "Old");
    const int lamp = instance(Light, "Lamp", old);
    const int neighbour = instance(Light, "Neighbour", old);
    const int replacement = instance(Gateway, "New");
    openMirror();
    TfrmEditInstance& v = view(lamp);
    calls();

    // Cancelled: nothing happens.
    main.SetResult("CreateAddInstanceView", 0);
    v.CreateParent();
    EXPECT_EQ(main.Texts(), QStringList{"CreateAddInstanceView 0 " + Light});
    EXPECT_TRUE(calls().isEmpty());

    // The old gateway still serves the neighbour: it stays.
    main.SetResult("CreateAddInstanceView", replacement);
    v.CreateParent();
    EXPECT_EQ(calls(), (QStringList{"HVT_DisconnectInstance " + n(lamp),
                                    "HVT_ConnectInstance " + n(lamp) + " " + n(replacement)}));
    pump();

    // The neighbour moves too: now the old gateway serves nobody, and its
    // only child is a status variable, which goes with it.
    const int status = HVT_CreateVariable(vtBoolean);
    HVT_SetParent(status, old);
    CallRPC("HVT_SetIdent", json::array({status, "STATE"}));
    const int newer = instance(Gateway, "Newer");
    pump();
    TfrmEditInstance& n2 = view(neighbour);
    calls();
    main.SetResult("CreateAddInstanceView", newer);
    n2.CreateParent();
    EXPECT_EQ(calls(), (QStringList{"HVT_DisconnectInstance " + n(neighbour),
                                    "HVT_ConnectInstance " + n(neighbour) + " " + n(newer),
                                    "HVT_DeleteVariable " + n(status), "HVT_DeleteInstance " + n(old)}));
}

TEST_F(InstanceViewTest, AnOldParentWithOtherChildrenIsKept)
{
    const int old = instance(Gateway, "Old");
    const int lamp = instance(Light, "Lamp", old);
    const int replacement = instance(Gateway, "New");
    const int note = HVT_CreateVariable(vtString); // no ident: not a status variable
    HVT_SetParent(note, old);
    openMirror();
    TfrmEditInstance& v = view(lamp);
    calls();
    main.SetResult("CreateAddInstanceView", replacement);
    v.CreateParent();
    EXPECT_EQ(calls(), (QStringList{"HVT_DisconnectInstance " + n(lamp),
                                    "HVT_ConnectInstance " + n(lamp) + " " + n(replacement)}));
}

TEST_F(InstanceViewTest, TheWarningNamesTheWorstParentAndTheNearerOfEqualOnes)
{
    const int port = instance(SerialPort, "Port");
    const int gateway = instance(Gateway, "Gateway", port);
    const int lamp = instance(Light, "Lamp", gateway);
    openMirror();
    TfrmEditInstance& v = view(lamp);

    struct Step
    {
        int sender;
        int status;
        int named; // 0: no warning
        const char* start;
    };
    const Step steps[] = {
        {gateway, 201, gateway, "A parent configuration seems to be faulty."}, // 201 beats 104
        {port, 201, gateway, "A parent configuration seems to be faulty."},    // a tie: the nearer
        {port, 202, port, "A parent configuration seems to be faulty."},       // the higher code
        {port, 102, gateway, "A parent configuration seems to be faulty."},
        {gateway, 104, gateway, "A parent instance seems to be inactive."},
        {gateway, 102, 0, nullptr},
        {lamp, 201, 0, nullptr}, // the instance itself is not its parent
    };
    for (const Step& s : steps) {
        v.MessageSink(THVTMessage(THVTID(s.sender), IM_CHANGESTATUS, {s.status}));
        EXPECT_EQ(v.CurrentErrorInstanceID(), s.named) << s.sender << " " << s.status;
        EXPECT_EQ(v.pWarning->isHidden(), s.named == 0);
        if (s.start) {
            EXPECT_TRUE(v.lblWarning->text().startsWith(s.start)) << v.lblWarning->text().toStdString();
        }
    }
}

TEST_F(InstanceViewTest, AViewForAnInstanceNotYetMirroredWaitsForItsConnect)
{
    openMirror();
    const int lamp = instance(Light, "Late lamp");
    calls();
    TfrmEditInstance& v = view(lamp);
    EXPECT_TRUE(v.DelayedStart());
    EXPECT_TRUE(calls().isEmpty());
    // Messages before its IM_CONNECT change nothing.
    v.MessageSink(THVTMessage(THVTID(lamp), IM_CHANGESETTINGS, {true}));
    EXPECT_FALSE(v.actApply->isEnabled());

    pump();
    EXPECT_FALSE(v.DelayedStart());
    EXPECT_EQ(calls(), (QStringList{"HVT_HasChanges " + n(lamp), "HVT_GetConfigurationForm " + n(lamp),
                                    "HVT_GetCompatibleModules " + Light}));
    EXPECT_TRUE(v.HasParentArea());
}

TEST_F(InstanceViewTest, CopyInstanceIDKeepsTheCommentClosedOnlyAtItsEnd)
{
    const int room = category("Hall ]*/ one");
    const int lamp = instance(Light, "Lamp");
    HVT_SetParent(lamp, room);
    openMirror();
    TfrmEditInstance& v = view(lamp);
    EXPECT_EQ(v.InstanceIDText(), n(lamp) + " /*[Hall  one\\Lamp]*/");
}
