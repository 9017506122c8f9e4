// Registers the watch view (the main window's execute-variable operation)
// and the logged values view with the main window.
#pragma once

void RegisterVariableViews();
