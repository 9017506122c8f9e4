/*
 * Builds a form with one row per function parameter, choosing a control from the parameter's type,
 * and turns each control's state back into a PHP argument through hvt::php::Literal. Row 0 of the
 * layout always holds lblEmpty, which reports that there is no function or no parameters; the
 * parameter rows follow it, and fRows mirrors them in the same order. Every SetParameters or Clear
 * deletes the previous controls, so pointers from Control() do not outlive that call. Texts that
 * do not convert surface as std::runtime_error with a translated message.
 */
#include "script/function_parameters.h"

#include "core/php_code.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include <cmath>
#include <stdexcept>

namespace {

[[noreturn]] void notConvertible(const QString& text, const char* kind)
{
    throw std::runtime_error(TFunctionParameters::tr("'%1' is not a valid %2 value")
                                 .arg(text, QString::fromLatin1(kind))
                                 .toStdString());
}

// Surrounding spaces are ignored. "12a", an empty text, or a number beyond the qint64 range fails
// the conversion and throws.
qint64 toInteger(const QString& text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok)
        notConvertible(text, "integer");
    return v;
}

// The user's number format first; the C form ("1.5") is understood too.
double toFloat(const QString& text)
{
    bool ok = false;
    // In a locale whose decimal mark is a comma, "1,5" converts on the first try, and "1.5" gets a
    // second chance through the C locale. Infinities and NaN are rejected after either conversion.
    double v = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok)
        v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        notConvertible(text, "float");
    return v;
}

} // namespace

TFunctionParameters::TFunctionParameters(QWidget* parent) : QWidget(parent)
{
    // lblEmpty goes in as row 0 before Clear runs, because clearRows keeps the first row and
    // removes only those after it.
    fLayout = new QFormLayout(this);
    fLayout->setContentsMargins(0, 0, 0, 0);
    lblEmpty = new QLabel(this);
    fLayout->addRow(lblEmpty);
    Clear();
}

bool TFunctionParameters::IsInstanceIDParameter(const THVTPHPParameterInfo& p)
{
    // Both the type and the exact, case-sensitive description must match.
    return p.Type_ == vtInteger && p.Description == QLatin1StringView("InstanceID");
}

void TFunctionParameters::clearRows()
{
    // removeRow deletes the row's label and field widgets, including any Select button.
    while (fLayout->rowCount() > 1)
        fLayout->removeRow(1);
    fRows.clear();
}

void TFunctionParameters::Clear()
{
    clearRows();
    lblEmpty->setText(TFunctionParameters::tr("No function selected."));
    lblEmpty->show();
}

void TFunctionParameters::SetParameters(const std::vector<THVTPHPParameterInfo>& parameters, int first)
{
    clearRows();
    // A negative first counts as 0, and a first past the end gives no rows. Object names use the
    // parameter index, so with first = 1 the first row's control is "param1".
    for (size_t i = size_t(std::max(first, 0)); i < parameters.size(); ++i) {
        const THVTPHPParameterInfo& p = parameters[i];
        QWidget* control = nullptr;
        QWidget* field = nullptr;
        if (p.Type_ == vtBoolean) {
            auto* box = new QComboBox(this);
            // Index 0 is TRUE, which ArgumentText relies on.
            box->addItems({QStringLiteral("TRUE"), QStringLiteral("FALSE")});
            connect(box, &QComboBox::currentIndexChanged, this, &TFunctionParameters::Changed);
            control = box;
        } else if (p.Type_ == vtInteger && !p.Enumeration.isEmpty()) {
            auto* box = new QComboBox(this);
            box->addItems(p.Enumeration);
            connect(box, &QComboBox::currentIndexChanged, this, &TFunctionParameters::Changed);
            control = box;
        } else if (p.Type_ == vtInteger || p.Type_ == vtFloat || p.Type_ == vtString) {
            auto* edit = new QLineEdit(this);
            if (p.Type_ == vtInteger)
                edit->setText(QStringLiteral("0"));
            else if (p.Type_ == vtFloat)
                edit->setText(QLocale().toString(0.0, 'f', 2));
            connect(edit, &QLineEdit::textChanged, this, &TFunctionParameters::Changed);
            control = edit;
            // The button exists only if SelectInstance was set before this call. The lambda
            // captures the text box, which lives inside field and is deleted with it.
            if (IsInstanceIDParameter(p) && SelectInstance) {
                field = new QWidget(this);
                auto* row = new QHBoxLayout(field);
                row->setContentsMargins(0, 0, 0, 0);
                edit->setParent(field);
                row->addWidget(edit, 1);
                auto* select = new QPushButton(TFunctionParameters::tr("Select"), field);
                select->setObjectName(QStringLiteral("btnSelect"));
                row->addWidget(select);
                connect(select, &QPushButton::clicked, this, [this, edit] { SelectInstance(edit); });
            }
        }
        if (control)
            control->setObjectName(QStringLiteral("param%1").arg(i));
        const QString label =
            QCoreApplication::translate("FunctionParameters", p.Description.toUtf8().constData());
        // Parameters without a control, such as variants and arrays, still get a label row and an
        // fRows entry with a null control, so row indexes always match fRows.
        if (field || control)
            fLayout->addRow(label + QLatin1Char(':'), field ? field : control);
        else
            fLayout->addRow(new QLabel(label + QLatin1Char(':'), this));
        fRows.push_back({p, control});
    }
    lblEmpty->setText(TFunctionParameters::tr("No parameters"));
    lblEmpty->setVisible(fRows.empty());
}

qint64 TFunctionParameters::IntegerValue(int row) const
{
    // Rows without a text box, combo boxes included, give 0. Bad text throws. The row must be
    // below RowCount, as it is not checked here.
    auto* edit = qobject_cast<QLineEdit*>(Control(row));
    return edit ? toInteger(edit->text()) : 0;
}

QString TFunctionParameters::ArgumentText(int row) const
{
    const TRow& r = fRows[size_t(row)];
    if (auto* box = qobject_cast<QComboBox*>(r.Control)) {
        if (r.Info.Type_ == vtBoolean)
            return hvt::php::Literal(box->currentIndex() == 0);
        // An empty selection (index -1) becomes 0.
        return hvt::php::Literal(qint64(std::max(box->currentIndex(), 0)));
    }
    if (auto* edit = qobject_cast<QLineEdit*>(r.Control)) {
        switch (r.Info.Type_) {
        case vtInteger:
            return hvt::php::Literal(toInteger(edit->text()));
        case vtFloat:
            return hvt::php::Literal(toFloat(edit->text()));
        default:
            return hvt::php::Literal(edit->text());
        }
    }
    // No control for variants and arrays: a value PHP accepts for them keeps
    // the call valid (an empty argument would not be).
    return r.Info.Type_ == vtArray ? QStringLiteral("[]") : QStringLiteral("null");
}
