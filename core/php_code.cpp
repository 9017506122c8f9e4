/*
 * Converts values into PHP literal text and reads PHP source back. Literal and literalOf write
 * scalars, lists and maps as PHP literals, refusing anything that has no faithful literal.
 * Tokenizer splits code into contiguous tokens by switching between inline-HTML mode and PHP mode
 * at open and close tags. FindCalls drops whitespace and comments, finds function calls and splits
 * their arguments at top-level commas. It then hands each argument's token range to ValueReader,
 * which decodes it through numberValue and stringValue only when it is exactly one literal.
 * Writing and reading share kMaxNesting as their depth limit.
 */
#include "core/php_code.h"

#include <QByteArray>
#include <QLocale>
#include <QVariantList>
#include <QVariantMap>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

namespace hvt::php {

namespace {

// Depth starts at 0 for the outermost value and grows by one per enclosing list or map, so a value
// reached through 65 nested brackets is refused by both literalOf (throw) and ValueReader (no
// value).
constexpr int kMaxNesting = 64;

// Declared ahead because listLiteral and mapLiteral recurse back into it.
QString literalOf(const QVariant& value, int depth);

// Elements are joined with ", " inside brackets, e.g. a list of 1 and "a" gives "[1, 'a']"; an
// empty list gives "[]".
QString listLiteral(const QVariantList& items, int depth)
{
    QString out = QStringLiteral("[");
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += QStringLiteral(", ");
        out += literalOf(items[i], depth + 1);
    }
    return out + QLatin1Char(']');
}

// Serves both QVariantMap and QVariantHash, which share this iterator interface; every key is
// written as a string literal, e.g. {"a": 1} gives "['a' => 1]", in the container's own iteration
// order.
template <class Map> QString mapLiteral(const Map& map, int depth)
{
    QString out = QStringLiteral("[");
    bool first = true;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (!first)
            out += QStringLiteral(", ");
        first = false;
        out += Literal(it.key()) + QStringLiteral(" => ") + literalOf(it.value(), depth + 1);
    }
    return out + QLatin1Char(']');
}

QString literalOf(const QVariant& value, int depth)
{
    // Checked before the type switch, so even a scalar at too great a depth throws.
    if (depth > kMaxNesting)
        throw std::invalid_argument("PHP literal: lists nested too deeply");
    if (!value.isValid())
        return QStringLiteral("null");
    switch (value.typeId()) {
    case QMetaType::Nullptr:
        return QStringLiteral("null");
    case QMetaType::Bool:
        return Literal(value.toBool());
    // Every one of these types fits in qint64 without loss, so they share the signed path.
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return Literal(value.toLongLong());
    // Unsigned 64-bit values can exceed qint64; 2^63 would wrap to a negative number, so it throws
    // instead.
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong v = value.toULongLong();
        if (v > qulonglong(std::numeric_limits<qint64>::max()))
            throw std::invalid_argument("PHP literal: integer out of range");
        return Literal(qint64(v));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        // Literal(double) throws for NaN and infinities, so such variants fail here too.
        return Literal(value.toDouble());
    case QMetaType::QString:
    case QMetaType::QChar:
        return Literal(value.toString());
    case QMetaType::QByteArray:
        return Literal(QString::fromUtf8(value.toByteArray()));
    // A QStringList converts through toList into a list of string variants.
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
        return listLiteral(value.toList(), depth);
    case QMetaType::QVariantMap:
        return mapLiteral(value.toMap(), depth);
    case QMetaType::QVariantHash:
        return mapLiteral(value.toHash(), depth);
    // Any other type throws, naming the variant's type in the message.
    default:
        throw std::invalid_argument(std::string("PHP literal: no literal for a value of type ") +
                                    value.typeName());
    }
}

// ---- tokenizer ----

bool isNameStart(QChar c)
{
    // Letters, '_' and every non-ASCII UTF-16 unit may begin a name.
    return c.isLetter() || c == QLatin1Char('_') || c.unicode() >= 0x80;
}

bool isNameChar(QChar c)
{
    // A digit may continue a name but never start one, so "$1" is not a variable.
    return isNameStart(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isHexDigit(QChar c)
{
    return isDigit(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Only these four characters count as whitespace; any other control character becomes a
// one-character Punct token.
bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r');
}

// Single pass over s: every push appends the text from pos to the given end and moves pos there.
// Each branch ends beyond pos, so the tokens are contiguous and cover the whole code.
class Tokenizer
{
public:
    explicit Tokenizer(QStringView code) : s(code), n(code.size()) {}

    QList<TToken> run()
    {
        // Starts outside PHP, so code with no "<?" at all becomes one InlineHtml token.
        bool php = false;
        while (pos < n) {
            if (!php)
                php = html();
            else
                php = phpToken();
        }
        return out;
    }

private:
    // Returns a null QChar past the end, so lookahead needs no bounds checks.
    QChar at(qsizetype i) const { return i < n ? s[i] : QChar(); }
    bool startsWith(qsizetype i, const char* text, bool caseInsensitive = false) const
    {
        const QLatin1StringView t(text);
        // A text that would run past the end never matches.
        if (i + t.size() > n)
            return false;
        return s.mid(i, t.size()).compare(t, caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
    }
    void push(TTokenKind kind, qsizetype end)
    {
        out.append({kind, s.mid(pos, end - pos).toString(), pos, end});
        pos = end;
    }
    // Length of a line break at i: 2 for "\r\n", 1 for a lone "\r" or "\n", 0 otherwise; "?>\r\n"
    // thus makes a 4-character CloseTag.
    qsizetype lineBreakAt(qsizetype i) const
    {
        if (at(i) == QLatin1Char('\r'))
            return at(i + 1) == QLatin1Char('\n') ? 2 : 1;
        return at(i) == QLatin1Char('\n') ? 1 : 0;
    }

    // Outside PHP: inline text up to the next open tag, then the tag.
    bool html()
    {
        // Any "<?" opens PHP; one not followed by "php" or "=", such as "<?xml", becomes a
        // two-character short open tag.
        const qsizetype open = s.indexOf(QLatin1StringView("<?"), pos);
        if (open < 0) {
            push(TTokenKind::InlineHtml, n);
            return false;
        }
        if (open > pos)
            push(TTokenKind::InlineHtml, open);
        qsizetype end = open + 2;
        // "<?php" counts only when followed by whitespace or the end of the code; "<?phpx" falls
        // to the short tag "<?", with "phpx" then read as an identifier.
        if (startsWith(open, "<?php", true) && (open + 5 == n || isSpace(at(open + 5)))) {
            end = open + 5;
            const qsizetype br = lineBreakAt(end);
            // The tag takes one whole line break (both characters of "\r\n") or else the single
            // whitespace character, e.g. "<?php\r\necho" gives the 7-character tag "<?php\r\n".
            end += br ? br : (end < n ? 1 : 0);
        } else if (startsWith(open, "<?=")) {
            end = open + 3;
        }
        push(TTokenKind::OpenTag, end);
        return true;
    }

    // One token inside PHP; returns whether PHP goes on after it.
    bool phpToken()
    {
        const QChar c = s[pos];
        if (isSpace(c)) {
            qsizetype i = pos;
            while (i < n && isSpace(s[i]))
                ++i;
            push(TTokenKind::Whitespace, i);
            return true;
        }
        if (startsWith(pos, "?>")) {
            // Returns false so run switches back to inline-HTML mode.
            push(TTokenKind::CloseTag, pos + 2 + lineBreakAt(pos + 2));
            return false;
        }
        // Tested before the "#" comment case, so an attribute opening is a bracket token that
        // FindCalls counts in its depth.
        if (startsWith(pos, "#[")) {
            push(TTokenKind::Punct, pos + 2);
            return true;
        }
        if (c == QLatin1Char('#') || startsWith(pos, "//")) {
            // A one-line comment ends at the line end or where PHP ends.
            qsizetype i = pos;
            // Stops before "?>" so that the close tag is still read as its own token.
            while (i < n && s[i] != QLatin1Char('\n') && s[i] != QLatin1Char('\r') && !startsWith(i, "?>"))
                ++i;
            push(TTokenKind::Comment, i);
            return true;
        }
        if (startsWith(pos, "/*")) {
            const qsizetype close = s.indexOf(QLatin1StringView("*/"), pos + 2);
            // An unterminated block comment runs to the end of the code.
            push(TTokenKind::Comment, close < 0 ? n : close + 2);
            return true;
        }
        // A "$" not followed by a name start is a one-character Punct, e.g. "$$a" gives "$" and
        // then the variable "$a".
        if (c == QLatin1Char('$') && isNameStart(at(pos + 1))) {
            qsizetype i = pos + 1;
            while (i < n && isNameChar(s[i]))
                ++i;
            push(TTokenKind::Variable, i);
            return true;
        }
        if (isNameStart(c) || (c == QLatin1Char('\\') && isNameStart(at(pos + 1)))) {
            qsizetype i = pos;
            // A backslash joins a name only when a name start follows it, so "\Foo\bar" is one
            // identifier but a trailing "\" is not part of it.
            while (i < n && (isNameChar(s[i]) || (s[i] == QLatin1Char('\\') && isNameStart(at(i + 1)))))
                ++i;
            push(TTokenKind::Identifier, i);
            return true;
        }
        // ".5" starts a number; a lone "." does not.
        if (isDigit(c) || (c == QLatin1Char('.') && isDigit(at(pos + 1)))) {
            push(TTokenKind::Number, numberEnd());
            return true;
        }
        if (c == QLatin1Char('\'')) {
            push(TTokenKind::String, quotedEnd(pos, QLatin1Char('\'')));
            return true;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('`')) {
            push(TTokenKind::String, interpolatedEnd(pos, c));
            return true;
        }
        if (startsWith(pos, "<<<")) {
            // When heredocEnd finds no heredoc start, the text falls through to punctEnd, which
            // takes "<<".
            if (const qsizetype end = heredocEnd(); end > 0) {
                push(TTokenKind::String, end);
                return true;
            }
        }
        push(TTokenKind::Punct, punctEnd());
        return true;
    }

    qsizetype numberEnd() const
    {
        qsizetype i = pos;
        // An underscore is taken only when an accepted digit follows it: "1_000" stays whole,
        // while "1__0" stops at the first underscore.
        auto digits = [&](auto accept) {
            while (i < n && (accept(s[i]) || (s[i] == QLatin1Char('_') && accept(at(i + 1)))))
                ++i;
        };
        const QChar x = at(pos + 1).toLower();
        if (s[pos] == QLatin1Char('0') &&
            (x == QLatin1Char('x') || x == QLatin1Char('b') || x == QLatin1Char('o'))) {
            // Prefixes "0x", "0b" and "0o" (either case) are followed by any hex digits, e.g.
            // "0b102" is one token.
            i += 2;
            digits(isHexDigit); // the reader rejects digits beyond the base
            return i;
        }
        digits(isDigit);
        // A dot followed by another dot is left out, so "1...$a" gives the number "1" and the
        // operator "...".
        if (at(i) == QLatin1Char('.') && at(i + 1) != QLatin1Char('.')) {
            ++i;
            digits(isDigit);
        }
        // The exponent is taken only when digits follow its optional sign: "1e+5" is one number,
        // while in "1e" the "e" is left for an identifier.
        if (at(i) == QLatin1Char('e') || at(i) == QLatin1Char('E')) {
            qsizetype j = i + 1;
            if (at(j) == QLatin1Char('+') || at(j) == QLatin1Char('-'))
                ++j;
            if (isDigit(at(j))) {
                i = j;
                digits(isDigit);
            }
        }
        return i;
    }

    // Past the closing quote; a backslash hides the next character.
    qsizetype quotedEnd(qsizetype from, QChar quote) const
    {
        // A backslash skips two characters; that may step past n, which still ends the loop and
        // returns n for an unterminated string.
        qsizetype i = from + 1;
        while (i < n) {
            if (s[i] == QLatin1Char('\\'))
                i += 2;
            else if (s[i] == quote)
                return i + 1;
            else
                ++i;
        }
        return n;
    }

    // A double-quoted or backtick string: "{$a["x"]}" holds quotes of its
    // own inside the braces.
    qsizetype interpolatedEnd(qsizetype from, QChar quote) const
    {
        qsizetype i = from + 1;
        while (i < n) {
            const QChar c = s[i];
            if (c == QLatin1Char('\\')) {
                i += 2;
            } else if (c == quote) {
                return i + 1;
            } else if ((c == QLatin1Char('{') && at(i + 1) == QLatin1Char('$')) ||
                       (c == QLatin1Char('$') && at(i + 1) == QLatin1Char('{'))) {
                // For "{$" the brace is at i, and for "${" it is one position later; braceEnd then
                // skips the whole embedded expression, quotes included.
                i = braceEnd(c == QLatin1Char('{') ? i : i + 1);
            } else {
                ++i;
            }
        }
        return n;
    }

    // From an opening brace past its matching one, skipping simple strings.
    qsizetype braceEnd(qsizetype open) const
    {
        // Nested braces raise depth; quoted strings inside are skipped whole by quotedEnd, so
        // braces within them are not counted.
        int depth = 0;
        qsizetype i = open;
        while (i < n) {
            const QChar c = s[i];
            if (c == QLatin1Char('{')) {
                ++depth;
                ++i;
            } else if (c == QLatin1Char('}')) {
                ++i;
                if (--depth == 0)
                    return i;
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                i = quotedEnd(i, c);
            } else {
                ++i;
            }
        }
        return n;
    }

    // <<<ID, <<<"ID" or <<<'ID' up to a line holding ID (indented or not);
    // 0 when this is no heredoc start.
    qsizetype heredocEnd() const
    {
        // Spaces and tabs may stand between "<<<" and the label, or its opening quote.
        qsizetype i = pos + 3;
        while (at(i) == QLatin1Char(' ') || at(i) == QLatin1Char('\t'))
            ++i;
        QChar quote;
        if (at(i) == QLatin1Char('\'') || at(i) == QLatin1Char('"'))
            quote = s[i++];
        if (!isNameStart(at(i)))
            return 0;
        const qsizetype labelBegin = i;
        while (i < n && isNameChar(s[i]))
            ++i;
        const QStringView label = s.mid(labelBegin, i - labelBegin);
        // A quoted label must end with the same quote, else no heredoc.
        if (!quote.isNull() && at(i++) != quote)
            return 0;
        // The label must be followed directly by a line break; otherwise 0 is returned and "<<<"
        // is read as an operator.
        qsizetype br = lineBreakAt(i);
        if (!br)
            return 0;
        i += br;
        // Each following line is tested after its leading spaces and tabs: the label, followed by
        // a non-name character, ends the string right after the label. So "<<<EOT\nhi\nEOT;" ends
        // before ";", while a line starting "EOTX" does not close it.
        while (i < n) {
            qsizetype j = i;
            while (at(j) == QLatin1Char(' ') || at(j) == QLatin1Char('\t'))
                ++j;
            if (s.mid(j).startsWith(label) && !isNameChar(at(j + label.size())))
                return j + label.size();
            while (i < n && !lineBreakAt(i))
                ++i;
            i += lineBreakAt(i);
        }
        return n;
    }

    qsizetype punctEnd() const
    {
        static const char* const kOperators[] = {
            "<=>", "**=", "...", "<<=", ">>=", "===", "!==", "?\?=", "?->", "++", "--", "->",
            "=>",  "::",  "==",  "!=",  "<>",  "<=",  ">=",  "&&",   "||",  "??", "+=", "-=",
            "*=",  "/=",  ".=",  "%=",  "&=",  "|=",  "^=",  "<<",   ">>",  "**"};
        for (const char* op : kOperators)
            if (startsWith(pos, op))
                return pos + qsizetype(qstrlen(op));
        // Any other character, brackets and commas included, is a one-character Punct.
        return pos + 1;
    }

    QStringView s;
    qsizetype n;
    qsizetype pos = 0;
    QList<TToken> out;
};

// ---- reading literals back ----

bool isPunct(const TToken& t, const char* text)
{
    return t.Kind == TTokenKind::Punct && t.Text == QLatin1StringView(text);
}

QString bareName(QStringView name)
{
    // Strips one leading backslash, so "\strlen" and "strlen" compare equal.
    return (name.startsWith(QLatin1Char('\\')) ? name.mid(1) : name).toString();
}

bool isWord(const TToken& t, const char* word)
{
    // Compared case-insensitively, so "TRUE" and "\true" both match "true".
    return t.Kind == TTokenKind::Identifier &&
           bareName(t.Text).compare(QLatin1StringView(word), Qt::CaseInsensitive) == 0;
}

// Underscores go first, then the prefix picks the base: "0x1F" gives 31 and "017" gives octal 15.
// A dot or "e" means a float, e.g. "1e3" gives 1000.0, and a lone "0" stays decimal.
std::optional<QVariant> numberValue(const QString& text)
{
    QString digits = text;
    digits.remove(QLatin1Char('_'));
    const QString lower = digits.toLower();
    int base = 10;
    QString body = lower;
    if (lower.startsWith(QLatin1StringView("0x")))
        base = 16, body = lower.mid(2);
    else if (lower.startsWith(QLatin1StringView("0b")))
        base = 2, body = lower.mid(2);
    else if (lower.startsWith(QLatin1StringView("0o")))
        base = 8, body = lower.mid(2);
    else if (lower.contains(QLatin1Char('.')) || lower.contains(QLatin1Char('e'))) {
        bool ok = false;
        const double v = QLocale::c().toDouble(lower, &ok);
        return ok ? std::optional<QVariant>(v) : std::nullopt;
    } else if (lower.size() > 1 && lower.startsWith(QLatin1Char('0')))
        base = 8, body = lower.mid(1);
    // A bare prefix such as "0x" has no digits and no value.
    if (body.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 v = body.toLongLong(&ok, base);
    if (ok)
        return QVariant(v);
    // Too large for an integer: PHP reads it as a float.
    double f = 0;
    for (QChar c : body) {
        const int d = c.isDigit() ? c.digitValue() : c.unicode() - 'a' + 10;
        // A digit outside the base fails: "08" is read as octal "8", so it has no value.
        if (d < 0 || d >= base)
            return std::nullopt;
        f = f * base + d;
    }
    return QVariant(f);
}

// The value of a quoted string without interpolation.
std::optional<QString> stringValue(const QString& text)
{
    // Only single- and double-quoted forms decode; backtick strings and heredocs fail the quote
    // test and are never literal.
    if (text.size() < 2)
        return std::nullopt;
    const QChar quote = text.front();
    if ((quote != QLatin1Char('\'') && quote != QLatin1Char('"')) || text.back() != quote)
        return std::nullopt;
    const QStringView body = QStringView(text).mid(1, text.size() - 2);
    // In single quotes only "\\" and "\'" collapse; "\n" stays a backslash and an "n".
    if (quote == QLatin1Char('\'')) {
        QString out;
        out.reserve(body.size());
        for (qsizetype i = 0; i < body.size(); ++i) {
            if (body[i] == QLatin1Char('\\') && i + 1 < body.size() &&
                (body[i + 1] == QLatin1Char('\\') || body[i + 1] == QLatin1Char('\'')))
                ++i;
            out += body[i];
        }
        return out;
    }
    // Escapes may give single bytes (\xC3\xA9): collect UTF-8.
    QByteArray bytes;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        const QChar next = i + 1 < body.size() ? body[i + 1] : QChar();
        // Interpolation makes the string no literal; "$1" and a "$" at the end stay plain text.
        if (c == QLatin1Char('$') && (isNameStart(next) || next == QLatin1Char('{')))
            return std::nullopt;
        if (c == QLatin1Char('{') && next == QLatin1Char('$'))
            return std::nullopt;
        // A backslash that ends the body is kept as written.
        if (c != QLatin1Char('\\') || next.isNull()) {
            bytes += QString(c).toUtf8();
            continue;
        }
        ++i;
        switch (next.unicode()) {
        case 'n':
            bytes += '\n';
            continue;
        case 't':
            bytes += '\t';
            continue;
        case 'r':
            bytes += '\r';
            continue;
        case 'v':
            bytes += '\v';
            continue;
        case 'e':
            bytes += '\x1b';
            continue;
        case 'f':
            bytes += '\f';
            continue;
        case '\\':
            bytes += '\\';
            continue;
        case '$':
            bytes += '$';
            continue;
        case '"':
            bytes += '"';
            continue;
        default:
            break;
        }
        // Up to three octal digits starting at i, where next sits; "\101" gives 65, and "\400"
        // gives 256, masked to byte 0. The --i undoes the loop's ++i after the digits.
        if (next >= QLatin1Char('0') && next <= QLatin1Char('7')) {
            int v = 0, k = 0;
            while (k < 3 && i < body.size() && body[i] >= QLatin1Char('0') && body[i] <= QLatin1Char('7'))
                v = v * 8 + body[i++].digitValue(), ++k;
            bytes += char(v & 0xFF);
            --i;
            continue;
        }
        // One or two hex digits after "x" give one byte; "\x" without a hex digit falls through
        // and stays as written.
        if (next == QLatin1Char('x') && i + 1 < body.size() && isHexDigit(body[i + 1])) {
            int v = 0, k = 0;
            ++i;
            while (k < 2 && i < body.size() && isHexDigit(body[i]))
                v = v * 16 + QString(body[i++]).toInt(nullptr, 16), ++k;
            bytes += char(v);
            --i;
            continue;
        }
        if (next == QLatin1Char('u') && i + 1 < body.size() && body[i + 1] == QLatin1Char('{')) {
            const qsizetype close = body.indexOf(QLatin1Char('}'), i + 2);
            bool ok = false;
            const uint code = close < 0 ? 0 : body.mid(i + 2, close - i - 2).toUInt(&ok, 16);
            if (!ok || code > 0x10FFFF)
                return std::nullopt; // PHP refuses the script
            const char32_t cp = code;
            bytes += QString::fromUcs4(&cp, 1).toUtf8();
            // Left on the brace so the loop's ++i steps past it.
            i = close;
            continue;
        }
        // Any other backslash stays as written.
        bytes += '\\';
        bytes += QString(next).toUtf8();
    }
    // QString::fromUtf8 replaces bytes that form no valid UTF-8.
    return QString::fromUtf8(bytes);
}

// Keeps a reference to the token list, so that list must outlive the reader, as FindCalls ensures.
class ValueReader
{
public:
    explicit ValueReader(const QList<TToken>& tokens) : t(tokens) {}

    // The value of t[begin, end) when it is one literal and nothing more.
    std::optional<QVariant> read(qsizetype begin, qsizetype end)
    {
        qsizetype i = begin;
        auto v = value(i, end, 0);
        // The range must be consumed exactly: for "1 + 2", value reads 1 but i stops before "+",
        // so there is no value.
        if (!v || i != end)
            return std::nullopt;
        return v;
    }

private:
    std::optional<QVariant> value(qsizetype& i, qsizetype end, int depth)
    {
        if (i >= end || depth > kMaxNesting)
            return std::nullopt;
        const TToken& tok = t[i];
        if (tok.Kind == TTokenKind::Number) {
            ++i;
            return numberValue(tok.Text);
        }
        // A single sign may precede a number. "-9223372036854775808" overflows as a number,
        // becomes a double and is negated as a double, which is why Literal writes PHP_INT_MIN.
        if ((isPunct(tok, "-") || isPunct(tok, "+")) && i + 1 < end && t[i + 1].Kind == TTokenKind::Number) {
            auto v = numberValue(t[i + 1].Text);
            i += 2;
            if (!v || tok.Text == QLatin1StringView("+"))
                return v;
            if (v->typeId() == QMetaType::LongLong)
                return QVariant(-v->toLongLong());
            return QVariant(-v->toDouble());
        }
        if (tok.Kind == TTokenKind::String) {
            ++i;
            auto s = stringValue(tok.Text);
            return s ? std::optional<QVariant>(*s) : std::nullopt;
        }
        if (tok.Kind == TTokenKind::Identifier) {
            // "array" followed by "(" reads up to ")"; any other use of "array" has no value.
            if (isWord(tok, "array") && i + 1 < end && isPunct(t[i + 1], "(")) {
                i += 2;
                return list(i, end, ")", depth);
            }
            ++i;
            if (isWord(tok, "true"))
                return QVariant(true);
            if (isWord(tok, "false"))
                return QVariant(false);
            // A Nullptr-typed variant, which literalOf writes back as null.
            if (isWord(tok, "null"))
                return QVariant::fromValue(nullptr);
            if (isWord(tok, "PHP_INT_MIN"))
                return QVariant(std::numeric_limits<qint64>::min());
            if (isWord(tok, "PHP_INT_MAX"))
                return QVariant(std::numeric_limits<qint64>::max());
            return std::nullopt;
        }
        if (isPunct(tok, "[")) {
            ++i;
            return list(i, end, "]", depth);
        }
        return std::nullopt;
    }

    // Elements up to the closing bracket: all keyed (a map) or none (a list).
    std::optional<QVariant> list(qsizetype& i, qsizetype end, const char* close, int depth)
    {
        // Keys become strings via toString, so 1 and '1' collide, and a repeated key keeps its
        // last value. A trailing comma such as "[1, 2,]" is accepted, and "[]" gives an empty
        // list.
        QVariantList items;
        QVariantMap map;
        int keyed = 0;
        while (i < end && !isPunct(t[i], close)) {
            auto first = value(i, end, depth + 1);
            if (!first)
                return std::nullopt;
            if (i < end && isPunct(t[i], "=>")) {
                ++i;
                auto second = value(i, end, depth + 1);
                // A list or map cannot be a key.
                if (!second || first->typeId() == QMetaType::QVariantList ||
                    first->typeId() == QMetaType::QVariantMap)
                    return std::nullopt;
                map.insert(first->toString(), *second);
                ++keyed;
            } else {
                items.append(*first);
            }
            if (i < end && isPunct(t[i], ","))
                ++i;
            else if (i >= end || !isPunct(t[i], close))
                return std::nullopt;
        }
        if (i >= end)
            return std::nullopt;
        ++i; // the closing bracket
        // Mixing keyed and plain elements, e.g. ['a' => 1, 2], gives no value.
        if (keyed && !items.isEmpty())
            return std::nullopt;
        return keyed ? QVariant(map) : QVariant(items);
    }

    const QList<TToken>& t;
};

// Words followed by "(" that are no function calls.
bool isKeyword(const TToken& t)
{
    // A name followed by "(" in this list is a construct, e.g. "if ($x)" or "array(1)", so
    // FindCalls never reports it.
    static const char* const kKeywords[] = {
        "if",         "elseif",    "while",        "for",          "foreach", "switch", "match",  "catch",
        "function",   "fn",        "array",        "list",         "declare", "use",    "return", "echo",
        "print",      "new",       "and",          "or",           "xor",     "else",   "do",     "case",
        "include",    "require",   "include_once", "require_once", "static",  "clone",  "throw",  "yield",
        "instanceof", "insteadof", "as",           "global",       "const"};
    for (const char* k : kKeywords)
        if (isWord(t, k))
            return true;
    return false;
}

} // namespace

// E.g. it's becomes 'it\'s', and a\b becomes 'a\\b'.
QString Literal(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('\'');
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('\''))
            out += QLatin1Char('\\');
        out += c;
    }
    out += QLatin1Char('\'');
    return out;
}

QString Literal(qint64 value)
{
    // "-9223372036854775808" would be a minus applied to a float.
    if (value == std::numeric_limits<qint64>::min())
        return QStringLiteral("PHP_INT_MIN");
    return QString::number(value);
}

QString Literal(double value)
{
    if (!std::isfinite(value))
        throw std::invalid_argument("PHP literal: a number that is not finite has no literal");
    // The shortest text that reads back as the same double; e.g. 2.5 gives "2.5", and 3.0 gives
    // "3", completed below to "3.0".
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // For -0.0 this yields "-0", which the next step turns into "-0.0".
    if (value == 0 && std::signbit(value))
        text = QStringLiteral("-0"); // the text form may drop the sign of zero
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0"); // keeps it a float when read back
    return text;
}

QString Literal(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString Literal(const QVariant& value)
{
    // Writing starts at depth 0.
    return literalOf(value, 0);
}

QList<TToken> Tokenize(QStringView code)
{
    // Each call uses a fresh Tokenizer, since run consumes its state.
    return Tokenizer(code).run();
}

QList<TCall> FindCalls(QStringView code, QStringView name)
{
    // Dropping whitespace and comments makes a name and its "(" adjacent. Token offsets still
    // index into code, so an argument's Source keeps inner spacing and comments but none around
    // it.
    const QList<TToken> all = Tokenize(code);
    QList<TToken> t;
    t.reserve(all.size());
    for (const TToken& tok : all)
        if (tok.Kind != TTokenKind::Whitespace && tok.Kind != TTokenKind::Comment)
            t.append(tok);
    // An empty name matches every call.
    const QString wanted = bareName(name);
    ValueReader reader(t);

    QList<TCall> calls;
    // Every identifier is examined, so nested calls are reported too, e.g. "f(g(1))" gives f and
    // then g.
    for (qsizetype k = 0; k + 1 < t.size(); ++k) {
        if (t[k].Kind != TTokenKind::Identifier || !isPunct(t[k + 1], "(") || isKeyword(t[k]))
            continue;
        if (k > 0) {
            const TToken& prev = t[k - 1];
            // Excludes "$o->f(", "$o?->f(", "A::f(", "function f(", "function &f(" and "new F(".
            if (isPunct(prev, "->") || isPunct(prev, "?->") || isPunct(prev, "::") ||
                isWord(prev, "function") || isWord(prev, "new") ||
                (isPunct(prev, "&") && k > 1 && isWord(t[k - 2], "function")))
                continue;
        }
        if (!wanted.isEmpty() && bareName(t[k].Text).compare(wanted, Qt::CaseInsensitive) != 0)
            continue;

        // End is filled in only when the closing parenthesis is found.
        TCall call{t[k].Text, {}, t[k].Begin, 0};
        int depth = 0;
        qsizetype argBegin = k + 2;
        bool closed = false;
        // An empty range, e.g. the first argument of "f(,1)", gives an argument with no Source and
        // no value; "f()" gives no arguments at all.
        auto addArgument = [&](qsizetype begin, qsizetype end) {
            TCallArgument arg;
            if (begin < end) {
                arg.Source = code.mid(t[begin].Begin, t[end - 1].End - t[begin].Begin).toString();
                if (auto v = reader.read(begin, end)) {
                    arg.Value = *v;
                    arg.IsLiteral = true;
                }
            }
            call.Arguments.append(arg);
        };
        for (qsizetype j = k + 2; j < t.size(); ++j) {
            const TToken& tok = t[j];
            // Leaving PHP before the closing parenthesis ends the scan, so the call is dropped.
            if (tok.Kind == TTokenKind::OpenTag || tok.Kind == TTokenKind::CloseTag ||
                tok.Kind == TTokenKind::InlineHtml)
                break;
            // All bracket kinds share one depth counter, so commas inside nested brackets, braces
            // or attributes do not split arguments.
            if (isPunct(tok, "(") || isPunct(tok, "[") || isPunct(tok, "{") || isPunct(tok, "#[")) {
                ++depth;
            } else if (isPunct(tok, ")") || isPunct(tok, "]") || isPunct(tok, "}")) {
                if (depth == 0) {
                    // A "]" or "}" with no opening bracket inside the call abandons the call.
                    if (!isPunct(tok, ")"))
                        break;
                    // A trailing comma leaves no empty last argument.
                    if (j > argBegin)
                        addArgument(argBegin, j);
                    call.End = tok.End;
                    closed = true;
                    break;
                }
                --depth;
            } else if (depth == 0 && isPunct(tok, ",")) {
                // A top-level comma ends the current argument; the next begins after it.
                addArgument(argBegin, j);
                argBegin = j + 1;
            }
        }
        if (closed)
            calls.append(call);
    }
    return calls;
}

} // namespace hvt::php
