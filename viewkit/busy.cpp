/*
 * Keeps the indicator window that SetStatusIndicator installs and passes ShowStatus/HideStatus to
 * it; without one, the calls only move a counter that HideStatus never takes below zero.
 */
#include "viewkit/busy.h"

#include "viewkit/soap_loading.h"

namespace {
TfrmSOAPLoading* gIndicator = nullptr;
int gHeadlessCounter = 0;
} // namespace

void SetStatusIndicator(TfrmSOAPLoading* indicator)
{
    gIndicator = indicator;
}

TfrmSOAPLoading* StatusIndicator()
{
    return gIndicator;
}

void ShowStatus(const QString& text)
{
    if (gIndicator)
        gIndicator->ShowStatus(text);
    else
        ++gHeadlessCounter;
}

void HideStatus()
{
    if (gIndicator)
        gIndicator->HideStatus();
    else if (gHeadlessCounter > 0)
        --gHeadlessCounter;
}
