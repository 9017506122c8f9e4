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
#include "viewkit/console_context.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <cstdio>

namespace {

QString gOut;

void settle(int ms = 500)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void shoot(QWidget& w, const char* name)
{
    w.move(30, 30);
    w.show();
    settle();
    const QString file = QStringLiteral("%1/%2.png").arg(gOut, QLatin1String(name));
    const QString crop = QStringLiteral("%1x%2+0+0").arg(w.width() + 80).arg(w.height() + 80);
    if (QGuiApplication::platformName() == QLatin1String("offscreen") ||
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                     QStringLiteral("-crop"), crop, file}) != 0)
        w.grab().save(file);
    std::printf("%s\n", qPrintable(file));
    w.hide();
}

THVTID firstOf(const std::vector<THVTID>& ids)
{
    return ids.empty() ? 0 : ids.front();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: variable_screens HOST PORT OUTDIR\n");
        return 2;
    }
    InitializeRPC(QString::fromLocal8Bit(argv[1]), std::atoi(argv[2]), false, 0, QString(), QString(),
                  QString());
    THVTSOAPProxy proxy;
    const std::string text = HVT_GetSnapshot().toStdString();
    proxy.LoadSnapshotText(text.data(), text.size());
    SetHVTProxy(&proxy);
    TCoreModuleIDs ids;
    ids.ArchiveControlID =
        firstOf(proxy.GetInstanceListByModuleID(QStringLiteral("{43192F0B-135B-4CE7-A0A7-1475603F3060}")));
    SetCoreModuleIDs(ids);
    gOut = QString::fromLocal8Bit(argv[3]);
    QDir().mkpath(gOut);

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
