/*
 * Builds the welcome page: a scrolling sheet on the base colour with an optional usage-data panel,
 * a documentation entry and sections of entries. The pictures and links in these entries open
 * views through the main interface. Every link, picture and keyboard shortcut runs its action
 * through Guarded, and mainInterface() throws when there is no main window. One second after
 * construction CheckUsageData asks the server whether to show the usage panel; its answers either
 * write server properties or just hide the panel. RegisterShellViews adds the page to the view
 * registry.
 */
#include "shell/view_welcome.h"

#include "core/hvt_soap_proxy.h"
#include "core/rpc_calls.h"
#include "viewkit/busy.h"
#include "viewkit/console_context.h"
#include "viewkit/main_extensions.h"
#include "viewkit/main_interface.h"
#include "viewkit/message_dlg.h"
#include "viewkit/platform.h"
#include "viewkit/status_colours.h"
#include "viewkit/theme_icon.h"
#include "viewkit/view_registry.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Module id under which configurator instances are created and listed.
const char* const kVistrelConfigurator = "{3565B1F2-8F7B-4311-A4B6-1BF1D868F39E}";

// Returns the main interface or throws a translated sentence; meant for the guarded actions below.
IMainInterface& mainInterface()
{
    IMainInterface* main = MainInterface();
    if (!main)
        throw std::runtime_error(
            QCoreApplication::translate("TfrmViewWelcome", "The main window is not available.")
                .toStdString());
    return *main;
}

// A picture that acts like its entry's link.
class TPictureLink : public QLabel
{
public:
    // Run on a left-button release inside the picture; when empty, clicks do nothing.
    std::function<void()> onClick;
    using QLabel::QLabel;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QLabel::mouseReleaseEvent(event);
        // Requiring the release inside the label lets a press be cancelled by dragging off the
        // picture.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick)
            Guarded(onClick, this);
    }
};

} // namespace

// Plain text keeps captions from being read as rich text. Tab focus lets keyboard users reach the
// link and trigger it with Return, Enter or Space.
TLinkLabel::TLinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // FollowPalette recolours the text with the application's link colour again whenever the theme
    // changes.
    FollowPalette(this, [this] {
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, QGuiApplication::palette().color(QPalette::Link));
        setPalette(pal);
    });
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
}

void TLinkLabel::enterEvent(QEnterEvent* event)
{
    // Copies the current font before underlining, so the bold, enlarged captions from addLink keep
    // their look.
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    QLabel::enterEvent(event);
}

void TLinkLabel::leaveEvent(QEvent* event)
{
    QFont f = font();
    f.setUnderline(false);
    setFont(f);
    QLabel::leaveEvent(event);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void TLinkLabel::keyPressEvent(QKeyEvent* event)
{
    // Activation keys emit clicked and are not passed on; all other keys go to QLabel.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

// Builds the page top to bottom in layout order: usage panel, documentation box, the three
// sections and a closing stretch. It then adds the shortcuts and schedules the usage check.
TfrmViewWelcome::TfrmViewWelcome(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmViewWelcome"));
    setWindowTitle(tr("Welcome"));
    setWindowIcon(HVTIcon(QStringLiteral("preferences-desktop-locale")));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("pWelcomePage"));
    content->setAutoFillBackground(true);
    // The page is drawn on the base colour; kept when the theme changes.
    FollowPalette(content, [content] {
        QPalette pal = content->palette();
        pal.setColor(QPalette::Window, QGuiApplication::palette().color(QPalette::Base));
        content->setPalette(pal);
    });
    scroll->setWidget(content);
    auto* page = new QVBoxLayout(content);
    page->setContentsMargins(28, 20, 28, 20);
    page->setSpacing(14);

    // Built first so the panel, hidden until CheckUsageData shows it, sits at the top of the page.
    buildUsagePanel(page);

    // Documentation and the forum.
    {
        auto* box = new QWidget(content);
        auto* grid = new QGridLayout(box);
        grid->setContentsMargins(0, 0, 0, 0);
        // Passing no links means the entry's text column holds only the caption link, which the
        // forum line then follows.
        QWidget* entry = addEntry(
            grid, 0, 0, QStringLiteral("help-browser"), tr("Documentation"),
            [] { OpenURLOrTell(VendorDocumentationURL()); }, [] { OpenURLOrTell(VendorDocumentationURL()); },
            {});
        auto* line = new QHBoxLayout;
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(new QLabel(tr("You can access our online help aswell:"), entry));
        line->addWidget(addLink(entry, tr("Halvetra Forum"), [] { OpenURLOrTell(VendorForumURL()); }));
        line->addStretch(1);
        // Relies on addEntry's structure: item 0 of the entry layout is the picture and item 1 is
        // the text column, so this line goes under the caption. Changing the order in addEntry
        // would break this cast.
        static_cast<QVBoxLayout*>(entry->layout()->itemAt(1)->layout())->addLayout(line);
        // Two equal columns, as in addSection's grids, so this entry lines up with the entries
        // below.
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        page->addWidget(box);
    }

    // Wizards.
    {
        QWidget* section = addSection(page, tr("Wizards"));
        auto* grid = static_cast<QGridLayout*>(section->layout());
        addEntry(
            grid, 0, 0, QStringLiteral("document-new"), tr("Create Object"),
            [] { mainInterface().CreateAddObjectView(); }, [] { mainInterface().CreateAddObjectView(); },
            {{tr("Add Instance"), [] { mainInterface().CreateAddInstanceView(0, QString()); }},
             {tr("Add Variable"), [] { mainInterface().CreateAddVariableView(0); }},
             {tr("Add Script"), [] { mainInterface().CreateAddScriptView(0); }},
             {tr("Add Event"), [] { mainInterface().CreateAddEventView(etTrigger, 0, false); }},
             {tr("Add Media"), [] { mainInterface().CreateAddMediaView(0, mtImage, false); }},
             {tr("Add Category"), [] { mainInterface().CreateAddCategoryView(0); }}});
        // A configurator is started as an ordinary add-instance view carrying the translated
        // marker text.
        const auto createConfigurator = [] {
            mainInterface().CreateAddInstanceView(0, tr("(Configurator)"));
        };
        addEntry(grid, 0, 1, QStringLiteral("applications-system"), tr("Create Configurator"),
                 createConfigurator, createConfigurator,
                 {{tr("Manage Configurators"), [this] { ManageConfigurators(); }}});
    }

    // Views.
    {
        QWidget* section = addSection(page, tr("Views"));
        auto* grid = static_cast<QGridLayout*>(section->layout());
        const auto logical = [] { mainInterface().CreateLocationView(tvLogical); };
        // The caption, the picture and the first link all open the logical tree.
        addEntry(grid, 0, 0, QStringLiteral("applications-other"), tr("Location Tree"), logical, logical,
                 {{tr("Logical Treeview"), logical},
                  {tr("Physical Treeview"), [] { mainInterface().CreateLocationView(tvPhysical); }},
                  {tr("Listview"), [] { mainInterface().CreateLocationView(tvList); }}});
        addEntry(
            grid, 0, 1, QStringLiteral("video-display"), tr("Visualization"), [this] { OpenVisualization(); },
            [this] { OpenVisualization(); },
            {{tr("Open Visualization"), [this] { OpenVisualization(); }},
             {tr("Configure Visualization"), [this] { ConfigureVisualization(); }}});
        const auto addForm = [] { mainInterface().CreateAddDashboard(); };
        addEntry(grid, 1, 0, QStringLiteral("x-office-presentation"), tr("Dashboard"), addForm, addForm,
                 {{tr("Add Form"), addForm}, {tr("Manage Forms"), [this] { ManageForms(); }}});
    }

    // My Halvetra.
    {
        QWidget* section = addSection(page, tr("My Halvetra"));
        auto* grid = static_cast<QGridLayout*>(section->layout());
        const auto docs = [] { OpenURLOrTell(VendorDocumentationURL()); };
        // Here the caption and picture open the documentation, while the links open configuration
        // views.
        addEntry(grid, 0, 0, QStringLiteral("preferences-system"), tr("Configuration"), docs, docs,
                 {{tr("Show Modules"), [] { mainInterface().CreateAddModuleView(); }},
                  {tr("Show Expert Options"), [] { mainInterface().CreateAddExpertOptionsView(); }},
                  {tr("Add Expert View"), [] { mainInterface().CreateAddView(); }}});
    }
    page->addStretch(1);

    // Ctrl+0 to Ctrl+6 open add views directly. Because of the context set in addShortcut, they
    // fire only while focus is inside this page.
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_0), [] { mainInterface().CreateAddCategoryView(0); });
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_1),
                [] { mainInterface().CreateAddInstanceView(0, QString()); });
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_2), [] { mainInterface().CreateAddVariableView(0); });
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_3), [] { mainInterface().CreateAddScriptView(0); });
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_4),
                [] { mainInterface().CreateAddEventView(etTrigger, 0, false); });
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_5),
                [] { mainInterface().CreateAddMediaView(0, mtImage, false); });
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_6), [] { mainInterface().CreateAddLinkView(0, 0); });
    // Opens the security options only when an extension provides them; otherwise the user is told
    // the function is unavailable.
    addShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S), [this] {
        auto& ext = TMainExtensions::instance();
        if (ext.SecurityOptions)
            ext.SecurityOptions(window());
        else
            MessageDlg(tr("This function is not available in this build."), TMsgDlgType::Information,
                       QMessageBox::Ok, this);
    });

    // The delay lets the page appear first; because the timer is bound to this view, it does not
    // fire once the view is destroyed.
    QTimer::singleShot(1000, this, [this] { Guarded([this] { CheckUsageData(); }, this); });
}

TLinkLabel* TfrmViewWelcome::addLink(QWidget* parent, const QString& caption, TAction action, bool big)
{
    auto* link = new TLinkLabel(caption, parent);
    // Link() finds a link by this name, so two links with the same caption share it and Link
    // returns only one of them.
    link->setObjectName(QStringLiteral("link_") + caption);
    if (big) {
        QFont f = link->font();
        f.setBold(true);
        // A big link is bold at 1.25 times the size, so a 10 pt font becomes 12.5 pt.
        f.setPointSizeF(f.pointSizeF() * 1.25);
        link->setFont(f);
    }
    // The action is copied into the slot and run through Guarded with this view.
    connect(link, &TLinkLabel::clicked, this, [this, action] { Guarded(action, this); });
    return link;
}

// Appends spacing, a title at 1.4 times the font size, a sunken rule and a widget holding a
// two-column grid with equal stretch. Callers reach that grid through the returned widget's
// layout().
QWidget* TfrmViewWelcome::addSection(QVBoxLayout* page, const QString& title)
{
    auto* header = new QLabel(title, page->parentWidget());
    QFont f = header->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    header->setFont(f);
    page->addSpacing(6);
    page->addWidget(header);
    auto* rule = new QFrame(page->parentWidget());
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    page->addWidget(rule);
    auto* section = new QWidget(page->parentWidget());
    auto* grid = new QGridLayout(section);
    grid->setContentsMargins(0, 4, 0, 0);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(16);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    page->addWidget(section);
    return section;
}

// Builds one entry: a 48-pixel picture on the left and, beside it, a column with the big caption
// link and the extra links in rows of at most three. Example: six links close the first row when n
// reaches 3 and fill a second row of three, while four links give rows of three and one. Each row
// ends in a stretch that keeps the links packed to the left. The entry sits top-aligned in the
// given cell.
QWidget* TfrmViewWelcome::addEntry(QGridLayout* grid, int row, int column, const QString& picture,
                                   const QString& caption, TAction captionAction, TAction pictureAction,
                                   const std::vector<std::pair<QString, TAction>>& links)
{
    auto* entry = new QWidget(grid->parentWidget());
    auto* layout = new QHBoxLayout(entry);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* image = new TPictureLink(entry);
    image->setPixmap(HVTPixmap(picture, 48));
    image->setAlignment(Qt::AlignTop);
    image->setCursor(Qt::PointingHandCursor);
    image->onClick = std::move(pictureAction);
    layout->addWidget(image, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(addLink(entry, caption, std::move(captionAction), true));
    if (!links.empty()) {
        auto* row1 = new QHBoxLayout;
        row1->setSpacing(14);
        int n = 0;
        for (const auto& [text, action] : links) {
            if (n > 0 && n % 3 == 0) {
                row1->addStretch(1);
                texts->addLayout(row1);
                row1 = new QHBoxLayout;
                row1->setSpacing(14);
            }
            row1->addWidget(addLink(entry, text, action));
            ++n;
        }
        row1->addStretch(1);
        texts->addLayout(row1);
    }
    layout->addLayout(texts, 1);
    grid->addWidget(entry, row, column, Qt::AlignTop);
    return entry;
}

void TfrmViewWelcome::buildUsagePanel(QVBoxLayout* page)
{
    pUsageData = new QFrame(page->parentWidget());
    pUsageData->setObjectName(QStringLiteral("pUsageData"));
    pUsageData->setFrameShape(QFrame::StyledPanel);
    // The tint and border are recomputed on each palette change. The style sheet uses an id
    // selector, so its rule applies to the panel itself and not to its labels.
    FollowPalette(pUsageData, [this] {
        const QColor tint = StatusBackground(TStatusTone::Warning);
        pUsageData->setStyleSheet(QStringLiteral("#pUsageData { background: %1; border: 1px solid %2; }")
                                      .arg(tint.name(), ReadableOn(tint, tint, 1.6).name()));
    });
    auto* layout = new QVBoxLayout(pUsageData);
    layout->setContentsMargins(14, 10, 14, 10);
    auto* title = new QLabel(tr("Help improving your Halvetra experience"), pUsageData);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);
    auto* text =
        new QLabel(tr("Please help improving Halvetra by sending non-personal data. See our privacy policy "
                      "for further details. You can revoke your decision at any time!"),
                   pUsageData);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* links = new QHBoxLayout;
    links->setSpacing(18);
    links->addWidget(addLink(pUsageData, tr("Ok"), [this] { UsageDataOk(); }));
    links->addWidget(addLink(pUsageData, tr("No"), [this] { UsageDataNo(); }));
    links->addWidget(addLink(pUsageData, tr("Later"), [this] { UsageDataLater(); }));
    links->addWidget(addLink(pUsageData, tr("See details"), [] { OpenURLOrTell(VendorPrivacyURL()); }));
    links->addStretch(1);
    layout->addLayout(links);
    // Stays hidden until CheckUsageData decides to show it.
    pUsageData->hide();
    page->addWidget(pUsageData);
}

void TfrmViewWelcome::addShortcut(const QKeySequence& keys, TAction action)
{
    auto* shortcut = new QShortcut(keys, this);
    // Limits each shortcut to this page and its children, so other views can use the same keys.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, action] { Guarded(action, this); });
}

// Finds a link through the object name set in addLink; returns null when no such caption exists.
TLinkLabel* TfrmViewWelcome::Link(const QString& caption) const
{
    return findChild<TLinkLabel*>(QStringLiteral("link_") + caption);
}

// Returns silently when the utilities object id is 0. The panel is shown only when sending is off
// and the stored last-checked version differs from the current kernel version. After No, the panel
// stays hidden until the kernel version changes; after Later it comes back on the next check.
void TfrmViewWelcome::CheckUsageData()
{
    const THVTID utils = CoreModuleIDs().UtilsControlID;
    if (!utils)
        return;
    const bool enabled = RPCResultToBool(HVT_GetProperty(utils, QStringLiteral("EnableSendUsageData")));
    const QString lastChecked = RPCResultToText(HVT_GetProperty(utils, QStringLiteral("LastCheckedVersion")));
    fKernelVersion = HVT_GetKernelVersion();
    if (!enabled && lastChecked != fKernelVersion)
        pUsageData->show();
}

// Hides the panel, then enables sending, records the version, applies the changes and triggers a
// send, all under one status guard.
void TfrmViewWelcome::UsageDataOk()
{
    pUsageData->hide();
    const THVTID utils = CoreModuleIDs().UtilsControlID;
    TStatusGuard status;
    HVT_SetProperty(utils, QStringLiteral("EnableSendUsageData"), true);
    HVT_SetProperty(utils, QStringLiteral("LastCheckedVersion"), toJson(fKernelVersion));
    HVT_ApplyChanges(utils);
    UC_SendUsageData(utils);
}

// Records only the version, so the question returns when the kernel version changes; the panel is
// hidden once the guard's scope has ended.
void TfrmViewWelcome::UsageDataNo()
{
    const THVTID utils = CoreModuleIDs().UtilsControlID;
    {
        TStatusGuard status;
        HVT_SetProperty(utils, QStringLiteral("LastCheckedVersion"), toJson(fKernelVersion));
        HVT_ApplyChanges(utils);
    }
    pUsageData->hide();
}

void TfrmViewWelcome::UsageDataLater()
{
    // Stores nothing, so the next welcome page asks again.
    pUsageData->hide();
}

void TfrmViewWelcome::OpenVisualization()
{
    const QString url =
        QStringLiteral("%1://%2:%3/")
            .arg(GetRPCUseSSL() ? QStringLiteral("https") : QStringLiteral("http"), GetRPCHost())
            .arg(GetRPCPort());
    if (HasSwitch(QStringLiteral("/record")))
        mainInterface().CreateWebsite(url);
    else
        OpenURLOrTell(url);
}

// Creates the instance on the server and names it before returning its id; the status guard spans
// both calls.
THVTID TfrmViewWelcome::createConfigurator()
{
    TStatusGuard status;
    const int id = HVT_CreateInstance(QLatin1String(kVistrelConfigurator));
    HVT_SetName(id, QStringLiteral("Vistrel Configurator"));
    return THVTID(id);
}

// Without any configurator a new one is created. Otherwise the selection decides: 1 ends here, 0
// creates a new one, and any other result is opened. The availability check comes first because
// every path ends in an edit view, and the choosing path also needs the selection extension.
void TfrmViewWelcome::ConfigureVisualization()
{
    THVTSOAPProxy* proxy = HVTProxy();
    if (!proxy)
        return;
    const bool none = proxy->GetInstanceListByModuleID(QLatin1String(kVistrelConfigurator)).empty();
    // Everything this leads to must be there before a configurator is
    // created: a new instance nobody can open would stay on the server.
    const auto& ext = TMainExtensions::instance();
    if (!ext.EditInstanceView || (!none && !ext.SelectConfigurator)) {
        MessageDlg(tr("This function is not available in this build."), TMsgDlgType::Information,
                   QMessageBox::Ok, this);
        return;
    }
    THVTID id = 0;
    if (none) {
        id = createConfigurator();
    } else {
        const THVTID chosen = mainInterface().CreateSelectConfigurator(QLatin1String(kVistrelConfigurator));
        if (chosen == 1)
            return;
        id = chosen == 0 ? createConfigurator() : chosen;
    }
    mainInterface().CreateEditInstanceView(id);
}

void TfrmViewWelcome::ManageConfigurators()
{
    // An empty module id is passed to the selection. A result of 1 ends here, 0 starts an
    // add-instance view and any other id is edited.
    const THVTID chosen = mainInterface().CreateSelectConfigurator(QString());
    if (chosen == 1)
        return;
    if (chosen == 0)
        mainInterface().CreateAddInstanceView(0, tr("(Configurator)"));
    else
        mainInterface().CreateEditInstanceView(chosen);
}

void TfrmViewWelcome::ManageForms()
{
    // The same three-way result for forms: 1 ends here, 0 adds a dashboard and any other id is
    // edited.
    const THVTID chosen = mainInterface().CreateSelectForm();
    if (chosen == 1)
        return;
    if (chosen == 0)
        mainInterface().CreateAddDashboard();
    else
        mainInterface().CreateEditDashboard(chosen);
}

// Registers the welcome page at position 0 under its fixed id; ViewClass makes a new page on each
// call.
void RegisterShellViews()
{
    TView welcome;
    welcome.Id = kViewWelcome;
    welcome.Title = QCoreApplication::translate("TfrmViewWelcome", "Welcome Page");
    welcome.Description = QCoreApplication::translate("TfrmViewWelcome", "Start Page with various shortcuts");
    welcome.Image = QStringLiteral("preferences_desktop_locale");
    welcome.Position = 0;
    welcome.ViewClass = [] { return new TfrmViewWelcome; };
    TViewHandler::instance().AddView(welcome);
}
