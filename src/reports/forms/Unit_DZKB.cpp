/*
 * Shows a day's figures beside the month's, with member totals above, in a dialog the user steers
 * by date. The constructor builds the widgets, starts a clock caption and fills the table from a
 * default-constructed set of figures. Computing runs on request: compute() reads the date box,
 * gets the figures through the shared DM connection and hands them to showFigures(), which
 * rewrites the cells and the three totals together. The day buttons touch the date box alone, so
 * the date shown can differ from the date of the figures until the next computation.
 */
#include "reports/forms/Unit_DZKB.h"

#include "care/DailyFigures.h"
#include "core/Clock.h"
#include "core/ErrorLog.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"
#include "core/forms/Unit_Wait.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>

TForm_DZKB::TForm_DZKB(QWidget *parent)
    : QDialog(parent), m_clock(new QLabel(this)), m_members(new QLabel(this)), m_balance(new QLabel(this)),
      m_counts(new QLabel(this)), m_date(Inputs::DateBox(this)),
      m_table(new QTableWidget(Dashboard::RowCount, Dashboard::ColumnCount, this)), m_timer(new QTimer(this))
{
    setWindowTitle(QStringLiteral("店长看板"));
    resize(900, 640);
    auto *outer = new QVBoxLayout(this);

    auto *header = new QGridLayout;
    QFont bold = m_clock->font();
    bold.setBold(true);
    m_clock->setFont(bold);
    header->addWidget(m_clock, 0, 0, 1, 2);
    const QStringList captions{QStringLiteral("本店会员总数："), QStringLiteral("本店会员总余额："),
                               QStringLiteral("本店会员总余次：")};
    QLabel *values[] = {m_members, m_balance, m_counts};
    // Caption and value take neighbouring grid columns: k = 0 uses 0 and 1, k = 2 uses 4 and 5.
    // Column 5 then takes the spare width, which keeps the pairs together on the left.
    for (int k = 0; k < 3; ++k) {
        header->addWidget(new QLabel(captions[k], this), 1, 2 * k);
        values[k]->setFont(bold);
        values[k]->setMinimumWidth(k == 2 ? 160 : 80);
        header->addWidget(values[k], 1, 2 * k + 1);
    }
    header->setColumnStretch(5, 1);
    outer->addLayout(header);

    auto *bar = new QHBoxLayout;
    auto *previous = Inputs::Button(QStringLiteral("上一天"), this);
    auto *next = Inputs::Button(QStringLiteral("下一天"), this);
    auto *start = Inputs::Button(QStringLiteral("开始统计"), this);
    bar->addWidget(previous);
    bar->addWidget(m_date);
    bar->addWidget(next);
    bar->addSpacing(20);
    bar->addWidget(start);
    bar->addStretch(1);
    outer->addLayout(bar);

    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->verticalHeader()->setDefaultSectionSize(24);
    // No selection shows while the table has no focus.
    QPalette palette = m_table->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Base));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, palette.color(QPalette::Active, QPalette::Text));
    m_table->setPalette(palette);
    outer->addWidget(m_table, 1);

    auto *exitRow = new QHBoxLayout;
    auto *exit = Inputs::Button(QStringLiteral("退出"), this);
    exitRow->addStretch(1);
    exitRow->addWidget(exit);
    outer->addLayout(exitRow);

    connect(previous, &QPushButton::clicked, this, &TForm_DZKB::previousDay);
    connect(next, &QPushButton::clicked, this, &TForm_DZKB::nextDay);
    connect(start, &QPushButton::clicked, this, &TForm_DZKB::compute);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);

    auto tick = [this] { m_clock->setText(DailyFigures::DayCaption(Clock::today())); };
    // Called once by hand, because the timer first fires after a second and the caption would be
    // blank until then. Later ticks carry it past midnight.
    tick();
    connect(m_timer, &QTimer::timeout, this, tick);
    m_timer->start(1000);
    m_date->setDate(Clock::today());
    showFigures(Dashboard::Figures{});
}

void TForm_DZKB::previousDay()
{
    // addDays carries over month and year ends: 1 March 2024 goes back to 29 February 2024.
    m_date->setDate(m_date->date().addDays(-1));
}

void TForm_DZKB::nextDay()
{
    m_date->setDate(m_date->date().addDays(1));
}

void TForm_DZKB::compute()
{
    // The busy window closes before an error is shown.
    std::optional<Dashboard::Figures> figures;
    // The optional stays empty when Compute throws, so the test after the guarded block tells a
    // result from a failure.
    Guarded([this, &figures] {
        Busy busy;
        figures = Dashboard::Compute(DM->db(), m_date->date());
    });
    if (figures) showFigures(*figures);
}

void TForm_DZKB::showFigures(const Dashboard::Figures &figures)
{
    const QColor face = palette().color(QPalette::Button);
    for (int r = 0; r < Dashboard::RowCount; ++r)
        for (int c = 0; c < Dashboard::ColumnCount; ++c) {
            // setItem gives the item to the table, which deletes the one it replaces, so repeated
            // computations don't pile up items.
            auto *item = new QTableWidgetItem(figures.cells[r][c]);
            // Columns 0 and 3 hold the captions of the two halves; the other columns hold values.
            const bool label = c == 0 || c == 3;
            Qt::Alignment align = Qt::AlignCenter;
            // Row 0 stays centred as the title row. Below it a heading such as one in column 0
            // goes left, and a plain caption goes right, next to its value.
            if (label && r > 0) align = Dashboard::IsHeading(r, c) ? (Qt::AlignLeft | Qt::AlignVCenter)
                                                                    : (Qt::AlignRight | Qt::AlignVCenter);
            item->setTextAlignment(align);
            if (label) item->setBackground(face);
            if (r == 0 || Dashboard::IsHeading(r, c)) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            m_table->setItem(r, c, item);
        }
    m_members->setText(figures.members);
    m_balance->setText(figures.balance);
    m_counts->setText(figures.counts);
}
