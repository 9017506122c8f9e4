// The content of a chart media: its type and datasets, read from and written
// to the JSON text the server keeps for the chart.
#pragma once

#include "core/hvt_types.h"

#include <QString>

#include <vector>

enum class TChartType
{
    Line,
    Bar,
    Bool
};

// One row of the chart: a variable and how it is drawn.
struct TChartDataset
{
    THVTID VariableID = 0;
    QString Title;   // empty: the variable's name
    QString Profile; // the axis profile (empty for "bool" charts)
    int Side = 0;    // 0 left, 1 right
    int TimeOffset = 0;
    int StrokeColor = 0; // 0xRRGGBB
    int FillColor = -1;  // 0xRRGGBB, or -1 for none
    bool operator==(const TChartDataset&) const = default;
};

struct TChartData
{
    TChartType Type = TChartType::Line;
    std::vector<TChartDataset> Datasets;
};

// "#RRGGBB" with upper-case hex digits.
QString ChartColorText(int color);

// The chart's JSON text, indented, non-ASCII characters escaped. Axes are
// shared: a row uses the first axis with its profile and side, or adds one;
// a "bool" chart has no axes.
QString ChartDataToText(const TChartData& data);

// Reads chart content into data. A type the console does not know leaves
// data's type as it was. Raises "Chart data is malformed!" when the text is
// not a JSON object.
void ChartDataFromText(const QString& text, TChartData& data);
