// The page of the "WebOAuth Control" module: OAuth redirects below /oauth/ served by scripts; the client id
// is stored as typed.
#pragma once

#include "config/pages/script_table_page.h"

class TfrmWebOAuthControl_AddItem : public TfrmScriptTable_AddItem
{
    Q_OBJECT
public:
    explicit TfrmWebOAuthControl_AddItem(QWidget* parent);
};

class TfrmPWebOAuthControl : public TScriptTablePage
{
    Q_OBJECT
public:
    TfrmPWebOAuthControl(QWidget* owner, THVTID instanceID);

protected:
    TfrmScriptTable_AddItem* createAddDialog() override;
};
