// Registers the maintenance pages (archive control, module control, skin
// control) with the page registry by module name.
#pragma once

void RegisterMaintenancePages();
