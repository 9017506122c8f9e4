// halvetra-code-editor.so: the code editor's engine, TScintillaEditor behind
// the ICodeEditorBackend interface.
#include "script/code_editor_backend.h"
#include "script/scintilla_editor.h"

namespace {

// Adapts TScintillaEditor to ICodeEditorBackend. Each interface method forwards to the editor's
// call of the same meaning; only whitespace visibility is translated between a bool and
// QsciScintilla's enumeration.
class TScintillaBackend : public ICodeEditorBackend
{
public:
    // The editor takes the caller's parent, so that widget decides its lifetime. The callbacks are
    // moved into fCallbacks, and the lambdas below read them from there through this.
    TScintillaBackend(QWidget* parent, bool phpPage, TCallbacks callbacks)
        : fEditor(new TScintillaEditor(parent, phpPage)), fCallbacks(std::move(callbacks))
    {
        // The provider is copied into the editor, which calls it each time its list opens, without
        // going through the backend.
        fEditor->SetCompletionProvider(fCallbacks.Completions);
        // Using fEditor as the context object ties each connection to the editor's lifetime. Each
        // callback may be empty and is then skipped, because calling an empty std::function throws
        // std::bad_function_call.
        QObject::connect(fEditor, &QsciScintilla::textChanged, fEditor, [this] {
            if (fCallbacks.TextChanged)
                fCallbacks.TextChanged();
        });
        QObject::connect(fEditor, &QsciScintilla::modificationChanged, fEditor, [this](bool modified) {
            if (fCallbacks.ModificationChanged)
                fCallbacks.ModificationChanged(modified);
        });
        QObject::connect(fEditor, &QsciScintilla::cursorPositionChanged, fEditor,
                         [this](int line, int index) {
                             if (fCallbacks.CursorPositionChanged)
                                 fCallbacks.CursorPositionChanged(line, index);
                         });
    }

    // This editor is the widget the host places in its layout and gives the focus to.
    QWidget* Widget() override { return fEditor; }

    QString Text() const override { return fEditor->text(); }
    QString LineText(int line) const override { return fEditor->text(line); }
    void SetText(const QString& text) override { fEditor->setText(text); }
    void Insert(const QString& text) override { fEditor->insert(text); }
    void Append(const QString& text) override { fEditor->append(text); }
    int Lines() const override { return fEditor->lines(); }
    bool IsModified() const override { return fEditor->isModified(); }
    void SetModified(bool modified) override { fEditor->setModified(modified); }
    bool IsReadOnly() const override { return fEditor->isReadOnly(); }
    void SetReadOnly(bool readOnly) override { fEditor->setReadOnly(readOnly); }
    bool OverwriteMode() const override { return fEditor->overwriteMode(); }

    void GetCursorPosition(int* line, int* index) const override { fEditor->getCursorPosition(line, index); }
    void SetCursorPosition(int line, int index) override { fEditor->setCursorPosition(line, index); }
    bool HasSelectedText() const override { return fEditor->hasSelectedText(); }
    QString SelectedText() const override { return fEditor->selectedText(); }
    void GetSelection(int* lineFrom, int* indexFrom, int* lineTo, int* indexTo) const override
    {
        fEditor->getSelection(lineFrom, indexFrom, lineTo, indexTo);
    }
    void SelectAll(bool select) override { fEditor->selectAll(select); }
    void ReplaceSelectedText(const QString& text) override { fEditor->replaceSelectedText(text); }

    bool FindFirst(const QString& expression, bool regex, bool caseSensitive, bool wholeWords, bool wrap,
                   bool forward, int line, int index) override
    {
        return fEditor->findFirst(expression, regex, caseSensitive, wholeWords, wrap, forward, line, index);
    }
    bool FindNext() override { return fEditor->findNext(); }
    void Replace(const QString& with) override { fEditor->replace(with); }

    int FirstVisibleLine() const override { return fEditor->firstVisibleLine(); }
    void SetFirstVisibleLine(int line) override { fEditor->setFirstVisibleLine(line); }
    void EnsureLineVisible(int line) override { fEditor->ensureLineVisible(line); }
    int TabWidth() const override { return fEditor->tabWidth(); }
    void SetTabWidth(int width) override { fEditor->setTabWidth(width); }
    void SetIndentationWidth(int width) override { fEditor->setIndentationWidth(width); }
    // Only WsVisible reads as true; any other visibility mode, such as visible after indentation,
    // reads as false.
    bool WhitespaceVisible() const override
    {
        return fEditor->whitespaceVisibility() == QsciScintilla::WsVisible;
    }
    void SetWhitespaceVisible(bool visible) override
    {
        // Only the two modes WsVisible and WsInvisible are ever set from here.
        fEditor->setWhitespaceVisibility(visible ? QsciScintilla::WsVisible : QsciScintilla::WsInvisible);
    }
    int MarginWidth(int margin) const override { return fEditor->marginWidth(margin); }
    void SetShowLineNumbers(bool show) override { fEditor->SetShowLineNumbers(show); }

    void Undo() override { fEditor->undo(); }
    void Redo() override { fEditor->redo(); }
    void Cut() override { fEditor->cut(); }
    void Copy() override { fEditor->copy(); }
    void Paste() override { fEditor->paste(); }
    void BeginUndoAction() override { fEditor->beginUndoAction(); }
    void EndUndoAction() override { fEditor->endUndoAction(); }

    void ShowCompletion() override { fEditor->ShowCompletion(); }
    void CancelList() override { fEditor->cancelList(); }

    void SetErrorLine(int line) override { fEditor->SetErrorLine(line); }
    void ClearErrorLines() override { fEditor->ClearErrorLines(); }
    QList<int> ErrorLines() const override { return fEditor->ErrorLines(); }

    int HighlightMatches(const QString& text, bool regex, bool caseSensitive, bool wholeWords) override
    {
        return fEditor->HighlightMatches(text, regex, caseSensitive, wholeWords);
    }
    void ClearMatchHighlights() override { fEditor->ClearMatchHighlights(); }
    QList<QPair<int, int>> MatchHighlights() const override { return fEditor->MatchHighlights(); }

    QString ToHTML(const QString& title) override { return fEditor->ToHTML(title); }

private:
    // Not deleted by the backend: the parent passed at creation deletes it.
    TScintillaEditor* fEditor; // owned by its parent widget
    TCallbacks fCallbacks;
};

} // namespace

// extern "C" keeps the name unmangled, so the host can look it up by the text in
// kCreateCodeEditorSymbol, and default visibility exports it even when the module's other symbols
// are hidden. The caller owns the returned object and deletes it through the virtual destructor.
extern "C" __attribute__((visibility("default"))) ICodeEditorBackend*
HvtCreateCodeEditor(QWidget* parent, bool phpPage, ICodeEditorBackend::TCallbacks callbacks)
{
    return new TScintillaBackend(parent, phpPage, std::move(callbacks));
}
