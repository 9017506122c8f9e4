// Configuration pages against the demo home of a demo server started for
// the test, hosted in a plain widget that stands in for the edit-instance
// view (it counts the unsaved-state messages pages send it).
#pragma once

#include "config/property_page.h"
#include "tests/dialogs/dialogs_fixture.h"

#include <QVBoxLayout>
#include <QWidget>

class TTestHost : public QWidget, public IPropertyPageHost
{
public:
    TTestHost() { new QVBoxLayout(this); }
    void MessageSink(const THVTMessage& msg) override
    {
        Messages.push_back(msg);
        if (Page)
            Page->MessageSink(msg);
    }
    // Puts the page in and shows it (the first showing loads a generic page).
    void host(TPropertyPageFrame* page)
    {
        Page = page;
        layout()->addWidget(page);
        resize(900, 700);
        show();
    }
    TPropertyPageFrame* Page = nullptr;
    std::vector<THVTMessage> Messages;
};

class ConfigTest : public DialogsTest
{
protected:
    QStringList serverArguments() const override { return {QStringLiteral("--demo")}; }

    // The first instance of a module, by its name.
    THVTID instanceOf(const QString& moduleName) const
    {
        for (const auto& i : proxy->InstanceList)
            if (i->ModuleInfo.ModuleName == moduleName)
                return i->InstanceID;
        ADD_FAILURE() << "no instance of " << moduleName.toStdString();
        return 0;
    }
    THVTID objectNamed(const QString& name) const
    {
        for (const auto& o : proxy->ObjectList)
            if (o && o->ObjectName == name)
                return o->ObjectID;
        ADD_FAILURE() << "no object " << name.toStdString();
        return 0;
    }

    TTestHost host;
};
