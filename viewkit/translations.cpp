/*
 * Loads the program's, Qt base's and QScintilla's translation catalogues for a locale and installs
 * each one that loads. Each translator is a child of the application object and is returned, so
 * RemoveTranslations can take them out and delete them again.
 */
#include "viewkit/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QStringList>
#include <QTranslator>

QList<QTranslator*> InstallTranslations(const QLocale& locale)
{
    QList<QTranslator*> installed;
    auto* app = QCoreApplication::instance();
    // Without an application object nothing is installed and an empty list is returned.
    if (!app)
        return installed;
    // The source texts are English: an English first choice must not fall
    // through to a later language of the list (LANGUAGE=en_GB:de).
    const QStringList languages = locale.uiLanguages();
    // Example: LANGUAGE=en_GB:de puts an English tag first, so no catalogue is installed at all.
    if (languages.isEmpty() || languages.first().startsWith(QLatin1String("en")))
        return installed;
    const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const struct
    {
        const char* name;
        QString folder;
    } catalogues[] = {
        {"halvetra", QStringLiteral(":/i18n")},
        {"qtbase", qtFolder},
        {"qscintilla", qtFolder},
    };
    for (const auto& c : catalogues) {
        auto* translator = new QTranslator(app);
        // Looks for a file such as qtbase_de.qm in the folder, trying the locale's languages in
        // turn.
        if (translator->load(locale, QString::fromLatin1(c.name), QStringLiteral("_"), c.folder) &&
            QCoreApplication::installTranslator(translator)) {
            installed.append(translator);
        } else {
            // A catalogue that is missing or cannot be installed is deleted and left out of the
            // list.
            delete translator;
        }
    }
    return installed;
}

void RemoveTranslations(const QList<QTranslator*>& translators)
{
    for (QTranslator* t : translators) {
        // Removed before deletion so the application no longer refers to it.
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}
