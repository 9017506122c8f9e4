// Running a form's buttons and sliders: the connect commands, the special
// dialogs and PHP code on the server, and what their output does.
#include "config/config_form.h"
#include "config/config_form_control.h"
#include "config/connect_qr_dialog.h"
#include "config/special_dialogs.h"
#include "core/hvt_soap_proxy.h"
#include "core/rpc_calls.h"
#include "viewkit/console_context.h"
#include "viewkit/message_dlg.h"
#include "viewkit/platform.h"

#include <QCoreApplication>
#include <QDialog>
#include <QRegularExpression>
#include <QUrl>

#include <memory>
#include <stdexcept>

namespace {

// This prefix marks a form action as a connect command or a special dialog rather than script
// code.
const QString kSpecial = QStringLiteral("special:");
// The instance status that the connect commands require before they run.
constexpr int kStatusActive = 102;

} // namespace

// Addresses from the server open only when they are web addresses.
bool OpenServerAddress(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) ||
        url.host().isEmpty())
        Fail(QCoreApplication::translate("TfrmPGeneric",
                                         "The address %1 is not a web address and was not opened")
                 .arg(address));
    return OpenURLOrTell(url.toString(QUrl::FullyEncoded));
}

// The invitation mail of the connect service; every value is encoded for a
// mailto address.
QString ConnectMailLink(const QString& licensee, const QString& url,
                        const std::vector<std::pair<QString, THVTID>>& configurators)
{
    // A CRLF blank line separates the paragraphs of the mail body.
    const QString lines = QStringLiteral("\r\n\r\n");
    QString body =
        QCoreApplication::translate("TfrmPGeneric", "Welcome to Halvetra Connect!") + lines +
        QCoreApplication::translate("TfrmPGeneric", "Your personal address is %1").arg(url) + lines +
        QCoreApplication::translate("TfrmPGeneric",
                                    "You can use the following links for our Halvetra Mobile Apps:");
    for (const auto& [name, id] : configurators)
        body += QStringLiteral("\r\n") + name + QStringLiteral(": ") + MobileAppLink(url, id);
    // keep lists the characters left unencoded. Only the recipient keeps '@'; spaces, '&' and '?'
    // in the subject and body are percent-encoded, so they cannot start a new query field.
    auto enc = [](const QString& s, const QByteArray& keep = {}) {
        return QString::fromLatin1(QUrl::toPercentEncoding(s, keep));
    };
    return QStringLiteral("mailto:") + enc(licensee, "@") + QStringLiteral("?subject=") +
           enc(QStringLiteral("Halvetra Connect")) + QStringLiteral("&body=") + enc(body);
}

void TfrmPGeneric::runSpecialConnect(const QString& what)
{
    const THVTSOAPProxy* proxy = HVTProxy();
    const THVTInstance* instance = proxy ? proxy->GetInstance(fInstanceID) : nullptr;
    // Requires both a proxy that knows the instance and an instance whose status is kStatusActive.
    if (!instance || instance->InstanceStatus != kStatusActive)
        Fail(tr("Please ensure an active connection to our Connect server!"));
    const QString url = CC_GetURL(fInstanceID);
    if (url.isEmpty())
        Fail(tr("Could not load URL from Connect server"));
    // ConnectVistrel and ConnectURL both open the service address, subject to the web-address
    // check.
    if (what == QStringLiteral("ConnectVistrel") || what == QStringLiteral("ConnectURL")) {
        OpenServerAddress(url);
    } else if (what == QStringLiteral("ConnectMobile")) {
        TfrmConnectQRCode dialog(this, url);
        ExecModal(dialog);
    } else {
        // Coming from RunAction, only ConnectMail reaches this branch. Each configurator instance
        // is named by its object, or by its id when the object is unknown.
        std::vector<std::pair<QString, THVTID>> configurators;
        for (THVTID id : proxy->GetInstanceListByModuleID(kVistrelConfigurator)) {
            const THVTObject* o = proxy->GetObject(id);
            configurators.emplace_back(o ? o->ObjectName : QString::number(id), id);
        }
        OpenURLOrTell(ConnectMailLink(HVT_GetLicensee(), url, configurators));
    }
}

void TfrmPGeneric::showScriptOutput(const QString& output)
{
    QString text = output.trimmed();
    // Blank output, including output that is only whitespace, shows nothing.
    if (text.isEmpty())
        return;
    // Output that starts with a web address is opened rather than shown.
    if (text.startsWith(QStringLiteral("http://")) || text.startsWith(QStringLiteral("https://"))) {
        OpenServerAddress(text);
        return;
    }
    // The lazy match removes each tag on its own, and DotMatchesEverythingOption lets a tag span
    // lines; for example, "a<b>x</b>" becomes "ax".
    static const QRegularExpression tags(QStringLiteral("<.*?>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    text.remove(tags);
    text.remove(QStringLiteral("Warning:"));
    const int cut = text.indexOf(QStringLiteral("in - on line"));
    if (cut >= 0)
        text.truncate(cut);
    text = text.trimmed();
    MessageDlg(text, TMsgDlgType::Information, QMessageBox::Ok, this);
}

void TfrmPGeneric::RunAction(const QString& code)
{
    if (code.startsWith(kSpecial)) {
        const QString rest = code.mid(kSpecial.size());
        // The four connect commands are matched before the table lookup, so they never reach
        // CreateSpecialDialog.
        if (rest == QStringLiteral("ConnectVistrel") || rest == QStringLiteral("ConnectURL") ||
            rest == QStringLiteral("ConnectMobile") || rest == QStringLiteral("ConnectMail")) {
            runSpecialConnect(rest);
            return;
        }
        // The unique_ptr owns the dialog; an unknown name yields null.
        std::unique_ptr<QDialog> dialog(CreateSpecialDialog(rest, this));
        if (!dialog)
            Fail(tr("Cannot find special form with name %1").arg(rest));
        // A dialog that implements ISpecialPage is given the instance before it is shown.
        if (auto* special = dynamic_cast<ISpecialPage*>(dialog.get()))
            special->SetInstanceID(fInstanceID);
        ExecModal(*dialog);
        dialog.reset();
        // The page's controls are reloaded from the server after every special dialog.
        UpdateGUI();
        return;
    }
    // Any other action is run on the server through ActionScript, waiting for the result, and the
    // output goes to showScriptOutput.
    showScriptOutput(HVT_RunScriptTextWait(ActionScript(code)));
}
