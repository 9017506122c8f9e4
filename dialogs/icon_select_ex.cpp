/*
 * Lists each skin reported by the server's skin control instance, gathers the icon names those
 * skins declare into a sorted combo box, and shows for each skin whether the chosen icon is among
 * them. Loading runs on the first show through showEvent, and fLoaded keeps later shows from
 * repeating it. Changing the icon clears every stored preview. Preview fills the previews of the
 * skins that have the icon. refreshRows copies either a "Yes"/"No" text or the preview image into
 * column 1, where TAvailabilityDelegate paints it. fSkins and the tree's top-level items are built
 * in the same order, so a row number indexes both.
 */
#include "dialogs/icon_select_ex.h"

#include "core/json_rpc.h"
#include "core/rpc_calls.h"
#include "viewkit/busy.h"
#include "viewkit/console_context.h"
#include "viewkit/message_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace {

// Used both as the forced row height in sizeHint and as the largest preview size in paint, so a
// preview never overflows its row.
constexpr int kRowHeight = 32;
// Custom item role that carries the preview QImage for column 1; refreshRows writes it and the
// delegate reads it, and a null image there means the row's text is painted instead.
constexpr int kImageRole = Qt::UserRole + 1;

// The availability column: the preview centred when the row has one, the
// text otherwise; rows are 32 pixels high.
class TAvailabilityDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QImage image = index.data(kImageRole).value<QImage>();
        // Rows without a preview get default painting, which shows the "Yes"/"No" text that
        // refreshRows set.
        if (image.isNull()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The style draws the row background and selection from a copy with the text cleared, so
        // only the image appears on top of it.
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.text.clear();
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : nullptr;
        // Without a widget there is no style, so the background is skipped, but the image is still
        // drawn.
        if (style)
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        // Example: a 64x48 image is bounded to 32x32 and scaled with kept aspect to 32x24; a 16x16
        // image equals its bounded size and is drawn unscaled.
        const QSize size = image.size().boundedTo(QSize(kRowHeight, kRowHeight));
        const QImage shown =
            image.size() == size ? image : image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        const QRect target(QPoint(0, 0), shown.size());
        // alignedRect centres the image's size within the cell, and the whole scaled image, from
        // its origin, is drawn there.
        painter->drawImage(
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, shown.size(), option.rect).topLeft(), shown,
            target);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Only the height is forced; the width still comes from the base class.
        size.setHeight(kRowHeight);
        return size;
    }
};

QString text(const nlohmann::json& value)
{
    // Non-string JSON becomes an empty QString, which Load skips for icon names but keeps as a
    // skin name.
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

} // namespace

TfrmIconSelectEx::TfrmIconSelectEx(const QString& icon, QWidget* parent) : QDialog(parent), fInitialIcon(icon)
{
    setObjectName(QStringLiteral("TfrmIconSelectEx"));
    setWindowTitle(tr("Skin-Icons"));

    cbIcon = new QComboBox(this);
    cbIcon->setObjectName(QStringLiteral("cbIcon"));
    cbIcon->setEditable(false);
    btnPreview = new QPushButton(tr("Preview"), this);
    btnPreview->setObjectName(QStringLiteral("btnPreview"));
    btnPreview->setAutoDefault(false);
    auto* iconRow = new QHBoxLayout;
    iconRow->addWidget(cbIcon, 1);
    iconRow->addWidget(btnPreview);
    auto* form = new QFormLayout;
    form->addRow(tr("Icon"), iconRow);

    lvSkins = new QTreeWidget(this);
    lvSkins->setObjectName(QStringLiteral("lvSkins"));
    lvSkins->setRootIsDecorated(false);
    lvSkins->setUniformRowHeights(true);
    lvSkins->setSelectionMode(QAbstractItemView::NoSelection);
    lvSkins->setHeaderLabels({tr("Skin"), tr("Icon is available")});
    lvSkins->setItemDelegate(new TAvailabilityDelegate(lvSkins));
    lvSkins->header()->setStretchLastSection(true);
    lvSkins->setColumnWidth(0, 200);

    auto* buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(QDialogButtonBox::Ok);
    btnCancel = buttons->addButton(QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(lvSkins, 1);
    layout->addWidget(buttons);

    connect(cbIcon, &QComboBox::currentIndexChanged, this,
            [this] { Guarded([this] { iconChanged(); }, this); });
    connect(btnPreview, &QPushButton::clicked, this, [this] { Guarded([this] { Preview(); }, this); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 360);
}

void TfrmIconSelectEx::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Deferred to the first show; since Load sets fLoaded as its first step, a Load that throws is
    // not retried on a later show.
    if (!fLoaded)
        Guarded([this] { Load(); }, this);
}

void TfrmIconSelectEx::Load()
{
    fLoaded = true;
    const int skinControl = CoreModuleIDs().SkinControlID;
    // A zero id means there is no skin control instance; the throw happens before any widget is
    // touched.
    if (skinControl == 0)
        throw std::runtime_error(tr("The server has no skin control instance.").toStdString());

    TStatusGuard busy;
    QList<TSkin> skins;
    QStringList names;
    const nlohmann::json list = SC_GetSkinList(skinControl);
    // A reply that is not an array leaves both the skin list and the icon list empty.
    if (list.is_array())
        for (const nlohmann::json& entry : list) {
            TSkin skin;
            skin.name = text(entry);
            // One server call per skin; a reply without a "SkinIcons" array gives that skin an
            // empty icon set, so it shows "No" for every icon.
            const nlohmann::json info = SC_GetSkin(skinControl, skin.name);
            if (info.is_object() && info.contains("SkinIcons") && info["SkinIcons"].is_array())
                for (const nlohmann::json& icon : info["SkinIcons"]) {
                    const QString name = text(icon);
                    if (name.isEmpty())
                        continue;
                    skin.icons.insert(name);
                    // Each name is added once across all skins, in first-seen order, before the
                    // case-insensitive sort below.
                    if (!names.contains(name))
                        names.append(name);
                }
            skins.append(skin);
        }
    names.sort(Qt::CaseInsensitive);

    fSkins = skins;
    // Blocking signals keeps iconChanged from running while the combo is refilled; refreshRows is
    // called once at the end instead.
    const QSignalBlocker block(cbIcon);
    cbIcon->clear();
    cbIcon->addItems(names);
    const int preset = cbIcon->findText(fInitialIcon);
    // An initial icon that no skin has falls back to the first name, and to -1 (no current item)
    // when no names were found.
    cbIcon->setCurrentIndex(preset >= 0 ? preset : (names.isEmpty() ? -1 : 0));
    lvSkins->clear();
    for (const TSkin& skin : fSkins)
        new QTreeWidgetItem(lvSkins, {skin.name, QString()});
    refreshRows();
}

bool TfrmIconSelectEx::IconAvailable(int row) const
{
    // Out-of-range rows give false. An empty icon name is never found, because Load skips empty
    // names.
    return row >= 0 && row < fSkins.size() && fSkins[row].icons.contains(IconName());
}

QString TfrmIconSelectEx::IconName() const
{
    return cbIcon->currentText();
}

void TfrmIconSelectEx::iconChanged()
{
    TStatusGuard busy;
    // The stored previews show the previous icon, so all are dropped and the rows fall back to
    // "Yes"/"No".
    for (TSkin& skin : fSkins)
        skin.preview = QImage();
    refreshRows();
}

void TfrmIconSelectEx::Preview()
{
    const int skinControl = CoreModuleIDs().SkinControlID;
    const QString icon = IconName();
    // No icon chosen: returns before the busy guard and before any server call.
    if (icon.isEmpty())
        return;
    TStatusGuard busy;
    for (TSkin& skin : fSkins) {
        // Skins without the icon keep a null preview and so keep showing "No".
        if (!skin.icons.contains(icon))
            continue;
        try {
            const QString content = SC_GetSkinIconContent(skinControl, skin.name, icon);
            QImage image;
            // Content arrives as base64 text; if decoding gives no loadable image, the skin's
            // preview stays as it was.
            if (image.loadFromData(QByteArray::fromBase64(content.toLatin1())))
                skin.preview = Prepared(image);
        } catch (const std::exception&) {
            // One skin's picture missing: the others are still worth seeing.
        }
    }
    refreshRows();
}

QImage TfrmIconSelectEx::Prepared(const QImage& image)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    // Only the top-left square, up to 32x32, is inspected; a smaller image is inspected in full.
    const int w = std::min(out.width(), 32), h = std::min(out.height(), 32);
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(out.constScanLine(y));
        for (int x = 0; x < w; ++x)
            if ((line[x] & 0xFFFFFF) != 0xFFFFFF)
                return out;
    }
    // Example: an all-white 16x16 icon has all 256 pixels set to black with their alpha kept;
    // pixels outside the 32x32 square are never changed.
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] &= 0xFF000000; // black, the alpha kept
    }
    return out;
}

void TfrmIconSelectEx::refreshRows()
{
    // Bounded by both counts, so a tree and skin list of different lengths cannot index past
    // either.
    for (int row = 0; row < lvSkins->topLevelItemCount() && row < fSkins.size(); ++row) {
        QTreeWidgetItem* item = lvSkins->topLevelItem(row);
        const TSkin& skin = fSkins[row];
        // The text is empty when a preview exists, so the delegate's image is not drawn over
        // "Yes"/"No".
        item->setText(1, skin.preview.isNull() ? (IconAvailable(row) ? tr("Yes") : tr("No")) : QString());
        item->setData(1, kImageRole, skin.preview);
        item->setTextAlignment(1, Qt::AlignCenter);
    }
    // Forces a repaint so the delegate picks up the changed image data.
    lvSkins->viewport()->update();
}
