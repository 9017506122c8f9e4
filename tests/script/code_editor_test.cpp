// The shared PHP code editor: its engine comes from the code editor module;
// the completion list (order, height, what a chosen signature inserts),
// error lines, colours that follow a dark palette and the marks of every
// search match.
#include "script/code_editor.h"
#include "script/code_editor_backend.h"
#include "script/function_cache.h"

#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

// The module's editing engine inside the editor (null if the editor fell
// back to a plain text box).
QsciScintilla* engine(TCodeEditor& e)
{
    return qobject_cast<QsciScintilla*>(e.EditorWidget());
}

QString currentCompletion(QsciScintilla& e)
{
    QByteArray buffer(512, '\0');
    e.SendScintilla(QsciScintillaBase::SCI_AUTOCGETCURRENTTEXT, 0UL, buffer.data());
    return QString::fromUtf8(buffer.constData());
}

} // namespace

TEST(CodeEditor, CompletionOffersTheProviderListAndInsertsOnlyTheName)
{
    TCodeEditor e;
    e.resize(600, 400);
    e.show();
    QsciScintilla* sci = engine(e);
    ASSERT_NE(sci, nullptr) << "the code editor module was not loaded";
    const QStringList entries =
        TFunctionCache::SuperGlobals() + QStringList{"zeta(a: Integer): Boolean",
                                                     "array_chunk(array: Array, size: Integer, "
                                                     "preserve_keys: Boolean): Array"};
    e.SetCompletionProvider([&] { return entries; });
    e.setText("$x = array_c");
    e.setCursorPosition(0, 12);
    QKeyEvent ctrlSpace(QEvent::KeyPress, Qt::Key_Space, Qt::ControlModifier);
    QApplication::sendEvent(e.focusProxy(), &ctrlSpace); // the engine has the keyboard
    ASSERT_TRUE(sci->SendScintilla(QsciScintillaBase::SCI_AUTOCACTIVE));
    EXPECT_EQ(sci->SendScintilla(QsciScintillaBase::SCI_AUTOCGETMAXHEIGHT), kCodeCompletionLines);
    EXPECT_EQ(currentCompletion(*sci), entries.last()) << "the typed prefix selects, the order stays";
    sci->SendScintilla(QsciScintillaBase::SCI_AUTOCCOMPLETE);
    EXPECT_EQ(e.text(), "$x = array_chunk");

    // A superglobal is inserted whole.
    e.setText("$_HVT['TA");
    e.setCursorPosition(0, 9);
    e.ShowCompletion();
    EXPECT_EQ(currentCompletion(*sci), "$_HVT['TARGET']");
    sci->SendScintilla(QsciScintillaBase::SCI_AUTOCCOMPLETE);
    EXPECT_EQ(e.text(), "$_HVT['TARGET']");
}

TEST(CodeEditor, ErrorLinesAreMarkedAndCleared)
{
    TCodeEditor e;
    e.setText("<?php\necho 1\n?>");
    e.SetErrorLine(1);
    e.SetErrorLine(7); // past the end: ignored
    EXPECT_EQ(e.ErrorLines(), QList<int>{1});
    e.ClearErrorLines();
    EXPECT_TRUE(e.ErrorLines().isEmpty());
}

TEST(CodeEditor, ColoursFollowADarkPalette)
{
    TCodeEditor e;
    QPalette dark = e.palette();
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Text, QColor(0xdd, 0xdd, 0xdd));
    e.setPalette(dark);
    ASSERT_NE(engine(e), nullptr);
    auto* lexer = qobject_cast<QsciLexerHTML*>(engine(e)->lexer());
    ASSERT_NE(lexer, nullptr);
    EXPECT_EQ(lexer->paper(QsciLexerHTML::PHPDefault), QColor(0x1e, 0x1e, 0x1e));
    EXPECT_EQ(lexer->color(QsciLexerHTML::PHPDefault), QColor(0xdd, 0xdd, 0xdd));
    for (int style : {int(QsciLexerHTML::PHPKeyword), int(QsciLexerHTML::PHPSingleQuotedString),
                      int(QsciLexerHTML::PHPComment), int(QsciLexerHTML::PHPVariable)})
        EXPECT_GT(lexer->color(style).lightnessF(), 0.45) << "style " << style << " readable on dark";
}

TEST(CodeEditor, EveryMatchIsMarkedWithTheSearchOptions)
{
    TCodeEditor e;
    const QString text = "Lamp lamp LAMP lampshade\n$lamp = 'Ä lamp';";
    e.setText(text);
    e.setCursorPosition(1, 2);
    struct Case
    {
        const char* why;
        const char* search;
        bool regex, matchCase, words;
        int count;
    };
    const Case cases[] = {
        {"any case, inside words too", "lamp", false, false, false, 6},
        {"match case", "lamp", false, true, false, 4},
        {"whole words", "lamp", false, false, true, 5},
        {"a pattern", "L.MP", true, true, false, 1},
        {"a pattern that matches nothing but empty text ends", "x*", true, false, false, 0},
        {"an invalid pattern marks nothing", "[", true, false, false, 0},
        {"nothing to search", "", false, false, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(e.HighlightMatches(QString::fromUtf8(c.search), c.regex, c.matchCase, c.words), c.count)
            << c.why;
        EXPECT_EQ(e.MatchHighlights().size(), c.count) << c.why;
    }
    // Ranges are in bytes of the UTF-8 text; the caret stays where it was.
    e.HighlightMatches("lamp", false, true, false);
    const QByteArray bytes = text.toUtf8();
    EXPECT_EQ(e.MatchHighlights().last(), qMakePair(int(bytes.lastIndexOf("lamp")), 4));
    int line = 0, index = 0;
    e.getCursorPosition(&line, &index);
    EXPECT_EQ(qMakePair(line, index), qMakePair(1, 2));
    EXPECT_FALSE(e.hasSelectedText());
    e.ClearMatchHighlights();
    EXPECT_TRUE(e.MatchHighlights().isEmpty());
}

// The engine's widget gets the clicks: a custom context menu set on the
// editor is asked for in the editor's coordinates; with none set, none opens.
TEST(CodeEditor, CustomContextMenuIsAskedOfTheEditor)
{
    TCodeEditor e;
    e.resize(400, 300);
    QList<QPoint> asked;
    QObject::connect(&e, &QWidget::customContextMenuRequested, &e, [&](const QPoint& pos) { asked << pos; });
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(30, 40), QPoint(130, 140));
    e.setContextMenuPolicy(Qt::CustomContextMenu);
    QApplication::sendEvent(e.EditorWidget(), &click);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first(), e.EditorWidget()->mapTo(&e, QPoint(30, 40)));
    e.setContextMenuPolicy(Qt::NoContextMenu);
    QApplication::sendEvent(e.EditorWidget(), &click);
    EXPECT_EQ(asked.size(), 1);
}
