/*
 * Provides the script-table page for the OAuth module and its add-item dialog. Both are built from
 * the one description that oauthKind returns, so the page and the dialog share the same property
 * names, path prefix, labels and empty-client-id message.
 */
#include "config/pages/web_oauth_control.h"

#include <QCoreApplication>

namespace {

TScriptTableKind oauthKind()
{
    return {QStringLiteral("ClientIDs"),
            QStringLiteral("ClientID"),
            QStringLiteral("/oauth/"),
            false,
            QCoreApplication::translate("TfrmPWebOAuthControl", "ClientID:"),
            QCoreApplication::translate("TfrmPWebOAuthControl", "WebOAuth items"),
            QCoreApplication::translate("TfrmPWebOAuthControl", "ClientID must not be empty!")};
}

} // namespace

TfrmWebOAuthControl_AddItem::TfrmWebOAuthControl_AddItem(QWidget* parent)
    : TfrmScriptTable_AddItem(parent, oauthKind())
{
}

TfrmPWebOAuthControl::TfrmPWebOAuthControl(QWidget* owner, THVTID instanceID)
    : TScriptTablePage(owner, instanceID, oauthKind())
{
}

TfrmScriptTable_AddItem* TfrmPWebOAuthControl::createAddDialog()
{
    return new TfrmWebOAuthControl_AddItem(this);
}
