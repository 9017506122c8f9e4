/*
 * Implements the configuration view of one instance and the factory that opens it. The constructor
 * builds the toolbar, the change-state line, the parent row, the warning line and the scroll area
 * for the page, and routes each action through Guarded. OpenObject reads the instance from the
 * proxy's mirror and picks a registered page or a generic form page. When some module can be the
 * parent, it also fills the parent list and walks the parent chain into fParentStatus, from which
 * refreshWarning picks the worst status. MessageSink keeps this state current from server messages
 * and forwards every message to the page. If the mirror lacks the instance, fDelayedStart
 * postpones OpenObject until that instance's IM_CONNECT arrives.
 */
#include "config/edit_instance.h"

#include "core/hvt_soap_proxy.h"
#include "core/rpc_calls.h"
#include "viewkit/busy.h"
#include "viewkit/console_context.h"
#include "viewkit/main_extensions.h"
#include "viewkit/main_interface.h"
#include "viewkit/message_dlg.h"
#include "viewkit/status_colours.h"
#include "viewkit/theme_icon.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// Fixed at 16 by 16, the size setPicture renders, so switching icons does not move the text beside
// it.
QLabel* pictureLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFixedSize(16, 16);
    return label;
}

void setPicture(QLabel* label, const QString& icon)
{
    label->setPixmap(HVTIcon(icon).pixmap(16, 16));
}

} // namespace

TfrmEditInstance::TfrmEditInstance(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TfrmEditInstance"));
    setWindowTitle(tr("PropertyPage View"));
    setWindowIcon(HVTIcon(QStringLiteral("preferences-system")));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->setSpacing(4);

    tbMain = new QToolBar(this);
    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbMain->setIconSize(QSize(16, 16));
    actApply = tbMain->addAction(HVTIcon(QStringLiteral("document-save")), tr("Apply"));
    actDiscard = tbMain->addAction(HVTIcon(QStringLiteral("edit-clear")), tr("Discard"));
    tbMain->addSeparator();
    actCopyInstanceID = tbMain->addAction(HVTIcon(QStringLiteral("edit-copy")), tr("Copy InstanceID"));
    actGatewaySeparator = tbMain->addSeparator();
    actConfigureGateway =
        tbMain->addAction(HVTIcon(QStringLiteral("document-properties")), tr("Configure Gateway"));
    actChangeGateway = tbMain->addAction(HVTIcon(QStringLiteral("network-wired")), tr("Change Gateway"));
    tbMain->addSeparator();
    actEvents = tbMain->addAction(HVTIcon(QStringLiteral("weather-storm")), tr("Events"));
    actStatusVariables =
        tbMain->addAction(HVTIcon(QStringLiteral("x-office-spreadsheet")), tr("Status Variables"));
    actDebug = tbMain->addAction(HVTIcon(QStringLiteral("utilities-terminal")), tr("Debug"));
    layout->addWidget(tbMain);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 0, 8, 0);
    body->setSpacing(4);

    auto* state = new QHBoxLayout;
    imgChangeState = pictureLabel(this);
    lblChangeState = new QLabel(this);
    lblChangeState->setObjectName(QStringLiteral("lblChangeState"));
    state->addWidget(imgChangeState);
    state->addWidget(lblChangeState, 1);
    body->addLayout(state);

    pParent = new QWidget(this);
    pParent->setObjectName(QStringLiteral("pParent"));
    auto* parentRow = new QHBoxLayout(pParent);
    parentRow->setContentsMargins(0, 0, 0, 0);
    parentRow->addWidget(new QLabel(tr("Parent Instance:"), pParent));
    cbParent = new QComboBox(pParent);
    cbParent->setObjectName(QStringLiteral("cbParent"));
    cbParent->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    parentRow->addWidget(cbParent, 1);
    btnConfigureParent = new QToolButton(pParent);
    btnConfigureParent->setObjectName(QStringLiteral("btnConfigureParent"));
    btnConfigureParent->setIcon(HVTIcon(QStringLiteral("document-properties")));
    btnConfigureParent->setToolTip(tr("Configure the parent instance"));
    btnCreateParent = new QToolButton(pParent);
    btnCreateParent->setObjectName(QStringLiteral("btnCreateParent"));
    btnCreateParent->setIcon(HVTIcon(QStringLiteral("list-add")));
    btnCreateParent->setToolTip(tr("Create a new parent instance"));
    parentRow->addWidget(btnConfigureParent);
    parentRow->addWidget(btnCreateParent);
    body->addWidget(pParent);

    pWarning = new QWidget(this);
    pWarning->setObjectName(QStringLiteral("pWarning"));
    auto* warningRow = new QHBoxLayout(pWarning);
    warningRow->setContentsMargins(0, 0, 0, 0);
    imgWarning = pictureLabel(pWarning);
    lblWarning = new QLabel(pWarning);
    lblWarning->setObjectName(QStringLiteral("lblWarning"));
    lblWarning->setCursor(Qt::PointingHandCursor);
    // The warning label acts as a link: eventFilter underlines it on hover and opens the named
    // parent on release.
    lblWarning->installEventFilter(this);
    warningRow->addWidget(imgWarning);
    warningRow->addWidget(lblWarning, 1);
    body->addWidget(pWarning);

    sbPage = new QScrollArea(this);
    sbPage->setObjectName(QStringLiteral("sbPage"));
    // The page is kept as wide as the area; only vertical scrolling.
    sbPage->setWidgetResizable(true);
    sbPage->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sbPage->setFrameShape(QFrame::NoFrame);
    body->addWidget(sbPage, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btnApply = new QPushButton(tr("Apply"), this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    bottom->addWidget(btnApply);
    body->addLayout(bottom);
    layout->addLayout(body, 1);

    connect(actApply, &QAction::triggered, this, [this] { Guarded([this] { Apply(); }, this); });
    connect(btnApply, &QPushButton::clicked, this, [this] { Guarded([this] { Apply(); }, this); });
    connect(actDiscard, &QAction::triggered, this, [this] { Guarded([this] { Discard(); }, this); });
    connect(actCopyInstanceID, &QAction::triggered, this, [this] { CopyInstanceID(); });
    connect(actConfigureGateway, &QAction::triggered, this,
            [this] { Guarded([this] { ConfigureGateway(); }, this); });
    connect(btnConfigureParent, &QToolButton::clicked, this,
            [this] { Guarded([this] { ConfigureGateway(); }, this); });
    connect(actChangeGateway, &QAction::triggered, this,
            [this] { Guarded([this] { ChangeGateway(); }, this); });
    connect(btnCreateParent, &QToolButton::clicked, this,
            [this] { Guarded([this] { CreateParent(); }, this); });
    // activated fires for user choices, not for setCurrentIndex. When ChooseParent fails, the list
    // is rebuilt so the combo shows the parent the server really has again.
    connect(cbParent, &QComboBox::activated, this, [this](int index) {
        if (!Guarded([&] { ChooseParent(index); }, this))
            Guarded([this] { fillParentList(); }, this);
    });
    connect(actEvents, &QAction::triggered, this, [this] {
        Guarded([this] {
            if (IMainInterface* main = MainInterface())
                main->CreateEventView(fInstanceID);
        });
    });
    connect(actStatusVariables, &QAction::triggered, this, [this] {
        Guarded([this] {
            if (IMainInterface* main = MainInterface())
                main->CreateStatusVariablesView(fInstanceID);
        });
    });
    connect(actDebug, &QAction::triggered, this, [this] {
        Guarded([this] {
            if (IMainInterface* main = MainInterface())
                main->CreateDebugInstanceView(fInstanceID);
        });
    });

    // Starts with nothing to apply and with the parent row and gateway actions hidden. OpenObject
    // shows them once compatible parent modules are known.
    setChangeState(false);
    pParent->hide();
    pWarning->hide();
    actGatewaySeparator->setVisible(false);
    actConfigureGateway->setVisible(false);
    actChangeGateway->setVisible(false);
    resize(640, 520);
}

TfrmEditInstance::~TfrmEditInstance()
{
    // Nothing is reset for a view that never opened or whose instance has been unregistered.
    // Otherwise unapplied server-side changes are dropped when the view closes.
    if (!fOpened || fUnregistered)
        return;
    try {
        if (HVT_HasChanges(fInstanceID))
            HVT_ResetChanges(fInstanceID);
    } catch (...) {
        // Closing goes on whatever the server says.
    }
}

void TfrmEditInstance::OpenObject(THVTID ID)
{
    // The id is stored before the mirror check so that MessageSink can match the later IM_CONNECT
    // while the start is delayed.
    fInstanceID = ID;
    THVTSOAPProxy* proxy = HVTProxy();
    const THVTInstance* instance = proxy ? proxy->GetInstance(ID) : nullptr;
    if (!instance) {
        fDelayedStart = true;
        return;
    }
    fDelayedStart = false;
    const QString moduleID = instance->ModuleInfo.ModuleID;
    const QString moduleName = instance->ModuleInfo.ModuleName;
    const THVTModuleType moduleType = instance->ModuleInfo.ModuleType;

    setChangeState(HVT_HasChanges(ID));
    fOpened = true;

    // The previous page is deleted before a new one is chosen, so reopening never leaves the old
    // page behind a notice.
    if (fPropertyPage) {
        delete fPropertyPage;
        fPropertyPage = nullptr;
    }
    TPropertyPageHandler& registry = TPropertyPageHandler::instance();
    // A page registered for the module name takes precedence. Otherwise the server's configuration
    // form decides, and "{}" means the module has none.
    if (const TPropertyPage* entry = registry.GetPropertPage(moduleName)) {
        fPropertyPage = registry.CreatePage(*entry, sbPage, ID);
    } else {
        fConfigurationForm = HVT_GetConfigurationForm(ID);
        if (fConfigurationForm != QLatin1String("{}")) {
            // The form is built with the configuration that the instance's first child asks of it,
            // and both strings are kept so that Apply can detect a change.
            fConfigurationDefaults = parentConfiguration();
            fPropertyPage =
                registry.CreateGenericPage(sbPage, ID, fConfigurationForm, fConfigurationDefaults);
            if (!fPropertyPage)
                showNotice(tr("The configuration form page is not part of this build."));
        } else {
            showNotice(tr("This Module has no Property Page"));
        }
    }
    // setWidget deletes the widget the scroll area held, which may be the notice label, so fNotice
    // is dropped here to keep it from pointing at a deleted label.
    if (fPropertyPage) {
        fNotice = nullptr;
        sbPage->setWidget(fPropertyPage);
    }

    fCompatibleModules.clear();
    // IO modules get no parent list. For other modules, only the string entries of the returned
    // array count as compatible module ids.
    if (moduleType != mtIO) {
        const nlohmann::json modules = HVT_GetCompatibleModules(moduleID);
        if (modules.is_array())
            for (const nlohmann::json& m : modules)
                if (m.is_string())
                    fCompatibleModules << fromJson(m);
    }
    const bool parentArea = !fCompatibleModules.isEmpty();
    pParent->setVisible(parentArea);
    actGatewaySeparator->setVisible(parentArea);
    actConfigureGateway->setVisible(parentArea);
    actChangeGateway->setVisible(parentArea);
    if (parentArea) {
        // Splitter modules call their parent an interface rather than a gateway.
        const bool splitter = moduleType == mtSplitter;
        actConfigureGateway->setText(splitter ? tr("Configure Interface") : tr("Configure Gateway"));
        actChangeGateway->setText(splitter ? tr("Change Interface") : tr("Change Gateway"));
        fillParentList();
        computeParentChain();
    } else {
        // Without a parent area the chain is empty, so the refreshWarning call below hides the
        // warning.
        fParentStatus.clear();
    }
    refreshWarning();
}

void TfrmEditInstance::showNotice(const QString& text)
{
    auto* notice = new QLabel(text);
    notice->setObjectName(QStringLiteral("lblNoPropertyPage"));
    notice->setAlignment(Qt::AlignCenter);
    notice->setWordWrap(true);
    sbPage->setWidget(notice); // deletes what was there
    fNotice = notice;
}

QString TfrmEditInstance::NoPageNotice() const
{
    return fNotice ? fNotice->text() : QString();
}

// Apply and Discard are enabled only while the server reports staged changes.
void TfrmEditInstance::setChangeState(bool changed)
{
    actApply->setEnabled(changed);
    btnApply->setEnabled(changed);
    actDiscard->setEnabled(changed);
    if (changed) {
        setPicture(imgChangeState, QStringLiteral("dialog-warning"));
        lblChangeState->setText(tr("This configuration has not been saved yet!"));
    } else {
        setPicture(imgChangeState, QStringLiteral("dialog-information"));
        lblChangeState->setText(tr("Configuration is valid and saved"));
    }
}

bool TfrmEditInstance::HasParentArea() const
{
    return !fCompatibleModules.isEmpty();
}

bool TfrmEditInstance::isCompatibleModule(const QString& moduleID) const
{
    // Module ids are compared without regard to case.
    return fCompatibleModules.contains(moduleID, Qt::CaseInsensitive);
}

THVTID TfrmEditInstance::currentParent() const
{
    const THVTSOAPProxy* proxy = HVTProxy();
    const THVTInstance* instance = proxy ? proxy->GetInstance(fInstanceID) : nullptr;
    // The parent is read from the mirror on each call; 0 means no parent or no instance in the
    // mirror.
    return instance ? instance->ConnectionID : 0;
}

QList<THVTID> TfrmEditInstance::ParentIDs() const
{
    QList<THVTID> out;
    for (int i = 0; i < cbParent->count(); ++i)
        out << THVTID(cbParent->itemData(i).toUInt());
    return out;
}

void TfrmEditInstance::fillParentList()
{
    // Signals are blocked while the list is cleared, refilled and its index set, so the rebuild
    // emits none.
    const QSignalBlocker block(cbParent);
    cbParent->clear();
    // "None" carries id 0 and is always the first entry, so index 0 means no parent. Ids are
    // stored as uint, and ParentIDs and findData read them back that way.
    cbParent->addItem(tr("None"), 0u);
    const THVTSOAPProxy* proxy = HVTProxy();
    if (proxy) {
        for (THVTID id : proxy->GetInstanceList()) {
            const THVTInstance* instance = proxy->GetInstance(id);
            const THVTObject* object = proxy->GetObject(id);
            if (!instance || !object || !isCompatibleModule(instance->ModuleInfo.ModuleID))
                continue;
            // For example, name "Gateway" with summary "COM3" gives "Gateway (COM3)"; an empty
            // summary leaves just the name.
            const QString text =
                object->ObjectSummary.isEmpty()
                    ? object->ObjectName
                    : QStringLiteral("%1 (%2)").arg(object->ObjectName, object->ObjectSummary);
            cbParent->addItem(text, uint(id));
        }
    }
    const THVTID parent = currentParent();
    // A parent that is not listed, for example one of an incompatible module, makes findData
    // return -1, which is clamped to 0, so "None" is shown.
    const int index = parent == 0 ? 0 : std::max(0, cbParent->findData(uint(parent)));
    cbParent->setCurrentIndex(index);
    btnConfigureParent->setEnabled(index > 0);
    actConfigureGateway->setEnabled(index > 0);
}

void TfrmEditInstance::computeParentChain()
{
    fParentStatus.clear();
    const THVTSOAPProxy* proxy = HVTProxy();
    if (!proxy)
        return;
    // Walks from this instance up the ConnectionID links and records each parent with its status,
    // or 0 when the parent is missing from the mirror. For example, A→B→C with C an IO module
    // records B, then C. At C the IO check ends the walk, because the check applies to the
    // instance being left.
    THVTID current = fInstanceID;
    QList<THVTID> seen{current};
    for (;;) {
        const THVTInstance* instance = proxy->GetInstance(current);
        if (!instance || instance->ConnectionID == 0 || instance->ConnectionID == current ||
            instance->ModuleInfo.ModuleType == mtIO)
            break;
        const THVTID parent = instance->ConnectionID;
        // A loop of parents on the server would never end the walk.
        if (seen.contains(parent))
            break;
        seen << parent;
        const THVTInstance* parentInstance = proxy->GetInstance(parent);
        fParentStatus.push_back({parent, parentInstance ? parentInstance->InstanceStatus : 0});
        current = parent;
    }
}

void TfrmEditInstance::refreshWarning()
{
    const TInstanceStatus* picked = nullptr;
    // Only statuses above active count, and the highest one wins. On a tie the first in chain
    // order is kept because the comparison is strict.
    for (const TInstanceStatus& entry : fParentStatus)
        if (entry.Status > HVT_INSTANCE_STATUS_ACTIVE && (!picked || entry.Status > picked->Status))
            picked = &entry;
    if (!picked) {
        fCurrentErrorInstanceID = 0;
        pWarning->hide();
        return;
    }
    // The id is remembered so that a click on the warning opens this parent.
    fCurrentErrorInstanceID = picked->InstanceID;
    // The inactive status gets an informational tone; every other status above active is shown as
    // an error.
    if (picked->Status == HVT_INSTANCE_STATUS_INACTIVE) {
        setPicture(imgWarning, QStringLiteral("dialog-information"));
        SetStatusTextColour(lblWarning, TStatusTone::Info);
        lblWarning->setText(tr(
            "A parent instance seems to be inactive. Please click here to open the configuration dialog."));
    } else {
        setPicture(imgWarning, QStringLiteral("dialog-error"));
        SetStatusTextColour(lblWarning, TStatusTone::Error);
        lblWarning->setText(tr("A parent configuration seems to be faulty. Please click here to open the "
                               "configuration dialog."));
    }
    pWarning->show();
}

bool TfrmEditInstance::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lblWarning) {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::Leave: {
            QFont font = lblWarning->font();
            // Enter and Leave only toggle the underline and still reach the base filter below.
            font.setUnderline(event->type() == QEvent::Enter);
            lblWarning->setFont(font);
            break;
        }
        case QEvent::MouseButtonRelease:
            Guarded([this] { OpenWarningInstance(); }, this);
            // The release is consumed so that the label does not process it as well.
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmEditInstance::OpenWarningInstance()
{
    // With no parent picked there is nothing to open.
    if (fCurrentErrorInstanceID == 0)
        return;
    if (IMainInterface* main = MainInterface())
        main->CreateEditInstanceView(fCurrentErrorInstanceID);
}

QString TfrmEditInstance::parentConfiguration() const
{
    const THVTSOAPProxy* proxy = HVTProxy();
    if (!proxy)
        return QStringLiteral("{}");
    // Only the first instance in mirror order whose parent is this instance is asked. A failure or
    // the absence of such a child gives "{}".
    for (THVTID id : proxy->GetInstanceList()) {
        const THVTInstance* instance = proxy->GetInstance(id);
        if (!instance || instance->ConnectionID != fInstanceID)
            continue;
        try {
            return HVT_GetConfigurationForParent(id);
        } catch (...) {
            return QStringLiteral("{}");
        }
    }
    return QStringLiteral("{}");
}

void TfrmEditInstance::ChooseParent(int index)
{
    // Out-of-range indexes are ignored.
    if (index < 0 || index >= cbParent->count())
        return;
    const THVTID chosen = THVTID(cbParent->itemData(index).toUInt());
    const THVTID parent = currentParent();
    // Reselecting the current parent does nothing and asks nothing.
    if (chosen == parent)
        return;
    if (MessageDlg(tr("Changing the Parent Instance will be applied immediately. Continue?"),
                   TMsgDlgType::Confirmation, QMessageBox::Yes | QMessageBox::No, this) != QMessageBox::Yes) {
        // The combo already shows the declined choice, so it is rebuilt to show the real parent.
        fillParentList();
        return;
    }
    TStatusGuard busy;
    // Choosing "None" only disconnects.
    if (chosen == 0) {
        HVT_DisconnectInstance(fInstanceID);
        return;
    }
    // Switching from an existing parent disconnects it before connecting the new one; coming from
    // no parent connects directly.
    if (parent != 0)
        HVT_DisconnectInstance(fInstanceID);
    HVT_ConnectInstance(fInstanceID, chosen);
}

void TfrmEditInstance::CreateParent()
{
    IMainInterface* main = MainInterface();
    THVTSOAPProxy* proxy = HVTProxy();
    const THVTInstance* instance = proxy ? proxy->GetInstance(fInstanceID) : nullptr;
    if (!main || !instance)
        return;
    // A returned 0 means no instance was created, and the parent stays as it is.
    const THVTID created = main->CreateAddInstanceView(0, instance->ModuleInfo.ModuleID);
    if (created == 0)
        return;
    // The mirror may have changed while the dialog was open.
    const THVTID old = currentParent();
    if (old != 0)
        HVT_DisconnectInstance(fInstanceID);
    HVT_ConnectInstance(fInstanceID, created);
    if (old == 0)
        return;

    // The old parent goes only when nothing else depends on it: no other
    // instance uses it, and it holds nothing but its own status variables.
    for (THVTID id : proxy->GetInstanceList()) {
        const THVTInstance* other = proxy->GetInstance(id);
        if (id != fInstanceID && other && other->ConnectionID == old)
            return;
    }
    const THVTObject* oldObject = proxy->GetObject(old);
    if (!oldObject)
        return;
    const THVTIDs children = oldObject->ChildrenIDs;
    for (THVTID child : children) {
        const THVTObject* object = proxy->GetObject(child);
        // Any child that is not a variable, or is a variable with an empty ident, keeps the old
        // parent.
        if (!object || object->ObjectType != otVariable || object->ObjectIdent.isEmpty())
            return;
    }
    // The child variables are deleted before their instance.
    for (THVTID child : children)
        HVT_DeleteVariable(child);
    HVT_DeleteInstance(old);
}

void TfrmEditInstance::ConfigureGateway()
{
    const THVTID parent = currentParent();
    if (parent == 0)
        return;
    if (IMainInterface* main = MainInterface())
        main->CreateEditInstanceView(parent);
}

void TfrmEditInstance::ChangeGateway()
{
    // Changing the gateway is an optional extension; without it the user gets an informational
    // message instead.
    const auto& change = TMainExtensions::instance().ChangeGateway;
    if (!change) {
        MessageDlg(tr("This function is not available in this build."), TMsgDlgType::Information,
                   QMessageBox::Ok, this);
        return;
    }
    change(this, fInstanceID);
}

void TfrmEditInstance::Apply()
{
    // The cast is taken before the server calls, so a page that is not generic skips the rebuild
    // below.
    auto* generic = qobject_cast<TGenericConfigPage*>(fPropertyPage);
    // A page that writes on apply pushes its values before HVT_ApplyChanges, so the commit
    // includes them.
    if (fPropertyPage && fPropertyPage->WritesOnApply())
        fPropertyPage->Apply();
    HVT_ApplyChanges(fInstanceID);
    if (fPropertyPage)
        fPropertyPage->Apply();
    if (!generic)
        return;
    const QString form = HVT_GetConfigurationForm(fInstanceID);
    const QString defaults = parentConfiguration();
    // Unchanged form and defaults leave the generic page as it is.
    if (form == fConfigurationForm && defaults == fConfigurationDefaults)
        return;
    fConfigurationForm = form;
    fConfigurationDefaults = defaults;
    generic->UpdateForm(form, defaults);
    generic->UpdateGUI();
}

void TfrmEditInstance::Discard()
{
    // The server drops its staged changes first, then the page resets its own state.
    HVT_ResetChanges(fInstanceID);
    if (fPropertyPage)
        fPropertyPage->Reset();
}

bool TfrmEditInstance::IsModified()
{
    // Only the page's own changes count; a view without a page is never modified.
    return fPropertyPage && fPropertyPage->HasChanges();
}

void TfrmEditInstance::SaveChanges()
{
    Apply();
}

bool TfrmEditInstance::HandleEscape()
{
    // Returning false lets the caller handle Escape as usual.
    if (!fPropertyPage || !fPropertyPage->IsSearching())
        return false;
    Guarded([this] { fPropertyPage->StopSearching(); }, this);
    return true;
}

QString TfrmEditInstance::InstanceIDText() const
{
    QString location;
    try {
        const THVTSOAPProxy* proxy = HVTProxy();
        if (!proxy)
            throw std::runtime_error(tr("The server's objects are not loaded").toStdString());
        // A missing proxy or a failing lookup puts the error text where the location would be.
        location = proxy->GetLocation(fInstanceID);
    } catch (const std::exception& e) {
        location = QString::fromUtf8(e.what());
    }
    // The location must not end the comment it stands in.
    location.remove(QStringLiteral("]*/"));
    return QStringLiteral("%1 /*[%2]*/").arg(fInstanceID).arg(location);
}

void TfrmEditInstance::CopyInstanceID()
{
    QApplication::clipboard()->setText(InstanceIDText());
}

void TfrmEditInstance::MessageSink(const THVTMessage& Msg)
{
    // Until the view has opened, only this instance's IM_CONNECT matters, and no message reaches
    // the page.
    if (fDelayedStart) {
        if (Msg.Message == IM_CONNECT && Msg.SenderID == fInstanceID) {
            if (const THVTObject* object = HVTProxy() ? HVTProxy()->GetObject(fInstanceID) : nullptr)
                if (!object->ObjectName.isEmpty())
                    setWindowTitle(object->ObjectName);
            OpenObject(fInstanceID);
        }
        return;
    }
    // A missing data element yields an invalid QVariant, which reads as 0, an empty string or
    // false.
    auto element = [&](int i) { return i < Msg.Data.size() ? Msg.Data.at(i) : QVariant(); };
    const bool parentArea = HasParentArea();
    switch (Msg.Message) {
    case IM_CHANGESTATUS: {
        bool listed = false;
        // Only status changes of parents in the chain refresh the warning.
        for (TInstanceStatus& entry : fParentStatus)
            if (entry.InstanceID == Msg.SenderID) {
                entry.Status = element(0).toInt();
                listed = true;
            }
        if (listed)
            refreshWarning();
        break;
    }
    case IM_CREATE:
        // A new instance of a compatible module may be a candidate parent, so the list is rebuilt.
        if (parentArea && isCompatibleModule(element(0).toString()))
            fillParentList();
        break;
    case IM_DELETE:
    case OM_CHANGENAME:
    case OM_CHANGESUMMARY:
        // A match above index 0 means the sender is listed as a real parent, so its removal or new
        // name or summary needs a rebuild.
        if (parentArea && Msg.SenderID != 0 && cbParent->findData(uint(Msg.SenderID)) > 0)
            fillParentList();
        break;
    case DM_CONNECT:
    case DM_DISCONNECT:
        // A change of this instance's connection changes the list selection, the chain and the
        // warning together.
        if (Msg.SenderID == fInstanceID && parentArea) {
            fillParentList();
            computeParentChain();
            refreshWarning();
        }
        break;
    case IM_CHANGESETTINGS:
        // The first data element tells whether unapplied changes are staged.
        if (Msg.SenderID == fInstanceID)
            setChangeState(element(0).toBool());
        break;
    case OM_UNREGISTER:
        // The main window closes the view; the instance is gone.
        if (Msg.SenderID == fInstanceID)
            fUnregistered = true;
        break;
    default:
        break;
    }
    // The page receives each message after the view has handled it, including when the instance
    // was unregistered.
    if (fPropertyPage)
        fPropertyPage->MessageSink(Msg);
}

QWidget* CreateEditInstanceWindow(THVTID id)
{
    TStatusGuard busy;
    THVTSOAPProxy* proxy = HVTProxy();
    const THVTObject* object = nullptr;
    // Up to 101 tries 50 ms apart, about five seconds. Events are processed between tries so that
    // mirror updates can arrive while the window stays responsive.
    for (int attempt = 0; attempt < 101; ++attempt) {
        proxy = HVTProxy();
        object = proxy ? proxy->GetObject(id) : nullptr;
        if (object && object->ObjectType == otInstance && !object->ObjectName.isEmpty())
            break;
        object = nullptr;
        QCoreApplication::processEvents();
        QThread::msleep(50);
    }
    // Held in a unique_ptr so that a throwing OpenObject deletes the view; release hands it to the
    // caller.
    auto view = std::make_unique<TfrmEditInstance>();
    // Still not there: the view opens empty and waits for the instance.
    if (object)
        view->setWindowTitle(object->ObjectName);
    view->OpenObject(id);
    return view.release();
}
