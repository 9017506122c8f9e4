/*
 * Reads and writes the script editor settings as one compact JSON object under the value "Editor"
 * of the user's native settings store, and builds the dialog that edits them. Load passes the
 * stored text through FromJson, so a missing, mistyped or unparseable value falls back to the
 * struct's defaults. Store writes ToJson and throws when the store reports an error. The dialog is
 * filled from a settings value in its constructor, and Settings reads its controls back into a new
 * value for the caller to use once the dialog is accepted.
 */
#include "script/script_editor_settings.h"

#include "viewkit/message_dlg.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

using hvt::script::TAnnotate;

namespace {

// These key names are the stored format: renaming one makes existing stored settings read back as
// defaults.
const QString kEditorValue = QStringLiteral("Editor");
const QString kShowLineNumbers = QStringLiteral("ShowLineNumbers");
const QString kShowSpecialChars = QStringLiteral("ShowSpecialChars");
const QString kTabWidth = QStringLiteral("TabWidth");
// The annotation mode is stored here as TAnnotate's integer value 0..2, though FromJson also
// accepts a boolean under this key.
const QString kAnnotate = QStringLiteral("AnnotateObjectIDs");

} // namespace

TScriptEditorSettings TScriptEditorSettings::FromJson(const QString& text)
{
    TScriptEditorSettings s;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    // An empty or broken string, or a JSON array, returns the defaults untouched.
    if (!doc.isObject())
        return s;
    const QJsonObject o = doc.object();
    // Each key is checked for its JSON type, so a string "true" or a number here keeps the
    // default.
    if (const QJsonValue v = o.value(kShowLineNumbers); v.isBool())
        s.ShowLineNumbers = v.toBool();
    if (const QJsonValue v = o.value(kShowSpecialChars); v.isBool())
        s.ShowSpecialChars = v.toBool();
    // A hand-edited width of 0 or 10000 would make the text unreadable.
    if (const QJsonValue v = o.value(kTabWidth); v.isDouble())
        s.TabWidth = std::clamp(v.toInt(), kMinTabWidth, kMaxTabWidth);
    // The v from the if's initializer is still in scope in the else branch. A boolean maps true to
    // OnlyUsed and false to None. A number must be a whole value from 0 to 2, so 3 or 1.5 (which
    // fails the last comparison) keeps the default.
    if (const QJsonValue v = o.value(kAnnotate); v.isBool())
        s.AnnotateObjectIDs = v.toBool() ? TAnnotate::OnlyUsed : TAnnotate::None;
    else if (v.isDouble() && v.toInt() >= 0 && v.toInt() <= 2 && v.toDouble() == v.toInt())
        s.AnnotateObjectIDs = TAnnotate(v.toInt());
    return s;
}

QString TScriptEditorSettings::ToJson() const
{
    QJsonObject o;
    o.insert(kShowLineNumbers, ShowLineNumbers);
    o.insert(kShowSpecialChars, ShowSpecialChars);
    o.insert(kTabWidth, TabWidth);
    // Written as a number, so FromJson reads it back through its numeric branch.
    o.insert(kAnnotate, int(AnnotateObjectIDs));
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

TScriptEditorSettings TScriptEditorSettings::Load()
{
    // No application name is passed, so the value sits at the organization level of the user's
    // settings.
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Halvetra"));
    return FromJson(settings.value(kEditorValue).toString());
}

void TScriptEditorSettings::Store() const
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Halvetra"));
    settings.setValue(kEditorValue, ToJson());
    // sync forces the write now, so the status checked next reflects this write rather than a
    // later one.
    settings.sync();
    // Failure surfaces as std::runtime_error with a translated message, so callers of Store must
    // catch it.
    if (settings.status() != QSettings::NoError)
        throw std::runtime_error(
            QCoreApplication::translate("TfrmScriptEditorSettings", "The settings could not be saved.")
                .toStdString());
}

TfrmScriptEditorSettings::TfrmScriptEditorSettings(const TScriptEditorSettings& settings, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmScriptEditorSettings"));
    setWindowTitle(tr("Settings"));
    seTabWidth = new QSpinBox(this);
    // Same bounds as FromJson's clamp, so the spin box cannot produce a width that a reload would
    // change.
    seTabWidth->setRange(TScriptEditorSettings::kMinTabWidth, TScriptEditorSettings::kMaxTabWidth);
    seTabWidth->setValue(settings.TabWidth);
    chkShowLineNumbers = new QCheckBox(tr("Show line numbers"), this);
    chkShowLineNumbers->setChecked(settings.ShowLineNumbers);
    chkShowSpecialChars = new QCheckBox(tr("Show special chars"), this);
    chkShowSpecialChars->setChecked(settings.ShowSpecialChars);

    auto* annotate = new QGroupBox(tr("Annotate ObjectIDs"), this);
    auto* al = new QVBoxLayout(annotate);
    rbAnnotateNone = new QRadioButton(tr("None"), annotate);
    rbAnnotateOnlyUsed = new QRadioButton(tr("Only used"), annotate);
    rbAnnotateAll = new QRadioButton(tr("All"), annotate);
    for (QRadioButton* rb : {rbAnnotateNone, rbAnnotateOnlyUsed, rbAnnotateAll})
        al->addWidget(rb);
    (settings.AnnotateObjectIDs == TAnnotate::None       ? rbAnnotateNone
     : settings.AnnotateObjectIDs == TAnnotate::OnlyUsed ? rbAnnotateOnlyUsed
                                                         : rbAnnotateAll)
        ->setChecked(true);
    // Annotations are made when a script is loaded; open texts keep theirs.
    for (QRadioButton* rb : {rbAnnotateNone, rbAnnotateOnlyUsed, rbAnnotateAll})
        connect(rb, &QRadioButton::clicked, this, [this] {
            // Shown on every click, even on the button that was already checked; it only informs
            // and leaves the choice as clicked.
            MessageDlg(tr("This settings will be applied after reopening the script!"),
                       TMsgDlgType::Information, QMessageBox::Ok, this);
        });

    auto* form = new QFormLayout;
    form->addRow(tr("Tab width"), seTabWidth);
    form->addRow(chkShowLineNumbers);
    form->addRow(chkShowSpecialChars);
    // Ok and Cancel map to accept and reject, so exec returns Accepted only through Ok.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(annotate);
    layout->addWidget(buttons);
}

// All four fields are overwritten from the controls, so the result does not depend on the
// defaults.
TScriptEditorSettings TfrmScriptEditorSettings::Settings() const
{
    TScriptEditorSettings s;
    s.TabWidth = seTabWidth->value();
    s.ShowLineNumbers = chkShowLineNumbers->isChecked();
    s.ShowSpecialChars = chkShowSpecialChars->isChecked();
    // When neither of the first two buttons is checked, the mode is All.
    s.AnnotateObjectIDs = rbAnnotateNone->isChecked()       ? TAnnotate::None
                          : rbAnnotateOnlyUsed->isChecked() ? TAnnotate::OnlyUsed
                                                            : TAnnotate::All;
    return s;
}
