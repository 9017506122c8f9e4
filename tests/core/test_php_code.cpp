// PHP literals checked by the PHP interpreter itself, the tokenizer over a
// table of awkward code, and calls read back from code.
#include "core/php_code.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

using namespace hvt::php;
using nlohmann::json;

namespace {

// Runs a script with php-cli (on its standard input); empty optional when
// php is not installed.
std::optional<QString> runPhp(const QString& script, QString* errors = nullptr)
{
    // An empty path means no php executable was found on the PATH, and the test that called this
    // then skips instead of failing.
    const QString php = QStandardPaths::findExecutable(QStringLiteral("php"));
    if (php.isEmpty())
        return std::nullopt;
    QProcess p;
    // No script file is given, so php reads the script from standard input. "-n" runs without any
    // php.ini, and "-d short_open_tag=1" lets scripts that open with a bare "<?" run as PHP, as
    // the server runs them.
    p.start(php, {QStringLiteral("-n"), QStringLiteral("-d"), QStringLiteral("short_open_tag=1")});
    p.write(script.toUtf8());
    // Closing the write side marks the end of the script; until then php keeps waiting for more
    // input.
    p.closeWriteChannel();
    // This waits for at most 30 seconds, then reads whatever php has written so far.
    p.waitForFinished(30000);
    // Standard error is read only when the caller asks for it, so it can be added to a failure
    // message.
    if (errors)
        *errors = QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Texts that break naive quoting one way or another.
const QStringList kHostileTexts = {
    QString(),
    QStringLiteral("it's"),
    QStringLiteral("say \"hi\""),
    QStringLiteral("$_HVT['TARGET'] and {$x} and ${y}"),
    QStringLiteral("C:\\path\\"),
    QStringLiteral("\\'"),
    QStringLiteral("end ?> <?php echo 'injected'; ?>"),
    QStringLiteral("two\nlines\r\nand a tab\t"),
    QStringLiteral("a, b); echo(1"),
    QStringLiteral("// not a comment /* nor this */ # nor this"),
    QStringLiteral("Grüße ✓ \U0001F600"),
    QStringLiteral("\\x41 \\n \\u{41}"),
};

// Builds the JSON that PHP's json_encode should print for the value's literal. Int and LongLong
// both become integers, lists are converted item by item, and any other type becomes a string. For
// example, QVariantList{1, "x'y", {true}} gives [1,"x'y",[true]].
json expectedJson(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::LongLong:
    case QMetaType::Int:
        return v.toLongLong();
    case QMetaType::Double:
        return v.toDouble();
    case QMetaType::QVariantList: {
        json out = json::array();
        for (const QVariant& item : v.toList())
            out.push_back(expectedJson(item));
        return out;
    }
    default:
        return v.toString().toStdString();
    }
}

// Returns the hostile texts followed by integer extremes, doubles and booleans. -0.0 checks that
// the sign survives, 1e300 and 5e-324 test the ends of the double range, and 123456789.125 can be
// held exactly in binary. The nested list puts a quote inside. Callers match item i with literal
// i, so the order matters.
QVariantList hostileValues()
{
    QVariantList values;
    for (const QString& text : kHostileTexts)
        values << text;
    values << qint64(0) << qint64(-17) << std::numeric_limits<qint64>::max()
           << std::numeric_limits<qint64>::min() << 0.1 << 2.0 << -0.0 << 1e300 << 5e-324 << 123456789.125
           << -2.5e-7 << true << false
           << QVariant(QVariantList{1, QStringLiteral("x'y"), QVariantList{true}});
    return values;
}

// Compares a value read back from code with the one that was written. Doubles must agree in value
// and in sign, because -0.0 == 0.0 is true. Lists are compared item by item. Int and LongLong
// count as the same type, since read-back integers may come in either. Any other pair must match
// in both type and value, so bool true is not equal to int 1.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.typeId() == QMetaType::Double && b.typeId() == QMetaType::Double)
        return a.toDouble() == b.toDouble() && std::signbit(a.toDouble()) == std::signbit(b.toDouble());
    if (a.typeId() == QMetaType::QVariantList && b.typeId() == QMetaType::QVariantList) {
        const QVariantList x = a.toList(), y = b.toList();
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i)
            if (!sameValue(x[i], y[i]))
                return false;
        return true;
    }
    if (a.typeId() == QMetaType::Int || a.typeId() == QMetaType::LongLong)
        return (b.typeId() == QMetaType::Int || b.typeId() == QMetaType::LongLong) &&
               a.toLongLong() == b.toLongLong();
    return a.typeId() == b.typeId() && a == b;
}

} // namespace

// Every literal becomes one item of a PHP array, and php's json_encode output is compared with
// expectedJson. JSON_PRESERVE_ZERO_FRACTION keeps 2.0 printed as "2.0", so it parses back as a
// float.
TEST(PhpLiteral, ValuesReachPhpUnchanged)
{
    const QVariantList values = hostileValues();
    QStringList literals;
    json expected = json::array();
    for (const QVariant& v : values) {
        literals << Literal(v);
        expected.push_back(expectedJson(v));
    }
    // Short tags on, as the server runs scripts: a "?>" that escaped its
    // string would end the script early and break the JSON.
    const QString script = QStringLiteral("<?\n$v = [") + literals.join(QStringLiteral(",\n")) +
                           QStringLiteral("];\necho json_encode($v, JSON_UNESCAPED_UNICODE | "
                                          "JSON_UNESCAPED_SLASHES | JSON_PRESERVE_ZERO_FRACTION);\n?>\n");
    QString errors;
    const auto out = runPhp(script, &errors);
    if (!out)
        GTEST_SKIP() << "php-cli is not installed; the literals were not run";
    // Parsing runs without exceptions, so broken output, such as a script cut short by an escaped
    // "?>", is reported here together with php's errors.
    const json got = json::parse(out->toStdString(), nullptr, false);
    ASSERT_FALSE(got.is_discarded()) << out->toStdString() << errors.toStdString();
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(literals[qsizetype(i)].toStdString());
        // The integer or float kind must match, so 2.0 must not come back as the integer 2.
        EXPECT_EQ(got[i].is_number_integer(), expected[i].is_number_integer());
        EXPECT_EQ(got[i].is_number_float(), expected[i].is_number_float());
        if (expected[i].is_number_float()) {
            EXPECT_EQ(got[i].get<double>(), expected[i].get<double>());
            // The sign is checked on its own because -0.0 and 0.0 compare equal.
            EXPECT_EQ(std::signbit(got[i].get<double>()), std::signbit(expected[i].get<double>()));
        } else {
            EXPECT_EQ(got[i], expected[i]);
        }
    }
}

// All the literals go into one DO_Set call. It is followed by a comment, a string and a line
// comment that also mention DO_Set. The name is searched as "do_set", so matching ignores case,
// and exactly one call must be found.
TEST(PhpLiteral, ValuesReadBackFromCalls)
{
    const QVariantList values = hostileValues();
    QStringList literals;
    for (const QVariant& v : values)
        literals << Literal(v);
    const QString code = QStringLiteral("<?\n\nDO_Set(") + literals.join(QStringLiteral(", ")) +
                         QStringLiteral(" /*[a, b]*/);\necho 'DO_Set(1)'; // DO_Set(2)\n");
    const QList<TCall> calls = FindCalls(code, u"do_set");
    ASSERT_EQ(calls.size(), 1);
    ASSERT_EQ(calls[0].Arguments.size(), values.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(literals[i].toStdString());
        EXPECT_TRUE(calls[0].Arguments[i].IsLiteral);
        // Source is the exact text of the argument, as Literal wrote it.
        EXPECT_EQ(calls[0].Arguments[i].Source, literals[i]);
        EXPECT_TRUE(sameValue(calls[0].Arguments[i].Value, values[i]))
            << calls[0].Arguments[i].Value.toString().toStdString();
    }
    EXPECT_EQ(code.mid(calls[0].Begin, 7), QStringLiteral("DO_Set("));
    // End lies just past the closing parenthesis, so the comment before ")" falls inside the call.
    EXPECT_EQ(code.mid(calls[0].End - 3, 3), QStringLiteral("*/)"));
}

TEST(PhpLiteral, FormsAndRefusals)
{
    EXPECT_EQ(Literal(QStringLiteral("a'b\\c\"d$e")), QStringLiteral("'a\\'b\\\\c\"d$e'"));
    EXPECT_EQ(Literal(42), QStringLiteral("42"));
    EXPECT_EQ(Literal(3.0), QStringLiteral("3.0"));
    EXPECT_EQ(Literal(0.5), QStringLiteral("0.5"));
    EXPECT_EQ(Literal(1e21), QStringLiteral("1e+21"));
    EXPECT_EQ(Literal(true), QStringLiteral("true"));
    EXPECT_EQ(Literal(QVariant()), QStringLiteral("null"));
    EXPECT_EQ(Literal(QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")})),
              QStringLiteral("['a', 'b']"));
    EXPECT_EQ(Literal(QVariant(QVariantMap{{QStringLiteral("k'"), 1}})), QStringLiteral("['k\\'' => 1]"));
    EXPECT_THROW(Literal(std::nan("")), std::invalid_argument);
    EXPECT_THROW(Literal(std::numeric_limits<double>::infinity()), std::invalid_argument);
    EXPECT_THROW(Literal(QVariant(std::numeric_limits<qulonglong>::max())), std::invalid_argument);
    // Wrapping an empty list 100 times gives 101 levels of nesting, which Literal must refuse.
    QVariant deep = QVariantList{};
    for (int i = 0; i < 100; ++i)
        deep = QVariantList{deep};
    EXPECT_THROW(Literal(deep), std::invalid_argument);
}

namespace {

// Holds one tokenizer example: the reason for it, the code as UTF-16, and the tokens expected in
// order, leaving out whitespace.
struct TokenCase
{
    const char* why;
    const char16_t* code;
    std::vector<std::pair<TTokenKind, const char16_t*>> tokens; // whitespace left out
};

using K = TTokenKind;

// Each case probes a boundary. For example, "1..2" must split into 1, "." and .2, and "?>" inside
// a string or block comment must not close PHP.
const TokenCase kTokenCases[] = {
    {"html around tags; the close tag takes one line break",
     u"a<?php echo 1; ?>\nb",
     {{K::InlineHtml, u"a"},
      {K::OpenTag, u"<?php "},
      {K::Identifier, u"echo"},
      {K::Number, u"1"},
      {K::Punct, u";"},
      {K::CloseTag, u"?>\n"},
      {K::InlineHtml, u"b"}}},
    {"a line comment ends where PHP ends",
     u"<? // c ?> x",
     {{K::OpenTag, u"<?"}, {K::Comment, u"// c "}, {K::CloseTag, u"?>"}, {K::InlineHtml, u" x"}}},
    {"a block comment does not end at ?>",
     u"<?php /* ?> */ $a",
     {{K::OpenTag, u"<?php "}, {K::Comment, u"/* ?> */"}, {K::Variable, u"$a"}}},
    {"# comment and #[ attribute",
     u"<?php #[A] # x ?>",
     {{K::OpenTag, u"<?php "},
      {K::Punct, u"#["},
      {K::Identifier, u"A"},
      {K::Punct, u"]"},
      {K::Comment, u"# x "},
      {K::CloseTag, u"?>"}}},
    {"quotes and ?> inside strings",
     u"<?php 'it\\'s ?>' \"a{$b[\"c\"]}\\\"?>\" `ls`",
     {{K::OpenTag, u"<?php "},
      {K::String, u"'it\\'s ?>'"},
      {K::String, u"\"a{$b[\"c\"]}\\\"?>\""},
      {K::String, u"`ls`"}}},
    {"heredoc holding quotes and ?>",
     u"<?php $x = <<<EOT\nline ?> \" '\nEOT;",
     {{K::OpenTag, u"<?php "},
      {K::Variable, u"$x"},
      {K::Punct, u"="},
      {K::String, u"<<<EOT\nline ?> \" '\nEOT"},
      {K::Punct, u";"}}},
    {"indented nowdoc",
     u"<?php f(<<<'X'\n  $a\n  X);",
     {{K::OpenTag, u"<?php "},
      {K::Identifier, u"f"},
      {K::Punct, u"("},
      {K::String, u"<<<'X'\n  $a\n  X"},
      {K::Punct, u")"},
      {K::Punct, u";"}}},
    {"numbers",
     u"<?php 0x1F 1_000 1.5e-3 .5 017 1..2",
     {{K::OpenTag, u"<?php "},
      {K::Number, u"0x1F"},
      {K::Number, u"1_000"},
      {K::Number, u"1.5e-3"},
      {K::Number, u".5"},
      {K::Number, u"017"},
      {K::Number, u"1"},
      {K::Punct, u"."},
      {K::Number, u".2"}}},
    {"operators and names",
     u"<?php $a?->b::c => \\NS\\f(...$d) <=> $$e",
     {{K::OpenTag, u"<?php "},
      {K::Variable, u"$a"},
      {K::Punct, u"?->"},
      {K::Identifier, u"b"},
      {K::Punct, u"::"},
      {K::Identifier, u"c"},
      {K::Punct, u"=>"},
      {K::Identifier, u"\\NS\\f"},
      {K::Punct, u"("},
      {K::Punct, u"..."},
      {K::Variable, u"$d"},
      {K::Punct, u")"},
      {K::Punct, u"<=>"},
      {K::Punct, u"$"},
      {K::Variable, u"$e"}}},
    {"unterminated string runs to the end", u"<?php 'abc", {{K::OpenTag, u"<?php "}, {K::String, u"'abc"}}},
    {"no tag at all", u"plain <b>html</b>", {{K::InlineHtml, u"plain <b>html</b>"}}},
};

} // namespace

TEST(PhpTokenizer, Cases)
{
    // Each case is checked in two ways. The tokens must tile the code, with every Begin equal to
    // the previous End and the last End equal to the length. Then the tokens that are not
    // whitespace must match the table.
    for (const TokenCase& c : kTokenCases) {
        SCOPED_TRACE(c.why);
        const QString code = QString::fromUtf16(c.code);
        const QList<TToken> tokens = Tokenize(code);
        // The tokens cover the code completely and in order.
        qsizetype at = 0;
        for (const TToken& t : tokens) {
            EXPECT_EQ(t.Begin, at);
            EXPECT_EQ(t.Text, code.mid(t.Begin, t.End - t.Begin));
            at = t.End;
        }
        EXPECT_EQ(at, code.size());
        std::vector<std::pair<TTokenKind, QString>> got, want;
        for (const TToken& t : tokens)
            if (t.Kind != K::Whitespace)
                got.emplace_back(t.Kind, t.Text);
        for (const auto& [kind, text] : c.tokens)
            want.emplace_back(kind, QString::fromUtf16(text));
        // Sizes are compared first, then only the shared prefix, so a missing token still shows
        // where the lists first differ.
        EXPECT_EQ(got.size(), want.size());
        for (size_t i = 0; i < std::min(got.size(), want.size()); ++i) {
            // Kinds are compared as int so that gtest can print them on failure.
            EXPECT_EQ(int(got[i].first), int(want[i].first)) << i << ": " << got[i].second.toStdString();
            EXPECT_EQ(got[i].second, want[i].second) << i;
        }
    }
}

// F appears as a method call, a static call, a "new", a declaration, a string, comments and an
// unclosed "F(10". Only the "\f(...)" call counts, and it is matched without regard to case or the
// leading backslash.
TEST(PhpFindCalls, WhatCountsAsACall)
{
    const QString code = QStringLiteral("<?\n"
                                        "$o->F(1); X::F(2); new F(3); function F($a) {}\n"
                                        "echo 'F(4)'; /* F(5) */ // F(6)\n"
                                        "\\f(B(7, [8, 9]), \"a$x\", -1.5, null, 'x',);\n"
                                        "F(10");
    const QList<TCall> fs = FindCalls(code, u"f");
    ASSERT_EQ(fs.size(), 1);
    const TCall& f = fs[0];
    // The name is kept as written, backslash included.
    EXPECT_EQ(f.Name, QStringLiteral("\\f"));
    // There are five arguments even with the trailing comma.
    ASSERT_EQ(f.Arguments.size(), 5); // the trailing comma adds none
    EXPECT_EQ(f.Arguments[0].Source, QStringLiteral("B(7, [8, 9])"));
    EXPECT_FALSE(f.Arguments[0].IsLiteral);
    EXPECT_EQ(f.Arguments[1].Source, QStringLiteral("\"a$x\""));
    // A double-quoted string holding $x is not a literal, though its Source is still kept.
    EXPECT_FALSE(f.Arguments[1].IsLiteral); // interpolation
    EXPECT_TRUE(f.Arguments[2].IsLiteral);
    EXPECT_EQ(f.Arguments[2].Value, QVariant(-1.5));
    EXPECT_TRUE(f.Arguments[3].IsLiteral);
    EXPECT_EQ(f.Arguments[3].Value.typeId(), QMetaType::Nullptr);
    EXPECT_EQ(f.Arguments[4].Value, QVariant(QStringLiteral("x")));

    // Without a name: the nested call too, in order of beginning.
    const QList<TCall> all = FindCalls(code);
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[1].Name, QStringLiteral("B"));
    // The array literal [8, 9] is read as a list of qint64.
    EXPECT_EQ(all[1].Arguments[1].Value, QVariant(QVariantList{qint64(8), qint64(9)}));
    EXPECT_LT(all[0].Begin, all[1].Begin);
    // An empty pair of parentheses gives no arguments, not one empty argument.
    EXPECT_TRUE(FindCalls(u"<? g();")[0].Arguments.isEmpty());
}
