/*
 * Draws twelve monthly values of one year as a bar chart. The constructor wires a single series to
 * a month axis and a value axis that stay for the dialog's life; query() swaps the bar set inside
 * that series and rescales the value axis. The title and the mode are set from outside, and
 * query() reads both when it runs, so a changed mode shows after the next query.
 */
#include "reports/forms/Unit_LB_JC.h"

#include "core/Clock.h"
#include "core/ErrorLog.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"
#include "core/forms/Unit_Wait.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QValueAxis>
#include <optional>

TForm_LB_JC::TForm_LB_JC(QWidget *parent)
    : QDialog(parent), m_band(new QLabel(this)), m_year(new QSpinBox(this)), m_chart(new QChart),
      m_series(new QBarSeries), m_view(new QChartView(m_chart, this))
{
    resize(900, 600);
    auto *outer = new QVBoxLayout(this);
    QFont bandFont = m_band->font();
    bandFont.setPointSize(bandFont.pointSize() + 6);
    bandFont.setBold(true);
    m_band->setFont(bandFont);
    m_band->setAlignment(Qt::AlignCenter);
    outer->addWidget(m_band);

    auto *conditions = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *row = new QHBoxLayout(conditions);
    row->addWidget(new QLabel(QStringLiteral("选择年："), conditions));
    m_year->setRange(2000, 3000);
    // The range is set first, since a spin box clamps its value to the range in force; with the
    // default upper limit of 99 the year would be cut.
    m_year->setValue(Clock::today().year());
    row->addWidget(m_year);
    row->addSpacing(12);
    QPushButton *run = Inputs::Button(QStringLiteral("查询"), conditions);
    row->addWidget(run);
    row->addStretch();
    outer->addWidget(conditions);

    m_series->setLabelsVisible(true);
    m_series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    // The series and each axis must belong to the chart before attachAxis can join them, hence add
    // first, attach second.
    m_chart->addSeries(m_series);
    auto *months = new QBarCategoryAxis(m_chart);
    months->append(MonthLabels());
    m_chart->addAxis(months, Qt::AlignBottom);
    m_series->attachAxis(months);
    auto *values = new QValueAxis(m_chart);
    values->setLabelFormat(QStringLiteral("%.0f"));
    m_chart->addAxis(values, Qt::AlignLeft);
    m_series->attachAxis(values);
    m_chart->legend()->hide();
    m_view->setRenderHint(QPainter::Antialiasing);
    outer->addWidget(m_view, 1);

    connect(run, &QPushButton::clicked, this, &TForm_LB_JC::query);
}

QStringList TForm_LB_JC::MonthLabels()
{
    QStringList labels;
    for (int m = 1; m <= 12; ++m) labels << QString::number(m) + QStringLiteral("月");
    return labels;
}

void TForm_LB_JC::setReportTitle(const QString &title)
{
    m_title = title;
    setWindowTitle(title);
    m_band->setText(title);
    m_chart->setTitle(title);
}

void TForm_LB_JC::query()
{
    // clear() also deletes the old bar set, which the series owns.
    m_series->clear();
    const int year = m_year->value();
    // The busy window closes before an error is shown; a failed query leaves
    // no bars.
    std::optional<OwnerChart::Months> months;
    Guarded([this, year, &months] {
        Busy busy;
        months = OwnerChart::Compute(DM->db(), year, m_mode);
    });
    // Set before the test for a result, so even an empty chart names the year asked for.
    m_chart->setTitle(QString::number(year) + QStringLiteral("年") + m_title);
    if (!months) return;
    auto *bars = new QBarSet(m_title);
    bars->setColor(Qt::red);
    bars->setLabelColor(Qt::black);
    // Starting both at 0 keeps the zero line in range: bars grow from it, upwards for gains and
    // downwards for losses.
    double low = 0, high = 0;
    for (double v : *months) {
        bars->append(v);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    m_series->append(bars);
    if (auto *axis = qobject_cast<QValueAxis *>(m_chart->axes(Qt::Vertical).value(0))) {
        // The two are equal just when the twelve values are zero. The axis then gets 0 to 1.1
        // instead of a range without height.
        if (high == low) high = low + 1;
        // A tenth is added on top for the labels above the bars: values from -200 to 1000 ask for
        // -200 to 1100. applyNiceNumbers then rounds the limits and ticks.
        axis->setRange(low, high * 1.1);
        axis->applyNiceNumbers();
    }
}
