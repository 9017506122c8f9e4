// The script editor's per-user settings (tab width, line numbers, visible
// blanks, how object ids are annotated) and the dialog that changes them.
// They are kept as one JSON object in the value "Editor" of the console's
// settings, read when an editor opens and applied to every open editor when
// the dialog is confirmed.
#pragma once

#include "script/script_output.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QRadioButton;
class QSpinBox;

struct TScriptEditorSettings
{
    bool ShowLineNumbers = true;
    bool ShowSpecialChars = false;
    int TabWidth = 4;
    hvt::script::TAnnotate AnnotateObjectIDs = hvt::script::TAnnotate::OnlyUsed;

    static constexpr int kMinTabWidth = 1;
    static constexpr int kMaxTabWidth = 16;

    // The stored text over the defaults: a key counts only when present and
    // of its type (the annotation mode may also be an older true/false); text
    // that is not a JSON object changes nothing.
    static TScriptEditorSettings FromJson(const QString& text);
    QString ToJson() const;

    static TScriptEditorSettings Load();
    void Store() const;

    bool operator==(const TScriptEditorSettings&) const = default;
};

class TfrmScriptEditorSettings : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmScriptEditorSettings(const TScriptEditorSettings& settings, QWidget* parent = nullptr);
    TScriptEditorSettings Settings() const;

    QSpinBox* seTabWidth;
    QCheckBox* chkShowLineNumbers;
    QCheckBox* chkShowSpecialChars;
    QRadioButton* rbAnnotateNone;
    QRadioButton* rbAnnotateOnlyUsed;
    QRadioButton* rbAnnotateAll;
};
