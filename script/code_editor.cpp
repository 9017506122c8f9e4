/*
 * Hosts a script editor that uses a code-editing engine loaded from a separate program module when
 * there is one, and a plain text box otherwise. Both sit behind ICodeEditorBackend. TCodeEditor
 * owns one backend, puts its widget in its own layout, and passes each public call straight to it.
 * The backend reports edits, modification and cursor moves through callbacks that the editor turns
 * into its own signals. It asks the editor for completion entries, which come from the server
 * function cache unless another provider is set.
 */
#include "script/code_editor.h"

#include "script/code_editor_backend.h"
#include "script/function_cache.h"
#include "viewkit/message_dlg.h"
#include "viewkit/platform.h"

#include <QContextMenuEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

// Loaded with the first editor, once.
TCreateCodeEditor codeEditorModule()
{
    // The static resolves the symbol a single time, and every later editor reuses the result. A
    // null result makes the constructor fall back to TPlainBackend.
    static const auto create =
        reinterpret_cast<TCreateCodeEditor>(ProgramModuleSymbol(kCodeEditorModule, kCreateCodeEditorSymbol));
    return create;
}

// Without the module: a plain text box that keeps the text, undo and the
// clipboard; the engine's extras (search marks, error lines, completion)
// do nothing.
class TPlainBackend : public ICodeEditorBackend
{
public:
    // Each callback is copied into its own lambda and checked there, so a callback left empty is
    // never called. The connections use fEdit as context, so they end with the widget.
    TPlainBackend(QWidget* parent, TCallbacks callbacks) : fEdit(new QPlainTextEdit(parent))
    {
        fEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
        QObject::connect(fEdit, &QPlainTextEdit::textChanged, fEdit, [c = callbacks.TextChanged] {
            if (c)
                c();
        });
        QObject::connect(fEdit, &QPlainTextEdit::modificationChanged, fEdit,
                         [c = callbacks.ModificationChanged](bool modified) {
                             if (c)
                                 c(modified);
                         });
        // Captures this to read the new position from the cursor, then reports it as line and
        // column.
        QObject::connect(fEdit, &QPlainTextEdit::cursorPositionChanged, fEdit,
                         [this, c = callbacks.CursorPositionChanged] {
                             int line = 0, index = 0;
                             GetCursorPosition(&line, &index);
                             if (c)
                                 c(line, index);
                         });
    }

    QWidget* Widget() override { return fEdit; }
    QString Text() const override { return fEdit->toPlainText(); }
    // A line number past the end gives an invalid block, whose text is empty.
    QString LineText(int line) const override { return fEdit->document()->findBlockByNumber(line).text(); }
    void SetText(const QString& text) override { fEdit->setPlainText(text); }
    void Insert(const QString& text) override { fEdit->insertPlainText(text); }
    // Inserts through a separate cursor at the document end, so the user's cursor and selection do
    // not move.
    void Append(const QString& text) override
    {
        QTextCursor end(fEdit->document());
        end.movePosition(QTextCursor::End);
        end.insertText(text);
    }
    int Lines() const override { return fEdit->blockCount(); }
    bool IsModified() const override { return fEdit->document()->isModified(); }
    void SetModified(bool modified) override { fEdit->document()->setModified(modified); }
    bool IsReadOnly() const override { return fEdit->isReadOnly(); }
    void SetReadOnly(bool readOnly) override { fEdit->setReadOnly(readOnly); }
    bool OverwriteMode() const override { return fEdit->overwriteMode(); }
    // The line is the block number and the index is the character offset inside that block, both
    // counted from 0.
    void GetCursorPosition(int* line, int* index) const override
    {
        const QTextCursor cursor = fEdit->textCursor();
        *line = cursor.blockNumber();
        *index = cursor.positionInBlock();
    }
    void SetCursorPosition(int line, int index) override
    {
        QTextCursor cursor(fEdit->document()->findBlockByNumber(line));
        cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, index);
        fEdit->setTextCursor(cursor);
    }
    bool HasSelectedText() const override { return fEdit->textCursor().hasSelection(); }
    QString SelectedText() const override { return fEdit->textCursor().selectedText(); }
    void GetSelection(int* lineFrom, int* indexFrom, int* lineTo, int* indexTo) const override
    {
        const QTextCursor cursor = fEdit->textCursor();
        const QTextBlock from = fEdit->document()->findBlock(cursor.selectionStart());
        const QTextBlock to = fEdit->document()->findBlock(cursor.selectionEnd());
        *lineFrom = from.blockNumber();
        *indexFrom = cursor.selectionStart() - from.position();
        *lineTo = to.blockNumber();
        *indexTo = cursor.selectionEnd() - to.position();
    }
    // Moving the cursor to the start is how a false argument drops the selection.
    void SelectAll(bool select) override
    {
        if (select)
            fEdit->selectAll();
        else
            fEdit->moveCursor(QTextCursor::Start);
    }
    void ReplaceSelectedText(const QString& text) override { fEdit->insertPlainText(text); }
    // Search, replace, scrolling, margin, whitespace, completion, error-line and match-highlight
    // calls have no plain-text counterpart. Here they do nothing or return false, 0 or an empty
    // list.
    bool FindFirst(const QString&, bool, bool, bool, bool, bool, int, int) override { return false; }
    bool FindNext() override { return false; }
    void Replace(const QString&) override {}
    int FirstVisibleLine() const override { return 0; }
    void SetFirstVisibleLine(int) override {}
    // The line is ignored; only the cursor's own line is scrolled into view.
    void EnsureLineVisible(int) override { fEdit->ensureCursorVisible(); }
    int TabWidth() const override { return fTabWidth; }
    void SetTabWidth(int width) override { fTabWidth = width; }
    void SetIndentationWidth(int) override {}
    bool WhitespaceVisible() const override { return false; }
    void SetWhitespaceVisible(bool) override {}
    int MarginWidth(int) const override { return 0; }
    void SetShowLineNumbers(bool) override {}
    void Undo() override { fEdit->undo(); }
    void Redo() override { fEdit->redo(); }
    void Cut() override { fEdit->cut(); }
    void Copy() override { fEdit->copy(); }
    void Paste() override { fEdit->paste(); }
    void BeginUndoAction() override { fEdit->textCursor().beginEditBlock(); }
    void EndUndoAction() override { fEdit->textCursor().endEditBlock(); }
    void ShowCompletion() override {}
    void CancelList() override {}
    void SetErrorLine(int) override {}
    void ClearErrorLines() override {}
    QList<int> ErrorLines() const override { return {}; }
    int HighlightMatches(const QString&, bool, bool, bool) override { return 0; }
    void ClearMatchHighlights() override {}
    QList<QPair<int, int>> MatchHighlights() const override { return {}; }
    // Escapes both the title and the text, so "<a>" in a script is written as "&lt;a&gt;" inside
    // the pre block.
    QString ToHTML(const QString& title) override
    {
        return QStringLiteral(
                   "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title></head>\n"
                   "<body><pre>%2</pre></body></html>\n")
            .arg(title.toHtmlEscaped(), Text().toHtmlEscaped());
    }

private:
    QPlainTextEdit* fEdit; // owned by its parent widget
    int fTabWidth = 4;
};

} // namespace

// The callbacks are built before the backend so that it can report from the moment it exists. Each
// one forwards to the matching signal of this widget.
TCodeEditor::TCodeEditor(QWidget* parent, TMode mode) : QWidget(parent)
{
    // The server's functions are fetched when the list first opens (and
    // again after the cache was invalidated).
    fProvider = [] {
        TFunctionCache& cache = TFunctionCache::instance();
        cache.Refresh();
        return cache.CompletionList();
    };
    ICodeEditorBackend::TCallbacks callbacks;
    // If the provider throws, Guarded takes the error and entries stays empty, so the engine
    // receives an empty list.
    callbacks.Completions = [this] {
        QStringList entries;
        if (fProvider)
            Guarded([&] { entries = fProvider(); }, this);
        return entries;
    };
    callbacks.TextChanged = [this] { emit textChanged(); };
    callbacks.ModificationChanged = [this](bool modified) { emit modificationChanged(modified); };
    callbacks.CursorPositionChanged = [this](int line, int index) {
        emit cursorPositionChanged(line, index);
    };
    // A null create pointer, or a factory that returns null, leaves fBackend empty and falls
    // through to the plain backend. The bool tells the factory whether the editor is in PHP-page
    // mode.
    if (const TCreateCodeEditor create = codeEditorModule())
        fBackend.reset(create(this, mode == TMode::PHPPage, callbacks));
    if (!fBackend)
        fBackend = std::make_unique<TPlainBackend>(this, callbacks);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fBackend->Widget());
    // Focus given to this widget moves on to the backend's widget.
    setFocusProxy(fBackend->Widget());
    // The engine's widget gets the clicks: with a custom context menu set on
    // this widget, the request is passed on in this widget's coordinates.
    fBackend->Widget()->installEventFilter(this);
}

// Handles only context-menu events from the backend's widget and passes every other event to
// QWidget.
bool TCodeEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ContextMenu || watched != fBackend->Widget())
        return QWidget::eventFilter(watched, event);
    switch (contextMenuPolicy()) {
    case Qt::CustomContextMenu:
        emit customContextMenuRequested(
            fBackend->Widget()->mapTo(this, static_cast<QContextMenuEvent*>(event)->pos()));
        return true;
    case Qt::NoContextMenu:
    case Qt::PreventContextMenu:
        return true;
    default:
        // DefaultContextMenu and ActionsContextMenu fall through here.
        return false; // the engine's own menu
    }
}

// fBackend is a member and is destroyed before ~QWidget deletes the children. If the child were
// left for Qt, its callbacks could reach a freed backend.
TCodeEditor::~TCodeEditor()
{
    // The engine's widget goes first, while the backend it reports to lives.
    delete fBackend->Widget();
}

QWidget* TCodeEditor::EditorWidget() const
{
    return fBackend->Widget();
}

// Replaces the default cache provider. An empty provider makes completion return no entries.
void TCodeEditor::SetCompletionProvider(TCompletionProvider provider)
{
    fProvider = std::move(provider);
}

void TCodeEditor::ShowCompletion()
{
    fBackend->ShowCompletion();
}

void TCodeEditor::cancelList()
{
    fBackend->CancelList();
}

void TCodeEditor::SetErrorLine(int line)
{
    fBackend->SetErrorLine(line);
}

void TCodeEditor::ClearErrorLines()
{
    fBackend->ClearErrorLines();
}

QList<int> TCodeEditor::ErrorLines() const
{
    return fBackend->ErrorLines();
}

// The flag is stored here as well as passed to the backend.
void TCodeEditor::SetShowLineNumbers(bool show)
{
    fShowLineNumbers = show;
    fBackend->SetShowLineNumbers(show);
}

int TCodeEditor::marginWidth(int margin) const
{
    return fBackend->MarginWidth(margin);
}

int TCodeEditor::HighlightMatches(const QString& text, bool regex, bool caseSensitive, bool wholeWords)
{
    return fBackend->HighlightMatches(text, regex, caseSensitive, wholeWords);
}

void TCodeEditor::ClearMatchHighlights()
{
    fBackend->ClearMatchHighlights();
}

QList<QPair<int, int>> TCodeEditor::MatchHighlights() const
{
    return fBackend->MatchHighlights();
}

QString TCodeEditor::ToHTML(const QString& title) const
{
    return fBackend->ToHTML(title);
}

// These accessors and the methods below pass straight to the backend. With TPlainBackend the
// search, scroll and whitespace calls do nothing or return false or 0.
QString TCodeEditor::text() const
{
    return fBackend->Text();
}
QString TCodeEditor::text(int line) const
{
    return fBackend->LineText(line);
}
void TCodeEditor::setText(const QString& text)
{
    fBackend->SetText(text);
}
void TCodeEditor::insert(const QString& text)
{
    fBackend->Insert(text);
}

void TCodeEditor::append(const QString& text)
{
    fBackend->Append(text);
}
int TCodeEditor::lines() const
{
    return fBackend->Lines();
}
bool TCodeEditor::isModified() const
{
    return fBackend->IsModified();
}
void TCodeEditor::setModified(bool modified)
{
    fBackend->SetModified(modified);
}
bool TCodeEditor::isReadOnly() const
{
    return fBackend->IsReadOnly();
}
void TCodeEditor::setReadOnly(bool readOnly)
{
    fBackend->SetReadOnly(readOnly);
}
bool TCodeEditor::overwriteMode() const
{
    return fBackend->OverwriteMode();
}
void TCodeEditor::getCursorPosition(int* line, int* index) const
{
    fBackend->GetCursorPosition(line, index);
}
void TCodeEditor::setCursorPosition(int line, int index)
{
    fBackend->SetCursorPosition(line, index);
}
bool TCodeEditor::hasSelectedText() const
{
    return fBackend->HasSelectedText();
}
QString TCodeEditor::selectedText() const
{
    return fBackend->SelectedText();
}
void TCodeEditor::getSelection(int* lineFrom, int* indexFrom, int* lineTo, int* indexTo) const
{
    fBackend->GetSelection(lineFrom, indexFrom, lineTo, indexTo);
}
void TCodeEditor::selectAll(bool select)
{
    fBackend->SelectAll(select);
}
void TCodeEditor::replaceSelectedText(const QString& text)
{
    fBackend->ReplaceSelectedText(text);
}
// The arguments go to the backend in the same order, with the start line and index last.
bool TCodeEditor::findFirst(const QString& expression, bool regex, bool caseSensitive, bool wholeWords,
                            bool wrap, bool forward, int line, int index)
{
    return fBackend->FindFirst(expression, regex, caseSensitive, wholeWords, wrap, forward, line, index);
}
bool TCodeEditor::findNext()
{
    return fBackend->FindNext();
}
void TCodeEditor::replace(const QString& with)
{
    fBackend->Replace(with);
}
int TCodeEditor::firstVisibleLine() const
{
    return fBackend->FirstVisibleLine();
}
void TCodeEditor::setFirstVisibleLine(int line)
{
    fBackend->SetFirstVisibleLine(line);
}
void TCodeEditor::ensureLineVisible(int line)
{
    fBackend->EnsureLineVisible(line);
}
int TCodeEditor::tabWidth() const
{
    return fBackend->TabWidth();
}
void TCodeEditor::setTabWidth(int width)
{
    fBackend->SetTabWidth(width);
}
// Only the loaded engine acts on the indentation width.
void TCodeEditor::setIndentationWidth(int width)
{
    fBackend->SetIndentationWidth(width);
}
bool TCodeEditor::whitespaceVisible() const
{
    return fBackend->WhitespaceVisible();
}
void TCodeEditor::setWhitespaceVisible(bool visible)
{
    fBackend->SetWhitespaceVisible(visible);
}
// Undo, redo and the clipboard calls go to the backend's own history and the system clipboard.
void TCodeEditor::undo()
{
    fBackend->Undo();
}
void TCodeEditor::redo()
{
    fBackend->Redo();
}
void TCodeEditor::cut()
{
    fBackend->Cut();
}
void TCodeEditor::copy()
{
    fBackend->Copy();
}
void TCodeEditor::paste()
{
    fBackend->Paste();
}
// The backend decides what groups the edits made between beginUndoAction and endUndoAction.
void TCodeEditor::beginUndoAction()
{
    fBackend->BeginUndoAction();
}
void TCodeEditor::endUndoAction()
{
    fBackend->EndUndoAction();
}
