/*
 * Hosts a generic page, built from Elements and Translations, that edits Values. Page creates the
 * page on first use (from showEvent) and loads Values into it. done reads the page back into
 * Values before closing, so Values holds a result after either button.
 */
#include "config/generic_configuration.h"

#include "config/config_form.h"
#include "viewkit/message_dlg.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

using nlohmann::json;

TfrmGeneric_Configuration::TfrmGeneric_Configuration(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Configuration"));
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addStretch(1);
    layout->addWidget(buttons);
}

TfrmPGeneric* TfrmGeneric_Configuration::Page()
{
    if (!fPage) {
        const json form = {{"elements", Elements},
                           {"translations", Translations.is_object() ? Translations : json::object()}};
        fPage = new TfrmPGeneric(this, InstanceID, QString::fromStdString(form.dump()), QStringLiteral("{}"),
                                 TfrmPGeneric::TMode::Values);
        // Index 0 places the page above the stretch and the buttons added in the constructor.
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, fPage);
        fPage->LoadConfig(Values);
        adjustSize();
    }
    return fPage;
}

void TfrmGeneric_Configuration::showEvent(QShowEvent* event)
{
    Guarded([this] { Page(); }, this);
    QDialog::showEvent(event);
}

void TfrmGeneric_Configuration::done(int result)
{
    if (fPage) {
        // A failing SaveConfig is reported. On OK the dialog stays open; on Cancel or close it
        // ends with an empty Values.
        try {
            Values = fPage->SaveConfig();
        } catch (const std::exception& e) {
            ShowException(e, this);
            if (result == QDialog::Accepted)
                return; // keep the dialog open so that the text can be corrected
            Values = json::object();
        }
    } else {
        // Without a page nothing was edited, so Values ends empty.
        Values = json::object();
    }
    QDialog::done(result);
}
