// The script editor: a docked view over one script of the server. It loads
// and saves the text, runs the script on a thread of its own and shows the
// output (plain, as HTML, with error locations turned into script
// locations), searches and replaces in the text and across scripts, renames
// the script, exports it as HTML and lists the events of the script.
#pragma once

#include "core/hvt_types.h"
#include "script/script_editor_settings.h"
#include "script/script_output.h"
#include "script/start_script_thread.h"
#include "viewkit/view_interfaces.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>

#include <QDate>
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QTextBrowser>
#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;
class QTimer;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TCodeEditor;

// Script output rendered as HTML. The output is untrusted: nothing it
// refers to is loaded (no remote or local resources), and a link opens in
// the browser only when clicked and only for http and https.
class TScriptOutputBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    explicit TScriptOutputBrowser(QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;
    static bool IsOpenableLink(const QUrl& url);
};

// "Search in scripts" and, with replacing, "Replace in scripts". Histories
// are kept by the editor and shared between both.
class TFileSearchDialog : public QDialog
{
    Q_OBJECT
public:
    enum class TScope
    {
        Current,
        Open,
        All
    };
    TFileSearchDialog(bool replacing, const QStringList& searchHistory, const QStringList& replaceHistory,
                      QWidget* parent = nullptr);

    QString SearchText() const;
    QString ReplaceText() const;
    TScope Scope() const;
    void SetSearchText(const QString& text);
    void SetReplaceText(const QString& text);
    void SetScope(TScope scope);

    void accept() override; // replacing: asks first, stays open on No

    QComboBox* edSearch;
    QComboBox* edReplace = nullptr;
    QRadioButton* rbCurrent;
    QRadioButton* rbOpen;
    QRadioButton* rbAll;

private:
    bool fReplacing;
};

class TfrmScriptEditor : public QWidget, public IObjectWindow, public ISavableWindow
{
    Q_OBJECT
public:
    explicit TfrmScriptEditor(QWidget* parent = nullptr);
    ~TfrmScriptEditor() override;

    // IObjectWindow
    void OpenObject(THVTID ID) override;
    THVTID GetObjectID() override { return fScriptID; }
    THVTObjectType GetObjectType() override { return otScript; }
    void MessageSink(const THVTMessage& Msg) override;
    // ISavableWindow
    bool IsModified() override;
    void SaveChanges() override;

    // Reloads the text from the server (annotated as the settings say).
    void LoadScript();
    // Moves the caret to a 1-based line and a 0-based column.
    void GotoPosition(int line, int column);

    // The commands (each raises on server errors; the actions run guarded).
    void Save();
    void Execute();
    void Rename();
    void ExportToHTML();
    void CopyScriptID();
    void SelectObject();
    void ImportFile();
    void ShowFind(bool replacing);
    void CloseFind();
    bool FindNext(bool forward);
    void ReplaceCurrent();
    int ReplaceAll();
    void FindInScripts();
    void ReplaceInScripts();
    void AddEvent();
    void EditEvent();
    void DeleteEvent();
    void FillEvents();
    void AddCode();
    void SearchReferences();
    void EditSettings();

    // The editor settings in force (tab width, margin, blanks, annotation).
    void ApplySettings(const TScriptEditorSettings& settings);
    const TScriptEditorSettings& Settings() const { return fSettings; }

    // Events changed this recently are highlighted in the events list.
    static constexpr qint64 kEventHighlightMs = 500;
    // Paints the events list's highlights as they stand now (the view's
    // timer does this every 500 ms while it is shown).
    void RepaintEvents();
    bool IsEventHighlighted(THVTID id) const;
    // Milliseconds of a monotonic clock; tests pass their own.
    void SetClock(std::function<qint64()> clock) { fClock = std::move(clock); }

    bool Running() const { return fScriptThread != nullptr; }
    QString Output() const { return fPHPResult; }
    TCodeEditor* Editor() const { return edScript; }
    QTreeWidget* SearchResults() const { return lvSearchResults; }
    QListWidget* Events() const { return lvEvents; }
    QTabWidget* OutputTabs() const { return tabOutput; }
    QPlainTextEdit* PlainOutput() const { return memPlain; }
    TScriptOutputBrowser* HtmlOutput() const { return htmlOutput; }
    const QStringList& SearchHistory() const { return fSearchHistory; }

    // Every open script editor, for "open scripts" and reloading after a
    // replace.
    static QList<TfrmScriptEditor*> OpenEditors();

    QToolBar* tbMain;
    QAction* actSave;
    QAction* actImport;
    QAction* actRename;
    QAction* actUndo;
    QAction* actRedo;
    QAction* actExport;
    QAction* actCopyID;
    QAction* actAddEvent;
    QAction* actEvents;
    QAction* actExecute;
    QAction* actFind;
    QAction* actFindNext;
    QAction* actFindPrevious;
    QAction* actReplace;
    QAction* actFindInScripts;
    QAction* actReplaceInScripts;
    QAction* actSelectObject;
    QAction* actFunctionList;
    QAction* actEditEvent;
    QAction* actDeleteEvent;
    QAction* actAddCode;
    QAction* actSettings;
    QAction* actSearchReferences;

    QWidget* pnlSearch;
    QComboBox* edFind;
    QCheckBox* cbMatchCase;
    QCheckBox* cbRegex;
    QCheckBox* cbWords;
    QWidget* pnlReplace;
    QComboBox* edReplaceWith;
    QCheckBox* cbFilterHTML;

signals:
    // A run ended and its output is shown.
    void ExecutionFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void runFinished(const QString& result);
    void showOutput();
    void renderPlain();
    void updateStatus();
    void updateActions();
    void showEventMenu(const QPoint& pos);
    void showSearchResults(const nlohmann::json& results, const QString& searchText, bool annotate);
    QList<THVTID> scopeIDs(TFileSearchDialog::TScope scope) const;
    QString annotate(const QString& text) const;
    void highlightEvent(THVTID id);
    void updateMatchHighlights();
    static void addToHistory(QStringList& history, const QString& text);

    THVTID fScriptID = 0;
    QPointer<THVTStartScriptThread> fScriptThread;
    QString fPHPResult;
    hvt::script::TAnnotate fAnnotateObjectIDs = hvt::script::TAnnotate::OnlyUsed;
    TScriptEditorSettings fSettings;
    QHash<THVTID, qint64> fEventChangedAt; // clock time of an event's last change
    QList<THVTID> fListedEvents;
    QDate fEventsDay; // the day "Today" in the events list refers to
    std::function<qint64()> fClock;
    QTimer* tmrEvents;
    QTimer* tmrMatches;
    int fSearchStartLine = 0;
    int fSearchStartIndex = 0;
    QString fLastSearch;
    QStringList fSearchHistory;
    QString fLastReplace;
    QStringList fReplaceHistory;

    TCodeEditor* edScript;
    QLabel* lblBroken;
    QListWidget* lvEvents;
    QTabWidget* tabOutput;
    QPlainTextEdit* memPlain;
    TScriptOutputBrowser* htmlOutput;
    QTreeWidget* lvSearchResults;
    QLabel* pnlExecuting;
    QTimer* tmrNotice;
    QLabel* lblCaret;
    QLabel* lblModified;
    QLabel* lblMode;
    QLabel* lblLastExecuted;
    QLabel* lblRunTime;
};

// The view's factory for the main window.
QWidget* CreateScriptEditorView(THVTID scriptID, int line, int column);
