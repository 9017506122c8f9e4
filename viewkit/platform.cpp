/*
 * Routes URL opening and detached process starts through replaceable handlers, falling back to
 * QDesktopServices and QProcess when none is set. On top of these it builds the desktop-entry
 * registration of the URL schemes, a warning that shows the address when no browser starts, module
 * lookup beside the program and fixed vendor addresses.
 */
#include "viewkit/platform.h"

#include "viewkit/message_dlg.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace {
// Empty by default; the getters return copies, so a caller can save a handler and install it again
// later.
TOpenURLHandler gOpenURL;
TStartDetachedHandler gStartDetached;

const char* const kDesktopFileName = "halvetra-console-url.desktop";
} // namespace

void SetOpenURLHandler(TOpenURLHandler handler)
{
    gOpenURL = std::move(handler);
}

void SetStartDetachedHandler(TStartDetachedHandler handler)
{
    gStartDetached = std::move(handler);
}

TOpenURLHandler OpenURLHandler()
{
    return gOpenURL;
}

TStartDetachedHandler StartDetachedHandler()
{
    return gStartDetached;
}

// A handler, once set, fully replaces QDesktopServices, and its result is returned as it is.
bool OpenURL(const QString& url)
{
    if (gOpenURL)
        return gOpenURL(url);
    return QDesktopServices::openUrl(QUrl(url));
}

bool StartDetached(const QString& program, const QStringList& arguments, const QString& workingDirectory)
{
    if (gStartDetached)
        return gStartDetached(program, arguments, workingDirectory);
    return QProcess::startDetached(program, arguments, workingDirectory);
}

QString URLSchemeDesktopEntry(const QString& programPath)
{
    // Inside a quoted Exec argument, backslash, double quote, backquote and
    // dollar need a backslash; the desktop file's own string escaping then
    // doubles every backslash.
    QString quoted;
    for (QChar c : programPath) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // Worked example: /opt/a$b becomes /opt/a\$b in the loop and /opt/a\\$b after this doubling,
    // as written to the file.
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    // A percent sign would start a field code.
    quoted.replace(QLatin1String("%"), QLatin1String("%%"));
    const QString name = QCoreApplication::translate("URLScheme", "Halvetra Console");
    // %u after /url is the desktop-entry field code for the opened URL, and the MimeType line
    // claims both scheme handlers for this entry.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=%1\n"
                          "Exec=\"%2\" /url %u\n"
                          "NoDisplay=true\n"
                          "Terminal=false\n"
                          "MimeType=x-scheme-handler/halvetra;x-scheme-handler/halvetras;\n")
        .arg(name, quoted);
}

QString RegisterURLSchemes(const QString& programPath)
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    // An empty result means failure: there is no writable applications directory, or it could not
    // be created.
    if (dir.isEmpty() || !QDir().mkpath(dir))
        return {};
    const QString path = dir + QLatin1Char('/') + QLatin1String(kDesktopFileName);
    const QByteArray text = URLSchemeDesktopEntry(programPath).toUtf8();
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == text)
        return path; // unchanged since the last start: nothing to register
    existing.close();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the previous entry in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(text);
    if (!file.commit())
        return {};
    // Without xdg-mime the file is still written and its path returned, but no default handler is
    // set.
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (!xdgMime.isEmpty()) {
        // Each scheme gets its own detached xdg-mime call, and this function neither waits for nor
        // checks the calls.
        for (const char* scheme : {"x-scheme-handler/halvetra", "x-scheme-handler/halvetras"})
            StartDetached(
                xdgMime, {QStringLiteral("default"), QLatin1String(kDesktopFileName), QLatin1String(scheme)});
    }
    return path;
}

// Returns false only after showing a warning that contains the address.
bool OpenURLOrTell(const QString& url)
{
    if (OpenURL(url))
        return true;
    MessageDlg(QCoreApplication::translate("Platform", "No web browser could be started. Open this address "
                                                       "yourself:\n%1")
                   .arg(url),
               TMsgDlgType::Warning);
    return false;
}

QString VendorDocumentationURL()
{
    return QStringLiteral("https://www.halvetra.com/docs/");
}

QString VendorForumURL()
{
    return QStringLiteral("https://community.halvetra.com/");
}

QString VendorPrivacyURL()
{
    return QStringLiteral("https://www.halvetra.com/privacy/");
}

QString VendorHomeURL()
{
    return QStringLiteral("https://www.halvetra.com/");
}

QString ProgramModulePath(const QString& fileName)
{
    const QString dir = QCoreApplication::applicationDirPath();
    // Tries the program directory first, then the HVT_MODULE_DIR folder one level up; the first
    // existing file wins, returned as a canonical path with symlinks resolved.
    for (const QString& path :
         {dir + QLatin1Char('/') + fileName, dir + QStringLiteral("/../" HVT_MODULE_DIR "/") + fileName}) {
        if (QFileInfo(path).isFile())
            return QFileInfo(path).canonicalFilePath();
    }
    return {};
}

void* ProgramModuleSymbol(const char* fileName, const char* symbol)
{
    const QString path = ProgramModulePath(QString::fromUtf8(fileName));
    if (path.isEmpty()) {
        qWarning("The module %s was not found beside the program", fileName);
        return nullptr;
    }
    QLibrary module(path);
    // PreventUnloadHint keeps the library loaded after the local QLibrary is destroyed, so the
    // returned pointer stays callable.
    module.setLoadHints(QLibrary::PreventUnloadHint);
    const QFunctionPointer entry = module.resolve(symbol);
    // A missing file and a missing symbol both return null, each with its own warning.
    if (!entry)
        qWarning("The module %s could not be loaded: %s", fileName, qPrintable(module.errorString()));
    return reinterpret_cast<void*>(entry);
}

QString DashboardDesignerPath()
{
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("hvt_dashboard.exe");
#else
    const QString name = QStringLiteral("hvt_dashboard");
#endif
    // Only builds the path beside the program; whether the file exists is not checked.
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}
