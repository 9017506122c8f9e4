/*
 * Implements the script editor view and two helpers: an output browser that opens only web links,
 * and a dialog that asks for a search or replacement text and a scope. Each editor adds itself to
 * a process-wide list in its constructor and leaves it in its destructor. That list drives the
 * Open scope, the reload of editors after a replace in scripts, and the spread of changed settings
 * to every editor. Loading annotates object IDs in the text, and saving strips those annotations
 * before writing. Execution hands the script to its own thread, whose Finished signal comes back
 * to runFinished; server messages reaching MessageSink keep the broken label, the run status and
 * the events list current.
 */
#include "script/view_script_editor.h"

#include "core/event_description.h"
#include "core/hvt_soap_proxy.h"
#include "core/rpc_calls.h"
#include "script/add_code.h"
#include "script/code_editor.h"
#include "script/function_cache.h"
#include "script/start_script_thread.h"
#include "viewkit/busy.h"
#include "viewkit/console_context.h"
#include "viewkit/main_extensions.h"
#include "viewkit/main_interface.h"
#include "viewkit/message_dlg.h"
#include "viewkit/status_colours.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

using namespace hvt::script;

namespace {

// A function-local static, built on the first call. It holds raw pointers that each editor adds in
// its constructor and removes in its destructor.
QList<TfrmScriptEditor*>& openEditors()
{
    static QList<TfrmScriptEditor*> editors;
    return editors;
}

// Every use in this file tests the result for null, except objectLocation, which throws instead.
THVTSOAPProxy* proxy()
{
    return HVTProxy();
}

// Serves as the location lookup for annotations, error rewriting and the copied ID. With no
// connection it throws a runtime_error with the translated "Not connected" text instead of
// returning an empty location.
QString objectLocation(int id)
{
    THVTSOAPProxy* p = proxy();
    if (!p)
        throw std::runtime_error(
            QCoreApplication::translate("TfrmScriptEditor", "Not connected").toStdString());
    return p->GetLocation(THVTID(id));
}

} // namespace

// ---------------------------------------------------------------------------

TScriptOutputBrowser::TScriptOutputBrowser(QWidget* parent) : QTextBrowser(parent)
{
    // Links are never followed inside the browser. The anchorClicked handler decides, and only
    // http and https URLs reach the system's handler.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
        if (IsOpenableLink(url))
            QDesktopServices::openUrl(url);
    });
}

// Returns nothing for every resource, so images, style sheets and other references in a script's
// HTML output are never loaded.
QVariant TScriptOutputBrowser::loadResource(int, const QUrl&)
{
    return QVariant();
}

bool TScriptOutputBrowser::IsOpenableLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// ---------------------------------------------------------------------------

TFileSearchDialog::TFileSearchDialog(bool replacing, const QStringList& searchHistory,
                                     const QStringList& replaceHistory, QWidget* parent)
    : QDialog(parent), fReplacing(replacing)
{
    // One dialog serves both commands. Replacing adds the second combo box and a confirmation on
    // OK, and otherwise only changes the wording.
    setWindowTitle(replacing ? tr("Replace in scripts") : tr("Search in scripts"));
    auto* form = new QFormLayout;
    edSearch = new QComboBox(this);
    edSearch->setEditable(true);
    edSearch->addItems(searchHistory);
    // The history is newest first (see addToHistory), so entry 0 is the last text used. value(0)
    // gives an empty string when the history is empty.
    edSearch->setCurrentText(searchHistory.value(0));
    edSearch->setMinimumWidth(320);
    form->addRow(replacing ? tr("Replace for:") : tr("Search for:"), edSearch);
    // edReplace is created only when replacing; ReplaceText and SetReplaceText test it before use.
    if (replacing) {
        edReplace = new QComboBox(this);
        edReplace->setEditable(true);
        edReplace->addItems(replaceHistory);
        edReplace->setCurrentText(replaceHistory.value(0));
        form->addRow(tr("Replace with:"), edReplace);
    }
    auto* options = new QGroupBox(tr("Options"), this);
    auto* ol = new QVBoxLayout(options);
    rbCurrent =
        new QRadioButton(replacing ? tr("Replace in current script") : tr("Search in current script"));
    rbOpen = new QRadioButton(replacing ? tr("Replace in open scripts") : tr("Search in open scripts"));
    rbAll = new QRadioButton(replacing ? tr("Replace in all scripts") : tr("Search in all scripts"));
    // Current script is the default scope. All three buttons share the group box, so checking one
    // clears the others.
    rbCurrent->setChecked(true);
    ol->addWidget(rbCurrent);
    ol->addWidget(rbOpen);
    ol->addWidget(rbAll);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFileSearchDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TFileSearchDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(options);
    layout->addWidget(buttons);
}

QString TFileSearchDialog::SearchText() const
{
    return edSearch->currentText();
}

QString TFileSearchDialog::ReplaceText() const
{
    return edReplace ? edReplace->currentText() : QString();
}

TFileSearchDialog::TScope TFileSearchDialog::Scope() const
{
    // All is tested first, then Open; with neither checked the answer is Current.
    return rbAll->isChecked() ? TScope::All : rbOpen->isChecked() ? TScope::Open : TScope::Current;
}

void TFileSearchDialog::SetSearchText(const QString& text)
{
    edSearch->setCurrentText(text);
}

void TFileSearchDialog::SetReplaceText(const QString& text)
{
    if (edReplace)
        edReplace->setCurrentText(text);
}

void TFileSearchDialog::SetScope(TScope scope)
{
    (scope == TScope::All ? rbAll : scope == TScope::Open ? rbOpen : rbCurrent)->setChecked(true);
}

// When replacing, a confirmation appears with No as both default and escape button. Any answer but
// Yes returns here, so the dialog stays open and the caller does not see Accepted.
void TFileSearchDialog::accept()
{
    if (fReplacing && MessageDlg(tr("This operation cannot be undone! Continue?"), TMsgDlgType::Warning,
                                 QMessageBox::Yes | QMessageBox::No, this, QMessageBox::No,
                                 QMessageBox::No) != QMessageBox::Yes)
        return;
    QDialog::accept();
}

// ---------------------------------------------------------------------------

TfrmScriptEditor::TfrmScriptEditor(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(tr("Script Editor"));
    // Registered here and removed in the destructor. scopeIDs, ReplaceInScripts and EditSettings
    // all walk this list.
    openEditors().append(this);
    // Milliseconds from steady_clock, which a change of the wall clock does not move.
    // highlightEvent and IsEventHighlighted read time only through fClock.
    fClock = [] {
        return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count());
    };

    // Builds an action bound to a member function. When a shortcut is given, it fires only while
    // focus is inside this view, so two open editors do not both answer Ctrl+S. Each trigger runs
    // the slot through Guarded with this view.
    auto action = [this](const QString& text, const QKeySequence& key, auto slot) {
        auto* a = new QAction(text, this);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        // slot is captured by value. The inner lambda captures by reference, which holds only
        // because Guarded calls it at once.
        connect(a, &QAction::triggered, this, [this, slot] { Guarded([&] { (this->*slot)(); }, this); });
        addAction(a);
        return a;
    };
    actSave = action(tr("Save"), QKeySequence(Qt::CTRL | Qt::Key_S), &TfrmScriptEditor::Save);
    actImport = action(tr("Import"), {}, &TfrmScriptEditor::ImportFile);
    actRename = action(tr("Rename"), QKeySequence(Qt::CTRL | Qt::Key_R), &TfrmScriptEditor::Rename);
    actExport = action(tr("Export to HTML"), {}, &TfrmScriptEditor::ExportToHTML);
    actCopyID = action(tr("Copy ScriptID"), {}, &TfrmScriptEditor::CopyScriptID);
    actAddEvent = action(tr("Add Event"), QKeySequence(Qt::CTRL | Qt::Key_4), &TfrmScriptEditor::AddEvent);
    actEditEvent = action(tr("Edit Event"), {}, &TfrmScriptEditor::EditEvent);
    actDeleteEvent = action(tr("Delete Event"), {}, &TfrmScriptEditor::DeleteEvent);
    actExecute = action(tr("Execute"), QKeySequence(Qt::CTRL | Qt::Key_E), &TfrmScriptEditor::Execute);
    actFindInScripts = action(tr("Find in scripts..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F),
                              &TfrmScriptEditor::FindInScripts);
    actReplaceInScripts = action(tr("Replace in scripts..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H),
                                 &TfrmScriptEditor::ReplaceInScripts);
    actSelectObject =
        action(tr("Select Object"), QKeySequence(Qt::CTRL | Qt::Key_O), &TfrmScriptEditor::SelectObject);
    actAddCode = action(tr("Add Code"), {}, &TfrmScriptEditor::AddCode);
    actSettings = action(tr("Settings"), {}, &TfrmScriptEditor::EditSettings);
    // Ctrl+R belongs to Rename.
    actSearchReferences = action(tr("Search References"), {}, &TfrmScriptEditor::SearchReferences);
    // These actions take arguments, so they are connected by hand below. Undo, redo and the
    // function list are connected straight to the editor and get no shortcut here.
    actFind = new QAction(tr("Find..."), this);
    actFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    actReplace = new QAction(tr("Replace..."), this);
    actReplace->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    actFindNext = new QAction(tr("Find next"), this);
    actFindNext->setShortcut(QKeySequence(Qt::Key_F3));
    actFindPrevious = new QAction(tr("Find previous"), this);
    actFindPrevious->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
    actUndo = new QAction(tr("Undo"), this);
    actRedo = new QAction(tr("Redo"), this);
    actFunctionList = new QAction(tr("Show function list"), this);
    actEvents = new QAction(tr("Events"), this);
    actEvents->setCheckable(true);
    actEvents->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    // Shortcuts work only for actions added to a widget, so these are added to the view with the
    // same focus-inside rule as the helper's.
    for (QAction* a : {actFind, actReplace, actFindNext, actFindPrevious, actEvents}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    connect(actFind, &QAction::triggered, this, [this] { ShowFind(false); });
    connect(actReplace, &QAction::triggered, this, [this] { ShowFind(true); });
    connect(actFindNext, &QAction::triggered, this, [this] { FindNext(true); });
    connect(actFindPrevious, &QAction::triggered, this, [this] { FindNext(false); });

    tbMain = new QToolBar(this);
    tbMain->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction* a : {actSave, actImport, actRename, actUndo, actRedo, actExport, actCopyID, actAddCode,
                       actAddEvent, actEvents, actSettings, actExecute})
        tbMain->addAction(a);

    // Shown by LoadScript from the script's IsBroken flag, and by MessageSink on SM_BROKEN.
    lblBroken = new QLabel(tr("This script has been marked as 'broken'. Please correct any errors!"), this);
    SetStatusStrip(lblBroken, TStatusTone::Warning);
    lblBroken->hide();

    edScript = new TCodeEditor(this, TCodeEditor::TMode::PHPPage);
    // Called whenever completion is requested. The cache refresh runs through Guarded while a
    // TStatusGuard is alive, and the entries are then read from the cache.
    edScript->SetCompletionProvider([this]() -> QStringList {
        QStringList entries;
        // The cache asks the server only when a script of ours changed it.
        Guarded(
            [&] {
                TStatusGuard busy;
                TFunctionCache::instance().Refresh();
            },
            this);
        entries = TFunctionCache::instance().CompletionList();
        return entries;
    });
    connect(actUndo, &QAction::triggered, edScript, &TCodeEditor::undo);
    connect(actRedo, &QAction::triggered, edScript, &TCodeEditor::redo);
    connect(actFunctionList, &QAction::triggered, edScript, &TCodeEditor::ShowCompletion);
    // Save is enabled only while the text is modified, and the caret label follows every move.
    connect(edScript, &TCodeEditor::modificationChanged, this, [this] { updateActions(); });
    connect(edScript, &TCodeEditor::cursorPositionChanged, this, [this] { updateStatus(); });
    edScript->setContextMenuPolicy(Qt::CustomContextMenu);
    // Cut and Copy are enabled only with a selection, and Paste only when the clipboard holds
    // text. The shared actions follow, so their shortcuts are shown in the menu.
    connect(edScript, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu menu(this);
        menu.addAction(actUndo);
        menu.addAction(actRedo);
        menu.addSeparator();
        menu.addAction(tr("Cut"), edScript, &TCodeEditor::cut)->setEnabled(edScript->hasSelectedText());
        menu.addAction(tr("Copy"), edScript, &TCodeEditor::copy)->setEnabled(edScript->hasSelectedText());
        menu.addAction(tr("Paste"), edScript, &TCodeEditor::paste)
            ->setEnabled(!QApplication::clipboard()->text().isEmpty());
        menu.addAction(tr("Select All"), edScript, [this] { edScript->selectAll(); });
        menu.addSeparator();
        for (QAction* a : {actFind, actFindNext, actFindPrevious, actReplace, actFindInScripts,
                           actReplaceInScripts, actSelectObject, actSearchReferences, actFunctionList})
            menu.addAction(a);
        menu.exec(edScript->mapToGlobal(pos));
    });

    // The search and replace bars.
    pnlSearch = new QWidget(this);
    auto* sl = new QHBoxLayout(pnlSearch);
    sl->setContentsMargins(4, 2, 4, 2);
    edFind = new QComboBox(pnlSearch);
    edFind->setEditable(true);
    edFind->setMinimumWidth(200);
    auto* btnSearch = new QPushButton(tr("Search"), pnlSearch);
    cbMatchCase = new QCheckBox(tr("Match Case"), pnlSearch);
    cbRegex = new QCheckBox(tr("Regex"), pnlSearch);
    cbWords = new QCheckBox(tr("Words"), pnlSearch);
    auto* btnClose = new QPushButton(tr("Close"), pnlSearch);
    sl->addWidget(new QLabel(tr("Search:"), pnlSearch));
    sl->addWidget(edFind, 1);
    sl->addWidget(btnSearch);
    sl->addWidget(cbMatchCase);
    sl->addWidget(cbRegex);
    sl->addWidget(cbWords);
    sl->addWidget(btnClose);
    pnlReplace = new QWidget(this);
    auto* rl = new QHBoxLayout(pnlReplace);
    rl->setContentsMargins(4, 2, 4, 2);
    edReplaceWith = new QComboBox(pnlReplace);
    edReplaceWith->setEditable(true);
    auto* btnReplace = new QPushButton(tr("Replace"), pnlReplace);
    auto* btnReplaceAll = new QPushButton(tr("Replace all"), pnlReplace);
    rl->addWidget(new QLabel(tr("Replace:"), pnlReplace));
    rl->addWidget(edReplaceWith, 1);
    rl->addWidget(btnReplace);
    rl->addWidget(btnReplaceAll);
    pnlSearch->hide();
    pnlReplace->hide();
    // Records the text in the history, then searches forward from the caret. A miss shows a
    // message; a hit returns focus to the editor so typing continues there.
    connect(btnSearch, &QPushButton::clicked, this, [this] {
        addToHistory(fSearchHistory, edFind->currentText());
        if (!FindNext(true))
            MessageDlg(tr("Search string could not be found!"), TMsgDlgType::Information, QMessageBox::Ok,
                       this);
        else
            edScript->setFocus();
    });
    // Pressing Enter in the search box acts as the Search button.
    connect(edFind->lineEdit(), &QLineEdit::returnPressed, btnSearch, &QPushButton::click);
    connect(edFind, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        // Returns while the search bar is hidden, so nothing is marked or searched then.
        if (!!pnlSearch->isHidden())
            return;
        // Incremental: every match marked, the caret on the first one from
        // where the search began, wrapping around.
        updateMatchHighlights();
        // Searches from fSearchStartLine/fSearchStartIndex, which were set when the bar opened,
        // not from the caret. Typing "a" and then "ab" therefore searches again from the same
        // start instead of past the first hit. Wrapping and forward are both on.
        if (!text.isEmpty())
            edScript->findFirst(text, cbRegex->isChecked(), cbMatchCase->isChecked(), cbWords->isChecked(),
                                true, true, fSearchStartLine, fSearchStartIndex);
    });
    // Changing any option marks every match again at once.
    for (QCheckBox* option : {cbMatchCase, cbRegex, cbWords})
        connect(option, &QCheckBox::toggled, this, [this] { updateMatchHighlights(); });
    // Edits move matches; marking them again once per burst of changes
    // keeps "Replace all" linear.
    tmrMatches = new QTimer(this);
    // Single-shot with zero delay. The many textChanged signals in one pass of the event loop,
    // such as one per replacement inside ReplaceAll, only restart the timer, so matches are marked
    // once after the pass.
    tmrMatches->setSingleShot(true);
    tmrMatches->setInterval(0);
    connect(tmrMatches, &QTimer::timeout, this, [this] { updateMatchHighlights(); });
    connect(edScript, &TCodeEditor::textChanged, this, [this] {
        // Only while the search bar shows; CloseFind cleared the marks when it hid.
        if (!pnlSearch->isHidden())
            tmrMatches->start();
    });
    connect(btnClose, &QPushButton::clicked, this, &TfrmScriptEditor::CloseFind);
    connect(btnReplace, &QPushButton::clicked, this, [this] { ReplaceCurrent(); });
    connect(btnReplaceAll, &QPushButton::clicked, this, [this] { ReplaceAll(); });
    connect(edReplaceWith->lineEdit(), &QLineEdit::returnPressed, btnReplace, &QPushButton::click);

    // Hidden until the checkable Events action (Ctrl+T) is toggled, which sets the list's
    // visibility directly.
    lvEvents = new QListWidget(this);
    lvEvents->setContextMenuPolicy(Qt::CustomContextMenu);
    lvEvents->hide();
    connect(lvEvents, &QWidget::customContextMenuRequested, this, &TfrmScriptEditor::showEventMenu);
    // A double-click edits the current event, through Guarded.
    connect(lvEvents, &QListWidget::itemDoubleClicked, this,
            [this] { Guarded([this] { EditEvent(); }, this); });
    connect(actEvents, &QAction::toggled, lvEvents, &QWidget::setVisible);
    // Fires every kEventHighlightMs while the view is shown (see showEvent and hideEvent). This
    // lets highlights fade once their time is up and refills a list that was filled on an earlier
    // day.
    tmrEvents = new QTimer(this);
    tmrEvents->setInterval(int(kEventHighlightMs));
    connect(tmrEvents, &QTimer::timeout, this, [this] { RepaintEvents(); });

    // The output area.
    tabOutput = new QTabWidget(this);
    // The plain tab shows the output as text, with HTML optionally filtered by PlainOutputLines.
    // Toggling the filter renders the same fPHPResult again.
    auto* plain = new QWidget(tabOutput);
    auto* pl = new QVBoxLayout(plain);
    pl->setContentsMargins(0, 0, 0, 0);
    cbFilterHTML = new QCheckBox(tr("Filter HTML"), plain);
    cbFilterHTML->setChecked(true);
    memPlain = new QPlainTextEdit(plain);
    memPlain->setReadOnly(true);
    memPlain->setLineWrapMode(QPlainTextEdit::NoWrap);
    pl->addWidget(cbFilterHTML);
    pl->addWidget(memPlain);
    connect(cbFilterHTML, &QCheckBox::toggled, this, [this] { renderPlain(); });
    htmlOutput = new TScriptOutputBrowser(tabOutput);
    // Each row keeps the script ID, column and line in UserRole of columns 0, 1 and 2. A
    // double-click opens that script at that place.
    lvSearchResults = new QTreeWidget(tabOutput);
    lvSearchResults->setHeaderLabels({tr("Script"), tr("Content"), tr("Line")});
    lvSearchResults->setRootIsDecorated(false);
    lvSearchResults->header()->setStretchLastSection(false);
    lvSearchResults->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    connect(lvSearchResults, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (IMainInterface* main = MainInterface())
            Guarded(
                [&] {
                    // Argument order is the ID from column 0, the line from column 2 and the
                    // column from column 1.
                    main->CreateEditScriptView(THVTID(item->data(0, Qt::UserRole).toInt()),
                                               item->data(2, Qt::UserRole).toInt(),
                                               item->data(1, Qt::UserRole).toInt());
                },
                this);
    });
    tabOutput->addTab(plain, tr("Script Output [Plain]"));
    tabOutput->addTab(htmlOutput, tr("Script Output [HTML]"));
    tabOutput->addTab(lvSearchResults, tr("Search Results"));
    tabOutput->hide();

    // The overlay appears only when a run lasts longer than tmrNotice's 750 ms, so quick runs do
    // not flash it.
    pnlExecuting = new QLabel(tr("Executing..."), this);
    pnlExecuting->setAlignment(Qt::AlignCenter);
    pnlExecuting->setStyleSheet(QStringLiteral("QLabel { border: 1px solid palette(mid); padding: 16px; "
                                               "background: palette(window); }"));
    pnlExecuting->hide();
    tmrNotice = new QTimer(this);
    tmrNotice->setSingleShot(true);
    tmrNotice->setInterval(750);
    connect(tmrNotice, &QTimer::timeout, this, [this] {
        // Centred by hand over the view at the moment it appears, because the label is in no
        // layout. raise puts it above the splitters.
        pnlExecuting->adjustSize();
        pnlExecuting->move((width() - pnlExecuting->width()) / 2, (height() - pnlExecuting->height()) / 2);
        pnlExecuting->raise();
        pnlExecuting->show();
    });

    // Holds the caret, the modified flag, the mode, the last run and the run length. The last two
    // are filled only by SE_EXECUTE messages for this script.
    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    lblCaret = new QLabel(status);
    lblModified = new QLabel(status);
    lblMode = new QLabel(tr("Insert"), status);
    lblLastExecuted = new QLabel(status);
    lblRunTime = new QLabel(status);
    for (QLabel* l : {lblCaret, lblModified, lblMode, lblLastExecuted, lblRunTime})
        status->addWidget(l);

    auto* editorPane = new QWidget(this);
    auto* el = new QVBoxLayout(editorPane);
    el->setContentsMargins(0, 0, 0, 0);
    el->setSpacing(0);
    el->addWidget(edScript, 1);
    el->addWidget(pnlSearch);
    el->addWidget(pnlReplace);
    // The editor and search bars sit left of the events list at 4:1, with the output tabs below at
    // 3:1.
    auto* top = new QSplitter(Qt::Horizontal, this);
    top->addWidget(editorPane);
    top->addWidget(lvEvents);
    top->setStretchFactor(0, 4);
    top->setStretchFactor(1, 1);
    auto* main = new QSplitter(Qt::Vertical, this);
    main->addWidget(top);
    main->addWidget(tabOutput);
    main->setStretchFactor(0, 3);
    main->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tbMain);
    layout->addWidget(lblBroken);
    layout->addWidget(main, 1);
    layout->addWidget(status);
    // Settings are applied before any load, so fAnnotateObjectIDs is in place when OpenObject
    // calls LoadScript.
    ApplySettings(TScriptEditorSettings::Load());
    updateActions();
    updateStatus();
}

TfrmScriptEditor::~TfrmScriptEditor()
{
    // After this, no loop over openEditors reaches this view.
    openEditors().removeAll(this);
    // A run still going ends on its own; its end is no longer reported here
    // (Finished was connected with this view as context).
}

QList<TfrmScriptEditor*> TfrmScriptEditor::OpenEditors()
{
    // Returns a copy. Editors destroyed later still appear in a copy taken earlier.
    return openEditors();
}

void TfrmScriptEditor::OpenObject(THVTID ID)
{
    // The title comes from the object's name when the server knows the object; otherwise the
    // previous title stays. Anything thrown while loading the text or the events reaches the
    // caller.
    fScriptID = ID;
    if (THVTSOAPProxy* p = proxy())
        if (const THVTObject* o = p->GetObject(ID))
            setWindowTitle(o->ObjectName);
    LoadScript();
    FillEvents();
}

QString TfrmScriptEditor::annotate(const QString& text) const
{
    THVTSOAPProxy* p = proxy();
    // Annotates only as fAnnotateObjectIDs says. A number counts as an object ID only if the
    // server has an object with it, so with no connection no number is annotated; objectLocation
    // supplies the text.
    return AnnotateObjectIDs(
        text, fAnnotateObjectIDs, [p](int id) { return p && p->GetObject(THVTID(id)) != nullptr; },
        objectLocation);
}

void TfrmScriptEditor::LoadScript()
{
    THVTSOAPProxy* p = proxy();
    const THVTScript* script = p ? p->GetScript(fScriptID) : nullptr;
    lblBroken->setVisible(script && script->IsBroken);
    const QString text = annotate(HVT_GetScriptContent(fScriptID));
    // When the editor already has lines, as on a reload after ReplaceInScripts, the first visible
    // line is kept. The text is then marked unmodified because it now matches the server.
    const int line = edScript->lines() > 0 ? edScript->firstVisibleLine() : 0;
    edScript->setText(text);
    edScript->setFirstVisibleLine(line);
    edScript->setModified(false);
    updateActions();
}

void TfrmScriptEditor::GotoPosition(int line, int column)
{
    if (line < 1)
        return;
    edScript->setCursorPosition(line - 1, std::max(0, column));
    edScript->ensureLineVisible(line - 1);
}

bool TfrmScriptEditor::IsModified()
{
    return edScript->isModified();
}

void TfrmScriptEditor::SaveChanges()
{
    Save();
}

void TfrmScriptEditor::Save()
{
    const QString text = edScript->text();
    // Text with no "<?" anywhere needs confirmation; answering No leaves it unsaved and still
    // modified.
    if (!text.contains(QStringLiteral("<?")) &&
        MessageDlg(tr("No PHP tag (<?) found . Continue?"), TMsgDlgType::Confirmation,
                   QMessageBox::Yes | QMessageBox::No, this) != QMessageBox::Yes)
        return;
    // Annotations added on load are stripped, so the server stores the bare IDs.
    HVT_SetScriptContent(fScriptID, StripAnnotations(text));
    edScript->setModified(false);
    updateActions();
}

void TfrmScriptEditor::Execute()
{
    // One run per editor: Execute does nothing while fScriptThread is set, and the action stays
    // disabled until runFinished.
    if (fScriptThread)
        return;
    // Unsaved text is saved first so the server runs what is shown. If Save returns without
    // saving, the stored version runs instead.
    if (edScript->isModified())
        Guarded([this] { Save(); }, this);
    memPlain->clear();
    htmlOutput->clear();
    actExecute->setEnabled(false);
    tmrNotice->start();
    // The thread frees itself, and fScriptThread only marks that a run is in progress. Because
    // Finished is connected with this view as context, a closed editor receives no call.
    auto* thread = new THVTStartScriptThread(fScriptID);
    fScriptThread = thread;
    connect(thread, &THVTStartScriptThread::Finished, this, &TfrmScriptEditor::runFinished);
    thread->start();
}

void TfrmScriptEditor::runFinished(const QString& result)
{
    // Reached through Finished on this view's thread. The run flag is cleared first, so a new
    // Execute is possible even if a dialog below is open.
    fScriptThread = nullptr;
    actExecute->setEnabled(true);
    tmrNotice->stop();
    pnlExecuting->hide();
    fPHPResult = result;
    // Above kOutputLimit the user chooses whether TruncateOutput applies; answering No keeps the
    // whole output.
    if (fPHPResult.size() > kOutputLimit &&
        MessageDlg(tr("Output is bigger than 64kb and could slow down the console. Truncate to 64kb?"),
                   TMsgDlgType::Confirmation, QMessageBox::Yes | QMessageBox::No, this) == QMessageBox::Yes)
        fPHPResult = TruncateOutput(fPHPResult);
    // An empty result shows no tab. Otherwise, error locations get the kernel directory and a
    // lookup that turns a file into its script's location in brackets; that lookup throws through
    // objectLocation when not connected.
    if (!fPHPResult.isEmpty()) {
        THVTSOAPProxy* p = proxy();
        const QString kernelDir = p ? p->KernelDir() : QString();
        fPHPResult = RewriteErrorLocations(fPHPResult, kernelDir, [](const QString& file) {
            const int id = HVT_GetScriptIDByFile(file);
            return QStringLiteral("[") + objectLocation(id) + QStringLiteral("]");
        });
        showOutput();
    }
    // Emitted on every finish, with or without output.
    emit ExecutionFinished();
}

void TfrmScriptEditor::showOutput()
{
    // The plain tab comes to the front. The HTML tab receives the raw output wrapped in a UTF-8
    // page, which TScriptOutputBrowser shows without loading any resource.
    tabOutput->show();
    tabOutput->setCurrentIndex(0);
    renderPlain();
    htmlOutput->setHtml(QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>") + fPHPResult +
                        QStringLiteral("</body></html>"));
}

void TfrmScriptEditor::renderPlain()
{
    memPlain->setPlainText(PlainOutputLines(fPHPResult, cbFilterHTML->isChecked()).join(QLatin1Char('\n')));
}

void TfrmScriptEditor::Rename()
{
    // The prompt starts from the script's current file name, and cancelling changes nothing. The
    // rename goes to the utils module on the server; the window title is not changed here.
    THVTSOAPProxy* p = proxy();
    const THVTScript* script = p ? p->GetScript(fScriptID) : nullptr;
    QString name = script ? script->ScriptFile : QString();
    if (!InputQuery(tr("Input name"), tr("Name:"), name, this))
        return;
    UC_RenameScript(CoreModuleIDs().UtilsControlID, fScriptID, name);
}

void TfrmScriptEditor::ExportToHTML()
{
    QString fileName = QStringLiteral("export.html");
    // Cancelling the file prompt ends here. The HTML takes edScript's window title as its title.
    if (!SaveFileQuery(tr("Export to HTML"), tr("HTML files (*.html *.htm)"), fileName, this))
        return;
    // The editor's own colours, one span per run of one style.
    const QString html = edScript->ToHTML(edScript->windowTitle());
    QFile file(fileName);
    // A failed open throws with the file name and the reason. The browser opens only when not
    // running unattended.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(tr("Cannot write %1: %2").arg(fileName, file.errorString()).toStdString());
    file.write(html.toUtf8());
    file.close();
    if (!TDialogScript::Unattended())
        QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

void TfrmScriptEditor::CopyScriptID()
{
    // The clipboard gets the ID, a space and its annotation. With no connection objectLocation
    // throws before the clipboard is touched.
    QApplication::clipboard()->setText(QString::number(fScriptID) + QLatin1Char(' ') +
                                       AnnotationFor(fScriptID, objectLocation));
}

void TfrmScriptEditor::SelectObject()
{
    IMainInterface* main = MainInterface();
    THVTSOAPProxy* p = proxy();
    // Needs both the main interface and a connection; without either, nothing happens.
    if (!main || !p)
        return;
    THVTID id = 0;
    // The selection tree starts at this script's parent, or at 0 when the object is unknown. A
    // false return from CreateSelectTree ends without inserting.
    if (const THVTObject* o = p->GetObject(fScriptID))
        id = o->ParentID;
    if (!main->CreateSelectTree(TObjectTypes::all(HVT_OBJECTTYPE_COUNT), TVarTypes::all(HVT_VARTYPE_COUNT),
                                id))
        return;
    const QString text =
        QString::number(id) + QStringLiteral(" /*[") + p->GetLocation(id) + QStringLiteral("]*/");
    if (edScript->hasSelectedText())
        edScript->replaceSelectedText(text);
    else
        edScript->insert(text);
}

void TfrmScriptEditor::ImportFile()
{
    QString fileName;
    // Cancelling the prompt ends here; a failed read throws with the reason.
    if (!OpenFileQuery(tr("Import"), tr("PHP Scripts (*.php)"), fileName, this))
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(tr("Cannot read %1: %2").arg(fileName, file.errorString()).toStdString());
    // Replaces the whole text with the file read as UTF-8 and marks it modified; nothing reaches
    // the server until Save.
    edScript->setText(QString::fromUtf8(file.readAll()));
    edScript->setModified(true);
    updateActions();
}

void TfrmScriptEditor::ShowFind(bool replacing)
{
    // The incremental search starts at the start of the selection if there is one, otherwise at
    // the caret.
    edScript->getCursorPosition(&fSearchStartLine, &fSearchStartIndex);
    if (edScript->hasSelectedText()) {
        int l2 = 0, i2 = 0;
        edScript->getSelection(&fSearchStartLine, &fSearchStartIndex, &l2, &i2);
    }
    pnlSearch->show();
    pnlReplace->setVisible(replacing);
    // A one-line selection becomes the search text; a multi-line selection is not used.
    if (edScript->hasSelectedText() && !edScript->selectedText().contains(QLatin1Char('\n')))
        edFind->setCurrentText(edScript->selectedText());
    updateMatchHighlights();
    edFind->setFocus();
    edFind->lineEdit()->selectAll();
}

void TfrmScriptEditor::CloseFind()
{
    // Stopping tmrMatches keeps a pending re-mark from putting back the marks cleared here.
    pnlSearch->hide();
    pnlReplace->hide();
    tmrMatches->stop();
    edScript->ClearMatchHighlights();
    edScript->setFocus();
}

void TfrmScriptEditor::updateMatchHighlights()
{
    // With the bar hidden the marks are cleared; otherwise every match under the current options
    // is marked.
    if (!!pnlSearch->isHidden()) {
        edScript->ClearMatchHighlights();
        return;
    }
    edScript->HighlightMatches(edFind->currentText(), cbRegex->isChecked(), cbMatchCase->isChecked(),
                               cbWords->isChecked());
}

// Empty text returns false without searching. Forward searches start at the caret, which sits
// after a found match, so repeated calls step through the matches. Backward searches start at the
// selection's start, so the current match is not found again. Both directions wrap.
bool TfrmScriptEditor::FindNext(bool forward)
{
    const QString text = edFind->currentText();
    if (text.isEmpty())
        return false;
    fLastSearch = text;
    int line = 0, index = 0;
    edScript->getCursorPosition(&line, &index);
    if (!forward && edScript->hasSelectedText()) {
        int l1, i1, l2, i2;
        edScript->getSelection(&l1, &i1, &l2, &i2);
        line = l1;
        index = i1;
    }
    return edScript->findFirst(text, cbRegex->isChecked(), cbMatchCase->isChecked(), cbWords->isChecked(),
                               true, forward, line, index);
}

void TfrmScriptEditor::ReplaceCurrent()
{
    // The replacement is recorded even when nothing is replaced. With no selection, it first finds
    // the next match and stops if there is none. Otherwise the selection is replaced as it stands
    // and the next match is selected.
    const QString with = edReplaceWith->currentText();
    addToHistory(fReplaceHistory, with);
    if (!edScript->hasSelectedText() && !FindNext(true))
        return;
    edScript->replace(with);
    FindNext(true);
}

int TfrmScriptEditor::ReplaceAll()
{
    // Empty search text returns 0 and changes nothing. All replacements form one undo step, and
    // the return value is how many were made.
    const QString text = edFind->currentText(), with = edReplaceWith->currentText();
    if (text.isEmpty())
        return 0;
    addToHistory(fReplaceHistory, with);
    int count = 0;
    edScript->beginUndoAction();
    // Without wrapping, from the top: each match once, even when the
    // replacement contains the search text.
    bool found = edScript->findFirst(text, cbRegex->isChecked(), cbMatchCase->isChecked(),
                                     cbWords->isChecked(), false, true, 0, 0);
    // Searching "a" for "aa" in "aXa" gives "aaXaa" and a count of 2, since each findNext
    // continues after the text just inserted.
    while (found) {
        edScript->replace(with);
        ++count;
        found = edScript->findNext();
    }
    edScript->endUndoAction();
    return count;
}

void TfrmScriptEditor::addToHistory(QStringList& history, const QString& text)
{
    // Keeps the list newest first, without duplicates and at most 10 long. Using an entry again
    // moves it to the front, and an eleventh entry drops the oldest.
    if (text.isEmpty())
        return;
    history.removeAll(text);
    history.prepend(text);
    while (history.size() > 10)
        history.removeLast();
}

QList<THVTID> TfrmScriptEditor::scopeIDs(TFileSearchDialog::TScope scope) const
{
    QList<THVTID> ids;
    switch (scope) {
    case TFileSearchDialog::TScope::Current:
        ids << fScriptID;
        break;
    case TFileSearchDialog::TScope::Open:
        // Each script is listed once, even when two editors show it.
        for (TfrmScriptEditor* e : openEditors())
            if (!ids.contains(e->fScriptID))
                ids << e->fScriptID;
        break;
    case TFileSearchDialog::TScope::All:
        break; // an empty list: every script
    }
    return ids;
}

void TfrmScriptEditor::showSearchResults(const nlohmann::json& results, const QString& searchText,
                                         bool annotateRows)
{
    // Rows that are not objects are skipped, and missing fields default to 0 or empty. The stored
    // column is where searchText first appears in the line, ignoring case, or 0 when it does not
    // (indexOf gives -1). Annotation changes only the shown text, so the column refers to the
    // unannotated line.
    lvSearchResults->clear();
    THVTSOAPProxy* p = proxy();
    if (results.is_array())
        for (const nlohmann::json& r : results) {
            if (!r.is_object())
                continue;
            const int id = r.value("ObjectID", 0);
            const int line = r.value("LineNumber", 0);
            const QString content = QString::fromStdString(r.value("LineContent", std::string()));
            auto* item = new QTreeWidgetItem(lvSearchResults);
            item->setText(0, p ? p->GetLocation(THVTID(id)) : QString::number(id));
            item->setText(1, annotateRows ? annotate(content) : content);
            item->setText(2, QString::number(line));
            item->setData(0, Qt::UserRole, id);
            item->setData(1, Qt::UserRole,
                          std::max<qsizetype>(0, content.indexOf(searchText, 0, Qt::CaseInsensitive)));
            item->setData(2, Qt::UserRole, line);
        }
    lvSearchResults->resizeColumnToContents(0);
    tabOutput->show();
    tabOutput->setCurrentWidget(lvSearchResults);
}

void TfrmScriptEditor::FindInScripts()
{
    TFileSearchDialog dialog(false, fSearchHistory, fReplaceHistory, this);
    // A selection in the editor becomes the search text.
    if (edScript->hasSelectedText())
        dialog.SetSearchText(edScript->selectedText());
    if (ExecModal(dialog) != QDialog::Accepted)
        return;
    const QString text = dialog.SearchText();
    addToHistory(fSearchHistory, text);
    // The scope's IDs go to UC_FindInFiles on the utils module while the busy status shows. The
    // rows are annotated the same way as the editor text.
    nlohmann::json ids = nlohmann::json::array();
    for (THVTID id : scopeIDs(dialog.Scope()))
        ids.push_back(int(id));
    TStatusGuard busy;
    showSearchResults(UC_FindInFiles(CoreModuleIDs().UtilsControlID, ids, text), text, true);
}

void TfrmScriptEditor::ReplaceInScripts()
{
    // The dialog asks for confirmation itself before accepting.
    TFileSearchDialog dialog(true, fSearchHistory, fReplaceHistory, this);
    if (ExecModal(dialog) != QDialog::Accepted)
        return;
    const QString text = dialog.SearchText(), with = dialog.ReplaceText();
    addToHistory(fSearchHistory, text);
    addToHistory(fReplaceHistory, with);
    nlohmann::json ids = nlohmann::json::array();
    for (THVTID id : scopeIDs(dialog.Scope()))
        ids.push_back(int(id));
    nlohmann::json results;
    {
        // The busy status lasts only for the server call, not while results are shown or editors
        // reload.
        TStatusGuard busy;
        results = UC_ReplaceInFiles(CoreModuleIDs().UtilsControlID, ids, text, with);
    }
    // The column of each row is looked up for the replacement text, and rows are not annotated.
    showSearchResults(results, with, false);
    // Every open editor of a changed script shows the new text.
    QList<THVTID> changed;
    // Collects each changed ID once. LoadScript replaces an editor's text, unsaved edits included.
    for (const nlohmann::json& r : results)
        if (r.is_object() && !changed.contains(THVTID(r.value("ObjectID", 0))))
            changed << THVTID(r.value("ObjectID", 0));
    for (TfrmScriptEditor* e : openEditors())
        if (changed.contains(e->fScriptID))
            e->LoadScript();
}

// ---- events of the script ----

void TfrmScriptEditor::FillEvents()
{
    // Rebuilds the list from the server's event list, keeping only events whose parent is this
    // script, and restores the current item by ID. fEventsDay records the day of filling for
    // RepaintEvents. With no connection the list is left empty.
    const QListWidgetItem* current = lvEvents->currentItem();
    const int currentID = current ? current->data(Qt::UserRole).toInt() : -1;
    lvEvents->clear();
    fListedEvents.clear();
    fEventsDay = QDate::currentDate();
    THVTSOAPProxy* p = proxy();
    if (!p)
        return;
    // Sorting happens in type order, then sub, then text ignoring case. id goes to UserRole and
    // active to UserRole+1.
    struct TRow
    {
        THVTID id;
        int type;
        int sub;
        QString text;
        bool active;
    };
    std::vector<TRow> rows;
    const QDateTime now = QDateTime::currentDateTime();
    for (THVTID id : p->GetEventList()) {
        const THVTObject* o = p->GetObject(id);
        const THVTEvent* e = p->GetEvent(id);
        if (!o || !e || o->ParentID != fScriptID)
            continue;
        QString text;
        int sub = 0;
        // A trigger row names the variable's location, or "(no variable)" when the object is
        // unknown. Limit and value triggers add the value in brackets, or three question marks
        // when it is not valid.
        if (e->EventType == etTrigger) {
            text = p->GetObject(e->TriggerVariableID) ? p->GetLocation(e->TriggerVariableID)
                                                      : tr("(no variable)");
            if (e->TriggerType == evtOnLimitExceed || e->TriggerType == evtOnLimitDrop ||
                e->TriggerType == evtOnValue)
                text += e->TriggerValue.isValid()
                            ? QStringLiteral(" (") + e->TriggerValue.toString() + QLatin1Char(')')
                            : QStringLiteral(" (\?\?\?)");
            sub = e->TriggerType;
        } else {
            text = GetEventDescription(*e, QString());
            // For cyclic events sub = date type * 16 + time type, so date type 2 with time type 3
            // gives 35 and sorts after every date type 1. This orders by date type first while
            // time types stay under 16.
            sub = e->EventType == etCyclic ? int(e->CyclicDateType) * 16 + int(e->CyclicTimeType) : 0;
            // The second line gives the next run relative to now; because this wording depends on
            // the day, RepaintEvents refills the list.
            text += QLatin1Char('\n') + NextRunText(e->NextRun, now);
        }
        rows.push_back({id, int(e->EventType), sub, text, e->EventActive});
    }
    std::sort(rows.begin(), rows.end(), [](const TRow& a, const TRow& b) {
        if (a.type != b.type)
            return a.type < b.type;
        if (a.sub != b.sub)
            return a.sub < b.sub;
        return a.text.compare(b.text, Qt::CaseInsensitive) < 0;
    });
    for (const TRow& r : rows) {
        auto* item = new QListWidgetItem(r.text, lvEvents);
        item->setData(Qt::UserRole, int(r.id));
        item->setData(Qt::UserRole + 1, r.active);
        fListedEvents << r.id;
        // Reselects, by ID, the item that was current before the clear.
        if (int(r.id) == currentID)
            lvEvents->setCurrentItem(item);
    }
    RepaintEvents();
}

bool TfrmScriptEditor::IsEventHighlighted(THVTID id) const
{
    const auto it = fEventChangedAt.constFind(id);
    // True for kEventHighlightMs after highlightEvent, measured by fClock; an ID that was never
    // highlighted gives false.
    return it != fEventChangedAt.constEnd() && fClock() - *it < kEventHighlightMs;
}

void TfrmScriptEditor::highlightEvent(THVTID id)
{
    fEventChangedAt.insert(id, fClock());
}

void TfrmScriptEditor::RepaintEvents()
{
    // A list filled yesterday says "Today" about the wrong day.
    if (fEventsDay.isValid() && fEventsDay != QDate::currentDate()) {
        // FillEvents sets fEventsDay to today and ends with RepaintEvents, so the list is refilled
        // only once.
        FillEvents();
        return;
    }
    for (auto it = fEventChangedAt.begin(); it != fEventChangedAt.end();)
        it = IsEventHighlighted(it.key()) ? std::next(it) : fEventChangedAt.erase(it);
    // Fixed backgrounds take a fixed dark text, whatever the theme.
    static const QColor changed(0x90, 0xee, 0x90), inactive(0xc0, 0xc0, 0xc0);
    // Highlighted rows are light green and inactive rows grey, with the highlight winning over
    // inactive. All other rows go back to the theme's colours.
    for (int row = 0; row < lvEvents->count(); ++row) {
        QListWidgetItem* item = lvEvents->item(row);
        const THVTID id = THVTID(item->data(Qt::UserRole).toInt());
        const bool highlighted = fEventChangedAt.contains(id);
        const bool active = item->data(Qt::UserRole + 1).toBool();
        if (highlighted || !active) {
            item->setBackground(highlighted ? changed : inactive);
            item->setForeground(QColor(Qt::black));
        } else {
            item->setBackground(QBrush());
            item->setForeground(QBrush());
        }
    }
}

void TfrmScriptEditor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The timer runs only while the view is visible. A hidden editor does no repainting and
    // catches up on a day change when shown again.
    tmrEvents->start();
}

void TfrmScriptEditor::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    tmrEvents->stop();
}

void TfrmScriptEditor::showEventMenu(const QPoint& pos)
{
    // The clicked item becomes current for Edit and Delete, which are shown only when the click
    // hit an item.
    QListWidgetItem* item = lvEvents->itemAt(pos);
    if (item)
        lvEvents->setCurrentItem(item);
    actEditEvent->setVisible(item != nullptr);
    actDeleteEvent->setVisible(item != nullptr);
    QMenu menu(this);
    menu.addAction(actAddEvent);
    menu.addAction(actEditEvent);
    menu.addAction(actDeleteEvent);
    menu.exec(lvEvents->viewport()->mapToGlobal(pos));
}

void TfrmScriptEditor::AddEvent()
{
    // Opens the add-event view for a trigger event under this script.
    if (IMainInterface* main = MainInterface())
        main->CreateAddEventView(etTrigger, fScriptID, false);
}

void TfrmScriptEditor::EditEvent()
{
    QListWidgetItem* item = lvEvents->currentItem();
    // Does nothing without a current item or main interface.
    if (item)
        if (IMainInterface* main = MainInterface())
            main->CreateEditEventView(THVTID(item->data(Qt::UserRole).toInt()));
}

void TfrmScriptEditor::DeleteEvent()
{
    QListWidgetItem* item = lvEvents->currentItem();
    if (!item)
        return;
    // The prompt names only the row's first line, without its next-run line. The list is not
    // changed here; MessageSink refills it on OM_UNREGISTER or EM_DELETE for a listed ID.
    if (MessageDlg(tr("Delete the event \"%1\"?").arg(item->text().section(QLatin1Char('\n'), 0, 0)),
                   TMsgDlgType::Confirmation, QMessageBox::Yes | QMessageBox::No, this, QMessageBox::No,
                   QMessageBox::No) != QMessageBox::Yes)
        return;
    HVT_DeleteEvent(item->data(Qt::UserRole).toInt());
}

// ---- code, references, settings ----

void TfrmScriptEditor::AddCode()
{
    // Cancelling, or an empty code, ends without change.
    TfrmAddCommand dialog(this);
    if (ExecModal(dialog) != QDialog::Accepted || dialog.GetCode().isEmpty())
        return;
    // At the caret, over the selection as a paste would be; the user's
    // clipboard is left alone.
    edScript->replaceSelectedText(dialog.GetCode());
    edScript->setFocus();
}

void TfrmScriptEditor::SearchReferences()
{
    int line = 0, index = 0;
    edScript->getCursorPosition(&line, &index);
    // Takes the object ID at or near the caret column on the caret's line; a value below 0 means
    // none was found.
    const int id = ObjectIDNearColumn(edScript->text(line), index);
    if (id < 0) {
        MessageDlg(tr("No valid objectID was selected!"), TMsgDlgType::Information, QMessageBox::Ok, this);
        return;
    }
    const auto& search = TMainExtensions::instance().SearchReferences;
    // The search is supplied through TMainExtensions and may be absent.
    if (!search) {
        MessageDlg(tr("This function is not available in this build."), TMsgDlgType::Information,
                   QMessageBox::Ok, this);
        return;
    }
    int refLine = 0;
    const THVTID picked = search(this, THVTID(id), refLine);
    IMainInterface* main = MainInterface();
    THVTSOAPProxy* p = proxy();
    // A picked ID of 0, an object the server does not know, or a missing main interface ends
    // without a message.
    const THVTObject* o = p && picked != 0 ? p->GetObject(picked) : nullptr;
    if (!main || !o)
        return;
    // A picked reference opens where it is: a script at its line.
    if (o->ObjectType == otScript)
        main->CreateEditScriptView(picked, refLine, 0);
    else
        main->CreateEditObjectView(picked);
}

void TfrmScriptEditor::EditSettings()
{
    TfrmScriptEditorSettings dialog(fSettings, this);
    if (ExecModal(dialog) != QDialog::Accepted)
        return;
    // The settings are stored, then applied to every open editor, this one included.
    const TScriptEditorSettings settings = dialog.Settings();
    settings.Store();
    for (TfrmScriptEditor* e : openEditors())
        e->ApplySettings(settings);
}

void TfrmScriptEditor::ApplySettings(const TScriptEditorSettings& settings)
{
    fSettings = settings;
    // The annotation mode shows with the next load of a script.
    fAnnotateObjectIDs = settings.AnnotateObjectIDs;
    // TabWidth sets both the tab width and the indentation width.
    edScript->setTabWidth(settings.TabWidth);
    edScript->setIndentationWidth(settings.TabWidth);
    edScript->SetShowLineNumbers(settings.ShowLineNumbers);
    edScript->setWhitespaceVisible(settings.ShowSpecialChars);
}

// ---- messages and status ----

void TfrmScriptEditor::MessageSink(const THVTMessage& Msg)
{
    // For this script: SM_BROKEN sets the broken label, and SE_UPDATE invalidates the function
    // cache so the next completion refreshes it. SE_EXECUTE fills the run status from Data[3],
    // seconds since the epoch, and Data[1], the run time in ms.
    switch (Msg.Message) {
    case SM_BROKEN:
        if (Msg.SenderID == fScriptID)
            lblBroken->setVisible(Msg.Data.value(0).toBool());
        break;
    case SE_UPDATE:
        if (Msg.SenderID == fScriptID)
            TFunctionCache::instance().Invalidate();
        break;
    case SE_EXECUTE:
        if (Msg.SenderID == fScriptID) {
            lblLastExecuted->setText(tr("Last Executed:") + QLatin1Char(' ') +
                                     QDateTime::fromSecsSinceEpoch(Msg.Data.value(3).toLongLong())
                                         .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            lblRunTime->setText(tr("Run Time:") + QLatin1Char(' ') + Msg.Data.value(1).toString() +
                                QStringLiteral(" ms"));
        }
        break;
    case OM_CHANGEPARENT: {
        // Data[0] is the new parent. An event moved here that the server knows as an event is
        // highlighted and listed; a listed event moved elsewhere is dropped by the refill.
        const bool listed = fListedEvents.contains(Msg.SenderID);
        const bool here = Msg.Data.value(0).toInt() == int(fScriptID);
        THVTSOAPProxy* p = proxy();
        if (here && !listed && p && p->GetEvent(Msg.SenderID)) {
            highlightEvent(Msg.SenderID);
            FillEvents();
        } else if (listed && !here) {
            FillEvents();
        }
        break;
    }
    case OM_UNREGISTER:
    case EM_DELETE:
        // Only events already listed cause a refill.
        if (fListedEvents.contains(Msg.SenderID))
            FillEvents();
        break;
    default:
        // An update and every change up to the cyclic times: highlighted,
        // and filled again for its text and place.
        if (Msg.Message >= EM_UPDATE && Msg.Message <= EM_CHANGECYCLICTIMETO &&
            fListedEvents.contains(Msg.SenderID)) {
            highlightEvent(Msg.SenderID);
            FillEvents();
        }
        break;
    }
}

void TfrmScriptEditor::updateActions()
{
    // Called after modification changes, loads, saves and imports.
    actSave->setEnabled(edScript->isModified());
    lblModified->setText(edScript->isModified() ? tr("Modified") : QString());
}

void TfrmScriptEditor::updateStatus()
{
    int line = 0, index = 0;
    edScript->getCursorPosition(&line, &index);
    lblCaret->setText(QString::asprintf(" %6d:%3d ", line + 1, index + 1));
    lblMode->setText(edScript->isReadOnly()      ? tr("ReadOnly")
                     : edScript->overwriteMode() ? tr("Overwrite")
                                                 : tr("Insert"));
}

QWidget* CreateScriptEditorView(THVTID scriptID, int line, int column)
{
    // A view whose OpenObject throws is deleted before the exception goes on, so the caller gets
    // either a loaded view or the exception. GotoPosition runs after the load, when the text
    // exists.
    auto* view = new TfrmScriptEditor;
    try {
        view->OpenObject(scriptID);
    } catch (...) {
        delete view;
        throw;
    }
    view->GotoPosition(line, column);
    return view;
}
