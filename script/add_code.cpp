/*
 * Runs a three-page wizard that builds one server function call as text. Page 0 picks a device and
 * whether to offer only that device's functions or all server functions. Next loads the functions
 * and fills the drop-down, and choosing one lays out its parameter rows. A second Next renders the
 * call into fCode. Next and Back are the only page changes, and each ends in updateButtons. Their
 * errors are thrown as std::runtime_error, and Guarded reports them when they come from the
 * buttons.
 */
#include "script/add_code.h"

#include "core/hvt_soap_proxy.h"
#include "core/php_code.h"
#include "script/function_cache.h"
#include "script/function_parameters.h"
#include "viewkit/console_context.h"
#include "viewkit/dialog_header.h"
#include "viewkit/main_interface.h"
#include "viewkit/message_dlg.h"
#include "viewkit/status_colours.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace {

// Builds an indented explanation line placed under a radio button.
QLabel* note(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setIndent(24);
    // A muted note: the palette's dark role is nearly the window on dark themes.
    SetStatusTextColour(label, TStatusTone::Neutral);
    return label;
}

} // namespace

TfrmAddCommand::TfrmAddCommand(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Add code"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(CreateDialogHeader(tr("Add code"), tr("Add a code to your script"), this));
    pcPages = new QStackedWidget(this);
    root->addWidget(pcPages, 1);

    // Page 1: the device and which functions to offer.
    auto* page1 = new QWidget(pcPages);
    auto* l1 = new QVBoxLayout(page1);
    auto* deviceRow = new QHBoxLayout;
    deviceRow->addWidget(new QLabel(tr("Device:"), page1));
    lblDevice = new QLabel(tr("No device selected"), page1);
    deviceRow->addWidget(lblDevice, 1);
    btnSelectDevice = new QPushButton(tr("Select"), page1);
    deviceRow->addWidget(btnSelectDevice);
    l1->addLayout(deviceRow);
    rbDeviceFunctions = new QRadioButton(tr("Show only functions for selected device"), page1);
    rbDeviceFunctions->setChecked(true);
    l1->addWidget(rbDeviceFunctions);
    l1->addWidget(note(tr("Will show only functions that are available through created instances."), page1));
    rbAllFunctions = new QRadioButton(tr("Show all functions*"), page1);
    l1->addWidget(rbAllFunctions);
    l1->addWidget(note(tr("Will also include system functions (HVT_*)"), page1));
    l1->addStretch(1);
    l1->addWidget(
        new QLabel(QStringLiteral("* ") + tr("See documentation for all available functions"), page1));
    pcPages->addWidget(page1);

    // Page 2: the function and its parameters.
    auto* page2 = new QWidget(pcPages);
    auto* l2 = new QVBoxLayout(page2);
    auto* functionRow = new QHBoxLayout;
    functionRow->addWidget(new QLabel(tr("Function:"), page2));
    cbFunction = new QComboBox(page2);
    cbFunction->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    functionRow->addWidget(cbFunction, 1);
    l2->addLayout(functionRow);
    chkActionOnly = new QCheckBox(tr("Show only action functions"), page2);
    chkActionOnly->setChecked(true);
    l2->addWidget(chkActionOnly);
    auto* scroll = new QScrollArea(page2);
    scroll->setWidgetResizable(true);
    pParameters = new TFunctionParameters(scroll);
    // The parameter panel calls this for an instance-ID row. The field's text seeds the selection
    // tree. Text that is not a number becomes 0, and the field is only overwritten when the tree
    // reports a choice.
    pParameters->SelectInstance = [this](QLineEdit* edit) {
        Guarded(
            [&] {
                bool ok = false;
                THVTID id = THVTID(edit->text().toUInt(&ok));
                if (!ok)
                    id = 0;
                if (MainInterface()->CreateSelectTree(TObjectTypes{otInstance}, TVarTypes{}, id))
                    edit->setText(QString::number(id));
            },
            this);
    };
    scroll->setWidget(pParameters);
    l2->addWidget(scroll, 1);
    pcPages->addWidget(page2);

    // Page 3: the code.
    auto* page3 = new QWidget(pcPages);
    auto* l3 = new QVBoxLayout(page3);
    l3->addWidget(new QLabel(tr("The following code will be inserted. Press OK to continue."), page3));
    mCode = new QPlainTextEdit(page3);
    mCode->setReadOnly(true);
    mCode->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    l3->addWidget(mCode, 1);
    pcPages->addWidget(page3);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(9, 0, 9, 9);
    buttons->addStretch(1);
    btnBack = new QPushButton(tr("<< Back"), this);
    btnNext = new QPushButton(tr("Next >>"), this);
    btnOK = new QPushButton(tr("OK"), this);
    btnCancel = new QPushButton(tr("Cancel"), this);
    // With auto-default off, only the button set as default reacts to Enter, and updateButtons
    // switches that between Next and OK.
    for (QPushButton* b : {btnBack, btnNext, btnOK, btnCancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    btnNext->setDefault(true);
    root->addLayout(buttons);

    connect(btnBack, &QPushButton::clicked, this, [this] { Guarded([this] { Back(); }, this); });
    connect(btnNext, &QPushButton::clicked, this, [this] { Guarded([this] { Next(); }, this); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSelectDevice, &QPushButton::clicked, this,
            [this] { Guarded([this] { selectDevice(); }, this); });
    connect(chkActionOnly, &QCheckBox::toggled, this, [this] { fillFunctions(); });
    connect(cbFunction, &QComboBox::currentIndexChanged, this, [this] { functionChosen(); });
    // Sets up page 0: Back is disabled and OK is hidden.
    updateButtons();
    resize(520, 420);
}

int TfrmAddCommand::CurrentPage() const
{
    return pcPages->currentIndex();
}

// Page 2 is the last page, so it shows OK in place of Next and makes OK the Enter target. Example:
// on page 1, Back is enabled, Next is visible and is the default.
void TfrmAddCommand::updateButtons()
{
    const int page = CurrentPage();
    btnBack->setEnabled(page > 0);
    btnNext->setVisible(page < 2);
    btnOK->setVisible(page == 2);
    (page == 2 ? btnOK : btnNext)->setDefault(true);
}

void TfrmAddCommand::selectDevice()
{
    // The current device seeds the tree. It is written back, and the label updated, only when the
    // tree reports a choice. The label falls back to the bare number if the proxy has no object
    // for the ID.
    THVTID id = fDevice;
    if (!MainInterface()->CreateSelectTree(TObjectTypes{otInstance}, TVarTypes{}, id))
        return;
    fDevice = id;
    const THVTObject* o = HVTProxy() ? HVTProxy()->GetObject(id) : nullptr;
    lblDevice->setText(o ? o->ObjectName : QString::number(id));
}

// Calls Next directly rather than through Guarded, so SetDevice(0) throws "No device selected!" to
// the caller. The device radio is checked first, so page 1 then lists only this device's
// functions.
void TfrmAddCommand::SetDevice(THVTID id)
{
    fDevice = id;
    const THVTObject* o = HVTProxy() ? HVTProxy()->GetObject(id) : nullptr;
    lblDevice->setText(o ? o->ObjectName : QString::number(id));
    rbDeviceFunctions->setChecked(true);
    Next();
}

void TfrmAddCommand::Next()
{
    switch (CurrentPage()) {
    case 0:
        if (rbDeviceFunctions->isChecked() && fDevice == 0)
            throw std::runtime_error(tr("No device selected!").toStdString());
        // Refreshes the cache before each page change so that both lists reflect the server. The
        // device list is cleared when all functions are wanted, so fillFunctions only reads it in
        // device mode.
        TFunctionCache::instance().Refresh();
        fDeviceFunctions.clear();
        if (rbDeviceFunctions->isChecked())
            fDeviceFunctions = TFunctionCache::instance().FunctionsOfInstance(fDevice);
        pcPages->setCurrentIndex(1);
        fillFunctions();
        break;
    case 1: {
        if (!chosen())
            throw std::runtime_error(tr("Please select function first!").toStdString());
        fCode = makeCall();
        // Only the preview carries the opening tag; GetCode returns fCode without it.
        mCode->setPlainText(QStringLiteral("<?\r\n\r\n") + fCode);
        pcPages->setCurrentIndex(2);
        break;
    }
    default:
        break;
    }
    updateButtons();
}

void TfrmAddCommand::Back()
{
    if (CurrentPage() > 0)
        pcPages->setCurrentIndex(CurrentPage() - 1);
    updateButtons();
}

void TfrmAddCommand::fillFunctions()
{
    // The source is the server list when "all" is chosen and the device list otherwise. The
    // action-only filter applies to either.
    const auto& source =
        rbAllFunctions->isChecked() ? TFunctionCache::instance().ServerFunctions() : fDeviceFunctions;
    fListed.clear();
    for (const THVTPHPFunction& f : source)
        if (!chkActionOnly->isChecked() || TFunctionCache::IsActionFunction(f))
            fListed.push_back(f);
    // Sorts case-insensitively so that "hvt_a" and "HVT_B" list together.
    std::sort(fListed.begin(), fListed.end(), [](const THVTPHPFunction& a, const THVTPHPFunction& b) {
        return a.FunctionName.compare(b.FunctionName, Qt::CaseInsensitive) < 0;
    });
    // Without the blocker, clear and addItem would fire currentIndexChanged and run functionChosen
    // while the list is half-built. Because no signal fires, the parameters are cleared by hand
    // below.
    const QSignalBlocker block(cbFunction);
    cbFunction->clear();
    for (size_t i = 0; i < fListed.size(); ++i)
        cbFunction->addItem(fListed[i].FunctionName, int(i));
    cbFunction->setCurrentIndex(-1);
    pParameters->Clear();
}

const THVTPHPFunction* TfrmAddCommand::chosen() const
{
    const int i = cbFunction->currentIndex();
    // Gives nullptr for index -1 (nothing chosen) or any index past fListed.
    return i >= 0 && size_t(i) < fListed.size() ? &fListed[size_t(i)] : nullptr;
}

void TfrmAddCommand::functionChosen()
{
    const THVTPHPFunction* f = chosen();
    if (!f) {
        pParameters->Clear();
        return;
    }
    // Pre-fills every instance-ID parameter with the wizard's device when one is set; other rows
    // keep what SetParameters gave them.
    pParameters->SetParameters(f->Parameters, 0);
    for (int row = 0; row < pParameters->RowCount(); ++row)
        if (TFunctionParameters::IsInstanceIDParameter(pParameters->Parameter(row)) && fDevice != 0)
            if (auto* edit = qobject_cast<QLineEdit*>(pParameters->Control(row)))
                edit->setText(QString::number(fDevice));
}

// Only Next calls this, after it has checked chosen(), so f is not null here.
QString TfrmAddCommand::makeCall() const
{
    const THVTPHPFunction* f = chosen();
    QStringList args;
    for (int row = 0; row < pParameters->RowCount(); ++row) {
        QString arg = pParameters->ArgumentText(row);
        if (TFunctionParameters::IsInstanceIDParameter(pParameters->Parameter(row))) {
            const qint64 id = pParameters->IntegerValue(row);
            QString location =
                HVTProxy() && id >= 0 && id < 65536 ? HVTProxy()->GetLocation(THVTID(id)) : QString();
            // A name holding "*/" must not end the comment early.
            location.replace(QStringLiteral("*/"), QStringLiteral("* /"));
            arg += QStringLiteral(" /*[") + location + QStringLiteral("]*/");
        }
        args << arg;
    }
    // Example: function F with the args "1" and "2" gives "F(1, 2);".
    return f->FunctionName + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QStringLiteral(");");
}
