/*
 * Object picker dialog built from a TfrmViewLocations in logical mode and select mode, started at
 * a given object. The view's picked signal, raised by Enter or OK, stores the id and accepts.
 * SelectTree runs the dialog modally and remembers the last id picked, for the next call made with
 * id 0.
 */
#include "tree/select_tree.h"

#include "tree/view_locations.h"
#include "viewkit/message_dlg.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Keeps its value between calls and changes only after an accepted pick.
THVTID gLastSelectedID = 0;
}

TfrmSelectTree::TfrmSelectTree(TObjectTypes allowed, TVarTypes allowedVars, THVTID start, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmSelectTree"));
    setWindowTitle(tr("Location Tree"));
    fView = new TfrmViewLocations(this);
    // SetTreeView builds the tree. It has to run before SetCurrentSelected below, which can only
    // find the start node in a built model.
    fView->SetTreeView(tvLogical);
    fView->ConfigureTree(tmSelect, allowed, allowedVars);
    if (start != 0)
        fView->SetCurrentSelected(start);
    connect(fView, &TfrmViewLocations::picked, this, [this](THVTID id) {
        fSelectedID = id;
        accept();
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Neither button turns into the default on focus, so Enter is left to the tree's key handling,
    // which picks with the allowed check.
    buttons->button(QDialogButtonBox::Ok)->setAutoDefault(false);
    buttons->button(QDialogButtonBox::Cancel)->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, GuardedSlot([this] { Pick(); }));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(fView);
    layout->addWidget(buttons);
    resize(500, 550);
}

void TfrmSelectTree::Pick()
{
    fView->pickFromSelection();
}

bool SelectTree(QWidget* parent, TObjectTypes allowed, TVarTypes allowedVars, THVTID& id)
{
    // Example: with id 0 and a last pick of 123 the picker starts at 123. When both are 0, no
    // start row is chosen.
    TfrmSelectTree dialog(allowed, allowedVars, id != 0 ? id : gLastSelectedID, parent);
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    id = dialog.SelectedID();
    gLastSelectedID = id;
    return true;
}
