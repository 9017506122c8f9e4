/*
 * Free functions create and edit media objects through server calls. AddMedia runs TfrmAddMedia,
 * creates the media and applies the common settings. It then sets the file and content by type: a
 * stream address, chart text, a new empty form or an uploaded local file. EditMedia loads the
 * current content or address into the same dialog and writes the result back. AddDashboard creates
 * a form media and opens it for editing. EditDashboard starts the locally installed designer with
 * the RPC host, port and form id. Content is sent as base64 text.
 */
#include "dialogs/media_dialogs.h"

#include "core/hvt_soap_proxy.h"
#include "core/json_rpc.h"
#include "core/rpc_calls.h"
#include "dialogs/add_media.h"
#include "dialogs/location_frame.h"
#include "viewkit/busy.h"
#include "viewkit/console_context.h"
#include "viewkit/main_interface.h"
#include "viewkit/message_dlg.h"
#include "viewkit/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <stdexcept>

namespace {

// The texts of these free functions share one translation context.
class MediaDialogs
{
    // Gives the free functions' tr() calls the "MediaDialogs" translation context.
    Q_DECLARE_TR_FUNCTIONS(MediaDialogs)
};

QString base64Text(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

// Waits until the change stream has brought the media with its name into
// the mirror: up to 101 rounds of pending events and 50 ms of sleep.
bool waitForNamedMedia(THVTID id)
{
    // About 5 seconds at most (101 rounds of 50 ms plus event handling); processEvents lets
    // incoming changes update the mirror between checks.
    for (int round = 0; round < 101; ++round) {
        QCoreApplication::processEvents();
        const THVTSOAPProxy* proxy = HVTProxy();
        const THVTObject* o = proxy ? proxy->GetObject(id) : nullptr;
        // Ready only when the object, its media record and a non-empty name are all present; on
        // timeout the result is false.
        if (o && proxy->GetMedia(id) && !o->ObjectName.isEmpty())
            return true;
        QThread::msleep(50);
    }
    return false;
}

QByteArray readLocalFile(const QString& path)
{
    TStatusGuard busy;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(MediaDialogs::tr("Cannot read %1: %2")
                                     .arg(QDir::toNativeSeparators(path), file.errorString())
                                     .toStdString());
    const QByteArray bytes = file.readAll();
    // Checked after readAll, so an error part-way through also throws rather than returning
    // partial bytes.
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error(MediaDialogs::tr("Cannot read %1: %2")
                                     .arg(QDir::toNativeSeparators(path), file.errorString())
                                     .toStdString());
    return bytes;
}

const QString kNewForm = QStringLiteral("object TfrmDesignForm\r\nend\r\n");

QString mediaFile(THVTID id, const char* extension)
{
    // Example: id 42 with ".chart" gives "media\42.chart", with a backslash separator.
    return QStringLiteral("media\\%1%2").arg(id).arg(QLatin1String(extension));
}

} // namespace

THVTID AddMedia(QWidget* parent, THVTID parentID, THVTMediaType type, bool fixedType)
{
    TfrmAddMedia dialog(MediaDialogs::tr("Add Media"), parent);
    dialog.PresetMediaType(type, fixedType);
    dialog.frmLocation->SetLocation(parentID);
    // On cancel nothing is created and 0 is returned.
    if (ExecModal(dialog) != QDialog::Accepted)
        return 0;
    const THVTMediaType chosen = dialog.MediaType();
    const THVTID id = THVTID(HVT_CreateMedia(chosen));
    ApplyCommonSettings(id, *dialog.frmLocation);
    // An upload happens only when it was chosen and the path names an existing regular file;
    // otherwise only the server file name is set.
    const bool upload = dialog.UploadChosen() && QFileInfo(dialog.LocalFile()).isFile();
    if (chosen == mtStream) {
        // Streams store their address as the media file and get no content.
        HVT_SetMediaFile(id, dialog.StreamAddress(), false);
    } else if (chosen == mtChart) {
        HVT_SetMediaFile(id, mediaFile(id, ".chart"), false);
        HVT_SetMediaContent(id, base64Text(dialog.GetChartData().toUtf8()));
    } else if (chosen == mtForm && !upload) {
        HVT_SetMediaFile(id, mediaFile(id, ".bin"), false);
        HVT_SetMediaContent(id, base64Text(kNewForm.toUtf8()));
        // The designer opens the form from the server; waiting lets the
        // views show it first, and the designer opens either way.
        waitForNamedMedia(id);
        if (IMainInterface* main = MainInterface())
            main->CreateEditDashboard(id);
    } else {
        // All other cases, including forms with an upload, store the server file name under
        // "media\".
        HVT_SetMediaFile(id, QStringLiteral("media\\") + dialog.ServerFileName(), false);
        if (upload)
            HVT_SetMediaContent(id, base64Text(readLocalFile(dialog.LocalFile())));
    }
    return id;
}

void EditMedia(QWidget* parent, THVTID mediaID)
{
    const THVTMedia* record = HVTProxy() ? HVTProxy()->GetMedia(mediaID) : nullptr;
    if (!record)
        throw std::runtime_error(MediaDialogs::tr("Media #%1 does not exist").arg(mediaID).toStdString());
    // Copied, so the later type checks do not read a record that may be gone.
    const THVTMedia media = *record; // the record may go while the dialog is open
    TfrmAddMedia dialog(MediaDialogs::tr("Edit Media"), parent);
    dialog.SetMediaType(media.MediaType);
    // Streams edit their address. Every other type goes through the chart data field, with its
    // content decoded from base64 and then UTF-8.
    if (media.MediaType == mtStream) {
        dialog.SetFilename(media.MediaFile);
    } else {
        QString content;
        {
            TStatusGuard busy;
            content = QString::fromUtf8(QByteArray::fromBase64(HVT_GetMediaContent(mediaID).toLatin1()));
        }
        dialog.SetChartData(content);
    }
    if (ExecModal(dialog) != QDialog::Accepted)
        return;
    // Branches on the type read before the dialog, matching how the dialog was filled.
    if (media.MediaType == mtStream)
        HVT_SetMediaFile(mediaID, dialog.StreamAddress(), false);
    else
        HVT_SetMediaContent(mediaID, base64Text(dialog.GetChartData().toUtf8()));
}

void AddDashboard(QWidget* /*parent*/)
{
    const THVTID id = THVTID(HVT_CreateMedia(mtForm));
    HVT_SetName(id, QStringLiteral("Dashboard"));
    HVT_SetMediaFile(id, mediaFile(id, ".bin"), false);
    // Empty content, unlike AddMedia's new form text.
    HVT_SetMediaContent(id, QString());
    if (IMainInterface* main = MainInterface())
        main->CreateEditDashboard(id);
}

void EditDashboard(QWidget* parent, THVTID formID)
{
    // The designer is never fetched from the server: a program received over
    // the network is not written to disk and run. It runs when installed.
    const QString program = DashboardDesignerPath();
    if (!QFileInfo(program).isExecutable()) {
        MessageDlg(MediaDialogs::tr(
                       "The dashboard designer is not installed. To design dashboards, install it as %1 "
                       "(in the console's own folder).")
                       .arg(QDir::toNativeSeparators(program)),
                   TMsgDlgType::Information, QMessageBox::Ok, parent);
        return;
    }
    // Example: host "srv", port 3777 and form 7 give the arguments "/srv:3777" and "/form:7".
    const QStringList arguments{QStringLiteral("/%1:%2").arg(GetRPCHost()).arg(GetRPCPort()),
                                QStringLiteral("/form:%1").arg(formID)};
    // Started detached with "." as the working directory; a failed start throws with the program
    // path.
    if (!StartDetached(program, arguments, QStringLiteral(".")))
        throw std::runtime_error(MediaDialogs::tr("The dashboard designer %1 could not be started.")
                                     .arg(QDir::toNativeSeparators(program))
                                     .toStdString());
}
