// The edit-instance view and its dialogs against a demo server: a small
// plant of instances made for the test, a mirror that follows the server's
// change stream on demand (pump), and a generic form page that records what
// the view asks of it.
#pragma once

#include "config/edit_instance.h"
#include "config/property_page.h"
#include "core/snapshot_changes_reader.h"
#include "tests/dialogs/dialogs_fixture.h"

#include <QCoreApplication>
#include <QPointer>

namespace modules {
inline const QString SerialPort = "{6D0A3B8E-2F41-4C9D-8E57-A1B3C5D7E902}";
inline const QString Gateway = "{A81C5E2F-9D46-4B3A-B7E0-2F5C8D1A6E49}";
inline const QString Light = "{C4E2A9D7-1B58-4F3E-8A06-D9B7E1C3F528}";
inline const QString Vistrel = "{3565B1F2-8F7B-4311-A4B6-1BF1D868F39E}";
inline const QString Configurator = "{E9C3F7B1-4A6D-4E28-9F5B-0C8A2D6E3B71}";
} // namespace modules

// Stands in for the generic form page: notes what it is asked to do.
class TFakeGenericPage : public TGenericConfigPage
{
public:
    TFakeGenericPage(QWidget* owner, THVTID id, QStringList* log) : TGenericConfigPage(owner, id), fLog(log)
    {
    }
    void UpdateGUI() override { *fLog << "page UpdateGUI"; }
    void Apply() override
    {
        *fLog << "page Apply";
        TGenericConfigPage::Apply();
    }
    void UpdateForm(const QString&, const QString& defaults) override
    {
        *fLog << "page UpdateForm " + defaults;
    }
    void SearchSelected(const TPropertiesAndValues& values) override
    {
        QString line = "page SearchSelected";
        for (const TPropertyAndValue& pair : values)
            line += " " + pair.Property_ + "=" + pair.Value.toString();
        *fLog << line;
    }

private:
    QStringList* fLog;
};

class InstanceViewTest : public DialogsTest
{
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        // No form page unless a test asks for the fake one.
        hooks.Assign(TPropertyPageHandler::instance().GenericPage, nullptr);
        // Kept as it is, put back when the test ends (a test may register).
        hooks.Assign(TPropertyPageHandler::instance().SearchDialog,
                     TPropertyPageHandler::instance().SearchDialog);
    }

    void TearDown() override
    {
        views.clear();
        DialogsTest::TearDown();
    }

    void useFakeGenericPage()
    {
        TPropertyPageHandler::instance().GenericPage =
            [this](QWidget* owner, THVTID id, const QString&,
                   const QString& defaults) -> TGenericConfigPage* {
            pageLog << "page made " + defaults;
            return new TFakeGenericPage(owner, id, &pageLog);
        };
    }

    int instance(const QString& module, const QString& name, int parent = 0)
    {
        const int id = HVT_CreateInstance(module);
        HVT_SetName(id, name);
        if (parent != 0)
            HVT_ConnectInstance(id, parent);
        return id;
    }

    // Loads the mirror and follows the stream from there.
    void openMirror()
    {
        open();
        position = proxy->SnapshotTimestamp();
    }

    // The server's messages since the last pump: to the mirror, then to
    // every open view.
    void pump()
    {
        const std::string records = HVT_GetSnapshotChanges(position).dump();
        for (const THVTMessage& m : ParseChangeRecords(records.data(), records.size(), &position)) {
            proxy->MessageSink(m);
            for (auto& view : views)
                if (view)
                    view->MessageSink(m);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TfrmEditInstance& view(int id)
    {
        views.push_back(std::make_unique<TfrmEditInstance>());
        views.back()->OpenObject(THVTID(id));
        return *views.back();
    }

    // Closes the view: what it discards on the way goes to the server.
    void close(TfrmEditInstance& v)
    {
        for (auto& owned : views)
            if (owned.get() == &v)
                owned.reset();
    }

    quint32 position = 0;
    std::vector<std::unique_ptr<TfrmEditInstance>> views;
    QStringList pageLog;
};
