/*
 * Fills the TManageDialog list with form media stored as ".bin" files, showing each one's location
 * and size, and deletes a form through HVT_DeleteMedia. SelectForm runs the dialog modally and
 * returns its TManageResult.
 */
#include "config/manage_forms.h"

#include "core/hvt_soap_proxy.h"
#include "core/rpc_calls.h"
#include "viewkit/busy.h"
#include "viewkit/console_context.h"
#include "viewkit/message_dlg.h"

TfrmManageForms::TfrmManageForms(QWidget* parent)
    : TManageDialog(tr("Manage Forms"), tr("Add/Delete/Open Forms"), {tr("FormID"), tr("Name"), tr("Size")},
                    parent)
{
    setObjectName(QStringLiteral("TfrmManageForms"));
}

void TfrmManageForms::Fill()
{
    TStatusGuard busy;
    const THVTSOAPProxy* proxy = HVTProxy();
    if (!proxy)
        return;
    for (THVTID id : proxy->GetMediaList()) {
        const THVTMedia* media = proxy->GetMedia(id);
        // Media that is missing, is not a form, or is not a ".bin" file (in any case) is skipped.
        if (!media || media->MediaType != mtForm ||
            !media->MediaFile.endsWith(QLatin1String(".bin"), Qt::CaseInsensitive))
            continue;
        // Sizes are shown in whole kilobytes, rounded down: 2560 bytes show as "2 kb", and
        // anything under 1024 shows as "0 kb".
        addRow(id, {proxy->GetLocation(id), tr("%1 kb").arg(media->MediaSize / 1024)});
    }
}

QString TfrmManageForms::noSelectionText() const
{
    return tr("No form selected!");
}

QString TfrmManageForms::deleteQuestion() const
{
    return tr("Do you really want to delete this form?");
}

void TfrmManageForms::deleteObject(THVTID id)
{
    HVT_DeleteMedia(id, false);
}

TManageResult SelectForm(QWidget* parent)
{
    TfrmManageForms dialog(parent);
    dialog.Fill();
    dialog.setResult(ExecModal(dialog));
    return dialog.Outcome();
}
