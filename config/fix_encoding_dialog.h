// Repairs scripts whose text was stored twice encoded (UTF-8 bytes read as
// Latin-1 and encoded again, "Ã¤" for "ä"): lists them and writes the
// repaired text back on request.
#pragma once

#include "core/hvt_types.h"
#include "viewkit/view_interfaces.h"

#include <QDialog>
#include <QString>

#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

// The text with one level of double encoding undone, or nothing when the
// text does not read as such (plain ASCII, characters beyond Latin-1, or
// bytes that are not UTF-8).
std::optional<QString> RepairDoubleEncoding(const QString& text);

class TfrmUtilControlFixEncoding : public QDialog, public ISpecialPage
{
    Q_OBJECT
public:
    explicit TfrmUtilControlFixEncoding(QWidget* parent = nullptr);
    void SetInstanceID(THVTID InstanceID) override { fInstanceID = InstanceID; }

    // Reads every script of the mirror and lists those that need repair.
    void Scan();
    // Writes the repaired text of every ticked script.
    void Repair();
    QTreeWidget* List() const { return lvScripts; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct TFound
    {
        THVTID ScriptID;
        QString Repaired;
    };
    THVTID fInstanceID = 0;
    bool fScanned = false;
    std::vector<TFound> fFound;
    QLabel* lblInfo = nullptr;
    QTreeWidget* lvScripts = nullptr;
    QPushButton* btnRepair = nullptr;
};
