/*
 * Provides the script-table page for the hook module and its add-item dialog. Both are built from
 * the one description that hookKind returns, so the page and the dialog share the same property
 * names, path prefix, labels and empty-value message.
 */
#include "config/pages/web_hook_control.h"

#include <QCoreApplication>

namespace {

TScriptTableKind hookKind()
{
    return {QStringLiteral("Hooks"),
            QStringLiteral("Hook"),
            QStringLiteral("/hook/"),
            true,
            QCoreApplication::translate("TfrmPWebHookControl", "Hook:"),
            QCoreApplication::translate("TfrmPWebHookControl", "WebHook items"),
            QCoreApplication::translate("TfrmPWebHookControl", "Hook must not be empty!")};
}

} // namespace

TfrmWebHookControl_AddItem::TfrmWebHookControl_AddItem(QWidget* parent)
    : TfrmScriptTable_AddItem(parent, hookKind())
{
}

TfrmPWebHookControl::TfrmPWebHookControl(QWidget* owner, THVTID instanceID)
    : TScriptTablePage(owner, instanceID, hookKind())
{
}

TfrmScriptTable_AddItem* TfrmPWebHookControl::createAddDialog()
{
    return new TfrmWebHookControl_AddItem(this);
}
