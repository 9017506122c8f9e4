#include "tree/object_references.h"

#include "core/hvt_soap_proxy.h"
#include "tree/tree_icons.h"
#include "viewkit/console_context.h"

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
    if (row < 0 || row >= int(fRefs.size()))
        return;
    fSelectedID = fRefs[size_t(row)].ObjectID;
    accept();
}
