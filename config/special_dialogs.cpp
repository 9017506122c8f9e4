/*
 * Maps a fixed set of names to dialog factories. CreateSpecialDialog builds the dialog whose name
 * matches exactly, case-sensitively, and SpecialDialogNames lists the names in table order.
 */
#include "config/special_dialogs.h"

#include "config/fix_encoding_dialog.h"

#include <functional>

namespace {

struct TSpecialDialog
{
    const char* Name;
    std::function<QDialog*(QWidget* owner)> Create;
};

const std::vector<TSpecialDialog>& table()
{
    // Built once on first use; the table holds a single entry.
    static const std::vector<TSpecialDialog> dialogs = {
        {"UtilControlFixEncoding", [](QWidget* owner) { return new TfrmUtilControlFixEncoding(owner); }},
    };
    return dialogs;
}

} // namespace

QDialog* CreateSpecialDialog(const QString& name, QWidget* owner)
{
    for (const TSpecialDialog& d : table())
        if (name == QLatin1String(d.Name))
            return d.Create(owner);
    return nullptr;
}

QStringList SpecialDialogNames()
{
    QStringList names;
    for (const TSpecialDialog& d : table())
        names << QString::fromLatin1(d.Name);
    return names;
}
