/*
 * Builds a dialog that turns one of an instance's action functions and the typed parameter values
 * into a one-line PHP call, then sends that call. SetDevice fills fFunctions and the drop-down in
 * the same sorted order, so a combo index is also an index into fFunctions, and chosen() resolves
 * the current selection through it. Choosing a function loads its parameters into pParameters, and
 * every change there regenerates the preview in mCode through GenerateCode. Execute builds the
 * same text again, runs it and shows whatever output comes back.
 */
#include "config/execute_instance.h"

#include "core/rpc_calls.h"
#include "script/function_cache.h"
#include "script/function_parameters.h"
#include "viewkit/dialog_header.h"
#include "viewkit/message_dlg.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

TfrmViewExecuteInstance::TfrmViewExecuteInstance(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Execute Instance functions"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(CreateDialogHeader(tr("Execute Instance functions"),
                                       tr("Send all possible commands and view the executed php code"),
                                       this));
    auto* body = new QVBoxLayout;
    body->setContentsMargins(9, 9, 9, 0);
    root->addLayout(body, 1);

    auto* functionRow = new QHBoxLayout;
    functionRow->addWidget(new QLabel(tr("Function:"), this));
    cbFunction = new QComboBox(this);
    cbFunction->setObjectName(QStringLiteral("cbFunction"));
    functionRow->addWidget(cbFunction, 1);
    body->addLayout(functionRow);

    auto* group = new QGroupBox(tr("Parameters:"), this);
    auto* groupLayout = new QVBoxLayout(group);
    auto* scroll = new QScrollArea(group);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    pParameters = new TFunctionParameters(scroll);
    scroll->setWidget(pParameters);
    groupLayout->addWidget(scroll);
    body->addWidget(group, 1);

    mCode = new QPlainTextEdit(this);
    mCode->setReadOnly(true);
    mCode->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    mCode->setFixedHeight(110);
    mCode->hide();
    body->addWidget(mCode);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(9, 0, 9, 9);
    btnShowCode = new QPushButton(tr("Show code"), this);
    btnShowCode->setCheckable(true);
    buttons->addWidget(btnShowCode);
    buttons->addStretch(1);
    btnExecute = new QPushButton(tr("Execute"), this);
    btnClose = new QPushButton(tr("Close"), this);
    btnExecute->setDefault(true);
    buttons->addWidget(btnExecute);
    buttons->addWidget(btnClose);
    root->addLayout(buttons);

    connect(cbFunction, &QComboBox::currentIndexChanged, this, [this] { functionChosen(); });
    connect(pParameters, &TFunctionParameters::Changed, this, [this] { updateCode(); });
    connect(btnShowCode, &QPushButton::toggled, this, [this](bool on) { SetCodeVisible(on); });
    // Execute runs inside Guarded, so an argument that does not convert (raised from GenerateCode)
    // or a failing run is handed to Guarded instead of leaving the slot.
    connect(btnExecute, &QPushButton::clicked, this, [this] { Guarded([this] { Execute(); }, this); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    resize(480, 360);
}

void TfrmViewExecuteInstance::SetDevice(THVTID instanceID)
{
    fInstanceID = instanceID;
    fFunctions.clear();
    // Only the instance's action functions are kept. They are sorted case-insensitively by name
    // and then added to the combo in that order, so fFunctions[i] always matches combo item i.
    for (THVTPHPFunction& f : TFunctionCache::instance().FunctionsOfInstance(instanceID))
        if (TFunctionCache::IsActionFunction(f))
            fFunctions.push_back(std::move(f));
    std::sort(fFunctions.begin(), fFunctions.end(), [](const THVTPHPFunction& a, const THVTPHPFunction& b) {
        return a.FunctionName.compare(b.FunctionName, Qt::CaseInsensitive) < 0;
    });
    // The blocker stops clear() and addItem() from firing currentIndexChanged, so functionChosen
    // does not run on a half-filled list. Index -1 then leaves nothing chosen and the preview
    // empty.
    const QSignalBlocker block(cbFunction);
    cbFunction->clear();
    for (const THVTPHPFunction& f : fFunctions)
        cbFunction->addItem(f.FunctionName);
    cbFunction->setCurrentIndex(-1);
    pParameters->Clear();
    updateCode();
}

const THVTPHPFunction* TfrmViewExecuteInstance::chosen() const
{
    const int i = cbFunction->currentIndex();
    // Index -1 (nothing chosen) or an index past the vector gives null, which GenerateCode turns
    // into an empty string.
    return i >= 0 && size_t(i) < fFunctions.size() ? &fFunctions[size_t(i)] : nullptr;
}

void TfrmViewExecuteInstance::functionChosen()
{
    // The rows hold only the parameters after the first one; GenerateCode supplies the instance id
    // in its place.
    if (const THVTPHPFunction* f = chosen())
        pParameters->SetParameters(f->Parameters, 1); // the first is the instance
    else
        pParameters->Clear();
    updateCode();
}

QString TfrmViewExecuteInstance::GenerateCode() const
{
    const THVTPHPFunction* f = chosen();
    if (!f)
        return QString();
    QStringList args;
    // For a function with parameters, the instance id goes first and stands for the parameter the
    // rows leave out. A row described as "InstanceID" also gets the id instead of its text.
    // Example: instance 17 with rows "true" and "5" gives "<?\r\nF(17, true, 5);" for a function
    // named F.
    if (!f->Parameters.empty())
        args << QString::number(fInstanceID);
    for (int row = 0; row < pParameters->RowCount(); ++row)
        args << (pParameters->Parameter(row).Description == QLatin1StringView("InstanceID")
                     ? QString::number(fInstanceID)
                     : pParameters->ArgumentText(row));
    // ArgumentText may raise for text that does not convert, so this method can throw instead of
    // returning.
    return QStringLiteral("<?\r\n") + f->FunctionName + QLatin1Char('(') + args.join(QStringLiteral(", ")) +
           QStringLiteral(");");
}

void TfrmViewExecuteInstance::updateCode()
{
    // Typing passes through texts that do not convert yet: the code area
    // says so, and "Execute" reports it.
    try {
        mCode->setPlainText(GenerateCode());
    } catch (const std::exception& e) {
        mCode->setPlainText(QString::fromStdString(e.what()));
    }
}

void TfrmViewExecuteInstance::SetCodeVisible(bool visible)
{
    // The guard also stops a second pass. setChecked below emits toggled when the state changes,
    // which calls this method again, and that call returns here because the visibility already
    // matches.
    if (visible == mCode->isVisible())
        return;
    // The window grows or shrinks by the editor's fixed height plus 6 of spacing. For example, 110
    // + 6 = 116, so a 360-high dialog becomes 476 when the code is shown.
    const int delta = mCode->height() + 6;
    mCode->setVisible(visible);
    btnShowCode->setChecked(visible);
    resize(width(), height() + (visible ? delta : -delta));
}

void TfrmViewExecuteInstance::Execute()
{
    const QString code = GenerateCode();
    // Nothing is sent while no function is chosen; conversion errors from GenerateCode propagate
    // to the caller.
    if (code.isEmpty())
        return;
    QString output = HVT_RunScriptTextWait(code).trimmed();
    if (output.isEmpty())
        return;
    // The lazy match removes each tag on its own, so "<b>Done</b>" becomes "Done" and the text
    // between tags survives.
    static const QRegularExpression tags(QStringLiteral("<.*?>"));
    output.remove(tags);
    ShowMessage(output, this);
}

void ShowExecuteInstance(QWidget* parent, THVTID instanceID)
{
    TfrmViewExecuteInstance dialog(parent);
    // The list is filled before the modal loop starts, so the drop-down is ready when the dialog
    // appears.
    dialog.SetDevice(instanceID);
    ExecModal(dialog);
}
