// Refreshes a temporary copy of a translation catalogue from the sources (the
// same lupdate run as the update_translations target) and fails when a user
// text has no finished translation, when a translation lost a placeholder or
// an accelerator, or when lupdate could not give a text its context (such a
// text would never be translated at run time).
//
// translation_check --lupdate PATH --root SOURCE_DIR --ts CATALOGUE
//                   [--option OPTION]... FOLDER...
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cstdio>

namespace {

struct Message
{
    QString context;
    QString source;
    bool numerus = false;
    bool unfinished = false;
    QStringList forms; // the translation, or its plural forms
};

void print(const QString& text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stdout);
}

QList<Message> readCatalogue(const QString& path, QString* error)
{
    QList<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return messages;
    }
    QXmlStreamReader xml(&file);
    QString context;
    Message m;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            m = Message();
            m.context = context;
            m.numerus = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
        } else if (name == QLatin1String("source")) {
            // Control characters are stored as <byte> elements.
            m.source = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (name == QLatin1String("translation")) {
            const auto type = xml.attributes().value(QLatin1String("type"));
            if (type == QLatin1String("vanished") || type == QLatin1String("obsolete"))
                continue;
            m.unfinished = type == QLatin1String("unfinished");
            if (m.numerus) {
                while (xml.readNextStartElement())
                    m.forms.append(xml.readElementText(QXmlStreamReader::IncludeChildElements));
            } else {
                m.forms.append(xml.readElementText(QXmlStreamReader::IncludeChildElements));
            }
            messages.append(m);
        }
    }
    if (xml.hasError())
        *error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
    return messages;
}

QSet<QString> placeholders(const QString& text, bool numerus)
{
    static const QRegularExpression re(QStringLiteral("%(\\d+|n)"));
    QSet<QString> found;
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const QString p = it.next().captured(0);
        if (p != QLatin1String("%n") || numerus)
            found.insert(p);
    }
    return found;
}

// "&File" marks an accelerator; "&&" is a literal ampersand and "&amp;" an
// entity of rich text.
bool hasAccelerator(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("&(?![a-zA-Z]+;|#\\d+;)[^\\s&]"));
    QString t = text;
    t.replace(QLatin1String("&&"), QString());
    return re.match(t).hasMatch();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("lupdate"), QStringLiteral("lupdate program"), QStringLiteral("path")});
    parser.addOption({QStringLiteral("root"), QStringLiteral("source root"), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("ts"), QStringLiteral("catalogue"), QStringLiteral("file")});
    parser.addOption({QStringLiteral("option"), QStringLiteral("lupdate option"), QStringLiteral("opt")});
    parser.addPositionalArgument(QStringLiteral("folders"), QStringLiteral("source folders"));
    parser.process(app);
    const QString root = parser.value(QStringLiteral("root"));
    const QString catalogue = parser.value(QStringLiteral("ts"));

    QTemporaryDir work;
    const QString copy = work.filePath(QFileInfo(catalogue).fileName());
    if (!work.isValid() || !QFile::copy(catalogue, copy)) {
        print(QStringLiteral("cannot copy %1").arg(catalogue));
        return 2;
    }
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);

    QStringList args{QStringLiteral("-I"), root};
    args += parser.values(QStringLiteral("option"));
    for (const QString& folder : parser.positionalArguments())
        args.append(root + QLatin1Char('/') + folder);
    args << QStringLiteral("-ts") << copy;
    QProcess lupdate;
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(parser.value(QStringLiteral("lupdate")), args);
    if (!lupdate.waitForFinished(300000) || lupdate.exitStatus() != QProcess::NormalExit ||
        lupdate.exitCode() != 0) {
        print(QStringLiteral("lupdate failed:\n") + QString::fromLocal8Bit(lupdate.readAll()));
        return 2;
    }

    int problems = 0;
    // A tr() lupdate cannot place (a free function, a class without Q_OBJECT)
    // is left out of the catalogue or filed under a context the program never
    // asks for.
    for (const QString& line : QString::fromLocal8Bit(lupdate.readAll()).split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("cannot be called without context")) ||
            line.contains(QLatin1String("lacks Q_OBJECT")) ||
            line.contains(QLatin1String("unknown namespace/class"))) {
            print(QStringLiteral("no context: ") + line);
            ++problems;
        }
    }

    QString error;
    const QList<Message> messages = readCatalogue(copy, &error);
    if (!error.isEmpty()) {
        print(QStringLiteral("cannot read the catalogue: ") + error);
        return 2;
    }
    int untranslated = 0;
    for (const Message& m : messages) {
        const QString where = m.context + QStringLiteral(": \"") + m.source + QLatin1Char('"');
        bool empty = m.forms.isEmpty();
        for (const QString& f : m.forms)
            empty = empty || f.isEmpty();
        if (m.unfinished || empty) {
            print(QStringLiteral("untranslated: ") + where);
            ++untranslated;
            continue;
        }
        // A plural form may leave the count out ("jeden Tag"), the last one
        // may not.
        const QSet<QString> wanted = placeholders(m.source, m.numerus);
        for (qsizetype i = 0; i < m.forms.size(); ++i) {
            const QString& f = m.forms[i];
            QSet<QString> got = placeholders(f, m.numerus);
            if (m.numerus && i + 1 < m.forms.size())
                got.insert(QStringLiteral("%n"));
            if (got != wanted) {
                print(QStringLiteral("placeholders differ: ") + where + QStringLiteral(" -> \"") + f +
                      QLatin1Char('"'));
                ++problems;
            }
            if (hasAccelerator(m.source) && !hasAccelerator(f)) {
                print(QStringLiteral("accelerator lost: ") + where + QStringLiteral(" -> \"") + f +
                      QLatin1Char('"'));
                ++problems;
            }
        }
    }
    print(QStringLiteral("%1 texts, %2 untranslated, %3 other problems")
              .arg(messages.size())
              .arg(untranslated)
              .arg(problems));
    if (untranslated)
        print(QStringLiteral("Run the target update_translations and translate the new texts in %1.")
                  .arg(catalogue));
    return untranslated + problems == 0 ? 0 : 1;
}
