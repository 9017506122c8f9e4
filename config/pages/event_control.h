// The page of the "Event Control" module: the scripts run at start-up, at
// shutdown and by the watchdog, and the scripts run when the status of a
// chosen instance changes. Every change is staged on the server at once.
#pragma once

#include "config/property_page.h"

#include <nlohmann/json.hpp>

class QLineEdit;
class QTreeWidget;

class TfrmPEventControl : public TPropertyPageFrame
{
    Q_OBJECT
public:
    TfrmPEventControl(QWidget* owner, THVTID instanceID);

    void UpdateGUI() override;

    // The three script properties, in the order of the page.
    static const char* const kScriptProperties[3];
    THVTID ScriptID(int field) const { return fScriptIDs[field]; }
    QString ScriptText(int field) const;
    const nlohmann::json& StatusEvents() const { return fStatusEvents; }
    QTreeWidget* List() const { return lvEvents; }

    void SelectScript(int field);
    void ResetScript(int field);
    void AddStatusEvent();
    void DeleteStatusEvent(int row);

private:
    void showScript(int field, THVTID id);
    void fillEvents();
    void writeEvents();

    THVTID fScriptIDs[3] = {0, 0, 0};
    QLineEdit* edScripts[3] = {nullptr, nullptr, nullptr};
    nlohmann::json fStatusEvents = nlohmann::json::array();
    QTreeWidget* lvEvents = nullptr;
};
