/*
 * Implements the page base class and the page registry. A page keeps its unsaved state in
 * fHasChanges: NotifyChanged sets it and tells the nearest IPropertyPageHost ancestor, while Apply
 * and an IM_CHANGESETTINGS message carrying false clear it. MessageSink handles only messages for
 * the page's own instance; it opens or closes the search dialog and forwards found devices,
 * progress and completion to it. The dialog is made on demand by the registry's SearchDialog
 * factory and held in a QPointer, so its destruction from either side leaves the pointer null. The
 * registry builds pages through registered factories and loads each one with UpdateGUI once it is
 * fully constructed.
 */
#include "config/property_page.h"

#include "core/hvt_types.h"
#include "core/rpc_calls.h"

#include <QCoreApplication>
#include <QEvent>
#include <stdexcept>

TPropertyPageFrame::TPropertyPageFrame(QWidget* owner, THVTID instanceID)
    : QWidget(owner), fInstanceID(instanceID)
{
}

TPropertyPageFrame::~TPropertyPageFrame()
{
    // The connection is cut before deleting, so the dialog's destroyed signal cannot reach
    // onSearchDialogClosed while this page is being torn down.
    if (fSearchDialog) {
        fSearchDialog->disconnect(this);
        delete fSearchDialog.data();
    }
}

ISearchDialog* TPropertyPageFrame::searchDialog() const
{
    // Null when there is no dialog or when the factory's widget lacks ISearchDialog; the search
    // messages are then dropped.
    return dynamic_cast<ISearchDialog*>(fSearchDialog.data());
}

void TPropertyPageFrame::ShowSearchDialog(bool visible)
{
    if (visible) {
        if (!fSearchDialog) {
            const auto& make = TPropertyPageHandler::instance().SearchDialog;
            // With no factory registered, a request to show the dialog does nothing.
            if (!make)
                return;
            // The dialog can outlive the page, so the callback holds a QPointer and ignores a
            // selection made after the page is gone.
            QPointer<TPropertyPageFrame> self(this);
            fSearchDialog = make(this, fInstanceID, [self](const TPropertiesAndValues& values) {
                if (self)
                    self->SearchSelected(values);
            });
            if (!fSearchDialog)
                return;
            // The dialog stops the search when the user closes it.
            connect(fSearchDialog, &QObject::destroyed, this, [this] { onSearchDialogClosed(); });
        }
        // An existing dialog is only shown again and raised; a second one is never made.
        fSearchDialog->show();
        fSearchDialog->raise();
        return;
    }
    if (fSearchDialog) {
        // Disconnecting and clearing the pointer before delete keeps onSearchDialogClosed from
        // running, so HVT_StopSearch is not called on this path.
        QWidget* dialog = fSearchDialog.data();
        dialog->disconnect(this);
        fSearchDialog = nullptr;
        delete dialog;
    }
}

void TPropertyPageFrame::onSearchDialogClosed()
{
    // Runs only when the dialog is destroyed by other means, because the two deleting paths
    // disconnect first. A throwing HVT_StopSearch is swallowed.
    fSearchDialog = nullptr;
    try {
        HVT_StopSearch(fInstanceID);
    } catch (const std::exception&) {
        // The search ends with the dialog either way.
    }
}

// By default the picked device is ignored; pages that can take one over override this.
void TPropertyPageFrame::SearchSelected(const TPropertiesAndValues&) {}

void TPropertyPageFrame::Apply()
{
    fHasChanges = false;
}

void TPropertyPageFrame::MessageSink(const THVTMessage& msg)
{
    if (msg.SenderID != fInstanceID)
        return;
    // A missing position yields an invalid QVariant, which converts to false, empty or 0, so a
    // short Data list is never read out of range.
    auto element = [&](int i) { return i < msg.Data.size() ? msg.Data.at(i) : QVariant(); };
    switch (msg.Message) {
    case IM_CHANGESETTINGS:
        // True only marks the page dirty; false also reloads the controls through UpdateGUI.
        fHasChanges = element(0).toBool();
        if (!fHasChanges)
            UpdateGUI();
        break;
    case IM_CHANGESEARCH:
        ShowSearchDialog(element(0).toBool());
        break;
    case IM_SEARCHUPDATE:
    // Message 10513 is handled the same way as IM_SEARCHUPDATE.
    case 10513:
        if (ISearchDialog* dialog = searchDialog()) {
            TPropertiesAndValues values;
            // Data holds the device name, then the instance id, then property/value pairs from
            // index 2. The i + 1 bound drops an unpaired last element; for example, 7 elements
            // give the pairs (2,3) and (4,5), and element 6 is ignored.
            for (int i = 2; i + 1 < msg.Data.size(); i += 2)
                values.append({msg.Data.at(i).toString(), msg.Data.at(i + 1)});
            dialog->AddDevice(element(0).toString(), THVTID(element(1).toUInt()), values);
        }
        break;
    case IM_SEARCHPROGRESS:
        if (ISearchDialog* dialog = searchDialog())
            dialog->SearchProgress(element(0).toString());
        break;
    case IM_SEARCHCOMPLETE:
        if (ISearchDialog* dialog = searchDialog())
            dialog->SearchComplete();
        break;
    // 10511 opens the dialog and 10512 closes it, the same as IM_CHANGESEARCH with true or false.
    case 10511:
        ShowSearchDialog(true);
        break;
    case 10512:
        ShowSearchDialog(false);
        break;
    default:
        break;
    }
}

void TPropertyPageFrame::NotifyChanged()
{
    fHasChanges = true;
    // Walks up the parents and stops at the first host. With no host the page is still marked
    // dirty, but nothing is told.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* host = dynamic_cast<IPropertyPageHost*>(w)) {
            host->MessageSink(THVTMessage(fInstanceID, IM_CHANGESETTINGS, {true}));
            return;
        }
    }
}

void TPropertyPageFrame::StartSearching()
{
    // Throws std::runtime_error with a translated text; StopSearching applies the same check.
    if (!HVT_SupportsSearching(fInstanceID))
        throw std::runtime_error(
            QCoreApplication::translate("TPropertyPageFrame", "This Instance does not support searching")
                .toStdString());
    HVT_StartSearch(fInstanceID);
}

void TPropertyPageFrame::StopSearching()
{
    if (!HVT_SupportsSearching(fInstanceID))
        throw std::runtime_error(
            QCoreApplication::translate("TPropertyPageFrame", "This Instance does not support searching")
                .toStdString());
    HVT_StopSearch(fInstanceID);
}

TPropertyPageHandler& TPropertyPageHandler::instance()
{
    // A function-local static, built once on first use.
    static TPropertyPageHandler handler;
    return handler;
}

void TPropertyPageHandler::AddPropertyPage(TPropertyPage entry)
{
    // Duplicates are kept, but a lookup returns the first match, so a later entry with the same
    // name is never found.
    fEntries.push_back(std::move(entry));
}

const TPropertyPage* TPropertyPageHandler::GetPropertPage(const QString& moduleName) const
{
    for (const TPropertyPage& entry : fEntries)
        if (entry.ModuleName.compare(moduleName, Qt::CaseInsensitive) == 0)
            return &entry;
    return nullptr;
}

TPropertyPageFrame* TPropertyPageHandler::CreatePage(const TPropertyPage& entry, QWidget* owner,
                                                     THVTID instanceID) const
{
    // UpdateGUI is called here and not in the base constructor, because a virtual call there would
    // not reach the derived page. A null factory result is passed through.
    TPropertyPageFrame* page = entry.Create(owner, instanceID);
    if (page)
        page->UpdateGUI();
    return page;
}

TGenericConfigPage* TPropertyPageHandler::CreateGenericPage(QWidget* owner, THVTID instanceID,
                                                            const QString& form,
                                                            const QString& defaults) const
{
    // Returns null until some component sets GenericPage.
    if (!GenericPage)
        return nullptr;
    TGenericConfigPage* page = GenericPage(owner, instanceID, form, defaults);
    if (page)
        page->UpdateGUI();
    return page;
}
