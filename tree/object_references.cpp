/*
 * Lists where an object is referenced. SearchObjectReferences asks the server under a busy guard
 * and turns each JSON object in the reply into a TObjectReference. When at least one reference is
 * found, it shows them in TfrmObjectReferences. A double click calls PickRow, which stores the
 * row's object id and line and accepts the dialog, so the caller can read both after the modal
 * run. Row numbers equal indexes into fRefs, because rows are added in fRefs order and the list
 * does not sort.
 */
#include "tree/object_references.h"

#include "core/hvt_soap_proxy.h"
#include "core/rpc_calls.h"
#include "tree/tree_icons.h"
#include "viewkit/busy.h"
#include "viewkit/console_context.h"
#include "viewkit/message_dlg.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmObjectReferences::TfrmObjectReferences(const std::vector<TObjectReference>& refs, QWidget* parent)
    : QDialog(parent), fRefs(refs)
{
    setObjectName(QStringLiteral("TfrmObjectReferences"));
    setWindowTitle(tr("Object References"));
    fList = new QTreeWidget(this);
    fList->setRootIsDecorated(false);
    fList->setUniformRowHeights(true);
    fList->setHeaderLabels({tr("Object"), tr("Content"), tr("Line")});
    for (const TObjectReference& r : fRefs) {
        auto* item = new QTreeWidgetItem(fList);
        // Without a proxy, the row shows the bare id and no icon.
        const THVTObject* o = HVTProxy() ? HVTProxy()->GetObject(r.ObjectID) : nullptr;
        item->setText(0, HVTProxy() ? HVTProxy()->GetLocation(r.ObjectID) : QString::number(r.ObjectID));
        if (o)
            item->setIcon(0, ObjectKindIcon(int(o->ObjectType)));
        item->setText(1, r.LineContent.trimmed());
        item->setText(2, QString::number(r.LineNumber));
    }
    fList->header()->resizeSection(0, 260);
    fList->header()->resizeSection(1, 360);
    connect(fList, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { PickRow(fList->indexOfTopLevelItem(item)); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fList);
    layout->addWidget(buttons);
    resize(720, 360);
}

void TfrmObjectReferences::PickRow(int row)
{
    // Rejects -1, which indexOfTopLevelItem returns for an item that is not at the top level, and
    // any index past the end.
    if (row < 0 || row >= int(fRefs.size()))
        return;
    fSelectedID = fRefs[size_t(row)].ObjectID;
    fSelectedLine = fRefs[size_t(row)].LineNumber;
    accept();
}

THVTID SearchObjectReferences(QWidget* parent, THVTID objectID, int& line)
{
    nlohmann::json result;
    {
        TStatusGuard busy;
        result = UC_FindReferences(CoreModuleIDs().UtilsControlID, objectID);
    }
    std::vector<TObjectReference> refs;
    // A reply that is not an array, or that holds no objects, leaves refs empty and ends in "No
    // references found!". Missing keys read as 0 or an empty text.
    if (result.is_array())
        for (const auto& item : result) {
            if (!item.is_object())
                continue;
            TObjectReference r;
            r.ObjectID = THVTID(item.value("ObjectID", 0));
            r.LineNumber = item.value("LineNumber", 0);
            r.LineContent = QString::fromStdString(item.value("LineContent", std::string()));
            refs.push_back(r);
        }
    if (refs.empty()) {
        MessageDlg(TfrmObjectReferences::tr("No references found!"), TMsgDlgType::Information,
                   QMessageBox::Ok, parent);
        // Both this case and a cancelled dialog return 0 and leave line unchanged.
        return 0;
    }
    TfrmObjectReferences dialog(refs, parent);
    if (ExecModal(dialog) != QDialog::Accepted)
        return 0;
    line = dialog.SelectedLine();
    return dialog.SelectedID();
}
