// TCodeEditor: the PHP editor widget of the event dialogs, the add-code
// dialog and the script editor. Highlighting follows the palette (a dark
// theme keeps readable colours), with line numbers, folding, matching braces
// and a completion list on Ctrl+Space filled by a provider.
#pragma once

#include <Qsci/qsciscintilla.h>

#include <QStringList>

#include <functional>

class QsciLexer;

class TCodeEditor : public QsciScintilla
{
    Q_OBJECT

public:
    enum class TMode
    {
        PHPCode, // the whole text is PHP (event and device code)
        PHPPage  // HTML with embedded <?php ... ?> blocks (script files)
    };

    explicit TCodeEditor(QWidget* parent = nullptr, TMode mode = TMode::PHPCode);

    using TCompletionProvider = std::function<QStringList()>;
    // The entries the completion list offers, asked each time it opens (by
    // default the function cache's list). Entries may be signatures
    // ("name(a: Integer): Boolean"); choosing one inserts the name only.
    void SetCompletionProvider(TCompletionProvider provider);
    // Opens the completion list at the cursor (Ctrl+Space does the same).
    void ShowCompletion();
    static constexpr int kCompletionLines = 12;

    // Marks 0-based lines as erroneous (a tinted background and a margin
    // sign) until cleared.
    void SetErrorLine(int line);
    void ClearErrorLines();
    QList<int> ErrorLines() const;

    // The left margin (line numbers, error signs, folding) as a whole.
    void SetShowLineNumbers(bool show);
    bool ShowsLineNumbers() const { return fShowLineNumbers; }

    // Marks every match of text with the search indicator, with the options
    // findFirst takes, and returns how many there are. An empty text (or an
    // invalid expression) marks nothing.
    int HighlightMatches(const QString& text, bool regex, bool caseSensitive, bool wholeWords);
    void ClearMatchHighlights();
    // The marked ranges as (start, length) in bytes of the UTF-8 text.
    QList<QPair<int, int>> MatchHighlights() const;

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyPalette();
    void updateMarginWidth();
    void onCompletionChosen(const char* selection, int position);

    TMode fMode;
    QsciLexer* fLexer = nullptr;
    TCompletionProvider fProvider;
    int fErrorMarker = 0;
    int fErrorBackground = 1;
    int fMatchIndicator = 0;
    bool fShowLineNumbers = true;
    bool fApplyingPalette = false;
};
