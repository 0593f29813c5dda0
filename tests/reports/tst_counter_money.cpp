// A bill settled at the counter with a typed line total below the cent: what
// is stored, and the same due, cash and change on the receipt, in the
// cashier's bill list, in the correction window and in the reports.
#include "cashier/HeldBills.h"
#include "cashier/Receipts.h"
#include "core/Clock.h"
#include "core/ListModel.h"
#include "core/Rounding.h"
#include "reports/ReportService.h"
#include "support/SettlementFixture.h"

using namespace SettlementFixture;

namespace {
const QDate Day(2026, 6, 2);

// The shown text of a list's cell, by the column's title.
QString Shown(const QAbstractItemModel &model, int row, const QString &title)
{
    for (int c = 0; c < model.columnCount(); ++c)
        if (model.headerData(c, Qt::Horizontal).toString() == title)
            return model.data(model.index(row, c), Qt::DisplayRole).toString();
    qFatal("no column %s", qPrintable(title));
}

// A report's cell of the row whose first cell is `first`, by the title.
QString Cell(const Reports::Table &t, const QString &first, const QString &title)
{
    const int c = int(t.titles.indexOf(title));
    if (c < 0) qFatal("no column %s", qPrintable(title));
    for (const QVariantList &row : t.rows)
        if (row.value(0).toString() == first) return Rounding::ShownText(row.value(c), Rounding::MoneyFormat);
    qFatal("no row %s", qPrintable(first));
}
} // namespace

class TestCounterMoney : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { Clock::setFixed(QDateTime()); }

    // 2.675 typed into a cut's total under SY_SSWR "0" is 2.67 (rounding by
    // division takes it down); paid 2.68 in cash, the change is 0.01.
    void typedTotalPaidInCash()
    {
        DeskShop d("SY_SSWR=0");
        auto &[shop, clock, msg, prompts, desk] = d;
        shop.dm.CurUser = QStringLiteral("admin");
        DM->CanChangePrice = 1;
        prompts.pay = [](PaymentModel &pay) {
            pay.SetAmount(Field::Cash, QStringLiteral("2.68"));
            return pay.Confirm({});
        };
        desk.BtnNewClick();
        QCOMPARE(desk.AppendService(CashierRows::Cut), 0);
        QVERIFY(desk.SetLineCell(SalesBill::Service, 0, "CP_HJ", QStringLiteral("2.675")));
        QVERIFY(desk.Btn_JSClick());
        const QString no = desk.bill()->billNo();

        // Stored: the line and the amount due as the rule gives them, the
        // change the cash less that due.
        QCOMPARE(Cents(shop, "SELECT CP_HJ FROM XS_CPS WHERE DNO = ?", {no}), 267);
        QCOMPARE(shop.scalar("SELECT CP_HJ * 100 FROM XS_CPS WHERE DNO = ?", {no}).toDouble(), 267.0);
        for (const auto &[column, cents] : {std::pair{"M_FWS", 267}, std::pair{"M_HJ", 267}, std::pair{"M_YS", 267},
                                            std::pair{"M_XJ", 268}, std::pair{"M_ZL", 1}})
            QCOMPARE(Cents(shop, QStringLiteral("SELECT %1 FROM XS_DAN WHERE DNO = ?").arg(QLatin1String(column)), {no}),
                     qint64(cents));

        // The receipt.
        const TicketJob job =
            Receipts::Job(shop.db(), *desk.bill(), desk.member(), Receipts::Pages::BySettings, TicketJob::Output::Preview);
        QCOMPARE(job.variables.value("D_HJ"), QStringLiteral("2.67"));
        QCOMPARE(job.variables.value("D_XJ"), QStringLiteral("2.68"));
        QCOMPARE(job.variables.value("D_ZL"), QStringLiteral("0.01"));

        // The cashier's bill list: cash net of the change beside the due.
        desk.TodaysBills();
        int row = -1;
        for (int r = 0; r < desk.bills().rowCountLoaded(); ++r)
            if (desk.bills().value(r, QStringLiteral("DNO")).toString() == no) row = r;
        QVERIFY(row >= 0);
        QCOMPARE(Shown(desk.bills(), row, QStringLiteral("应收")), QStringLiteral("2.67"));
        QCOMPARE(Shown(desk.bills(), row, QStringLiteral("现金消费")), QStringLiteral("2.67"));

        // The correction window: the cash given and the due.
        ListModel corrections(shop.db(), QStringLiteral("XS_DAN"));
        BillCorrection::SetupList(corrections);
        BillCorrection::Load(corrections, BillCorrection::ByDay(Day));
        QCOMPARE(corrections.rowCountLoaded(), 1);
        QCOMPARE(Shown(corrections, 0, QStringLiteral("应收")), QStringLiteral("2.67"));
        QCOMPARE(Shown(corrections, 0, QStringLiteral("合计")), QStringLiteral("2.67"));
        QCOMPARE(Shown(corrections, 0, QStringLiteral("现金消费")), QStringLiteral("2.68"));

        // Report 1: the service total, the due and the cash takings.
        Reports::Conditions c;
        c.from = c.to = Day;
        c.allCashiers = true;
        const Reports::Table one = Reports::RunReport(shop.dm, 1, c);
        QCOMPARE(Cell(one, no, QStringLiteral("消费服务")), QStringLiteral("2.67"));
        QCOMPARE(Cell(one, no, QStringLiteral("应收")), QStringLiteral("2.67"));
        QCOMPARE(Cell(one, no, QStringLiteral("现金收入")), QStringLiteral("2.67"));
    }
};

SALON_TEST_MAIN(TestCounterMoney)
#include "tst_counter_money.moc"
