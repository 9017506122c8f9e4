// The script editor against the demo server, by the calls it records: save
// (annotations stripped, the PHP-tag question), run on its own thread with
// error locations, rename, find and replace across scripts, delete event;
// and the text work without a server, error locations from real php-cli
// output included.
#include "script/code_editor.h"
#include "script/function_cache.h"
#include "script/script_output.h"
#include "script/view_script_editor.h"
#include "tests/dialogs/dialogs_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace hvt::script;

namespace {

const char* kUtilsControl = "{B69010EA-96D5-46DF-B885-24821B8C8DBD}";

class ScriptEditorTest : public DialogsTest
{
protected:
    int script(const QString& name, const QString& content)
    {
        const int id = HVT_CreateScript(0);
        HVT_SetName(id, name);
        HVT_SetScriptContent(id, content);
        return id;
    }

    // As open(), but through the server's own load, which also reads the
    // kernel folder that error locations are found by.
    void openMirror()
    {
        proxy = std::make_unique<THVTSOAPProxy>();
        proxy->LoadSnapshot();
        SetHVTProxy(proxy.get());
        TCoreModuleIDs ids;
        const TInstanceIDs utils = proxy->GetInstanceListByModuleID(QString::fromLatin1(kUtilsControl));
        ASSERT_FALSE(utils.empty());
        ids.UtilsControlID = utils.front();
        SetCoreModuleIDs(ids);
        utilsID = utils.front();
        calls();
    }

    std::unique_ptr<TfrmScriptEditor> editor(int id)
    {
        auto view = std::make_unique<TfrmScriptEditor>();
        view->OpenObject(THVTID(id));
        calls();
        return view;
    }

    int utilsID = 0;
};

} // namespace

TEST_F(ScriptEditorTest, SaveStripsAnnotationsAndAsksWithoutPhpTag)
{
    const int cat = category(QStringLiteral("Heating"));
    const int id =
        script(QStringLiteral("S"), QStringLiteral("<?php\n$x = %1; // 9999 60000 123456\n").arg(cat));
    openMirror();
    auto view = editor(id);
    // The id of an existing object is annotated; the other numbers are not.
    EXPECT_EQ(view->Editor()->text(),
              QStringLiteral("<?php\n$x = %1 /*[Heating]*/; // 9999 60000 123456\n").arg(cat));
    EXPECT_FALSE(view->IsModified());

    view->Editor()->append(QStringLiteral("echo 1;\n"));
    view->Save();
    EXPECT_EQ(calls(), QStringList{QStringLiteral("HVT_SetScriptContent %1 <?php\n$x = %2; // 9999 60000 "
                                                  "123456\necho 1;\n")
                                       .arg(id)
                                       .arg(cat)});
    EXPECT_FALSE(view->IsModified());
    EXPECT_FALSE(view->actSave->isEnabled());

    // No PHP tag: declining sends nothing and keeps the text modified;
    // accepting sends it.
    view->Editor()->setText(QStringLiteral("plain text"));
    TDialogScript::PushAnswer(QMessageBox::No);
    view->Save();
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_TRUE(view->IsModified());
    TDialogScript::PushAnswer(QMessageBox::Yes);
    view->Save();
    EXPECT_EQ(calls(), QStringList{QStringLiteral("HVT_SetScriptContent %1 plain text").arg(id)});
}

TEST_F(ScriptEditorTest, RunOnItsOwnThreadShowsOutputWithErrorLocations)
{
    const int folder = category(QStringLiteral("Tools"));
    const int id =
        script(QStringLiteral("Runner"), QStringLiteral("<?php\necho 'hello';\n$y = 1 + $nothing;\n"));
    HVT_SetParent(id, folder);
    openMirror();
    auto view = editor(id);
    QSignalSpy finished(view.get(), &TfrmScriptEditor::ExecutionFinished);
    view->Execute();
    EXPECT_TRUE(view->Running());
    EXPECT_FALSE(view->actExecute->isEnabled());
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_TRUE(view->actExecute->isEnabled());
    if (view->Output().contains(QStringLiteral("PHP is not installed")))
        GTEST_SKIP() << "php-cli is not installed";

    const QStringList made = calls();
    ASSERT_GE(made.size(), 2);
    EXPECT_EQ(made[0], QStringLiteral("HVT_RunScriptWaitEx %1 {\"SENDER\":\"Execute\"}").arg(id));
    EXPECT_TRUE(made[1].startsWith(QStringLiteral("HVT_GetScriptIDByFile "))) << made[1].toStdString();
    // The warning names the script by its location, not by the server's path.
    EXPECT_TRUE(view->Output().contains(QStringLiteral("hello")));
    EXPECT_TRUE(view->Output().contains(QStringLiteral("<b>[Tools\\Runner]</b> on line <b>3</b>")))
        << view->Output().toStdString();
    EXPECT_FALSE(view->Output().contains(proxy->KernelDir()));
    EXPECT_EQ(view->OutputTabs()->currentIndex(), 0);
    EXPECT_FALSE(view->PlainOutput()->toPlainText().contains(QStringLiteral("<b>")));

    // Closing the editor during a run: the run ends on its own, unreported.
    HVT_SetScriptContent(id, QStringLiteral("<?php usleep(300000); echo 'late';"));
    view->Execute();
    view.reset();
    QTest::qWait(1500);
    EXPECT_TRUE(calls().contains(QStringLiteral("HVT_RunScriptWaitEx %1 {\"SENDER\":\"Execute\"}").arg(id)));
}

TEST_F(ScriptEditorTest, RenameAsksForTheFileName)
{
    const int id = script(QStringLiteral("S"), QStringLiteral("<?php\n"));
    openMirror();
    auto view = editor(id);
    TDialogScript::PushInput(std::nullopt);
    view->Rename();
    EXPECT_TRUE(calls().isEmpty());
    TDialogScript::PushInput(QStringLiteral("tools/renamed.php"));
    view->Rename();
    EXPECT_EQ(calls(),
              QStringList{QStringLiteral("UC_RenameScript %1 %2 tools/renamed.php").arg(utilsID).arg(id)});
    EXPECT_EQ(HVT_GetScriptIDByFile(QStringLiteral("tools/renamed.php")), id);
}

TEST_F(ScriptEditorTest, FindAndReplaceAcrossScripts)
{
    const int a = script(QStringLiteral("A"), QStringLiteral("<?php\n$lamp = 1;\n"));
    const int b = script(QStringLiteral("B"), QStringLiteral("<?php\n// no match\n$Lamp = 2;\n"));
    openMirror();
    const int c = script(QStringLiteral("C"), QStringLiteral("<?php\n$other = 3;\n"));
    auto viewA = editor(a);
    auto viewB = editor(b);
    auto viewC = editor(c);

    answer<TFileSearchDialog>([](TFileSearchDialog& d) {
        d.SetSearchText(QStringLiteral("lamp"));
        d.SetScope(TFileSearchDialog::TScope::All);
        return int(QDialog::Accepted);
    });
    viewA->FindInScripts();
    EXPECT_EQ(calls(), QStringList{QStringLiteral("UC_FindInFiles %1 [] lamp").arg(utilsID)});
    QTreeWidget* rows = viewA->SearchResults();
    QStringList found;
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

TEST_F(ScriptEditorTest, EventsOfTheScriptAndDeleteAsks)
{
    const int id = script(QStringLiteral("S"), QStringLiteral("<?php\n"));
    const int var = HVT_CreateVariable(1);
    HVT_SetName(var, QStringLiteral("Level"));
    const int event = HVT_CreateEvent(etTrigger);
    HVT_SetEventTrigger(event, evtOnChange, var);
    HVT_SetParent(event, id);
    openMirror();
    auto view = editor(id);
    ASSERT_EQ(view->Events()->count(), 1);
    EXPECT_EQ(view->Events()->item(0)->text(), QStringLiteral("Level"));
    view->Events()->setCurrentRow(0);
    TDialogScript::PushAnswer(QMessageBox::No);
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
    TDialogScript::PushInput(std::nullopt);
    view->ExportToHTML();
    EXPECT_FALSE(QFile::exists(path));
    TDialogScript::PushInput(path);
    view->ExportToHTML();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;&amp;"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<span style=\"color:#")));
    EXPECT_TRUE(calls().isEmpty());

    // An update of this script makes the function list stale again; one of
    // another script does not.
    TFunctionCache& cache = TFunctionCache::instance();
    cache.Refresh();
    ASSERT_FALSE(cache.IsStale());
    view->MessageSink(THVTMessage(THVTID(id + 1), SE_UPDATE, {}));
    EXPECT_FALSE(cache.IsStale());
    view->MessageSink(THVTMessage(THVTID(id), SE_UPDATE, {}));
    EXPECT_TRUE(cache.IsStale());
}

// ---- without a server ----

TEST(ScriptOutput, ErrorLocationsFromRealPhpOutput)
{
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
    run.start(php, {QStringLiteral("-d"), QStringLiteral("display_errors=1"), QStringLiteral("-d"),
                    QStringLiteral("html_errors=1"), QStringLiteral("-d"),
                    QStringLiteral("error_reporting=E_ALL"), file});
    ASSERT_TRUE(run.waitForFinished(20000));
    const QString output = QString::fromUtf8(run.readAllStandardOutput());
    ASSERT_TRUE(output.contains(file)) << output.toStdString();

    QStringList asked;
    const QString rewritten = RewriteErrorLocations(output, kernel, [&](const QString& relative) {
        asked << relative;
        return QStringLiteral("[Scripts\\Twelve]");
    });
    // The warning names the script; the uncaught error's report has no
    // "in <b>path</b>" line of that form and stays as PHP wrote it.
    EXPECT_EQ(asked, QStringList{QStringLiteral("sub/12345.php")});
    EXPECT_TRUE(rewritten.contains(QStringLiteral("$undefined in <b>[Scripts\\Twelve]</b> on line <b>3</b>")))
        << rewritten.toStdString();
    EXPECT_TRUE(rewritten.contains(QStringLiteral("thrown in <b>") + file)) << rewritten.toStdString();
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
    EXPECT_EQ(AnnotateObjectIDs(QStringLiteral("34567"), TAnnotate::All, exists, where),
              QStringLiteral("34567 /*[AB]*/"));
    EXPECT_EQ(AnnotateObjectIDs(QStringLiteral("12345"), TAnnotate::None, exists, where),
              QStringLiteral("12345"));
    EXPECT_EQ(StripAnnotations(QStringLiteral("$a = 12345 /*[X\\Y]*/; $b = 23456 /*[Z]*/;")),
              QStringLiteral("$a = 12345; $b = 23456;"));
}

TEST(ScriptOutput, HtmlOutputLoadsNothingAndOpensOnlyWebLinks)
{
    TScriptOutputBrowser browser;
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
    for (const Case& c : {Case{"http://example.invalid/", true}, Case{"HTTPS://example.invalid/a", true},
                          Case{"file:///etc/passwd", false}, Case{"javascript:alert(1)", false},
                          Case{"smb://host/share", false}, Case{"relative/path", false}})
        EXPECT_EQ(TScriptOutputBrowser::IsOpenableLink(QUrl(QString::fromLatin1(c.url))), c.opens) << c.url;
}
