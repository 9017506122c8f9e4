/*
 * Sets up a QsciScintilla for plain PHP code or for HTML pages with PHP blocks, and adds what the
 * host interface needs: a Ctrl+Space completion list filled from a provider, error-line markers,
 * search-match indicators, colours taken from the palette, and an HTML export. The constructor
 * defines the markers and the indicator once and stores their numbers, which the other methods
 * then use. applyPalette runs at construction and again on palette or style changes, guarded
 * against the changes it causes itself. Positions passed to Scintilla messages are byte offsets in
 * the UTF-8 document.
 */
#include "script/scintilla_editor.h"

#include "script/code_editor_backend.h"

#include <Qsci/qscilexerhtml.h>

#include <QEvent>
#include <QFontDatabase>
#include <QKeyEvent>

namespace {

// The HTML lexer in its PHP-only form: the text is PHP from its first
// character, as event code is sent without an opening tag.
class TPHPCodeLexer : public QsciLexerHTML
{
public:
    using QsciLexerHTML::QsciLexerHTML;
    const char* lexer() const override { return "phpscript"; }
};

struct TStyleColours
{
    QColor Keyword, String, Comment, Number, Variable, Tag;
};

// Two sets tuned for contrast on a light and on a dark background.
TStyleColours coloursFor(bool dark)
{
    if (dark)
        return {QColor(0x56, 0x9c, 0xd6), QColor(0xce, 0x91, 0x78), QColor(0x6a, 0x99, 0x55),
                QColor(0xb5, 0xce, 0xa8), QColor(0xc5, 0x86, 0xc0), QColor(0x4e, 0xc9, 0xb0)};
    return {QColor(0x00, 0x00, 0xc0), QColor(0xa3, 0x15, 0x15), QColor(0x00, 0x80, 0x00),
            QColor(0x09, 0x86, 0x58), QColor(0x7a, 0x3e, 0x9d), QColor(0x80, 0x00, 0x00)};
}

bool isWordByte(int c)
{
    // Besides identifier characters, $, [ and ' count as part of the word being completed, so a
    // partly typed $_HVT['X prefix matches the superglobal entries. Any non-ASCII byte stops the
    // backward scan.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$' || c == '[' || c == '\'';
}

} // namespace

TScintillaEditor::TScintillaEditor(QWidget* parent, bool phpPage) : QsciScintilla(parent), fPHPPage(phpPage)
{
    setUtf8(true);
    // The static_cast gives both branches of the conditional one common type.
    fLexer = phpPage ? static_cast<QsciLexer*>(new QsciLexerHTML(this)) : new TPHPCodeLexer(this);
    setLexer(fLexer);

    // Margin 0 holds line numbers, margin 1 the error sign, and margin 2 the fold boxes set up by
    // setFolding.
    setMarginType(0, NumberMargin);
    setMarginLineNumbers(0, true);
    setMarginType(1, SymbolMargin);
    setMarginWidth(1, 14);
    setFolding(BoxedTreeFoldStyle, 2);
    // The lexer folds only with these on (PHP braces count as preprocessor
    // blocks to it).
    SendScintilla(SCI_SETPROPERTY, "fold.html", "1");
    SendScintilla(SCI_SETPROPERTY, "fold.html.preprocessor", "1");
    setBraceMatching(SloppyBraceMatch);
    setAutoIndent(true);
    setIndentationWidth(4);
    setTabWidth(4);

    // The background marker tints the whole line. The margin mask admits only the triangle, so
    // margin 1 shows just that sign.
    fErrorBackground = markerDefine(Background, 1);
    fErrorMarker = markerDefine(RightTriangle, 2);
    setMarginMarkerMask(1, (1 << fErrorMarker));
    // Search matches: a translucent box drawn under the text, so that the
    // highlighting colours stay readable.
    fMatchIndicator = indicatorDefine(StraightBoxIndicator);
    // The indicator is drawn under the text, and its outline is given its own alpha.
    SendScintilla(SCI_INDICSETUNDER, static_cast<unsigned long>(fMatchIndicator), 1L);
    SendScintilla(SCI_INDICSETOUTLINEALPHA, static_cast<unsigned long>(fMatchIndicator), 200L);

    // The completion list keeps the provider's order (superglobals, server
    // functions, PHP functions), shows 12 lines and closes on typing any of
    // the characters that end a name.
    SendScintilla(SCI_AUTOCSETSEPARATOR, static_cast<unsigned long>('\n'));
    // The newline separator keeps signatures, which contain spaces and commas, whole as single
    // entries.
    SendScintilla(SCI_AUTOCSETMAXHEIGHT, static_cast<unsigned long>(kCodeCompletionLines));
    // Custom order shows entries as the provider gives them. Matching the typed prefix ignores
    // case.
    SendScintilla(SCI_AUTOCSETORDER, static_cast<unsigned long>(SC_ORDER_CUSTOM));
    SendScintilla(SCI_AUTOCSETIGNORECASE, 1UL);
    // Typing any of these characters closes the list.
    SendScintilla(SCI_AUTOCSTOPS, 0UL, "()[]. ");
    connect(this, qOverload<const char*, int>(&QsciScintillaBase::SCN_AUTOCSELECTION), this,
            [this](const char* selection, int position) { onCompletionChosen(selection, position); });

    connect(this, &QsciScintilla::linesChanged, this, [this] { updateMarginWidth(); });
    applyPalette();
    updateMarginWidth();
}

void TScintillaEditor::SetCompletionProvider(TCompletionProvider provider)
{
    fProvider = std::move(provider);
}

void TScintillaEditor::ShowCompletion()
{
    // Without a provider, or with an empty list, nothing opens.
    const QStringList entries = fProvider ? fProvider() : QStringList();
    if (entries.isEmpty())
        return;
    const long pos = SendScintilla(SCI_GETCURRENTPOS);
    long start = pos;
    // Example: with the caret after "$_HVT['SE", the scan moves back over 9 word bytes, so
    // Scintilla is told that 9 typed characters are the prefix to match.
    while (start > 0 && isWordByte(int(SendScintilla(SCI_GETCHARAT, static_cast<unsigned long>(start - 1)))))
        --start;
    // Entries never contain the separator; a stray line break would split one.
    QStringList clean;
    clean.reserve(entries.size());
    for (const QString& e : entries)
        clean << QString(e).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray list = clean.join(QLatin1Char('\n')).toUtf8();
    // The separator is set again right before showing, so that it matches the join above.
    SendScintilla(SCI_AUTOCSETSEPARATOR, static_cast<unsigned long>('\n'));
    SendScintilla(SCI_AUTOCSHOW, static_cast<unsigned long>(pos - start), list.constData());
}

void TScintillaEditor::onCompletionChosen(const char* selection, int position)
{
    // A signature entry inserts only the function's name.
    const QString chosen = QString::fromUtf8(selection);
    const qsizetype paren = chosen.indexOf(QLatin1Char('('));
    // Superglobal entries, entries without '(' and entries starting with '(' are left to
    // Scintilla's normal insertion.
    if (paren <= 0 || chosen.startsWith(QLatin1Char('$')))
        return;
    // Cancelling inside the selection notification stops Scintilla's own insertion. The range from
    // the word's start to the caret is then replaced by the name alone; for example, "arr" with a
    // chosen array_chunk signature becomes "array_chunk".
    SendScintilla(SCI_AUTOCCANCEL);
    const long pos = SendScintilla(SCI_GETCURRENTPOS);
    SendScintilla(SCI_SETSEL, static_cast<unsigned long>(position), static_cast<long>(pos));
    replaceSelectedText(chosen.left(paren));
}

void TScintillaEditor::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+Space is consumed here and never reaches QsciScintilla.
    if (event->key() == Qt::Key_Space && (event->modifiers() & Qt::ControlModifier)) {
        ShowCompletion();
        return;
    }
    QsciScintilla::keyPressEvent(event);
}

void TScintillaEditor::SetErrorLine(int line)
{
    // Out-of-range lines are ignored. Marking a line twice adds the markers again, but ErrorLines
    // still reports the line once, since it tests a bit mask.
    if (line < 0 || line >= lines())
        return;
    markerAdd(line, fErrorBackground);
    markerAdd(line, fErrorMarker);
}

void TScintillaEditor::ClearErrorLines()
{
    markerDeleteAll(fErrorBackground);
    markerDeleteAll(fErrorMarker);
}

QList<int> TScintillaEditor::ErrorLines() const
{
    QList<int> out;
    // Every line is scanned, so the cost grows with the document's length. Only the background
    // marker's bit is tested.
    for (int line = 0; line < lines(); ++line)
        if (markersAtLine(line) & (1u << fErrorBackground))
            out << line;
    return out;
}

void TScintillaEditor::SetShowLineNumbers(bool show)
{
    fShowLineNumbers = show;
    // Hiding zeroes margins 1 and 2. Showing restores the symbol width and calls setFolding again
    // to bring margin 2 back, and the fold colours are set from the palette. Margin 0 follows
    // through updateMarginWidth.
    if (show) {
        setMarginWidth(1, 14);
        setFolding(BoxedTreeFoldStyle, 2);
        setFoldMarginColors(palette().color(QPalette::Window), palette().color(QPalette::Window));
    } else {
        setMarginWidth(1, 0);
        setMarginWidth(2, 0);
    }
    updateMarginWidth();
}

int TScintillaEditor::HighlightMatches(const QString& text, bool regex, bool caseSensitive, bool wholeWords)
{
    // Earlier marks are always cleared first, so an empty text leaves none.
    ClearMatchHighlights();
    if (text.isEmpty())
        return 0;
    const QByteArray needle = text.toUtf8();
    const long length = SendScintilla(SCI_GETLENGTH);
    int flags = 0;
    if (regex)
        flags |= SCFIND_REGEXP;
    if (caseSensitive)
        flags |= SCFIND_MATCHCASE;
    if (wholeWords)
        flags |= SCFIND_WHOLEWORD;
    // The target is the editor's own search state: findFirst/findNext keep
    // theirs elsewhere, and the caret and selection are not touched here.
    const long oldStart = SendScintilla(SCI_GETTARGETSTART), oldEnd = SendScintilla(SCI_GETTARGETEND);
    SendScintilla(SCI_SETSEARCHFLAGS, static_cast<unsigned long>(flags));
    SendScintilla(SCI_SETINDICATORCURRENT, static_cast<unsigned long>(fMatchIndicator));
    int count = 0;
    long from = 0;
    // Using <= lets a pattern that can match empty be tried at the very end. Empty matches are not
    // counted or marked. For example, "x*" on "ab" matches empty at 0, 1 and 2, so the loop steps
    // one byte each time and returns 0.
    while (from <= length) {
        SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(from), length);
        const long found =
            SendScintilla(SCI_SEARCHINTARGET, static_cast<unsigned long>(needle.size()), needle.constData());
        if (found < 0)
            break;
        const long end = SendScintilla(SCI_GETTARGETEND);
        if (end > found) {
            SendScintilla(SCI_INDICATORFILLRANGE, static_cast<unsigned long>(found), end - found);
            ++count;
        }
        // An empty match (a pattern such as "x*") must still move on.
        from = end > found ? end : found + 1;
    }
    // Restores the target range saved before the loop.
    SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(oldStart), oldEnd);
    return count;
}

void TScintillaEditor::ClearMatchHighlights()
{
    SendScintilla(SCI_SETINDICATORCURRENT, static_cast<unsigned long>(fMatchIndicator));
    SendScintilla(SCI_INDICATORCLEARRANGE, 0UL, SendScintilla(SCI_GETLENGTH));
}

QList<QPair<int, int>> TScintillaEditor::MatchHighlights() const
{
    QList<QPair<int, int>> out;
    const long length = SendScintilla(SCI_GETLENGTH);
    const auto indicator = static_cast<unsigned long>(fMatchIndicator);
    long pos = 0;
    while (pos < length) {
        // INDICATOREND gives the end of the run that has pos's indicator value. Runs with a
        // nonzero value become (start, length) pairs, so for "abcabc" searched for "bc" the result
        // is (1,2) and (4,2).
        const long end = SendScintilla(SCI_INDICATOREND, indicator, pos);
        if (end <= pos)
            break;
        if (SendScintilla(SCI_INDICATORVALUEAT, indicator, pos) != 0)
            out << qMakePair(int(pos), int(end - pos));
        pos = end;
    }
    return out;
}

void TScintillaEditor::changeEvent(QEvent* event)
{
    QsciScintilla::changeEvent(event);
    // The base handler runs first. The flag stops the colour changes made by applyPalette from
    // starting it again.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) && !fApplyingPalette)
        applyPalette();
}

void TScintillaEditor::applyPalette()
{
    fApplyingPalette = true;
    const QPalette pal = palette();
    const QColor base = pal.color(QPalette::Base);
    const QColor text = pal.color(QPalette::Text);
    // A Base colour with lightness below 0.5 selects the dark set.
    const bool dark = base.lightnessF() < 0.5;
    const TStyleColours c = coloursFor(dark);

    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fLexer->setDefaultFont(font);
    // Style -1 applies to all styles, so the PHP and HTML colours set below only override this
    // base.
    fLexer->setFont(font, -1);
    fLexer->setDefaultPaper(base);
    fLexer->setPaper(base, -1);
    fLexer->setDefaultColor(text);
    fLexer->setColor(text, -1);

    using L = QsciLexerHTML;
    fLexer->setColor(c.Keyword, L::PHPKeyword);
    for (int s : {L::PHPDoubleQuotedString, L::PHPSingleQuotedString})
        fLexer->setColor(c.String, s);
    for (int s : {L::PHPComment, L::PHPCommentLine})
        fLexer->setColor(c.Comment, s);
    fLexer->setColor(c.Number, L::PHPNumber);
    for (int s : {L::PHPVariable, L::PHPDoubleQuotedVariable})
        fLexer->setColor(c.Variable, s);
    if (fPHPPage) {
        for (int s : {L::Tag, L::UnknownTag, L::PHPStart})
            fLexer->setColor(c.Tag, s);
        fLexer->setColor(c.Keyword, L::Attribute);
        for (int s : {L::HTMLDoubleQuotedString, L::HTMLSingleQuotedString})
            fLexer->setColor(c.String, s);
        fLexer->setColor(c.Comment, L::HTMLComment);
    }

    setPaper(base);
    setColor(text);
    setCaretForegroundColor(text);
    setSelectionBackgroundColor(pal.color(QPalette::Highlight));
    setSelectionForegroundColor(pal.color(QPalette::HighlightedText));
    const QColor margin = pal.color(QPalette::Window);
    setMarginsBackgroundColor(margin);
    setMarginsForegroundColor(pal.color(QPalette::WindowText));
    setFoldMarginColors(margin, margin);
    setMatchedBraceBackgroundColor(dark ? QColor(0x3a, 0x5f, 0x3a) : QColor(0xc0, 0xff, 0xc0));
    setMatchedBraceForegroundColor(text);
    setUnmatchedBraceForegroundColor(dark ? QColor(0xff, 0x70, 0x70) : QColor(0xc0, 0x00, 0x00));
    const QColor errorTint = dark ? QColor(0x5a, 0x20, 0x20) : QColor(0xff, 0xc0, 0xc0);
    setMarkerBackgroundColor(errorTint, fErrorBackground);
    setMarkerBackgroundColor(QColor(0xc0, 0x00, 0x00), fErrorMarker);
    setMarkerForegroundColor(QColor(0xc0, 0x00, 0x00), fErrorMarker);
    // The colour's alpha is the fill's transparency.
    setIndicatorForegroundColor(dark ? QColor(0xd0, 0xa0, 0x30, 90) : QColor(0xff, 0xb0, 0x00, 90),
                                fMatchIndicator);
    // Refreshing the properties and recolouring makes existing text take the new styles at once.
    fLexer->refreshProperties();
    recolor();
    fApplyingPalette = false;
}

void TScintillaEditor::updateMarginWidth()
{
    if (!fShowLineNumbers) {
        setMarginWidth(0, 0);
        return;
    }
    // The sample text is "0" followed by the line count, which is raised to at least 99. So at
    // least three digits plus one spare are reserved, and 1234 lines reserves the width of
    // "01234".
    setMarginWidth(0, QStringLiteral("0%1").arg(qMax(lines(), 99)));
}

QString TScintillaEditor::ToHTML(const QString& title)
{
    const auto htmlColor = [](const QColor& c) { return c.name(QColor::HexRgb); };
    // The whole document is styled first, so every byte's style is current before it is read.
    SendScintilla(SCI_COLOURISE, 0, -1);
    const QByteArray bytes = text().toUtf8();
    QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>") +
                   title.toHtmlEscaped() +
                   QStringLiteral("</title></head>\n<body style=\"background:%1\"><pre style=\"font-family:"
                                  "monospace\">")
                       .arg(htmlColor(fLexer->defaultPaper()));
    int start = 0;
    // A span is closed at each byte where the style changes, and each span carries only its
    // style's text colour; the page background is the lexer's default paper. An empty text gives
    // no spans.
    int style = bytes.isEmpty() ? 0 : int(SendScintilla(SCI_GETSTYLEAT, 0UL));
    auto flush = [&](int end) {
        if (end <= start)
            return;
        const QString run = QString::fromUtf8(bytes.mid(start, end - start)).toHtmlEscaped();
        html +=
            QStringLiteral("<span style=\"color:%1\">%2</span>").arg(htmlColor(fLexer->color(style)), run);
        start = end;
    };
    for (int i = 0; i < bytes.size(); ++i) {
        const int s = int(SendScintilla(SCI_GETSTYLEAT, static_cast<unsigned long>(i)));
        if (s != style) {
            flush(i);
            style = s;
        }
    }
    flush(int(bytes.size()));
    html += QStringLiteral("</pre></body></html>\n");
    return html;
}
