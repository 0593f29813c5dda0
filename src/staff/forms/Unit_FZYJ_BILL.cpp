/*
 * Reports performance per employee group between two dates. The constructor sets up the columns
 * over an empty list, and runQuery() fills it with one row per group.
 */
#include "staff/forms/Unit_FZYJ_BILL.h"

#include "core/ListModel.h"
#include "core/Unit_DM.h"
#include "core/forms/Unit_Wait.h"
#include "staff/Performance.h"

#include <QDateEdit>

namespace {
// The order must match the values built in runQuery(), which are paired by position: the fifth
// value, g.opening, lands in the fifth field, T3.
const QStringList Fields{QStringLiteral("ZN"), QStringLiteral("C"),  QStringLiteral("T1"), QStringLiteral("T2"),
                         QStringLiteral("T3"), QStringLiteral("T4"), QStringLiteral("T5")};
} // namespace

TForm_FZYJ_BILL::TForm_FZYJ_BILL(QWidget *parent) : PerformanceWindow(QStringLiteral("员工分组业绩报表"), parent)
{
    finishConditions();
    model()->setColumns({ListColumn::Text(QStringLiteral("ZN"), QStringLiteral("组名"), 120).foot(QStringLiteral("合计")),
                         countColumn(QStringLiteral("C"), QStringLiteral("总客数")),
                         amountColumn(QStringLiteral("T1"), QStringLiteral("服务业绩")),
                         amountColumn(QStringLiteral("T2"), QStringLiteral("外卖业绩")),
                         amountColumn(QStringLiteral("T3"), QStringLiteral("开卡业绩")),
                         amountColumn(QStringLiteral("T4"), QStringLiteral("存款业绩")),
                         amountColumn(QStringLiteral("T5"), QStringLiteral("总业绩"))});
    model()->setRows(Fields, {});
}

void TForm_FZYJ_BILL::runQuery()
{
    // Lives until the function returns, so it spans both the query and the refill.
    Busy busy;
    QList<QVariantList> rows;
    for (const Performance::GroupRow &g : Performance::Groups(DM->db(), fromBox()->date(), toBox()->date()))
        rows << QVariantList{g.name, g.customers, g.service, g.product, g.opening, g.deposit, g.total()};
    // Replaces the rows only once all groups are read; an exception before this leaves the
    // previous result showing.
    model()->setRows(Fields, rows);
}
