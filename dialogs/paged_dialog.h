// TPagedDialog: a dialog of pages without visible tabs, walked with
// "<< Back" and "Next >>" only. Disabled pages are passed by; "OK" shows on
// the last enabled page, "Next >>" wherever "OK" does not.
#pragma once

#include <QDialog>

class QPushButton;
class QStackedWidget;

class TPagedDialog : public QDialog
{
    Q_OBJECT

public:
    TPagedDialog(const QString& caption, const QString& title, const QString& subtitle,
                 QWidget* parent = nullptr);

    int AddPage(QWidget* page);
    void SetPageEnabled(int index, bool enabled);
    bool PageEnabled(int index) const;
    void ShowPage(int index);
    int CurrentPage() const;
    void Next();
    void Back();
    // "OK": checks the values (an error keeps the dialog open and is shown)
    // and accepts.
    void Confirm();

    QPushButton* btnBack;
    QPushButton* btnNext;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    // Checks the values of a page before "Next >>" leaves it: an error keeps
    // the dialog on the page and is shown.
    virtual void LeavePage(int /*index*/) {}
    // Raises an error whose text is the message when a value is not
    // acceptable.
    virtual void Validate() {}

private:
    int step(int from, int direction) const; // -1 when there is none
    void updateButtons();

    QStackedWidget* pcPages;
    QList<bool> fEnabled;
};
