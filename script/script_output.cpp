#include "script/script_output.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <exception>

namespace hvt::script {

QString RewriteErrorLocations(const QString& output, const QString& kernelDir,
                              const std::function<QString(const QString&)>& locate)
{
    // With an empty folder, every pattern would capture any path at all.
    if (output.isEmpty() || kernelDir.isEmpty())
        return output;
    // The folder is matched literally: a path holding regular-expression
    // characters ("+", "(", "[") must neither break nor widen the pattern.
    const QString dir = QRegularExpression::escape(kernelDir);
    // Each form captures the whole path (folder included) as "path".
    const QRegularExpression forms[] = {
        // "<b>Warning</b>:  ... in <b>PATH</b> on line <b>3"
        QRegularExpression(QStringLiteral("^.*</b>:.* in <b>(?<path>") + dir +
                               QStringLiteral(".*)</b> on line <b>[\\d]*"),
                           QRegularExpression::MultilineOption),
        // "<b>Fatal error</b>:  Uncaught Exception: boom in PATH:2"
        QRegularExpression(QStringLiteral("^.*</b>:\\s*Uncaught .* in (?<path>") + dir +
                               QStringLiteral(".*):\\d+\\s*$"),
                           QRegularExpression::MultilineOption),
        // "#0 PATH(3): f()"
        QRegularExpression(QStringLiteral("^#\\d+ (?<path>") + dir + QStringLiteral(".*?)\\(\\d+\\)"),
                           QRegularExpression::MultilineOption),
        // "  thrown in <b>PATH</b> on line <b>2"
        QRegularExpression(QStringLiteral("^\\s*thrown in <b>(?<path>") + dir +
                               QStringLiteral(".*)</b> on line <b>[\\d]*"),
                           QRegularExpression::MultilineOption),
    };

    // One question per file, however often the output names it; an unknown
    // file is remembered as such (empty).
    QHash<QString, QString> located;
    // Every pattern starts the path with the folder, so cutting kernelDir.size() characters leaves
    // the tail. For example, folder "/srv/k" and path "/srv/k/scripts/a.php" give "a.php".
    auto replacementFor = [&](const QString& path) -> QString {
        QString relative = path.mid(kernelDir.size());
        while (relative.startsWith(QLatin1Char('/')) || relative.startsWith(QLatin1Char('\\')))
            relative.remove(0, 1);
        for (const QString& prefix : {QStringLiteral("scripts/"), QStringLiteral("scripts\\")})
            if (relative.startsWith(prefix))
                relative.remove(0, prefix.size());
        auto it = located.constFind(relative);
        if (it != located.constEnd())
            return *it;
        QString replacement;
        try {
            // Only std::exception is caught, and any other thrown type leaves the function.
            replacement = locate(relative);
        } catch (const std::exception&) {
            // Unknown file: the message stays as PHP wrote it.
        }
        // Empty results are cached too, so a file that could not be located is not asked for
        // again.
        located.insert(relative, replacement);
        return replacement;
    };

    QString text = output;
    for (const QRegularExpression& form : forms) {
        QString out;
        qsizetype last = 0;
        auto it = form.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const QString replacement = replacementFor(m.captured(u"path"));
            // last does not move here, so this match's original text, path included, is copied
            // later unchanged.
            if (replacement.isEmpty())
                continue;
            // Copies everything from the previous cut up to the path, which keeps the message text
            // and line number around it.
            out += text.mid(last, m.capturedStart(u"path") - last);
            out += replacement;
            last = m.capturedEnd(u"path");
        }
        out += text.mid(last);
        text = out;
    }
    return text;
}

QStringList PlainOutputLines(const QString& output, bool filterHtml)
{
    QString text = output;
    if (filterHtml) {
        // Lazy and matching across newlines: "a<b\n>c" becomes "ac". It is compiled once per
        // process.
        static const QRegularExpression tag(QStringLiteral("<.*?>"),
                                            QRegularExpression::DotMatchesEverythingOption);
        text.remove(tag);
    }
    // When CR and LF both occur, only CR LF splits: "a\r\nb\nc" gives "a" and "b\nc".
    const bool cr = text.contains(QLatin1Char('\r')), lf = text.contains(QLatin1Char('\n'));
    if (cr && lf)
        return text.split(QStringLiteral("\r\n"));
    if (cr)
        return text.split(QLatin1Char('\r'));
    // Text without any line break gives a one-element list, and empty text gives one empty line.
    return text.split(QLatin1Char('\n'));
}

QString TruncateOutput(const QString& output)
{
    // Exactly 65536 characters still pass unchanged.
    if (output.size() <= kOutputLimit)
        return output;
    // Size is above 65536 here, so the tail start (size - 513) lies past 64512 and the two parts
    // never overlap.
    return output.left(64512) + QStringLiteral("\r\n\r\n ... \r\n\r\n") + output.mid(output.size() - 513);
}

QString AnnotationFor(int id, const std::function<QString(int)>& location)
{
    QString where;
    try {
        where = location(id);
    } catch (const std::exception& e) {
        where = QString::fromUtf8(e.what());
    }
    where.remove(QStringLiteral("]*/"));
    return QStringLiteral(" /*[") + where + QStringLiteral("]*/");
}

QString AnnotateObjectIDs(const QString& text, TAnnotate mode, const std::function<bool(int)>& exists,
                          const std::function<QString(int)>& location)
{
    if (mode == TAnnotate::None)
        return text;
    // Whole runs of digits: 123456 is not an id, and neither is the 12345
    // inside it.
    static const QRegularExpression number(QStringLiteral("\\b\\d+\\b"));
    QString out;
    qsizetype last = 0;
    auto it = number.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // The word boundaries plus this length check skip "123456" and "x12345", since a letter
        // counts as a word character.
        if (m.capturedLength(0) != 5)
            continue;
        const int id = m.captured(0).toInt();
        // exists is called only in OnlyUsed mode and only for ids in range; 60000 or 09999 is
        // skipped before that.
        if (id < 10000 || id > 59999 || (mode == TAnnotate::OnlyUsed && !exists(id)))
            continue;
        // The annotation is inserted directly after the digits.
        out += text.mid(last, m.capturedEnd(0) - last);
        out += AnnotationFor(id, location);
        last = m.capturedEnd(0);
    }
    out += text.mid(last);
    return out;
}

QString StripAnnotations(const QString& text)
{
    static const QRegularExpression annotation(QStringLiteral(" \\/\\*\\[.*?\\]\\*\\/"));
    QString out = text;
    return out.remove(annotation);
}

int ObjectIDNearColumn(const QString& line, int column)
{
    static const QRegularExpression fiveDigits(QStringLiteral("\\d{5}"));
    // Column 6 in "x = 12345;" searches mid(1, 10), " = 12345;", and finds 12345. Without
    // boundaries, a six-digit run yields its first five digits.
    const QRegularExpressionMatch m = fiveDigits.match(line.mid(std::max(0, column - 5), 10));
    return m.hasMatch() ? m.captured(0).toInt() : -1;
}

QString NextRunText(qint64 nextRun, const QDateTime& now)
{
    // Any nonpositive value counts as no next run.
    if (nextRun <= 0)
        return QCoreApplication::translate("TfrmScriptEditor", "Next: Never");
    const QDateTime next = QDateTime::fromSecsSinceEpoch(nextRun);
    const QDate day = next.date();
    // The run's calendar date is compared with now's: the same day gives "Today", the next day
    // "Tomorrow", and any other day the locale's short date. The time is always shown as 24-hour
    // HH:mm:ss.
    const QString dayText = day == now.date() ? QCoreApplication::translate("TfrmScriptEditor", "Today")
                            : day == now.date().addDays(1)
                                ? QCoreApplication::translate("TfrmScriptEditor", "Tomorrow")
                                : QLocale().toString(day, QLocale::ShortFormat);
    return QCoreApplication::translate("TfrmScriptEditor", "Next: %1, %2")
        .arg(dayText, QLocale().toString(next.time(), QStringLiteral("HH:mm:ss")));
}

} // namespace hvt::script
