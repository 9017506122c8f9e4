// The script a test-center button runs: the instance id and the value of
// every named test-center control as PHP variables, then the form's code.
// Values travel as PHP literals, so that quotes, "$", "?>" or line breaks
// in them neither break the script nor change what it does.
#include "config/config_form.h"
#include "config/config_form_control.h"
#include "config/config_form_list.h"
#include "core/php_code.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSlider>

using nlohmann::json;

namespace {

bool isPHPVariableName(const QString& name)
{
    static const QRegularExpression re(
        QStringLiteral("^[A-Za-z_\\x{80}-\\x{10FFFF}][A-Za-z0-9_\\x{80}-\\x{10FFFF}]*$"));
    return re.match(name).hasMatch();
}

QString jsonLiteral(const json& value)
{
    return QStringLiteral("json_decode(") + hvt::php::Literal(QString::fromStdString(value.dump())) +
           QStringLiteral(", true)");
}

} // namespace

QString TfrmPGeneric::ActionScript(const QString& code) const
{
    const QString crlf = QStringLiteral("\r\n");
    QString script = QStringLiteral("<?") + crlf;
    script += QStringLiteral("$id = ") + hvt::php::Literal(qint64(fInstanceID)) + QLatin1Char(';') + crlf;
    for (const auto& cp : fControls) {
        const TControl& c = *cp;
        if (!c.Name.startsWith(QStringLiteral("Action")) || c.Name.size() < 7 ||
            c.Name.at(6) == QLatin1Char('_'))
            continue;
        const QString variable = c.Name.mid(6);
        // A name that is no PHP variable name would be code, not a variable.
        if (!isPHPVariableName(variable))
            continue;
        QString value;
        switch (c.Kind) {
        case TControl::Text:
        case TControl::Hex:
            value = hvt::php::Literal(static_cast<QLineEdit*>(c.Widget)->text());
            break;
        case TControl::Spinner:
        case TControl::FloatSpinner:
            // The spinner's text, as the user sees it.
            value = hvt::php::Literal(static_cast<QAbstractSpinBox*>(c.Widget)->text());
            break;
        case TControl::Check:
            value = hvt::php::Literal(static_cast<QCheckBox*>(c.Widget)->isChecked());
            break;
        case TControl::Slider:
            value = hvt::php::Literal(qint64(static_cast<QSlider*>(c.Widget)->value()));
            break;
        case TControl::Select: {
            const int index = static_cast<QComboBox*>(c.Widget)->currentIndex();
            value = index >= 0 && index < int(c.Options.size()) ? jsonLiteral(c.Options[size_t(index)])
                                                                : QStringLiteral("null");
            break;
        }
        case TControl::List: {
            const std::optional<json> row = static_cast<TFormList*>(c.Widget)->SelectedRow();
            value = row ? jsonLiteral(*row) : QStringLiteral("null");
            break;
        }
        case TControl::FilePicker: {
            QFile file(c.FilePath);
            if (!c.FilePath.isEmpty() && QFileInfo::exists(c.FilePath) && file.open(QIODevice::ReadOnly))
                value = QStringLiteral("base64_decode(") +
                        hvt::php::Literal(QString::fromLatin1(file.readAll().toBase64())) + QLatin1Char(')');
            else
                value = hvt::php::Literal(QString());
            break;
        }
        case TControl::ObjectPicker:
            value = hvt::php::Literal(qint64(c.Id));
            break;
        case TControl::ColorPicker:
            value = hvt::php::Literal(qint64(c.Color < 0 ? -1 : (c.Color & 0xFFFFFF)));
            break;
        default:
            continue; // buttons hold no value
        }
        script += QLatin1Char('$') + variable + QStringLiteral(" = ") + value + QLatin1Char(';') + crlf;
    }
    script += code + crlf + QStringLiteral("?>");
    return script;
}
