/*
 * Shows a connect address as a QR code that a mobile app can scan, for one chosen configurator
 * instance. The constructor fills a combo box with the instances of the configurator module held
 * in the proxy's mirror. Each choice, first for index 0 and later through the combo's signal, runs
 * choose. choose asks the server for the instance's MobileID and then either sets a notice or
 * builds the link with MobileAppLink and encodes it with EncodeQRCode. It stores the text and
 * image in fText and fCode and schedules a repaint, and paintEvent scales fCode into the
 * placeholder widget's rectangle.
 */
#include "config/connect_qr_dialog.h"

#include "core/hvt_soap_proxy.h"
#include "core/rpc_calls.h"
#include "viewkit/console_context.h"
#include "viewkit/message_dlg.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <qrencode.h>

namespace {
// Width in modules of the white border on each side of the code. A 21-module code therefore
// becomes a 21 + 2*4 = 29 pixel square image.
constexpr int kQuietZone = 4;
} // namespace

QString MobileAppLink(const QString& url, THVTID configuratorID)
{
    QString link = url;
    if (link.contains(QStringLiteral("https://")))
        link.replace(QStringLiteral("https://"), QStringLiteral("halvetras://"));
    else
        link.replace(QStringLiteral("http://"), QStringLiteral("halvetra://"));
    return link + QStringLiteral("/#") + QString::number(configuratorID);
}

QImage EncodeQRCode(const QString& text)
{
    const QByteArray data = text.toUtf8();
    // Version 0 lets libqrencode pick the smallest version that fits. The code uses low error
    // correction, 8-bit mode and case-sensitive input. A null result, for example for text too
    // long for any version, yields a null image, which paintEvent skips.
    QRcode* code = QRcode_encodeString(data.constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1);
    if (!code)
        return {};
    const int size = code->width + 2 * kQuietZone;
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Bit 0 of each module byte marks a dark module. Each module becomes one pixel shifted by the
    // quiet zone, and every other pixel keeps the white fill.
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            if (code->data[y * code->width + x] & 1)
                image.setPixel(x + kQuietZone, y + kQuietZone, qRgb(0, 0, 0));
    // The QRcode belongs to the caller and is released once its modules are copied into the image.
    QRcode_free(code);
    return image;
}

TfrmConnectQRCode::TfrmConnectQRCode(QWidget* parent, const QString& url) : QDialog(parent), fURL(url)
{
    setWindowTitle(tr("Halvetra Connect QR-Code"));
    resize(380, 460);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* label = new QLabel(tr("Vistrel:"), this);
    cbConfigurator = new QComboBox(this);
    cbConfigurator->setObjectName(QStringLiteral("cbConfigurator"));
    top->addWidget(label);
    top->addWidget(cbConfigurator, 1);
    layout->addLayout(top);
    pCode = new QWidget(this);
    pCode->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(pCode, 1);
    lblNotice = new QLabel(this);
    lblNotice->setAlignment(Qt::AlignCenter);
    lblNotice->setWordWrap(true);
    layout->addWidget(lblNotice);
    auto* footer = new QLabel(tr("Please ensure, that our Halvetra Mobile App is installed!"), this);
    footer->setAlignment(Qt::AlignCenter);
    layout->addWidget(footer);

    // A configurator with no mirror object is listed by its numeric id. The id is stored as item
    // data for choose.
    if (const THVTSOAPProxy* proxy = HVTProxy())
        for (THVTID id : proxy->GetInstanceListByModuleID(kVistrelConfigurator)) {
            const THVTObject* o = proxy->GetObject(id);
            cbConfigurator->addItem(o ? o->ObjectName : QString::number(id), int(id));
        }
    // The selector is hidden when there is at most one configurator, since there is nothing to
    // choose.
    label->setVisible(cbConfigurator->count() > 1);
    cbConfigurator->setVisible(cbConfigurator->count() > 1);
    // The connection is made after the items are added, so the index change caused by the first
    // addItem is not seen here. The first entry is therefore chosen explicitly below.
    connect(cbConfigurator, &QComboBox::currentIndexChanged, this,
            GuardedSlot([this](int index) { choose(index); }));
    if (cbConfigurator->count() == 0)
        lblNotice->setText(tr("There is no visualisation configurator on this server"));
    else
        Guarded([this] { choose(0); }, this);
}

QString TfrmConnectQRCode::Notice() const
{
    return lblNotice->text();
}

void TfrmConnectQRCode::choose(int index)
{
    // The previous result is cleared first, so a choice that does not complete shows neither the
    // old code nor its text. An index of -1 leaves the dialog empty.
    fText.clear();
    fCode = QImage();
    lblNotice->clear();
    if (index >= 0) {
        const THVTID id = THVTID(cbConfigurator->itemData(index).toInt());
        const nlohmann::json mobile = HVT_GetProperty(id, QStringLiteral("MobileID"));
        // Only a numeric MobileID equal to -1 disables access. The value is compared as a double
        // so that an integer -1 and a float -1 both match, and any other value, including a
        // non-number, produces a code.
        if (mobile.is_number() && mobile.get<double>() == -1) {
            lblNotice->setText(tr("Mobile access is disabled for this configurator"));
        } else {
            fText = MobileAppLink(fURL, id);
            fCode = EncodeQRCode(fText);
        }
    }
    // Repaints so that paintEvent draws the new fCode, or nothing when it is null.
    update();
}

void TfrmConnectQRCode::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    if (fCode.isNull())
        return;
    QPainter painter(this);
    const QRect area = pCode->geometry();
    // As large as fits, whole pixels per module so that edges stay sharp.
    const int scale = std::max(1, std::min(area.width(), area.height()) / fCode.width());
    const int side = fCode.width() * scale;
    const QRect target(area.center().x() - side / 2, area.center().y() - side / 2, side, side);
    // The whole placeholder is whitened, so the margin around the scaled code widens the quiet
    // zone.
    painter.fillRect(area, Qt::white);
    painter.drawImage(target, fCode);
}
