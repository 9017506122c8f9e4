// Screenshots of the script editor (completion open, the find bar marking
// every match, search across scripts, the events list with a recently run
// event, the settings dialog, the editor without its margin, a call added
// with Add Code and the references of the id at the caret) and of the
// instance debug view following a simulated instance, against a
// demo server started here. Run by hand under Xvfb (the completion list is a
// window of its own, so the whole screen is saved):
//
//   hvt_script_screens --out DIR
#include "core/hvt_soap_proxy.h"
#include "core/json_rpc.h"
#include "core/rpc_calls.h"
#include "monitor/view_debug_instance.h"
#include "script/add_code.h"
#include "script/code_editor.h"
#include "script/script_editor_settings.h"
#include "script/view_script_editor.h"
#include "tests/support/demo_server_process.h"
#include "tree/object_references.h"
#include "viewkit/console_context.h"
#include "viewkit/main_extensions.h"
#include "viewkit/message_dlg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QScreen>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {

QString gOut;

bool save(const char* name)
{
    QTest::qWait(400);
    const QString path = QDir(gOut).filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
    const bool ok = QGuiApplication::primaryScreen()->grabWindow(0).save(path);
    std::printf("%s %s\n", ok ? "saved" : "FAILED", qPrintable(path));
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--out"));
    gOut = at >= 0 && at + 1 < args.size() ? args[at + 1] : QDir::currentPath();
    QDir().mkpath(gOut);

    DemoServerProcess server({QStringLiteral("--simulate")});
    if (!server.start()) {
        std::fprintf(stderr, "demo server: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    try {
        InitializeRPC(server.host(), server.port(), false, 0, QString(), QString(), QString());
        const int folder = HVT_CreateCategory();
        HVT_SetName(folder, QStringLiteral("Heating"));
        const int a = HVT_CreateScript(0);
        HVT_SetName(a, QStringLiteral("Valve control"));
        HVT_SetParent(a, folder);
        HVT_SetScriptContent(a,
                             QStringLiteral("<?php\n// Opens the valve when it is cold.\n$valve = %1;\n"
                                            "if ($_HVT['VALUE'] < 19.5) {\n    SetValue($valve, true);\n}\n"
                                            "echo 'Valve: ' . GetValue($valve);\n")
                                 .arg(folder));
        // Events of the script: a trigger and an hourly one that the
        // simulation runs (its next run reads "Today" or "Tomorrow").
        const int level = HVT_CreateVariable(2);
        HVT_SetName(level, QStringLiteral("Temperature"));
        HVT_SetParent(level, folder);
        const int trigger = HVT_CreateEvent(etTrigger);
        HVT_SetEventTrigger(trigger, evtOnChange, level);
        HVT_SetParent(trigger, a);
        const int hourly = HVT_CreateEvent(etCyclic);
        HVT_SetEventCyclic(hourly, cdtDay, 1, 0, 0, cttMinute, 1);
        HVT_SetEventActive(hourly, true);
        HVT_SetParent(hourly, a);
        const int b = HVT_CreateScript(0);
        HVT_SetName(b, QStringLiteral("Night setback"));
        HVT_SetScriptContent(
            b, QStringLiteral("<?php\n$valve = 0;\nSetValue($valve, false);\n$heating = %1;\n").arg(folder));

        THVTSOAPProxy proxy;
        proxy.LoadAll();
        SetHVTProxy(&proxy);
        TCoreModuleIDs ids;
        ids.UtilsControlID =
            proxy.GetInstanceListByModuleID(QStringLiteral("{B69010EA-96D5-46DF-B885-24821B8C8DBD}")).front();
        SetCoreModuleIDs(ids);

        TfrmScriptEditor editor;
        editor.OpenObject(THVTID(a));
        editor.resize(1000, 700);
        editor.move(0, 0);
        editor.show();
        editor.activateWindow();
        editor.Editor()->setFocus();
        QTest::qWait(300);
        editor.Editor()->setCursorPosition(7, 0);
        editor.Editor()->ShowCompletion();
        save("script_editor_completion");
        editor.Editor()->cancelList();

        editor.Editor()->setCursorPosition(0, 0);
        editor.ShowFind(false);
        editor.edFind->setCurrentText(QStringLiteral("$valve"));
        save("script_editor_find_marks");
        editor.CloseFind();

        // The events list, with the hourly event highlighted as a change
        // of it arrives.
        proxy.OnSnapshotChanges = [&editor](const THVTMessage& msg) { editor.MessageSink(msg); };
        editor.actEvents->setChecked(true);
        editor.FillEvents();
        for (int i = 0; i < 30 && !editor.IsEventHighlighted(THVTID(hourly)); ++i)
            QTest::qWait(100);
        // The simulation runs it once a minute: without a run by now, an
        // update as the server sends it.
        if (!editor.IsEventHighlighted(THVTID(hourly)))
            editor.MessageSink(THVTMessage(THVTID(hourly), EM_UPDATE, {}));
        save("script_editor_events");
        proxy.OnSnapshotChanges = nullptr;
        editor.actEvents->setChecked(false);

        {
            TfrmScriptEditorSettings settings(editor.Settings(), &editor);
            settings.setWindowFlag(Qt::Dialog);
            settings.show();
            settings.move(320, 200);
            save("script_editor_settings");
        }
        TScriptEditorSettings plain = editor.Settings();
        plain.ShowLineNumbers = false;
        plain.ShowSpecialChars = true;
        editor.ApplySettings(plain);
        save("script_editor_no_margin_blanks");
        editor.ApplySettings(TScriptEditorSettings());

        // Add Code: a function of the utils control, inserted at the caret.
        TDialogScript::SetUnattended(true);
        TDialogScript::PushDialog([&](QDialog& d) {
            auto& add = static_cast<TfrmAddCommand&>(d);
            add.SetDevice(THVTID(ids.UtilsControlID));
            add.chkActionOnly->setChecked(false);
            add.cbFunction->setCurrentText(QStringLiteral("UC_FindReferences"));
            add.Next();
            return int(QDialog::Accepted);
        });
        editor.Editor()->setCursorPosition(7, 0);
        editor.AddCode();
        editor.Editor()->setCursorPosition(2, 12);
        save("script_editor_add_code");

        // Search References on the id at the caret: the list of scripts
        // that name the category.
        TMainExtensions::instance().SearchReferences = [](QWidget* parent, THVTID id, int& line) {
            return SearchObjectReferences(parent, id, line);
        };
        TDialogScript::PushDialog([](QDialog& d) {
            d.show();
            d.move(150, 150);
            save("script_editor_references");
            return int(QDialog::Rejected);
        });
        editor.SearchReferences();

        TDialogScript::PushDialog([](QDialog& d) {
            auto& search = static_cast<TFileSearchDialog&>(d);
            search.SetSearchText(QStringLiteral("$valve"));
            search.SetScope(TFileSearchDialog::TScope::All);
            return int(QDialog::Accepted);
        });
        editor.FindInScripts();
        save("script_editor_search");
        editor.hide();

        TfrmViewDebugInstance debug;
        proxy.OnSnapshotChanges = [&debug](const THVTMessage& msg) { debug.MessageSink(msg); };
        debug.setWindowTitle(QStringLiteral("Utils Control"));
        debug.OpenObject(THVTID(ids.UtilsControlID));
        debug.resize(900, 400);
        debug.move(0, 0);
        debug.show();
        QTest::qWait(6000);
        save("debug_instance");
        proxy.OnSnapshotChanges = nullptr;
        proxy.StopChangesReader();
        SetHVTProxy(nullptr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    return 0;
}
