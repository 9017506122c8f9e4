// The variable dialog and the profile editor against a demo server: the exact
// calls of add and edit (custom profile, custom action, archive options, with
// and without an archive instance, re-aggregation due or not), the dialog's
// states, and the profile editor's create, duplicate, edit, delete and range
// rescaling.
#include "core/hvt_soap_proxy.h"
#include "dialogs/add_variable.h"
#include "dialogs/edit_profile.h"
#include "dialogs/location_frame.h"
#include "dialogs/variable_dialogs.h"
#include "tests/dialogs/dialogs_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

// Builds the six calls the dialog sends right after HVT_CreateVariable, in this order: name,
// parent, info, icon, hidden, disabled. Info and icon are sent empty, so each of those lines ends
// in a blank, and hidden and disabled are always false. For example, commonSettings(7,
// "Temperature", 3) starts with "HVT_SetName 7 Temperature" and "HVT_SetParent 7 3".
QStringList commonSettings(int id, const QString& name, int parent)
{
    const QString i = QString::number(id);
    return {"HVT_SetName " + i + " " + name, "HVT_SetParent " + i + " " + QString::number(parent),
            "HVT_SetInfo " + i + " ",        "HVT_SetIcon " + i + " ",
            "HVT_SetHidden " + i + " false", "HVT_SetDisabled " + i + " false"};
}

// Builds the four archive writes in the order saved: logging, graph, aggregation, then one
// HVT_ApplyChanges on the archive alone. For example, archiveCalls(10, 7, true, false, 1) gives
// "AC_SetLoggingStatus 10 7 true", "AC_SetGraphStatus 10 7 false", "AC_SetAggregationType 10 7 1"
// and "HVT_ApplyChanges 10".
QStringList archiveCalls(int archive, int id, bool logging, bool graph, int aggregation)
{
    const QString a = QString::number(archive) + " " + QString::number(id);
    return {"AC_SetLoggingStatus " + a + (logging ? " true" : " false"),
            "AC_SetGraphStatus " + a + (graph ? " true" : " false"),
            "AC_SetAggregationType " + a + " " + QString::number(aggregation),
            "HVT_ApplyChanges " + QString::number(archive)};
}

// One recorded call as calls() writes it: the parts joined by blanks.
QString line(const QStringList& parts)
{
    // Empty parts keep their place, so line({"A", "p", "", "x"}) is "A p  x" with two blanks. An
    // empty argument therefore still shows in the expected text.
    return parts.join(' ');
}

// Collects the entries in display order, so a comparison checks the order as well as the contents.
QStringList itemTexts(const QComboBox& box)
{
    QStringList out;
    for (int i = 0; i < box.count(); ++i)
        out << box.itemText(i);
    return out;
}

class VariableDialogsTest : public DialogsTest
{
protected:
    // Reads CoreModuleIDs on each call, so the result follows any later SetCoreModuleIDs.
    int archive() const { return CoreModuleIDs().ArchiveControlID; }
    // The server's archive instance (before open()).
    int serverArchive()
    {
        // Takes the first entry of the instance list and expects at least one to exist.
        return HVT_GetInstanceListByModuleID("{43192F0B-135B-4CE7-A0A7-1475603F3060}")[0].get<int>();
    }
    // The variable is created on the server and then named. The name defaults to "V".
    int variable(int type, const QString& name = "V")
    {
        const int id = HVT_CreateVariable(type);
        HVT_SetName(id, name);
        return id;
    }
    int script(const QString& name)
    {
        const int id = HVT_CreateScript(stPHPScript);
        HVT_SetName(id, name);
        return id;
    }
    // Only name and type are set here; tests send ranges, digits and associations separately.
    void profile(const QString& name, int type) { HVT_CreateVariableProfile(name, type); }
    // The new variable's action script: the last script the mirror got.
    THVTID newestChild(THVTID parent)
    {
        // Returns 0 when the mirror has no such object or the object has no children; otherwise it
        // returns the last child id the mirror holds.
        const THVTObject* o = proxy->GetObject(parent);
        return o && !o->ChildrenIDs.empty() ? o->ChildrenIDs.back() : 0;
    }
};

} // namespace

TEST_F(VariableDialogsTest, AddWithProfileSelectedScriptAndArchiveOptions)
{
    // All server objects in this test are set up before open(). The room is later passed as the
    // parent to AddVariable, which the location frame shows preselected.
    const int room = category("Room");
    profile("Lux", vtInteger);
    profile("alpha", vtInteger);
    profile("Temp", vtFloat);
    const int handler = script("Handler");
    open();
    // The lambda drives the dialog that AddVariable shows; the value it returns is the dialog's
    // result code.
    answer<TfrmAddVariable>([&](TfrmAddVariable& d) {
        EXPECT_EQ(d.cboType->currentText(), "Boolean");
        EXPECT_EQ(d.frmLocation->Location(), room);
        // Profiles of the chosen type only, sorted without regard to case; a type change starts again at
        // (None).
        d.cboType->setCurrentIndex(1);
        // Index 1 lists the two integer profiles. "alpha" comes before "Lux" although 'L' sorts
        // before 'a' by character code, which proves the sort ignores case.
        EXPECT_EQ(itemTexts(*d.cboCustomProfile).mid(0, 3), (QStringList{"(None)", "alpha", "Lux"}));
        EXPECT_FALSE(itemTexts(*d.cboCustomProfile).contains("Temp"));
        // "Lux" is selected so that the following type change has a selection to reset.
        d.cboCustomProfile->setCurrentIndex(2);
        d.cboType->setCurrentIndex(2);
        EXPECT_EQ(d.cboCustomProfile->currentText(), "(None)");
        EXPECT_TRUE(itemTexts(*d.cboCustomProfile).contains("Temp"));
        d.cboCustomProfile->setCurrentText("Temp");
        // Archive options follow logging; aggregation is never on for strings.
        EXPECT_FALSE(d.cboDisplay->isEnabled());
        d.chkLogging->setChecked(true);
        EXPECT_TRUE(d.cboDisplay->isEnabled());
        EXPECT_TRUE(d.cboAggregation->isEnabled());
        // Aggregation is set to 1 first, so the string type's forced reset to 0 can be seen.
        d.cboAggregation->setCurrentIndex(1);
        d.cboType->setCurrentIndex(3);
        EXPECT_FALSE(d.cboAggregation->isEnabled());
        EXPECT_EQ(d.cboAggregation->currentIndex(), 0);
        // The type change cleared the profile and aggregation, so both are chosen again before
        // saving.
        d.cboType->setCurrentIndex(2);
        d.cboCustomProfile->setCurrentText("Temp");
        d.cboAggregation->setCurrentIndex(1);
        // Display index 1 is what makes the graph status false in the expected archive calls. In
        // the edit test, index 0 goes with true.
        d.cboDisplay->setCurrentIndex(1);
        // Select, then reset, then select again: the picker offers what is held.
        picks.push_back(THVTID(handler));
        d.SelectAction();
        EXPECT_EQ(d.edCustomAction->text(), "Handler");
        EXPECT_TRUE(d.btnCreateAction->isHidden());
        EXPECT_FALSE(d.btnResetAction->isHidden());
        d.ResetAction();
        EXPECT_EQ(d.CustomAction().Value, 0);
        EXPECT_EQ(d.edCustomAction->text(), "None");
        picks.push_back(THVTID(handler));
        d.SelectAction();
        // Next moves to the location page, where the name field is filled in.
        d.Next();
        d.frmLocation->edName->setText("Temperature");
        d.btnOK->click();
        return d.result();
    });
    // AddVariable returns the new id, and 0 when the dialog is cancelled.
    const THVTID id = AddVariable(nullptr, room);
    ASSERT_NE(id, 0);
    // The create argument 2 is the type index chosen in the dialog. It is followed by the common
    // settings, profile, action, and the archive writes with aggregation 1.
    EXPECT_EQ(calls(), (QStringList{"HVT_CreateVariable 2"} + commonSettings(id, "Temperature", room) +
                        QStringList{"HVT_SetVariableCustomProfile " + n(id) + " Temp",
                                    "HVT_SetVariableCustomAction " + n(id) + " " + n(handler)} +
                        archiveCalls(archive(), id, true, false, 1)));
    EXPECT_EQ(offered, (std::vector<THVTID>{0, THVTID(handler)}));
    EXPECT_TRUE(AC_GetLoggingStatus(archive(), id));
    // Reading calls() empties the record, so the cancel check below sees only its own calls.
    calls();

    // Cancelled: nothing.
    answer<TfrmAddVariable>([](TfrmAddVariable&) { return int(QDialog::Rejected); });
    EXPECT_EQ(AddVariable(nullptr, 0), 0);
    EXPECT_EQ(calls(), QStringList());
}

TEST_F(VariableDialogsTest, AddCreatesTheActionScriptAndWithoutArchiveMakesNoArchiveCall)
{
    open();
    // With ArchiveControlID zeroed, the dialog shows the broken-archive panel and sends no AC_
    // call.
    TCoreModuleIDs ids = CoreModuleIDs();
    ids.ArchiveControlID = 0;
    SetCoreModuleIDs(ids);
    answer<TfrmAddVariable>([&](TfrmAddVariable& d) {
        EXPECT_FALSE(d.pnlArchiveBroken->isHidden());
        // CreateAction only marks the create state; the script is made after the variable exists.
        d.CreateAction();
        EXPECT_EQ(d.edCustomAction->text(), "Automatically created");
        EXPECT_FALSE(d.lblActionHint->isHidden());
        d.Next();
        d.frmLocation->edName->setText("Switch");
        d.btnOK->click();
        return d.result();
    });
    const THVTID id = AddVariable(nullptr, 0);
    ASSERT_NE(id, 0);
    const QStringList made = calls();
    // 14 = 1 create + 6 common settings + 1 profile + 6 script steps (create script, name, parent,
    // hidden, content, custom action).
    ASSERT_EQ(made.size(), 14) << made.join('\n').toStdString();
    EXPECT_EQ(made.mid(0, 8), QStringList{"HVT_CreateVariable 0"} + commonSettings(id, "Switch", 0) +
                                  QStringList{"HVT_SetVariableCustomProfile " + n(id) + " "});
    // The script id is unknown in advance, so it is read from the second field of the HVT_SetName
    // call at index 9. On add, the content is sent before the custom action; the edit test expects
    // the opposite order.
    EXPECT_EQ(
        made.mid(8),
        (QStringList{"HVT_CreateScript 0", "HVT_SetName " + made[9].section(' ', 1, 1) + " Action script",
                     "HVT_SetParent " + made[9].section(' ', 1, 1) + " " + n(id),
                     "HVT_SetHidden " + made[9].section(' ', 1, 1) + " true",
                     "HVT_SetScriptContent " + made[9].section(' ', 1, 1) + " " + ActionScriptContent(),
                     "HVT_SetVariableCustomAction " + n(id) + " " + made[9].section(' ', 1, 1)}));
    // The script exists with exactly that content, and 5 was never sent.
    const int created = made[9].section(' ', 1, 1).toInt();
    // The create state must reach the server as the new script's id, never as the value 5.
    EXPECT_NE(created, 5);
    // Reads the content back from the server to confirm it was stored exactly as sent.
    EXPECT_EQ(CallRPC("HVT_GetScriptContent", {created}), ActionScriptContent().toStdString());
    EXPECT_TRUE(ActionScriptContent().endsWith("SetValue($_HVT['VARIABLE'], $_HVT['VALUE']);\r\n\r\n?>"));
}

TEST_F(VariableDialogsTest, EditReadsArchiveOptionsAndReAggregatesOnlyWhenDue)
{
    const int logged = variable(vtFloat, "Logged");
    const int plain = variable(vtInteger, "Plain");
    const int handler = script("Handler");
    // The plain variable gets the script as its custom action, so the edit dialog shows a selected
    // action.
    HVT_SetVariableCustomAction(plain, handler);
    // Logging is switched on at the server and applied before open(), so the dialog reads it as
    // checked.
    AC_SetLoggingStatus(serverArchive(), logged, true);
    HVT_ApplyChanges(serverArchive());
    open();
    const QString a = n(archive());

    // A logged variable whose aggregation changes: the notice, then re-aggregation after saving.
    answer<TfrmAddVariable>([&](TfrmAddVariable& d) {
        EXPECT_EQ(d.windowTitle(), "Edit Variable");
        // In edit mode the location page is not reachable and the type cannot be changed.
        EXPECT_FALSE(d.PageEnabled(1));
        EXPECT_FALSE(d.btnOK->isHidden());
        EXPECT_FALSE(d.cboType->isEnabled());
        EXPECT_EQ(d.cboType->currentText(), "Float");
        EXPECT_TRUE(d.chkLogging->isChecked());
        EXPECT_TRUE(d.btnShowLogged->isEnabled());
        EXPECT_EQ(d.cboDisplay->currentIndex(), 0);
        // For a variable already logged, changing aggregation shows the notice at once.
        d.cboAggregation->setCurrentIndex(1);
        EXPECT_EQ(TDialogScript::Texts(),
                  QStringList{"Re-Aggregation will start automatically after saving!"});
        d.btnOK->click();
        return d.result();
    });
    EditVariable(nullptr, THVTID(logged));
    const QString l = a + " " + n(logged);
    // The expected order is: three archive reads on opening, the profile and action saves, logging
    // and aggregation read again, four writes, and finally re-aggregation because logging was on
    // and the aggregation changed.
    EXPECT_EQ(calls(),
              (QStringList{"AC_GetLoggingStatus " + l, "AC_GetGraphStatus " + l, "AC_GetAggregationType " + l,
                           "HVT_SetVariableCustomProfile " + n(logged) + " ",
                           "HVT_SetVariableCustomAction " + n(logged) + " 0", "AC_GetLoggingStatus " + l,
                           "AC_GetAggregationType " + l} +
               archiveCalls(archive(), logged, true, true, 1) + QStringList{"AC_ReAggregateVariable " + l}));
    EXPECT_EQ(TDialogScript::Texts().last(), "Re-Aggregation started...");

    // Not logged: the same change re-aggregates nothing; "Show" stays disabled.
    TDialogScript::Reset();
    answer<TfrmAddVariable>([&](TfrmAddVariable& d) {
        EXPECT_FALSE(d.btnShowLogged->isEnabled());
        EXPECT_FALSE(d.cboAggregation->isEnabled());
        // Checking logging in the dialog enables aggregation, but no notice appears because the
        // variable was not logged at the server.
        d.chkLogging->setChecked(true);
        d.cboAggregation->setCurrentIndex(1);
        EXPECT_TRUE(TDialogScript::Texts().isEmpty());
        // A custom action that is a script id: shown by its location, Reset offered.
        EXPECT_FALSE(d.btnResetAction->isHidden());
        EXPECT_TRUE(d.btnCreateAction->isHidden());
        EXPECT_EQ(d.CustomAction().Value, handler);
        EXPECT_EQ(d.edCustomAction->text(), "Handler");
        d.btnOK->click();
        return d.result();
    });
    EditVariable(nullptr, THVTID(plain));
    const QString p = a + " " + n(plain);
    const QStringList made = calls();
    // mid(3) skips the opening reads. No AC_ReAggregateVariable follows, because the server still
    // reported logging off when it was read again.
    EXPECT_EQ(made.mid(3), (QStringList{"HVT_SetVariableCustomProfile " + n(plain) + " ",
                                        "HVT_SetVariableCustomAction " + n(plain) + " " + n(handler),
                                        "AC_GetLoggingStatus " + p, "AC_GetAggregationType " + p} +
                            archiveCalls(archive(), plain, true, true, 1)));

    // Cancelled: only the reads.
    answer<TfrmAddVariable>([](TfrmAddVariable&) { return int(QDialog::Rejected); });
    // A rejected dialog leaves only the three opening reads.
    EditVariable(nullptr, THVTID(plain));
    EXPECT_EQ(calls(), (QStringList{"AC_GetLoggingStatus " + p, "AC_GetGraphStatus " + p,
                                    "AC_GetAggregationType " + p}));
}

TEST_F(VariableDialogsTest, EditCustomActionCreateResetAndDefaultAction)
{
    // A status variable of a demo device has a default action.
    const int light = HVT_CreateInstance("{C4E2A9D7-1B58-4F3E-8A06-D9B7E1C3F528}");
    const int other = variable(vtBoolean, "Other");
    open();
    int withDefault = 0;
    // Searches the instance's children for the ident "STATE"; if several match, the last one is
    // used.
    for (THVTID child : proxy->GetObject(THVTID(light))->ChildrenIDs)
        if (proxy->GetObject(child)->ObjectIdent == "STATE")
            withDefault = child;
    ASSERT_NE(withDefault, 0);
    // A nonzero VariableAction in the mirror is what leads the dialog to offer "Use default
    // action".
    ASSERT_NE(proxy->GetVariable(THVTID(withDefault))->VariableAction, 0);
    // The archive is disabled from here on, so the edits below expect no AC_ calls.
    TCoreModuleIDs ids = CoreModuleIDs();
    ids.ArchiveControlID = 0;
    SetCoreModuleIDs(ids);

    // Unchecking "Use default action" sends 1.
    answer<TfrmAddVariable>([&](TfrmAddVariable& d) {
        EXPECT_FALSE(d.chkUseDefaultAction->isHidden());
        EXPECT_TRUE(d.lblDefaultAction->isHidden());
        EXPECT_TRUE(d.chkUseDefaultAction->isChecked());
        EXPECT_TRUE(d.chkUseDefaultAction->isEnabled());
        EXPECT_FALSE(d.pnlArchiveBroken->isHidden());
        d.chkUseDefaultAction->setChecked(false);
        EXPECT_EQ(d.edCustomAction->text(), "None");
        d.btnOK->click();
        return d.result();
    });
    EditVariable(nullptr, THVTID(withDefault));
    // Only the profile and action are sent; the archive is off, so no archive calls follow.
    EXPECT_EQ(calls(), (QStringList{"HVT_SetVariableCustomProfile " + n(withDefault) + " ",
                                    "HVT_SetVariableCustomAction " + n(withDefault) + " 1"}));

    // Edit with "Create": the custom action is set before the content.
    answer<TfrmAddVariable>([&](TfrmAddVariable& d) {
        // This variable has no default action, so the checkbox is hidden.
        EXPECT_TRUE(d.chkUseDefaultAction->isHidden());
        d.CreateAction();
        d.btnOK->click();
        return d.result();
    });
    EditVariable(nullptr, THVTID(other));
    const QStringList made = calls();
    // 7 = profile + create script, name, parent, hidden + custom action + content. In edit, the
    // action is set before the content. The script id is taken from the HVT_SetName entry at index
    // 2.
    ASSERT_EQ(made.size(), 7) << made.join('\n').toStdString();
    const QString s = made[2].section(' ', 1, 1);
    EXPECT_EQ(made, (QStringList{"HVT_SetVariableCustomProfile " + n(other) + " ", "HVT_CreateScript 0",
                                 "HVT_SetName " + s + " Action script", "HVT_SetParent " + s + " " + n(other),
                                 "HVT_SetHidden " + s + " true",
                                 "HVT_SetVariableCustomAction " + n(other) + " " + s,
                                 "HVT_SetScriptContent " + s + " " + ActionScriptContent()}));

    // "Create" then "Reset" goes back to 0 and creates nothing.
    answer<TfrmAddVariable>([&](TfrmAddVariable& d) {
        // Reset after Create clears the create state, so the value sent is 0 and no script call is
        // made.
        d.CreateAction();
        d.ResetAction();
        EXPECT_FALSE(d.btnCreateAction->isHidden());
        EXPECT_TRUE(d.btnResetAction->isHidden());
        d.btnOK->click();
        return d.result();
    });
    EditVariable(nullptr, THVTID(other));
    EXPECT_EQ(calls(), (QStringList{"HVT_SetVariableCustomProfile " + n(other) + " ",
                                    "HVT_SetVariableCustomAction " + n(other) + " 0"}));
}

// A real script whose id is 5 stays selectable: "Create" is a state, not a number.
TEST(VariableDialogState, ScriptFiveIsAScriptNotTheCreateMarker)
{
    // Runs without the fixture or a server. A new dialog holds value 0 and is not in the create
    // state.
    TfrmAddVariable d;
    EXPECT_EQ(d.CustomAction().Value, 0);
    EXPECT_FALSE(d.CustomAction().CreateScript);
    d.CreateAction();
    EXPECT_TRUE(d.CustomAction().CreateScript);
    d.ResetAction();
    EXPECT_FALSE(d.CustomAction().CreateScript);
}

// ---- profile editor --------------------------------------------------------

TEST_F(VariableDialogsTest, ProfileEditorCreatesWithCheckedNamesAndSavesEveryCall)
{
    profile("Existing", vtFloat);
    open();
    TfrmEditProfile editor;
    // Name rules: blank, special characters, an existing name in other case.
    for (const auto& [name, error] : std::vector<std::pair<QString, QString>>{
             {"Two words", "Profilename cannot have spaces"},
             {QString::fromUtf8("Grad\u00B0"), "Profilename cannot have special chars"},
             {"existing", "Profile with name existing already exists!"}}) {
        TDialogScript::PushInput(name);
        try {
            editor.NewProfile();
            ADD_FAILURE() << name.toStdString() << " was accepted";
        } catch (const std::exception& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), error);
        }
        EXPECT_FALSE(editor.IsNew());
    }
    // The accepted name shows that hyphen, underscore, dot and digits are allowed.
    TDialogScript::PushInput(QString("My-Level_2.x"));
    editor.NewProfile();
    EXPECT_TRUE(editor.IsNew());
    EXPECT_EQ(editor.lblName->text(), "Name: My-Level_2.x");
    // The type index is the type value itself; the create call sends it as "2".
    editor.cboType->setCurrentIndex(vtFloat);
    editor.seDigits->setValue(2);
    // The spin boxes hold scaled integers. With 2 digits, 10000 shows 100.00 and is sent as
    // "100.0", and 50 is sent as "0.5".
    editor.seMax->setValue(10000); // 100.00
    editor.seStep->setValue(50);   // 0.50
    editor.edSuffix->setText(" %");
    editor.AddAssociation();
    editor.AddAssociation();
    editor.AddAssociation();             // values 0, 1, 2
    TDialogScript::PushInput(QString()); // empty text is one blank
    editor.EditAssociationText(1);
    TDialogScript::PushInput(QString("Full"));
    editor.EditAssociationText(2);
    TDialogScript::PushAnswer(QMessageBox::Yes);
    // Answering Yes deletes row 0. The save still sends value 0.0 with empty text and icon for it.
    editor.DeleteAssociation(0);
    calls();
    // Save order: create, text (prefix then suffix), values, digits, icon, then associations in
    // ascending value.
    editor.SaveProfile();
    const QString p = "My-Level_2.x";
    const QString assoc = "HVT_SetVariableProfileAssociation";
    EXPECT_EQ(calls(), (QStringList{line({"HVT_CreateVariableProfile", p, "2"}),
                                    line({"HVT_SetVariableProfileText", p, "", " %"}),
                                    line({"HVT_SetVariableProfileValues", p, "0.0", "100.0", "0.5"}),
                                    line({"HVT_SetVariableProfileDigits", p, "2"}),
                                    line({"HVT_SetVariableProfileIcon", p, ""}),
                                    line({assoc, p, "0.0", "", "", "-1"}), // the deleted row
                                    line({assoc, p, "1.0", " ", "", "-1"}),
                                    line({assoc, p, "2.0", "Full", "", "-1"})}));
    EXPECT_EQ(TDialogScript::Texts().last(), "Saved.");
    EXPECT_FALSE(editor.IsNew());
    EXPECT_FALSE(editor.IsChanged());
    // After saving, the name label hides and the tree selects the new profile.
    EXPECT_TRUE(editor.lblName->isHidden());
    EXPECT_EQ(editor.tvProfiles->currentItem()->text(0), p);

    // Minimum above maximum and duplicate association values send nothing.
    editor.seMin->setValue(20000);
    editor.SaveProfile();
    EXPECT_EQ(TDialogScript::Texts().last(), "Max value has to be greater than or equal to min value.");
    editor.seMin->setValue(0);
    TDialogScript::PushInput(QString("2"));
    // Row 0 now holds value 1 (value 0 was deleted). Changing it to 2 gives two rows with value 2.
    editor.EditAssociationValue(0); // 1 -> 2, next to the 2 there is
    editor.SaveProfile();
    EXPECT_EQ(TDialogScript::Texts().last(), "Duplicate values in association list are not allowed!");
    // Neither rejected save sent anything to the server.
    EXPECT_EQ(calls(), QStringList());
}

TEST_F(VariableDialogsTest, ProfileEditorDuplicatesEditsValuesAndDeletes)
{
    profile("Source", vtInteger);
    HVT_SetVariableProfileValues("Source", 0, 10, 1);
    HVT_SetVariableProfileAssociation("Source", 1, "One", "", -1);
    // 0xFF0000 appears as the decimal 16711680 in the expected association call.
    HVT_SetVariableProfileAssociation("Source", 3, "Three", "Bulb", 0xFF0000);
    const int user = variable(vtInteger, "User");
    HVT_SetVariableCustomProfile(user, "Source");
    open();
    TfrmEditProfile editor;
    ASSERT_TRUE(editor.OpenProfile("Source"));
    EXPECT_EQ(editor.tblAssociations->rowCount(), 2);

    // Who uses it.
    editor.ShowUsage();
    // Each user of the profile is listed as "Name (#id)".
    EXPECT_EQ(TDialogScript::Texts().last(), "User (#" + n(user) + ")");

    // Duplicate: every association of the source is sent.
    TDialogScript::PushInput(std::nullopt);
    editor.DuplicateProfile(); // cancelled: nothing changes
    EXPECT_EQ(editor.SelectedName(), "Source");
    TDialogScript::PushInput(QString("Copy"));
    editor.DuplicateProfile();
    EXPECT_EQ(editor.SelectedName(), "Copy");
    // Duplicate is disabled while the copy is still unsaved.
    EXPECT_FALSE(editor.btnDuplicate->isEnabled());
    calls();
    editor.SaveProfile();
    const QString assoc = "HVT_SetVariableProfileAssociation";
    const QStringList settings = {line({"HVT_SetVariableProfileText", "Copy", "", ""}),
                                  line({"HVT_SetVariableProfileValues", "Copy", "0.0", "10.0", "1.0"}),
                                  line({"HVT_SetVariableProfileDigits", "Copy", "0"}),
                                  line({"HVT_SetVariableProfileIcon", "Copy", ""})};
    // The copy is created with the source's type and then receives both of the source's
    // associations, including color and icon.
    EXPECT_EQ(calls(), (QStringList{line({"HVT_CreateVariableProfile", "Copy", "1"})} + settings +
                        QStringList{line({assoc, "Copy", "1.0", "One", "", "-1"}),
                                    line({assoc, "Copy", "3.0", "Three", "Bulb", "16711680"})}));

    // Changing a value removes the old association and sets the new one.
    TDialogScript::PushInput(QString("2"));
    editor.EditAssociationValue(0);
    editor.SaveProfile();
    // The copy is no longer new, so no create is sent. The old value 1 is sent with empty text,
    // then value 2 with the old text.
    EXPECT_EQ(calls(), (settings + QStringList{line({assoc, "Copy", "1.0", "", "", "-1"}),
                                               line({assoc, "Copy", "2.0", "One", "", "-1"})}));

    // Unsaved changes: switching asks; No keeps the details.
    editor.edPrefix->setText("x");
    TDialogScript::PushAnswer(QMessageBox::No);
    EXPECT_FALSE(editor.OpenProfile("Source"));
    EXPECT_EQ(editor.SelectedName(), "Copy");
    EXPECT_TRUE(TDialogScript::Texts().last().startsWith("You have made changes to profile Copy."));

    // Delete: No keeps it, Yes deletes it and empties the details.
    TDialogScript::PushAnswer(QMessageBox::No);
    editor.DeleteProfile("Copy");
    EXPECT_EQ(calls(), QStringList());
    TDialogScript::PushAnswer(QMessageBox::Yes);
    // After Yes, only the delete call is sent, the selection is emptied and Save is disabled.
    editor.DeleteProfile("Copy");
    EXPECT_EQ(calls(), QStringList{"HVT_DeleteVariableProfile Copy"});
    EXPECT_TRUE(editor.SelectedName().isEmpty());
    EXPECT_FALSE(editor.btnSave->isEnabled());
}

TEST_F(VariableDialogsTest, ProfileEditorRescalesTheRangeWithTheDigits)
{
    profile("Scaled", vtFloat);
    // 1.5 at 2 digits is held as 150 and shown as "1.50".
    HVT_SetVariableProfileValues("Scaled", 1.5, 100, 0.25);
    HVT_SetVariableProfileDigits("Scaled", 2);
    open();
    TfrmEditProfile editor;
    ASSERT_TRUE(editor.OpenProfile("Scaled"));
    EXPECT_EQ(editor.seMin->value(), 150);
    EXPECT_EQ(editor.seMin->text(), "1.50");
    // Going from 2 to 3 digits multiplies each held value by 10: 150 becomes 1500 and the 0.25
    // step becomes 250.
    editor.seDigits->setValue(3);
    EXPECT_EQ(editor.seMin->value(), 1500);
    EXPECT_EQ(editor.seMin->text(), "1.500");
    EXPECT_EQ(editor.seStep->value(), 250);
    // One step adds one unit of the last digit, 1500 to 1501, and marks the profile changed.
    editor.seMin->stepBy(1);
    EXPECT_EQ(editor.seMin->text(), "1.501");
    EXPECT_TRUE(editor.IsChanged());
    // A system profile is read-only.
    TDialogScript::PushAnswer(QMessageBox::Yes); // discard
    ASSERT_TRUE(editor.OpenProfile("~Switch"));
    EXPECT_FALSE(editor.btnSave->isEnabled());
    EXPECT_FALSE(editor.pnlReadOnly->isHidden());
    EXPECT_FALSE(editor.edPrefix->isEnabled());
}
