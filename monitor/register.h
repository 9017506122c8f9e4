// Registers the monitoring views with the view registry (called from main).
#pragma once

void RegisterMonitorViews();

// The diagnostic views: timers, script threads, the console's own requests
// (with "/debug"), and the events and status variables of one object.
void RegisterDiagnosticViews();
