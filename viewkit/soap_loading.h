// The busy indicator's window: a small "Loading..." window shown around long
// server operations. ShowStatus/HideStatus (viewkit/busy.h) nest through its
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
