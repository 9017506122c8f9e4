// The page of the "WebHook Control" module: Requests below /hook/ served by scripts; the stored path keeps
// its prefix.
#pragma once

#include "config/pages/script_table_page.h"

class TfrmWebHookControl_AddItem : public TfrmScriptTable_AddItem
{
    Q_OBJECT
public:
    explicit TfrmWebHookControl_AddItem(QWidget* parent);
};

class TfrmPWebHookControl : public TScriptTablePage
{
    Q_OBJECT
public:
    TfrmPWebHookControl(QWidget* owner, THVTID instanceID);

protected:
    TfrmScriptTable_AddItem* createAddDialog() override;
};
