/*
 * Lists instances as TManageDialog rows and deletes them through HVT_DeleteInstance.
 * SelectConfigurator fills the list, runs the dialog modally and turns the result into a
 * TManageResult.
 */
#include "config/manage_configurators.h"

#include "core/hvt_soap_proxy.h"
#include "core/rpc_calls.h"
#include "viewkit/console_context.h"
#include "viewkit/message_dlg.h"

TfrmManageConfigurators::TfrmManageConfigurators(QWidget* parent)
    : TManageDialog(tr("Manage Configurators"), tr("Add/Delete/Open Configurators"), {tr("ID"), tr("Name")},
                    parent)
{
    setObjectName(QStringLiteral("TfrmManageConfigurators"));
}

void TfrmManageConfigurators::Fill(const QString& moduleFilter)
{
    const THVTSOAPProxy* proxy = HVTProxy();
    // Without a proxy the list stays empty, so only New or Cancel can end the dialog.
    if (!proxy)
        return;
    for (THVTID id : proxy->GetInstanceList()) {
        const THVTInstance* instance = proxy->GetInstance(id);
        if (!instance)
            continue;
        // With an empty filter, only configurator-type instances are kept. Otherwise the module id
        // is compared ignoring case, whatever the instance's type.
        const bool match =
            moduleFilter.isEmpty()
                ? instance->ModuleInfo.ModuleType == mtConfigurator
                : instance->ModuleInfo.ModuleID.compare(moduleFilter, Qt::CaseInsensitive) == 0;
        if (match)
            addRow(id, {proxy->GetLocation(id)});
    }
}

QString TfrmManageConfigurators::noSelectionText() const
{
    return tr("No configurator selected!");
}

QString TfrmManageConfigurators::deleteQuestion() const
{
    return tr("Do you really want to delete this configurator?");
}

void TfrmManageConfigurators::deleteObject(THVTID id)
{
    HVT_DeleteInstance(id);
}

TManageResult SelectConfigurator(QWidget* parent, const QString& moduleFilter)
{
    TfrmManageConfigurators dialog(parent);
    dialog.Fill(moduleFilter);
    // setResult stores the modal return value so that Outcome, which reads result(), sees it.
    dialog.setResult(ExecModal(dialog));
    return dialog.Outcome();
}
