/*
 * Lets the user pick one kind of view from a list. The constructor copies the given kinds and
 * orders them by Position with a stable sort, so kinds with equal positions keep their given
 * order. It then adds one list row per kind in that order, so row i always corresponds to
 * fViews[i]. A private delegate draws each row as a picture with a bold title beside it and a
 * description below. accept stores a pointer into fViews, which SelectedView returns.
 */
#include "shell/add_view.h"

#include "viewkit/dialog_header.h"
#include "viewkit/message_dlg.h"
#include "viewkit/theme_icon.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Row layout sizes in pixels: the picture's edge, and the gap around and between the parts.
constexpr int kPicture = 32;
constexpr int kMargin = 8;
// Role under which each item stores its description; the title sits in the display role.
constexpr int kDescriptionRole = Qt::UserRole + 1;

// Picture at the top left, the title in bold beside it, the description
// below the title.
class TViewKindDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Lets the style draw the item background and selection with the text and icon removed. It
    // then paints the icon, the title and the description itself, inside the rectangle inset by
    // kMargin.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString title = opt.text;
        const QIcon icon = opt.icon;
        opt.text.clear();
        opt.icon = QIcon();
        // Clearing the decoration flag and size as well keeps the style from reserving or drawing
        // an icon area.
        opt.features &= ~QStyleOptionViewItem::HasDecoration;
        opt.decorationSize = QSize();
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

        const QRect r = option.rect.adjusted(kMargin, kMargin, -kMargin, -kMargin);
        icon.paint(painter, QRect(r.topLeft(), QSize(kPicture, kPicture)));
        // The text colour follows the selection state so the text stays readable on the highlight.
        const bool selected = option.state & QStyle::State_Selected;
        painter->setPen(
            option.palette.color(QPalette::Normal, selected ? QPalette::HighlightedText : QPalette::Text));
        QFont bold = option.font;
        bold.setBold(true);
        const QRect textRect = r.adjusted(kPicture + kMargin, 0, 0, 0);
        painter->setFont(bold);
        const int titleHeight = QFontMetrics(bold).height();
        // The title rectangle is the text area cut down to one bold line height from the top. For
        // example, a 48-pixel area with a 16-pixel bold line loses 32 pixels at the bottom.
        painter->drawText(textRect.adjusted(0, 0, 0, -(textRect.height() - titleHeight)),
                          Qt::AlignLeft | Qt::AlignVCenter, title);
        painter->setFont(option.font);
        // The description starts 2 pixels below the title and may wrap over the remaining height.
        painter->drawText(textRect.adjusted(0, titleHeight + 2, 0, 0),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                          index.data(kDescriptionRole).toString());
    }

    // Height is the larger of the picture and the two text lines plus their 2-pixel gap, with a
    // margin above and below. For example, lines of 16 and 14 pixels give 32, so the row is 32 +
    // 16 = 48 pixels. Width is fixed at 360.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        QFont bold = option.font;
        bold.setBold(true);
        const int text = QFontMetrics(bold).height() + 2 + QFontMetrics(option.font).height();
        return QSize(360, std::max(kPicture, text) + 2 * kMargin);
    }
};

} // namespace

TfrmAddView::TfrmAddView(const std::vector<TView>& views, QWidget* parent) : QDialog(parent), fViews(views)
{
    setObjectName(QStringLiteral("frmAddView"));
    setWindowTitle(tr("Add View"));
    std::stable_sort(fViews.begin(), fViews.end(),
                     [](const TView& a, const TView& b) { return a.Position < b.Position; });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->addWidget(
        CreateDialogHeader(tr("Add View"), tr("Add new Views to your Environment Layout"), this));

    lvViews = new QListWidget(this);
    lvViews->setObjectName(QStringLiteral("lvViews"));
    lvViews->setItemDelegate(new TViewKindDelegate(lvViews));
    lvViews->setSelectionMode(QAbstractItemView::SingleSelection);
    // Uniform sizes let the list use one row's size for all rows, which fits because the
    // delegate's size hint ignores the index.
    lvViews->setUniformItemSizes(true);
    for (const TView& v : fViews) {
        // Titles and descriptions come translated from the registration.
        auto* item = new QListWidgetItem(HVTIcon(v.Image), v.Title, lvViews);
        item->setData(kDescriptionRole, v.Description);
    }
    auto* listBox = new QVBoxLayout;
    listBox->setContentsMargins(10, 0, 10, 0);
    listBox->addWidget(lvViews);
    layout->addLayout(listBox, 1);

    auto* buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(QDialogButtonBox::Ok);
    btnCancel = buttons->addButton(QDialogButtonBox::Cancel);
    auto* buttonBox = new QVBoxLayout;
    buttonBox->setContentsMargins(10, 0, 10, 0);
    buttonBox->addWidget(buttons);
    layout->addLayout(buttonBox);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double click goes through the same accept override as OK, so the same selection check
    // applies.
    connect(lvViews, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    resize(460, 480);
}

// Returns false and leaves the current row alone when no kind has that id; if ids repeat, the
// first match wins.
bool TfrmAddView::SelectId(const QString& id)
{
    for (size_t i = 0; i < fViews.size(); ++i)
        if (fViews[i].Id == id) {
            lvViews->setCurrentRow(int(i));
            return true;
        }
    return false;
}

void TfrmAddView::accept()
{
    const int row = lvViews->currentRow();
    // Refuses when no row is current, or when the current row is not actually selected, since a
    // list can have a current item without a selection. It shows a note and keeps the dialog open.
    if (row < 0 || row >= int(fViews.size()) || !lvViews->currentItem()->isSelected()) {
        MessageDlg(tr("Please select a View to create!"), TMsgDlgType::Information, QMessageBox::Ok, this);
        return;
    }
    // Points into fViews, which is not changed after construction, so the pointer stays valid as
    // long as the dialog exists.
    fSelected = &fViews[size_t(row)];
    QDialog::accept();
}
