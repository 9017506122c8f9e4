// PHP that the console writes and reads back.
//
// Every value the console puts into a generated script goes through Literal:
// names and texts typed by a user or sent by the server can hold quotes,
// "$", "?>" or newlines, and only a single-quoted literal with its two
// escapes keeps all of them inert. Code read back (for example a call the
// user may have edited) is tokenized and its calls taken apart with
// FindCalls: splitting on commas breaks on the first string holding one.
#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <type_traits>

namespace hvt::php {

// 'text' with every \ and ' preceded by a backslash; nothing else changed.
QString Literal(const QString& text);
QString Literal(qint64 value);
// Shortest form that reads back as the same double, always a float literal
// (a ".0" is added to whole numbers). Raises std::invalid_argument for NaN
// and infinities, which have no literal.
QString Literal(double value);
QString Literal(bool value);
// Other integers as qint64 (without these, an int would be ambiguous).
template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, qint64> &&
         (std::is_signed_v<T> || sizeof(T) < sizeof(qint64))) QString Literal(T value)
{
    return Literal(qint64(value));
}
// A C string would silently become a bool; say which text is meant.
QString Literal(const char*) = delete;
// By the variant's type: bool, integers, double/float, text (also a byte
// array, read as UTF-8), a list as [a, b], a map as ['key' => value], null
// for an invalid or null variant. Raises std::invalid_argument for any other
// type and for lists nested deeper than 64.
QString Literal(const QVariant& value);

enum class TTokenKind
{
    InlineHtml, // text outside the PHP tags
    OpenTag,    // "<?php" (with the one whitespace after it), "<?=", "<?"
    CloseTag,   // "?>" with a single line break after it
    Whitespace,
    Comment, // "//", "#" (up to the line end or "?>"), "/* */"
    Variable,
    Identifier, // names, keywords, namespaced names
    Number,
    String, // quoted, backtick, heredoc and nowdoc
    Punct,  // operators and brackets
};

struct TToken
{
    TTokenKind Kind;
    QString Text;
    qsizetype Begin = 0; // offsets into the code, End exclusive
    qsizetype End = 0;
};

// Splits code into tokens covering it completely and in order. Never fails:
// an unterminated string or comment runs to the end of the code.
QList<TToken> Tokenize(QStringView code);

struct TCallArgument
{
    QString Source; // the argument's code, without surrounding whitespace
    QVariant Value; // decoded when literal
    bool IsLiteral = false;
};

struct TCall
{
    QString Name; // as written
    QList<TCallArgument> Arguments;
    qsizetype Begin = 0; // from the name's first character
    qsizetype End = 0;   // past the closing parenthesis
};

// Every function call in the code (nested calls too), in order of their
// beginning; with a name, only calls of that function (compared
// case-insensitively, as PHP does). Method calls, static calls, "new" and
// function declarations are not calls of a function. A call whose
// parenthesis is never closed is left out.
//
// Literal arguments are numbers (with a sign), strings without
// interpolation, true/false/null and lists of these ([...] or array(...)
// without keys); their Value is a qint64, double, QString, bool, a null
// QVariant or a QVariantList.
QList<TCall> FindCalls(QStringView code, QStringView name = {});

} // namespace hvt::php
