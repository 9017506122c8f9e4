/*
 * Opens a media object in the way its kind needs. Streams and charts go to the EditMedia hook of
 * the main extensions. Form media whose file name holds ".bin" go to the dashboard editor.
 * Documents are downloaded into a private temporary file and passed to the file handler or the
 * desktop. Images are downloaded, decoded and shown in a modal preview. Any other kind, including
 * forms without ".bin", ends in the "Only images can be previewed" message. The busy guard covers
 * only the downloads, so it is released before any dialog opens.
 */
#include "tree/media_opener.h"

#include "core/hvt_soap_proxy.h"
#include "core/json_rpc.h"
#include "core/rpc_calls.h"
#include "tree/image_preview.h"
#include "viewkit/busy.h"
#include "viewkit/console_context.h"
#include "viewkit/main_extensions.h"
#include "viewkit/main_interface.h"
#include "viewkit/message_dlg.h"
#include "viewkit/platform.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryFile>
#include <QUrl>

#include <stdexcept>

namespace {

std::function<void(const QString&)>& openFileHandler()
{
    // A function-local static that is created on first use. It stays empty until
    // SetOpenFileHandler stores a handler, and then every later Open uses that handler.
    static std::function<void(const QString&)> handler;
    return handler;
}

} // namespace

void TMediaOpener::SetOpenFileHandler(std::function<void(const QString&)> handler)
{
    openFileHandler() = std::move(handler);
}

void TMediaOpener::Open(THVTID id, QWidget* parent)
{
    const THVTMedia* record = HVTProxy()->GetMedia(id);
    if (!record)
        return;
    const THVTMedia media = *record; // the record may go while a box is open
    const THVTMedia* m = &media;
    switch (m->MediaType) {
    case mtStream:
    case mtChart:
        // Without an EditMedia hook the user gets a message instead of an editor, and nothing is
        // raised.
        if (auto& edit = TMainExtensions::instance().EditMedia)
            edit(parent, id);
        else
            MessageDlg(tr("This function is not available in this build."), TMsgDlgType::Information,
                       QMessageBox::Ok, parent);
        return;
    case mtForm:
        // This is a substring test, so ".bin" anywhere in the file name sends the form to the
        // dashboard editor.
        if (m->MediaFile.contains(QStringLiteral(".bin"))) {
            if (IMainInterface* main = MainInterface())
                main->CreateEditDashboard(id);
            return;
        }
        break;
    case mtDocument: {
        QByteArray content;
        {
            TStatusGuard busy;
            content = QByteArray::fromBase64(HVT_GetMediaContent(id).toLatin1());
        }
        // A private file with a unique name (keeping the extension so the
        // desktop picks the right program); removed when the console ends.
        const QString suffix = QFileInfo(m->MediaFile).suffix();
        // Example: MediaFile "report.pdf" gives suffix "pdf" and a template ending
        // "halvetra-XXXXXX.pdf"; a name without a suffix gets no dot. Because the object is
        // parented to the application, the file outlives this call and is removed only when the
        // application deletes its children.
        auto* file = new QTemporaryFile(QDir::tempPath() + QStringLiteral("/halvetra-XXXXXX") +
                                            (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix),
                                        qApp);
        // The file object is freed before Fail raises, so no failed file stays attached to the
        // application.
        if (!file->open()) {
            const QString error = file->errorString();
            delete file;
            Fail(error);
        }
        file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file->write(content);
        // The file is closed before the path is handed on, so the written bytes are on disk. The
        // object lives on, so the name stays reserved.
        file->close();
        const QString path = file->fileName();
        if (openFileHandler())
            openFileHandler()(path);
        else
            OpenURL(QUrl::fromLocalFile(path).toString());
        return;
    }
    case mtImage: {
        QImage image;
        {
            TStatusGuard busy;
            if (!m->IsAvailable)
                Fail(tr("Cannot create preview if image file is not available!"));
            const QByteArray bytes = QByteArray::fromBase64(HVT_GetMediaContent(id).toLatin1());
            const QString ext = QFileInfo(m->MediaFile).suffix().toLower();
            // The extension is lowercased first, so "Photo.JPG" becomes "jpg" and maps to "JPG".
            // Any other extension, "jpeg" among them, maps to "BMP". The second load passes no
            // format, so Qt detects the format from the bytes.
            const char* format = ext == QLatin1String("jpg")   ? "JPG"
                                 : ext == QLatin1String("gif") ? "GIF"
                                 : ext == QLatin1String("png") ? "PNG"
                                                               : "BMP";
            if (!image.loadFromData(bytes, format) && !image.loadFromData(bytes))
                Fail(tr("The image could not be read."));
        }
        TfrmImagePreview preview(image, parent);
        ExecModal(preview);
        return;
    }
    default:
        break;
    }
    // Reached by form media without ".bin" and by any kind the switch does not name.
    MessageDlg(tr("Only images can be previewed"), TMsgDlgType::Information, QMessageBox::Ok, parent);
}
