// The code editor's engine (QScintilla) sits in a module of its own,
// halvetra-code-editor.so, loaded when the first code editor is made: the
// editing library and its printing support are not needed to show the
// window. TCodeEditor (the widget the dialogs and the script editor use)
// drives the module's editor through this interface only.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// How many entries the completion list shows at once.
inline constexpr int kCodeCompletionLines = 12;

class ICodeEditorBackend
{
public:
    struct TCallbacks
    {
        // The completion list's entries, asked each time it opens; entries
        // may be signatures ("name(a: Integer): Boolean").
        std::function<QStringList()> Completions;
        std::function<void()> TextChanged;
        std::function<void(bool modified)> ModificationChanged;
        std::function<void(int line, int index)> CursorPositionChanged;
    };

    virtual ~ICodeEditorBackend() = default;
    // The editor widget (owned by the parent given at creation).
    virtual QWidget* Widget() = 0;

    virtual QString Text() const = 0;
    virtual QString LineText(int line) const = 0;
    virtual void SetText(const QString& text) = 0;
    virtual void Insert(const QString& text) = 0;
    virtual void Append(const QString& text) = 0;
    virtual int Lines() const = 0;
    virtual bool IsModified() const = 0;
    virtual void SetModified(bool modified) = 0;
    virtual bool IsReadOnly() const = 0;
    virtual void SetReadOnly(bool readOnly) = 0;
    virtual bool OverwriteMode() const = 0;

    virtual void GetCursorPosition(int* line, int* index) const = 0;
    virtual void SetCursorPosition(int line, int index) = 0;
    virtual bool HasSelectedText() const = 0;
    virtual QString SelectedText() const = 0;
    virtual void GetSelection(int* lineFrom, int* indexFrom, int* lineTo, int* indexTo) const = 0;
    virtual void SelectAll(bool select) = 0;
    virtual void ReplaceSelectedText(const QString& text) = 0;

    virtual bool FindFirst(const QString& expression, bool regex, bool caseSensitive, bool wholeWords,
                           bool wrap, bool forward, int line, int index) = 0;
    virtual bool FindNext() = 0;
    virtual void Replace(const QString& with) = 0;

    virtual int FirstVisibleLine() const = 0;
    virtual void SetFirstVisibleLine(int line) = 0;
    virtual void EnsureLineVisible(int line) = 0;
    virtual int TabWidth() const = 0;
    virtual void SetTabWidth(int width) = 0;
    virtual void SetIndentationWidth(int width) = 0;
    virtual bool WhitespaceVisible() const = 0;
    virtual void SetWhitespaceVisible(bool visible) = 0;
    virtual int MarginWidth(int margin) const = 0;
    virtual void SetShowLineNumbers(bool show) = 0;

    virtual void Undo() = 0;
    virtual void Redo() = 0;
    virtual void Cut() = 0;
    virtual void Copy() = 0;
    virtual void Paste() = 0;
    virtual void BeginUndoAction() = 0;
    virtual void EndUndoAction() = 0;

    virtual void ShowCompletion() = 0;
    virtual void CancelList() = 0;

    virtual void SetErrorLine(int line) = 0;
    virtual void ClearErrorLines() = 0;
    virtual QList<int> ErrorLines() const = 0;

    virtual int HighlightMatches(const QString& text, bool regex, bool caseSensitive, bool wholeWords) = 0;
    virtual void ClearMatchHighlights() = 0;
    virtual QList<QPair<int, int>> MatchHighlights() const = 0;

    // The text as an HTML page in the editor's own colours (one span per
    // run of one style).
    virtual QString ToHTML(const QString& title) = 0;
};

// The module's one entry point: an editor for PHP code (phpPage false) or
// for HTML with embedded PHP blocks, owned by the caller.
using TCreateCodeEditor = ICodeEditorBackend* (*)(QWidget* parent, bool phpPage,
                                                  ICodeEditorBackend::TCallbacks callbacks);
inline constexpr char kCreateCodeEditorSymbol[] = "HvtCreateCodeEditor";
inline constexpr char kCodeEditorModule[] = "halvetra-code-editor.so";
