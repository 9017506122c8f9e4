// What the console asks of the desktop: open an address in the system
// browser, start another program, register the URL schemes. Tests replace
// the first two so that nothing leaves the test process.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Opens the address with its default handler (the system browser); false
// when no handler could be started.
bool OpenURL(const QString& url);
// OpenURL for a user's click: when no browser starts, a box says so and
// shows the address so that it can be opened by hand. Returns OpenURL's result.
bool OpenURLOrTell(const QString& url);
// Starts a program without waiting for it; false when it could not start.
bool StartDetached(const QString& program, const QStringList& arguments,
                   const QString& workingDirectory = {});

// A module of this program (a shared object loaded when a feature is first
// used, so that its libraries are not loaded at every start): beside the
// program (the build tree) or in the program's library folder (installed).
// Empty when it is in neither.
QString ProgramModulePath(const QString& fileName);
// The entry point `symbol` of the module `fileName`, loaded once and never
// unloaded (its objects live on); null, with a warning that says why, when
// the module is missing or broken.
void* ProgramModuleSymbol(const char* fileName, const char* symbol);

// The dashboard designer, a program of its own that must be installed beside
// the console (in the program's folder).
QString DashboardDesignerPath();

using TOpenURLHandler = std::function<bool(const QString& url)>;
using TStartDetachedHandler = std::function<bool(const QString& program, const QStringList& arguments,
                                                 const QString& workingDirectory)>;
// Empty handlers restore the real behaviour.
void SetOpenURLHandler(TOpenURLHandler handler);
void SetStartDetachedHandler(TStartDetachedHandler handler);
TOpenURLHandler OpenURLHandler();
TStartDetachedHandler StartDetachedHandler();

// Registers "halvetra" and "halvetras" links with this program: a desktop
// entry in the user's applications folder, made the default handler of both
// schemes with xdg-mime. Errors are ignored. Returns the desktop entry path
// when it was written (for tests), else empty.
QString RegisterURLSchemes(const QString& programPath);
// The desktop entry text for a program path (Exec line quoted as the
// desktop entry rules want).
QString URLSchemeDesktopEntry(const QString& programPath);

// The vendor's addresses shown or opened by the console.
QString VendorDocumentationURL();
QString VendorForumURL();
QString VendorPrivacyURL();
QString VendorHomeURL();
