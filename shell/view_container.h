// The docking container of one view: a QDockWidget that carries the view,
// its caption, a unique key and, for views about one object, the object id
// (help context). Closing asks about unsaved changes of the view.
#pragma once

#include <QDockWidget>
#include <QPointer>

class TViewContainer : public QDockWidget
{
    Q_OBJECT
public:
    TViewContainer(QWidget* view, QWidget* mainWindow);
    ~TViewContainer() override;

    QWidget* View() const { return fView; }
    QString Key() const { return fKey; }
    int HelpContext() const { return fHelpContext; }
    void SetHelpContext(int id) { fHelpContext = id; }
    // The registered kind of the view (its fixed id), empty for views made
    // for one object; a saved layout reopens views by this id.
    QString ViewId() const { return fViewId; }
    void SetViewId(const QString& id) { fViewId = id; }

    QString Caption() const { return windowTitle(); }
    // Changes the caption; emits CaptionChanged when it differs.
    void SetCaption(const QString& caption);
    // Asks the user for a new caption (offered for views about an object).
    void EditCaption();
    // Takes the container out of the docking area without the save question
    // (the object is gone or the main window decided).
    void ForceClose();
    bool IsClosing() const { return fClosing; }

    // While the view is a tab of a group its tab carries the name, float and
    // close; a second title bar would only repeat them. Alone or floating it
    // keeps its title bar.
    void SetTabbed(bool tabbed);
    bool TitleBarShown() const { return !fTabbed; }
    // Takes the view out of the docking area into a window of its own, on
    // the screen (a tab that was never shown has no useful place of its own).
    void Float();
    // The commands of the title bar and of the tab (rename, float or dock,
    // close).
    void ShowMenu(const QPoint& globalPos);

    // The 24 x 24 tab image made from the view's 16 x 16 icon.
    static QIcon TabImage(const QIcon& viewIcon);

signals:
    void CaptionChanged(TViewContainer* container, const QString& caption);
    void Closed(TViewContainer* container);
    // The view's tooltip, which the container carries to its tab, changed.
    void ToolTipChanged(TViewContainer* container);

protected:
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> fView;
    QString fKey;
    QString fViewId;
    int fHelpContext = 0;
    bool fClosing = false;
    bool fForce = false;
    bool fTabbed = false;
    bool fFloatedBefore = false;
};
