// The bill draft: opening values, head totals, what a write stores and what
// a load gives back, and a failed write that leaves database and draft alone.
#include "cashier/SalesBill.h"
#include "core/Errors.h"
#include "core/Rounding.h"
#include "support/CashierRows.h"
#include "support/TestShop.h"

#include <QSqlQuery>
#include <QSqlRecord>

using Rounding::ToCents;

// The slots share no data: each builds its draft through the static helpers and, where it needs
// the database, makes a TestShop of its own. A draft passes from Create, through lines and totals,
// to Write, and Load gives it back as a second object to compare with the first. The compare
// helpers use QCOMPARE and QFAIL, which leave just the function they stand in, so a slot runs on
// after a mismatch although the test is already marked failed.
class TestSalesBill : public QObject
{
    Q_OBJECT

    static SalesBill newBill() { return SalesBill::Create(DM->GetNewDanNo(4)); }

    // Gives back the stored row itself, not a copy, so a caller can go on setting columns on it.
    // fullBill finishes with one row before it adds the next, so it never holds such a reference
    // across a later addLine.
    static BillRow &addLine(SalesBill &bill, SalesBill::LineKind kind, const QString &code, double price, int count = 1,
                            double factor = 1, bool fromCounts = false)
    {
        BillRow &line = bill.addLine(kind);
        line.set("BM", code);
        line.set("CP_JG", price);
        line.set("CP_COU", count);
        line.set("CP_YH", factor);
        line.set("JCXF", fromCounts ? 1 : 0);
        // The line total is worked out from price, count and factor, so all three have to be set
        // first: 100 x 1 x 0.9 gives a CP_HJ of 90. The new line is found as the last of its kind.
        bill.UpdateLineTotal(kind, bill.lines(kind).size() - 1, QStringLiteral("0"));
        return bill.line(kind, bill.lines(kind).size() - 1);
    }

    // A held walk-in bill with two services (one paid from counts), a product
    // and a consumable.
    static SalesBill fullBill(TestShop &shop)
    {
        // The number comes from DM, so the caller's TestShop has to exist by now. The slots that
        // work without a shop pass a fixed number to Create instead.
        SalesBill bill = newBill();
        BillRow &h = bill.head();
        h.set("KH_TYPE", SalesBill::CustomerWalkIn);
        h.set("KH_NAME", QStringLiteral("王散客"));
        h.set("M_SDNO", QStringLiteral("A17"));
        h.set("M_YH", 8.5);
        h.set("RU_DATE", QDateTime(QDate(2026, 6, 1), QTime(10, 30)));
        h.set("RU_MAN", QStringLiteral("admin"));
        BillRow &cut = addLine(bill, SalesBill::Service, CashierRows::Cut, 100, 1, 0.9);
        cut.set("TC_MAN1", CashierRows::StylistA);
        cut.set("ZW1", CashierRows::Stylist);
        cut.set("TC1", 12.5);
        cut.set("YJ1", 100);
        cut.set("PJ1", QStringLiteral("1002"));
        // Being paid from counts, this line keeps its own total but adds nothing to what is due.
        addLine(bill, SalesBill::Service, CashierRows::Perm, 50, 1, 1, true);
        addLine(bill, SalesBill::Product, CashierRows::Shampoo, 58, 2, 0.95);
        // The consumable has a price and a fractional count of 0.5, yet it stays out of the amount
        // due, which is made up of services and products.
        BillRow &dye = bill.addConsumable();
        dye.set("XMBM", CashierRows::Perm);
        dye.set("CP_BM", CashierRows::Dye);
        dye.set("CP_JG", 30);
        dye.set("CP_COU", 0.5);
        dye.set("LY_BM", CashierRows::AssistantB);
        // Has to follow the last line and the reduction in M_YH, as the head figures are worked
        // out from both: 90 for the cut and 110.2 for the shampoo (58 x 2 x 0.95), less 8.5,
        // leaves 191.7 due.
        bill.UpdateTotals();
        Q_UNUSED(shop);
        return bill;
    }

    // Compares what the columns hold now. The ID is not among BillRow::Columns, and the row states
    // are not looked at, so a stored row and a changed one with equal values pass.
    static void compareRows(const BillRow &a, const BillRow &b)
    {
        for (const QString &c : BillRow::Columns(a.table())) {
            if (a.value(c) != b.value(c))
                QFAIL(qPrintable(QStringLiteral("%1: %2 / %3").arg(c, a.value(c).toString(), b.value(c).toString())));
        }
    }

    // The sizes are compared before the rows are indexed, and a mismatch leaves the function
    // there, so b is never read past its end. Bill state and removed rows are not covered; slots
    // that care about them check them separately.
    static void compareBills(const SalesBill &a, const SalesBill &b)
    {
        compareRows(a.head(), b.head());
        for (SalesBill::LineKind k : {SalesBill::Service, SalesBill::Product}) {
            QCOMPARE(a.lines(k).size(), b.lines(k).size());
            for (int i = 0; i < a.lines(k).size(); ++i) compareRows(a.lines(k)[i], b.lines(k)[i]);
        }
        QCOMPARE(a.consumables().size(), b.consumables().size());
        for (int i = 0; i < a.consumables().size(); ++i) compareRows(a.consumables()[i], b.consumables()[i]);
    }

    // A table name cannot be bound as a parameter, so it is joined into the statement, while the
    // bill number is bound.
    static int count(TestShop &shop, const QString &table, const QString &billNo)
    {
        return shop.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE DNO = ?"), {billNo})
            .toInt();
    }

private Q_SLOTS:
    void openingValues()
    {
        TestShop shop;
        FixedClock clock(QStringLiteral("2026-06-01 09:00:00"));
        SalesBill bill = newBill();
        // With the clock fixed on 1 June 2026 the number is XS, then 20260601, then eight zeros
        // for the first bill. Without the fixed clock the expected text would change daily.
        QCOMPARE(bill.billNo(), QStringLiteral("XS2026060100000000"));
        QCOMPARE(bill.state(), SalesBill::State::New);
        const BillRow &h = bill.head();
        QCOMPARE(h.text("DSTATUS"), QStringLiteral("1001"));
        for (const char *zero : {"M_HJ", "M_YH", "M_YS", "M_DX", "M_JF", "KLY", "C_WK"}) {
            // A real 0 is required, not just something that reads as 0: a null in one of these
            // columns fails here, with the column's name as the message.
            QVERIFY2(!h.isNull(zero), zero);
            QCOMPARE(h.number(zero), 0.0);
        }
        QCOMPARE(h.whole("C_MK"), qint64(1));
        QCOMPARE(h.value("CARDNO"), QVariant(QString()));
        QVERIFY(bill.lines(SalesBill::Service).isEmpty() && bill.lines(SalesBill::Product).isEmpty());
        // A new draft counts as unsaved before anything has been set on it.
        QVERIFY(bill.hasPendingChanges());
    }

    // Each line: kind S or P, total, "c" when paid from counts.
    void totals_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<double>("reduction");
        QTest::addColumn<double>("services");
        QTest::addColumn<double>("products");
        QTest::addColumn<double>("due");
        QTest::newRow("services and products") << QStringList{"S 100", "S 80", "P 58"} << 0.0 << 180.0 << 58.0 << 238.0;
        QTest::newRow("count-paid service left out") << QStringList{"S 100", "S 50 c", "P 58"} << 0.0 << 100.0 << 58.0
                                                     << 158.0;
        // With every service paid from counts the services sum must come out as 0, not as 100.1.
        QTest::newRow("only count-paid services") << QStringList{"S 50 c", "S 50.1 c"} << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("reduction") << QStringList{"S 100", "P 58"} << 8.5 << 100.0 << 58.0 << 149.5;
        // As doubles 0.1 + 0.2 gives 0.30000000000000004, so this row fails in the plain text
        // comparison if the sum is left unrounded.
        QTest::newRow("products only") << QStringList{"P 0.1", "P 0.2"} << 0.0 << 0.0 << 0.3 << 0.3;
        QTest::newRow("cents add up") << QStringList{"S 0.1", "S 0.2", "S 0.3 c"} << 0.0 << 0.3 << 0.0 << 0.3;
        QTest::newRow("no lines") << QStringList{} << 0.0 << 0.0 << 0.0 << 0.0;
    }
    void totals()
    {
        QFETCH(QStringList, lines);
        QFETCH(double, reduction);
        QFETCH(double, services);
        QFETCH(double, products);
        QFETCH(double, due);
        SalesBill bill = SalesBill::Create(QStringLiteral("XS2026060100000001"));
        // A spec splits into kind, total and an optional third word; the presence of that word is
        // what marks the line as paid from counts. "S 50 c" becomes a service of 50 with JCXF 1.
        for (const QString &spec : lines) {
            const QStringList p = spec.split(QLatin1Char(' '));
            const SalesBill::LineKind kind = p[0] == QLatin1String("S") ? SalesBill::Service : SalesBill::Product;
            BillRow &line = bill.addLine(kind);
            // The line total is set directly, without UpdateLineTotal, so these rows test the head
            // sums alone and not how a line reaches its total.
            line.set("CP_HJ", p[1].toDouble());
            line.set("JCXF", p.size() > 2 ? 1 : 0);
        }
        bill.head().set("M_YH", reduction);
        bill.UpdateTotals();
        const BillRow &h = bill.head();
        QCOMPARE(ToCents(h.number("M_FWS")), ToCents(services));
        QCOMPARE(ToCents(h.number("M_CPS")), ToCents(products));
        // M_HJ is the sum before the reduction and M_YS the sum after it: in the "reduction" row
        // 158 and 149.5.
        QCOMPARE(ToCents(h.number("M_HJ")), ToCents(services + products));
        QCOMPARE(ToCents(h.number("M_YS")), ToCents(due));
        // The sums read as the decimals they are.
        QCOMPARE(Rounding::PlainText(h.number("M_YS")), Rounding::PlainText(due));
    }

    void changeWithDebtAndPoints()
    {
        SalesBill bill = SalesBill::Create(QStringLiteral("XS2026060100000001"));
        BillRow &h = bill.head();
        const std::initializer_list<std::pair<const char *, double>> values = {
            {"M_YS", 150.0}, {"M_XJ", 100.0}, {"M_HY", 20.0}, {"M_KQ", 30.0}, {"M_DX", 20.5}};
        for (const auto &[c, v] : values) h.set(c, v);
        // Debt and points count towards the payment just as cash does: 100 + 20 + 30 + 20.5 is
        // 170.5, and less the 150 due that leaves 20.5 as change.
        bill.UpdateChange();
        QCOMPARE(Rounding::PlainText(h.number("M_ZL")), QStringLiteral("20.5"));
    }

    void discountAboveOneStoredAsOne()
    {
        TestShop shop;
        SalesBill bill = newBill();
        // The factor of 1.2 is cut to 1 as it is set, before the total is worked out, so the line
        // comes to 100 x 2 = 200 and not 240.
        BillRow &line = addLine(bill, SalesBill::Service, CashierRows::Cut, 100, 2, 1.2);
        QCOMPARE(line.number("CP_YH"), 1.0);
        QCOMPARE(line.number("CP_HJ"), 200.0);
        // Cutting a factor down is not a refusal: set still returns true, and text is limited in
        // the same way as a number.
        QVERIFY(bill.line(SalesBill::Service, 0).set("CP_YH", QStringLiteral("1.5")));
        QCOMPARE(bill.line(SalesBill::Service, 0).number("CP_YH"), 1.0);
        bill.UpdateTotals();
        bill.Write(shop.db());
        // No WHERE is needed, since this shop holds a single bill with a single line.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT CP_YH FROM XS_CPS")).toDouble(), 1.0);
    }

    void valuesTakeTheirColumnsKind()
    {
        BillRow line(BillRow::Table::Line);
        // Text is trimmed and turned into the column's own type, so a count typed with blanks
        // around it is kept as the integer 3.
        QVERIFY(line.set("CP_COU", QStringLiteral(" 3 ")));
        QCOMPARE(line.value("CP_COU"), QVariant(qint64(3)));
        // A value that does not fit the column is refused: set returns false and the column keeps
        // what it had, here null.
        QVERIFY(!line.set("CP_JG", QStringLiteral("abc")));
        QVERIFY(line.isNull("CP_JG"));
        QVERIFY(line.set("CP_JG", QStringLiteral("")));
        QVERIFY(line.isNull("CP_JG"));
        // A date without a time is taken as midnight of that day.
        QVERIFY(line.set("RU_DATE", QDate(2026, 6, 1)));
        QCOMPARE(line.text("RU_DATE"), QStringLiteral("2026-06-01 00:00:00"));
        // The bill number cannot be set on a line through set. A column the table lacks is refused
        // as well, and reading it gives null instead of raising an error.
        QVERIFY(!line.set("DNO", QStringLiteral("XS1")));
        QVERIFY(!line.set("NOSUCH", 1));
        QVERIFY(line.value("NOSUCH").isNull());
        BillRow head(BillRow::Table::Head);
        QVERIFY(!head.set("M_JC", 5));
        QVERIFY(head.isNull("M_JC"));
    }

    // The draft's columns are the tables' columns (less ID), so a load reads
    // and a write can set every one of them.
    void columnsAreTheSchemas()
    {
        TestShop shop;
        for (BillRow::Table t : {BillRow::Table::Head, BillRow::Table::Line, BillRow::Table::Consumable}) {
            QStringList schema;
            // Column 1 of a table_info row is the column's name. The lists are compared as they
            // stand, so BillRow::Columns must also keep the order of the schema.
            QSqlQuery q = Db::Exec(shop.db(), QStringLiteral("PRAGMA table_info(") + BillRow::TableName(t) + ')');
            while (q.next())
                if (q.value(1).toString() != QLatin1String("ID")) schema << q.value(1).toString();
            QCOMPARE(BillRow::Columns(t), schema);
        }
    }

    void writtenAndLoadedUnchanged()
    {
        TestShop shop;
        CashierRows::Fill(shop);
        FixedClock clock(QStringLiteral("2026-06-01 10:30:00"));
        SalesBill bill = fullBill(shop);
        bill.Write(shop.db());
        // Write updates the draft it was called on as well as the database: the bill goes from New
        // to Held, and nothing is left pending.
        QCOMPARE(bill.state(), SalesBill::State::Held);
        QVERIFY(!bill.hasPendingChanges());
        // The first bill of a shop is written with ID 0; lines by DNO.
        QCOMPARE(bill.head().id(), QVariant(0));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT ID FROM XS_DAN")).toInt(), 0);
        QCOMPARE(count(shop, QStringLiteral("XS_CPS"), bill.billNo()), 3);
        QCOMPARE(count(shop, QStringLiteral("XS_XHS"), bill.billNo()), 1);
        // fullBill sets RU_DATE on the head and on no line, so the bill itself supplies the lines'
        // date. Head and clock both stand at 10:30 here; moving one of them means deciding afresh
        // what to expect.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT RU_DATE FROM XS_CPS LIMIT 1")).toString(),
                 QStringLiteral("2026-06-01 10:30:00"));

        std::optional<SalesBill> loaded = SalesBill::Load(shop.db(), bill.billNo());
        QVERIFY(loaded);
        QCOMPARE(loaded->state(), SalesBill::State::Held);
        QVERIFY(!loaded->hasPendingChanges());
        compareBills(bill, *loaded);
        QCOMPARE(loaded->line(SalesBill::Service, 0).number("CP_HJ"), 90.0);
        QCOMPARE(loaded->line(SalesBill::Product, 0).number("CP_HJ"), 110.2);
        QCOMPARE(loaded->consumable(0).number("CP_COU"), 0.5);
        QCOMPARE(ToCents(loaded->head().number("M_YS")), ToCents(90 + 110.2 - 8.5));

        // Remove a stored line and the consumable, add a line, change the head.
        SalesBill &b = *loaded;
        // Index 1 is the service paid from counts. Because it is already stored, removing it moves
        // the row to removedRows with state Deleted, where it waits for the next Write to delete
        // it.
        b.removeLine(SalesBill::Service, 1);
        b.removeConsumable(0);
        QCOMPARE(b.removedRows().size(), 2);
        QCOMPARE(b.removedRows()[0].state(), BillRow::State::Deleted);
        addLine(b, SalesBill::Product, CashierRows::Mask, 120);
        b.line(SalesBill::Service, 0).set("TC_MAN2", CashierRows::StylistC);
        QCOMPARE(b.line(SalesBill::Service, 0).state(), BillRow::State::Changed);
        b.UpdateTotals();
        QVERIFY(b.hasPendingChanges());
        b.Write(shop.db());
        QVERIFY(b.removedRows().isEmpty());

        std::optional<SalesBill> again = SalesBill::Load(shop.db(), bill.billNo());
        QVERIFY(again);
        compareBills(b, *again);
        QCOMPARE(again->lines(SalesBill::Service).size(), 1);
        QCOMPARE(again->lines(SalesBill::Product).size(), 2);
        QVERIFY(again->consumables().isEmpty());
        // Three lines were stored, one was deleted and one inserted, which makes three again; the
        // old line left behind would make it four.
        QCOMPARE(count(shop, QStringLiteral("XS_CPS"), bill.billNo()), 3);
        QCOMPARE(count(shop, QStringLiteral("XS_XHS"), bill.billNo()), 0);
        QCOMPARE(again->line(SalesBill::Service, 0).text("TC_MAN2"), CashierRows::StylistC);

        // A new line removed before any write leaves nothing to delete.
        addLine(*again, SalesBill::Service, CashierRows::Care, 80);
        // The added service sits at index 1, as one service was left. UpdateTotals is not called
        // in between, so the head is untouched and the draft ends with nothing pending.
        again->removeLine(SalesBill::Service, 1);
        QVERIFY(again->removedRows().isEmpty());
        QVERIFY(!again->hasPendingChanges());

        // An unknown number gives an empty optional, not an error.
        QVERIFY(!SalesBill::Load(shop.db(), QStringLiteral("XS2026060199999999")));
    }

    // A write sends only the columns the draft changed: what other windows
    // wrote meanwhile (a follow-up mark, a repayment) stays.
    void writeKeepsOtherWritersColumns()
    {
        TestShop shop;
        SalesBill bill = fullBill(shop);
        bill.Write(shop.db());
        // These updates go straight to the tables, so the draft still holds the older values. A
        // Write that sent whole rows would put those back over the 1 and the 5.
        shop.exec(QStringLiteral("UPDATE XS_DAN SET HFTX1 = 1, M_KQ = 5"));
        shop.exec(QStringLiteral("UPDATE XS_CPS SET HFTX1 = 1"));
        bill.head().set("KH_TEL", QStringLiteral("13700000000"));
        bill.line(SalesBill::Service, 0).set("PJ1", QStringLiteral("1001"));
        bill.Write(shop.db());
        QCOMPARE(shop.scalar(QStringLiteral("SELECT HFTX1 || '/' || M_KQ || '/' || KH_TEL FROM XS_DAN")).toString(),
                 QStringLiteral("1/5.0/13700000000"));
        // One of the three lines was changed in the draft and two were not; the mark has to
        // survive on both sorts.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM XS_CPS WHERE HFTX1 = 1")).toInt(), 3);
    }

    void settledOnceWritten()
    {
        TestShop shop;
        SalesBill bill = fullBill(shop);
        bill.Write(shop.db());
        // The bill's state follows what has been written, not what the head says: with DSTATUS
        // changed in the draft it stays Held until Write succeeds.
        bill.head().set("DSTATUS", SalesBill::StateSettled);
        QCOMPARE(bill.state(), SalesBill::State::Held);
        bill.Write(shop.db());
        QCOMPARE(bill.state(), SalesBill::State::Settled);
        QCOMPARE(SalesBill::Load(shop.db(), bill.billNo())->state(), SalesBill::State::Settled);
        // M_JC is never written, on insert or update.
        QVERIFY(shop.scalar(QStringLiteral("SELECT M_JC FROM XS_DAN")).isNull());
    }

    // A write that fails midway (the head refused after the lines went in, or
    // the stored head gone) leaves the database and the draft as they were,
    // and the same draft writes once the cause is gone.
    void failedWriteChangesNothing_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("cause");
        // RAISE(ABORT) undoes just the statement that fired the trigger. Rows written by earlier
        // statements go away only if Write rolls back its own transaction, which is what these
        // rows test.
        QTest::newRow("new bill, head refused")
            << false << "CREATE TRIGGER FAIL BEFORE INSERT ON XS_DAN BEGIN SELECT RAISE(ABORT, 'refused'); END";
        QTest::newRow("held bill, head refused")
            << true << "CREATE TRIGGER FAIL BEFORE UPDATE ON XS_DAN BEGIN SELECT RAISE(ABORT, 'refused'); END";
        QTest::newRow("held bill, consumable refused")
            << true << "CREATE TRIGGER FAIL BEFORE INSERT ON XS_XHS BEGIN SELECT RAISE(ABORT, 'refused'); END";
        // Nothing raises an SQL error here: the head update simply matches no row. Write has to
        // notice that and throw.
        QTest::newRow("held bill deleted elsewhere") << true << "DELETE FROM XS_DAN";
    }
    void failedWriteChangesNothing()
    {
        QFETCH(bool, stored);
        QFETCH(QString, cause);
        TestShop shop;
        SalesBill bill = fullBill(shop);
        if (stored) {
            bill.Write(shop.db());
            // The held draft is given one change of each sort: a stored line removed, a line
            // changed, a consumable added and the head edited. A failed Write therefore has
            // deletes, updates and inserts to undo.
            bill.removeLine(SalesBill::Service, 1);
            bill.line(SalesBill::Product, 0).set("CP_COU", 3);
            bill.UpdateLineTotal(SalesBill::Product, 0, QStringLiteral("0"));
            BillRow &dye = bill.addConsumable();
            dye.set("CP_BM", CashierRows::Dye);
            bill.UpdateTotals();
            bill.head().set("KH_NAME", QStringLiteral("改名"));
        }
        // Every column goes into the text, IDs included, so a row deleted and inserted again shows
        // as a difference. Sorting by ID keeps the order the same between two snapshots.
        const auto snapshot = [&shop] {
            QStringList rows;
            for (const char *t : {"XS_DAN", "XS_CPS", "XS_XHS"}) {
                QSqlQuery q = Db::Exec(shop.db(), QStringLiteral("SELECT * FROM ") + QLatin1String(t) +
                                                      QStringLiteral(" ORDER BY ID"));
                while (q.next()) {
                    QStringList values;
                    for (int i = 0; i < q.record().count(); ++i) values << q.value(i).toString();
                    rows << values.join(QLatin1Char('|'));
                }
            }
            return rows;
        };
        // The cause runs before the first snapshot because one of the causes deletes the head
        // itself, and that must not be counted as something Write did.
        shop.exec(cause);
        const QStringList before = snapshot();
        const SalesBill draft = bill;

        bool raised = false;
        try {
            bill.Write(shop.db());
        } catch (const AppError &) {
            raised = true;
        }
        QVERIFY(raised);
        QCOMPARE(snapshot(), before);
        compareBills(bill, draft);
        QCOMPARE(bill.state(), draft.state());
        QCOMPARE(bill.removedRows().size(), draft.removedRows().size());
        // Equal values are not enough: the draft must still know which columns it changed, or the
        // second Write would leave them out.
        QCOMPARE(bill.head().changedColumns(), draft.head().changedColumns());
        QCOMPARE(bill.consumables().last().state(), BillRow::State::New);

        // After the deletion there is no head left to update, so the second attempt is made just
        // for the triggers, which can be dropped.
        if (cause.startsWith(QLatin1String("CREATE TRIGGER"))) {
            shop.exec(QStringLiteral("DROP TRIGGER FAIL"));
            bill.Write(shop.db());
            QVERIFY(!bill.hasPendingChanges());
            compareBills(bill, *SalesBill::Load(shop.db(), bill.billNo()));
        }
    }
};

// The class has Q_OBJECT inside a .cpp file, so its moc output has to be included here, after the
// class is complete.
SALON_TEST_MAIN(TestSalesBill)
#include "tst_sales_bill.moc"
