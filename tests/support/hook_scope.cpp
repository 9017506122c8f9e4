/*
 * Saves each process-wide hook in TSaved when constructed, replaces it with a test value, and puts
 * it back in the destructor in reverse order of capture. Undo steps registered through Set, Assign
 * and Defer run first, newest first. The URL and program-start hooks only append to OpenedURLs and
 * Started and report success. QSettings' user scope points at this scope's own temporary folder.
 */
#include "tests/support/hook_scope.h"

#include "viewkit/busy.h"
#include "viewkit/console_context.h"
#include "viewkit/main_extensions.h"
#include "viewkit/main_interface.h"
#include "viewkit/message_dlg.h"
#include "viewkit/platform.h"
#include "viewkit/view_registry.h"

#include <QSettings>
#include <QStandardPaths>

struct THookScope::TSaved
{
    bool Unattended = false;
    TOpenURLHandler OpenURL;
    TStartDetachedHandler StartDetached;
    THVTSOAPProxy* Proxy = nullptr;
    IMainInterface* Main = nullptr;
    TCoreModuleIDs CoreModules;
    QStringList Arguments;
    TfrmSOAPLoading* Indicator = nullptr;
    std::vector<TView> Views;
    TMainExtensions Extensions;
};

namespace {

void setSettingsPath(const QString& path)
{
    // Both formats are redirected, so native and INI settings alike land in the scope's folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path);
}

} // namespace

THookScope::THookScope() : fSaved(std::make_unique<TSaved>())
{
    TSaved& s = *fSaved;
    s.Unattended = TDialogScript::Unattended();
    TDialogScript::Reset();
    TDialogScript::SetUnattended(true);

    s.OpenURL = OpenURLHandler();
    s.StartDetached = StartDetachedHandler();
    // The handlers capture this and stay installed only until the destructor puts the saved ones
    // back.
    SetOpenURLHandler([this](const QString& url) {
        OpenedURLs << url;
        return true;
    });
    SetStartDetachedHandler([this](const QString& program, const QStringList& arguments, const QString&) {
        Started << (QStringList{program} + arguments);
        return true;
    });

    s.Proxy = HVTProxy();
    s.Main = MainInterface();
    s.CoreModules = CoreModuleIDs();
    s.Arguments = ProgramArguments();
    s.Indicator = StatusIndicator();
    SetHVTProxy(nullptr);
    SetMainInterface(nullptr);
    SetCoreModuleIDs({});
    SetProgramArguments({});
    SetStatusIndicator(nullptr);

    s.Views = TViewHandler::instance().Views();
    TViewHandler::instance().clear();
    s.Extensions = TMainExtensions::instance();
    TMainExtensions::instance() = TMainExtensions();

    setSettingsPath(fSettings.path());
}

THookScope::~THookScope()
{
    // Deferred steps and Set/Assign undos run before the kit's hooks are restored, latest first.
    for (auto it = fUndo.rbegin(); it != fUndo.rend(); ++it)
        (*it)();
    TSaved& s = *fSaved;
    // The path in force before the scope was not saved. It is set to the standard writable config
    // location instead.
    setSettingsPath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    TMainExtensions::instance() = s.Extensions;
    TViewHandler::instance().clear();
    for (const TView& v : s.Views)
        TViewHandler::instance().AddView(v);
    SetStatusIndicator(s.Indicator);
    SetProgramArguments(s.Arguments);
    SetCoreModuleIDs(s.CoreModules);
    SetMainInterface(s.Main);
    SetHVTProxy(s.Proxy);
    SetStartDetachedHandler(s.StartDetached);
    SetOpenURLHandler(s.OpenURL);
    TDialogScript::Reset();
    TDialogScript::SetUnattended(s.Unattended);
}

void THookScope::Defer(std::function<void()> undo)
{
    fUndo.push_back(std::move(undo));
}
