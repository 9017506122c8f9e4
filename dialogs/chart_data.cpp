/*
 * Converts chart content between TChartData and the server's JSON text. nlohmann::ordered_json
 * keeps keys in insertion order. Writing merges equal profile and side pairs into a shared axes
 * array that rows reference by index. Reading is lenient: missing or wrong-typed fields fall back
 * to defaults, unknown types leave data.Type alone, and an older root-level "profile" overrides
 * every row's axis. The helpers text, integer and color do the loose field conversion.
 */
#include "dialogs/chart_data.h"

#include <QCoreApplication>

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace {

using ojson = nlohmann::ordered_json;

[[noreturn]] void malformed()
{
    throw std::runtime_error(
        QCoreApplication::translate("ChartData", "Chart data is malformed!").toStdString());
}

// Any non-string value, null included, reads as an empty string.
QString text(const ojson& value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// A missing or non-number field gives fallback. Floating values are truncated by the int
// conversion, so 3.9 reads as 3.
int integer(const ojson& object, const char* key, int fallback = 0)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number())
        return fallback;
    return it->is_number_integer() ? int(it->get<qint64>()) : int(it->get<double>());
}

// "#RRGGBB"; anything else reads as black.
int color(const ojson& value)
{
    // Only seven characters starting with '#' are parsed: "#1a2B3c" gives 0x1A2B3C, while "#FFF"
    // or "red" give 0.
    const QString t = text(value);
    if (t.size() != 7 || !t.startsWith(QLatin1Char('#')))
        return 0;
    bool ok = false;
    const int rgb = t.mid(1).toInt(&ok, 16);
    return ok ? rgb : 0;
}

} // namespace

QString ChartColorText(int color)
{
    // Keeps the low 24 bits and pads to six upper-case hex digits: 0xab gives "#0000AB", and -1
    // gives "#FFFFFF".
    return QStringLiteral("#%1").arg(color & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

QString ChartDataToText(const TChartData& data)
{
    // Bool charts write neither axes nor per-row axis indices.
    const bool boolean = data.Type == TChartType::Bool;
    ojson datasets = ojson::array();
    ojson axes = ojson::array();
    for (const TChartDataset& row : data.Datasets) {
        ojson d = ojson::object();
        d["variableID"] = row.VariableID;
        d["timeOffset"] = row.TimeOffset;
        if (!row.Title.isEmpty())
            d["title"] = row.Title.toStdString();
        d["strokeColor"] = ChartColorText(row.StrokeColor).toStdString();
        // A negative fill is written as "clear", which ChartDataFromText reads back as -1.
        d["fillColor"] =
            row.FillColor < 0 ? std::string("clear") : ChartColorText(row.FillColor).toStdString();
        if (!boolean) {
            // An axis is identified by its profile and side. A linear search reuses an equal axis
            // or appends a new one. Rows (Temp, left), (Temp, left), (Hum, right) give axes
            // [Temp/left, Hum/right] with indices 0, 0, 1.
            const ojson axis = {{"profile", row.Profile.toStdString()},
                                {"side", row.Side == 0 ? "left" : "right"}};
            size_t index = 0;
            while (index < axes.size() && axes[index] != axis)
                ++index;
            if (index == axes.size())
                axes.push_back(axis);
            d["axis"] = index;
        }
        datasets.push_back(std::move(d));
    }
    ojson root = ojson::object();
    root["datasets"] = std::move(datasets);
    if (!boolean)
        root["axes"] = std::move(axes);
    root["type"] = boolean ? "bool" : data.Type == TChartType::Bar ? "bar" : "line";
    // The text is indented by two spaces, and ensure_ascii escapes every non-ASCII character.
    return QString::fromStdString(root.dump(2, ' ', true));
}

void ChartDataFromText(const QString& content, TChartData& data)
{
    // Parsing with exceptions disabled yields a discarded value on bad input, which is reported
    // through malformed().
    const ojson root = ojson::parse(content.toStdString(), nullptr, false);
    if (root.is_discarded() || !root.is_object())
        malformed();

    const QString type = text(root.value("type", ojson()));
    if (type == QLatin1String("line"))
        data.Type = TChartType::Line;
    else if (type == QLatin1String("bar"))
        data.Type = TChartType::Bar;
    else if (type == QLatin1String("bool"))
        data.Type = TChartType::Bool;

    // Missing or non-array axes read as an empty array, so every row keeps the default Profile and
    // Side.
    const ojson noAxes = ojson::array();
    const ojson& axes = root.contains("axes") && root["axes"].is_array() ? root["axes"] : noAxes;
    // Older content names one profile for all datasets, on the left.
    const bool oneProfile = root.contains("profile") && root["profile"].is_string();

    // Rows are cleared before datasets is checked, so content without a datasets array yields no
    // rows, while its type may already have been applied.
    data.Datasets.clear();
    const auto datasets = root.find("datasets");
    if (datasets == root.end() || !datasets->is_array())
        return;
    for (const ojson& d : *datasets) {
        // Non-object entries are skipped without an error.
        if (!d.is_object())
            continue;
        TChartDataset row;
        row.VariableID = THVTID(integer(d, "variableID"));
        row.TimeOffset = integer(d, "timeOffset");
        row.Title = text(d.value("title", ojson()));
        row.StrokeColor = color(d.value("strokeColor", ojson()));
        const ojson fill = d.value("fillColor", ojson());
        // "clear" gives -1. A missing fillColor goes through color() and reads as 0, black, not as
        // none.
        row.FillColor = text(fill) == QLatin1String("clear") ? -1 : color(fill);
        // An index out of range, or pointing at a non-object, leaves Profile empty and Side 0. Any
        // side other than "left" reads as right (1).
        const int index = integer(d, "axis", 0);
        if (index >= 0 && size_t(index) < axes.size() && axes[size_t(index)].is_object()) {
            const ojson& axis = axes[size_t(index)];
            row.Profile = text(axis.value("profile", ojson()));
            row.Side = text(axis.value("side", ojson())) == QLatin1String("left") ? 0 : 1;
        }
        // The older single profile overrides whatever axis the row named and puts it on the left.
        if (oneProfile) {
            row.Profile = text(root["profile"]);
            row.Side = 0;
        }
        data.Datasets.push_back(row);
    }
}
