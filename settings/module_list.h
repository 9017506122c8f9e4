// "Modules": the server's loaded libraries with their modules below them.
#pragma once

#include <nlohmann/json.hpp>

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

class TfrmModuleList : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmModuleList(QWidget* parent = nullptr);

    // Asks the server and fills the tree.
    void LoadModules();
    // Fills the tree from the two server answers (arrays of objects).
    void Fill(const nlohmann::json& libraries, const nlohmann::json& modules);

    // "4.03": major in bits 8 to 15, minor (two digits at least) in 0 to 7.
    static QString VersionText(int version);

    QLabel* lblHeader;
    QTreeWidget* tvModules;
    QPushButton* btnOK;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool fLoaded = false;
};
