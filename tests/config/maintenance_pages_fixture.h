// A maintenance page made through the page registry for a core instance of
// the demo server and hosted in a plain widget that stands in for the
// edit-instance view; the server's change stream is handed to the mirror and
// the page on request.
#pragma once

#include "config/pages/maintenance_pages.h"
#include "config/property_page.h"
#include "core/snapshot_changes_reader.h"
#include "tests/dialogs/dialogs_fixture.h"

#include <QTreeWidget>

#include <vector>

// Stands in for the edit-instance view: keeps what the page told it.
class TPageHost : public QWidget, public IPropertyPageHost
{
public:
    void MessageSink(const THVTMessage& msg) override { Received.push_back(msg); }
    std::vector<THVTMessage> Received;
};

class MaintenancePageTest : public DialogsTest
{
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        static const bool registered = [] {
            RegisterMaintenancePages();
            return true;
        }();
        (void)registered;
    }

    void TearDown() override
    {
        host.reset();
        DialogsTest::TearDown();
    }

    // The first instance of a core module.
    THVTID instanceOf(const char* moduleID)
    {
        const nlohmann::json list = HVT_GetInstanceListByModuleID(QString::fromLatin1(moduleID));
        return list.empty() ? 0 : THVTID(list.front().get<int>());
    }

    // Opens the mirror and makes the registered page for the instance.
    template <class P> P* makePage(const QString& moduleName, THVTID instance)
    {
        open();
        position = proxy->SnapshotTimestamp();
        host = std::make_unique<TPageHost>();
        host->resize(900, 500);
        const TPropertyPage* entry = TPropertyPageHandler::instance().GetPropertPage(moduleName);
        if (!entry) {
            ADD_FAILURE() << "no page for " << moduleName.toStdString();
            return nullptr;
        }
        auto* page =
            dynamic_cast<P*>(TPropertyPageHandler::instance().CreatePage(*entry, host.get(), instance));
        EXPECT_NE(page, nullptr);
        return page;
    }

    // Hands every change record the server has to the mirror, then to the
    // page (as the edit-instance view does).
    void pump(TPropertyPageFrame* page)
    {
        const std::string records = HVT_GetSnapshotChanges(position).dump();
        for (const THVTMessage& m : ParseChangeRecords(records.data(), records.size(), &position)) {
            proxy->MessageSink(m);
            page->MessageSink(m);
        }
    }

    static QStringList column(const QTreeWidget& list, int c)
    {
        QStringList out;
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            out << list.topLevelItem(i)->text(c);
        return out;
    }

    std::unique_ptr<TPageHost> host;
    quint32 position = 0;
};
