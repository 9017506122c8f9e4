#include "script/script_output.h"

#include <QRegularExpression>

#include <exception>

namespace hvt::script {

QString RewriteErrorLocations(const QString& output, const QString& kernelDir,
                              const std::function<QString(const QString&)>& locate)
{
    if (output.isEmpty() || kernelDir.isEmpty())
        return output;
    // The folder is matched literally: a path holding regular-expression
    // characters ("+", "(", "[") must neither break nor widen the pattern.
    const QString dir = QRegularExpression::escape(kernelDir);
    static const QString tail = QStringLiteral("</b> on line");
    const QRegularExpression message(QStringLiteral("^.*</b>:.* in <b>") + dir +
                                         QStringLiteral(".*</b> on line <b>[\\d]*"),
                                     QRegularExpression::MultilineOption);
    const QRegularExpression pathPart(dir + QStringLiteral(".*</b> on line"));

    QString out;
    qsizetype last = 0;
    auto it = message.globalMatch(output);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        QString text = m.captured(0);
        const QRegularExpressionMatch p = pathPart.match(text);
        if (p.hasMatch()) {
            const QString path = p.captured(0).chopped(tail.size());
            QString relative = path.mid(kernelDir.size());
            while (relative.startsWith(QLatin1Char('/')) || relative.startsWith(QLatin1Char('\\')))
                relative.remove(0, 1);
            for (const QString& prefix : {QStringLiteral("scripts/"), QStringLiteral("scripts\\")})
                if (relative.startsWith(prefix))
                    relative.remove(0, prefix.size());
            try {
                const QString replacement = locate(relative);
                text.replace(p.capturedStart(0), path.size(), replacement);
            } catch (const std::exception&) {
                // Unknown file: the message stays as PHP wrote it.
            }
        }
        out += output.mid(last, m.capturedStart(0) - last);
        out += text;
        last = m.capturedEnd(0);
    }
    out += output.mid(last);
    return out;
}

QStringList PlainOutputLines(const QString& output, bool filterHtml)
{
    QString text = output;
    if (filterHtml) {
        static const QRegularExpression tag(QStringLiteral("<.*?>"),
                                            QRegularExpression::DotMatchesEverythingOption);
        text.remove(tag);
    }
    const bool cr = text.contains(QLatin1Char('\r')), lf = text.contains(QLatin1Char('\n'));
    if (cr && lf)
        return text.split(QStringLiteral("\r\n"));
    if (cr)
        return text.split(QLatin1Char('\r'));
    return text.split(QLatin1Char('\n'));
}

QString TruncateOutput(const QString& output)
{
    if (output.size() <= kOutputLimit)
        return output;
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
        if (m.capturedLength(0) != 5)
            continue;
        const int id = m.captured(0).toInt();
        if (id < 10000 || id > 59999 || (mode == TAnnotate::OnlyUsed && !exists(id)))
            continue;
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

} // namespace hvt::script
