// Shows the variable windows against a running server started with --demo
// (the add and edit dialogs, the profile manager, the watch view with its
// chart, the logged values view) and saves a picture of each (run under Xvfb
// with ImageMagick's import):
//
//   variable_screens HOST PORT OUTDIR
#include "core/hvt_soap_proxy.h"
#include "core/json_rpc.h"
#include "core/rpc_calls.h"
#include "dialogs/add_variable.h"
#include "dialogs/edit_profile.h"
#include "monitor/ac_view.h"
#include "monitor/watch.h"
#include "tests/support/screen_shots.h"
#include "viewkit/console_context.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

namespace {

QString gOut;

void settle(int ms = 500)
{
    hvt::screens::Settle(ms);
}

void shoot(QWidget& w, const char* name)
{
    w.move(30, 30);
    w.show();
    settle();
    hvt::screens::Capture(w, gOut, QLatin1String(name), {80, 80});
    w.hide();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    THVTSOAPProxy proxy;
    if (!hvt::screens::ConnectAndLoad(argc, argv, "variable_screens", proxy, gOut))
        return 2;
    TCoreModuleIDs ids;
    ids.ArchiveControlID = hvt::screens::FirstOf(
        proxy.GetInstanceListByModuleID(QStringLiteral("{43192F0B-135B-4CE7-A0A7-1475603F3060}")));
    SetCoreModuleIDs(ids);

    // A logged float variable with a profile, from the archive's list.
    THVTID logged = 0;
    for (const auto& row : CallRPC(QStringLiteral("AC_GetAggregationVariables"),
                                   nlohmann::json::array({ids.ArchiveControlID, true}))) {
        const THVTVariable* v = proxy.GetVariable(THVTID(row["VariableID"].get<int>()));
        if (v && v->VariableValue.ValueType == vtFloat) {
            logged = v->VariableID;
            break;
        }
    }
    {
        TfrmAddVariable d;
        d.cboType->setCurrentIndex(2);
        d.chkLogging->setChecked(true);
        d.CreateAction();
        shoot(d, "add-variable");
        d.Next();
        shoot(d, "add-variable-settings");
    }
    if (logged) {
        TfrmAddVariable d;
        d.SetVariableID(logged);
        shoot(d, "edit-variable");
    }
    {
        TfrmEditProfile editor;
        editor.SelectProfile(QStringLiteral("~Temperature"));
        shoot(editor, "profile-manager");
    }
    if (logged) {
        TfrmWatch w;
        w.setWindowTitle(proxy.GetObject(logged)->ObjectName);
        w.OpenObject(logged);
        // A few writes so that the history and its chart have rows.
        for (double v : {19.5, 20.25, 21.0, 20.5})
            SetValueFloat(logged, v);
        const auto changes = HVT_GetSnapshotChanges(proxy.SnapshotTimestamp());
        for (const auto& r : changes) {
            if (r["Message"] != VM_UPDATE || r["SenderID"] != logged)
                continue;
            QVariantList data{r["Data"][0].get<double>(), r["Data"][1].get<bool>(), QVariant(),
                              qlonglong(r["Data"][3].get<qint64>())};
            w.MessageSink(THVTMessage(logged, VM_UPDATE, data));
        }
        w.resize(380, 480);
        shoot(w, "watch");
        TfrmACView view(ids.ArchiveControlID, logged, QDateTime::currentSecsSinceEpoch() - 86400);
        shoot(view, "logged-values");
    }
    return 0;
}
