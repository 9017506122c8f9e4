// The watch view's history chart (Qt Charts) sits in a module of its own,
// halvetra-charts.so, loaded when the first watch view opens: the charts
// library is not needed to show the window. The view computes what to draw;
// the module only draws it.
#pragma once

#include <QList>
#include <QPointF>

class QWidget;

struct THistoryChartData
{
    QList<QPointF> Points; // x: milliseconds since the epoch
    bool Boolean = false;  // a 0/1 axis instead of one fitted to the values
    double Low = 0, High = 0;
    qint64 From = 0, To = 0; // the time axis, seconds since the epoch
};

// The module's entry points: a chart widget (owned by parent), and drawing
// data into a widget it made.
using TCreateHistoryChart = QWidget* (*)(QWidget* parent);
using TDrawHistoryChart = void (*)(QWidget* chart, const THistoryChartData& data);
inline constexpr char kCreateHistoryChartSymbol[] = "HvtCreateHistoryChart";
inline constexpr char kDrawHistoryChartSymbol[] = "HvtDrawHistoryChart";
inline constexpr char kChartsModule[] = "halvetra-charts.so";
