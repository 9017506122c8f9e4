#include "shell/view_container.h"

#include "viewkit/message_dlg.h"
#include "viewkit/view_interfaces.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QUuid>

namespace {

// Takes the title bar's place while the view is a tab; of no size at all.
class TNoTitleBar : public QWidget
{
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return QSize(0, 0); }
    QSize minimumSizeHint() const override { return QSize(0, 0); }
};

} // namespace

TViewContainer::TViewContainer(QWidget* view, QWidget* mainWindow)
    : QDockWidget(mainWindow), fView(view), fKey(QUuid::createUuid().toString())
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                QDockWidget::DockWidgetFloatable);
    setAllowedAreas(Qt::AllDockWidgetAreas);
    QDockWidget::setWindowTitle(view->windowTitle());
    setWindowIcon(TabImage(view->windowIcon()));
    view->setWindowFlags(Qt::Widget); // the view loses its own frame
    setWidget(view);
    // A view that changes its own title (a modified marker, say) changes
    // the caption shown, but that is no rename of its object.
    connect(view, &QWidget::windowTitleChanged, this,
            [this](const QString& title) { QDockWidget::setWindowTitle(title); });
    // A view's tooltip says more than its caption (which of two trees this
    // is); the tab shows it.
    setToolTip(view->toolTip());
    view->installEventFilter(this);
}

bool TViewContainer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == fView && event->type() == QEvent::ToolTipChange && toolTip() != fView->toolTip()) {
        setToolTip(fView->toolTip());
        emit ToolTipChanged(this);
    }
    return QDockWidget::eventFilter(watched, event);
}

TViewContainer::~TViewContainer()
{
    if (!fClosing) {
        fClosing = true;
        emit Closed(this);
    }
}

QIcon TViewContainer::TabImage(const QIcon& viewIcon)
{
    if (viewIcon.isNull())
        return QIcon();
    QPixmap canvas(24, 24);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    p.drawPixmap(4, 4, viewIcon.pixmap(16, 16));
    p.end();
    QIcon icon(canvas);
    icon.addPixmap(viewIcon.pixmap(16, 16)); // the small size for tabs and title bars
    return icon;
}

void TViewContainer::SetCaption(const QString& caption)
{
    if (caption == windowTitle())
        return;
    QDockWidget::setWindowTitle(caption);
    if (fView && fView->windowTitle() != caption) {
        const QSignalBlocker block(fView);
        fView->setWindowTitle(caption);
    }
    emit CaptionChanged(this, caption);
}

void TViewContainer::EditCaption()
{
    QString caption = windowTitle();
    if (InputQuery(tr("Rename"), tr("New name:"), caption, this) && !caption.trimmed().isEmpty())
        SetCaption(caption.trimmed());
}

void TViewContainer::ForceClose()
{
    fForce = true;
    close();
}

void TViewContainer::closeEvent(QCloseEvent* event)
{
    if (fClosing) {
        event->accept();
        return;
    }
    if (!fForce) {
        auto* savable = dynamic_cast<ISavableWindow*>(fView.data());
        bool modified = false;
        if (savable && !Guarded([&] { modified = savable->IsModified(); }, this)) {
            event->ignore();
            return;
        }
        if (modified) {
            const auto answer = MessageDlg(tr("Do you want to save changes?"), TMsgDlgType::Warning,
                                           QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this,
                                           QMessageBox::Cancel);
            if (answer == QMessageBox::Cancel) {
                event->ignore();
                return;
            }
            // A failed save keeps the view open with its changes.
            if (answer == QMessageBox::Yes && !Guarded([&] { savable->SaveChanges(); }, this)) {
                event->ignore();
                return;
            }
        }
    }
    fForce = false;
    fClosing = true;
    event->accept();
    emit Closed(this);
}

void TViewContainer::contextMenuEvent(QContextMenuEvent* event)
{
    // Only the title bar: the view's own area keeps its own menus.
    if (widget() && widget()->geometry().contains(event->pos())) {
        event->ignore();
        return;
    }
    ShowMenu(event->globalPos());
}

void TViewContainer::SetTabbed(bool tabbed)
{
    if (tabbed == fTabbed)
        return;
    fTabbed = tabbed;
    // An empty widget in place of the title bar hides it; none restores
    // the standard one.
    if (tabbed) {
        auto* none = new TNoTitleBar(this);
        none->setObjectName(QStringLiteral("noTitleBar"));
        setTitleBarWidget(none);
    } else if (QWidget* old = titleBarWidget()) {
        setTitleBarWidget(nullptr);
        old->deleteLater();
    }
}

void TViewContainer::Float()
{
    if (isFloating())
        return;
    QWidget* main = parentWidget() ? parentWidget()->window() : nullptr;
    setFloating(true);
    if (!main)
        return;
    // Qt places it where the dock was laid out last: over the whole docking
    // area, or, for a tab that was never current, off the screen. The first
    // time it goes over the middle of the main window; later it comes back
    // where the user left it, as long as that is on a screen.
    const QRect area = main->frameGeometry();
    const bool first = !fFloatedBefore;
    fFloatedBefore = true;
    if (!first && QGuiApplication::screenAt(frameGeometry().center()))
        return;
    QRect r(QPoint(0, 0), (area.size() * 2 / 3).expandedTo(QSize(400, 300)));
    r.moveCenter(area.center());
    setGeometry(r);
}

void TViewContainer::ShowMenu(const QPoint& globalPos)
{
    QMenu menu(this);
    if (fHelpContext > 0)
        menu.addAction(tr("Rename..."), this, [this] { Guarded([this] { EditCaption(); }, this); });
    menu.addAction(isFloating() ? tr("Dock") : tr("Float"), this, [this] {
        if (isFloating())
            setFloating(false);
        else
            Float();
    });
    menu.addSeparator();
    menu.addAction(tr("Close"), this, &QWidget::close);
    menu.exec(globalPos);
}
