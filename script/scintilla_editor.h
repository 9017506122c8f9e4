// TScintillaEditor: the PHP editor on QScintilla, inside the code editor
// module (see code_editor_backend.h). Highlighting follows the palette (a
// dark theme keeps readable colours), with line numbers, folding, matching
// braces and a completion list on Ctrl+Space filled by a provider.
#pragma once

#include <Qsci/qsciscintilla.h>

#include <QStringList>

#include <functional>

class QsciLexer;

class TScintillaEditor : public QsciScintilla
{
    Q_OBJECT

public:
    explicit TScintillaEditor(QWidget* parent, bool phpPage);

    using TCompletionProvider = std::function<QStringList()>;
    void SetCompletionProvider(TCompletionProvider provider);
    void ShowCompletion();

    void SetErrorLine(int line);
    void ClearErrorLines();
    QList<int> ErrorLines() const;

    void SetShowLineNumbers(bool show);

    int HighlightMatches(const QString& text, bool regex, bool caseSensitive, bool wholeWords);
    void ClearMatchHighlights();
    QList<QPair<int, int>> MatchHighlights() const;

    QString ToHTML(const QString& title);

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyPalette();
    void updateMarginWidth();
    void onCompletionChosen(const char* selection, int position);

    bool fPHPPage;
    QsciLexer* fLexer = nullptr;
    TCompletionProvider fProvider;
    int fErrorMarker = 0;
    int fErrorBackground = 1;
    int fMatchIndicator = 0;
    bool fShowLineNumbers = true;
    bool fApplyingPalette = false;
};
