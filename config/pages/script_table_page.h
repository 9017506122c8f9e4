// Module pages that keep a table of names served by scripts in one string
// property (the web hooks, the OAuth client ids): the list, its "Add Item"
// dialog and deleting rows. Every change is staged on the server at once.
#pragma once

#include "config/property_page.h"

#include <nlohmann/json.hpp>

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QLineEdit;
class QTreeWidget;
class QVBoxLayout;

// A list whose last narrow column deletes its row on a left click, with an
// "Add" button under it; both added to `layout` of `page`.
QTreeWidget* AddDeletableList(QWidget* page, QVBoxLayout* layout, const QString& objectName,
                              const QStringList& headers, std::function<void()> onAdd,
                              std::function<void(int row)> onDelete);

// What distinguishes one table from the other.
struct TScriptTableKind
{
    QString Property;   // "Hooks"
    QString Key;        // "Hook": the member holding the name
    QString Prefix;     // "/hook/", shown in front of the text field
    bool StorePrefix;   // true: the stored name begins with the prefix
    QString KeyCaption; // "Hook:"
    QString Subtitle;   // "WebHook items"
    QString EmptyKey;   // the error for an empty name
};

// The "Add Item" dialog: a name and the script that serves it.
class TfrmScriptTable_AddItem : public QDialog
{
    Q_OBJECT
public:
    TfrmScriptTable_AddItem(QWidget* parent, const TScriptTableKind& kind);

    QString KeyText() const;
    THVTID ScriptID() const { return fScriptID; }
    void SetKeyText(const QString& text);
    // The object picker, restricted to scripts.
    void SelectScript();
    // Checks the input; shows the error and keeps the dialog open when it fails.
    void done(int result) override;

private:
    TScriptTableKind fKind;
    THVTID fScriptID = 0;
    QLineEdit* edKey = nullptr;
    QLineEdit* edScript = nullptr;
};

class TScriptTablePage : public TPropertyPageFrame
{
    Q_OBJECT
public:
    TScriptTablePage(QWidget* owner, THVTID instanceID, TScriptTableKind kind);

    void UpdateGUI() override;
    const nlohmann::json& Table() const { return fTable; }
    QTreeWidget* List() const { return lvItems; }

    void AddItem();
    void DeleteItem(int row);

protected:
    // Makes the add dialog (each page has its own class for it).
    virtual TfrmScriptTable_AddItem* createAddDialog() = 0;

private:
    void fill();
    void write();

    TScriptTableKind fKind;
    nlohmann::json fTable = nlohmann::json::array();
    QTreeWidget* lvItems = nullptr;
};

// The text of a table property: compact JSON with every character beyond
// ASCII as a \u escape (the server keeps the property as a string).
QString TableText(const nlohmann::json& table);
// The array in a table property's value (its text, or an array already);
// an empty array for an empty text.
nlohmann::json ParseTable(const nlohmann::json& value);
// A script's location path for the lists of the module pages ("None" for 0).
QString ScriptLocation(THVTID id);
