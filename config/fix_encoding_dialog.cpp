/*
 * Finds scripts whose stored text reads as double-encoded and writes the repaired text back. The
 * first showEvent runs Scan, which fetches every script of the mirror and tests it with
 * RepairDoubleEncoding. Each hit is kept in fFound while a checked row is appended to lvScripts in
 * the same order. Repair pairs fFound[i] with top-level row i and writes only the ticked ones.
 */
#include "config/fix_encoding_dialog.h"

#include "core/hvt_soap_proxy.h"
#include "core/rpc_calls.h"
#include "viewkit/busy.h"
#include "viewkit/console_context.h"
#include "viewkit/message_dlg.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStringDecoder>
#include <QTreeWidget>
#include <QVBoxLayout>

std::optional<QString> RepairDoubleEncoding(const QString& text)
{
    bool beyondAscii = false;
    // A character above 0xFF cannot come from a Latin-1 read of bytes, and text with nothing at or
    // above 0x80 has nothing to undo, so both cases give no result.
    for (QChar c : text) {
        if (c.unicode() > 0xFF)
            return std::nullopt;
        if (c.unicode() >= 0x80)
            beyondAscii = true;
    }
    if (!beyondAscii)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The characters are turned back into single bytes and decoded as UTF-8. For example, U+00C3
    // U+00A4 become the bytes 0xC3 0xA4, which decode to U+00E4. Invalid UTF-8 or an unchanged
    // result means no repair.
    const QString repaired = decoder.decode(text.toLatin1());
    if (decoder.hasError() || repaired == text)
        return std::nullopt;
    return repaired;
}

TfrmUtilControlFixEncoding::TfrmUtilControlFixEncoding(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Fix encoding of scripts"));
    resize(560, 360);
    auto* layout = new QVBoxLayout(this);
    lblInfo = new QLabel(this);
    lblInfo->setWordWrap(true);
    layout->addWidget(lblInfo);
    lvScripts = new QTreeWidget(this);
    lvScripts->setObjectName(QStringLiteral("lvScripts"));
    lvScripts->setRootIsDecorated(false);
    lvScripts->setHeaderLabels({tr("Script"), tr("Repaired text begins")});
    lvScripts->header()->setStretchLastSection(true);
    layout->addWidget(lvScripts, 1);
    auto* buttons = new QDialogButtonBox(this);
    btnRepair = buttons->addButton(tr("Repair"), QDialogButtonBox::AcceptRole);
    btnRepair->setObjectName(QStringLiteral("btnRepair"));
    buttons->addButton(tr("Close"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("btnClose"));
    // accept follows Repair in the same call, so the dialog stays open when Repair throws.
    connect(btnRepair, &QPushButton::clicked, this, GuardedSlot([this](auto&&...) {
                Repair();
                accept();
            }));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void TfrmUtilControlFixEncoding::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Scanning only on the first show keeps a reshow from fetching every script again. fScanned is
    // set at the start of Scan, so a failed scan is not retried either.
    if (!fScanned)
        Guarded([this] { Scan(); }, this);
}

void TfrmUtilControlFixEncoding::Scan()
{
    fScanned = true;
    fFound.clear();
    lvScripts->clear();
    const THVTSOAPProxy* proxy = HVTProxy();
    // Without a proxy the list stays empty, the label reports that no broken script was found, and
    // Repair is disabled.
    if (proxy) {
        TStatusGuard busy;
        for (THVTID id : proxy->GetScriptList()) {
            const std::optional<QString> repaired = RepairDoubleEncoding(HVT_GetScriptContent(id));
            if (!repaired)
                continue;
            fFound.push_back({id, *repaired});
            auto* item = new QTreeWidgetItem(lvScripts);
            item->setText(0, proxy->GetLocation(id));
            // The preview shows the first 80 characters, with runs of whitespace collapsed.
            item->setText(1, repaired->simplified().left(80));
            item->setCheckState(0, Qt::Checked);
        }
    }
    lvScripts->resizeColumnToContents(0);
    lblInfo->setText(fFound.empty()
                         ? tr("No script with broken encoding was found.")
                         : tr("These scripts hold text that was encoded twice. Tick the ones to repair."));
    btnRepair->setEnabled(!fFound.empty());
}

void TfrmUtilControlFixEncoding::Repair()
{
    for (size_t i = 0; i < fFound.size(); ++i) {
        // Rows are never reordered or removed in this dialog, so row i still belongs to fFound[i].
        QTreeWidgetItem* item = lvScripts->topLevelItem(int(i));
        if (item && item->checkState(0) == Qt::Checked)
            HVT_SetScriptContent(fFound[i].ScriptID, fFound[i].Repaired);
    }
}
