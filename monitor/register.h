// Registers the monitoring views with the view registry (called from main).
#pragma once

void RegisterMonitorViews();
