// The German catalogue compiled into the program translates real windows,
// the toolkit's own texts and counted texts; English locales load nothing.
#include "connect/connection_add_server.h"
#include "core/event_description.h"
#include "core/hvt_records.h"
#include "shell/view_welcome.h"
#include "viewkit/translations.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// Installs the catalogues of a locale for one test and removes them again,
// so that the other tests of this program keep their English texts.
class ScopedLanguage
{
public:
    explicit ScopedLanguage(const QLocale& locale) : fInstalled(InstallTranslations(locale)) {}
    ~ScopedLanguage() { RemoveTranslations(fInstalled); }
    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;
    qsizetype Count() const { return fInstalled.size(); }

private:
    QList<QTranslator*> fInstalled;
};

QStringList labelTexts(const QWidget& w)
{
    QStringList texts;
    for (const QLabel* l : w.findChildren<QLabel*>())
        texts << l->text();
    return texts;
}

THVTEvent everyDays(int days)
{
    THVTEvent e;
    e.EventType = etCyclic;
    e.CyclicDateType = cdtDay;
    e.CyclicDateValue = days;
    e.CyclicTimeType = cttHour;
    e.CyclicTimeValue = 1;
    return e;
}

} // namespace

TEST(TranslationTest, TestsRunInEnglish)
{
    TfrmViewWelcome welcome;
    EXPECT_EQ(welcome.windowTitle(), QStringLiteral("Welcome"));
    EXPECT_TRUE(labelTexts(welcome).contains(QStringLiteral("Documentation")));
}

TEST(TranslationTest, EnglishAndUnknownLocalesInstallNothing)
{
    for (const char* name : {"en_US", "en_GB", "C", "xx_YY"}) {
        ScopedLanguage language{QLocale(QString::fromLatin1(name))};
        EXPECT_EQ(language.Count(), 0) << name;
    }
}

TEST(TranslationTest, GermanTranslatesTheWelcomeViewAndADialog)
{
    ScopedLanguage german{QLocale(QLocale::German, QLocale::Germany)};
    ASSERT_GE(german.Count(), 1);

    TfrmViewWelcome welcome;
    EXPECT_EQ(welcome.windowTitle(), QStringLiteral("Willkommen"));
    const QStringList texts = labelTexts(welcome);
    for (const char* german : {"Dokumentation", "Objekt erstellen", "Ansichten"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(german))) << german << "\n"
                                                               << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("Documentation")));

    TfrmConnectionAddServer dialog;
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Server hinzufügen"));
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
    QStringList boxes;
    for (const QCheckBox* c : dialog.findChildren<QCheckBox*>())
        boxes << c->text();
    EXPECT_TRUE(boxes.contains(QStringLiteral("SSL verwenden")))
        << boxes.join(QLatin1Char('|')).toStdString();
}

TEST(TranslationTest, GermanCountsUseThePluralForms)
{
    ScopedLanguage german{QLocale(QLocale::German, QLocale::Germany)};
    ASSERT_GE(german.Count(), 1);
    EXPECT_EQ(GetEventDescription(everyDays(1), QString()), QStringLiteral("Jeden Tag jede Stunde"));
    THVTEvent e = everyDays(3);
    e.CyclicTimeValue = 5;
    EXPECT_EQ(GetEventDescription(e, QString()), QStringLiteral("Alle 3 Tage alle 5 Stunden"));
}
