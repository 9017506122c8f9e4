// TCodeEditor: the PHP editor widget of the event dialogs, the add-code
// dialog and the script editor. Highlighting follows the palette (a dark
// theme keeps readable colours), with line numbers, folding, matching braces
// and a completion list on Ctrl+Space filled by a provider.
//
// The editing engine is loaded with the first editor from the code editor
// module (code_editor_backend.h). Should the module be missing, the widget is
// a plain text box that keeps and returns the text, so that nothing is lost.
#pragma once

#include <QList>
#include <QPair>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class ICodeEditorBackend;

class TCodeEditor : public QWidget
{
    Q_OBJECT

public:
    enum class TMode
    {
        PHPCode, // the whole text is PHP (event and device code)
        PHPPage  // HTML with embedded <?php ... ?> blocks (script files)
    };

    explicit TCodeEditor(QWidget* parent = nullptr, TMode mode = TMode::PHPCode);
    ~TCodeEditor() override;

    // The engine's widget, which has the keyboard focus for this one.
    QWidget* EditorWidget() const;

    using TCompletionProvider = std::function<QStringList()>;
    // The entries the completion list offers, asked each time it opens (by
    // default the function cache's list). Entries may be signatures
    // ("name(a: Integer): Boolean"); choosing one inserts the name only.
    void SetCompletionProvider(TCompletionProvider provider);
    // Opens the completion list at the cursor (Ctrl+Space does the same).
    void ShowCompletion();
    void cancelList();

    // Marks 0-based lines as erroneous (a tinted background and a margin
    // sign) until cleared.
    void SetErrorLine(int line);
    void ClearErrorLines();
    QList<int> ErrorLines() const;

    // The left margin (line numbers, error signs, folding) as a whole.
    void SetShowLineNumbers(bool show);
    bool ShowsLineNumbers() const { return fShowLineNumbers; }
    int marginWidth(int margin) const;

    // Marks every match of text with the search indicator, with the options
    // findFirst takes, and returns how many there are. An empty text (or an
    // invalid expression) marks nothing.
    int HighlightMatches(const QString& text, bool regex, bool caseSensitive, bool wholeWords);
    void ClearMatchHighlights();
    // The marked ranges as (start, length) in bytes of the UTF-8 text.
    QList<QPair<int, int>> MatchHighlights() const;

    // The text as an HTML page in the editor's colours.
    QString ToHTML(const QString& title) const;

    // Text, caret, selection, search and view, with the editing engine's
    // meanings (lines and indexes from 0).
    QString text() const;
    QString text(int line) const;
    void setText(const QString& text);
    void insert(const QString& text); // at the caret, which stays
    void append(const QString& text); // at the end
    int lines() const;
    bool isModified() const;
    void setModified(bool modified);
    bool isReadOnly() const;
    void setReadOnly(bool readOnly);
    bool overwriteMode() const;
    void getCursorPosition(int* line, int* index) const;
    void setCursorPosition(int line, int index);
    bool hasSelectedText() const;
    QString selectedText() const;
    void getSelection(int* lineFrom, int* indexFrom, int* lineTo, int* indexTo) const;
    void selectAll(bool select = true);
    void replaceSelectedText(const QString& text);
    bool findFirst(const QString& expression, bool regex, bool caseSensitive, bool wholeWords, bool wrap,
                   bool forward = true, int line = -1, int index = -1);
    bool findNext();
    void replace(const QString& with);
    int firstVisibleLine() const;
    void setFirstVisibleLine(int line);
    void ensureLineVisible(int line);
    int tabWidth() const;
    void setTabWidth(int width);
    void setIndentationWidth(int width);
    bool whitespaceVisible() const;
    void setWhitespaceVisible(bool visible);

public slots:
    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    void beginUndoAction();
    void endUndoAction();

signals:
    void textChanged();
    void modificationChanged(bool modified);
    void cursorPositionChanged(int line, int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<ICodeEditorBackend> fBackend;
    TCompletionProvider fProvider;
    bool fShowLineNumbers = true;
};
