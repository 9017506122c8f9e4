// The welcome view: a page of links to the console's wizards and views, the
// keyboard shortcuts for adding objects, and the usage-data question.
#pragma once

#include "viewkit/view_interfaces.h"

#include <QLabel>
#include <QWidget>

#include <functional>

class QFrame;
class QGridLayout;
class QVBoxLayout;

// A text link that underlines while the mouse is over it.
class TLinkLabel : public QLabel
{
    Q_OBJECT
public:
    TLinkLabel(const QString& text, QWidget* parent = nullptr);
signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

class TfrmViewWelcome : public QWidget, public IWindow
{
    Q_OBJECT
public:
    explicit TfrmViewWelcome(QWidget* parent = nullptr);

    void MessageSink(const THVTMessage&) override {}

    // The link of that caption (tests); nullptr when there is none.
    TLinkLabel* Link(const QString& caption) const;

    // Usage-data request (about a second after creation).
    void CheckUsageData();
    void UsageDataOk();
    void UsageDataNo();
    void UsageDataLater();

    void OpenVisualization();
    void ConfigureVisualization();
    void ManageConfigurators();
    void ManageForms();

    QFrame* pUsageData;

private:
    using TAction = std::function<void()>;
    TLinkLabel* addLink(QWidget* parent, const QString& caption, TAction action, bool big = false);
    QWidget* addEntry(QGridLayout* grid, int row, int column, const QString& picture, const QString& caption,
                      TAction captionAction, TAction pictureAction,
                      const std::vector<std::pair<QString, TAction>>& links);
    QWidget* addSection(QVBoxLayout* page, const QString& title);
    void buildUsagePanel(QVBoxLayout* page);
    void addShortcut(const QKeySequence& keys, TAction action);
    THVTID createConfigurator();

    QString fKernelVersion;
};

// Adds the welcome view to the view registry.
void RegisterShellViews();
