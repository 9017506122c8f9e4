// The small "Configuration" dialog: a generic page built from a one-element
// form edits one cell of an editable list.
#pragma once

#include "core/hvt_types.h"

#include <nlohmann/json.hpp>

#include <QDialog>

class TfrmPGeneric;

class TfrmGeneric_Configuration : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmGeneric_Configuration(QWidget* parent = nullptr);

    THVTID InstanceID = 0;
    nlohmann::json Elements = nlohmann::json::array();
    nlohmann::json Translations = nlohmann::json::object();
    // In: the values to show. After closing (either button): only what the
    // user changed.
    nlohmann::json Values = nlohmann::json::object();

    // The page, built from the properties on first use.
    TfrmPGeneric* Page();
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TfrmPGeneric* fPage = nullptr;
};
