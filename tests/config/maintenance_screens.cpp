// Shows the archive control, module control and skin control pages inside
// the edit-instance view against a running server (best one started with
// --demo) and saves a picture of each (run under Xvfb with ImageMagick's
// import; offscreen the view draws itself):
//
//   maintenance_screens HOST PORT OUTDIR
#include "config/edit_instance.h"
#include "config/pages/archive_control.h"
#include "config/pages/module_control.h"
#include "config/pages/skin_control.h"
#include "config/register.h"
#include "core/hvt_soap_proxy.h"
#include "core/json_rpc.h"
#include "core/rpc_calls.h"
#include "tests/support/screen_shots.h"
#include "viewkit/console_context.h"
#include "viewkit/message_dlg.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <functional>

namespace {

QString gOut;

void settle(int ms = 700)
{
    hvt::screens::Settle(ms);
}

void shoot(THVTID instance, const char* name, const std::function<void(TPropertyPageFrame*)>& prepare = {})
{
    QWidget* view = CreateEditInstanceWindow(instance);
    if (!view) {
        std::fprintf(stderr, "no view for %d\n", int(instance));
        return;
    }
    view->resize(980, 560);
    view->move(0, 0);
    view->show();
    settle();
    auto* frame = dynamic_cast<TfrmEditInstance*>(view);
    if (prepare && frame)
        prepare(frame->PropertyPage());
    settle();
    hvt::screens::Capture(*view, gOut, QLatin1String(name), {20, 20});
    delete view;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    THVTSOAPProxy proxy;
    if (!hvt::screens::ConnectAndLoad(argc, argv, "maintenance_screens", proxy, gOut))
        return 2;
    RegisterConfigViews();
    // Questions are answered "No" without showing them.
    TDialogScript::SetUnattended(true);

    shoot(hvt::screens::FirstOf(
              proxy.GetInstanceListByModuleID(QStringLiteral("{7C3A6B52-0E4D-4F1B-9A28-5D61E0C2B8F4}"))),
          "module-control", [](TPropertyPageFrame* page) {
              if (auto* p = dynamic_cast<TfrmPModuleControl*>(page)) {
                  p->CheckForUpdates();
                  p->lvModules->setCurrentItem(p->lvModules->topLevelItem(0));
              }
          });
    shoot(hvt::screens::FirstOf(
              proxy.GetInstanceListByModuleID(QStringLiteral("{E8C1043A-E2C2-4CC8-88DC-CBF02D45E15E}"))),
          "skin-control", [](TPropertyPageFrame* page) {
              if (auto* p = dynamic_cast<TfrmPSkinControl*>(page))
                  p->CheckForUpdates();
          });
    shoot(hvt::screens::FirstOf(
              proxy.GetInstanceListByModuleID(QStringLiteral("{43192F0B-135B-4CE7-A0A7-1475603F3060}"))),
          "archive-control", [](TPropertyPageFrame* page) {
              if (auto* p = dynamic_cast<TfrmPArchiveControl*>(page))
                  p->lvVariables->setCurrentItem(p->lvVariables->topLevelItem(1));
          });
    return 0;
}
