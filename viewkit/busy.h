// The busy indicator around long server operations: ShowStatus/HideStatus
// nest, only the outermost pair shows and hides the indicator window
// (TfrmSOAPLoading) that the main window installs.
#pragma once

#include <QString>

class TfrmSOAPLoading;

// An empty text shows the standard "Loading Data...".
void ShowStatus(const QString& text = QString());
void HideStatus();

// Runs HideStatus when it leaves scope (pairs with ShowStatus on failures).
class TStatusGuard
{
public:
    explicit TStatusGuard(const QString& text = QString()) { ShowStatus(text); }
    ~TStatusGuard() { HideStatus(); }
    TStatusGuard(const TStatusGuard&) = delete;
    TStatusGuard& operator=(const TStatusGuard&) = delete;
};

// The program-wide indicator window. Without one the calls only count.
void SetStatusIndicator(TfrmSOAPLoading* indicator);
TfrmSOAPLoading* StatusIndicator();
