/*
 * Edits one chart dataset: a variable chosen only through the object picker, its axis profile and
 * side, a time offset, a legend title, and the stroke and fill colours. SetDataset loads the
 * widgets from a TChartDataset and Dataset reads them back, so the two round-trip, with a
 * transparent fill carried as -1 both ways. fStrokeColor and fFillColor hold the colours. Every
 * colour change goes through updateColors, which repaints the button swatches and the example
 * panel that reads those same fields by reference. OK accepts only after Confirm's title check
 * passes.
 */
#include "dialogs/add_media_chart.h"

#include "core/hvt_soap_proxy.h"
#include "core/rpc_calls.h"
#include "viewkit/console_context.h"
#include "viewkit/main_interface.h"
#include "viewkit/message_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace {

// Keeps only the low 24 bits as RGB, so 0x12345678 draws as #345678.
QColor rgb(int color)
{
    return QColor(QRgb(color & 0xFFFFFF));
}

// The stroke as a line over the fill, as the chart will draw them.
class TExample : public QWidget
{
public:
    // Holds references to the dialog's colour fields and a pointer to its checkbox rather than
    // copies, so each repaint shows the current colours without the dialog pushing values in.
    TExample(QWidget* parent, const int& stroke, const int& fill, const QCheckBox* transparent)
        : QWidget(parent), fStroke(stroke), fFill(fill), fTransparent(transparent)
    {
        setMinimumSize(120, 36);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRect r = rect().adjusted(1, 1, -1, -1);
        p.fillRect(r, Qt::white);
        QPolygon line;
        // Seven points are spread evenly over the width, and the odd ones drop by a third of the
        // height. At the 120x36 minimum, r is 118x34, so the points alternate between top+8 and
        // top+19 at x offsets 0, 19, 39, 59, 78, 98 and 118.
        for (int i = 0; i <= 6; ++i)
            line << QPoint(r.left() + r.width() * i / 6,
                           r.top() + r.height() / 4 + ((i % 2) ? r.height() / 3 : 0));
        // The fill area is the polyline closed along the bottom edge. It is drawn first so the
        // stroke stays on top; when Transparent is checked, the white background is left instead.
        if (!fTransparent->isChecked()) {
            QPolygon area = line;
            area << r.bottomRight() << r.bottomLeft();
            p.setPen(Qt::NoPen);
            p.setBrush(rgb(fFill));
            p.drawPolygon(area);
        }
        p.setPen(QPen(rgb(fStroke), 2));
        p.drawPolyline(line);
        p.setPen(palette().color(QPalette::Mid));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
    }

private:
    const int& fStroke;
    const int& fFill;
    const QCheckBox* fTransparent;
};

} // namespace

TfrmAddMediaChart::TfrmAddMediaChart(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmAddMediaChart"));
    setWindowTitle(tr("Chart"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;

    // Read-only, so the ID changes only through Select or SetDataset, both of which also set
    // fVariableID.
    edVariableID = new QLineEdit(this);
    edVariableID->setObjectName(QStringLiteral("edVariableID"));
    edVariableID->setReadOnly(true);
    btnSelect = new QPushButton(tr("Select"), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    // Not auto-default, so Enter goes to OK, the one default button.
    btnSelect->setAutoDefault(false);
    auto* variable = new QHBoxLayout;
    variable->addWidget(edVariableID, 1);
    variable->addWidget(btnSelect);
    form->addRow(tr("VariableID:"), variable);

    cbProfile = new QComboBox(this);
    cbProfile->setObjectName(QStringLiteral("cbProfile"));
    form->addRow(tr("Axis profile:"), cbProfile);
    cbSide = new QComboBox(this);
    cbSide->setObjectName(QStringLiteral("cbSide"));
    cbSide->addItems({tr("Left"), tr("Right")});
    form->addRow(tr("Axis side:"), cbSide);

    edTimeOffset = new QLineEdit(QStringLiteral("0"), this);
    edTimeOffset->setObjectName(QStringLiteral("edTimeOffset"));
    // Accepts only integers, yet text that toInt cannot parse, such as an empty field or a lone
    // minus sign, still reaches Dataset as 0.
    edTimeOffset->setValidator(new QIntValidator(edTimeOffset));
    form->addRow(tr("Time offset:"), edTimeOffset);

    chkUseVariableName = new QCheckBox(tr("Use variable name as legend title"), this);
    chkUseVariableName->setObjectName(QStringLiteral("chkUseVariableName"));
    chkUseVariableName->setChecked(true);
    edTitle = new QLineEdit(this);
    edTitle->setObjectName(QStringLiteral("edTitle"));
    // Disabled by hand to match the checked box, because the toggled handler below is not
    // connected yet.
    edTitle->setEnabled(false);
    auto* title = new QVBoxLayout;
    title->addWidget(edTitle);
    title->addWidget(chkUseVariableName);
    form->addRow(tr("Title:"), title);

    btnStrokeColor = new QPushButton(this);
    btnStrokeColor->setObjectName(QStringLiteral("btnStrokeColor"));
    btnStrokeColor->setAutoDefault(false);
    btnStrokeColor->setFixedWidth(60);
    form->addRow(tr("Stroke color:"), btnStrokeColor);
    btnFillColor = new QPushButton(this);
    btnFillColor->setObjectName(QStringLiteral("btnFillColor"));
    btnFillColor->setAutoDefault(false);
    btnFillColor->setFixedWidth(60);
    chkTransparent = new QCheckBox(tr("Transparent"), this);
    chkTransparent->setObjectName(QStringLiteral("chkTransparent"));
    auto* fill = new QHBoxLayout;
    fill->addWidget(btnFillColor);
    fill->addWidget(chkTransparent);
    fill->addStretch(1);
    form->addRow(tr("Fill color:"), fill);
    // Created after chkTransparent exists, since the example reads that checkbox on every paint.
    pnlExample = new TExample(this, fStrokeColor, fFillColor, chkTransparent);
    pnlExample->setObjectName(QStringLiteral("pnlExample"));
    form->addRow(tr("Example:"), pnlExample);
    layout->addLayout(form);

    btnOK = new QPushButton(tr("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(tr("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    connect(btnSelect, &QPushButton::clicked, this, [this] { Guarded([this] { SelectVariable(); }, this); });
    // Checking the box clears and disables the custom title; unchecking enables the empty field
    // for typing.
    connect(chkUseVariableName, &QCheckBox::toggled, this, [this](bool useName) {
        if (useName)
            edTitle->clear();
        edTitle->setEnabled(!useName);
    });
    connect(btnStrokeColor, &QPushButton::clicked, this, [this] {
        // Works on a copy, so the colour is applied only when ColorQuery returns true.
        int color = fStrokeColor;
        if (ColorQuery(tr("Stroke color"), color, this))
            SetStrokeColor(color);
    });
    connect(btnFillColor, &QPushButton::clicked, this, [this] {
        int color = fFillColor;
        if (ColorQuery(tr("Fill color"), color, this))
            SetFillColor(color);
    });
    // Toggling alone switches the fill swatch between white and the kept fill colour.
    connect(chkTransparent, &QCheckBox::toggled, this, [this] { updateColors(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Paints the starting swatches from the field defaults: a black stroke and a white fill.
    updateColors();
    resize(420, sizeHint().height());
}

void TfrmAddMediaChart::SetBooleanOnly(bool booleanOnly)
{
    fBooleanOnly = booleanOnly;
    // Disabled combos also stop setVariable from refilling the profiles. Dataset then writes an
    // empty Profile, while Side is still read from cbSide.
    cbProfile->setEnabled(!booleanOnly);
    cbSide->setEnabled(!booleanOnly);
}

void TfrmAddMediaChart::SetDataset(const TChartDataset& dataset)
{
    fVariableID = dataset.VariableID;
    // ID 0 shows an empty field rather than "0".
    edVariableID->setText(dataset.VariableID ? QString::number(dataset.VariableID) : QString());
    fillProfiles(dataset.VariableID, dataset.Profile);
    // Any non-zero Side maps to Right, index 1.
    cbSide->setCurrentIndex(dataset.Side == 0 ? 0 : 1);
    edTimeOffset->setText(QString::number(dataset.TimeOffset));
    // The box is set before the text because turning it on clears edTitle. An empty title checks
    // the box; a non-empty one unchecks it, and the next line then fills the field.
    chkUseVariableName->setChecked(dataset.Title.isEmpty());
    edTitle->setText(dataset.Title);
    SetStrokeColor(dataset.StrokeColor);
    SetFillColor(dataset.FillColor);
}

TChartDataset TfrmAddMediaChart::Dataset() const
{
    TChartDataset d;
    d.VariableID = fVariableID;
    // A checked box writes an empty title, the same case SetDataset maps back to a checked box.
    d.Title = chkUseVariableName->isChecked() ? QString() : edTitle->text();
    d.Profile = fBooleanOnly ? QString() : cbProfile->currentText();
    d.Side = cbSide->currentIndex() == 1 ? 1 : 0;
    d.TimeOffset = edTimeOffset->text().toInt();
    d.StrokeColor = fStrokeColor;
    // -1 marks a transparent fill, and SetFillColor treats any negative value that way on the way
    // back.
    d.FillColor = chkTransparent->isChecked() ? -1 : fFillColor;
    return d;
}

void TfrmAddMediaChart::SelectVariable()
{
    // Without a main interface there is no picker, so the call does nothing.
    IMainInterface* main = MainInterface();
    if (!main)
        return;
    const TVarTypes types =
        fBooleanOnly ? TVarTypes{vtBoolean} : TVarTypes{vtBoolean, vtInteger, vtFloat, vtString};
    // The picker starts from the current variable and writes the chosen one into id; a false
    // result leaves everything unchanged.
    THVTID id = fVariableID;
    if (!main->CreateSelectTree(TObjectTypes{otVariable}, types, id))
        return;
    // A chart draws what the archive logged: other variables have nothing to show.
    if (const THVTID archive = CoreModuleIDs().ArchiveControlID;
        archive != 0 && !AC_GetLoggingStatus(archive, id)) {
        MessageDlg(tr("Only logged variables are valid!"), TMsgDlgType::Information, QMessageBox::Ok, this);
        return;
    }
    setVariable(id);
}

void TfrmAddMediaChart::setVariable(THVTID id)
{
    fVariableID = id;
    edVariableID->setText(QString::number(id));
    // Profiles are refilled only while they are offered. A custom profile, when set, is
    // preselected over the variable's own one.
    if (cbProfile->isEnabled()) {
        const THVTVariable* v = HVTProxy() ? HVTProxy()->GetVariable(id) : nullptr;
        fillProfiles(id,
                     v ? (v->VariableCustomProfile.isEmpty() ? v->VariableProfile : v->VariableCustomProfile)
                       : QString());
    }
}

void TfrmAddMediaChart::fillProfiles(THVTID id, const QString& select)
{
    // Cleared first, so an unknown variable or a missing proxy leaves an empty list.
    cbProfile->clear();
    const THVTSOAPProxy* proxy = HVTProxy();
    const THVTVariable* v = proxy ? proxy->GetVariable(id) : nullptr;
    if (!v)
        return;
    QStringList names;
    // Keeps only the profiles whose type matches the variable's value type.
    for (const QString& name : proxy->GetVariableProfiles())
        if (const THVTVarProfile* p = proxy->GetVariableProfile(name);
            p && p->ProfileType == v->VariableValue.ValueType)
            names << name;
    // Sorted case-insensitively, so "b", "A" is listed as "A", "b".
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    cbProfile->addItems(names);
    // indexOf gives -1 for a name that is not in the list, which leaves no profile selected.
    cbProfile->setCurrentIndex(int(names.indexOf(select)));
}

void TfrmAddMediaChart::SetStrokeColor(int color)
{
    // Masked to 24 bits like rgb, so the stored value is what the swatch shows.
    fStrokeColor = color & 0xFFFFFF;
    updateColors();
}

void TfrmAddMediaChart::SetFillColor(int color)
{
    // A negative colour checks Transparent but keeps the previous fFillColor, so unchecking the
    // box brings that colour back.
    if (color < 0) {
        chkTransparent->setChecked(true);
    } else {
        fFillColor = color & 0xFFFFFF;
        chkTransparent->setChecked(false);
    }
    // Called explicitly because setChecked emits toggled only when the check state changes, while
    // the colour may have changed anyway.
    updateColors();
}

void TfrmAddMediaChart::updateColors()
{
    const auto swatch = [](QPushButton* b, const QColor& c) {
        b->setStyleSheet(QStringLiteral("background-color: %1;").arg(c.name()));
    };
    swatch(btnStrokeColor, rgb(fStrokeColor));
    // A transparent fill shows as a white swatch.
    swatch(btnFillColor, chkTransparent->isChecked() ? QColor(Qt::white) : rgb(fFillColor));
    // update only schedules a repaint; the example reads the fields itself when it paints.
    pnlExample->update();
}

void TfrmAddMediaChart::Confirm()
{
    // accept runs only when Guarded returns true. The lambda throws for an unchecked box with an
    // empty title, the only case refused.
    if (Guarded(
            [this] {
                if (!chkUseVariableName->isChecked() && edTitle->text().isEmpty())
                    throw std::runtime_error(tr("Custom title must not be empty!").toStdString());
            },
            this))
        accept();
}
