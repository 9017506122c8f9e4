// halvetra-charts.so: the watch view's history chart on Qt Charts.
#include "monitor/history_chart.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QValueAxis>

// Exported with C linkage and default visibility so that the loader can find it by
// kCreateHistoryChartSymbol. The chart starts empty; series and axes come from
// HvtDrawHistoryChart.
extern "C" __attribute__((visibility("default"))) QWidget* HvtCreateHistoryChart(QWidget* parent)
{
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setMargins(QMargins(2, 2, 2, 2));
    chart->setBackgroundRoundness(0);
    auto* view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

extern "C" __attribute__((visibility("default"))) void HvtDrawHistoryChart(QWidget* widget,
                                                                           const THistoryChartData& data)
{
    // A widget that was not made by HvtCreateHistoryChart is left untouched.
    auto* view = qobject_cast<QChartView*>(widget);
    if (!view)
        return;
    QChart* chart = view->chart();
    // Old series and axes are removed first, so repeated draws replace the chart instead of
    // stacking on it.
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes())
        chart->removeAxis(axis);
    auto* series = new QLineSeries(chart);
    series->append(data.Points);
    chart->addSeries(series);
    auto* xAxis = new QDateTimeAxis(chart);
    xAxis->setFormat(QStringLiteral("HH:mm:ss"));
    xAxis->setTickCount(3);
    auto* yAxis = new QValueAxis(chart);
    yAxis->setRange(data.Low, data.High);
    if (data.Boolean) {
        yAxis->setTickCount(2);
        yAxis->setLabelFormat(QStringLiteral("%.0f"));
    }
    // From and To are in seconds, while the points' x values are in milliseconds, as QDateTimeAxis
    // reads them.
    xAxis->setRange(QDateTime::fromSecsSinceEpoch(data.From), QDateTime::fromSecsSinceEpoch(data.To));
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);
    // The series is attached only after both axes have been added to the chart.
    series->attachAxis(xAxis);
    series->attachAxis(yAxis);
}
