// Shows every common object dialog against a running server (best one
// started with --demo) and saves a picture of the screen with each (run
// under Xvfb with ImageMagick's import, where open drop-down lists are on the
// picture too):
//
//   dialog_screens HOST PORT OUTDIR
#include "core/hvt_soap_proxy.h"
#include "core/json_rpc.h"
#include "core/rpc_calls.h"
#include "dialogs/add_category.h"
#include "dialogs/add_link.h"
#include "dialogs/add_media.h"
#include "dialogs/add_media_chart.h"
#include "dialogs/add_object.h"
#include "dialogs/add_script.h"
#include "dialogs/chart_data.h"
#include "dialogs/edit_object.h"
#include "dialogs/icon_select_ex.h"
#include "dialogs/icon_selector.h"
#include "dialogs/item_selector.h"
#include "dialogs/location_frame.h"
#include "tests/support/screen_shots.h"
#include "viewkit/console_context.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// Output directory that ConnectAndLoad fills in and every Capture writes to, so it must be set
// before the first shot.
QString gOut;

// Waits 400 ms by default between showing, preparing and capturing, so that layouts and open
// drop-down lists are drawn before the picture is taken.
void settle(int ms = 400)
{
    hvt::screens::Settle(ms);
}

// Places the dialog at a fixed spot, shows it, lets it settle, runs the optional prepare step
// (such as opening a list), settles again, captures it under name with {400, 480} passed to
// Capture, then hides it. Because the dialog is only hidden, a second shoot on the same object
// captures the state it was left in, which the script, media and skin-icon sequences rely on.
void shoot(QDialog& dialog, const char* name, const std::function<void()>& prepare = {})
{
    dialog.move(40, 40);
    dialog.show();
    settle();
    if (prepare)
        prepare();
    settle();
    hvt::screens::Capture(dialog, gOut, QLatin1String(name), {400, 480});
    dialog.hide();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    THVTSOAPProxy proxy;
    // Exit code 2 when connecting or loading fails, before any dialog is built.
    if (!hvt::screens::ConnectAndLoad(argc, argv, "dialog_screens", proxy, gOut))
        return 2;
    TCoreModuleIDs ids;
    // The first instance of each of the two modules is registered as SkinControlID and
    // ArchiveControlID through SetCoreModuleIDs before any dialog is constructed.
    ids.SkinControlID = hvt::screens::FirstOf(
        proxy.GetInstanceListByModuleID(QStringLiteral("{E8C1043A-E2C2-4CC8-88DC-CBF02D45E15E}")));
    ids.ArchiveControlID = hvt::screens::FirstOf(
        proxy.GetInstanceListByModuleID(QStringLiteral("{43192F0B-135B-4CE7-A0A7-1475603F3060}")));
    SetCoreModuleIDs(ids);

    // An object with an ident and a description, and a link, when there are.
    THVTID withIdent = 0, link = hvt::screens::FirstOf(proxy.GetLinkList());
    // Takes the first variable whose mirror object has a non-empty ObjectIdent; if there is none,
    // withIdent stays 0 and "edit-object" shows the same object as "edit-object-root".
    for (THVTID id : proxy.GetVariableList())
        if (const THVTObject* o = proxy.GetObject(id); o && !o->ObjectIdent.isEmpty()) {
            withIdent = id;
            break;
        }

    {
        TfrmAddObject d;
        shoot(d, "add-object", [&] { d.Choose(otScript); });
    }
    {
        TfrmAddCategory d;
        d.frmLocation->SetName(QStringLiteral("Kitchen"));
        d.frmLocation->SetIcon(QStringLiteral("Dining"));
        shoot(d, "add-category");
    }
    {
        TfrmAddScript d;
        shoot(d, "add-script-settings");
        // Back steps from the page shown first to the kind page, which the next shoot captures on
        // the same dialog.
        d.Back();
        shoot(d, "add-script-kind");
    }
    {
        TfrmAddLink d;
        // Without any link the target page is shot with no target set.
        if (link)
            d.SetTarget(proxy.GetLink(link)->TargetID);
        shoot(d, "add-link-target");
        d.Next();
        shoot(d, "add-link-settings");
    }
    // The edit-mode shot needs an existing link, because both its name and its target come from
    // that link.
    if (link) {
        TfrmAddLink d(TfrmAddLink::TMode::Edit);
        d.frmLocation->SetName(proxy.GetObject(link)->ObjectName);
        d.PresetTarget(proxy.GetLink(link)->TargetID);
        shoot(d, "edit-link");
    }
    {
        TfrmEditObject d;
        d.SetObject(*proxy.GetObject(withIdent));
        shoot(d, "edit-object");
        TfrmEditObject root;
        root.SetObject(*proxy.GetObject(0));
        shoot(root, "edit-object-root");
    }
    {
        TfrmIconSelector d(QStringLiteral("WindSpeed"));
        shoot(d, "icon-selector");
        TfrmIconSelector open(QStringLiteral("Bulb"));
        // showPopup runs as the prepare step, after the dialog is visible, so the open list is
        // part of the picture.
        shoot(open, "icon-selector-list", [&] { open.cbIcons->showPopup(); });
        TfrmIconSelector custom(QStringLiteral("MyOwnIcon"));
        shoot(custom, "icon-selector-custom");
    }
    {
        TfrmIconSelectEx d(QStringLiteral("Bulb"));
        shoot(d, "skin-icons");
        // The same dialog is captured three times: plain, after Preview, then with its list open.
        shoot(d, "skin-icons-preview", [&] { d.Preview(); });
        shoot(d, "skin-icons-list", [&] { d.cbIcon->showPopup(); });
    }
    {
        TfrmItemSelector d;
        d.setWindowTitle(QStringLiteral("Branch"));
        d.SetItems({QStringLiteral("main"), QStringLiteral("beta"), QStringLiteral("stable")},
                   QStringLiteral("beta"));
        shoot(d, "item-selector");
    }
    {
        TfrmAddMedia d(QStringLiteral("Add Media"));
        shoot(d, "add-media-image");
        // The media type values serve directly as cbMediaType indices.
        d.cbMediaType->setCurrentIndex(mtForm);
        shoot(d, "add-media-form");
        d.cbMediaType->setCurrentIndex(mtImage);
        // Each .png media in the list is chosen in turn, so the last one wins; only the part after
        // its last backslash is kept and appended to a fixed folder path.
        for (THVTID id : proxy.GetMediaList())
            if (proxy.GetMedia(id)->MediaFile.endsWith(QStringLiteral(".png")))
                d.ChooseFile(QStringLiteral("/home/user/Pictures/") +
                             proxy.GetMedia(id)->MediaFile.section(QLatin1Char('\\'), -1));
        shoot(d, "add-media-file-used");
        d.cbMediaType->setCurrentIndex(mtStream);
        shoot(d, "add-media-stream");
        d.edStream->setText(QStringLiteral("http://192.168.0.20/video.mjpg"));
        // With a stream address filled in, Next moves on to the settings page.
        d.Next();
        shoot(d, "add-media-settings");
    }
    // Only the first chart media is used, because break leaves the loop after it; with no chart
    // media these three shots are skipped.
    for (THVTID id : proxy.GetMediaList()) {
        if (proxy.GetMedia(id)->MediaType != mtChart)
            continue;
        TfrmAddMedia d(QStringLiteral("Edit Media"));
        d.SetMediaType(mtChart);
        // The media content is base64 text, decoded to bytes and read as UTF-8 chart data.
        d.SetChartData(QString::fromUtf8(QByteArray::fromBase64(HVT_GetMediaContent(id).toLatin1())));
        shoot(d, "edit-media-chart");
        TfrmAddMediaChart c;
        // The dataset editor is filled with the last dataset of the chart that was just loaded.
        c.SetDataset(d.ChartData().Datasets.back());
        shoot(c, "media-chart-dataset");
        TfrmAddMediaChart b;
        // A dataset with only its two colors set is shown in boolean-only mode.
        b.SetBooleanOnly(true);
        TChartDataset fresh;
        fresh.StrokeColor = 0x3366CC;
        fresh.FillColor = 0xFFFFFF;
        b.SetDataset(fresh);
        shoot(b, "media-chart-dataset-bool");
        break;
    }
    // Clears the registered proxy pointer before proxy is destroyed on return.
    SetHVTProxy(nullptr);
    return 0;
}
