#include "config/pages/skin_control.h"

#include "config/pages/repository_pictures.h"
#include "core/rpc_calls.h"
#include "viewkit/busy.h"
#include "viewkit/message_dlg.h"
#include "viewkit/status_colours.h"
#include "viewkit/theme_icon.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString skinText(const nlohmann::json& object, const char* member)
{
    if (!object.is_object())
        return QString();
    const auto it = object.find(member);
    if (it == object.end() || it->is_null())
        return QString();
    return it->is_string() ? QString::fromStdString(it->get<std::string>())
                           : QString::fromStdString(it->dump());
}

// What stands in for a skin whose information cannot be read.
nlohmann::json substitute(const QString& name)
{
    return {{"SkinName", name.toStdString()}, {"SkinAuthor", "-"}, {"SkinVersion", "-"},
            {"SkinCompatible", false},        {"SkinURL", ""},     {"SkinGIT", ""}};
}

} // namespace

QString TfrmPSkinControl::TSkinRow::Name() const
{
    return skinText(Skin, "SkinName");
}

TfrmPSkinControl::TfrmPSkinControl(QWidget* owner, THVTID instanceID) : TPropertyPageFrame(owner, instanceID)
{
    btnAdd = new QPushButton(HVTIcon(QStringLiteral("list-add")), tr("Add"), this);
    btnCheckUpdates = new QPushButton(HVTIcon(QStringLiteral("view-refresh")), tr("Check for updates"), this);
    cbLoginSkin = new QComboBox(this);
    cbLoginSkin->setMinimumContentsLength(16);
    auto* lblLoginSkin = new QLabel(tr("Login Skin:"), this);
    lblLoginSkin->setBuddy(cbLoginSkin);
    lblError = new QLabel(this);
    SetStatusStrip(lblError, TStatusTone::Error);
    lblError->setWordWrap(true);
    lblError->hide();

    lvSkins = new QTreeWidget(this);
    lvSkins->setColumnCount(colCount);
    lvSkins->setHeaderLabels({tr("Skin"), tr("Author"), tr("Icons"), tr("Version"), QString(), QString()});
    lvSkins->setRootIsDecorated(false);
    lvSkins->setUniformRowHeights(true);
    QHeaderView* header = lvSkins->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(colSkin, QHeaderView::Stretch);
    header->setSectionResizeMode(colAuthor, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(colIcons, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(colVersion, QHeaderView::ResizeToContents);
    header->setMinimumSectionSize(24);
    for (int c : {colUpdate, colDelete}) {
        header->setSectionResizeMode(c, QHeaderView::Fixed);
        lvSkins->setColumnWidth(c, 28);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnCheckUpdates);
    buttons->addStretch(1);
    buttons->addWidget(lblLoginSkin);
    buttons->addWidget(cbLoginSkin);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(lblError);
    layout->addWidget(lvSkins, 1);

    connect(btnAdd, &QPushButton::clicked, this, [this] { Guarded([this] { AddSkin(); }, this); });
    connect(btnCheckUpdates, &QPushButton::clicked, this,
            [this] { Guarded([this] { CheckForUpdates(); }, this); });
    connect(lvSkins, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
        const int row = lvSkins->indexOfTopLevelItem(item);
        Guarded([&] { CellClicked(row, column); }, this);
    });
    connect(cbLoginSkin, &QComboBox::currentIndexChanged, this,
            [this](int index) { Guarded([&] { loginSkinChosen(index); }, this); });
}

void TfrmPSkinControl::UpdateGUI()
{
    fLoading = true;
    struct TDone
    {
        bool& flag;
        ~TDone() { flag = false; }
    } done{fLoading};

    cbLoginSkin->clear();
    cbLoginSkin->addItem(tr("Default"));
    fRows.clear();
    lblError->hide();
    try {
        const nlohmann::json names = SC_GetSkinList(fInstanceID);
        for (const nlohmann::json& entry : names.is_array() ? names : nlohmann::json::array()) {
            const QString name = entry.is_string() ? QString::fromStdString(entry.get<std::string>())
                                                   : QString::fromStdString(entry.dump());
            cbLoginSkin->addItem(name);
            TSkinRow row;
            try {
                row.Skin = SC_GetSkin(fInstanceID, name);
                if (!row.Skin.is_object())
                    row.Skin = substitute(name);
            } catch (const std::exception& e) {
                row.Skin = substitute(name);
                row.ErrorText = QString::fromUtf8(e.what());
            }
            fRows.push_back(std::move(row));
        }
    } catch (const std::exception& e) {
        lblError->setText(QString::fromUtf8(e.what()));
        lblError->show();
    }

    const nlohmann::json current = HVT_GetProperty(fInstanceID, QStringLiteral("DefaultSkin"));
    const QString skin = current.is_string() ? QString::fromStdString(current.get<std::string>()) : QString();
    int selected = 0;
    for (int i = 1; i < cbLoginSkin->count() && selected == 0; ++i)
        if (cbLoginSkin->itemText(i) == skin)
            selected = i;
    cbLoginSkin->setCurrentIndex(selected);

    std::stable_sort(fRows.begin(), fRows.end(), [](const TSkinRow& a, const TSkinRow& b) {
        return a.Name().compare(b.Name(), Qt::CaseInsensitive) < 0;
    });
    repaintList();
}

void TfrmPSkinControl::repaintList()
{
    const int current = lvSkins->currentIndex().row();
    lvSkins->clear();
    for (const TSkinRow& row : fRows) {
        auto* item = new QTreeWidgetItem(lvSkins);
        item->setText(colSkin, row.Name());
        item->setText(colAuthor, skinText(row.Skin, "SkinAuthor"));
        const auto icons = row.Skin.find("SkinIcons");
        item->setText(colIcons, icons != row.Skin.end() && icons->is_array() ? QString::number(icons->size())
                                                                             : QStringLiteral("-"));
        item->setText(colVersion, skinText(row.Skin, "SkinVersion"));
        if (row.Repository) {
            const bool news =
                skinText(*row.Repository, "SkinRemoteCommit") != skinText(*row.Repository, "SkinLocalCommit");
            item->setIcon(colUpdate, RepositoryPicture(news ? TRepositoryPicture::UpdateAvailable
                                                            : TRepositoryPicture::UpToDate));
            item->setToolTip(colUpdate, news ? tr("An update is available") : tr("Up to date"));
        } else if (!row.ErrorText.isEmpty()) {
            item->setIcon(colUpdate, RepositoryPicture(TRepositoryPicture::Error));
            item->setToolTip(colUpdate, row.ErrorText);
        }
        item->setIcon(colDelete, RepositoryPicture(TRepositoryPicture::Delete));
        item->setToolTip(colDelete, tr("Delete"));
    }
    if (current >= 0 && current < lvSkins->topLevelItemCount())
        lvSkins->setCurrentItem(lvSkins->topLevelItem(current));
}

void TfrmPSkinControl::AddSkin()
{
    QString address = QStringLiteral("https://git.halvetra.com/skins/halvetra-classic.git");
    if (!InputQuery(tr("URL"), tr("Skin Repository"), address, this))
        return;
    SC_CreateSkin(fInstanceID, address);
    UpdateGUI();
}

void TfrmPSkinControl::CheckForUpdates()
{
    TStatusGuard busy;
    for (TSkinRow& row : fRows) {
        if (!row.ErrorText.isEmpty())
            continue;
        try {
            row.Repository = SC_GetSkinRepositoryInfo(fInstanceID, row.Name());
            row.ErrorText.clear();
        } catch (const std::exception& e) {
            row.Repository.reset();
            row.ErrorText = QString::fromUtf8(e.what());
        }
    }
    repaintList();
}

void TfrmPSkinControl::CellClicked(int index, int column)
{
    if (index < 0 || index >= int(fRows.size()))
        return;
    const TSkinRow& row = fRows[size_t(index)];
    const QString name = row.Name();
    if (column == colUpdate) {
        if (!row.ErrorText.isEmpty()) {
            MessageDlg(row.ErrorText, TMsgDlgType::Error, QMessageBox::Ok, this);
            return;
        }
        if (!row.Repository ||
            skinText(*row.Repository, "SkinRemoteCommit") == skinText(*row.Repository, "SkinLocalCommit"))
            return;
        if (MessageDlg(tr("Do you really want to update this skin?"), TMsgDlgType::Confirmation,
                       QMessageBox::Yes | QMessageBox::No, this, QMessageBox::No,
                       QMessageBox::No) != QMessageBox::Yes)
            return;
        SC_UpdateSkin(fInstanceID, name);
        MessageDlg(tr("Update succeeded"), TMsgDlgType::Information, QMessageBox::Ok, this);
        UpdateGUI();
    } else if (column == colDelete) {
        if (MessageDlg(tr("Do you really want to delete this skin?"), TMsgDlgType::Confirmation,
                       QMessageBox::Yes | QMessageBox::No, this, QMessageBox::No,
                       QMessageBox::No) != QMessageBox::Yes)
            return;
        SC_DeleteSkin(fInstanceID, name);
        fRows.erase(fRows.begin() + index);
        repaintList();
    }
}

void TfrmPSkinControl::loginSkinChosen(int index)
{
    if (fLoading || index < 0)
        return;
    // "Default" is staged as an empty text; a skin as its name, a JSON string.
    const QString skin = index == 0 ? QString() : cbLoginSkin->itemText(index);
    HVT_SetProperty(fInstanceID, QStringLiteral("DefaultSkin"), toJson(skin));
    NotifyChanged();
}
