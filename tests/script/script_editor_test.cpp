// The script editor against the demo server, by the calls it records: save
// (annotations stripped, the PHP-tag question), run on its own thread with
// error locations, rename, find and replace across scripts, delete event,
// add code, search references, the settings dialog, the events list's
// highlights; and the text work without a server, error locations from real
// php-cli output included.
#include "script/add_code.h"
#include "script/code_editor.h"
#include "script/function_cache.h"
#include "script/script_editor_settings.h"
#include "script/script_output.h"
#include "script/start_script_thread.h"
#include "script/view_script_editor.h"
#include "tests/dialogs/dialogs_fixture.h"
#include "tree/object_references.h"
#include "viewkit/main_extensions.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace hvt::script;

namespace {

// Module ID that openMirror looks up among the instances. Its first instance becomes the
// utils-control ID, and every UC_ call in the expected lists carries that ID.
const char* kUtilsControl = "{B69010EA-96D5-46DF-B885-24821B8C8DBD}";

// Adds three things to DialogsTest: making scripts on the server, loading the proxy through the
// server's own snapshot, and opening editors. Each helper reads calls() and discards the result,
// so the next read in a test holds only what the step under test sent.
class ScriptEditorTest : public DialogsTest
{
protected:
    // Creates, names and fills a script with plain server calls. It returns the new id so tests
    // can format it into the call strings they expect.
    int script(const QString& name, const QString& content)
    {
        // The script is made before the mirror is loaded, so openMirror sees it. The find test
        // makes a script after loading and still opens it in an editor.
        const int id = HVT_CreateScript(0);
        HVT_SetName(id, name);
        HVT_SetScriptContent(id, content);
        return id;
    }

    // As open(), but through the server's own load, which also reads the
    // kernel folder that error locations are found by.
    void openMirror()
    {
        // Builds a fresh proxy on every call, which replaces any earlier one. The highlight test
        // calls openMirror a second time after moving events, so the mirror sees their new
        // parents.
        proxy = std::make_unique<THVTSOAPProxy>();
        proxy->LoadSnapshot();
        SetHVTProxy(proxy.get());
        TCoreModuleIDs ids;
        // Without a utils-control instance the UC_ calls could not be addressed, so the helper
        // asserts that one exists.
        const TInstanceIDs utils = proxy->GetInstanceListByModuleID(QString::fromLatin1(kUtilsControl));
        ASSERT_FALSE(utils.empty());
        // Only the utils-control ID is set; the other core IDs keep their defaults.
        ids.UtilsControlID = utils.front();
        SetCoreModuleIDs(ids);
        // Kept so expectations can format UC_ calls, whose first argument is this instance.
        utilsID = utils.front();
        // Drops the calls made while loading, so a test's first calls() holds only its own work.
        calls();
    }

    // Returns an owned editor that has already opened the script. The settings test opens several
    // editors on one script and sees them all updated.
    std::unique_ptr<TfrmScriptEditor> editor(int id)
    {
        auto view = std::make_unique<TfrmScriptEditor>();
        view->OpenObject(THVTID(id));
        // Drops the reads made by OpenObject, for the same reason as in openMirror.
        calls();
        return view;
    }

    // Zero until openMirror runs; every test that expects UC_ calls loads the mirror first.
    int utilsID = 0;
};

} // namespace

TEST_F(ScriptEditorTest, SaveStripsAnnotationsAndAsksWithoutPhpTag)
{
    const int cat = category(QStringLiteral("Heating"));
    // The comment holds numbers that are not annotated: four digits, a five-digit number that the
    // test's expectation leaves bare, and six digits.
    const int id =
        script(QStringLiteral("S"), QStringLiteral("<?php\n$x = %1; // 9999 60000 123456\n").arg(cat));
    openMirror();
    // Opening annotates the category id in the text shown, yet the editor counts as unmodified,
    // because the annotation is not an edit.
    auto view = editor(id);
    // The id of an existing object is annotated; the other numbers are not.
    EXPECT_EQ(view->Editor()->text(),
              QStringLiteral("<?php\n$x = %1 /*[Heating]*/; // 9999 60000 123456\n").arg(cat));
    EXPECT_FALSE(view->IsModified());

    view->Editor()->append(QStringLiteral("echo 1;\n"));
    // The saved text has the annotation removed but keeps the line that was appended.
    view->Save();
    EXPECT_EQ(calls(), QStringList{QStringLiteral("HVT_SetScriptContent %1 <?php\n$x = %2; // 9999 60000 "
                                                  "123456\necho 1;\n")
                                       .arg(id)
                                       .arg(cat)});
    // A save that succeeds clears the modified state and turns off the save action until the next
    // edit.
    EXPECT_FALSE(view->IsModified());
    EXPECT_FALSE(view->actSave->isEnabled());

    // No PHP tag: declining sends nothing and keeps the text modified;
    // accepting sends it.
    view->Editor()->setText(QStringLiteral("plain text"));
    // PushAnswer queues the reply to the next message box. Here that box is the question asked
    // when the text lacks a PHP tag.
    TDialogScript::PushAnswer(QMessageBox::No);
    view->Save();
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_TRUE(view->IsModified());
    TDialogScript::PushAnswer(QMessageBox::Yes);
    view->Save();
    EXPECT_EQ(calls(), QStringList{QStringLiteral("HVT_SetScriptContent %1 plain text").arg(id)});
}

// Runs a real script through the editor and checks three things: the calls sent, the output with
// the location rewritten, and a run left behind when its editor is closed.
TEST_F(ScriptEditorTest, RunOnItsOwnThreadShowsOutputWithErrorLocations)
{
    const int folder = category(QStringLiteral("Tools"));
    const int id =
        script(QStringLiteral("Runner"), QStringLiteral("<?php\necho 'hello';\n$y = 1 + $nothing;\n"));
    // Putting the script in a folder gives the location its two parts, as in [Tools\Runner].
    HVT_SetParent(id, folder);
    openMirror();
    auto view = editor(id);
    QSignalSpy finished(view.get(), &TfrmScriptEditor::ExecutionFinished);
    // Execute returns at once. The run is already counted, and the action is off until
    // ExecutionFinished is emitted.
    view->Execute();
    EXPECT_TRUE(view->Running());
    EXPECT_FALSE(view->actExecute->isEnabled());
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_TRUE(view->actExecute->isEnabled());
    // The server reports a missing php-cli in the output, so the check can be made only after the
    // run ends.
    if (view->Output().contains(QStringLiteral("PHP is not installed")))
        GTEST_SKIP() << "php-cli is not installed";

    const QStringList made = calls();
    ASSERT_GE(made.size(), 2);
    EXPECT_EQ(made[0], QStringLiteral("HVT_RunScriptWaitEx %1 {\"SENDER\":\"Execute\"}").arg(id));
    // After the run, the editor asks the server which script owns the file named in the warning,
    // which is how the file path becomes a script location.
    EXPECT_TRUE(made[1].startsWith(QStringLiteral("HVT_GetScriptIDByFile "))) << made[1].toStdString();
    // The warning names the script by its location, not by the server's path.
    EXPECT_TRUE(view->Output().contains(QStringLiteral("hello")));
    EXPECT_TRUE(view->Output().contains(QStringLiteral("<b>[Tools\\Runner]</b> on line <b>3</b>")))
        << view->Output().toStdString();
    EXPECT_FALSE(view->Output().contains(proxy->KernelDir()));
    // Tab 0 shows the output with its markup. The plain tab holds the same lines with the tags
    // removed.
    EXPECT_EQ(view->OutputTabs()->currentIndex(), 0);
    EXPECT_FALSE(view->PlainOutput()->toPlainText().contains(QStringLiteral("<b>")));

    // Closing the editor during a run: the run ends on its own, unreported.
    HVT_SetScriptContent(id, QStringLiteral("<?php usleep(300000); echo 'late';"));
    view->Execute();
    view.reset();
    // Waits 1.5 s, well past the 0.3 s sleep. The run call is recorded even though no editor is
    // left to report the result.
    QTest::qWait(1500);
    EXPECT_TRUE(calls().contains(QStringLiteral("HVT_RunScriptWaitEx %1 {\"SENDER\":\"Execute\"}").arg(id)));
}

TEST_F(ScriptEditorTest, RenameAsksForTheFileName)
{
    const int id = script(QStringLiteral("S"), QStringLiteral("<?php\n"));
    openMirror();
    auto view = editor(id);
    // nullopt is the user cancelling the file-name prompt, so nothing is sent.
    TDialogScript::PushInput(std::nullopt);
    view->Rename();
    EXPECT_TRUE(calls().isEmpty());
    TDialogScript::PushInput(QStringLiteral("tools/renamed.php"));
    view->Rename();
    // UC_RenameScript carries the utils instance, the script id and the new file name, in that
    // order.
    EXPECT_EQ(calls(),
              QStringList{QStringLiteral("UC_RenameScript %1 %2 tools/renamed.php").arg(utilsID).arg(id)});
    // The server now finds the script by its new file, so the rename took effect there and not
    // only in the call log.
    EXPECT_EQ(HVT_GetScriptIDByFile(QStringLiteral("tools/renamed.php")), id);
}

TEST_F(ScriptEditorTest, FindAndReplaceAcrossScripts)
{
    const int a = script(QStringLiteral("A"), QStringLiteral("<?php\n$lamp = 1;\n"));
    const int b = script(QStringLiteral("B"), QStringLiteral("<?php\n// no match\n$Lamp = 2;\n"));
    openMirror();
    // Made after the mirror was loaded, yet it still opens and can be searched.
    const int c = script(QStringLiteral("C"), QStringLiteral("<?php\n$other = 3;\n"));
    auto viewA = editor(a);
    auto viewB = editor(b);
    auto viewC = editor(c);

    // answer<> sets how the next TFileSearchDialog ends: the lambda fills the dialog and returns
    // its result.
    answer<TFileSearchDialog>([](TFileSearchDialog& d) {
        d.SetSearchText(QStringLiteral("lamp"));
        d.SetScope(TFileSearchDialog::TScope::All);
        return int(QDialog::Accepted);
    });
    viewA->FindInScripts();
    // Scope All sends an empty id list.
    EXPECT_EQ(calls(), QStringList{QStringLiteral("UC_FindInFiles %1 [] lamp").arg(utilsID)});
    QTreeWidget* rows = viewA->SearchResults();
    QStringList found;
    // Column 0 holds the script name and column 2 the line. The rows are sorted because their
    // order is not fixed.
    for (int i = 0; i < rows->topLevelItemCount(); ++i)
        found << rows->topLevelItem(i)->text(0) + QLatin1Char(':') + rows->topLevelItem(i)->text(2);
    found.sort();
    EXPECT_EQ(found, (QStringList{QStringLiteral("A:2"), QStringLiteral("B:3")}));
    EXPECT_EQ(viewA->SearchHistory(), QStringList{QStringLiteral("lamp")});

    // Only the open scripts: both editors' ids.
    answer<TFileSearchDialog>([](TFileSearchDialog& d) {
        d.SetScope(TFileSearchDialog::TScope::Open);
        return int(QDialog::Accepted);
    });
    viewA->FindInScripts();
    EXPECT_EQ(
        calls(),
        QStringList{QStringLiteral("UC_FindInFiles %1 [%2,%3,%4] lamp").arg(utilsID).arg(a).arg(b).arg(c)});

    // Replacing asks; "No" keeps the dialog open and changes nothing.
    bool stayedOpen = false;
    answer<TFileSearchDialog>([&](TFileSearchDialog& d) {
        d.SetSearchText(QStringLiteral("$lamp"));
        d.SetReplaceText(QStringLiteral("$light"));
        d.SetScope(TFileSearchDialog::TScope::All);
        // The first accept() meets a "No" to the confirmation, and the dialog's result stays
        // unaccepted. The second accept(), after a queued "Yes", goes through.
        TDialogScript::PushAnswer(QMessageBox::No);
        d.accept();
        stayedOpen = d.result() != QDialog::Accepted;
        TDialogScript::PushAnswer(QMessageBox::Yes);
        d.accept();
        return d.result();
    });
    viewA->ReplaceInScripts();
    EXPECT_TRUE(stayedOpen);
    // The open editors of the changed scripts reload; the other does not.
    EXPECT_EQ(calls(), (QStringList{QStringLiteral("UC_ReplaceInFiles %1 [] $lamp $light").arg(utilsID),
                                    QStringLiteral("HVT_GetScriptContent %1").arg(a),
                                    QStringLiteral("HVT_GetScriptContent %1").arg(b)}));
    EXPECT_EQ(viewA->Editor()->text(), QStringLiteral("<?php\n$light = 1;\n"));
    EXPECT_EQ(viewB->Editor()->text(), QStringLiteral("<?php\n// no match\n$light = 2;\n"));
    EXPECT_EQ(viewC->Editor()->text(), QStringLiteral("<?php\n$other = 3;\n"));

    // Cancel: nothing.
    viewA->ReplaceInScripts();
    viewA->FindInScripts();
    EXPECT_TRUE(calls().isEmpty());
}

TEST_F(ScriptEditorTest, FindBarMarksEveryMatchWhileTyping)
{
    const int id =
        script(QStringLiteral("S"), QStringLiteral("<?php\n$lamp = 1;\n$Lamp = 2;\necho $lamp;\n"));
    openMirror();
    auto view = editor(id);
    TCodeEditor* e = view->Editor();
    // Lines count from zero, so the caret is at the start of "$Lamp = 2;".
    e->setCursorPosition(2, 0);
    view->ShowFind(false);
    view->edFind->setCurrentText(QStringLiteral("lamp"));
    // Case is ignored: two "$lamp" and one "$Lamp" are marked.
    EXPECT_EQ(e->MatchHighlights().size(), 3);
    // The caret goes to the first match from where the search began.
    int l1 = 0, i1 = 0, l2 = 0, i2 = 0;
    e->getSelection(&l1, &i1, &l2, &i2);
    EXPECT_EQ(QList<int>({l1, i1, l2, i2}), QList<int>({2, 1, 2, 5}));
    view->cbMatchCase->setChecked(true);
    // With match case, "$Lamp" drops out and 2 marks remain.
    EXPECT_EQ(e->MatchHighlights().size(), 2);
    // Marks follow edits of the text.
    e->append(QStringLiteral("$lamp++;\n"));
    // qWait(0) lets the queued reaction to the text change run before the marks are counted again.
    QTest::qWait(0);
    EXPECT_EQ(e->MatchHighlights().size(), 3);
    view->CloseFind();
    EXPECT_TRUE(e->MatchHighlights().isEmpty());
    // The find bar works only on the editor's text and sends nothing to the server.
    EXPECT_TRUE(calls().isEmpty());
}

TEST_F(ScriptEditorTest, EventsOfTheScriptAndDeleteAsks)
{
    const int id = script(QStringLiteral("S"), QStringLiteral("<?php\n"));
    const int var = HVT_CreateVariable(1);
    HVT_SetName(var, QStringLiteral("Level"));
    const int event = HVT_CreateEvent(etTrigger);
    HVT_SetEventTrigger(event, evtOnChange, var);
    // An event whose parent is the script appears in the editor's list under the name of its
    // trigger variable.
    HVT_SetParent(event, id);
    openMirror();
    auto view = editor(id);
    ASSERT_EQ(view->Events()->count(), 1);
    EXPECT_EQ(view->Events()->item(0)->text(), QStringLiteral("Level"));
    view->Events()->setCurrentRow(0);
    TDialogScript::PushAnswer(QMessageBox::No);
    // A "No" to the question leaves the event in place and sends nothing; a "Yes" deletes it by
    // its own id.
    view->DeleteEvent();
    EXPECT_TRUE(calls().isEmpty());
    TDialogScript::PushAnswer(QMessageBox::Yes);
    view->DeleteEvent();
    EXPECT_EQ(calls(), QStringList{QStringLiteral("HVT_DeleteEvent %1").arg(event)});
}

TEST_F(ScriptEditorTest, ExportWritesWhereTheUserChoseAndCompletionFollowsUpdates)
{
    const int id = script(QStringLiteral("S"), QStringLiteral("<?php\necho '<b>&';\n"));
    openMirror();
    auto view = editor(id);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.html"));
    // nullopt is the user cancelling the save-file prompt, so no file is written.
    TDialogScript::PushInput(std::nullopt);
    view->ExportToHTML();
    EXPECT_FALSE(QFile::exists(path));
    TDialogScript::PushInput(path);
    view->ExportToHTML();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    // The script text is escaped in the HTML, and the highlighting comes out as inline colour
    // spans. Nothing is sent to the server.
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;&amp;"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<span style=\"color:#")));
    EXPECT_TRUE(calls().isEmpty());

    // An update of this script makes the function list stale again; one of
    // another script does not.
    TFunctionCache& cache = TFunctionCache::instance();
    cache.Refresh();
    ASSERT_FALSE(cache.IsStale());
    // SE_UPDATE for a different object leaves the shared function cache fresh. Only an update of
    // the open script marks it stale.
    view->MessageSink(THVTMessage(THVTID(id + 1), SE_UPDATE, {}));
    EXPECT_FALSE(cache.IsStale());
    view->MessageSink(THVTMessage(THVTID(id), SE_UPDATE, {}));
    EXPECT_TRUE(cache.IsStale());
}

TEST_F(ScriptEditorTest, RunsStillGoingAreCancelledAndJoinedAtQuit)
{
    // The sleep of 20 s outlasts every wait below, so the run can end early only by being
    // cancelled.
    const int id = script(QStringLiteral("Slow"), QStringLiteral("<?php usleep(20000000); echo 'never';"));
    openMirror();
    auto view = editor(id);
    QSignalSpy finished(view.get(), &TfrmScriptEditor::ExecutionFinished);
    view->Execute();
    // The run is under way on the server before the program "quits".
    const QString run = QStringLiteral("HVT_RunScriptWaitEx %1 {\"SENDER\":\"Execute\"}").arg(id);
    const QDeadlineTimer until(10000);
    bool started = false;
    // Polls every 50 ms, for up to 10 s, until the run call is recorded, so that StopAll meets a
    // run that is really under way.
    while (!(started = calls().contains(run)) && !until.hasExpired())
        QTest::qWait(50);
    ASSERT_TRUE(started);
    // StopAll waits up to 15 s. It must return true and leave no thread running.
    EXPECT_TRUE(THVTStartScriptThread::StopAll(15000));
    EXPECT_EQ(THVTStartScriptThread::RunningCount(), 0);
    ASSERT_TRUE(finished.wait(5000));
    // The cancelled run still emits ExecutionFinished, and its output says it was cancelled.
    EXPECT_TRUE(view->Output().contains(QStringLiteral("cancelled"))) << view->Output().toStdString();
}

TEST_F(ScriptEditorTest, AddCodeInsertsTheCallAtTheCaret)
{
    // The function cache is shared across tests. It is emptied here so the first AddCode reads the
    // lists, and again at the end so later tests start the same way.
    TFunctionCache::instance().ResetForTests();
    const int light = HVT_CreateInstance(QStringLiteral("{C4E2A9D7-1B58-4F3E-8A06-D9B7E1C3F528}"));
    HVT_SetName(light, QStringLiteral("Light"));
    const int id = script(QStringLiteral("S"), QStringLiteral("<?php\n\n$done = true;\n"));
    openMirror();
    auto view = editor(id);
    const QString before = view->Editor()->text();
    view->Editor()->setCursorPosition(1, 0);

    // Cancel: the lists were read, the text is as it was.
    answer<TfrmAddCommand>([&](TfrmAddCommand& d) {
        d.SetDevice(THVTID(light));
        return int(QDialog::Rejected);
    });
    view->AddCode();
    EXPECT_EQ(view->Editor()->text(), before);
    EXPECT_FALSE(view->IsModified());
    QStringList made = calls();
    // Cancelling still costs three reads: the global function list, the functions, and the list of
    // the device picked in the dialog.
    ASSERT_EQ(made.size(), 3) << made.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(made[0], QStringLiteral("HVT_GetFunctionList 0"));
    EXPECT_TRUE(made[1].startsWith(QStringLiteral("HVT_GetFunctions ")));
    EXPECT_EQ(made[2], QStringLiteral("HVT_GetFunctionList %1").arg(light));

    // OK: the generated call goes in at the caret; nothing is sent until
    // the script is saved.
    QApplication::clipboard()->setText(QStringLiteral("mine"));
    QString code;
    answer<TfrmAddCommand>([&](TfrmAddCommand& d) {
        d.SetDevice(THVTID(light));
        d.cbFunction->setCurrentText(QStringLiteral("DLT_SwitchMode"));
        d.Next();
        // The code is taken after Next and before OK, while the dialog still holds it.
        code = d.GetCode();
        d.btnOK->click();
        return d.result();
    });
    view->AddCode();
    ASSERT_TRUE(code.startsWith(QStringLiteral("DLT_SwitchMode(%1 /*[").arg(light))) << code.toStdString();
    // The generated call fills the empty caret line, and the lines around it stay as they were.
    EXPECT_EQ(view->Editor()->text(), QStringLiteral("<?php\n%1\n$done = true;\n").arg(code));
    EXPECT_TRUE(view->IsModified());
    // The insertion does not pass through the clipboard, so the user's clipboard text survives.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("mine"));
    made = calls();
    // Only the device's list is read again; the global lists come from the cache filled by the
    // cancelled attempt.
    EXPECT_EQ(made, QStringList{QStringLiteral("HVT_GetFunctionList %1").arg(light)});
    TFunctionCache::instance().ResetForTests();
}

TEST_F(ScriptEditorTest, SearchReferencesOfTheIdAtTheCaret)
{
    // Points the main window's SearchReferences hook at the real references dialog, so this test
    // runs the dialog and the server call.
    hooks.Assign(TMainExtensions::instance().SearchReferences, [](QWidget* parent, THVTID id, int& line) {
        return SearchObjectReferences(parent, id, line);
    });
    const int var = HVT_CreateVariable(1);
    HVT_SetName(var, QStringLiteral("Level"));
    const int user = script(QStringLiteral("User"), QStringLiteral("<?php\n\nSetValue(%1, 1);\n").arg(var));
    const int id = script(QStringLiteral("S"), QStringLiteral("<?php\n$a = %1;\n$b = 1;\n").arg(var));
    openMirror();
    auto view = editor(id);

    // No id near the caret: said so, nothing asked.
    view->Editor()->setCursorPosition(2, 3);
    view->SearchReferences();
    // The last text the dialogs showed is the notice; no search is made.
    EXPECT_EQ(TDialogScript::Texts().value(TDialogScript::Texts().size() - 1),
              QStringLiteral("No valid objectID was selected!"));
    EXPECT_TRUE(calls().isEmpty());

    // On the id: the server's references; closing the list opens nothing.
    const QString find = QStringLiteral("UC_FindReferences %1 %2").arg(utilsID).arg(var);
    // Column 7 falls inside the number after "$a = ".
    view->Editor()->setCursorPosition(1, 7);
    int shown = 0;
    answer<TfrmObjectReferences>([&](TfrmObjectReferences& d) {
        shown = d.list()->topLevelItemCount();
        return int(QDialog::Rejected);
    });
    view->SearchReferences();
    // Two rows: the script User, which calls SetValue with the variable, and this script, which
    // assigns it.
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(calls(), QStringList{find});
    // Rejecting the list opens no view in the main window.
    EXPECT_TRUE(main.Texts().isEmpty());

    // Picking a row opens that script at its line.
    answer<TfrmObjectReferences>([&](TfrmObjectReferences& d) {
        for (int row = 0; row < d.list()->topLevelItemCount(); ++row)
            if (d.list()->topLevelItem(row)->text(0) == QStringLiteral("User"))
                d.PickRow(row);
        return d.result();
    });
    view->SearchReferences();
    EXPECT_EQ(calls(), QStringList{find});
    EXPECT_EQ(main.Texts(), QStringList{QStringLiteral("CreateEditScriptView %1 3 0").arg(user)});
}

TEST_F(ScriptEditorTest, SettingsDialogStoresAndAppliesToOpenEditors)
{
    const int cat = category(QStringLiteral("Heating"));
    const int id = script(QStringLiteral("S"), QStringLiteral("<?php\n$x = %1;\n").arg(cat));
    openMirror();
    auto first = editor(id);
    // Two editors on one script, to show that accepted settings reach every open editor.
    auto second = editor(id);
    const QString annotated = QStringLiteral("<?php\n$x = %1 /*[Heating]*/;\n").arg(cat);
    EXPECT_EQ(first->Settings(), TScriptEditorSettings());
    // Reads the stored settings text back from the platform's user settings, under the key Editor.
    auto stored = [] {
        return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Halvetra"))
            .value(QStringLiteral("Editor"));
    };

    // Cancel: nothing stored, nothing changed.
    answer<TfrmScriptEditorSettings>([](TfrmScriptEditorSettings& d) {
        d.seTabWidth->setValue(8);
        d.chkShowLineNumbers->setChecked(false);
        return int(QDialog::Rejected);
    });
    first->EditSettings();
    // Rejecting stores nothing, and the editor keeps its tab width of 4 and its line-number
    // margin.
    EXPECT_FALSE(stored().isValid());
    EXPECT_EQ(first->Editor()->tabWidth(), 4);
    EXPECT_GT(first->Editor()->marginWidth(0), 0);

    TScriptEditorSettings wanted;
    wanted.TabWidth = 8;
    wanted.ShowLineNumbers = false;
    wanted.ShowSpecialChars = true;
    wanted.AnnotateObjectIDs = TAnnotate::None;
    answer<TfrmScriptEditorSettings>([](TfrmScriptEditorSettings& d) {
        d.seTabWidth->setValue(8);
        d.chkShowLineNumbers->setChecked(false);
        d.chkShowSpecialChars->setChecked(true);
        d.rbAnnotateNone->click();
        return int(QDialog::Accepted);
    });
    first->EditSettings();
    // Accepting shows a single notice, because the annotation setting only acts when the script is
    // loaded again.
    EXPECT_EQ(TDialogScript::Texts(),
              QStringList{QStringLiteral("This settings will be applied after reopening the script!")});
    EXPECT_EQ(TScriptEditorSettings::FromJson(stored().toString()), wanted);
    for (TfrmScriptEditor* view : {first.get(), second.get()}) {
        EXPECT_EQ(view->Settings(), wanted);
        EXPECT_EQ(view->Editor()->tabWidth(), 8);
        // With line numbers off, margins 0 to 2 all have no width.
        for (int margin : {0, 1, 2})
            EXPECT_EQ(view->Editor()->marginWidth(margin), 0) << margin;
        EXPECT_TRUE(view->Editor()->whitespaceVisible());
        // The open text keeps its annotations until it is loaded again.
        EXPECT_EQ(view->Editor()->text(), annotated);
    }
    EXPECT_TRUE(calls().isEmpty());
    first->LoadScript();
    // Reloading with annotation set to None shows the id bare.
    EXPECT_EQ(first->Editor()->text(), QStringLiteral("<?php\n$x = %1;\n").arg(cat));
    // A new editor starts with the stored settings; the margin comes back
    // with the line numbers.
    auto third = editor(id);
    EXPECT_EQ(third->Settings(), wanted);
    // The stored settings have line numbers off, and turning them on gives margin 0 a width again.
    third->Editor()->SetShowLineNumbers(true);
    EXPECT_GT(third->Editor()->marginWidth(0), 0);
}

TEST_F(ScriptEditorTest, ChangedEventsAreHighlightedForHalfASecond)
{
    const int id = script(QStringLiteral("S"), QStringLiteral("<?php\n"));
    const int var = HVT_CreateVariable(1);
    HVT_SetName(var, QStringLiteral("Level"));
    const int listed = HVT_CreateEvent(etTrigger);
    HVT_SetEventTrigger(listed, evtOnChange, var);
    HVT_SetParent(listed, id);
    const int active = HVT_CreateEvent(etTrigger);
    HVT_SetEventTrigger(active, evtOnUpdate, var);
    HVT_SetEventActive(active, true);
    HVT_SetParent(active, id);
    const int moved = HVT_CreateEvent(etTrigger);
    // These two events are not under the script when the editor opens, so only two are listed.
    const int elsewhere = HVT_CreateEvent(etTrigger);
    openMirror();
    auto view = editor(id);
    qint64 now = 1000;
    // A clock under test control, in milliseconds, so the 500 ms highlight can be stepped exactly.
    view->SetClock([&] { return now; });
    ASSERT_EQ(view->Events()->count(), 2);
    auto background = [&](int eventID) {
        for (int row = 0; row < view->Events()->count(); ++row)
            if (view->Events()->item(row)->data(Qt::UserRole).toInt() == eventID)
                return view->Events()->item(row)->background();
        // Red stands for no row with that event, since no listed row uses red.
        return QBrush(Qt::red);
    };
    EXPECT_EQ(background(listed).color(), QColor(0xc0, 0xc0, 0xc0)) << "inactive: silver";
    // An inactive event is painted silver. An active one keeps no brush of its own, so it shows
    // the list's background.
    EXPECT_EQ(background(active).style(), Qt::NoBrush) << "active: the list's own";

    // A change of a listed event; one of another script's event is ignored.
    view->MessageSink(THVTMessage(THVTID(listed), EM_CHANGETRIGGER, {QVariant(evtOnChange), QVariant(var)}));
    // The message for an event not listed under the script is ignored.
    view->MessageSink(THVTMessage(THVTID(elsewhere), EM_CHANGEACTIVE, {QVariant(true)}));
    EXPECT_TRUE(view->IsEventHighlighted(THVTID(listed)));
    EXPECT_FALSE(view->IsEventHighlighted(THVTID(elsewhere)));
    EXPECT_EQ(background(listed).color(), QColor(0x90, 0xee, 0x90));
    now += 499;
    view->RepaintEvents();
    EXPECT_EQ(background(listed).color(), QColor(0x90, 0xee, 0x90));
    // At 499 ms after the change the row is still light green. At 500 ms it is silver again, so
    // the highlight lasts while less than 500 ms have passed.
    now += 1;
    view->RepaintEvents();
    EXPECT_EQ(background(listed).color(), QColor(0xc0, 0xc0, 0xc0));

    // An event that arrives under the script is highlighted as it appears;
    // one that leaves is removed.
    HVT_SetParent(moved, id);
    HVT_SetParent(active, 0);
    // The parents were changed on the server after the mirror was loaded. Reloading lets the
    // editor see them when the messages arrive.
    openMirror();
    // OM_CHANGEPARENT carries the new parent first and the old one second. Here the event arrives
    // under the script, and in the next message one leaves it.
    view->MessageSink(THVTMessage(THVTID(moved), OM_CHANGEPARENT, {QVariant(id), QVariant(0)}));
    EXPECT_TRUE(view->IsEventHighlighted(THVTID(moved)));
    EXPECT_EQ(background(moved).color(), QColor(0x90, 0xee, 0x90));
    view->MessageSink(THVTMessage(THVTID(active), OM_CHANGEPARENT, {QVariant(0), QVariant(id)}));
    EXPECT_EQ(view->Events()->count(), 2);
    // The departed event's row is gone, and the moved event took its place, so the count stays at
    // 2.
    EXPECT_EQ(background(active).color(), QColor(Qt::red)) << "no longer listed";
}

// ---- without a server ----

TEST(ScriptOutput, ErrorLocationsFromRealPhpOutput)
{
    // Runs php-cli itself, so the rewriting is checked against PHP's own error text and not
    // against text written by hand.
    const QString php = QStandardPaths::findExecutable(QStringLiteral("php"));
    if (php.isEmpty())
        GTEST_SKIP() << "php-cli is not installed";
    QTemporaryDir temp;
    // A kernel folder with regular-expression characters in its name: they
    // must be taken literally.
    const QString kernel = temp.filePath(QStringLiteral("k+ernel (1).[x]")) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(kernel + QStringLiteral("scripts/sub")));
    const QString file = kernel + QStringLiteral("scripts/sub/12345.php");
    QFile script(file);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("<?php\necho \"before\\n\";\n$a = $undefined + 1;\necho intdiv(1, 0);\n");
    script.close();
    QProcess run;
    // These options make PHP print errors to standard output with HTML markup, as the editor's
    // output shows them.
    run.start(php, {QStringLiteral("-d"), QStringLiteral("display_errors=1"), QStringLiteral("-d"),
                    QStringLiteral("html_errors=1"), QStringLiteral("-d"),
                    QStringLiteral("error_reporting=E_ALL"), file});
    ASSERT_TRUE(run.waitForFinished(20000));
    const QString output = QString::fromUtf8(run.readAllStandardOutput());
    ASSERT_TRUE(output.contains(file)) << output.toStdString();

    QStringList asked;
    // The resolver gets the path below the kernel's scripts folder and returns the location that
    // replaces the path.
    const QString rewritten = RewriteErrorLocations(output, kernel, [&](const QString& relative) {
        asked << relative;
        return QStringLiteral("[Scripts\\Twelve]");
    });
    // The warning and every line of the uncaught error (its message, its
    // stack frame, its "thrown in") name the script; the file is asked for
    // once.
    EXPECT_EQ(asked, QStringList{QStringLiteral("sub/12345.php")});
    for (const char* expected :
         {"$undefined in <b>[Scripts\\Twelve]</b> on line <b>3</b>",
          "Division by zero in [Scripts\\Twelve]:4", "#0 [Scripts\\Twelve](4): intdiv()",
          "thrown in <b>[Scripts\\Twelve]</b> on line <b>4</b>"})
        EXPECT_TRUE(rewritten.contains(QString::fromLatin1(expected))) << expected << "\n"
                                                                       << rewritten.toStdString();
    EXPECT_FALSE(rewritten.contains(kernel)) << rewritten.toStdString();
    EXPECT_TRUE(rewritten.startsWith(QStringLiteral("before")));

    // An unknown file leaves the message as PHP wrote it; so does a folder
    // that only looks like the kernel's once its characters are read as a
    // pattern.
    EXPECT_EQ(RewriteErrorLocations(output, kernel,
                                    [](const QString&) -> QString { throw std::runtime_error("unknown"); }),
              output);
    EXPECT_EQ(RewriteErrorLocations(output, temp.filePath(QStringLiteral("k+ernel 1.[x]/")),
                                    [](const QString&) { return QStringLiteral("[wrong]"); }),
              output);
}

TEST(ScriptOutput, PlainLinesTruncationAndAnnotations)
{
    // Each case gives the text, whether tags are removed, and the lines expected.
    struct Case
    {
        const char* why;
        QString text;
        bool filter;
        QStringList lines;
    };
    const Case cases[] = {
        {"CR LF splits at the pair",
         QStringLiteral("a\r\nb\rc"),
         false,
         {QStringLiteral("a"), QStringLiteral("b\rc")}},
        {"LF only", QStringLiteral("a\nb"), false, {QStringLiteral("a"), QStringLiteral("b")}},
        {"CR only", QStringLiteral("a\rb"), false, {QStringLiteral("a"), QStringLiteral("b")}},
        {"tags removed",
         QStringLiteral("<b>x</b><br />\ny"),
         true,
         {QStringLiteral("x"), QStringLiteral("y")}},
        {"tags kept", QStringLiteral("<b>x</b>"), false, {QStringLiteral("<b>x</b>")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlainOutputLines(c.text, c.filter), c.lines) << c.why;

    const QString big = QString(70000, QLatin1Char('x'));
    // Output of 70000 characters is cut down to 65038 characters in all. Short output comes back
    // unchanged.
    EXPECT_EQ(TruncateOutput(big).size(), 64512 + 13 + 513);
    EXPECT_EQ(TruncateOutput(QStringLiteral("short")), QStringLiteral("short"));

    auto exists = [](int id) { return id == 12345 || id == 23456; };
    auto where = [](int id) -> QString {
        if (id == 23456)
            throw std::runtime_error("Object #23456 has no location");
        return QStringLiteral("A]*/B");
    };
    EXPECT_EQ(
        AnnotateObjectIDs(QStringLiteral("12345 9999 60000 123456 23456 34567"), TAnnotate::OnlyUsed, exists,
                          where),
        QStringLiteral("12345 /*[AB]*/ 9999 60000 123456 23456 /*[Object #23456 has no location]*/ 34567"));
    // All annotates 34567 even though it does not exist. None annotates nothing.
    EXPECT_EQ(AnnotateObjectIDs(QStringLiteral("34567"), TAnnotate::All, exists, where),
              QStringLiteral("34567 /*[AB]*/"));
    EXPECT_EQ(AnnotateObjectIDs(QStringLiteral("12345"), TAnnotate::None, exists, where),
              QStringLiteral("12345"));
    // StripAnnotations also removes the space before each comment, which gives back the text as
    // saved.
    EXPECT_EQ(StripAnnotations(QStringLiteral("$a = 12345 /*[X\\Y]*/; $b = 23456 /*[Z]*/;")),
              QStringLiteral("$a = 12345; $b = 23456;"));
}

TEST(ScriptOutput, HtmlOutputLoadsNothingAndOpensOnlyWebLinks)
{
    TScriptOutputBrowser browser;
    // Images and style sheets are never fetched, neither remote nor local, and the browser does
    // not follow links itself.
    EXPECT_FALSE(
        browser.loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("http://127.0.0.1:1/x.png")))
            .isValid());
    EXPECT_FALSE(
        browser.loadResource(QTextDocument::StyleSheetResource, QUrl(QStringLiteral("file:///etc/passwd")))
            .isValid());
    EXPECT_FALSE(browser.openLinks());
    struct Case
    {
        const char* url;
        bool opens;
    };
    // Only http and https open, with the scheme in any case. Files, scripts, other schemes and
    // relative paths do not.
    for (const Case& c : {Case{"http://example.invalid/", true}, Case{"HTTPS://example.invalid/a", true},
                          Case{"file:///etc/passwd", false}, Case{"javascript:alert(1)", false},
                          Case{"smb://host/share", false}, Case{"relative/path", false}})
        EXPECT_EQ(TScriptOutputBrowser::IsOpenableLink(QUrl(QString::fromLatin1(c.url))), c.opens) << c.url;
}

TEST(ScriptOutput, ObjectIDNearTheCaretAndNextRunTexts)
{
    struct IdCase
    {
        const char* why;
        const char* line;
        int column;
        int id;
    };
    // Each case gives a line, a caret column, and the id expected, or -1 for none. In "$a =
    // 12345;" the digits take columns 5 to 9, so both 7 and 10 find them. Four digits are not an
    // id, and a longer run gives its first five.
    const IdCase ids[] = {
        {"caret inside the number", "$a = 12345;", 7, 12345},
        {"caret right after it", "$a = 12345;", 10, 12345},
        {"caret in the first columns", "12345 + 1", 2, 12345},
        {"too far right of the caret", "$a = 1;      12345", 1, -1},
        {"too far left of the caret", "12345 /* a long comment */", 20, -1},
        {"only four digits", "$a = 1234;", 6, -1},
        {"the first five of a longer run", "123456", 3, 12345},
        {"an empty line", "", 0, -1},
    };
    for (const IdCase& c : ids)
        EXPECT_EQ(ObjectIDNearColumn(QString::fromLatin1(c.line), c.column), c.id) << c.why;

    const QDateTime now(QDate(2026, 3, 10), QTime(22, 30));
    auto at = [](QDate day, QTime time) { return QDateTime(day, time).toSecsSinceEpoch(); };
    // Relative to now: later the same day reads Today, the next midnight reads Tomorrow, and two
    // days on reads neither, keeping the time. A time of 0 reads Never.
    EXPECT_EQ(NextRunText(at(QDate(2026, 3, 10), QTime(23, 15, 5)), now),
              QStringLiteral("Next: Today, 23:15:05"));
    EXPECT_EQ(NextRunText(at(QDate(2026, 3, 11), QTime(0, 0)), now),
              QStringLiteral("Next: Tomorrow, 00:00:00"));
    const QString later = NextRunText(at(QDate(2026, 3, 12), QTime(6, 0)), now);
    EXPECT_TRUE(later.startsWith(QStringLiteral("Next: ")) && later.endsWith(QStringLiteral(", 06:00:00")) &&
                !later.contains(QStringLiteral("Tomorrow")))
        << later.toStdString();
    EXPECT_EQ(NextRunText(0, now), QStringLiteral("Next: Never"));
}

TEST(ScriptEditorSettings, StoredTextOverTheDefaults)
{
    const TScriptEditorSettings defaults;
    auto with = [&](auto change) {
        TScriptEditorSettings s = defaults;
        change(s);
        return s;
    };
    struct Case
    {
        const char* why;
        const char* stored;
        TScriptEditorSettings expected;
    };
    // Each case gives the stored text and the settings read from it. Text that is unreadable or
    // not an object gives the defaults.
    const Case cases[] = {
        {"nothing stored", "", defaults},
        {"not JSON", "{TabWidth: 8", defaults},
        {"not an object", "[8]", defaults},
        {"one key", "{\"TabWidth\":8}", with([](auto& s) { s.TabWidth = 8; })},
        {"a width that would hide the text", "{\"TabWidth\":0}", with([](auto& s) { s.TabWidth = 1; })},
        {"a key of the wrong type", "{\"ShowLineNumbers\":\"no\"}", defaults},
        {"older files: false", "{\"AnnotateObjectIDs\":false}",
         with([](auto& s) { s.AnnotateObjectIDs = TAnnotate::None; })},
        {"older files: true", "{\"AnnotateObjectIDs\":true}",
         with([](auto& s) { s.AnnotateObjectIDs = TAnnotate::OnlyUsed; })},
        {"all", "{\"AnnotateObjectIDs\":2}", with([](auto& s) { s.AnnotateObjectIDs = TAnnotate::All; })},
        {"an unknown mode", "{\"AnnotateObjectIDs\":3}", defaults},
        {"every key",
         "{\"ShowLineNumbers\":false,\"ShowSpecialChars\":true,\"TabWidth\":2,\"AnnotateObjectIDs\":0}",
         with([](auto& s) {
             s.ShowLineNumbers = false;
             s.ShowSpecialChars = true;
             s.TabWidth = 2;
             s.AnnotateObjectIDs = TAnnotate::None;
         })},
    };
    for (const Case& c : cases) {
        const TScriptEditorSettings read = TScriptEditorSettings::FromJson(QString::fromLatin1(c.stored));
        EXPECT_EQ(read, c.expected) << c.why;
        // Writing the settings read and reading them again gives them back unchanged.
        EXPECT_EQ(TScriptEditorSettings::FromJson(read.ToJson()), read) << c.why;
    }
}
