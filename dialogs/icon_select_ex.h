// TfrmIconSelectEx: the icons of the server's skins (through its skin
// control instance): which skin has the chosen icon, and previews of it.
#pragma once

#include <QDialog>
#include <QImage>
#include <QList>
#include <QSet>

class QComboBox;
class QPushButton;
class QTreeWidget;

class TfrmIconSelectEx : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmIconSelectEx(const QString& icon = QString(), QWidget* parent = nullptr);

    // Reads the skins and their icon names (runs once when the dialog is
    // first shown).
    void Load();
    // Fetches the chosen icon from every skin that has it; a skin whose
    // picture fails is passed by.
    void Preview();
    QString IconName() const;

    int SkinCount() const { return int(fSkins.size()); }
    QString SkinName(int row) const { return fSkins.value(row).name; }
    bool IconAvailable(int row) const;
    QImage PreviewImage(int row) const { return fSkins.value(row).preview; }

    // A picture whose top-left 32 x 32 square is white throughout gets that
    // square painted black (white icons of dark skins stay visible).
    static QImage Prepared(const QImage& image);

    QComboBox* cbIcon;
    QTreeWidget* lvSkins;
    QPushButton* btnPreview;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct TSkin
    {
        QString name;
        QSet<QString> icons;
        QImage preview;
    };

    void iconChanged();
    void refreshRows();

    QString fInitialIcon;
    QList<TSkin> fSkins;
    bool fLoaded = false;
};
