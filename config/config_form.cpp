/*
 * Builds an instance's configuration page from a JSON form description. Each entry of "elements"
 * becomes an "Item" row and each entry of "actions" becomes an "Action" row under a Test-Center
 * heading, and every input row is tracked by a TControl. LoadConfig fills the widgets from a
 * configuration object, SaveConfig turns the changed Item controls back into JSON, and Apply sends
 * that JSON through HVT_SetConfiguration. The fIsLoading flag is shared by these paths: while it
 * is set, widget signals neither mark controls changed nor run slider code. The configuration is
 * first read when the page is shown, and instance messages later refresh the status line and the
 * test-center state.
 */
#include "config/config_form.h"

#include "config/config_form_control.h"
#include "config/config_form_list.h"
#include "config/generic_configuration.h"
#include "config/special_dialogs.h"
#include "core/hvt_soap_proxy.h"
#include "core/rpc_calls.h"
#include "viewkit/console_context.h"
#include "viewkit/main_interface.h"
#include "viewkit/message_dlg.h"
#include "viewkit/status_colours.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

using nlohmann::json;

namespace {

constexpr int kCaptionWidth = 170;
// Largest int, used for both ends of every integer spin range so the range stays symmetric;
// LoadConfig clamps 64-bit values into it.
constexpr int kSpinLimit = 2147483647;

// Strings come back unquoted, null as empty text, and any other value as its JSON text, e.g. 5 ->
// "5", true -> "true", [1,2] -> "[1,2]".
QString jsonText(const json& v)
{
    if (v.is_string())
        return fromJson(v);
    if (v.is_null())
        return QString();
    return QString::fromStdString(v.dump());
}

// Lenient truth test: nonzero numbers such as 0.5 are true, and only the strings "true" and "1"
// are true, so "yes" is false.
bool boolOf(const json& v)
{
    if (v.is_boolean())
        return v.get<bool>();
    if (v.is_number())
        return v.get<double>() != 0;
    if (v.is_string())
        return v.get<std::string>() == "true" || v.get<std::string>() == "1";
    return false;
}

// Floats round half away from zero (2.5 -> 3), and strings that do not parse as a whole number,
// such as "12abc", give 0.
qint64 intOf(const json& v)
{
    if (v.is_number_integer())
        return v.get<qint64>();
    if (v.is_number())
        return qint64(std::llround(v.get<double>()));
    if (v.is_boolean())
        return v.get<bool>() ? 1 : 0;
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>()).toLongLong();
    return 0;
}

double doubleOf(const json& v)
{
    if (v.is_number())
        return v.get<double>();
    if (v.is_boolean())
        return v.get<bool>() ? 1 : 0;
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>()).toDouble();
    return 0;
}

// Shows a byte count as kilobytes with two decimals in the user's locale, e.g. 1536 -> "1.50 kb".
QString kbText(qint64 bytes)
{
    return QLocale().toString(bytes / 1024.0, 'f', 2) + QStringLiteral(" kb");
}

// Maps a picker element type to the object types its selection tree accepts.
struct TPickerKind
{
    const char* Type;
    TObjectTypes Allowed;
};

const TPickerKind kObjectPickers[] = {
    {"SelectObject", TObjectTypes{}},
    {"SelectCategory", TObjectTypes{otCategory}},
    {"SelectInstance", TObjectTypes{otInstance}},
    {"SelectVariable", TObjectTypes{otVariable}},
    {"SelectScript", TObjectTypes{otScript}},
    {"SelectEvent", TObjectTypes{otEvent}},
    {"SelectMedia", TObjectTypes{otMedia}},
    {"SelectLink", TObjectTypes{otLink}},
};

// Returns a pointer into the static table, or null for types that are not object pickers,
// including SelectColor and SelectFile.
const TPickerKind* objectPicker(const QString& type)
{
    for (const TPickerKind& k : kObjectPickers)
        if (type == QLatin1String(k.Type))
            return &k;
    return nullptr;
}

} // namespace

// The page starts empty apart from the hidden status line and the search row; UpdateForm then
// builds the form area. fIsLoading stays set while these widgets are created.
TfrmPGeneric::TfrmPGeneric(QWidget* owner, THVTID instanceID, const QString& form, const QString& defaults,
                           TMode mode)
    : TGenericConfigPage(owner, instanceID), fMode(mode)
{
    fIsLoading = true;
    fLayout = new QVBoxLayout(this);
    fLayout->setContentsMargins(8, 8, 8, 8);
    fLayout->setSpacing(6);

    fStatusLine = new QWidget(this);
    fStatusLine->setObjectName(QStringLiteral("pStatus"));
    auto* statusLayout = new QHBoxLayout(fStatusLine);
    statusLayout->setContentsMargins(0, 0, 0, 4);
    fStatusIcon = new QLabel(fStatusLine);
    fStatusText = new QLabel(fStatusLine);
    fStatusText->setObjectName(QStringLiteral("lblStatus"));
    statusLayout->addWidget(fStatusIcon);
    statusLayout->addWidget(fStatusText, 1);
    fStatusLine->hide();
    fLayout->addWidget(fStatusLine);

    fSearchButton = new QPushButton(tr("Search"), this);
    fSearchButton->setObjectName(QStringLiteral("btnSearch"));
    // Searching is offered only for an instance page whose instance reports search support.
    fSearchButton->setVisible(mode == TMode::Instance && HVT_SupportsSearching(instanceID));
    connect(fSearchButton, &QPushButton::clicked, this, GuardedSlot([this](auto&&...) {
                if (HasChanges())
                    Fail(tr("Please apply changes before searching!"));
                StartSearching();
            }));
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(fSearchButton);
    searchRow->addStretch(1);
    fLayout->addLayout(searchRow);
    // The form area goes above this stretch, so that it stays at the top.
    fLayout->addStretch(1);
    fIsLoading = false;

    UpdateForm(form, defaults);
}

TfrmPGeneric::~TfrmPGeneric() = default;

// Returns the whole "translations" object with every language, for nested editors, or a shared
// empty object when the form has none.
const json& TfrmPGeneric::Translations() const
{
    static const json none = json::object();
    auto it = fFormData.find("translations");
    return it != fFormData.end() && it->is_object() ? *it : none;
}

// Looks text up in the chosen language's table; text without a string entry is returned unchanged.
QString TfrmPGeneric::translate(const QString& text) const
{
    if (!fTranslations.is_object())
        return text;
    auto it = fTranslations.find(text.toStdString());
    return it != fTranslations.end() && it->is_string() ? fromJson(*it) : text;
}

// Rebuilds the page from new form and defaults text and can be called again to replace an existing
// form. Old controls are dropped before their widgets are deleted.
void TfrmPGeneric::UpdateForm(const QString& form, const QString& defaults)
{
    fControls.clear();
    delete fFormArea;
    fFormArea = nullptr;
    delete fTestCenterLabel.data();
    fStatusLine->hide();

    // Parsing without exceptions yields a discarded value for bad text; bad defaults fall back to
    // an empty object, while a bad form stops the rebuild with an error.
    fFormData = json::parse(form.toStdString(), nullptr, false);
    fFormDefaults = json::parse(defaults.toStdString(), nullptr, false);
    if (!fFormDefaults.is_object())
        fFormDefaults = json::object();
    if (fFormData.is_discarded() || !fFormData.is_object()) {
        fFormData = json();
        ShowErrorText(tr("Could not load formfile."), this);
        return;
    }

    fTranslations = json();
    if (auto t = fFormData.find("translations"); t != fFormData.end() && t->is_object()) {
        const QString language = QLocale().name();
        // Picks one language table, trying the full locale name first and then its language part,
        // e.g. "de_AT" and then "de".
        auto pick = [&](const QString& code) {
            auto it = t->find(code.toStdString());
            return it != t->end() && it->is_object() ? *it : json();
        };
        fTranslations = pick(language);
        if (fTranslations.is_null() && language.contains(QLatin1Char('_')))
            fTranslations = pick(language.section(QLatin1Char('_'), 0, 0));
    }

    fFormArea = new QWidget(this);
    fFormArea->setObjectName(QStringLiteral("pForm"));
    auto* area = new QVBoxLayout(fFormArea);
    area->setContentsMargins(0, 0, 0, 0);
    area->setSpacing(6);
    // count() - 1 places the form area just before the trailing stretch added in the constructor.
    fLayout->insertWidget(fLayout->count() - 1, fFormArea);

    // build can throw; the previous loading state is restored either way, and widgets set up
    // during the build do not mark anything changed.
    const bool wasLoading = fIsLoading;
    fIsLoading = true;
    try {
        build();
    } catch (...) {
        fIsLoading = wasLoading;
        throw;
    }
    fIsLoading = wasLoading;
    adjustSize();
    // The status line is shown only for forms that define a "status" list.
    if (fFormData.contains("status"))
        updateStatus();
}

// Elements are built before actions, so the Test-Center heading and the action rows always come
// after the configuration rows.
void TfrmPGeneric::build()
{
    auto elements = fFormData.find("elements");
    if (elements != fFormData.end() && elements->is_array()) {
        int i = 0;
        for (const json& e : *elements)
            buildElement(e, i++, QStringLiteral("Item"));
    }
    auto actions = fFormData.find("actions");
    if (actions != fFormData.end() && actions->is_array()) {
        // The heading is added whenever the form has an "elements" key, even an empty or non-array
        // one.
        if (elements != fFormData.end()) {
            fTestCenterLabel = new QLabel(tr("Test-Center"), fFormArea);
            fTestCenterLabel->setObjectName(QStringLiteral("lblTestCenter"));
            QFont bold = fTestCenterLabel->font();
            bold.setBold(true);
            fTestCenterLabel->setFont(bold);
            fFormArea->layout()->addWidget(fTestCenterLabel);
        }
        int i = 0;
        for (const json& e : *actions)
            buildElement(e, i++, QStringLiteral("Action"));
    }
}

// Adds one row for a form entry and, for input types, registers a TControl that signals and the
// load and save paths find by name.
void TfrmPGeneric::buildElement(const json& element, int index, const QString& prefix)
{
    if (!element.is_object() || !element.contains("type") || !element["type"].is_string())
        Fail(tr("Malformed formfile. Missing type field for item %1").arg(index));
    const QString type = fromJson(element["type"]);
    auto text = [&](const char* key) {
        auto it = element.find(key);
        return it != element.end() && it->is_string() ? translate(fromJson(*it)) : QString();
    };
    const QString caption = text("caption");
    // The name gets the prefix, e.g. "Port" -> "ItemPort"; an unnamed entry at index 3 becomes
    // "Item_3".
    const QString name = element.contains("name") && element["name"].is_string()
                             ? prefix + fromJson(element["name"])
                             : prefix + QLatin1Char('_') + QString::number(index);

    auto* rowWidget = new QWidget(fFormArea);
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    fFormArea->layout()->addWidget(rowWidget);
    auto addCaption = [&] {
        auto* label = new QLabel(caption, rowWidget);
        label->setFixedWidth(kCaptionWidth);
        label->setWordWrap(true);
        row->addWidget(label);
        return label;
    };

    // Each TControl lives on the heap, so the references captured by the slots below stay valid
    // when fControls grows.
    auto control = std::make_unique<TControl>();
    TControl& c = *control;
    c.Name = name;
    c.Type = type;
    // Routes any change signal of the widget to markChanged for this control.
    auto connectChange = [this, &c](auto* sender, auto signal) {
        connect(sender, signal, this, [this, &c] { markChanged(c); });
    };

    // A Label row has no input and is returned before it is registered, so it has no TControl.
    if (type == QStringLiteral("Label")) {
        auto* plain = new QLabel(caption, rowWidget);
        row->addWidget(plain);
        if (element.contains("label")) {
            auto* italic = new QLabel(text("label") + QLatin1Char(' '), rowWidget);
            QFont f = italic->font();
            f.setItalic(true);
            italic->setFont(f);
            italic->setWordWrap(true);
            row->addWidget(italic, 1);
        }
        row->addStretch(1);
        return; // no input, no name
    }
    if (type == QStringLiteral("ValidationTextBox") || type == QStringLiteral("PasswordTextBox")) {
        addCaption();
        auto* edit = new QLineEdit(rowWidget);
        if (type == QStringLiteral("PasswordTextBox"))
            edit->setEchoMode(QLineEdit::Password);
        edit->setMinimumWidth(220);
        c.Kind = TControl::Text;
        c.Widget = edit;
        connectChange(edit, &QLineEdit::textEdited);
        row->addWidget(edit);
    } else if (type == QStringLiteral("NumberSpinner")) {
        addCaption();
        // In hex mode the number is edited as text and parsed in base 16 on save.
        if (element.contains("hex") && boolOf(element["hex"])) {
            auto* edit = new QLineEdit(rowWidget);
            edit->setProperty("hexadecimal", true);
            edit->setMinimumWidth(120);
            c.Kind = TControl::Hex;
            c.Widget = edit;
            connectChange(edit, &QLineEdit::textEdited);
            row->addWidget(edit);
        } else {
            // Negative digit counts become 0; with no digits the row gets an integer spinner.
            c.Digits = element.contains("digits") && element["digits"].is_number()
                           ? std::max(0, int(intOf(element["digits"])))
                           : 0;
            if (c.Digits < 1) {
                auto* spin = new QSpinBox(rowWidget);
                spin->setRange(-kSpinLimit, kSpinLimit);
                spin->setGroupSeparatorShown(false);
                spin->setMinimumWidth(120);
                c.Kind = TControl::Spinner;
                c.Widget = spin;
                connectChange(spin, &QSpinBox::valueChanged);
                row->addWidget(spin);
            } else {
                auto* spin = new QDoubleSpinBox(rowWidget);
                // With digits 2 the scale is 100, so the range is about +/-21474836.47 and the
                // step 0.01; the shown decimals stop at 9.
                spin->setDecimals(std::min(c.Digits, 9));
                const double scale = std::pow(10.0, c.Digits);
                spin->setRange(-kSpinLimit / scale, kSpinLimit / scale);
                spin->setSingleStep(1.0 / scale);
                spin->setGroupSeparatorShown(false);
                spin->setMinimumWidth(120);
                c.Kind = TControl::FloatSpinner;
                c.Widget = spin;
                connectChange(spin, &QDoubleSpinBox::valueChanged);
                row->addWidget(spin);
            }
            // c.Widget holds the spin box created in either branch; the property is "UpDown" plus
            // the name, e.g. "UpDownItemPort".
            auto* arrows = c.Widget;
            arrows->setProperty("UpDown", QStringLiteral("UpDown") + name);
        }
    } else if (type == QStringLiteral("IntervalBox")) {
        // An interval row has the fixed caption "Interval" in front and the form's caption after
        // the spin box.
        auto* label = new QLabel(tr("Interval"), rowWidget);
        label->setFixedWidth(kCaptionWidth);
        row->addWidget(label);
        auto* spin = new QSpinBox(rowWidget);
        spin->setRange(-kSpinLimit, kSpinLimit);
        spin->setGroupSeparatorShown(false);
        spin->setMinimumWidth(120);
        c.Kind = TControl::Spinner;
        c.Widget = spin;
        connectChange(spin, &QSpinBox::valueChanged);
        row->addWidget(spin);
        row->addWidget(new QLabel(caption, rowWidget));
    } else if (type == QStringLiteral("CheckBox")) {
        // The "caption" key has to be present; if it is not a string the checkbox text is empty.
        if (!element.contains("caption"))
            Fail(tr("Checkbox element needs caption"));
        auto* box = new QCheckBox(caption, rowWidget);
        c.Kind = TControl::Check;
        c.Widget = box;
        connectChange(box, &QCheckBox::toggled);
        row->addWidget(box);
    } else if (type == QStringLiteral("Select")) {
        addCaption();
        auto* combo = new QComboBox(rowWidget);
        combo->setMinimumWidth(220);
        // c.Options stays parallel to the combo entries: options without a label are skipped in
        // both, and a missing value is stored as null.
        if (auto options = element.find("options"); options != element.end() && options->is_array())
            for (const json& o : *options) {
                if (!o.is_object() || !o.contains("label"))
                    continue;
                combo->addItem(translate(jsonText(o["label"])));
                c.Options.push_back(o.contains("value") ? o["value"] : json());
            }
        // No entry is shown until a configuration selects one.
        combo->setCurrentIndex(-1);
        c.Kind = TControl::Select;
        c.Widget = combo;
        // activated fires only for a user's choice, and it also hides any "not available" hint.
        connect(combo, &QComboBox::activated, this, [this, &c] {
            c.Hint->hide();
            markChanged(c);
        });
        row->addWidget(combo);
        c.Hint = new QLabel(rowWidget);
        c.Hint->setObjectName(QStringLiteral("Hint") + name);
        SetStatusTextColour(c.Hint, TStatusTone::Error);
        c.Hint->hide();
        row->addWidget(c.Hint);
    } else if (type == QStringLiteral("Button")) {
        addCaption();
        auto* button = new QPushButton(text("label"), rowWidget);
        c.Kind = TControl::Button;
        c.Widget = button;
        // Without an onClick string the button does nothing.
        c.Code = element.contains("onClick") && element["onClick"].is_string() ? fromJson(element["onClick"])
                                                                               : QString();
        connect(button, &QPushButton::clicked, this, GuardedSlot([this, &c](auto&&...) {
                    if (!c.Code.isEmpty())
                        RunAction(c.Code);
                }));
        row->addWidget(button);
    } else if (type == QStringLiteral("HorizontalSlider")) {
        addCaption();
        auto* slider = new QSlider(Qt::Horizontal, rowWidget);
        // Minimum and maximum default to 0 and 100 when absent.
        slider->setRange(int(intOf(element.value("minimum", json(0)))),
                         int(intOf(element.value("maximum", json(100)))));
        slider->setMinimumWidth(220);
        c.Kind = TControl::Slider;
        c.Widget = slider;
        c.Code = element.contains("onChange") && element["onChange"].is_string()
                     ? fromJson(element["onChange"])
                     : QString();
        // A drag runs the code once, where it ends; clicks and keys each run it.
        auto run = GuardedSlot([this, &c, slider](auto&&...) {
            // The fIsLoading check keeps LoadConfig from running the code when it sets the
            // position.
            if (!c.Code.isEmpty() && !fIsLoading && !slider->isSliderDown())
                RunAction(c.Code);
        });
        connect(slider, &QSlider::valueChanged, this, run);
        connect(slider, &QSlider::sliderReleased, this, run);
        connectChange(slider, &QSlider::valueChanged);
        row->addWidget(slider);
    } else if (const TPickerKind* kind = objectPicker(type);
               kind || type == QStringLiteral("SelectColor") || type == QStringLiteral("SelectFile")) {
        addCaption();
        c.Edit = new QLineEdit(rowWidget);
        c.Edit->setObjectName(QStringLiteral("Edit") + name);
        c.Edit->setReadOnly(true);
        c.Edit->setMinimumWidth(220);
        row->addWidget(c.Edit);
        auto* select = new QPushButton(tr("Select"), rowWidget);
        // For pickers the Select button is c.Widget, so it gets the row's name; the display and
        // Reset get "Edit" and "Reset" plus the name.
        c.Widget = select;
        c.Reset = new QPushButton(tr("Reset"), rowWidget);
        c.Reset->setObjectName(QStringLiteral("Reset") + name);
        row->addWidget(select);
        row->addWidget(c.Reset);
        if (kind) {
            c.Kind = TControl::ObjectPicker;
            c.Allowed = kind->Allowed;
            c.Edit->setText(tr("None"));
        } else if (type == QStringLiteral("SelectColor")) {
            c.Kind = TControl::ColorPicker;
            c.Edit->setText(tr("Transparent"));
        } else {
            c.Kind = TControl::FilePicker;
            // Extensions are a comma-separated list used by pick to build file patterns.
            c.Extensions = element.contains("extensions") ? jsonText(element["extensions"]) : QString();
        }
        connect(select, &QPushButton::clicked, this, GuardedSlot([this, &c](auto&&...) { pick(c); }));
        connect(c.Reset, &QPushButton::clicked, this, GuardedSlot([this, &c](auto&&...) { resetPicker(c); }));
    } else if (type == QStringLiteral("List")) {
        auto* column = new QVBoxLayout;
        addCaption()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        auto* list = new TFormList(rowWidget, element, [this](const QString& t) { return translate(t); });
        list->setMinimumWidth(480);
        c.Kind = TControl::List;
        c.Widget = list;
        // The list asks this page to edit a cell through editCell.
        list->CellEditor = [this](const json& e, const json& v) { return editCell(e, v); };
        connect(list, &TFormList::RowsEdited, this, [this, &c] { markChanged(c); });
        column->addWidget(list);
        if (element.contains("add") && boolOf(element["add"])) {
            c.AddButton = new QPushButton(tr("Add"), rowWidget);
            c.AddButton->setObjectName(QStringLiteral("Add") + name);
            connect(c.AddButton, &QPushButton::clicked, list,
                    GuardedSlot([list](auto&&...) { list->AddRow(); }));
            auto* buttons = new QHBoxLayout;
            buttons->addWidget(c.AddButton);
            buttons->addStretch(1);
            column->addLayout(buttons);
        }
        row->addLayout(column, 1);
        // Test-center lists show the form's rows at once; configuration lists
        // get theirs when the configuration is loaded.
        if (prefix == QStringLiteral("Action") && list->FormValues().is_array()) {
            std::vector<json> rows;
            for (const json& r : list->FormValues())
                rows.push_back(r.is_object() ? r : json::object());
            list->SetRows(std::move(rows));
        }
    } else {
        // The row is removed before the unsupported type is reported.
        delete rowWidget;
        Fail(tr("Element %1 is not supported!").arg(type));
    }
    // Every control that reaches this point is appended to fControls.
    c.Widget->setObjectName(name);
    row->addStretch(1);
    fControls.push_back(std::move(control));
}

// Linear search by name; with duplicate names the first control wins.
TfrmPGeneric::TControl* TfrmPGeneric::find(const QString& name) const
{
    for (const auto& c : fControls)
        if (c->Name == name)
            return c.get();
    return nullptr;
}

// Only Item controls count as configuration changes, so test-center actions never flag the page,
// and nothing is flagged while loading.
void TfrmPGeneric::markChanged(TControl& control)
{
    if (fIsLoading || !control.Name.startsWith(QStringLiteral("Item")))
        return;
    control.Changed = true;
    NotifyChanged();
}

// An id of 0 shows "None"; an id the proxy does not know, or no proxy, shows "Invalid".
void TfrmPGeneric::showObject(TControl& c, THVTID id)
{
    c.Id = id;
    if (id == 0) {
        c.Edit->setText(tr("None"));
        return;
    }
    const THVTSOAPProxy* proxy = HVTProxy();
    const THVTObject* o = proxy ? proxy->GetObject(id) : nullptr;
    c.Edit->setText(o ? o->ObjectName : tr("Invalid"));
}

// A negative color means transparent. Other values drop their top byte, e.g. 0x12345678 is shown
// as 0x345678 in the display background.
void TfrmPGeneric::showColor(TControl& c, int color)
{
    c.Color = color;
    QPalette palette = c.Edit->style()->standardPalette();
    if (color < 0) {
        c.Edit->setText(tr("Transparent"));
    } else {
        c.Edit->clear();
        palette.setColor(QPalette::Base, QColor(QRgb(color & 0xFFFFFF)));
    }
    c.Edit->setPalette(palette);
}

// Lets the user choose a value for a picker; a cancelled dialog or a missing main interface
// returns before the control is marked changed.
void TfrmPGeneric::pick(TControl& c)
{
    switch (c.Kind) {
    case TControl::ObjectPicker: {
        IMainInterface* main = MainInterface();
        if (!main)
            return;
        THVTID id = c.Id;
        if (!main->CreateSelectTree(c.Allowed, TVarTypes{}, id))
            return;
        showObject(c, id);
        break;
    }
    case TControl::ColorPicker: {
        // A transparent control starts the color dialog at white.
        int color = c.Color < 0 ? 0xFFFFFF : c.Color;
        if (!ColorQuery(tr("Select"), color, this))
            return;
        showColor(c, color);
        break;
    }
    case TControl::FilePicker: {
        QStringList patterns;
        // E.g. ".png, .jpg" -> "*.png;;*.jpg"; empty parts are skipped, and no extensions give an
        // empty filter.
        for (const QString& e : c.Extensions.split(QLatin1Char(','), Qt::SkipEmptyParts))
            patterns << QLatin1Char('*') + e.trimmed();
        QString path;
        if (!OpenFileQuery(tr("Select"), patterns.isEmpty() ? QString() : patterns.join(QStringLiteral(";;")),
                           path, this))
            return;
        c.FilePath = path;
        // Only the path is kept here; the file is read in SaveConfig, and the display shows its
        // current size.
        c.Edit->setText(kbText(QFileInfo(path).size()));
        break;
    }
    default:
        return;
    }
    markChanged(c);
}

// Reset is marked as a change, so it is saved: -1 for a color, 0 for an object, "" for a file.
void TfrmPGeneric::resetPicker(TControl& c)
{
    if (c.Kind == TControl::ColorPicker)
        showColor(c, -1);
    else if (c.Kind == TControl::ObjectPicker)
        showObject(c, 0);
    else if (c.Kind == TControl::FilePicker) {
        c.FilePath.clear();
        c.Edit->setText(kbText(0));
    }
    markChanged(c);
}

// Selects the option equal to the value as JSON, so 5 and "5" differ. An unmatched, non-empty
// value leaves nothing selected and shows a hint naming it.
void TfrmPGeneric::selectValue(TControl& c, const json& value)
{
    auto* combo = static_cast<QComboBox*>(c.Widget);
    int index = -1;
    for (size_t i = 0; i < c.Options.size(); ++i)
        if (c.Options[i] == value) {
            index = int(i);
            break;
        }
    combo->setCurrentIndex(index);
    const QString shown = jsonText(value);
    c.Hint->setText(tr("Current value '%1' is not available").arg(shown));
    c.Hint->setVisible(index < 0 && !shown.isEmpty());
}

// Fills Item controls from a configuration object. Keys with no matching control are ignored, and
// nothing happens if the form or the configuration is not an object.
void TfrmPGeneric::LoadConfig(json config)
{
    if (!fFormData.is_object() || !config.is_object())
        return;
    const bool wasLoading = fIsLoading;
    fIsLoading = true;
    // Restores fIsLoading when the function is left, including by an exception.
    struct TRestore
    {
        bool& flag;
        bool value;
        ~TRestore() { flag = value; }
    } restore{fIsLoading, wasLoading};

    for (auto it = config.begin(); it != config.end(); ++it) {
        // Key "Port" is looked up as control "ItemPort".
        TControl* c = find(QStringLiteral("Item") + QString::fromStdString(it.key()));
        if (!c)
            continue;
        if (fFormDefaults.contains(it.key())) {
            // A child instance dictates this value; it is written on the next apply.
            c->setEnabled(false);
            // Only a differing default flags the control changed; a disabled control whose value
            // already matches is not rewritten.
            if (*it != fFormDefaults[it.key()]) {
                c->Changed = true;
                *it = fFormDefaults[it.key()];
            }
        }
        const json& v = *it;
        switch (c->Kind) {
        case TControl::Spinner:
            static_cast<QSpinBox*>(c->Widget)->setValue(
                int(std::clamp<qint64>(intOf(v), -kSpinLimit, kSpinLimit)));
            break;
        case TControl::FloatSpinner: {
            // E.g. digits 2 and value 0.125: 12.5 rounds to 12, so 0.12 is shown.
            const double scale = std::pow(10.0, c->Digits);
            // nearbyint rounds halves to even in the default rounding mode.
            const double position = std::nearbyint(doubleOf(v) * scale);
            static_cast<QDoubleSpinBox*>(c->Widget)->setValue(position / scale);
            break;
        }
        case TControl::Hex:
            // Shown in upper-case hex, e.g. 255 -> "FF".
            static_cast<QLineEdit*>(c->Widget)->setText(QString::number(intOf(v), 16).toUpper());
            break;
        case TControl::Text:
            static_cast<QLineEdit*>(c->Widget)->setText(jsonText(v));
            break;
        case TControl::Check:
            static_cast<QCheckBox*>(c->Widget)->setChecked(boolOf(v));
            break;
        case TControl::Select:
            selectValue(*c, v);
            break;
        case TControl::ColorPicker:
            showColor(*c, int(intOf(v)));
            break;
        case TControl::FilePicker:
            c->FilePath.clear();
            // The stored file is base64 text; only its decoded size is shown, and FilePath stays
            // empty until a file is picked.
            c->Edit->setText(kbText(QByteArray::fromBase64(jsonText(v).toLatin1()).size()));
            break;
        case TControl::ObjectPicker:
            showObject(*c, THVTID(intOf(v)));
            break;
        case TControl::List:
            static_cast<TFormList*>(c->Widget)->LoadConfigured(v);
            break;
        default:
            break;
        }
    }

    // Options whose value is a list of name/value pairs stand for several keys.
    for (const auto& c : fControls) {
        // A second pass, because a combined option is chosen by comparing several keys of the
        // whole configuration.
        if (c->Kind != TControl::Select || !c->Name.startsWith(QStringLiteral("Item")))
            continue;
        bool combined = false;
        int match = -1;
        // E.g. an option [{"name":"A","value":1},{"name":"B","value":2}] matches only if the
        // configuration has A == 1 and B == 2.
        for (size_t i = 0; i < c->Options.size(); ++i) {
            const json& o = c->Options[i];
            if (!o.is_array())
                continue;
            combined = true;
            bool all = true;
            for (const json& pair : o) {
                if (!pair.is_object() || !pair.contains("name") || !pair["name"].is_string()) {
                    all = false;
                    break;
                }
                const std::string key = pair["name"].get<std::string>();
                if (!config.contains(key) || config[key] != pair.value("value", json())) {
                    all = false;
                    break;
                }
            }
            // The first fully matching option wins.
            if (all && match < 0)
                match = int(i);
        }
        // Controls with only plain options keep what selectValue set; otherwise the match or no
        // selection (-1) replaces it and the hint is hidden.
        if (combined) {
            static_cast<QComboBox*>(c->Widget)->setCurrentIndex(match);
            c->Hint->hide();
        }
    }
}

// Builds a JSON object from the Item controls marked changed; unchanged keys are left out, so the
// result holds only what the user or a default changed.
json TfrmPGeneric::SaveConfig() const
{
    json out = json::object();
    for (const auto& cp : fControls) {
        const TControl& c = *cp;
        if (!c.Changed || !c.Name.startsWith(QStringLiteral("Item")))
            continue;
        // Strips "Item", e.g. "ItemPort" -> "Port" and "Item_3" -> "_3".
        const std::string key = c.Name.mid(4).toStdString();
        switch (c.Kind) {
        case TControl::Spinner: {
            auto* spin = static_cast<QSpinBox*>(c.Widget);
            // interpretText commits text still being typed before the value is read.
            spin->interpretText();
            out[key] = spin->value();
            break;
        }
        case TControl::FloatSpinner: {
            auto* spin = static_cast<QDoubleSpinBox*>(c.Widget);
            bool ok = false;
            // The visible text is parsed with the spin box's locale.
            const double value = spin->locale().toDouble(spin->cleanText(), &ok);
            if (!ok)
                Fail(tr("'%1' is not a valid floating point value").arg(spin->cleanText()));
            out[key] = value;
            break;
        }
        case TControl::Hex: {
            const QString text = static_cast<QLineEdit*>(c.Widget)->text().trimmed();
            bool ok = false;
            // Base 16 without a prefix, e.g. "ff" -> 255; empty or non-hex text fails.
            const qint64 value = text.toLongLong(&ok, 16);
            if (!ok)
                Fail(tr("'%1' is not a valid hexadecimal value").arg(text));
            out[key] = value;
            break;
        }
        case TControl::Text:
            out[key] = toJson(static_cast<QLineEdit*>(c.Widget)->text());
            break;
        case TControl::Check:
            out[key] = static_cast<QCheckBox*>(c.Widget)->isChecked();
            break;
        case TControl::Select: {
            const int index = static_cast<QComboBox*>(c.Widget)->currentIndex();
            // With no selection nothing is written for this key.
            if (index < 0 || index >= int(c.Options.size()))
                break;
            const json& v = c.Options[size_t(index)];
            // Plain options write number or string values under the control's key; a pair list
            // writes each named key instead, and other value types write nothing.
            if (v.is_number() || v.is_string())
                out[key] = v;
            else if (v.is_array())
                for (const json& pair : v)
                    if (pair.is_object() && pair.contains("name") && pair["name"].is_string())
                        out[pair["name"].get<std::string>()] = pair.value("value", json());
            break;
        }
        case TControl::ObjectPicker:
            // The id is written as an int.
            out[key] = int(c.Id);
            break;
        case TControl::FilePicker:
            if (c.FilePath.isEmpty()) {
                out[key] = "";
            } else {
                QFile file(c.FilePath);
                if (!file.open(QIODevice::ReadOnly))
                    Fail(tr("Cannot open file %1: %2").arg(c.FilePath, file.errorString()));
                // The whole file is read at save time and stored as base64 text.
                out[key] = file.readAll().toBase64().toStdString();
            }
            break;
        case TControl::ColorPicker:
            // Transparent is written as -1; other colors keep only their low 24 bits.
            out[key] = c.Color < 0 ? -1 : (c.Color & 0xFFFFFF);
            break;
        case TControl::List:
            // The rows are stored as JSON text inside a string value.
            out[key] = static_cast<TFormList*>(c.Widget)->StoredRows().dump();
            break;
        default:
            break;
        }
    }
    return out;
}

void TfrmPGeneric::UpdateGUI()
{
    // Before the page is first shown there is nothing to fill; the first
    // showing loads the configuration.
    if (fIsLoading || fFirstLoad || fMode != TMode::Instance)
        return;
    // Reads the current configuration of this instance from the server and loads it into the
    // widgets.
    const QString text = HVT_GetConfiguration(fInstanceID);
    const json config = json::parse(text.toStdString(), nullptr, false);
    if (config.is_discarded())
        Fail(tr("The configuration of this instance could not be read"));
    LoadConfig(config);
}

void TfrmPGeneric::showEvent(QShowEvent* event)
{
    TGenericConfigPage::showEvent(event);
    if (fFirstLoad) {
        // The flag is cleared before the call, so the fFirstLoad guard in UpdateGUI lets this
        // first load through.
        fFirstLoad = false;
        Guarded([this] { UpdateGUI(); }, this);
    }
}

// Writes the changed values before the base class applies.
void TfrmPGeneric::Apply()
{
    const json config = SaveConfig();
    HVT_SetConfiguration(fInstanceID, QString::fromStdString(config.dump()));
    TGenericConfigPage::Apply();
}

// Empty while the status line is hidden.
QString TfrmPGeneric::StatusText() const
{
    return fStatusLine->isHidden() ? QString() : fStatusText->text();
}

QString TfrmPGeneric::TestCenterText() const
{
    return fTestCenterLabel ? fTestCenterLabel->text() : QString();
}

// Looks up the instance's status code in the form's "status" list. A missing instance counts as
// code 0, and a code with no entry keeps the generic text and the error icon.
void TfrmPGeneric::updateStatus()
{
    const THVTSOAPProxy* proxy = HVTProxy();
    const THVTInstance* instance = proxy ? proxy->GetInstance(fInstanceID) : nullptr;
    const int status = instance ? instance->InstanceStatus : 0;
    QString text = tr("Instance is in an unknown status with code %1").arg(status);
    QString icon = QStringLiteral("error");
    if (auto list = fFormData.find("status"); list != fFormData.end() && list->is_array())
        for (const json& s : *list)
            if (s.is_object() && s.contains("code") && s["code"].is_number() && intOf(s["code"]) == status) {
                text = translate(jsonText(s.value("caption", json(""))));
                icon = jsonText(s.value("icon", json("")));
                break;
            }
    // Icon "active" shows an apply mark and "inactive" a pause mark; any other name, including
    // none, shows the critical icon.
    QStyle::StandardPixmap pixmap = QStyle::SP_MessageBoxCritical;
    if (icon == QStringLiteral("active"))
        pixmap = QStyle::SP_DialogApplyButton;
    else if (icon == QStringLiteral("inactive"))
        pixmap = QStyle::SP_MediaPause;
    fStatusIcon->setPixmap(style()->standardIcon(pixmap).pixmap(16, 16));
    fStatusText->setText(text);
    fStatusLine->show();
}

// Switches the heading between its bold title and an italic hint, and enables or disables every
// Action control to match. Pages without test-center actions have no heading, so nothing changes.
void TfrmPGeneric::setTestCenterEnabled(bool enabled)
{
    if (!fTestCenterLabel)
        return;
    QFont f = fTestCenterLabel->font();
    f.setBold(enabled);
    f.setItalic(!enabled);
    fTestCenterLabel->setFont(f);
    fTestCenterLabel->setText(
        enabled ? tr("Test-Center") : tr("Please apply the current configuration to enable the test center"));
    for (const auto& c : fControls)
        if (c->Name.startsWith(QStringLiteral("Action")))
            c->setEnabled(enabled);
}

// Handles status and settings messages from this page's instance; everything else goes to the base
// class.
void TfrmPGeneric::MessageSink(const THVTMessage& msg)
{
    if (msg.SenderID == fInstanceID) {
        if (msg.Message == IM_CHANGESTATUS) {
            if (!fStatusLine->isHidden())
                updateStatus();
            return;
        }
        if (msg.Message == IM_CHANGESETTINGS) {
            // A true first data entry disables the test center; no data or false enables it.
            if (fTestCenterLabel)
                setTestCenterEnabled(!(msg.Data.size() > 0 && msg.Data.at(0).toBool()));
            return;
        }
    }
    TGenericConfigPage::MessageSink(msg);
}

// Applies values found by a search to the matching Item controls. Each found control is marked
// changed directly, so it is saved even when setting the widget emits no signal.
void TfrmPGeneric::SearchSelected(const TPropertiesAndValues& values)
{
    if (fIsLoading)
        return;
    for (const TPropertyAndValue& pv : values) {
        TControl* c = find(QStringLiteral("Item") + pv.Property_);
        if (!c)
            continue;
        c->Changed = true;
        switch (c->Kind) {
        case TControl::Text:
        case TControl::Hex:
            static_cast<QLineEdit*>(c->Widget)->setText(pv.Value.toString());
            break;
        case TControl::Spinner:
            static_cast<QSpinBox*>(c->Widget)->setValue(pv.Value.toInt());
            break;
        case TControl::FloatSpinner:
            static_cast<QDoubleSpinBox*>(c->Widget)->setValue(pv.Value.toDouble());
            break;
        case TControl::Check:
            static_cast<QCheckBox*>(c->Widget)->setChecked(pv.Value.toBool());
            break;
        case TControl::Select: {
            // The first entry whose value reads as the found value's text.
            const QString text = pv.Value.toString();
            auto* combo = static_cast<QComboBox*>(c->Widget);
            int index = -1;
            // Compared as text, so a found "5" matches the option 5 as well as "5".
            for (size_t i = 0; i < c->Options.size() && index < 0; ++i)
                if (jsonText(c->Options[i]) == text)
                    index = int(i);
            combo->setCurrentIndex(index);
            c->Hint->setText(tr("Current value '%1' is not available").arg(text));
            c->Hint->setVisible(index < 0 && !text.isEmpty());
            break;
        }
        case TControl::ObjectPicker:
            // The found value is read as an unsigned id.
            showObject(*c, THVTID(pv.Value.toUInt()));
            break;
        default:
            break;
        }
    }
    // Notified once, even if no property matched a control.
    NotifyChanged();
}

// Edits one list cell in a dialog built from just this element, with the full translations. A
// cancelled dialog or a result without the element's name gives no value.
std::optional<json> TfrmPGeneric::editCell(const json& element, const json& value)
{
    TfrmGeneric_Configuration dialog(this);
    dialog.InstanceID = fInstanceID;
    dialog.Elements = json::array({element});
    dialog.Translations = Translations();
    const std::string name = element.value("name", std::string());
    dialog.Values = json::object({{name, value}});
    if (ExecModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    if (!dialog.Values.is_object() || !dialog.Values.contains(name))
        return std::nullopt;
    return dialog.Values[name];
}

// Installs the factory the property pages use for generic forms; the constructor's mode is left at
// its default.
void RegisterConfigForm()
{
    TPropertyPageHandler::instance().GenericPage = [](QWidget* owner, THVTID instanceID, const QString& form,
                                                      const QString& defaults) -> TGenericConfigPage* {
        return new TfrmPGeneric(owner, instanceID, form, defaults);
    };
}
