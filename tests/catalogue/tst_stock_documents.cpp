// Stock documents: numbering, lines filled from products, typed cells, what
// audit and its cancellation do to stock (once, in one transaction with the
// status), refusals, deletion, the history query and the stocktaking
// adjustment.
#include "catalogue/StockDocuments.h"
#include "core/Errors.h"
#include "core/Rounding.h"
#include "core/ShopFolder.h"
#include "support/TestShop.h"

using namespace StockDocuments;

namespace {
// Products: P1 stock 10 price 20 supplier S1, P2 with no stock, P3 stock 4.
struct Shop : TestShop
{
    // The day becomes part of each number: RK, then 20240506, then an eight-digit counter. The
    // literal numbers expected below hold only while the clock stands still on this date.
    FixedClock clock{QStringLiteral("2024-05-06 10:00:00")};
    ScriptedMsg msg;
    // Handed to the line and history models built in the tests. It is a member of Shop, which each
    // test declares first, so it outlives those models.
    Picks picks;

    Shop()
    {
        dm.CurUser = QStringLiteral("admin");
        exec(QStringLiteral("INSERT INTO BASE_CP (BM, NAME, FDW, FLB, FJG, FKC, FGHS, BXH) VALUES "
                            "('P1', '洗发水', '01', 'L1', 20, 10, 'S1', 0), "
                            "('P2', '护发素', '02', 'L2', 15, NULL, 'S2', 0), "
                            "('P3', '发膜', '01', 'L1', 30, 4, NULL, 0)"));
    }
    // Keeps NULL apart from 0, which stockMoves() depends on: a product with empty stock goes to 0
    // in one case and stays empty in another. Numbers are converted to int so that they compare
    // equal to V(n).
    QVariant stock(const QString &code)
    {
        const QVariant v = scalar(QStringLiteral("SELECT FKC FROM BASE_CP WHERE BM = ?"), {code});
        return v.isNull() ? QVariant() : QVariant(v.toInt());
    }
    QString status(const Head &h) { return scalar(QStringLiteral("SELECT DSTATUS FROM JXC_DAN WHERE ID = ?"), {h.id}).toString(); }

    // A saved document of the kind with one line per {code, quantity}.
    Head document(Kind kind, const QList<std::pair<QString, QVariant>> &lines, const QString &receiver = QStringLiteral("Y1"))
    {
        // The number is taken when the head is made, before anything is stored, and the lines are
        // added under it. Save() fills in the id and may replace the number, which is why callers
        // use the returned head.
        Head h = NewHead(kind, false);
        // Audit refuses a stock-out without a receiver, so the helper supplies one by default. The
        // other kinds leave the field as NewHead() set it.
        if (kind == StockOut) h.RU_MAN = receiver;
        LineModel model(db(), kind, picks);
        model.load(h.RU_DNO);
        for (const auto &[code, count] : lines) {
            const int r = model.addProducts({code}, h.RU_DNO);
            // setValue() skips the check that setNumberText() applies to typed text. This lets a
            // test store a line with no quantity at all.
            model.setValue(r, QStringLiteral("CP_COU"), count);
        }
        // QVERIFY returns from the enclosing function without a value, so it cannot be used in a
        // helper that returns a Head. qFatal() ends the run instead of letting a test go on with
        // an unsaved document.
        if (!Save(h, model)) qFatal("document not saved");
        return h;
    }
    // A stocktaking of P1 (book 10) counted as typed, saved and audited, its
    // lines loaded into `lines`.
    Head auditedCount(LineModel &lines, const QString &counted)
    {
        Head h = NewHead(Stocktaking, false);
        lines.load(h.RU_DNO);
        lines.addProducts({QStringLiteral("P1")}, h.RU_DNO);
        // The typed path also derives the difference to the book stock: a count of 13 against 10
        // gives 3. The adjustment tests need that difference to have something to generate.
        lines.setNumberText(0, QStringLiteral("CP_COU"), counted);
        if (!Save(h, lines) || !Audit(h, lines)) qFatal("stocktaking not audited");
        return h;
    }
};

QVariant V(int n) { return n; }
// An invalid QVariant, stored as NULL when bound. It serves both as input (no stock, no quantity)
// and as the expected result for stock that remains empty.
const QVariant Empty;
} // namespace

class TestStockDocuments : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Two counters open a stock-in each: both are shown the same number. The
    // one saved second is stored under the next free number, its lines with
    // it, and says so; no write fails.
    void numberTakenMeanwhileIsReplaced()
    {
        Shop shop;
        Head h = NewHead(StockIn, false);
        LineModel lines(shop.db(), StockIn, shop.picks);
        lines.load(h.RU_DNO);
        lines.setValue(lines.addProducts({QStringLiteral("P1")}, h.RU_DNO), QStringLiteral("CP_COU"), 2);
        // Save() overwrites h.RU_DNO with the replacement, so the number first shown has to be
        // kept for the message and for the check that no line was left under it.
        const QString shown = h.RU_DNO;
        {
            // The other counter, on its own connection, saves its document first.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(ShopFolder::databaseFile());
            QVERIFY(other.open());
            // The row takes the number shown to both counters, and ID 0 as well, which is what the
            // first head of an empty shop would get. It has no lines, so a line found later under
            // this number could only come from the second document.
            QVERIFY(QSqlQuery(other).exec(QStringLiteral("INSERT INTO JXC_DAN (ID, RU_DNO, DLB, DSTATUS) VALUES (0, '") +
                                          shown + QStringLiteral("', 1, '1001')")));
            other.close();
        }
        // Done outside the block, because Qt requires that no QSqlDatabase object still refers to
        // a connection when it is removed.
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        QVERIFY(Save(h, lines));
        // The number shown ended in ...0000, which the other counter now holds, so the next one is
        // ...0001.
        QCOMPARE(h.RU_DNO, QStringLiteral("RK2024050600000001"));
        QCOMPARE(shop.msg.texts(), QStringList{TDM::RenumberedText(shown, h.RU_DNO)});
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM JXC_CPS WHERE CP_DNO = ?"), {h.RU_DNO}).toInt(), 1);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM JXC_CPS WHERE CP_DNO = ?"), {shown}).toInt(), 0);
    }

    void numbers()
    {
        // Each kind counts for itself: the stock-out and the stocktaking saved in between both
        // start at zero, and the second stock-in gets 1 rather than 3.
        Shop shop;
        const Head in = shop.document(StockIn, {{QStringLiteral("P1"), V(1)}});
        const Head out = shop.document(StockOut, {{QStringLiteral("P1"), V(1)}});
        const Head pd = shop.document(Stocktaking, {{QStringLiteral("P1"), V(1)}});
        const Head in2 = shop.document(StockIn, {{QStringLiteral("P1"), V(1)}});
        QCOMPARE(in.RU_DNO, QStringLiteral("RK2024050600000000"));
        QCOMPARE(in.id.toInt(), 0); // the first head of a new shop
        QCOMPARE(out.RU_DNO, QStringLiteral("CK2024050600000000"));
        QCOMPARE(pd.RU_DNO, QStringLiteral("PD2024050600000000"));
        QCOMPARE(in2.RU_DNO, QStringLiteral("RK2024050600000001"));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM JXC_CPS WHERE CP_DNO = ?"), {in2.RU_DNO}).toInt(), 1);
        // Read as admin, then status 1001 (not audited), warehouse 1001 and type 1001: the
        // defaults of a new stock-in head. The last check shows that the second argument of
        // NewHead() replaces that type with the customer return.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT RU_OPT || DSTATUS || RU_CK || RU_DTYPE FROM JXC_DAN WHERE ID = ?"), {in2.id})
                     .toString(),
                 QStringLiteral("admin100110011001"));
        QCOMPARE(NewHead(StockIn, true).RU_DTYPE, CustomerReturn);
    }

    void stockMoves_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("before");   // FKC of P2 before
        QTest::addColumn<QVariant>("quantity"); // the line's quantity
        QTest::addColumn<QVariant>("audited");  // FKC after the audit
        QTest::addColumn<QVariant>("cancelled"); // FKC after cancelling it
        QTest::newRow("in on stock") << int(StockIn) << V(10) << V(3) << V(13) << V(10);
        // Empty stock counts as zero for a stock-in: NULL + 5 = 5. Cancelling subtracts again and
        // leaves 0, so the original NULL does not come back.
        QTest::newRow("in on empty stock") << int(StockIn) << Empty << V(5) << V(5) << V(0);
        QTest::newRow("out on stock") << int(StockOut) << V(10) << V(3) << V(7) << V(10);
        // Stock is allowed to go negative: 2 - 5 = -3, and cancelling returns it to 2. The audit
        // does not refuse for lack of stock.
        QTest::newRow("out below zero") << int(StockOut) << V(2) << V(5) << V(-3) << V(2);
        // Taking from empty stock leaves it empty, and so does the cancellation. If the
        // cancellation alone treated NULL as zero, 5 pieces would appear from nowhere.
        QTest::newRow("out on empty stock") << int(StockOut) << Empty << V(5) << Empty << Empty;
        // A line without a quantity must leave the stock as it is. Plain SQL arithmetic with NULL
        // would wipe out the 10.
        QTest::newRow("in, no quantity") << int(StockIn) << V(10) << Empty << V(10) << V(10);
        // A stocktaking only records a count. Its audit moves nothing in either direction; stock
        // follows later, through the documents that Adjust() generates.
        QTest::newRow("stocktaking") << int(Stocktaking) << V(10) << V(3) << V(10) << V(10);
    }
    void stockMoves()
    {
        QFETCH(int, kind);
        QFETCH(QVariant, before);
        QFETCH(QVariant, quantity);
        QFETCH(QVariant, audited);
        QFETCH(QVariant, cancelled);
        Shop shop;
        // Brings P2, empty in the fixture, to the row's starting stock. This comes before the
        // document is made, since a stocktaking line takes its book quantity from the product when
        // it is added.
        shop.exec(QStringLiteral("UPDATE BASE_CP SET FKC = ? WHERE BM = 'P2'"), {before});
        // Another line of P1 is always applied.
        Head h = shop.document(Kind(kind), {{QStringLiteral("P2"), quantity}, {QStringLiteral("P1"), V(1)}});
        // P1 has stock 10 and its line has quantity 1: 11 after a stock-in, 9 after a stock-out,
        // and still 10 after a stocktaking. It shows that a P2 line with nothing to apply does not
        // stop the other lines.
        const int p1 = kind == StockIn ? 11 : kind == StockOut ? 9 : 10;
        LineModel lines(shop.db(), Kind(kind), shop.picks);
        lines.load(h.RU_DNO);

        QVERIFY(Audit(h, lines));
        QCOMPARE(shop.msg.last(), QStringLiteral("审核完毕"));
        QCOMPARE(shop.status(h), Audited);
        QCOMPARE(shop.stock(QStringLiteral("P2")), audited);
        QCOMPARE(shop.stock(QStringLiteral("P1")).toInt(), p1);
        // An audited document is never applied twice.
        QVERIFY(!Audit(h, lines));
        QCOMPARE(shop.stock(QStringLiteral("P1")).toInt(), p1);

        // The first audit ran as admin. Changing the user here is what lets the RU_SH check at the
        // end tell the second auditor from the first.
        shop.dm.CurUser = QStringLiteral("boss");
        QVERIFY(CancelAudit(h, lines));
        QCOMPARE(shop.status(h), NotAudited);
        QCOMPARE(shop.stock(QStringLiteral("P2")), cancelled);
        QCOMPARE(shop.stock(QStringLiteral("P1")).toInt(), 10);
        // The cancellation has the same guard as the audit. A second one would take P1 from 10 to
        // 9 for a stock-in, or to 11 for a stock-out.
        QVERIFY(!CancelAudit(h, lines));
        QCOMPARE(shop.stock(QStringLiteral("P1")).toInt(), 10);

        // Re-audited: applied again; the auditor is whoever acted last.
        QVERIFY(Audit(h, lines));
        QCOMPARE(shop.stock(QStringLiteral("P1")).toInt(), p1);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT RU_SH FROM JXC_DAN WHERE ID = ?"), {h.id}).toString(),
                 QStringLiteral("boss"));
    }

    // Another machine audited the document meanwhile: the stale window's
    // audit neither changes the status nor moves stock again.
    void auditOfAStaleHead()
    {
        Shop shop;
        Head h = shop.document(StockIn, {{QStringLiteral("P1"), V(3)}});
        // The copy keeps the status from before the audit, so its own fields still say it may be
        // audited. Only a check against the stored row can refuse it.
        Head stale = h;
        LineModel lines(shop.db(), StockIn, shop.picks);
        lines.load(h.RU_DNO);
        QVERIFY(Audit(h, lines));
        QVERIFY(!Audit(stale, lines));
        // One application gives 10 + 3 = 13; a second would make it 16.
        QCOMPARE(shop.stock(QStringLiteral("P1")).toInt(), 13);
    }

    // A failure while stock is moved leaves status and stock as they were.
    void failedAuditChangesNothing()
    {
        Shop shop;
        // P1 comes first and P3 second, so with lines applied in order the P1 update has already
        // been made when P3 fails. The unchanged 10 below then shows a rollback and not just an
        // early stop.
        Head h = shop.document(StockIn, {{QStringLiteral("P1"), V(3)}, {QStringLiteral("P3"), V(2)}});
        // The trigger makes SQLite abort updates of P3's row and no others, which is a failure in
        // the middle of the stock changes that Audit() cannot foresee.
        shop.exec(QStringLiteral("CREATE TRIGGER no_p3 BEFORE UPDATE ON BASE_CP WHEN OLD.BM = 'P3' "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        LineModel lines(shop.db(), StockIn, shop.picks);
        lines.load(h.RU_DNO);
        bool raised = false;
        try {
            Audit(h, lines);
        } catch (const DbError &) {
            raised = true;
        }
        QVERIFY(raised);
        // The head in memory must not run ahead of the database either. A head marked audited
        // after a rollback would offer the wrong actions in the window.
        QVERIFY(!h.audited());
        QCOMPARE(shop.status(h), NotAudited);
        QCOMPARE(shop.stock(QStringLiteral("P1")).toInt(), 10);
    }

    void auditRefusals_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("blank"); // head field left empty, or "lines" for no lines
        QTest::addColumn<QString>("message");
        QTest::newRow("in: kind") << int(StockIn) << "RU_DTYPE" << "请选择入库方式。";
        QTest::newRow("in: warehouse") << int(StockIn) << "RU_CK" << "请选择仓库。";
        QTest::newRow("in: lines") << int(StockIn) << "lines" << "入库明细为空";
        QTest::newRow("out: receiver") << int(StockOut) << "RU_MAN" << "领取人员为空。";
        QTest::newRow("out: kind") << int(StockOut) << "RU_DTYPE" << "请选择出库方式。";
        QTest::newRow("out: warehouse") << int(StockOut) << "RU_CK" << "请选择仓库。";
        QTest::newRow("out: lines") << int(StockOut) << "lines" << "出库明细为空";
        // A stocktaking has no row for empty lines because Save() already refuses that, as
        // stocktakingWriteRefusals() shows.
        QTest::newRow("stocktaking: warehouse") << int(Stocktaking) << "RU_CK" << "请选择仓库。";
    }
    void auditRefusals()
    {
        QFETCH(int, kind);
        QFETCH(QString, blank);
        QFETCH(QString, message);
        Shop shop;
        // The document is saved complete and the field is blanked only in memory. The refusal
        // therefore rests on what the window shows, not on what is stored.
        Head h = shop.document(Kind(kind), {{QStringLiteral("P1"), V(3)}});
        LineModel lines(shop.db(), Kind(kind), shop.picks);
        lines.load(h.RU_DNO);
        if (blank == QLatin1String("lines")) lines.remove(0);
        if (blank == QLatin1String("RU_DTYPE")) h.RU_DTYPE.clear();
        if (blank == QLatin1String("RU_CK")) h.RU_CK.clear();
        if (blank == QLatin1String("RU_MAN")) h.RU_MAN.clear();
        QVERIFY(!Audit(h, lines));
        QCOMPARE(shop.msg.last(), message);
        QCOMPARE(shop.status(h), NotAudited);
        QCOMPARE(shop.stock(QStringLiteral("P1")).toInt(), 10);
    }

    void stocktakingWriteRefusals()
    {
        Shop shop;
        Head h = NewHead(Stocktaking, false);
        LineModel lines(shop.db(), Stocktaking, shop.picks);
        lines.load(h.RU_DNO);
        // The warehouse is still set here, so the missing lines are the only reason to refuse. The
        // second attempt has a line but no warehouse, which isolates the other check.
        QVERIFY(!Save(h, lines));
        QCOMPARE(shop.msg.last(), QStringLiteral("盘库明细为空"));
        lines.addProducts({QStringLiteral("P1")}, h.RU_DNO);
        h.RU_CK.clear();
        QVERIFY(!Save(h, lines));
        QCOMPARE(shop.msg.last(), QStringLiteral("请选择仓库。"));
        // A refused save must leave the head new. Otherwise the next save would look for a stored
        // row that was never inserted.
        QVERIFY(h.isNew());
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM JXC_DAN")).toInt(), 0);
    }

    void linesFromProducts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("replace");
        // CP_LB, CP_DW, CP_COU, CP_JG, CP_HJ, GHS_BM, CP_KCOU, CP_CYCOU of a line of P1
        QTest::addColumn<QStringList>("expected");
        // A stock-in line starts with price 0 and no supplier, although P1 has both, whereas a
        // stock-out line takes price 20 and supplier S1 from the product. The amount is 0 in both,
        // as the quantity is still 0.
        QTest::newRow("in: added") << int(StockIn) << false << QStringList{"L1", "01", "0", "0", "0", "", "", ""};
        QTest::newRow("out: added") << int(StockOut) << false << QStringList{"L1", "01", "0", "20", "0", "S1", "", ""};
        // A stocktaking line has no price or amount. It takes the book stock of 10, and its
        // difference starts at 0 - 10 = -10 because nothing has been counted yet.
        QTest::newRow("count: added") << int(Stocktaking) << false << QStringList{"L1", "01", "0", "", "", "S1", "10", "-10"};
        // Changing the product differs from adding it: a stock-in line now does get the supplier,
        // and a stock-out line gets price 0 instead of 20.
        QTest::newRow("in: changed") << int(StockIn) << true << QStringList{"L1", "01", "0", "0", "0", "S1", "", ""};
        QTest::newRow("out: changed") << int(StockOut) << true << QStringList{"L1", "01", "0", "0", "0", "S1", "", ""};
        QTest::newRow("count: changed") << int(Stocktaking) << true << QStringList{"L1", "01", "0", "", "", "S1", "10", "-10"};
    }
    void linesFromProducts()
    {
        QFETCH(int, kind);
        QFETCH(bool, replace);
        QFETCH(QStringList, expected);
        Shop shop;
        LineModel lines(shop.db(), Kind(kind), shop.picks);
        lines.load(QStringLiteral("X1"));
        int r = lines.addProducts({replace ? QStringLiteral("P3") : QStringLiteral("P1")}, QStringLiteral("X1"));
        if (replace) {
            // Quantity 7 and price 9.5 are set on the P3 line so that the zeros expected
            // afterwards can only come from replaceProduct() resetting them.
            lines.setValue(r, QStringLiteral("CP_COU"), 7);
            if (kind != Stocktaking) lines.setValue(r, QStringLiteral("CP_JG"), 9.5);
            lines.replaceProduct(r, QStringLiteral("P1"), QStringLiteral("X1"));
        }
        QStringList got;
        // toString() gives an empty string for NULL, so the blanks in the expected lists do not
        // distinguish a NULL cell from one holding empty text.
        for (const char *f : {"CP_LB", "CP_DW", "CP_COU", "CP_JG", "CP_HJ", "GHS_BM", "CP_KCOU", "CP_CYCOU"})
            got << lines.value(r, QLatin1String(f)).toString();
        QCOMPARE(got, expected);
        QCOMPARE(lines.value(r, QStringLiteral("CP_DNO")).toString(), QStringLiteral("X1"));
        // A code no product has changes nothing but the code.
        lines.chooseProduct(r, QStringLiteral("NOPE"), QStringLiteral("X1"));
        QCOMPARE(lines.value(r, QStringLiteral("CP_DW")).toString(), QStringLiteral("01"));
        // Several codes give several lines, in order.
        lines.addProducts({QStringLiteral("P2"), QStringLiteral("P3")}, QStringLiteral("X1"));
        // The line from before is still there, so 1 + 2 = 3 and P3, the second code given, sits in
        // row 2.
        QCOMPARE(lines.lineCount(), 3);
        QCOMPARE(lines.value(2, QStringLiteral("BM")).toString(), QStringLiteral("P3"));
    }

    void typedNumbers_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");  // the cell afterwards
        QTest::addColumn<QString>("derived"); // CP_HJ, or CP_CYCOU for a stocktaking
        QTest::addColumn<bool>("refused");
        // Lines other than stocktaking start at quantity 2 and price 5. Typing 4 as the quantity
        // gives 4 x 5 = 20; the next row types the price instead, for 2 x 2.25 = 4.5.
        QTest::newRow("quantity") << int(StockIn) << "CP_COU" << "4" << "4" << "20" << false;
        QTest::newRow("price") << int(StockIn) << "CP_JG" << "2.25" << "2.25" << "4.5" << false;
        // A refused text sets the cell to 0 instead of restoring the 2 it held, and the amount
        // follows to 0. A date cell behaves differently and keeps its last good value.
        QTest::newRow("fractional quantity") << int(StockIn) << "CP_COU" << "1.5" << "0" << "0" << true;
        QTest::newRow("letters") << int(StockOut) << "CP_COU" << "abc" << "0" << "0" << true;
        QTest::newRow("trailing letters") << int(StockOut) << "CP_JG" << "12abc" << "0" << "0" << true;
        QTest::newRow("empty") << int(StockOut) << "CP_COU" << "" << "0" << "0" << true;
        // The limit is on the length of the text. Ten digits are refused, while the nine
        // characters of 123456.75, the point included, pass and give 2 x 123456.75 = 246913.5.
        QTest::newRow("ten characters") << int(StockIn) << "CP_JG" << "1234567890" << "0" << "0" << true;
        QTest::newRow("nine characters") << int(StockIn) << "CP_JG" << "123456.75" << "123456.75" << "246913.5" << false;
        QTest::newRow("negative") << int(StockIn) << "CP_COU" << "-3" << "0" << "0" << true;
        // For a stocktaking the derived cell is counted minus book: 12 - 10 = 2. When the text is
        // refused the count becomes 0 and the difference -10.
        QTest::newRow("counted") << int(Stocktaking) << "CP_COU" << "12" << "12" << "2" << false;
        QTest::newRow("counted refused") << int(Stocktaking) << "CP_COU" << "x" << "0" << "-10" << true;
    }
    void typedNumbers()
    {
        QFETCH(int, kind);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, stored);
        QFETCH(QString, derived);
        QFETCH(bool, refused);
        Shop shop;
        LineModel lines(shop.db(), Kind(kind), shop.picks);
        lines.load(QStringLiteral("X1"));
        const int r = lines.addProducts({QStringLiteral("P1")}, QStringLiteral("X1"));
        // Non-zero starting values make a refusal visible as a change to 0. A stocktaking line has
        // no price, so it keeps what addProducts() gave it.
        if (kind != Stocktaking) {
            lines.setNumberText(r, QStringLiteral("CP_COU"), QStringLiteral("2"));
            lines.setNumberText(r, QStringLiteral("CP_JG"), QStringLiteral("5"));
        }
        shop.msg.clear();
        lines.setNumberText(r, field, text);
        QCOMPARE(lines.value(r, field).toString(), stored);
        QCOMPARE(lines.value(r, kind == Stocktaking ? QStringLiteral("CP_CYCOU") : QStringLiteral("CP_HJ")).toString(),
                 derived);
        QCOMPARE(shop.msg.texts(), refused ? QStringList{QStringLiteral("录入的数据错误，请重新录入。")} : QStringList{});
    }

    // Prices and line amounts are money: kept to the cent, the amount
    // rounded as the cashier rounds a line total.
    void amountsToTheCent_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("price");
        QTest::addColumn<double>("storedPrice");
        QTest::addColumn<double>("amount");
        // In binary floating point 3 * 0.1 gives 0.30000000000000004, and 7 * 0.7 comes out just
        // below 4.9. These rows fail if the product is stored without rounding.
        QTest::newRow("3 x 0.1") << int(StockIn) << "3" << "0.1" << 0.1 << 0.3;
        QTest::newRow("3 x 0.1 out") << int(StockOut) << "3" << "0.1" << 0.1 << 0.3;
        QTest::newRow("7 x 0.7") << int(StockIn) << "7" << "0.7" << 0.7 << 4.9;
        // The price is rounded before it is multiplied: 0.125 becomes 0.13 and 2 x 0.13 = 0.26.
        // Rounding only the amount would give 0.25 and disagree with the price shown.
        QTest::newRow("price of three decimals") << int(StockIn) << "2" << "0.125" << 0.13 << 0.26;
        QTest::newRow("price of eight decimals") << int(StockOut) << "1" << "1.234567" << 1.23 << 1.23;
        // Nine digits is the longest quantity the length check lets through. The amount must still
        // be exact to the cent at this size.
        QTest::newRow("large") << int(StockIn) << "999999999" << "0.1" << 0.1 << 99999999.9;
    }
    void amountsToTheCent()
    {
        QFETCH(int, kind);
        QFETCH(QString, count);
        QFETCH(QString, price);
        QFETCH(double, storedPrice);
        QFETCH(double, amount);
        Shop shop;
        LineModel lines(shop.db(), Kind(kind), shop.picks);
        lines.load(QStringLiteral("X1"));
        const int r = lines.addProducts({QStringLiteral("P1")}, QStringLiteral("X1"));
        lines.setNumberText(r, QStringLiteral("CP_COU"), count);
        lines.setNumberText(r, QStringLiteral("CP_JG"), price);
        QCOMPARE(lines.value(r, QStringLiteral("CP_JG")).toDouble(), storedPrice);
        // The amount is the cent's own double, not 0.30000000000000004.
        const auto toTheCent = [&] {
            const double v = lines.value(r, QStringLiteral("CP_HJ")).toDouble();
            // QCOMPARE on doubles tolerates tiny differences and would accept 0.30000000000000004
            // as 0.3. So the value is compared in cents with the expected amount, and then exactly
            // with its own rounded form.
            return Rounding::ToCents(v) == Rounding::ToCents(amount) && v == Rounding::ToCent(v);
        };
        QVERIFY(toTheCent());
        // In the other order the same.
        lines.setNumberText(r, QStringLiteral("CP_COU"), count);
        QVERIFY(toTheCent());
        QVERIFY(shop.msg.texts().isEmpty());
    }

    void lineWithoutProductIsRefused()
    {
        Shop shop;
        Head h = NewHead(StockIn, false);
        LineModel lines(shop.db(), StockIn, shop.picks);
        lines.load(h.RU_DNO);
        // append() adds a blank line, unlike addProducts(), which fills one from a code. Save()
        // must refuse the whole document, head included, and not skip the blank line.
        lines.append();
        QVERIFY(!Save(h, lines));
        QCOMPARE(shop.msg.last(), QStringLiteral("产品编码为空"));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM JXC_DAN")).toInt(), 0);
    }

    void deletion()
    {
        Shop shop;
        Head open = shop.document(StockIn, {{QStringLiteral("P1"), V(1)}, {QStringLiteral("P2"), V(1)}});
        Head done = shop.document(StockIn, {{QStringLiteral("P1"), V(1)}});
        LineModel lines(shop.db(), StockIn, shop.picks);
        lines.load(done.RU_DNO);
        QVERIFY(Audit(done, lines));
        // One "no" is queued for the first attempt, which must leave the document alone. With no
        // answer left in the queue the second attempt counts as confirmed.
        shop.msg.answer(false);
        QVERIFY(!Delete(open));
        QVERIFY(Delete(open));
        QCOMPARE(shop.msg.last(), QStringLiteral("您是否确定删除此单据。"));
        QVERIFY(!Delete(done));
        // GROUP_CONCAT would join the numbers with commas if more than one row remained. Equality
        // with a single number therefore shows both that the open document is gone and that the
        // audited one is still there, for heads and lines alike.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT GROUP_CONCAT(RU_DNO) FROM JXC_DAN")).toString(), done.RU_DNO);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT GROUP_CONCAT(CP_DNO) FROM JXC_CPS")).toString(), done.RU_DNO);
    }

    // A document deleted at another machine since it was shown: each write
    // from the stale window says so, marks the shown head gone for the window
    // to read its list again, and writes nothing (no line left without its
    // head for a later document of the same number to take, no stock moved).
    void writeOfADocumentDeletedElsewhere_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("save") << "save";
        QTest::newRow("audit") << "audit";
        QTest::newRow("cancel audit") << "cancel audit";
        QTest::newRow("adjustment") << "adjust";
    }
    void writeOfADocumentDeletedElsewhere()
    {
        QFETCH(QString, action);
        Shop shop;
        const Kind kind = action == QLatin1String("adjust") ? Stocktaking : StockIn;
        LineModel lines(shop.db(), kind, shop.picks);
        Head h;
        if (kind == Stocktaking) {
            // A count of 13 against 10 gives the adjustment a surplus of 3 to write. With no
            // difference, writing nothing would prove nothing.
            h = shop.auditedCount(lines, QStringLiteral("13"));
        } else {
            h = shop.document(StockIn, {{QStringLiteral("P1"), V(3)}});
            lines.load(h.RU_DNO);
            if (action == QLatin1String("cancel audit")) QVERIFY(Audit(h, lines));
        }
        // Read after the preparation: 13 when the audit to be cancelled has already added its 3,
        // otherwise 10. The write that is refused must leave exactly this value.
        const int stock = shop.stock(QStringLiteral("P1")).toInt();
        // The window still shows the document, with a line added and not yet saved.
        if (action == QLatin1String("save")) {
            // The extra line gives Save() something to insert. If only the head's update came to
            // nothing, this line would stay in JXC_CPS without a head, which the count of 0 below
            // rules out.
            lines.addProducts({QStringLiteral("P3")}, h.RU_DNO);
            h.RU_MEMO = QStringLiteral("改过");
        }

        shop.exec(QStringLiteral("DELETE FROM JXC_DAN WHERE ID = ?"), {h.id});
        shop.exec(QStringLiteral("DELETE FROM JXC_CPS WHERE CP_DNO = ?"), {h.RU_DNO});
        shop.msg.clear();
        bool written = true;
        if (action == QLatin1String("save")) written = Save(h, lines);
        else if (action == QLatin1String("audit")) written = Audit(h, lines);
        else if (action == QLatin1String("cancel audit")) written = CancelAudit(h, lines);
        else written = Adjust(h, lines);
        QVERIFY(!written);
        QVERIFY(h.gone);
        QCOMPARE(shop.msg.last(), GoneText);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM JXC_DAN")).toInt(), 0);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM JXC_CPS")).toInt(), 0);
        QCOMPARE(shop.stock(QStringLiteral("P1")).toInt(), stock);
    }

    void history()
    {
        Shop shop;
        // Three stock-ins and one stock-out, which the stock-in list must leave out. The times sit
        // on the edges of a day, at 23:59:59 and 00:00:00, to test the date range.
        shop.exec(QStringLiteral("INSERT INTO JXC_DAN (RU_DNO, DLB, DSTATUS, RU_DATE) VALUES "
                                 "('RK2024050100000001', 1, '1002', '2024-05-01 09:00:00'), "
                                 "('RK2024050300000002', 1, '1001', '2024-05-03 23:59:59'), "
                                 "('CK2024050300000003', 2, '1001', '2024-05-03 12:00:00'), "
                                 "('RK2024050400000004', 1, '1001', '2024-05-04 00:00:00')"));
        ListModel model(shop.db(), QStringLiteral("JXC_DAN"));
        SetupHistory(model, StockIn, shop.picks);
        const auto numbers = [&model] {
            QStringList out;
            // Only the last digit of each number is kept, so a result reads as "1,2,4" and shows
            // the order as well as the selection.
            for (int r = 0; r < model.rowCount(); ++r) out << model.value(r, QStringLiteral("RU_DNO")).toString().right(1);
            return out.join(QLatin1Char(','));
        };
        LoadHistory(model, StockIn);
        QCOMPARE(numbers(), QStringLiteral("1,2,4"));
        // The search text is in lower case while the stored number starts with RK, so the match
        // has to ignore case.
        FindHistory(model, StockIn, QStringLiteral("rk2024050300000002"), std::nullopt);
        QCOMPARE(numbers(), QStringLiteral("2"));
        // Both days of the range count in full: the document of 3 May at 23:59:59 is found, and
        // the one at midnight on 4 May is not.
        FindHistory(model, StockIn, QString(), std::make_pair(QDate(2024, 5, 2), QDate(2024, 5, 3)));
        QCOMPARE(numbers(), QStringLiteral("2"));
        FindHistory(model, StockIn, QString(), std::make_pair(QDate(2024, 5, 1), QDate(2024, 5, 4)));
        QCOMPARE(numbers(), QStringLiteral("1,2,4"));
        // Row 0 is the audited document and has no colour of its own; row 1 still waits for its
        // audit and is shown in magenta.
        QCOMPARE(model.data(model.index(0, 0), Qt::ForegroundRole), QVariant());
        QCOMPARE(model.data(model.index(1, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::magenta));
    }

    // ---- the stocktaking adjustment ------------------------------------------------------------

    void adjustment_data()
    {
        QTest::addColumn<QVariant>("p1");   // counted P1 (book 10)
        QTest::addColumn<QVariant>("p3");   // counted P3 (book 4)
        QTest::addColumn<QString>("stockIn");  // generated lines: code x quantity
        QTest::addColumn<QString>("stockOut");
        QTest::addColumn<QStringList>("messages");
        const QString in = QStringLiteral("盘库入库单已经生成请到入库操作里面审核 。");
        const QString out = QStringLiteral("盘库出库单已经生成请到出库操作里面审核 。");
        // Counted minus book decides the side: P1 has 13 - 10 = 3 too many, which becomes a
        // stock-in, while P3 matches its 4 and gets no line. In the next row P3 has 1 - 4 = -3,
        // which goes into a stock-out as a positive 3.
        QTest::newRow("surplus only") << V(13) << V(4) << "P1x3" << "" << QStringList{in};
        QTest::newRow("shortage only") << V(10) << V(1) << "" << "P3x3" << QStringList{out};
        QTest::newRow("both") << V(12) << V(0) << "P1x2" << "P3x4" << QStringList{in, out};
        // A line left untouched counts as zero, not as skipped. P1 keeps its difference of -10, so
        // its entire book stock goes into the stock-out.
        QTest::newRow("never counted") << Empty << V(4) << "" << "P1x10" << QStringList{out};
        // With nothing to correct no document is made. Adjust() then returns false, the same as
        // for a refusal, so the message is what tells the two apart.
        QTest::newRow("no difference") << V(10) << V(4) << "" << ""
                                       << QStringList{QStringLiteral("盘库结果：实际库存与盘库结果一致 。")};
    }
    void adjustment()
    {
        QFETCH(QVariant, p1);
        QFETCH(QVariant, p3);
        QFETCH(QString, stockIn);
        QFETCH(QString, stockOut);
        QFETCH(QStringList, messages);
        Shop shop;
        // An earlier stock-in and stock-out fix the numbers the run takes.
        shop.document(StockIn, {{QStringLiteral("P2"), V(1)}});
        shop.document(StockOut, {{QStringLiteral("P2"), V(1)}});
        Head h = NewHead(Stocktaking, false);
        // The receiver is copied to the generated heads, as the check on them below shows. The
        // stock-out could not be audited without it.
        h.RU_MAN = QStringLiteral("Y1");
        LineModel lines(shop.db(), Stocktaking, shop.picks);
        lines.load(h.RU_DNO);
        lines.addProducts({QStringLiteral("P1"), QStringLiteral("P3")}, h.RU_DNO);
        if (!p1.isNull()) lines.setNumberText(0, QStringLiteral("CP_COU"), p1.toString());
        lines.setNumberText(1, QStringLiteral("CP_COU"), p3.toString());
        QVERIFY(Save(h, lines));
        QVERIFY(!Adjust(h, lines));
        QCOMPARE(shop.msg.last(), QStringLiteral("请先审核单据。"));
        QVERIFY(Audit(h, lines));
        QCOMPARE(shop.stock(QStringLiteral("P1")).toInt(), 10);
        // Asking for a number does not reserve it, so these are the numbers Adjust() will take
        // itself as long as nothing is saved in between.
        const QString nextIn = shop.dm.GetNewDanNo(StockIn), nextOut = shop.dm.GetNewDanNo(StockOut);
        shop.msg.clear();

        QCOMPARE(Adjust(h, lines), !stockIn.isEmpty() || !stockOut.isEmpty());
        QCOMPARE(shop.msg.texts(), messages);
        // Returns lines as "P1x3", and an empty string where the number has no lines. Lines with a
        // price or an amount are filtered out, so the result also shows that generated lines carry
        // neither.
        const auto generated = [&shop](const QString &number) {
            return shop.scalar(QStringLiteral("SELECT GROUP_CONCAT(BM || 'x' || CP_COU) FROM JXC_CPS WHERE CP_DNO = ? "
                                              "AND CP_JG IS NULL AND CP_HJ IS NULL"),
                               {number})
                .toString();
        };
        QCOMPARE(generated(nextIn), stockIn);
        QCOMPARE(generated(nextOut), stockOut);
        QCOMPARE(h.RK_DNO, stockIn.isEmpty() ? QString() : nextIn);
        QCOMPARE(h.CK_DNO, stockOut.isEmpty() ? QString() : nextOut);
        // In SQL, joining with NULL gives NULL. IFNULL keeps the number of one side readable when
        // the other document was not made.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT IFNULL(RK_DNO, '') || '/' || IFNULL(CK_DNO, '') FROM JXC_DAN WHERE ID = ?"),
                             {h.id})
                     .toString(),
                 h.RK_DNO + QLatin1Char('/') + h.CK_DNO);
        for (const QString &number : {nextIn, nextOut}) {
            // A document that was made must read: status 1001, type 1002, warehouse 1001, receiver
            // Y1, operator admin, then the stocktaking's number. For one that was not made the
            // query finds no row and the text is empty.
            const bool made = number == h.RK_DNO || number == h.CK_DNO;
            QCOMPARE(shop.scalar(QStringLiteral("SELECT DSTATUS || RU_DTYPE || RU_CK || RU_MAN || RU_OPT || DY_DNO "
                                                "FROM JXC_DAN WHERE RU_DNO = ?"),
                                 {number})
                         .toString(),
                     made ? QStringLiteral("100110021001Y1admin") + h.RU_DNO : QString());
        }
        // Stock moves only when a generated document is audited.
        QCOMPARE(shop.stock(QStringLiteral("P1")).toInt(), 10);
        QCOMPARE(shop.stock(QStringLiteral("P3")).toInt(), 4);
        // Auditing the generated stock-in finishes the job: 10 + 3 = 13 is the quantity counted.
        // P1 is the only product with a surplus in these rows, so its stock is the one to check.
        if (!h.RK_DNO.isEmpty()) {
            ListModel heads(shop.db(), QStringLiteral("JXC_DAN"));
            SetupHistory(heads, StockIn, shop.picks);
            FindHistory(heads, StockIn, h.RK_DNO, std::nullopt);
            Head in = HeadOf(heads.row(0));
            LineModel inLines(shop.db(), StockIn, shop.picks);
            inLines.load(in.RU_DNO);
            QVERIFY(Audit(in, inLines));
            QCOMPARE(shop.stock(QStringLiteral("P1")).toInt(), p1.toInt());
        }
    }

    // A stocktaking is adjusted once: a second run, from this window or from
    // one that still shows it unadjusted, is refused, so auditing the pair
    // brings stock to the counted quantities and no further.
    void adjustmentRunsOnce()
    {
        Shop shop;
        Head h = NewHead(Stocktaking, false);
        h.RU_MAN = QStringLiteral("Y1");
        LineModel lines(shop.db(), Stocktaking, shop.picks);
        lines.load(h.RU_DNO);
        lines.addProducts({QStringLiteral("P1"), QStringLiteral("P3")}, h.RU_DNO);
        lines.setNumberText(0, QStringLiteral("CP_COU"), QStringLiteral("12"));
        lines.setNumberText(1, QStringLiteral("CP_COU"), QStringLiteral("0"));
        QVERIFY(Save(h, lines));
        QVERIFY(Audit(h, lines));
        // Copied before the run, so its RK_DNO and CK_DNO are still empty, as in a window opened
        // earlier on the same stocktaking.
        const Head shownElsewhere = h;
        QVERIFY(!Adjusted(h));
        QVERIFY(Adjust(h, lines));
        QVERIFY(Adjusted(h));

        shop.msg.clear();
        QVERIFY(!Adjust(h, lines));
        QCOMPARE(shop.msg.texts(), QStringList{QStringLiteral("此盘点单已经调帐。")});
        Head stale = shownElsewhere;
        QVERIFY(!Adjust(stale, lines));
        QCOMPARE(shop.msg.last(), AdjustedText);
        // A refusal also brings the stale head up to date: it takes over the stored numbers of the
        // generated documents, so that Adjusted() holds for it from then on.
        QCOMPARE(stale.RK_DNO, h.RK_DNO);
        QCOMPARE(stale.CK_DNO, h.CK_DNO);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM JXC_DAN WHERE DY_DNO = ?"), {h.RU_DNO}).toInt(), 2);

        // P1 was counted 12 against 10 and P3 0 against 4. Auditing the stock-in of 2 and the
        // stock-out of 4 must end at exactly 12 and 0; a second pair would have led to 14 and -4.
        for (const auto &[kind, number] : {std::pair{StockIn, h.RK_DNO}, std::pair{StockOut, h.CK_DNO}}) {
            ListModel heads(shop.db(), QStringLiteral("JXC_DAN"));
            SetupHistory(heads, kind, shop.picks);
            FindHistory(heads, kind, number, std::nullopt);
            Head generated = HeadOf(heads.row(0));
            LineModel generatedLines(shop.db(), kind, shop.picks);
            generatedLines.load(generated.RU_DNO);
            QVERIFY(Audit(generated, generatedLines));
        }
        QCOMPARE(shop.stock(QStringLiteral("P1")).toInt(), 12);
        QCOMPARE(shop.stock(QStringLiteral("P3")).toInt(), 0);
    }

    // A run refused by what is stored (adjusted, its audit cancelled, or
    // deleted at another counter since it was shown) says so only once its write has
    // ended: while the notice waits for its answer, another counter writes.
    void refusalNoticeLeavesOthersFreeToWrite_data()
    {
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QString>("notice");
        QTest::newRow("adjusted elsewhere") << "adjusted" << AdjustedText;
        QTest::newRow("audit cancelled elsewhere") << "cancelled" << QStringLiteral("请先审核单据。");
        QTest::newRow("deleted elsewhere") << "deleted" << GoneText;
    }
    void refusalNoticeLeavesOthersFreeToWrite()
    {
        QFETCH(QString, elsewhere);
        QFETCH(QString, notice);
        Shop shop;
        LineModel lines(shop.db(), Stocktaking, shop.picks);
        Head h = shop.auditedCount(lines, QStringLiteral("12"));
        // This copy plays the window that missed the change. In the "adjusted" row h goes on to
        // receive the generated number, and the two heads are compared at the end.
        Head shown = h;
        if (elsewhere == QLatin1String("adjusted"))
            QVERIFY(Adjust(h, lines));
        else if (elsewhere == QLatin1String("cancelled"))
            shop.exec(QStringLiteral("UPDATE JXC_DAN SET DSTATUS = '1001' WHERE ID = ?"), {h.id});
        else
            shop.exec(QStringLiteral("DELETE FROM JXC_DAN WHERE ID = ?"), {h.id});
        // Counted after the change made elsewhere: 2 with the generated stock-in, 1 after the
        // cancellation, 0 after the deletion. The refused run must not alter it.
        const int documents = shop.scalar(QStringLiteral("SELECT COUNT(*) FROM JXC_DAN")).toInt();

        QString why;
        QSqlDatabase other = Db::Open(ShopFolder::databaseFile(), QStringLiteral("other counter"), &why);
        QVERIFY2(other.isValid(), qPrintable(why));
        Db::Exec(other, QStringLiteral("PRAGMA busy_timeout = 0")); // a locked database refuses at once
        QStringList whileShown;
        shop.msg.clear();
        // Runs while a notice is on screen, inside Adjust(). If the run still held its write
        // transaction at that point, the other connection's update would fail at once and the
        // error text would be recorded instead of "written".
        shop.msg.whileShown = [&](const ScriptedMsg::Shown &m) {
            try {
                Db::Exec(other, QStringLiteral("UPDATE BASE_CP SET FKC = 11 WHERE BM = 'P3'"));
                whileShown << m.text + QStringLiteral(": written");
            } catch (const DbError &e) {
                // The error is caught here so that it does not travel up through Adjust() and hide
                // what is being tested.
                whileShown << m.text + QStringLiteral(": ") + e.message();
            }
        };
        QVERIFY(!Adjust(shown, lines));
        // The hook refers to local variables that are destroyed before shop is, so it is removed
        // as soon as the call is over.
        shop.msg.whileShown = {};
        QCOMPARE(whileShown, QStringList{notice + QStringLiteral(": written")});
        QCOMPARE(shop.stock(QStringLiteral("P3")).toInt(), 11);
        // Nothing of the run was written; the shown head takes what is stored.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM JXC_DAN")).toInt(), documents);
        QCOMPARE(shown.RK_DNO, h.RK_DNO);
        // The shown head follows the stored status: no longer audited after the cancellation. For
        // a deleted document there is no status left to take, so it stays audited and is marked
        // gone instead.
        QCOMPARE(shown.audited(), elsewhere != QLatin1String("cancelled"));
        QCOMPARE(shown.gone, elsewhere == QLatin1String("deleted"));
        // The handle is released before the connection is closed by name, since Qt does not want a
        // connection removed while a QSqlDatabase object still refers to it.
        other = QSqlDatabase();
        Db::Close(QStringLiteral("other counter"));
    }
};

SALON_TEST_MAIN(TestStockDocuments)
#include "tst_stock_documents.moc"
