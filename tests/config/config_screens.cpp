// Pictures of the generic form (a rich form, a list with row colours), the
// connect QR code and the three module pages, against a running demo
// server with its demo home: config_screens <port> <folder>.
#include "config/config_form.h"
#include "config/connect_qr_dialog.h"
#include "config/register.h"
#include "core/hvt_soap_proxy.h"
#include "core/json_rpc.h"
#include "core/rpc_calls.h"
#include "viewkit/console_context.h"

#include <QApplication>
#include <QDir>
#include <QScrollArea>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Without both a port and a folder it prints the usage and exits with 2.
    if (argc < 3) {
        std::fprintf(stderr, "usage: config_screens <port> <folder>\n");
        return 2;
    }
    // Connects to the server on the local machine at the given port.
    InitializeRPC(QStringLiteral("127.0.0.1"), QString::fromLocal8Bit(argv[1]).toInt(), false, 0, QString(),
                  QString(), QString());
    THVTSOAPProxy proxy;
    // The snapshot fills the proxy, and SetHVTProxy makes it the one pages read from until it is
    // cleared at the end.
    const std::string text = HVT_GetSnapshot().toStdString();
    proxy.LoadSnapshotText(text.data(), text.size());
    SetHVTProxy(&proxy);
    RegisterConfigViews();
    const QDir out(QString::fromLocal8Bit(argv[2]));

    // Returns 0 when no instance of the module exists.
    auto instance = [&](const QString& module) -> THVTID {
        for (const auto& i : proxy.InstanceList)
            if (i->ModuleInfo.ModuleName == module)
                return i->InstanceID;
        return 0;
    };
    auto shoot = [&](const QString& module, const QString& file, QSize size) {
        const THVTID id = instance(module);
        QScrollArea area;
        area.setWidgetResizable(true);
        area.resize(size);
        auto& pages = TPropertyPageHandler::instance();
        TPropertyPageFrame* page = nullptr;
        // A module with a registered page gets that page; any other gets the generic form from the
        // server with empty values.
        if (const TPropertyPage* entry = pages.GetPropertPage(module))
            page = pages.CreatePage(*entry, nullptr, id);
        else
            page = pages.CreateGenericPage(nullptr, id, HVT_GetConfigurationForm(id), QStringLiteral("{}"));
        area.setWidget(page);
        area.show();
        // Processing events lets the page lay out and load before it is grabbed.
        app.processEvents();
        area.grab().save(out.filePath(file));
        return page;
    };
    shoot(QStringLiteral("Demo Scene Table"), QStringLiteral("form_rich.png"), {900, 1500});
    shoot(QStringLiteral("Demo Configurator"), QStringLiteral("form_list.png"), {900, 700});
    shoot(QStringLiteral("WebHook Control"), QStringLiteral("page_webhook.png"), {700, 400});
    shoot(QStringLiteral("Event Control"), QStringLiteral("page_event_control.png"), {700, 450});
    shoot(QStringLiteral("WebOAuth Control"), QStringLiteral("page_weboauth.png"), {700, 400});
    // The QR dialog shows the address the server gives for the Connect Control instance.
    TfrmConnectQRCode qr(nullptr, CC_GetURL(instance(QStringLiteral("Connect Control"))));
    qr.show();
    app.processEvents();
    qr.grab().save(out.filePath(QStringLiteral("connect_qr.png")));
    // Cleared before the proxy on the stack is destroyed.
    SetHVTProxy(nullptr);
    return 0;
}
