// Registers the common object dialogs with the shell: the main window's add
// object, add category, add script, add link, edit object and edit link,
// and the media dialogs with the dashboard forms.
#pragma once

void RegisterObjectDialogs();
