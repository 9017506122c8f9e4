#include "config/pages/module_control.h"

#include "config/pages/repository_pictures.h"
#include "core/rpc_calls.h"
#include "dialogs/item_selector.h"
#include "viewkit/busy.h"
#include "viewkit/message_dlg.h"
#include "viewkit/platform.h"
#include "viewkit/status_colours.h"
#include "viewkit/theme_icon.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString memberText(const nlohmann::json& object, const char* member)
{
    const auto it = object.find(member);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

QString localRepositoryText()
{
    return TfrmPModuleControl::tr("This function is not available for local repositories!");
}

} // namespace

QString MaskRepositoryPassword(const QString& url)
{
    const qsizetype scheme = url.indexOf(QLatin1String("://"));
    if (scheme < 0)
        return url;
    const qsizetype authorityStart = scheme + 3;
    qsizetype authorityEnd = authorityStart;
    while (authorityEnd < url.size() && !QStringLiteral("/?#").contains(url.at(authorityEnd)))
        ++authorityEnd;
    const qsizetype at = url.lastIndexOf(QLatin1Char('@'), authorityEnd - 1);
    if (at < authorityStart)
        return url;
    const qsizetype colon = url.indexOf(QLatin1Char(':'), authorityStart);
    if (colon < 0 || colon > at)
        return url; // a user name without a password
    return url.left(colon + 1) + QStringLiteral("******") + url.mid(at);
}

TfrmPModuleControl::TfrmPModuleControl(QWidget* owner, THVTID instanceID)
    : TPropertyPageFrame(owner, instanceID)
{
    btnAdd = new QPushButton(HVTIcon(QStringLiteral("list-add")), TfrmPModuleControl::tr("Add"), this);
    btnCheckUpdates = new QPushButton(HVTIcon(QStringLiteral("view-refresh")),
                                      TfrmPModuleControl::tr("Check for updates"), this);
    lblError = new QLabel(this);
    lblError->setObjectName(QStringLiteral("lblError"));
    SetStatusStrip(lblError, TStatusTone::Error);
    lblError->setWordWrap(true);
    lblError->hide();

    lvModules = new QTreeWidget(this);
    lvModules->setColumnCount(colCount);
    lvModules->setHeaderLabels({TfrmPModuleControl::tr("Module"), TfrmPModuleControl::tr("URL"), QString(),
                                TfrmPModuleControl::tr("Branch"), QString(), QString(), QString()});
    lvModules->setRootIsDecorated(false);
    lvModules->setUniformRowHeights(true);
    lvModules->setSelectionMode(QAbstractItemView::SingleSelection);
    QHeaderView* header = lvModules->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(colModule, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(colURL, QHeaderView::Stretch);
    header->setSectionResizeMode(colBranch, QHeaderView::ResizeToContents);
    for (int c : {colOpen, colChangeBranch, colUpdate, colDelete}) {
        header->setSectionResizeMode(c, QHeaderView::Fixed);
        lvModules->setColumnWidth(c, 28);
    }
    header->setMinimumSectionSize(24);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnCheckUpdates);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(lblError);
    layout->addWidget(lvModules, 1);

    connect(btnAdd, &QPushButton::clicked, this, [this] { Guarded([this] { AddModule(); }, this); });
    connect(btnCheckUpdates, &QPushButton::clicked, this,
            [this] { Guarded([this] { CheckForUpdates(); }, this); });
    connect(lvModules, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
        const int row = lvModules->indexOfTopLevelItem(item);
        Guarded([&] { CellClicked(row, column); }, this);
    });
}

void TfrmPModuleControl::UpdateGUI()
{
    fRows.clear();
    lblError->hide();
    try {
        const nlohmann::json names = MC_GetModuleList(fInstanceID);
        for (const nlohmann::json& entry : names.is_array() ? names : nlohmann::json::array()) {
            TModuleRow row;
            row.Name = entry.is_string() ? QString::fromStdString(entry.get<std::string>())
                                         : QString::fromStdString(entry.dump());
            try {
                nlohmann::json info = MC_GetModuleRepositoryInfo(fInstanceID, row.Name);
                // A module kept outside a repository has no address.
                if (info.is_object() && !memberText(info, "ModuleURL").isEmpty()) {
                    info["ModuleURL"] = toJson(MaskRepositoryPassword(memberText(info, "ModuleURL")));
                    row.Repository = std::move(info);
                }
            } catch (const std::exception& e) {
                row.ErrorText = QString::fromUtf8(e.what());
            }
            try {
                MC_IsModuleValid(fInstanceID, row.Name);
            } catch (const std::exception& e) {
                row.ErrorText = QString::fromUtf8(e.what());
            }
            fRows.push_back(std::move(row));
        }
    } catch (const std::exception& e) {
        lblError->setText(QString::fromUtf8(e.what()));
        lblError->show();
    }
    std::stable_sort(fRows.begin(), fRows.end(), [](const TModuleRow& a, const TModuleRow& b) {
        return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
    });
    repaintList();
}

QString TfrmPModuleControl::url(const TModuleRow& row) const
{
    return row.Repository ? memberText(*row.Repository, "ModuleURL") : QString();
}

void TfrmPModuleControl::repaintList()
{
    const int current = lvModules->currentIndex().row();
    lvModules->clear();
    for (const TModuleRow& row : fRows) {
        auto* item = new QTreeWidgetItem(lvModules);
        item->setText(colModule, row.Name);
        item->setText(colURL, url(row));
        item->setToolTip(colURL, url(row));
        item->setText(colBranch, row.Repository ? memberText(*row.Repository, "ModuleBranch") : QString());
        item->setIcon(colOpen, RepositoryPicture(TRepositoryPicture::OpenPage));
        item->setToolTip(colOpen, TfrmPModuleControl::tr("Open the repository's page"));
        item->setIcon(colChangeBranch, RepositoryPicture(TRepositoryPicture::ChangeBranch));
        item->setToolTip(colChangeBranch, TfrmPModuleControl::tr("Change the branch"));
        if (row.UpdateAvailable == true) {
            item->setIcon(colUpdate, RepositoryPicture(TRepositoryPicture::UpdateAvailable));
            item->setToolTip(colUpdate, TfrmPModuleControl::tr("An update is available"));
        } else if (!row.ErrorText.isEmpty()) {
            item->setIcon(colUpdate, RepositoryPicture(TRepositoryPicture::Error));
            item->setToolTip(colUpdate, row.ErrorText);
        } else if (row.UpdateAvailable == false) {
            item->setIcon(colUpdate, RepositoryPicture(TRepositoryPicture::UpToDate));
            item->setToolTip(colUpdate, TfrmPModuleControl::tr("Up to date"));
        }
        item->setIcon(colDelete, RepositoryPicture(TRepositoryPicture::Delete));
        item->setToolTip(colDelete, TfrmPModuleControl::tr("Delete"));
    }
    if (current >= 0 && current < lvModules->topLevelItemCount())
        lvModules->setCurrentItem(lvModules->topLevelItem(current));
}

void TfrmPModuleControl::AddModule()
{
    QString address = QStringLiteral("https://git.halvetra.com/modules/pool-control.git");
    if (!InputQuery(TfrmPModuleControl::tr("URL"), TfrmPModuleControl::tr("Module Repository"), address,
                    this))
        return;
    MC_CreateModule(fInstanceID, address);
    UpdateGUI();
}

void TfrmPModuleControl::CheckForUpdates()
{
    TStatusGuard busy;
    for (TModuleRow& row : fRows) {
        try {
            row.UpdateAvailable = MC_IsModuleUpdateAvailable(fInstanceID, row.Name);
            row.ErrorText.clear();
        } catch (const std::exception& e) {
            row.UpdateAvailable.reset();
            row.ErrorText = QString::fromUtf8(e.what());
        }
    }
    repaintList();
}

void TfrmPModuleControl::CellClicked(int index, int column)
{
    if (index < 0 || index >= int(fRows.size()))
        return;
    TModuleRow& row = fRows[size_t(index)];
    switch (column) {
    case colOpen: {
        if (!row.Repository) {
            MessageDlg(localRepositoryText(), TMsgDlgType::Information, QMessageBox::Ok, this);
            return;
        }
        const QString address = url(row);
        const QString scheme = QUrl(address).scheme().toLower();
        // Only web addresses go to the browser; anything else (git://,
        // ssh://) is offered for the clipboard.
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
            if (MessageDlg(TfrmPModuleControl::tr(
                               "Only HTTP/HTTPS repositories can be opened in your web browser!\r\n"
                               "Do you want to place the URL into your clipboard?"),
                           TMsgDlgType::Confirmation, QMessageBox::Yes | QMessageBox::No,
                           this) == QMessageBox::Yes)
                QGuiApplication::clipboard()->setText(address);
            return;
        }
        OpenURLOrTell(address);
        return;
    }
    case colChangeBranch: {
        if (!row.Repository) {
            MessageDlg(localRepositoryText(), TMsgDlgType::Information, QMessageBox::Ok, this);
            return;
        }
        nlohmann::json branches;
        {
            TStatusGuard busy;
            branches = MC_GetModuleRepositoryRemoteBranchList(fInstanceID, row.Name);
        }
        QStringList names;
        for (const nlohmann::json& b : branches.is_array() ? branches : nlohmann::json::array())
            if (b.is_object())
                names << memberText(b, "ModuleBranch");
        TfrmItemSelector selector(this);
        selector.setWindowTitle(TfrmPModuleControl::tr("Branch"));
        selector.SetItems(names, memberText(*row.Repository, "ModuleBranch"));
        if (ExecModal(selector) != QDialog::Accepted)
            return;
        const QString branch = selector.SelectedItem();
        MC_UpdateModuleRepositoryBranch(fInstanceID, row.Name, branch);
        (*row.Repository)["ModuleBranch"] = toJson(branch);
        repaintList();
        return;
    }
    case colUpdate:
        if (row.UpdateAvailable == true) {
            if (MessageDlg(TfrmPModuleControl::tr("Do you really want to update this Module?"),
                           TMsgDlgType::Confirmation, QMessageBox::Yes | QMessageBox::No, this,
                           QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
                return;
            if (!MC_IsModuleClean(fInstanceID, row.Name)) {
                if (MessageDlg(TfrmPModuleControl::tr(
                                   "This module has local changes which will be lost after the update. Do "
                                   "you really want to continue?"),
                               TMsgDlgType::Confirmation, QMessageBox::Yes | QMessageBox::No, this,
                               QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
                    return;
                MC_RevertModule(fInstanceID, row.Name);
            }
            MC_UpdateModule(fInstanceID, row.Name);
            MessageDlg(TfrmPModuleControl::tr("Update succeeded"), TMsgDlgType::Information, QMessageBox::Ok,
                       this);
            row.UpdateAvailable = false;
            repaintList();
        } else if (!row.ErrorText.isEmpty()) {
            MessageDlg(row.ErrorText, TMsgDlgType::Error, QMessageBox::Ok, this);
        } else if (!row.Repository) {
            MessageDlg(localRepositoryText(), TMsgDlgType::Information, QMessageBox::Ok, this);
        }
        return;
    case colDelete:
        if (MessageDlg(TfrmPModuleControl::tr("Do you really want to delete this Module?"),
                       TMsgDlgType::Confirmation, QMessageBox::Yes | QMessageBox::No, this, QMessageBox::No,
                       QMessageBox::No) != QMessageBox::Yes)
            return;
        MC_DeleteModule(fInstanceID, row.Name);
        fRows.erase(fRows.begin() + index);
        repaintList();
        return;
    default:
        return;
    }
}
