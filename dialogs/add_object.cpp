/*
 * Lists the kinds of object that can be added, each as an icon, a bold radio button and a
 * description inside a scroll area, and records the kind the user picks. Radio clicks reach Choose
 * through the button group, whose IDs are the type values. Icon clicks reach Choose through
 * eventFilter, which reads the type from a property on the label. Choose checks the matching
 * button, stores the type and enables OK, which then accepts. The same filter replaces wheel
 * scrolling on the list with fixed steps.
 */
#include "dialogs/add_object.h"

#include "viewkit/dialog_header.h"
#include "viewkit/theme_icon.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

constexpr int kWheelStep = 16; // pixels per wheel notch
// Dynamic property set on each icon label; its presence is how eventFilter tells an icon from the
// other watched objects.
constexpr const char* kKindProperty = "hvtObjectKind";

// The texts are marked with QT_TRANSLATE_NOOP under the TfrmAddObject context and are translated
// only when shown, through tr in the constructor.
struct TKindEntry
{
    THVTObjectType type;
    const char* caption;
    const char* text;
    const char* icon;
};

// The order of the list.
const TKindEntry kEntries[] = {
    {otInstance, QT_TRANSLATE_NOOP("TfrmAddObject", "Add Instance"),
     QT_TRANSLATE_NOOP("TfrmAddObject",
                       "Instances represent devices that are connected to your Enviroment and "
                       "need to be configured and controlled"),
     "applications-system"},
    {otVariable, QT_TRANSLATE_NOOP("TfrmAddObject", "Add Variable"),
     QT_TRANSLATE_NOOP("TfrmAddObject",
                       "Variables are holding custom userdata that can be accessed troughout the "
                       "whole application and addins"),
     "x-office-spreadsheet"},
    {otScript, QT_TRANSLATE_NOOP("TfrmAddObject", "Add Script"),
     QT_TRANSLATE_NOOP(
         "TfrmAddObject",
         "Scripts are used to program custom component behavoir and incorporate different devices"),
     "text-x-script"},
    {otEvent, QT_TRANSLATE_NOOP("TfrmAddObject", "Add Event"),
     QT_TRANSLATE_NOOP("TfrmAddObject",
                       "Events can start scripts on a cyclic basis or using an variable trigger"),
     "appointment"},
    {otCategory, QT_TRANSLATE_NOOP("TfrmAddObject", "Add Category"),
     QT_TRANSLATE_NOOP("TfrmAddObject",
                       "Categories make projects more organized and allow faster and more logical "
                       "access to instances, variable and scripts"),
     "folder"},
    {otMedia, QT_TRANSLATE_NOOP("TfrmAddObject", "Add Media"),
     QT_TRANSLATE_NOOP("TfrmAddObject", "Media files are used for designing the dashboard"),
     "image-x-generic"},
    {otLink, QT_TRANSLATE_NOOP("TfrmAddObject", "Add Link"),
     QT_TRANSLATE_NOOP("TfrmAddObject", "Links allow the recategorize a whole project using symbolic links"),
     "emblem-symbolic-link"},
};

} // namespace

TfrmAddObject::TfrmAddObject(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmAddObject"));
    setWindowTitle(tr("Add Object"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->addWidget(CreateDialogHeader(tr("Add Object"), tr("Please choose which Object to add"), this));

    sbObjects = new QScrollArea(this);
    sbObjects->setObjectName(QStringLiteral("sbObjects"));
    sbObjects->setWidgetResizable(true);
    sbObjects->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(sbObjects);
    auto* grid = new QGridLayout(list);
    grid->setColumnStretch(1, 1);
    grid->setVerticalSpacing(4);
    // The button IDs are the type values, so idClicked yields the type and Button can look a
    // button up by type.
    fGroup = new QButtonGroup(this);
    int row = 0;
    for (const TKindEntry& e : kEntries) {
        auto* picture = new QLabel(list);
        picture->setPixmap(HVTPixmap(QLatin1String(e.icon), 32));
        picture->setFixedSize(40, 40);
        picture->setAlignment(Qt::AlignCenter);
        picture->setCursor(Qt::PointingHandCursor);
        picture->setProperty(kKindProperty, int(e.type));
        picture->installEventFilter(this);
        auto* button = new QRadioButton(tr(e.caption), list);
        // Names come from the untranslated caption with spaces removed, so "Add Instance" gives
        // "rbAddInstance" in every language.
        button->setObjectName(
            QStringLiteral("rb%1").arg(QString::fromLatin1(e.caption).remove(QLatin1Char(' '))));
        QFont bold = button->font();
        bold.setBold(true);
        button->setFont(bold);
        auto* text = new QLabel(tr(e.text), list);
        text->setWordWrap(true);
        text->setIndent(22);
        fGroup->addButton(button, int(e.type));
        // Each entry takes two grid rows: the icon spans both, the button sits on the first and
        // the description on the second. With row advancing by 2, the seven entries fill rows 0 to
        // 13.
        grid->addWidget(picture, row, 0, 2, 1, Qt::AlignTop);
        grid->addWidget(button, row, 1);
        grid->addWidget(text, row + 1, 1);
        grid->setRowMinimumHeight(row + 1, 32);
        row += 2;
    }
    // The stretch row after the last entry keeps the entries packed at the top when the area is
    // taller than the list.
    grid->setRowStretch(row, 1);
    sbObjects->setWidget(list);
    // Wheel events on the viewport go to eventFilter instead of the default scrolling.
    sbObjects->viewport()->installEventFilter(this);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 4, 10, 4);
    body->addWidget(sbObjects, 1);
    layout->addLayout(body, 1);

    auto* buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(QDialogButtonBox::Ok);
    btnCancel = buttons->addButton(QDialogButtonBox::Cancel);
    // OK stays disabled until Choose runs.
    btnOK->setEnabled(false);
    buttons->setContentsMargins(10, 0, 10, 0);
    layout->addWidget(buttons);
    connect(fGroup, &QButtonGroup::idClicked, this, [this](int id) { Choose(THVTObjectType(id)); });
    connect(btnOK, &QPushButton::clicked, this, [this] {
        // Accepts only when a type is chosen, matching the disabled state.
        if (fSelectedType)
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(480, 460);
}

QRadioButton* TfrmAddObject::Button(THVTObjectType type) const
{
    // QButtonGroup gives null for an ID with no button, so a type outside the list yields null.
    return qobject_cast<QRadioButton*>(fGroup->button(int(type)));
}

void TfrmAddObject::Choose(THVTObjectType type)
{
    // A type without a button is still stored and still enables OK.
    if (QRadioButton* button = Button(type))
        button->setChecked(true);
    fSelectedType = type;
    btnOK->setEnabled(true);
}

bool TfrmAddObject::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == sbObjects->viewport() && event->type() == QEvent::Wheel) {
        QScrollBar* bar = sbObjects->verticalScrollBar();
        if (bar->isVisible()) {
            // A standard notch is 120 units, so one notch up moves the bar 16 pixels up. Deltas
            // under 120 divide to zero and do not scroll.
            const int notches = static_cast<QWheelEvent*>(event)->angleDelta().y() / 120;
            bar->setValue(bar->value() - notches * kWheelStep);
        }
        // The wheel event is consumed even while the bar is hidden, so the list never scrolls by
        // wheel in any other way.
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        // Only the icon labels carry the property. Releases on anything else, and releases of
        // other mouse buttons, go to the base filter.
        const QVariant kind = watched->property(kKindProperty);
        if (kind.isValid() && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            Choose(THVTObjectType(kind.toInt()));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
