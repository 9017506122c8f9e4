/*
 * A popup search box over the main window that finds both commands and objects mirrored from the
 * server. Popup builds or reuses an object search index for the current mirror, rebuilds the
 * command list, sizes the frame and fills the result list. Each edit of the search text reruns
 * updateResults, which ranks commands and index hits together and refills fRows and the visible
 * rows. Keys typed in the search field are filtered to move through the rows. activate hides the
 * popup and then, on the next turn of the event loop, runs the chosen command or opens or reveals
 * the chosen object.
 */
#include "shell/command_palette.h"

#include "core/hvt_soap_proxy.h"
#include "core/json_rpc.h"
#include "shell/main_window.h"
#include "shell/server_connection.h"
#include "shell/view_container.h"
#include "viewkit/console_context.h"
#include "viewkit/main_extensions.h"
#include "viewkit/message_dlg.h"
#include "viewkit/platform.h"
#include "viewkit/theme_icon.h"
#include "viewkit/view_interfaces.h"
#include "viewkit/view_registry.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Display name of an object type for the second column; a value not listed gives an empty string.
QString kindName(THVTObjectType type)
{
    switch (type) {
    case otCategory:
        return TCommandPalette::tr("Category");
    case otInstance:
        return TCommandPalette::tr("Instance");
    case otVariable:
        return TCommandPalette::tr("Variable");
    case otScript:
        return TCommandPalette::tr("Script");
    case otEvent:
        return TCommandPalette::tr("Event");
    case otMedia:
        return TCommandPalette::tr("Media");
    case otLink:
        return TCommandPalette::tr("Link");
    }
    return QString();
}

} // namespace

// A Qt::Popup frame closes when the user clicks outside it. Turning WA_DeleteOnClose off keeps
// this palette object alive for the next Popup.
TCommandPalette::TCommandPalette(TfrmMain* main) : QFrame(main, Qt::Popup), fMain(main)
{
    setObjectName(QStringLiteral("frmCommandPalette"));
    setFrameShape(QFrame::StyledPanel);
    setAttribute(Qt::WA_DeleteOnClose, false);

    edSearch = new QLineEdit(this);
    edSearch->setObjectName(QStringLiteral("edSearch"));
    edSearch->setPlaceholderText(tr("Search objects by name, path, ident or ID, and commands"));
    edSearch->setClearButtonEnabled(true);

    lstResults = new QTreeWidget(this);
    lstResults->setObjectName(QStringLiteral("lstResults"));
    lstResults->setColumnCount(3);
    lstResults->setHeaderHidden(true);
    lstResults->setRootIsDecorated(false);
    lstResults->setUniformRowHeights(true);
    lstResults->setAllColumnsShowFocus(true);
    // The list never takes focus, so typing always stays in the search field; the arrow keys reach
    // the list only through eventFilter.
    lstResults->setFocusPolicy(Qt::NoFocus);
    lstResults->header()->setStretchLastSection(false);
    lstResults->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lstResults->header()->setSectionResizeMode(1, QHeaderView::Interactive);
    lstResults->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);

    lblHint = new QLabel(
        tr("Enter: open or run \u00b7 Alt+Enter: show in the location tree \u00b7 Esc: close"), this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(edSearch);
    layout->addWidget(lstResults, 1);
    layout->addWidget(lblHint);

    // The filter sees the search field's keys first, so navigation and Enter work while the text
    // keeps focus.
    edSearch->installEventFilter(this);
    connect(edSearch, &QLineEdit::textChanged, this, [this] { Guarded([this] { updateResults(); }, fMain); });
    // The mouse may choose too.
    connect(lstResults, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { activate(lstResults->indexOfTopLevelItem(item), false); });
}

TCommandPalette::~TCommandPalette()
{
    dropIndex();
}

// The index belongs to one mirror; dropping both together makes the next Popup rebuild the index.
void TCommandPalette::dropIndex()
{
    fIndex.reset();
    fIndexedMirror = nullptr;
}

// Rebuilds the index only when the mirror has changed or no index exists yet, and only once the
// mirror has loaded its objects. Until then, only commands are found.
void TCommandPalette::Popup()
{
    THVTSOAPProxy* mirror = HVTProxy();
    if (mirror != fIndexedMirror)
        dropIndex();
    if (!fIndex && mirror && mirror->ObjectsLoaded()) {
        fIndex = std::make_unique<TObjectSearchIndex>(*mirror);
        fIndexedMirror = mirror;
    }
    buildCommands();

    const QRect area = fMain->geometry();
    // Three fifths of the window in each direction, at least 480 by 260 (or the whole window when
    // it is smaller) and at most 900 by 560. For example, a window 1000 pixels wide gives 600, and
    // one 600 wide gives 480.
    const int width = std::clamp(area.width() * 3 / 5, std::min(480, area.width()), 900);
    const int height = std::clamp(area.height() * 3 / 5, std::min(260, area.height()), 560);
    // Centred horizontally and placed one eighth of the way down the main window, mapped to screen
    // coordinates because a popup is a top-level window.
    const QPoint topLeft = fMain->mapToGlobal(QPoint((area.width() - width) / 2, area.height() / 8));
    setGeometry(QRect(topLeft, QSize(width, height)));
    lstResults->setColumnWidth(1, width * 2 / 5);

    // Signals are blocked while the field is cleared, so updateResults runs only once, below, and
    // not also from textChanged.
    edSearch->blockSignals(true);
    edSearch->clear();
    edSearch->blockSignals(false);
    updateResults();
    show();
    raise();
    activateWindow();
    edSearch->setFocus(Qt::PopupFocusReason);
}

// Rebuilt on every Popup, so the list follows the current view registrations, extension slots and
// stored servers. Each command's function captures the main window pointer.
void TCommandPalette::buildCommands()
{
    fCommands.clear();
    TfrmMain* main = fMain;
    auto add = [this](QString title, QString group, QString keywords, QString icon,
                      std::function<void()> run) {
        fCommands.push_back(
            {std::move(title), std::move(group), std::move(keywords), std::move(icon), std::move(run)});
    };

    // Views: every registered kind; the location tree in each of its modes.
    const QString view = tr("View");
    std::vector<const TView*> kinds;
    for (const TView& kind : TViewHandler::instance().Views())
        kinds.push_back(&kind);
    // A stable sort by Position, so kinds with equal positions keep the registry's order.
    std::stable_sort(kinds.begin(), kinds.end(),
                     [](const TView* a, const TView* b) { return a->Position < b->Position; });
    for (const TView* kind : kinds) {
        const QString id = kind->Id;
        // The location tree gets one command for each tree mode instead of a single entry.
        if (id == kViewLocations) {
            const std::pair<QString, TTreeView> modes[] = {
                {tr("Location Tree (logical)"), tvLogical},
                {tr("Location Tree (physical)"), tvPhysical},
                {tr("Location Tree (list)"), tvList},
            };
            for (const auto& [title, mode] : modes)
                add(title, view, kind->Description.toLower(), kind->Image,
                    [main, mode = mode] { main->CreateLocationView(mode); });
            continue;
        }
        add(kind->Title, view, kind->Description.toLower(), kind->Image, [main, id] { main->OpenView(id); });
    }
    add(tr("Add View..."), view, QString(), QStringLiteral("list-add"), [main] { main->CreateAddView(); });

    // Add operations, as the welcome view starts them: at the root.
    const QString create = tr("Add");
    const QString plus = QStringLiteral("list-add");
    add(tr("Add Object..."), create, tr("new create").toLower(), plus,
        [main] { main->CreateAddObjectView(); });
    add(tr("Add Category"), create, tr("new create folder").toLower(), plus,
        [main] { main->CreateAddCategoryView(0); });
    add(tr("Add Instance"), create, tr("new create module").toLower(), plus,
        [main] { main->CreateAddInstanceView(0, QString()); });
    add(tr("Add Configurator"), create, tr("new create instance").toLower(), plus, [main] {
        // The dialog's own text for the kind is its filter.
        main->CreateAddInstanceView(0, QCoreApplication::translate("TfrmAddInstance", "(Configurator)"));
    });
    add(tr("Add Variable"), create, tr("new create").toLower(), plus,
        [main] { main->CreateAddVariableView(0); });
    add(tr("Add Script"), create, tr("new create php").toLower(), plus,
        [main] { main->CreateAddScriptView(0); });
    add(tr("Add Event"), create, tr("new create trigger cyclic schedule").toLower(), plus,
        [main] { main->CreateAddEventView(etTrigger, 0, false); });
    add(tr("Add Media"), create, tr("new create image sound document").toLower(), plus,
        [main] { main->CreateAddMediaView(0, mtImage, false); });
    add(tr("Add Link"), create, tr("new create").toLower(), plus, [main] { main->CreateAddLinkView(0, 0); });
    add(tr("Add Dashboard Form"), create, tr("new create form").toLower(), plus,
        [main] { main->CreateAddDashboard(); });

    // Server-wide settings.
    const QString settings = tr("Settings");
    add(tr("Modules"), settings, tr("libraries list").toLower(), QString(),
        [main] { main->CreateAddModuleView(); });
    add(tr("Expert Options"), settings, tr("options").toLower(), QString(),
        [main] { main->CreateAddExpertOptionsView(); });
    // Listed only when an extension supplies the dialog; the function checks the slot again when
    // it runs.
    if (TMainExtensions::instance().SecurityOptions)
        add(tr("Security Options"), settings, tr("password encryption").toLower(), QString(), [main] {
            if (auto& ext = TMainExtensions::instance(); ext.SecurityOptions)
                ext.SecurityOptions(main);
        });

    add(tr("Reset layout"), tr("Window"), tr("docking tabs").toLower(), QString(),
        [main] { main->ResetLayout(); });

    // The other stored servers: this window closes (asking about unsaved
    // changes first) and a console for the chosen one starts.
    if (const auto& list = TConnectionServices::instance().ListServers) {
        const QString here = GetRPCHost();
        const int herePort = GetRPCPort();
        for (const TStoredServer& s : list()) {
            // The server this console is connected to is left out, matched by host ignoring case
            // and by port.
            if (s.Host.compare(here, Qt::CaseInsensitive) == 0 && s.Port == herePort)
                continue;
            TServerConnection c;
            c.Name = s.Name;
            c.Host = s.Host;
            c.Port = s.Port;
            c.UseSSL = s.UseSSL;
            // The new console is started with a "/host:port" argument; the TServerConnection is
            // used only to format the name and address shown.
            const QString argument = QStringLiteral("/%1:%2").arg(s.Host).arg(s.Port);
            add(tr("Switch to %1 (%2)").arg(ServerDisplayName(c), ServerDisplayAddress(c)), tr("Server"),
                tr("connect server").toLower(), QStringLiteral("network-server"), [main, argument] {
                    // close can be refused, for example when the user cancels over unsaved
                    // changes; then nothing is started.
                    if (!main->close())
                        return;
                    if (!StartDetached(QCoreApplication::applicationFilePath(), {argument}, QString()))
                        ShowErrorText(tr("The console could not be started."));
                });
        }
    }

    // One entry per command, at the same index as in fCommands: the lower-cased title, the
    // keywords and the lower-cased group. The query scores against these.
    fCommandTexts.clear();
    fCommandTexts.reserve(fCommands.size());
    for (const TPaletteCommand& c : fCommands)
        fCommandTexts.push_back({c.Title.toLower(), c.Keywords, c.Group.toLower(), 0});
}

// Returns -1 when the list has no current item.
int TCommandPalette::CurrentRow() const
{
    QTreeWidgetItem* item = lstResults->currentItem();
    return item ? lstResults->indexOfTopLevelItem(item) : -1;
}

void TCommandPalette::updateResults()
{
    fRows.clear();
    // A leading '>' in the trimmed text limits the search to commands; "> add" searches the
    // commands for "add".
    const QString text = edSearch->text().trimmed();
    // "> words" looks among the commands only.
    const bool commandsOnly = text.startsWith(QLatin1Char('>'));
    const TSearchQuery query(commandsOnly ? text.mid(1) : text);

    // An empty query, including a bare '>', lists the commands in build order, up to kMaxRows.
    if (query.isEmpty()) {
        // Nothing typed yet: the commands as a menu.
        for (size_t i = 0; i < fCommands.size() && fRows.size() < kMaxRows; ++i)
            fRows.push_back({false, 0, int(i)});
    } else {
        struct TCandidate
        {
            TRow Row;
            int Score;
            const TSearchText* Text;
        };
        std::vector<TCandidate> candidates;
        // A negative score means the command does not match.
        for (size_t i = 0; i < fCommands.size(); ++i)
            if (const int score = query.Score(fCommandTexts[i]); score >= 0)
                candidates.push_back({{false, 0, int(i)}, score, &fCommandTexts[i]});
        if (fIndex && !commandsOnly)
            for (const TSearchHit& hit : fIndex->Search(query, kMaxRows))
                candidates.push_back({{true, hit.Id, 0}, hit.Score, fIndex->Entry(hit.Id)});
        // Commands before objects on a full tie; otherwise as ranked.
        std::stable_sort(candidates.begin(), candidates.end(), [](const TCandidate& a, const TCandidate& b) {
            if (SearchRanksBefore(a.Score, *a.Text, b.Score, *b.Text))
                return true;
            if (SearchRanksBefore(b.Score, *b.Text, a.Score, *a.Text))
                return false;
            return !a.Row.IsObject && b.Row.IsObject;
        });
        for (size_t i = 0; i < candidates.size() && i < kMaxRows; ++i)
            fRows.push_back(candidates[i].Row);
    }

    // Updates are suspended while the list is cleared and refilled in one batch.
    lstResults->setUpdatesEnabled(false);
    lstResults->clear();
    THVTSOAPProxy* mirror = HVTProxy();
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(fRows.size()));
    for (const TRow& row : fRows) {
        auto* item = new QTreeWidgetItem;
        if (row.IsObject) {
            const THVTObject* object = mirror ? mirror->GetObject(row.Id) : nullptr;
            if (!object)
                continue;
            item->setText(0, object->ObjectName.isEmpty() ? tr("(unnamed)") : object->ObjectName);
            // No location is shown for an object at the root or for one whose parent is itself.
            const QString where = object->ParentID == 0 || object->ParentID == row.Id
                                      ? QString()
                                      : mirror->GetLocation(object->ParentID);
            item->setText(1, where.isEmpty()
                                 ? kindName(object->ObjectType)
                                 : kindName(object->ObjectType) + QStringLiteral(" \u00b7 ") + where);
            item->setToolTip(1, where);
            // The third column shows the object ID, for example "#123".
            item->setText(2, QStringLiteral("#%1").arg(row.Id));
        } else {
            const TPaletteCommand& c = fCommands[size_t(row.Command)];
            item->setText(0, c.Title);
            item->setText(1, c.Group);
            if (!c.Icon.isEmpty())
                item->setIcon(0, HVTIcon(c.Icon));
        }
        items << item;
    }
    lstResults->addTopLevelItems(items);
    // The first row becomes current, so Enter acts on it at once.
    if (!items.isEmpty())
        lstResults->setCurrentItem(items.first());
    lstResults->setUpdatesEnabled(true);
}

void TCommandPalette::moveCurrent(int delta)
{
    const int count = lstResults->topLevelItemCount();
    if (count == 0)
        return;
    // Movement is clamped at both ends, not wrapped. With no current row (-1), Down goes to row 0
    // and Up stays at row 0.
    const int row = std::clamp(CurrentRow() + delta, 0, count - 1);
    lstResults->setCurrentItem(lstResults->topLevelItem(row));
    lstResults->scrollToItem(lstResults->topLevelItem(row));
}

void TCommandPalette::activate(int row, bool reveal)
{
    if (row < 0 || row >= int(fRows.size()))
        return;
    // The command's function is copied below at this point, so a later rebuild of fCommands by
    // Popup cannot change the pending run.
    const TRow chosen = fRows[size_t(row)];
    if (reveal && !chosen.IsObject)
        return; // only objects have a place in the tree
    hide();
    // Runs after the popup has gone, so that a dialog it opens is not
    // stacked on a closing popup.
    QPointer<TfrmMain> main(fMain);
    std::function<void()> run;
    if (chosen.IsObject)
        run = [main, id = chosen.Id, reveal] {
            if (!main)
                return;
            if (reveal) {
                if (!RevealObject(*main, id))
                    MessageDlg(tr("The object is not shown in the location tree."), TMsgDlgType::Information,
                               QMessageBox::Ok, main);
            } else {
                OpenObject(*main, id);
            }
        };
    else
        run = fCommands[size_t(chosen.Command)].Run;
    // Queued with zero delay on fMain. The work runs inside Guarded with the main window passed
    // along, so an exception from OpenObject or a command is handed to it.
    QTimer::singleShot(0, fMain, [main, run = std::move(run)] {
        if (main)
            Guarded(run, main);
    });
}

bool TCommandPalette::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses in the search field are handled here; everything else goes to the base
    // filter.
    if (watched != edSearch || event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Down:
        moveCurrent(1);
        return true;
    case Qt::Key_Up:
        moveCurrent(-1);
        return true;
    case Qt::Key_PageDown:
        moveCurrent(10);
        return true;
    case Qt::Key_PageUp:
        moveCurrent(-10);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Alt+Enter reveals an object in the location tree instead of opening it. On a command row
        // it does nothing, and the popup stays open.
        activate(CurrentRow(), key->modifiers().testFlag(Qt::AltModifier));
        return true;
    case Qt::Key_Escape:
        hide();
        return true;
    default:
        // Other keys, including text input, reach the line edit as usual.
        return QFrame::eventFilter(watched, event);
    }
}

// ---------------------------------------------------------------- objects

void TCommandPalette::OpenObject(TfrmMain& main, THVTID id)
{
    // Throws when the object is not in the mirror, or when there is no mirror.
    THVTSOAPProxy* mirror = HVTProxy();
    const THVTObject* object = mirror ? mirror->GetObject(id) : nullptr;
    if (!object)
        throw std::runtime_error(tr("Object #%1 does not exist").arg(id).toStdString());
    // Each type except media opens its own editor; media breaks out of the switch to be handled by
    // media type below.
    switch (object->ObjectType) {
    case otCategory:
        // A category has nothing to open; its place in the tree is what
        // the user is after.
        if (!RevealObject(main, id))
            main.CreateEditObjectView(id);
        return;
    case otInstance:
        main.CreateEditInstanceView(id);
        return;
    case otVariable:
        main.CreateEditVariableView(id);
        return;
    case otScript:
        main.CreateEditScriptView(id, -1, -1);
        return;
    case otEvent:
        main.CreateEditEventView(id);
        return;
    case otLink:
        main.CreateEditLinkView(id);
        return;
    case otMedia:
        break;
    }
    // Streams and charts use the media editor, and forms whose file name contains ".bin" open in
    // the dashboard editor. Any other media goes to an extension's OpenMedia when one is
    // registered, otherwise to the media editor.
    const THVTMedia* media = mirror->GetMedia(id);
    if (media && (media->MediaType == mtStream || media->MediaType == mtChart)) {
        main.CreateEditMediaView(id);
    } else if (media && media->MediaType == mtForm && media->MediaFile.contains(QLatin1String(".bin"))) {
        main.CreateEditDashboard(id);
    } else if (auto& ext = TMainExtensions::instance(); ext.OpenMedia) {
        ext.OpenMedia(&main, id);
    } else {
        main.CreateEditMediaView(id);
    }
}

// Tries the active container first, then every container, and finally opens a logical location
// tree and tries each container showing a logical tree. Returns false only when none of them can
// show the object.
bool TCommandPalette::RevealObject(TfrmMain& main, THVTID id)
{
    auto tryIn = [&main, id](TViewContainer* c) {
        // A container counts only when its view implements IObjectRevealer and actually finds the
        // object.
        auto* revealer = c ? dynamic_cast<IObjectRevealer*>(c->View()) : nullptr;
        if (!revealer || !revealer->RevealObject(id))
            return false;
        main.ActivateView(c->View());
        // Activation gives the view the focus; the row stays chosen.
        revealer->RevealObject(id);
        return true;
    };
    if (tryIn(main.ActiveContainer()))
        return true;
    for (TViewContainer* c : main.Containers())
        if (tryIn(c))
            return true;
    // Opening a logical location tree is the last resort; every container holding a logical tree
    // is tried afterwards.
    main.CreateLocationView(tvLogical);
    for (TViewContainer* c : main.Containers())
        if (auto* location = dynamic_cast<ILocationView*>(c->View());
            location && location->GetTreeView() == tvLogical && tryIn(c))
            return true;
    return false;
}
