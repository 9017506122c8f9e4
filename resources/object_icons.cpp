/*
 * Maps the built-in object icon names to bundled SVG files and paints them in the palette's text
 * colour. A tab-separated table resource is parsed once, on first use, into a list in file order
 * and two lookups keyed by the lower-cased name. Each public function reads only that table.
 * ObjectIcon wraps the path it finds in a TintedSvgEngine, which renders and recolours the SVG
 * each time a pixmap is asked for.
 */
#include "resources/object_icons.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSvgRenderer>

namespace {

struct IconTable
{
    QStringList names;                   // list order
    QHash<QString, QString> fileByLower; // lower-case name -> resource path
    QHash<QString, QString> nameByLower; // lower-case name -> spelled name
};

const IconTable& table()
{
    // A function-local static builds the table on the first call only. If the resource cannot be
    // opened, the table stays empty and every lookup gives an empty text.
    static const IconTable t = [] {
        IconTable out;
        QFile file(QStringLiteral(":/object_icons/icon_table.tsv"));
        if (!file.open(QIODevice::ReadOnly))
            return out;
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (const QByteArray& line : lines) {
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            const QList<QByteArray> cols = line.split('\t');
            // A line needs exactly two tab-separated columns, the name and the file stem, or it is
            // skipped. A name repeated in another case is listed twice, but the later line wins in
            // both hashes.
            if (cols.size() != 2)
                continue;
            const QString name = QString::fromUtf8(cols[0].trimmed());
            const QString lower = name.toLower();
            out.names.append(name);
            out.nameByLower.insert(lower, name);
            out.fileByLower.insert(
                lower, QStringLiteral(":/object_icons/svg/%1.svg").arg(QString::fromUtf8(cols[1].trimmed())));
        }
        return out;
    }();
    return t;
}

// Renders the SVG at the asked size and fills its shape with the palette's
// text colour of the mode asked for.
class TintedSvgEngine : public QIconEngine
{
public:
    explicit TintedSvgEngine(QString path) : fPath(std::move(path)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // The pixmap is asked for in device pixels so it stays sharp on high-DPI screens;
        // drawPixmap then scales it into the logical rect.
        painter->drawPixmap(rect, pixmap(rect.size() * painter->device()->devicePixelRatioF(), mode, state));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QSvgRenderer renderer(fPath);
        if (!renderer.isValid())
            return pm;
        QPainter p(&pm);
        renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
        // SourceIn keeps the SVG's alpha and replaces its colours, so every drawn shape takes the
        // fill colour and the transparent areas stay transparent.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        const QPalette palette = QGuiApplication::palette();
        const QPalette::ColorGroup group = mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active;
        const QPalette::ColorRole role =
            mode == QIcon::Selected ? QPalette::HighlightedText : QPalette::WindowText;
        p.fillRect(pm.rect(), palette.color(group, role));
        return pm;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new TintedSvgEngine(fPath); }

private:
    QString fPath;
};

} // namespace

const QStringList& BuiltInObjectIconNames()
{
    return table().names;
}

QString FindBuiltInObjectIcon(const QString& name)
{
    return table().nameByLower.value(name.toLower());
}

QString ObjectIconResource(const QString& name)
{
    return table().fileByLower.value(name.toLower());
}

QIcon ObjectIcon(const QString& name)
{
    const QString path = ObjectIconResource(name);
    if (path.isEmpty())
        return QIcon();
    return QIcon(new TintedSvgEngine(path));
}
