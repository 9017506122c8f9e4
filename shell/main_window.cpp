/*
 * Implements the console's main window: a QMainWindow without central widget whose views live in
 * TViewContainer docks. showEvent waits until the window and busy indicator are exposed; StartUp
 * then connects (taking over the head start's worker when there is one), hooks the proxy's change
 * and died callbacks, finds the core module instances and opens the saved or default views.
 * fContainers, fActivation and FCreatedViews are the shared state: open docks, activation order
 * for ActiveContainer, and views receiving mirror messages in MessageSink. IMainInterface calls
 * dispatch to TMainExtensions slots; closeEvent saves the layout and detaches from the mirror.
 */
#include "shell/main_window.h"

#include "core/hvt_soap_proxy.h"
#include "core/mirror_resync.h"
#include "core/rpc_calls.h"
#include "shell/add_view.h"
#include "shell/application.h"
#include "shell/command_palette.h"
#include "shell/connection_status_bar.h"
#include "shell/make_connection.h"
#include "shell/modified_objects.h"
#include "shell/server_connection.h"
#include "shell/stream_recovery_bar.h"
#include "shell/view_container.h"
#include "shell/view_website.h"
#include "viewkit/busy.h"
#include "viewkit/console_context.h"
#include "viewkit/main_extensions.h"
#include "viewkit/message_dlg.h"
#include "viewkit/platform.h"
#include "viewkit/soap_loading.h"
#include "viewkit/theme.h"
#include "viewkit/theme_icon.h"
#include "viewkit/view_interfaces.h"
#include "viewkit/view_registry.h"

#include <QAction>
#include <QApplication>
#include <QChildEvent>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QTabBar>
#include <QThread>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>
#include <memory>
#include <utility>

namespace {

// Module GUIDs of the four core modules whose first active instance the
// other views need.
const char* const kArchiveControl = "{43192F0B-135B-4CE7-A0A7-1475603F3060}";
const char* const kUtilsControl = "{B69010EA-96D5-46DF-B885-24821B8C8DBD}";
const char* const kSkinControl = "{E8C1043A-E2C2-4CC8-88DC-CBF02D45E15E}";
const char* const kNotificationControl = "{D4B231D6-8141-4B9E-9B32-82DA3AEEAB78}";
// Compared with an instance's InstanceStatus in findCoreModules; an instance with any other status
// is not taken.
constexpr int kInstanceActive = 102;

// The saved layout: which views were open (by kind id), the names of their
// docks and the window's dock state, in the per-user store. The version
// changes when the dock arrangement would no longer restore sensibly.
constexpr int kLayoutVersion = 1;
// The group under which SaveLayout writes the view array, Active, State and Geometry, and which
// ForgetLayout removes as a whole.
const QString kLayoutGroup = QStringLiteral("Layout");

// A new settings object for each call, in the native per-user store under the organisation name;
// callers keep it only for one read or write.
std::unique_ptr<QSettings> consoleSettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Halvetra"));
}

// Start-up measurement (HVT_STARTUP_REPORT set): reports on standard output
// when the first view docked after the mirror loaded is painted (the view or
// any of its children, whichever the paint reaches first).
class TFirstPaintProbe : public QObject
{
public:
    // Filters the view and each child that exists now; children added later are not watched.
    TFirstPaintProbe(QWidget* view, QObject* parent) : QObject(parent)
    {
        fWatched << view;
        for (QWidget* child : view->findChildren<QWidget*>())
            fWatched << child;
        for (const auto& w : fWatched)
            w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // fDone makes the report happen once, even when several watched widgets paint in the same
        // round.
        if (event->type() == QEvent::Paint && !fDone) {
            fDone = true;
            // QPointer entries turn null when a watched widget was deleted, so only live ones are
            // unhooked.
            for (const auto& w : fWatched)
                if (w)
                    w->removeEventFilter(this);
            StartupMark("first-paint");
            // With HVT_STARTUP_EXIT set the program quits after the first paint, queued so the
            // current event finishes first.
            if (qEnvironmentVariableIsSet("HVT_STARTUP_EXIT"))
                QMetaObject::invokeMethod(
                    qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
            deleteLater();
        }
        // Always false: the paint goes on normally.
        return false;
    }

private:
    QList<QPointer<QWidget>> fWatched;
    bool fDone = false;
};

// Runs `then` once (on the next turn of the event loop, within `context`)
// when `window` reports being exposed, or after `limitMs` without that.
class TExposeWaiter : public QObject
{
public:
    // Parented to context, so it is deleted with it; the time-limit timer is parented to this
    // waiter and dies with it.
    TExposeWaiter(QWindow* window, QObject* context, std::function<void()> then, int limitMs)
        : QObject(context), fWindow(window), fThen(std::move(then))
    {
        window->installEventFilter(this);
        QTimer::singleShot(limitMs, this, [this] { finish(); });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Expose events also arrive when a window stops being visible, so isExposed is checked as
        // well.
        if (event->type() == QEvent::Expose && fWindow && fWindow->isExposed())
            finish();
        return false;
    }

private:
    void finish()
    {
        // The first finish empties fThen, so a later expose or the timer does nothing.
        if (!fThen)
            return;
        if (fWindow)
            fWindow->removeEventFilter(this);
        // Deferred with parent() as context: if the context is destroyed before the next turn,
        // then never runs.
        QTimer::singleShot(0, parent(), std::exchange(fThen, {}));
        deleteLater();
    }

    QPointer<QWindow> fWindow;
    std::function<void()> fThen;
};

class TBanner : public QLabel
{
public:
    using QLabel::QLabel;
    std::function<void()> onClick;

protected:
    // The base handler runs first; onClick fires on every press, and an unset onClick leaves a
    // plain label.
    void mousePressEvent(QMouseEvent* event) override
    {
        QLabel::mousePressEvent(event);
        if (onClick)
            onClick();
    }
};

} // namespace

TfrmMain::TfrmMain(const QStringList& arguments, QWidget* parent) : QMainWindow(parent), fArguments(arguments)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(tr("Halvetra Management Console"));
    setWindowIcon(HVTIcon(QStringLiteral("network-server")));
    // Stored before anything below asks HasSwitch, such as the /record check.
    SetProgramArguments(arguments);

    // Any failure of the registration is of no concern to the user.
    Guarded([] { RegisterURLSchemes(QCoreApplication::applicationFilePath()); });

    // The loading indicator becomes the program-wide status indicator; core module IDs are zero
    // until afterConnect fills them.
    frmLoading = new TfrmSOAPLoading(this);
    SetStatusIndicator(frmLoading);
    SetCoreModuleIDs({});

    // The docking area is the whole client area: no central widget.
    setDockOptions(QMainWindow::AllowTabbedDocks | QMainWindow::AllowNestedDocks |
                   QMainWindow::AnimatedDocks | QMainWindow::GroupedDragging);
    setTabPosition(Qt::AllDockWidgetAreas, QTabWidget::North);
    setDocumentMode(true);

    auto* top = new QWidget(this);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    mnuMain = new QMenuBar(top);
    topLayout->addWidget(mnuMain);
    // Hidden until ShowSnapshotReaderDied shows it; a click offers to restart the console.
    auto* banner = new TBanner(top);
    banner->setObjectName(QStringLiteral("pSnapshotReaderDied"));
    banner->setText(tr("Connection to the Halvetra server has been lost. You need to restart the management "
                       "console to receive updates. Click here to restart."));
    banner->setWordWrap(true);
    banner->setAlignment(Qt::AlignCenter);
    banner->setCursor(Qt::PointingHandCursor);
    banner->setStyleSheet(QStringLiteral("QLabel { background: #c62828; color: white; font-weight: bold; "
                                         "padding: 8px; }"));
    banner->onClick = [this] { Guarded([this] { SnapshotReaderDiedClicked(); }, this); };
    banner->hide();
    topLayout->addWidget(banner);
    pSnapshotReaderDied = banner;
    // The menu bar and the banner share one vertical box set as menu widget, so attachRecovery can
    // insert the recovery bar right below the banner.
    setMenuWidget(top);
    buildMenu();

    // Started in afterConnect; each second CheckEmptyArea opens the Add View dialog when no view
    // is left.
    tmrEmptyArea = new QTimer(this);
    tmrEmptyArea->setInterval(1000);
    connect(tmrEmptyArea, &QTimer::timeout, this, [this] { Guarded([this] { CheckEmptyArea(); }, this); });

    // A tab switch in a group counts as an activation and may change which tabs need icons or
    // tooltips.
    connect(this, &QMainWindow::tabifiedDockWidgetActivated, this, [this](QDockWidget* dock) {
        if (auto* c = qobject_cast<TViewContainer*>(dock))
            noteActive(c);
        scheduleTabBarUpdate();
    });
    // Focus moving into any widget of a container marks that container active; the walk stops at
    // the nearest container up the parent chain.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        for (QWidget* w = now; w; w = w->parentWidget())
            if (auto* c = qobject_cast<TViewContainer*>(w)) {
                noteActive(c);
                break;
            }
    });
    // An application-wide filter, so eventFilter also sees keys and tooltips in floating docks,
    // which are windows of their own.
    qApp->installEventFilter(this);

    // /record fixes 1280x720. Otherwise the saved geometry, and without one the primary screen's
    // available size capped at 1400x900: an area of 1920x1040 gives 1400x900, one of 1280x700
    // stays 1280x700.
    if (HasSwitch(QStringLiteral("/record")))
        resize(1280, 720);
    else if (!restoreGeometry(
                 consoleSettings()->value(kLayoutGroup + QStringLiteral("/Geometry")).toByteArray()))
        if (QScreen* screen = QGuiApplication::primaryScreen())
            resize(screen->availableSize().boundedTo(QSize(1400, 900)));
    // Registered last, once the window is fully built.
    SetMainInterface(this);
}

TfrmMain::~TfrmMain()
{
    // Views prepared during loading but never docked are deleted first.
    dropPreparedViews();
    qApp->removeEventFilter(this);
    // The proxy's callbacks capture this and must not be called after it is gone.
    detachFromMirror();
    // Only unregisters itself, leaving another registered main interface or status indicator in
    // place.
    if (MainInterface() == this)
        SetMainInterface(nullptr);
    if (StatusIndicator() == frmLoading)
        SetStatusIndicator(nullptr);
    // The containers go with the window; none of them may report back.
    for (auto& c : fContainers)
        if (c)
            c->disconnect(this);
}

void TfrmMain::buildMenu()
{
    QMenu* console = mnuMain->addMenu(tr("&Console"));
    QAction* addView = console->addAction(HVTIcon(QStringLiteral("list-add")), tr("&Add View..."));
    addView->setObjectName(QStringLiteral("actAddView"));
    // Views need the mirror: nothing to add before the connection.
    addView->setEnabled(false);
    addView->setShortcut(QKeySequence(tr("Ctrl+Shift+N")));
    connect(addView, &QAction::triggered, this, [this] { Guarded([this] { CreateAddView(); }, this); });
    QAction* palette = console->addAction(HVTIcon(QStringLiteral("edit-find")), tr("Command &Palette..."));
    palette->setObjectName(QStringLiteral("actCommandPalette"));
    palette->setEnabled(false); // it searches the mirror
    palette->setShortcut(QKeySequence(tr("Ctrl+K")));
    // Floating views are windows of their own; a modal dialog still blocks it.
    palette->setShortcutContext(Qt::ApplicationShortcut);
    connect(palette, &QAction::triggered, this, [this] { Guarded([this] { ShowCommandPalette(); }, this); });
    // Docks all views into one group and forgets the saved layout.
    QAction* reset = console->addAction(tr("&Reset layout"));
    reset->setObjectName(QStringLiteral("actResetLayout"));
    connect(reset, &QAction::triggered, this, [this] { Guarded([this] { ResetLayout(); }, this); });
    AddThemeMenu(console);
    console->addSeparator();
    QAction* quit = console->addAction(HVTIcon(QStringLiteral("process-stop")), tr("&Quit"));
    quit->setShortcut(QKeySequence::Quit);
    // Quit goes through close, so closeEvent's unsaved-changes question and the layout save run.
    connect(quit, &QAction::triggered, this, &QWidget::close);
}

// ---------------------------------------------------------------- start-up

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // fStartScheduled keeps later show events, such as after minimising, from scheduling a second
    // start; StartUp checks fStarted too.
    if (!fStarted && !fStartScheduled) {
        fStartScheduled = true;
        // The connection blocks the event loop: first let the window and the
        // busy indicator reach the screen, so both are painted meanwhile.
        whenExposed(this, [this] {
            // ShowStatus comes before the second wait so the indicator is shown and exposed before
            // StartUp blocks the event loop; HideStatus pairs with it after StartUp returns or
            // fails.
            ShowStatus();
            whenExposed(frmLoading, [this] {
                Guarded([this] { StartUp(); }, this);
                HideStatus();
            });
        });
    }
}

void TfrmMain::whenExposed(QWidget* widget, std::function<void()> then, int attempt)
{
    QWindow* window = widget->windowHandle();
    // After 50 attempts the work runs anyway, so a window that never reports being exposed cannot
    // stall start-up.
    if ((window && window->isExposed()) || attempt >= 50) {
        // Always deferred to the next event-loop turn, even when the window is exposed already.
        QTimer::singleShot(0, this, std::move(then));
        return;
    }
    if (window) {
        // Goes on at the expose event itself: looking again every 20 ms cost
        // up to 20 ms for each of the two windows before the connection.
        new TExposeWaiter(window, this, std::move(then), 20 * (50 - attempt));
        return;
    }
    // No native window yet: look again in 20 ms, counting the attempt.
    QTimer::singleShot(20, this, [this, widget, then = std::move(then), attempt]() mutable {
        whenExposed(widget, std::move(then), attempt + 1);
    });
}

void TfrmMain::SetHeadStart(std::unique_ptr<TConnectionHeadStart> headStart)
{
    fHeadStart = std::move(headStart);
    // Only a started worker gets WhileLoading, which builds the default views on the main thread
    // while the worker loads.
    if (fHeadStart && fHeadStart->Started())
        fHeadStart->WhileLoading = [this] { prepareStartViews(); };
}

void TfrmMain::StartUp()
{
    THVTSOAPProxy* proxy = HVTProxy();
    // The head start's worker may have loaded the mirror already.
    if (fStarted || !proxy || (proxy->ObjectsLoaded() && !(fHeadStart && fHeadStart->Started())))
        return;
    fStarted = true;
    // Set before connecting so changes arriving during the load already reach MessageSink.
    proxy->OnSnapshotChanges = [this](const THVTMessage& msg) { MessageSink(msg); };
    // false means termination was requested, so nothing after the connection runs.
    if (!connectToServer())
        return;
    afterConnect();
}

namespace {

// Proxy settings and certificate trust keep the record's defaults; everything else comes from the
// stored entry.
TServerConnection connectionFor(const TStoredServer& entry)
{
    TServerConnection c;
    c.Name = entry.Name;
    c.Host = entry.Host;
    c.Port = entry.Port;
    c.UseSSL = entry.UseSSL;
    c.Username = entry.Username;
    c.Password = entry.Password;
    c.PinnedCertificate = entry.Certificate;
    return c;
}

} // namespace

// Picks the first attempt from the head start, the command line or the stored-server chooser, then
// alternates MakeConnection and the chooser until one connection succeeds. Returns false after
// requesting termination when the user cancels, no chooser exists or the update question ended the
// program.
bool TfrmMain::connectToServer()
{
    auto& services = TConnectionServices::instance();
    TServerConnection connection;
    std::optional<TStoredServer> entry;
    QString error;
    // Whether connection holds an attempt to make; false after a command
    // line that names no usable server.
    bool attempt = false;
    // Used for the first attempt only.
    TConnectionHeadStart* headStart = fHeadStart.get();
    if (headStart) {
        connection = headStart->Connection();
        entry = headStart->Entry();
        attempt = true;
    } else if (CommandLineServer(fArguments, connection, entry, error)) {
        attempt = true;
    } else if (!error.isEmpty()) {
        // A malformed command line shows its error and falls through to the chooser with attempt
        // still false.
        ShowErrorText(error, this);
    } else {
        // No server given: pick one of the stored servers (discovery is
        // never started from here).
        if (!services.ChooseServer) {
            MessageDlg(
                tr("No server was given on the command line. Start the console with the server's address, "
                   "for example: halvetra-console /127.0.0.1:3777"),
                TMsgDlgType::Information, QMessageBox::Ok, this);
            RequestTermination();
            return false;
        }
        entry = services.ChooseServer(this, nullptr, -1);
        if (!entry) {
            RequestTermination();
            return false;
        }
        connection = connectionFor(*entry);
        attempt = true;
    }

    // A window without a connection has nothing to show: after a failed or
    // cancelled attempt the user connects elsewhere or quits.
    for (;;) {
        if (attempt) {
            bool connected = false;
            // std::exchange hands the head start to the first MakeConnection only; every later
            // attempt gets null and connects from scratch.
            Guarded([&] { connected = MakeConnection(connection, this, std::exchange(headStart, nullptr)); },
                    this);
            if (connected)
                break;
            // Views built while the failed load ran belong to it and are discarded.
            dropPreparedViews();
            // The user already chose to end (the console update question).
            if (TerminationRequested())
                return false;
        }
        std::optional<TStoredServer> next;
        // Nothing is loading while the user chooses.
        const bool busy = frmLoading->isVisible();
        frmLoading->hide();
        if (services.ChooseServer)
            Guarded([&] { next = services.ChooseServer(this, &connection, entry ? entry->Index : -1); },
                    this);
        if (busy && next && frmLoading->Counter() > 0)
            frmLoading->show();
        // A cancelled choice, or no chooser at all, ends the program.
        if (!next) {
            RequestTermination();
            return false;
        }
        entry = next;
        connection = connectionFor(*entry);
        attempt = true;
    }
    fConnected = true;
    if (QAction* addView = findChild<QAction*>(QStringLiteral("actAddView")))
        addView->setEnabled(true);
    if (QAction* palette = findChild<QAction*>(QStringLiteral("actCommandPalette")))
        palette->setEnabled(true);

    // Credentials count as changed when some were used and there is no stored entry or its
    // username or password differs: a stored "admin" whose login succeeded with a new password
    // gives true.
    const bool credentials = !connection.Username.isEmpty() || !connection.Password.isEmpty();
    const bool changedCredentials = credentials && (!entry || entry->Username != connection.Username ||
                                                    entry->Password != connection.Password);
    // Stored only for changed credentials or a newly trusted certificate, and only when a
    // RememberServer service exists; index -1 without a stored entry.
    if ((changedCredentials || connection.CertificateTrusted) && services.RememberServer)
        Guarded(
            [&] {
                services.RememberServer(entry ? entry->Index : -1, connection, changedCredentials,
                                        connection.CertificateTrusted);
            },
            this);

    // The stored entry's name titles the window; without one, or with an empty name, the host.
    fServerTitle = entry && !entry->Name.isEmpty() ? entry->Name : connection.Host;
    setWindowTitle(tr("Halvetra Management Console") + QStringLiteral(" [") + fServerTitle +
                   QLatin1Char(']'));
    return true;
}

void TfrmMain::afterConnect()
{
    THVTSOAPProxy* proxy = HVTProxy();
    // The died callback may come from the reader's thread, so the banner is shown through a queued
    // call on this window's thread.
    proxy->OnSnapshotChangesDied = [this](THVTSOAPProxy*) {
        if (QThread::currentThread() == thread())
            ShowSnapshotReaderDied();
        else
            QMetaObject::invokeMethod(
                this, [this] { ShowSnapshotReaderDied(); }, Qt::QueuedConnection);
    };
    attachRecovery();
    // Before the views open, so they can read CoreModuleIDs while being built.
    findCoreModules();
    const bool report = qEnvironmentVariableIsSet("HVT_STARTUP_REPORT");
    if (report)
        StartupMark("mirror-loaded", QStringLiteral("(%1 objects)").arg(proxy->ObjectList.size()));
    // A restored layout has its own active view, so only a default start activates the first
    // container.
    const bool restored = openStartViews();
    if (report && !Containers().isEmpty())
        new TFirstPaintProbe(Containers().first()->View(), this);
    // /locationview activates an open logical tree view or adds one, whatever was restored.
    if (HasSwitch(QStringLiteral("/locationview")))
        CreateLocationView(tvLogical);
    else if (const QList<TViewContainer*> all = Containers(); !restored && !all.isEmpty())
        activateContainer(all.first());
    // Any prepared view that openRegisteredView did not take, for instance because its kind failed
    // to dock, is deleted.
    dropPreparedViews();
    tmrEmptyArea->start();
}

void TfrmMain::findCoreModules()
{
    THVTSOAPProxy* proxy = HVTProxy();
    // Only the first listed instance of a module counts: when it is missing or not active the ID
    // is 0, even if a later instance would qualify.
    auto first = [proxy](const char* guid) -> THVTID {
        const TInstanceIDs ids = proxy->GetInstanceListByModuleID(QLatin1String(guid));
        if (ids.empty())
            return 0;
        const THVTInstance* instance = proxy->GetInstance(ids.front());
        return instance && instance->InstanceStatus == kInstanceActive ? ids.front() : 0;
    };
    FArchiveControlID = first(kArchiveControl);
    FUtilsControlID = first(kUtilsControl);
    FSkinControlID = first(kSkinControl);
    FNotificationControlID = first(kNotificationControl);
    SetCoreModuleIDs({FArchiveControlID, FUtilsControlID, FSkinControlID, FNotificationControlID});
}

// Opens a registered kind by id, reusing a view prepared during loading, applying a saved tree
// kind to location views and docking into dockName when that name is free; returns null for an
// unknown kind or a null view.
TViewContainer* TfrmMain::openRegisteredView(const QString& id, const QString& dockName, int treeView)
{
    const TView* kind = TViewHandler::instance().FindById(id);
    if (!kind || !kind->ViewClass)
        return nullptr;
    QWidget* view = nullptr;
    // The first prepared view of that id is taken out of the list, so each is docked at most once;
    // entries whose view was deleted are skipped.
    for (qsizetype i = 0; i < fPreparedViews.size() && !view; ++i)
        if (fPreparedViews[i].first == id && fPreparedViews[i].second)
            view = fPreparedViews.takeAt(i).second;
    if (!view)
        view = kind->ViewClass();
    if (!view)
        return nullptr;
    // Only 0 to 2 (tvLogical to tvList) are applied; the -1 RestoreLayout reads when none was
    // saved leaves the view's own choice.
    if (auto* location = dynamic_cast<ILocationView*>(view);
        location && treeView >= tvLogical && treeView <= tvList)
        location->SetTreeView(TTreeView(treeView));
    TViewContainer* container = dockView(view, false, dockName);
    // A non-empty id marks the container as reopenable for SaveLayout.
    container->SetViewId(kind->Id);
    return container;
}

void TfrmMain::prepareStartViews()
{
    // The welcome and message views read neither the mirror nor the server
    // when they are made, so they can be made while the load runs; they are
    // docked (and seen) only after it, as before.
    if (consoleSettings()->value(kLayoutGroup + QStringLiteral("/Views/size"), 0).toInt() > 0)
        return;
    for (const QString& id : {QString(kViewWelcome), QString(kViewMessages)}) {
        const TView* kind = TViewHandler::instance().FindById(id);
        if (kind && kind->ViewClass)
            if (QWidget* view = kind->ViewClass()) {
                // Styling the widgets and measuring the layout is done now,
                // while the main thread waits for the load, instead of when
                // the views are docked after it.
                view->ensurePolished();
                for (QWidget* child : view->findChildren<QWidget*>())
                    child->ensurePolished();
                (void)view->sizeHint();
                // Kept through a guarded pointer, so a view deleted meanwhile shows up as null.
                fPreparedViews.append({id, view});
            }
    }
}

void TfrmMain::dropPreparedViews()
{
    // The list is swapped out first, so the deletes cannot touch it; already deleted views yield
    // null, which delete ignores.
    for (auto& prepared : std::exchange(fPreparedViews, {}))
        delete prepared.second.data();
}

bool TfrmMain::openStartViews()
{
    bool restored = false;
    // A restore that throws counts as not restored and falls back to the welcome and message
    // views.
    Guarded([&] { restored = RestoreLayout(); }, this);
    if (restored)
        return true;
    Guarded([this] { openRegisteredView(kViewWelcome); }, this);
    Guarded([this] { openRegisteredView(kViewMessages); }, this);
    return false;
}

// ---------------------------------------------------------------- saved layout

void TfrmMain::SaveLayout()
{
    const std::unique_ptr<QSettings> settings = consoleSettings();
    settings->beginGroup(kLayoutGroup);
    // The old array is removed first, so a shorter list leaves no stale entries behind.
    settings->remove(QStringLiteral("Views"));
    settings->beginWriteArray(QStringLiteral("Views"));
    const TViewContainer* current = ActiveContainer();
    int index = 0;
    int active = -1;
    for (TViewContainer* c : Containers()) {
        // Views about one object are not reopened: the object may be gone.
        if (c->ViewId().isEmpty())
            continue;
        settings->setArrayIndex(index);
        settings->setValue(QStringLiteral("Id"), c->ViewId());
        settings->setValue(QStringLiteral("Dock"), c->objectName());
        if (auto* location = dynamic_cast<ILocationView*>(c->View()))
            settings->setValue(QStringLiteral("TreeView"), int(location->GetTreeView()));
        // Active is an index into the written array, not into Containers, because skipped views
        // take no index: for [object view, welcome, messages] with messages active, Active is 1.
        if (c == current)
            active = index;
        ++index;
    }
    settings->endArray();
    settings->setValue(QStringLiteral("Active"), active);
    // The state is tagged with kLayoutVersion; restoreState rejects a state saved under another
    // version.
    settings->setValue(QStringLiteral("State"), saveState(kLayoutVersion));
    settings->setValue(QStringLiteral("Geometry"), saveGeometry());
    settings->endGroup();
}

bool TfrmMain::RestoreLayout()
{
    struct TSavedView
    {
        QString Id;
        QString Dock;
        int TreeView;
    };
    std::vector<TSavedView> saved;
    const std::unique_ptr<QSettings> settings = consoleSettings();
    settings->beginGroup(kLayoutGroup);
    const int count = settings->beginReadArray(QStringLiteral("Views"));
    for (int i = 0; i < count; ++i) {
        settings->setArrayIndex(i);
        // A missing TreeView reads as -1.
        saved.push_back({settings->value(QStringLiteral("Id")).toString(),
                         settings->value(QStringLiteral("Dock")).toString(),
                         settings->value(QStringLiteral("TreeView"), -1).toInt()});
    }
    settings->endArray();
    const QByteArray state = settings->value(QStringLiteral("State")).toByteArray();
    const int active = settings->value(QStringLiteral("Active"), -1).toInt();
    settings->endGroup();

    // Kinds this build does not register (a "/debug"-only view, say) are
    // left out; nothing restorable means the default views.
    TViewContainer* first = nullptr;
    TViewContainer* activeContainer = nullptr;
    for (size_t i = 0; i < saved.size(); ++i) {
        TViewContainer* container = nullptr;
        // Each kind is opened in its own Guarded call, so one that fails or is unregistered is
        // skipped alone.
        Guarded([&] { container = openRegisteredView(saved[i].Id, saved[i].Dock, saved[i].TreeView); }, this);
        if (!container)
            continue;
        if (!first)
            first = container;
        // Active is matched against the index in the saved array, which is the same index
        // SaveLayout wrote.
        if (int(i) == active)
            activeContainer = container;
    }
    if (!first)
        return false;
    // Applied after all containers exist, since restoreState finds docks by object name; that is
    // why the saved dock names are reused.
    if (!state.isEmpty())
        restoreState(state, kLayoutVersion);
    activateContainer(activeContainer ? activeContainer : first);
    scheduleTabBarUpdate();
    return true;
}

void TfrmMain::ForgetLayout()
{
    consoleSettings()->remove(kLayoutGroup);
}

// ---------------------------------------------------------------- docking

QString TfrmMain::uniqueObjectName(QWidget* view) const
{
    QString base = view->objectName();
    if (base.isEmpty())
        base = QString::fromLatin1(view->metaObject()->className());
    // Views about an object add its ID, so two views of one kind on different objects get
    // different names.
    if (auto* object = dynamic_cast<IObjectWindow*>(view)) {
        THVTID id = 0;
        Guarded([&] { id = object->GetObjectID(); });
        if (id)
            base += QLatin1Char('_') + QString::number(id);
    }
    base = QStringLiteral("dock_") + base;
    QString name = base;
    // A taken name gets a number: dock_TfrmX, then dock_TfrmX_2, dock_TfrmX_3 until one is free.
    for (int n = 2; findChild<TViewContainer*>(name, Qt::FindDirectChildrenOnly); ++n)
        name = base + QLatin1Char('_') + QString::number(n);
    return name;
}

TViewContainer* TfrmMain::DockView(QWidget* view, bool floating)
{
    return dockView(view, floating, QString());
}

TViewContainer* TfrmMain::dockView(QWidget* view, bool floating, const QString& dockName)
{
    QSize size = view->size();
    // A view never resized gets its size hint grown to at least 400x300 (a hint of 300x500 gives
    // 400x500); the size is used only for a floating container.
    if (!view->testAttribute(Qt::WA_Resized))
        size = view->sizeHint().expandedTo(QSize(400, 300));
    auto* container = new TViewContainer(view, this);
    // A saved layout names the dock it restores into.
    const bool nameFree =
        !dockName.isEmpty() && !findChild<TViewContainer*>(dockName, Qt::FindDirectChildrenOnly);
    container->setObjectName(nameFree ? dockName : uniqueObjectName(view));
    // Closing, caption, tooltip and position changes all feed the activation list or the tab bar
    // pass.
    connect(container, &TViewContainer::Closed, this, &TfrmMain::viewClosed);
    connect(container, &TViewContainer::CaptionChanged, this, &TfrmMain::captionChanged);
    connect(container, &TViewContainer::ToolTipChanged, this, [this] { scheduleTabBarUpdate(); });
    connect(container, &QDockWidget::topLevelChanged, this, [this] { scheduleTabBarUpdate(); });
    connect(container, &QDockWidget::dockLocationChanged, this, [this] { scheduleTabBarUpdate(); });
    fContainers.append(container);
    view->show();
    // From here on the view receives mirror messages in MessageSink.
    FCreatedViews.append(view);

    if (floating) {
        addDockWidget(Qt::LeftDockWidgetArea, container);
        container->setFloating(true);
        QRect r(QPoint(0, 0), size);
        // A floating view is centred on the main window.
        r.moveCenter(frameGeometry().center());
        container->setGeometry(r);
    } else {
        placeContainer(container);
    }
    container->show();
    activateContainer(container);
    scheduleTabBarUpdate();
    return container;
}

void TfrmMain::placeContainer(TViewContainer* container)
{
    // A new view becomes a tab in the group of the active view, or of the
    // first docked view; the very first one fills the docking area.
    TViewContainer* target = nullptr;
    TViewContainer* active = ActiveContainer();
    if (active && active != container && !active->isFloating())
        target = active;
    if (!target)
        for (TViewContainer* c : Containers())
            if (c != container && !c->isFloating() && !c->IsClosing()) {
                target = c;
                break;
            }
    if (!target) {
        addDockWidget(Qt::LeftDockWidgetArea, container);
        return;
    }
    addDockWidget(dockWidgetArea(target), container);
    tabifyDockWidget(target, container);
}

void TfrmMain::activateContainer(TViewContainer* container)
{
    if (!container)
        return;
    container->show();
    container->raise();
    // Only a floating dock is a window of its own that needs activateWindow.
    if (container->isFloating())
        container->activateWindow();
    if (QWidget* view = container->View())
        view->setFocus(Qt::OtherFocusReason);
    noteActive(container);
}

void TfrmMain::noteActive(TViewContainer* container)
{
    // Closing and unknown containers are ignored; moving to the end keeps each container once,
    // most recent last.
    if (!container || container->IsClosing() || !fContainers.contains(container))
        return;
    fActivation.removeAll(container);
    fActivation.append(container);
}

TViewContainer* TfrmMain::ActiveContainer() const
{
    // The most recently activated view that is still open: closing the
    // active view hands the activation back to the one before it.
    for (auto it = fActivation.crbegin(); it != fActivation.crend(); ++it)
        if (*it && !(*it)->IsClosing() && fContainers.contains(*it))
            return *it;
    return nullptr;
}

QList<TViewContainer*> TfrmMain::Containers() const
{
    QList<TViewContainer*> list;
    for (const auto& c : fContainers)
        if (c && !c->IsClosing())
            list << c;
    return list;
}

TViewContainer* TfrmMain::ContainerOf(const QWidget* view) const
{
    for (TViewContainer* c : Containers())
        if (c->View() == view)
            return c;
    return nullptr;
}

void TfrmMain::viewClosed(TViewContainer* container)
{
    // The view receives no further messages from now on.
    const int index = FCreatedViews.indexOf(container->View());
    if (index >= 0)
        FCreatedViews.removeAt(index);
    // Removed from both lists, so ActiveContainer falls back to the one activated before it.
    fContainers.removeAll(container);
    fActivation.removeAll(container);
    scheduleTabBarUpdate();
}

bool TfrmMain::ActivateObjectView(THVTID id)
{
    for (TViewContainer* c : Containers()) {
        QWidget* view = c->View();
        // Debug views show an object too but are not its editor, so they are never reused here.
        if (!view || dynamic_cast<IDebugView*>(view))
            continue;
        auto* object = dynamic_cast<IObjectWindow*>(view);
        // The view must also still receive messages, that is, not be closing.
        if (object && object->GetObjectID() == id && FCreatedViews.contains(view)) {
            activateContainer(c);
            return true;
        }
    }
    return false;
}

void TfrmMain::ResetLayout()
{
    TViewContainer* first = nullptr;
    for (TViewContainer* c : Containers()) {
        // All containers are docked back and tabbed into one group on the left, in Containers
        // order.
        c->setFloating(false);
        if (!first) {
            addDockWidget(Qt::LeftDockWidgetArea, c);
            first = c;
        } else {
            addDockWidget(Qt::LeftDockWidgetArea, c);
            tabifyDockWidget(first, c);
        }
    }
    if (first)
        activateContainer(first);
    scheduleTabBarUpdate();
    // The next start opens the default arrangement unless this one is saved
    // again when the window closes.
    ForgetLayout();
}

void TfrmMain::scheduleTabBarUpdate()
{
    // Coalesces: any number of requests in one event-loop turn give one updateTabBars.
    if (fTabBarUpdatePending)
        return;
    fTabBarUpdatePending = true;
    QTimer::singleShot(0, this, [this] {
        fTabBarUpdatePending = false;
        updateTabBars();
    });
}

void TfrmMain::updateTabBars()
{
    // The tab groups' bars belong to the main window's layout; give each
    // tab a close button and the view's picture.
    for (QTabBar* bar : findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        auto dockAt = [this, bar](int index) -> TViewContainer* {
            // First matches the tab data against each container's address; failing that, a
            // container with the tab's title whose group is at least as large as the bar, e.g. a
            // bar of 3 tabs needs two tabified siblings.
            const quintptr id = bar->tabData(index).value<quintptr>();
            for (TViewContainer* c : Containers())
                if (reinterpret_cast<quintptr>(static_cast<QDockWidget*>(c)) == id)
                    return c;
            for (TViewContainer* c : Containers())
                if (c->windowTitle() == bar->tabText(index) &&
                    tabifiedDockWidgets(c).size() + 1 >= bar->count())
                    return c;
            return nullptr;
        };
        // The property marks a bar already set up, so its signals are connected once although this
        // pass runs often.
        if (!bar->property("hvtClosable").toBool()) {
            bar->setProperty("hvtClosable", true);
            bar->setTabsClosable(true);
            bar->setElideMode(Qt::ElideRight);
            connect(bar, &QTabBar::tabCloseRequested, this, [dockAt](int index) {
                if (TViewContainer* c = dockAt(index))
                    c->close();
            });
            // A tabbed view has no title bar: its tab offers float and close
            // (double click floats, the context menu has all commands).
            connect(bar, &QTabBar::tabBarDoubleClicked, this, [dockAt](int index) {
                if (TViewContainer* c = index >= 0 ? dockAt(index) : nullptr)
                    c->Float();
            });
            bar->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(bar, &QWidget::customContextMenuRequested, this, [bar, dockAt](const QPoint& pos) {
                const int index = bar->tabAt(pos);
                if (TViewContainer* c = index >= 0 ? dockAt(index) : nullptr)
                    c->ShowMenu(bar->mapToGlobal(pos));
            });
        }
        for (int i = 0; i < bar->count(); ++i)
            if (TViewContainer* c = dockAt(i)) {
                bar->setTabIcon(i, c->windowIcon());
                // The tooltip falls back to the title when the container has none.
                bar->setTabToolTip(i, c->toolTip().isEmpty() ? c->windowTitle() : c->toolTip());
            }
    }
    // Each container learns whether it shares its group with at least one other open, visible,
    // docked member.
    for (TViewContainer* c : Containers()) {
        bool tabbed = false;
        if (!c->isFloating())
            for (QDockWidget* other : tabifiedDockWidgets(c))
                // A floating view keeps its place in the group to come back
                // to, but the group shows no tab for it meanwhile.
                if (auto* sibling = qobject_cast<TViewContainer*>(other);
                    sibling && !sibling->IsClosing() && !sibling->isHidden() && !sibling->isFloating()) {
                    tabbed = true;
                    break;
                }
        c->SetTabbed(tabbed);
    }
}

bool TfrmMain::event(QEvent* event)
{
    // New children, such as tab bars, and layout changes may add or reorder tabs.
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::LayoutRequest)
        scheduleTabBarUpdate();
    return QMainWindow::event(event);
}

// ---------------------------------------------------------------- messages

void TfrmMain::MessageSink(const THVTMessage& msg)
{
    try {
        // Iterates a copy because a view's handler can close views and change FCreatedViews.
        const QList<QPointer<QWidget>> views = FCreatedViews;
        for (const QPointer<QWidget>& view : views) {
            // A view closed by an earlier one in this round gets nothing.
            if (!view || !FCreatedViews.contains(view))
                continue;
            if (auto* window = dynamic_cast<IWindow*>(view.data()))
                window->MessageSink(msg);
        }
        // After the views, unregister and rename messages act on containers showing the sender:
        // unregister force-closes them, rename sets the caption from the message's first data
        // value.
        if (msg.Message == OM_UNREGISTER || msg.Message == OM_CHANGENAME) {
            for (TViewContainer* c : Containers()) {
                auto* object = dynamic_cast<IObjectWindow*>(c->View());
                if (!object || object->GetObjectID() != msg.SenderID)
                    continue;
                if (msg.Message == OM_UNREGISTER)
                    c->ForceClose();
                else
                    c->SetCaption(msg.Data.value(0).toString());
            }
        }
    } catch (const std::exception& e) {
        // Errors are shown here and not passed back to the proxy that delivered the message.
        ShowMessage(QString::fromUtf8(e.what()), this);
    } catch (...) {
        ShowErrorText(QString(), this);
    }
}

void TfrmMain::captionChanged(TViewContainer* container, const QString& caption)
{
    // HelpContext holds the object ID that dockObjectView set; 0 or less means the container shows
    // no object.
    const int id = container->HelpContext();
    if (id <= 0)
        return;
    Guarded(
        [&] {
            // A caption that already is the object's name (the rename message of
            // the server itself) needs no call.
            THVTSOAPProxy* proxy = HVTProxy();
            const THVTObject* object = proxy ? proxy->GetObject(THVTID(id)) : nullptr;
            if (object && object->ObjectName == caption)
                return;
            // When the rename fails the caption is set back to the mirror's name with the
            // container's signals blocked, so this handler is not re-entered, and the error is
            // rethrown to Guarded.
            try {
                HVT_SetName(id, caption);
            } catch (...) {
                if (object) {
                    const QSignalBlocker block(container);
                    container->SetCaption(object->ObjectName);
                }
                throw;
            }
        },
        this);
}

// ---------------------------------------------------------------- banner

void TfrmMain::ShowSnapshotReaderDied()
{
    pSnapshotReaderDied->show();
    // The resync starts only once attachRecovery made it, and not while the window closes.
    if (THVTSOAPProxy* proxy = HVTProxy(); fResync && proxy && !fClosed)
        fResync->Begin(proxy->LastReaderError());
}

void TfrmMain::attachRecovery()
{
    // Runs once; a later call keeps the existing resync and bars.
    if (fResync)
        return;
    fResync = new TMirrorResync(HVTProxy(), this);
    pStreamRecovery = new TStreamRecoveryBar(fResync, menuWidget());
    // The recovery bar reads the current view list each time it needs it.
    pStreamRecovery->SetViews([this] { return FCreatedViews; });
    if (auto* layout = qobject_cast<QVBoxLayout*>(menuWidget()->layout()))
        layout->insertWidget(layout->indexOf(pSnapshotReaderDied) + 1, pStreamRecovery);
    // The banner stays while the stream is down and goes once it is live.
    connect(pStreamRecovery, &TStreamRecoveryBar::Recovered, this, [this] { pSnapshotReaderDied->hide(); });
    // The status bar is made here, after the connection, because it shows the server title and the
    // resync state.
    sbConnection = new TConnectionStatusBar(this);
    setStatusBar(sbConnection);
    sbConnection->Attach(fServerTitle, HVTProxy(), fResync);
}

void TfrmMain::SnapshotReaderDiedClicked()
{
    if (MessageDlg(tr("Reconnecting will close all open tabs. Continue?"), TMsgDlgType::Confirmation,
                   QMessageBox::Yes | QMessageBox::No, this, QMessageBox::No,
                   QMessageBox::No) != QMessageBox::Yes)
        return;
    // The module-level Reconnect runs first, then this process asks to end.
    Reconnect();
    RequestTermination();
}

void TfrmMain::Reconnect()
{
    ::Reconnect();
}

// ---------------------------------------------------------------- empty area, Escape, closing

bool TfrmMain::CheckEmptyArea()
{
    // Returns true only when it opened the Add View dialog; skipped while that dialog is open,
    // after closing, while hidden or while any view is open.
    if (fAddViewOpen || fClosed || !isVisible() || !Containers().isEmpty())
        return false;
    CreateAddView();
    return true;
}

bool TfrmMain::HandleEscape()
{
    THVTSOAPProxy* proxy = HVTProxy();
    // Before the mirror is loaded Escape is left alone.
    if (!proxy || !proxy->ObjectsLoaded())
        return false;
    if (TViewContainer* active = ActiveContainer()) {
        if (auto* handler = dynamic_cast<IEscapeHandler*>(active->View())) {
            bool keep = false;
            Guarded([&] { keep = handler->HandleEscape(); }, this);
            // A view that keeps the key stops the close, and false lets the key reach its focused
            // control.
            if (keep)
                return false;
        }
        active->close(); // asks about unsaved changes
        return true;
    }
    // With no view left, Escape closes the main window; with views but none active, the key passes
    // on.
    if (Containers().isEmpty()) {
        close();
        return true;
    }
    return false;
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    // The tab groups' bars show a tab's tooltip only while its text is cut
    // short; ours says more than the text (which of two trees a tab is).
    if (event->type() == QEvent::ToolTip)
        if (auto* bar = qobject_cast<QTabBar*>(watched); bar && bar->property("hvtClosable").toBool()) {
            auto* help = static_cast<QHelpEvent*>(event);
            const int index = bar->tabAt(help->pos());
            const QString tip = index >= 0 ? bar->tabToolTip(index) : QString();
            if (tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), tip, bar, bar->tabRect(index));
            return true;
        }
    // Line edits and the code editor take Ctrl+K for themselves (delete to
    // the end of the line); in our windows it opens the command palette.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if (key->key() == Qt::Key_K && key->modifiers() == Qt::ControlModifier && widget && fConnected &&
            !QApplication::activeModalWidget() && !QApplication::activePopupWidget() &&
            (widget->window() == this || qobject_cast<TViewContainer*>(widget->window())))
            return true; // not accepted: the shortcut goes to the palette's action
    }
    if (event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier ||
        QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return false;
    // Only the first delivery, not its propagation to the parents of a
    // receiver that ignored the key.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    // Qt delivers an ignored key again to each parent and this application filter sees each
    // delivery; the same event reaching an ancestor of the last receiver is such a repeat.
    const bool propagated = event == fEscapeEvent && fEscapeReceiver && widget->isAncestorOf(fEscapeReceiver);
    fEscapeEvent = event;
    fEscapeReceiver = widget;
    if (propagated)
        return false;
    QWidget* window = widget->window();
    // Only this window and floating docks it still owns; Escape in other top-level windows passes
    // through.
    const bool ours = window == this || (qobject_cast<TViewContainer*>(window) &&
                                         fContainers.contains(qobject_cast<TViewContainer*>(window)));
    if (!ours)
        return false;
    bool used = false;
    Guarded([&] { used = HandleEscape(); }, this);
    // true consumes the key.
    return used;
}

bool TfrmMain::CloseQuery()
{
    std::vector<TModifiedObject> rows;
    // Collects each live view with unsaved changes; object views add their ID and type for the
    // dialog.
    for (const QPointer<QWidget>& view : FCreatedViews) {
        auto* savable = dynamic_cast<ISavableWindow*>(view.data());
        if (!savable || !savable->IsModified())
            continue;
        TModifiedObject row;
        row.Savable = savable;
        if (auto* object = dynamic_cast<IObjectWindow*>(view.data())) {
            row.ObjectID = object->GetObjectID();
            row.ObjectType = object->GetObjectType();
            row.HasType = true;
        }
        rows.push_back(row);
    }
    if (rows.empty())
        return true;
    TfrmModifiedObjects dialog(rows, this);
    // true when nothing is modified or the dialog is accepted.
    return ExecModal(dialog) == QDialog::Accepted;
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    bool mayClose = false;
    // A throwing query or a refusal ignores the close; once fClosed is set, later close events are
    // accepted without asking again.
    if (!Guarded([&] { mayClose = fClosed || CloseQuery(); }, this) || !mayClose) {
        event->ignore();
        return;
    }
    event->accept();
    // The shutdown runs once: layout saved only for a connected window, callbacks cleared, resync
    // and empty-area timer stopped, then Finished.
    if (!fClosed) {
        fClosed = true;
        // A window that never connected has no layout of its own to keep.
        if (fConnected)
            Guarded([this] { SaveLayout(); }, this);
        detachFromMirror();
        if (fResync)
            fResync->Stop();
        tmrEmptyArea->stop();
        emit Finished();
    }
}

void TfrmMain::detachFromMirror()
{
    if (THVTSOAPProxy* proxy = HVTProxy()) {
        proxy->OnSnapshotChanges = nullptr;
        proxy->OnSnapshotChangesDied = nullptr;
    }
}

// ---------------------------------------------------------------- IMainInterface

void TfrmMain::notAvailable()
{
    MessageDlg(tr("This function is not available in this build."), TMsgDlgType::Information, QMessageBox::Ok,
               this);
}

void TfrmMain::dockObjectView(QWidget* view, THVTID id, bool floating)
{
    if (!view)
        return;
    TViewContainer* container = DockView(view, floating);
    // The object ID as help context lets captionChanged rename the object when the caption is
    // edited.
    container->SetHelpContext(id);
}

void TfrmMain::CreateAddView()
{
    // Every view shows the mirror; over an empty one it would only show
    // errors.
    THVTSOAPProxy* proxy = HVTProxy();
    // Also refuses a second dialog while one is open.
    if (fAddViewOpen || !fConnected || !proxy || !proxy->ObjectsLoaded())
        return;
    fAddViewOpen = true;
    const bool timerWasActive = tmrEmptyArea->isActive();
    tmrEmptyArea->stop();
    // TResume restores state on every exit, including a cancelled dialog or a thrown error: the
    // flag clears and the timer restarts only when it ran before and the window is not closing.
    struct TResume
    {
        TfrmMain* self;
        bool timer;
        ~TResume()
        {
            self->fAddViewOpen = false;
            if (timer && !self->fClosed)
                self->tmrEmptyArea->start();
        }
    } resume{this, timerWasActive};

    TfrmAddView dialog(TViewHandler::instance().Views(), this);
    if (ExecModal(dialog) != QDialog::Accepted)
        return;
    const TView* kind = dialog.SelectedView();
    if (!kind || !kind->ViewClass)
        return;
    if (QWidget* view = kind->ViewClass()) {
        // Reparented to the window, keeping its own window flags, before docking.
        view->setParent(this, view->windowFlags());
        DockView(view)->SetViewId(kind->Id);
    }
}

// ---------------------------------------------------------------- command palette

void TfrmMain::ShowCommandPalette()
{
    THVTSOAPProxy* proxy = HVTProxy();
    if (!fConnected || fClosed || !proxy || !proxy->ObjectsLoaded())
        return;
    if (!fPalette)
        fPalette = new TCommandPalette(this);
    fPalette->Popup();
}

void TfrmMain::OpenView(const QString& kindId)
{
    for (TViewContainer* c : Containers())
        if (c->ViewId() == kindId) {
            activateContainer(c);
            return;
        }
    if (!openRegisteredView(kindId))
        notAvailable();
}

void TfrmMain::ActivateView(QWidget* view)
{
    activateContainer(ContainerOf(view));
}

void TfrmMain::CreateAddModuleView()
{
    auto& ext = TMainExtensions::instance();
    ext.AddModuleView ? ext.AddModuleView(this) : notAvailable();
}

void TfrmMain::CreateAddExpertOptionsView()
{
    auto& ext = TMainExtensions::instance();
    ext.AddExpertOptionsView ? ext.AddExpertOptionsView(this) : notAvailable();
}

void TfrmMain::CreateAddObjectView()
{
    auto& ext = TMainExtensions::instance();
    ext.AddObject ? ext.AddObject(this) : notAvailable();
}

// Body of the dispatchers returning an ID: without the slot the notice shows and 0 is returned,
// otherwise this and the arguments are forwarded.
#define HVT_DISPATCH_ID(slot, ...)                                                                           \
    auto& ext = TMainExtensions::instance();                                                                 \
    if (!ext.slot) {                                                                                         \
        notAvailable();                                                                                      \
        return 0;                                                                                            \
    }                                                                                                        \
    return ext.slot(this, __VA_ARGS__)

THVTID TfrmMain::CreateAddCategoryView(THVTID ParentID)
{
    HVT_DISPATCH_ID(AddCategory, ParentID);
}

THVTID TfrmMain::CreateAddInstanceView(THVTID ParentID, const QString& CompatibleGUID)
{
    HVT_DISPATCH_ID(AddInstance, ParentID, CompatibleGUID);
}

THVTID TfrmMain::CreateAddVariableView(THVTID ParentID)
{
    HVT_DISPATCH_ID(AddVariable, ParentID);
}

THVTID TfrmMain::CreateAddScriptView(THVTID ParentID)
{
    HVT_DISPATCH_ID(AddScript, ParentID);
}

THVTID TfrmMain::CreateAddEventView(THVTEventType EventType, THVTID ScriptID, bool SkipPage)
{
    HVT_DISPATCH_ID(AddEvent, EventType, ScriptID, SkipPage);
}

THVTID TfrmMain::CreateAddMediaView(THVTID ParentID, THVTMediaType MediaType, bool SkipPage)
{
    HVT_DISPATCH_ID(AddMedia, ParentID, MediaType, SkipPage);
}

THVTID TfrmMain::CreateAddLinkView(THVTID ParentID, THVTID LinkObject)
{
    HVT_DISPATCH_ID(AddLink, ParentID, LinkObject);
}

#undef HVT_DISPATCH_ID

void TfrmMain::CreateEditObjectView(THVTID ObjectID)
{
    auto& ext = TMainExtensions::instance();
    ext.EditObject ? ext.EditObject(this, ObjectID) : notAvailable();
}

void TfrmMain::CreateEditInstanceView(THVTID InstanceID)
{
    // An open editor for the object is activated instead of making another.
    if (ActivateObjectView(InstanceID))
        return;
    auto& ext = TMainExtensions::instance();
    if (!ext.EditInstanceView)
        return notAvailable();
    dockObjectView(ext.EditInstanceView(InstanceID), InstanceID, false);
}

void TfrmMain::CreateEditScriptView(THVTID ScriptID, int LinePosition, int CharPosition)
{
    if (ActivateObjectView(ScriptID))
        return;
    auto& ext = TMainExtensions::instance();
    if (!ext.EditScriptView)
        return notAvailable();
    dockObjectView(ext.EditScriptView(ScriptID, LinePosition, CharPosition), ScriptID, false);
}

void TfrmMain::CreateEditEventView(THVTID EventID)
{
    auto& ext = TMainExtensions::instance();
    if (!ext.EditEventView)
        return notAvailable();
    // The event editor is a dialog: a view comes back only when the
    // component made a docked one.
    if (QWidget* view = ext.EditEventView(EventID))
        DockView(view);
}

void TfrmMain::CreateEditVariableView(THVTID VariableID)
{
    auto& ext = TMainExtensions::instance();
    if (!ext.EditVariableView)
        return notAvailable();
    if (QWidget* view = ext.EditVariableView(VariableID))
        DockView(view);
}

void TfrmMain::CreateEditLinkView(THVTID LinkID)
{
    auto& ext = TMainExtensions::instance();
    ext.EditLink ? ext.EditLink(this, LinkID) : notAvailable();
}

void TfrmMain::CreateEditMediaView(THVTID MediaID)
{
    auto& ext = TMainExtensions::instance();
    ext.EditMedia ? ext.EditMedia(this, MediaID) : notAvailable();
}

void TfrmMain::CreateExecuteInstanceView(THVTID InstanceID)
{
    auto& ext = TMainExtensions::instance();
    if (!ext.ExecuteInstanceView)
        return notAvailable();
    if (QWidget* view = ext.ExecuteInstanceView(InstanceID))
        DockView(view);
}

void TfrmMain::CreateExecuteVariableView(THVTID VariableID)
{
    if (ActivateObjectView(VariableID))
        return;
    auto& ext = TMainExtensions::instance();
    if (!ext.ExecuteVariableView)
        return notAvailable();
    // The busy indicator shows while the extension builds the view and goes when the scope ends,
    // also on an error.
    TStatusGuard status;
    dockObjectView(ext.ExecuteVariableView(VariableID), VariableID, true);
}

void TfrmMain::CreateLocationView(TTreeView TreeView)
{
    // One location view per tree kind: an open one is activated instead.
    for (TViewContainer* c : Containers()) {
        auto* location = dynamic_cast<ILocationView*>(c->View());
        if (location && location->GetTreeView() == TreeView) {
            activateContainer(c);
            return;
        }
    }
    auto& ext = TMainExtensions::instance();
    if (!ext.LocationView)
        return notAvailable();
    QWidget* view = ext.LocationView(TreeView);
    if (!view)
        return;
    if (auto* location = dynamic_cast<ILocationView*>(view))
        location->SetTreeView(TreeView);
    // Saved under kViewLocations, so the layout reopens it with its tree kind.
    DockView(view)->SetViewId(kViewLocations);
}

void TfrmMain::CreateEventView(THVTID ObjectID)
{
    auto& ext = TMainExtensions::instance();
    if (!ext.EventView)
        return notAvailable();
    if (QWidget* view = ext.EventView(ObjectID)) {
        // Titled with the object's name when the mirror knows it; opened floating.
        if (const THVTObject* object = HVTProxy() ? HVTProxy()->GetObject(ObjectID) : nullptr)
            view->setWindowTitle(object->ObjectName);
        DockView(view, true);
    }
}

void TfrmMain::CreateStatusVariablesView(THVTID ObjectID)
{
    auto& ext = TMainExtensions::instance();
    if (!ext.StatusVariablesView)
        return notAvailable();
    if (QWidget* view = ext.StatusVariablesView(ObjectID)) {
        if (const THVTObject* object = HVTProxy() ? HVTProxy()->GetObject(ObjectID) : nullptr)
            view->setWindowTitle(object->ObjectName);
        DockView(view, true);
    }
}

void TfrmMain::CreateDebugInstanceView(THVTID InstanceID)
{
    // Only a debug view on the same instance is reused, unlike ActivateObjectView, which skips
    // debug views.
    for (TViewContainer* c : Containers()) {
        QWidget* view = c->View();
        auto* object = dynamic_cast<IObjectWindow*>(view);
        if (dynamic_cast<IDebugView*>(view) && object && object->GetObjectID() == InstanceID) {
            activateContainer(c);
            return;
        }
    }
    auto& ext = TMainExtensions::instance();
    if (!ext.DebugInstanceView)
        return notAvailable();
    if (QWidget* view = ext.DebugInstanceView(InstanceID)) {
        if (const THVTObject* object = HVTProxy() ? HVTProxy()->GetObject(InstanceID) : nullptr)
            view->setWindowTitle(object->ObjectName);
        DockView(view);
    }
}

THVTID TfrmMain::CreateSelectForm()
{
    auto& ext = TMainExtensions::instance();
    if (!ext.SelectForm) {
        notAvailable();
        return 1; // "nothing to do" for the callers
    }
    return ext.SelectForm(this);
}

THVTID TfrmMain::CreateSelectConfigurator(const QString& GUID)
{
    auto& ext = TMainExtensions::instance();
    if (!ext.SelectConfigurator) {
        notAvailable();
        return 1; // "nothing to do" for the callers
    }
    return ext.SelectConfigurator(this, GUID);
}

bool TfrmMain::CreateSelectTree(TObjectTypes Allowed, TVarTypes AllowedVars, THVTID& ID)
{
    auto& ext = TMainExtensions::instance();
    if (!ext.SelectTree) {
        notAvailable();
        return false;
    }
    // With ID 0 the dialog starts at the last picked ID; a cancelled pick leaves both ID and the
    // remembered one unchanged.
    THVTID picked = ID != 0 ? ID : fLastSelectedID;
    if (!ext.SelectTree(this, Allowed, AllowedVars, picked))
        return false;
    ID = picked;
    fLastSelectedID = picked;
    return true;
}

void TfrmMain::CreateWebsite(const QString& URL)
{
    // Always a new view, built here without an extension.
    auto* view = new TfrmViewWebsite(this);
    view->SetURL(URL);
    DockView(view);
}

void TfrmMain::CreateAddDashboard()
{
    auto& ext = TMainExtensions::instance();
    ext.AddDashboard ? ext.AddDashboard(this) : notAvailable();
}

void TfrmMain::CreateEditDashboard(THVTID FormID)
{
    auto& ext = TMainExtensions::instance();
    ext.EditDashboard ? ext.EditDashboard(this, FormID) : notAvailable();
}
