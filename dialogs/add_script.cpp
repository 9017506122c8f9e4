/*
 * Two-page dialog for a new script: the first page picks the script kind, of which only PHP can be
 * chosen, and the second is the location frame that holds the name. ScriptType reads the radio
 * buttons, and Validate refuses an empty name by throwing.
 */
#include "dialogs/add_script.h"

#include "dialogs/location_frame.h"

#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <stdexcept>

TfrmAddScript::TfrmAddScript(QWidget* parent)
    : TPagedDialog(tr("Add Script"), tr("Add Script"),
                   tr("Scripts enable you to create intelligent processes"), parent)
{
    setObjectName(QStringLiteral("TfrmAddScript"));
    auto* kind = new QWidget(this);
    auto* kindLayout = new QVBoxLayout(kind);
    kindLayout->addWidget(new QLabel(tr("Which kind of script do you want to create?"), kind));
    rbBrickScript = new QRadioButton(tr("Create Brick Script"), kind);
    rbBrickScript->setObjectName(QStringLiteral("rbBrickScript"));
    rbMacroScript = new QRadioButton(tr("Create Macro Script"), kind);
    rbMacroScript->setObjectName(QStringLiteral("rbMacroScript"));
    rbPHPScript = new QRadioButton(tr("Create PHP Script"), kind);
    rbPHPScript->setObjectName(QStringLiteral("rbPHPScript"));
    // Only PHP scripts can be made here.
    rbBrickScript->setEnabled(false);
    rbMacroScript->setEnabled(false);
    rbPHPScript->setChecked(true);
    for (QRadioButton* b : {rbBrickScript, rbMacroScript, rbPHPScript})
        kindLayout->addWidget(b);
    kindLayout->addStretch(1);
    AddPage(kind);

    frmLocation = new TfrmLocationFrame(this);
    AddPage(frmLocation);
    // Opens on page 1, not the kind page, whose only enabled choice is already checked.
    ShowPage(1);
    resize(460, sizeHint().height());
}

THVTScriptType TfrmAddScript::ScriptType() const
{
    if (rbBrickScript->isChecked())
        return stBrickScript;
    if (rbMacroScript->isChecked())
        return stMacroScript;
    if (rbPHPScript->isChecked())
        return stPHPScript;
    // Reached only when no button is checked. The constructor checks PHP, so PHP is the usual
    // result.
    throw std::runtime_error(tr("Invalid Script Type selected!").toStdString());
}

void TfrmAddScript::Validate()
{
    // A failed check is reported by throwing; the name is the only field checked.
    if (frmLocation->Name().isEmpty())
        throw std::runtime_error(tr("Name field is empty!").toStdString());
}
