// The busy indicator: a small "Loading..." window shown around long server
// operations. ShowStatus/HideStatus (main_interfaces.h) nest through its
// counter; only the outermost pair shows and hides it.
#pragma once

#include <QDialog>

class QLabel;

class TfrmSOAPLoading : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSOAPLoading(QWidget* owner = nullptr);
    ~TfrmSOAPLoading() override;

    void ShowStatus(const QString& text);
    void HideStatus();
    int Counter() const { return fCounter; }

    QLabel* lblText;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    int fCounter = 0;
};

// The program-wide indicator used by ShowStatus/HideStatus (the main window
// sets its own at creation). Without one the calls only count.
void SetStatusIndicator(TfrmSOAPLoading* indicator);
TfrmSOAPLoading* StatusIndicator();
