// Registers the location tree with the shell: the "Location Tree" view kind,
// the creation of a tree in a given mode and the object picker.
#pragma once

void RegisterTreeViews();
