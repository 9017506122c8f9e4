/*
 * Builds a header, a stack of pages and a row of four buttons, and moves through the stack in step
 * with a parallel list of enabled flags. Navigation always goes through step, which finds the
 * nearest enabled page in one direction. Every change of page or flag ends in updateButtons, which
 * shows either "Next >>" or "OK" and moves the default button with it. Subclasses check values
 * through LeavePage when moving forward and through Validate on "OK".
 */
#include "dialogs/paged_dialog.h"

#include "viewkit/dialog_header.h"
#include "viewkit/message_dlg.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

TPagedDialog::TPagedDialog(const QString& caption, const QString& title, const QString& subtitle,
                           QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->addWidget(CreateDialogHeader(title, subtitle, this));

    pcPages = new QStackedWidget(this);
    pcPages->setObjectName(QStringLiteral("pcPages"));
    auto* pages = new QVBoxLayout;
    pages->setContentsMargins(10, 4, 10, 4);
    pages->addWidget(pcPages, 1);
    layout->addLayout(pages, 1);

    btnBack = new QPushButton(tr("<< Back"), this);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnNext = new QPushButton(tr("Next >>"), this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnOK = new QPushButton(tr("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(tr("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Only OK or Next should react to Enter; updateButtons moves the default between them.
    for (QPushButton* b : {btnBack, btnNext, btnCancel})
        b->setAutoDefault(false);
    btnOK->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(10, 0, 10, 0);
    buttons->addStretch(1);
    buttons->addWidget(btnBack);
    buttons->addWidget(btnNext);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    connect(btnBack, &QPushButton::clicked, this, [this] { Back(); });
    connect(btnNext, &QPushButton::clicked, this, [this] { Next(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TPagedDialog::AddPage(QWidget* page)
{
    // fEnabled grows with the stack, so both share page indices; a new page starts enabled.
    const int index = pcPages->addWidget(page);
    fEnabled.append(true);
    updateButtons();
    return index;
}

void TPagedDialog::SetPageEnabled(int index, bool enabled)
{
    // Out-of-range indices are ignored.
    if (index < 0 || index >= fEnabled.size())
        return;
    fEnabled[index] = enabled;
    // The page's widgets are disabled too, besides being skipped.
    pcPages->widget(index)->setEnabled(enabled);
    updateButtons();
}

bool TPagedDialog::PageEnabled(int index) const
{
    return index >= 0 && index < fEnabled.size() && fEnabled[index];
}

void TPagedDialog::ShowPage(int index)
{
    if (index < 0 || index >= pcPages->count())
        return;
    pcPages->setCurrentIndex(index);
    updateButtons();
}

int TPagedDialog::CurrentPage() const
{
    return pcPages->currentIndex();
}

int TPagedDialog::step(int from, int direction) const
{
    // Scans from the neighbour of from towards direction; with flags {true, false, true}, step(0,
    // 1) skips index 1 and returns 2, while step(2, 1) leaves the range and returns -1.
    for (int i = from + direction; i >= 0 && i < fEnabled.size(); i += direction)
        if (fEnabled[i])
            return i;
    return -1;
}

void TPagedDialog::Next()
{
    const int next = step(CurrentPage(), 1);
    // LeavePage runs only when there is a later enabled page; Guarded returns false when it
    // raises, so the page stays.
    if (next >= 0 && Guarded([this] { LeavePage(CurrentPage()); }, this))
        ShowPage(next);
}

void TPagedDialog::Back()
{
    // Going back runs no page check.
    const int previous = step(CurrentPage(), -1);
    if (previous >= 0)
        ShowPage(previous);
}

void TPagedDialog::Confirm()
{
    if (step(CurrentPage(), 1) >= 0)
        return; // "OK" belongs to the last page
    if (Guarded([this] { Validate(); }, this))
        accept();
}

void TPagedDialog::updateButtons()
{
    const int current = CurrentPage();
    const bool last = step(current, 1) < 0;
    btnBack->setEnabled(step(current, -1) >= 0);
    btnOK->setVisible(last);
    btnNext->setVisible(!last);
    btnOK->setDefault(last);
    btnNext->setDefault(!last);
}
