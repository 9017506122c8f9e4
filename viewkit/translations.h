#pragma once
// The program's user texts are English in the code and translated through
// Qt's catalogues: ours (compiled into the program under :/i18n) and the
// toolkit's own (standard buttons, context menus) where they are installed.

#include <QList>
#include <QLocale>

class QTranslator;

// Loads and installs the catalogues for the locale's user-interface
// languages (for the system locale these follow LANGUAGE, LC_ALL,
// LC_MESSAGES and LANG). The translators belong to the application; the
// installed ones are returned so that a caller can remove them again. An
// English or unknown locale installs nothing.
QList<QTranslator*> InstallTranslations(const QLocale& locale = QLocale::system());

// Removes and deletes translators returned by InstallTranslations.
void RemoveTranslations(const QList<QTranslator*>& translators);
