// Commission tables: typed rate cells, position rates, card rates, batch
// settings of services and products, progressive and turnover tiers.
#include "core/Database.h"
#include "staff/Commissions.h"
#include "support/TestShop.h"

using namespace Commissions;

namespace {
// Services "1" and "2" in category A, "3" in B; products "P1", "P2" for sale,
// "P3" consumable; positions "1000", "1001"; card types "K1", "K2".
void fill(TestShop &shop)
{
    // FTYPE separates service categories (1) from product categories (2). Together with the code
    // it forms the tier keys used below, such as "1A" and "2C".
    shop.exec(QStringLiteral("INSERT INTO BASE_LB (BM, NAME, FTYPE) VALUES ('A', '洗护', 1), ('B', '烫染', 1), "
                             "('C', '洗发水', 2)"));
    // Only service "1" has a cost other than 0, so a batch that copies the cost is visible on the
    // other two.
    shop.exec(QStringLiteral("INSERT INTO BASE_FW (BM, NAME, FLB, FJG, FCB, FCBFS) VALUES "
                             "('1', '洗发', 'A', 20, 2, '1001'), ('2', '护发', 'A', 50, 0, '1001'), "
                             "('3', '烫发', 'B', 200, 0, '1001')"));
    // P1 differs from P2 in commission, cost and cost mode, which makes a copy between them
    // visible. P3 shares their category but has BXH 1, the mark of a consumable.
    shop.exec(QStringLiteral("INSERT INTO BASE_CP (BM, NAME, FLB, BXH, FJG, FCB, FCBFS, TC, TCFS) VALUES "
                             "('P1', '洗发水', 'C', 0, 30, 5, '1002', 3, '1001'), "
                             "('P2', '护发素', 'C', 0, 40, 0, '1001', 0, '1001'), "
                             "('P3', '毛巾', 'C', 1, 1, 0, '1001', 0, '1001')"));
    shop.exec(QStringLiteral("INSERT INTO BASE_DICT (BM, NAME, DLB) VALUES ('1000', '发型师', 5), ('1001', '助理', 5), "
                             "('1002', '-', 5)"));
    shop.exec(QStringLiteral("INSERT INTO BASE_CARD (BM, NAME, LB) VALUES ('K1', '金卡', '1001'), ('K2', '银卡', '1001')"));
}

// Values are bound in order to the question marks in the statement. A query without a result reads
// as 0.
int count(TestShop &shop, const QString &sql, const QVariantList &values = {})
{
    return shop.scalar(sql, values).toInt();
}
} // namespace

class TestCommissions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void typedRates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("rateOk");
        QTest::addColumn<bool>("amountOk");
        // The limit for a rate is nine characters with the decimal point included, so "123456.78"
        // just fits. The next row has ten and is accepted only as an amount.
        QTest::newRow("nine characters") << "123456.78" << true << true;
        QTest::newRow("ten characters") << "1234567.89" << false << true;
        QTest::newRow("empty") << " " << false << false;
        QTest::newRow("letters") << "abc" << false << false;
        // A number followed by letters is refused whole instead of being read as 12.
        QTest::newRow("digits then letters") << "12abc" << false << false;
        QTest::newRow("plain") << "10" << true << true;
    }
    void typedRates()
    {
        QFETCH(QString, text);
        QFETCH(bool, rateOk);
        QFETCH(bool, amountOk);
        QCOMPARE(RateValue(text).has_value(), rateOk);
        QCOMPARE(AmountValue(text).has_value(), amountOk);
    }

    // A rate cell typed wrong becomes 0 with a message; an emptied cash rate
    // or mode keeps its value.
    void rateCells_data()
    {
        // Column numbers differ between the two models: the rate is column 1 in the cash model but
        // column 2 in the card model.
        QTest::addColumn<bool>("card");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        QTest::newRow("cash, nine") << false << 1 << "123456789" << "" << "123456789";
        QTest::newRow("cash, ten") << false << 1 << "1234567890" << DataError << "0";
        // An emptied cash cell keeps the stored 7, while a cash rate that is too long becomes 0.
        // An emptied card rate, further down, becomes 0 as well and gives the other message.
        QTest::newRow("cash, emptied") << false << 1 << "" << EmptyValue << "7";
        QTest::newRow("cash, mode emptied") << false << 2 << "" << EmptyValue << "1002";
        QTest::newRow("card, ten") << true << 2 << "1234567890" << DataError << "0";
        QTest::newRow("card, emptied") << true << 2 << "" << DataError << "0";
        QTest::newRow("card, visit rate") << true << 4 << "2.5" << "" << "2.5";
    }
    void rateCells()
    {
        QFETCH(bool, card);
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        TestShop shop;
        fill(shop);
        ScriptedMsg msg;
        // Rate 7 and mode 1002 differ from what a new row gets, 0 and 1001, so "kept its value"
        // cannot be confused with "was reset".
        shop.exec(QStringLiteral("INSERT INTO YG_TC_SET (LB, BM, YBM, FTC, FTCFS, FDK, FDKFS) VALUES (1, '1', '1000', 7, '1002', 0, '1001')"));
        shop.exec(QStringLiteral("INSERT INTO YG_TC_CARD_SET (LB, BM, YBM, KTYPE, FTC, FTCFS, FDK, FDKFS) "
                                 "VALUES (1, '1', '1000', 'K1', 7, '1002', 0, '1001')"));
        // loadFor() is called through the concrete type and the model is then handed to the common
        // base pointer, so the edit, check and save below are the same for both kinds.
        std::unique_ptr<ListModel> model;
        if (card) {
            auto *m = new CardRateModel(shop.db());
            m->loadFor(ServiceCardRate, QStringLiteral("1"));
            model.reset(m);
        } else {
            auto *m = new CashRateModel(shop.db());
            m->loadFor(ServiceRate, QStringLiteral("1"));
            model.reset(m);
        }
        model->setData(model->index(0, column), typed, Qt::EditRole);
        QCOMPARE(msg.last(), message);
        // The field name is taken from the column that was edited, so the check follows the column
        // number given in the data row.
        QCOMPARE(model->value(0, model->columns()[column].field).toString(), stored);
        // A refused entry leaves a valid value in the cell, so the row can still be saved.
        QVERIFY(model->save());
    }

    // All three kinds use the same item code "1" and differ in LB alone, so LB must be part of how
    // rates are stored and found.
    void addPositionsOnce_data()
    {
        QTest::addColumn<int>("lb");
        QTest::newRow("service item") << ServiceRate;
        QTest::newRow("progressive tier") << ProgressiveRate;
        QTest::newRow("turnover tier") << TurnoverRate;
    }
    void addPositionsOnce()
    {
        QFETCH(int, lb);
        TestShop shop;
        fill(shop);
        CashRateModel model(shop.db());
        model.loadFor(lb, QStringLiteral("1"));
        QVERIFY(model.addPositions({QStringLiteral("1000")}));
        // Position 1000 is already there from the first call, so only 1001 is added and the total
        // is 2, not 3. The call still succeeds.
        QVERIFY(model.addPositions({QStringLiteral("1000"), QStringLiteral("1001")}));
        QCOMPARE(count(shop, QStringLiteral("SELECT COUNT(*) FROM YG_TC_SET WHERE LB = ? AND BM = '1'"), {lb}), 2);
        // A new position starts with both rates at 0 and both modes at 1001. Matching exactly one
        // row also shows that 1000 was not added twice.
        QCOMPARE(count(shop, QStringLiteral("SELECT COUNT(*) FROM YG_TC_SET WHERE LB = ? AND BM = '1' AND YBM = '1000' "
                                            "AND FTC = 0 AND FTCFS = '1001' AND FDK = 0 AND FDKFS = '1001'"),
                       {lb}),
                 1);
        // Nothing chosen yet: nothing to add to.
        model.loadFor(lb, QString());
        QVERIFY(!model.addPositions({QStringLiteral("1000")}));
    }

    // A position changed to one the item already rates is refused in words,
    // not by the table's key.
    void cashRatePositionOnce_data()
    {
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("message");
        QTest::newRow("taken by the other row") << "1001" << "此职务已经存在。";
        // "0" stands for all positions. Item "2" already has such a rate but item "1" does not, so
        // this passes only if the check is limited to the item itself.
        QTest::newRow("all positions, free") << "0" << "";
        // The row being edited must not be counted as its own duplicate.
        QTest::newRow("its own position") << "1000" << "";
    }
    void cashRatePositionOnce()
    {
        QFETCH(QString, position);
        QFETCH(QString, message);
        TestShop shop;
        fill(shop);
        ScriptedMsg msg;
        shop.exec(QStringLiteral("INSERT INTO YG_TC_SET (LB, BM, YBM, FTC, FTCFS, FDK, FDKFS) VALUES "
                                 "(1, '1', '1000', 7, '1002', 0, '1001'), (1, '1', '1001', 5, '1002', 0, '1001'), "
                                 "(1, '2', '0', 5, '1002', 0, '1001')"));
        CashRateModel model(shop.db());
        model.loadFor(ServiceRate, QStringLiteral("1"));
        // Row 0 is the rate of position 1000; row 1 holds 1001, the position that the first case
        // collides with.
        model.setData(model.index(0, CashRateModel::PositionColumn), position, Qt::EditRole);
        QCOMPARE(model.save(), message.isEmpty());
        // The whole list is compared, so a refusal must show exactly one message and a successful
        // save none.
        QCOMPARE(msg.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // The inner query sorts by ID so that the edited row comes first in the joined text. After
        // a refusal the table must still read "1000,1001".
        QCOMPARE(shop.scalar(QStringLiteral("SELECT GROUP_CONCAT(YBM) FROM (SELECT YBM FROM YG_TC_SET WHERE BM = '1' "
                                            "ORDER BY ID)"))
                     .toString(),
                 (message.isEmpty() ? position : QStringLiteral("1000")) + QStringLiteral(",1001"));
    }

    void pendingRatesDroppedOnMove()
    {
        TestShop shop;
        fill(shop);
        shop.exec(QStringLiteral("INSERT INTO YG_TC_SET (LB, BM, YBM, FTC, FTCFS, FDK, FDKFS) VALUES (1, '1', '1000', 7, '1002', 0, '1001')"));
        CashRateModel model(shop.db());
        model.loadFor(ServiceRate, QStringLiteral("1"));
        // This edit is left unsaved. Moving to another item and back must neither write the 9 nor
        // bring it up again, so both the model and the table are checked for 7 at the end.
        model.setData(model.index(0, CashRateModel::RateColumn), QStringLiteral("9"), Qt::EditRole);
        model.loadFor(ServiceRate, QStringLiteral("2"));
        model.loadFor(ServiceRate, QStringLiteral("1"));
        QCOMPARE(model.value(0, QStringLiteral("FTC")).toDouble(), 7.0);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT FTC FROM YG_TC_SET")).toDouble(), 7.0);
    }

    void cardRateChecks_data()
    {
        QTest::addColumn<int>("lb");
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("cardType");
        QTest::addColumn<QString>("message");
        // A service's card rate needs both a position and a card type, and the two together must
        // be unique for the item. The same card type is therefore free for position 1001.
        QTest::newRow("service, no position") << ServiceCardRate << "" << "K1" << "请选择职务";
        QTest::newRow("service, no card type") << ServiceCardRate << "1000" << "" << "请选择卡类型";
        QTest::newRow("service, same pair") << ServiceCardRate << "1000" << "K1" << "此卡类型已经存在。";
        QTest::newRow("service, other position") << ServiceCardRate << "1001" << "K1" << "";
        // A product's card rate has no position, so the empty position is accepted and the card
        // type alone decides whether the row is a duplicate.
        QTest::newRow("product, same card type") << ProductCardRate << "" << "K1" << "此卡类型已经存在。";
        QTest::newRow("product, all card types") << ProductCardRate << "" << "0" << "";
    }
    void cardRateChecks()
    {
        QFETCH(int, lb);
        QFETCH(QString, position);
        QFETCH(QString, cardType);
        QFETCH(QString, message);
        TestShop shop;
        fill(shop);
        ScriptedMsg msg;
        const QString item = lb == ServiceCardRate ? QStringLiteral("1") : QStringLiteral("P1");
        // One K1 rate is stored for the item beforehand: with position 1000 for the service, with
        // none for the product. Each duplicate case collides with this row.
        shop.exec(QStringLiteral("INSERT INTO YG_TC_CARD_SET (LB, BM, YBM, KTYPE, FTC, FTCFS) VALUES (?, ?, ?, 'K1', 1, '1001')"),
                  {lb, item, lb == ServiceCardRate ? QStringLiteral("1000") : QString()});
        CardRateModel model(shop.db());
        model.loadFor(lb, item);
        // The new row follows the stored one, so its index is 1. Until it is saved, a second
        // addRow() is refused with -1.
        const int r = model.addRow();
        QCOMPARE(r, 1);
        QCOMPARE(model.addRow(), -1); // one new row at a time
        model.setValue(r, QStringLiteral("YBM"), position);
        model.setValue(r, QStringLiteral("KTYPE"), cardType);
        QCOMPARE(model.save(), message.isEmpty());
        QCOMPARE(msg.last(), message);
        // A refused row must not reach the table, so the count stays at the one stored row.
        QCOMPARE(count(shop, QStringLiteral("SELECT COUNT(*) FROM YG_TC_CARD_SET")), message.isEmpty() ? 2 : 1);
    }

    // The first listed service is the template; a template with no position
    // rate changes nothing.
    void batchServices_data()
    {
        // An empty category loads every service, so the batch then reaches service "3" in category
        // B. With category A it must leave that service alone.
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("templateHasRates");
        QTest::addColumn<QStringList>("copied"); // items that end with the template's rates
        QTest::newRow("category A") << "A" << true << QStringList{"1", "2"};
        QTest::newRow("every category") << "" << true << QStringList{"1", "2", "3"};
        QTest::newRow("template without rates") << "A" << false << QStringList{"1"};
    }
    void batchServices()
    {
        QFETCH(QString, category);
        QFETCH(bool, templateHasRates);
        QFETCH(QStringList, copied);
        TestShop shop;
        fill(shop);
        if (templateHasRates) {
            // The template gets different rates for its two positions and a card rate, so a copy
            // that missed a position, a mode or the card table would show.
            shop.exec(QStringLiteral("INSERT INTO YG_TC_SET (LB, BM, YBM, FTC, FTCFS, FDK, FDKFS) VALUES "
                                     "(1, '1', '1000', 10, '1002', 12, '1002'), (1, '1', '1001', 3, '1001', 4, '1001')"));
            shop.exec(QStringLiteral("INSERT INTO YG_TC_CARD_SET (LB, BM, YBM, KTYPE, FTC, FTCFS, FDK, FDKFS) VALUES "
                                     "(1, '1', '1000', 'K1', 8, '1002', 9, '1002')"));
        }
        // Rates of the other items, to be replaced; a progressive tier with ID 2
        // keeps its own rates.
        shop.exec(QStringLiteral("INSERT INTO YG_TC_SET (LB, BM, YBM, FTC, FTCFS, FDK, FDKFS) VALUES "
                                 "(1, '2', '1000', 1, '1001', 1, '1001'), (5, '2', '1000', 1, '1001', 1, '1001')"));
        ItemModel items(shop.db(), ItemModel::Kind::Services);
        items.load(category);
        // The new cost mode is only in the model at this point. When the batch runs, it has to
        // reach the template and its copies; when the batch is refused, it must not reach the
        // table.
        items.setValue(0, QStringLiteral("FCBFS"), QStringLiteral("1002")); // pending edit of the template
        QCOMPARE(BatchServices(items), templateHasRates);

        // Sorting by position in the inner query makes the joined texts comparable between items.
        // LB = 1 keeps the rates of the progressive tier with the same code out.
        const QString rates = QStringLiteral("SELECT GROUP_CONCAT(YBM || ':' || FTC || FTCFS || ':' || FDK || FDKFS, ',') "
                                             "FROM (SELECT * FROM YG_TC_SET WHERE LB = 1 AND BM = ? ORDER BY YBM)");
        const QString cardRates = QStringLiteral("SELECT GROUP_CONCAT(YBM || KTYPE || ':' || FTC || FTCFS || FDK || FDKFS) "
                                                 "FROM YG_TC_CARD_SET WHERE LB = 1 AND BM = ?");
        // The expected cash rates are read from the template after the batch, so this compares the
        // copies with the template as it stands in the table.
        const QString tmplRates = shop.scalar(rates, {QStringLiteral("1")}).toString();
        for (const QString &code : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}) {
            const bool isCopy = copied.contains(code);
            const QString cost = shop.scalar(QStringLiteral("SELECT FCB || FCBFS FROM BASE_FW WHERE BM = ?"), {code}).toString();
            if (templateHasRates && isCopy) {
                QCOMPARE(shop.scalar(rates, {code}).toString(), tmplRates);
                // The text is position 1000, card type K1, then 8.0 with mode 1002 and 9.0 with
                // mode 1002, joined without separators.
                QCOMPARE(shop.scalar(cardRates, {code}).toString(), QStringLiteral("1000K1:8.010029.01002"));
                // Cost 2.0 followed by mode 1002. Service "2" started with cost 0 and mode 1001,
                // so both the cost and the pending mode were copied.
                QCOMPARE(cost, QStringLiteral("2.01002"));
            } else {
                // untouched: item 2 keeps its own rate, item 3 has none
                if (code != QLatin1String("1"))
                    QCOMPARE(shop.scalar(rates, {code}).toString(),
                             code == QLatin1String("2") ? QStringLiteral("1000:1.01001:1.01001") : QString());
                // The mode is still 1001 here. For service "1" without rates this shows that the
                // pending edit was not stored by the refused batch.
                QVERIFY(cost.endsWith(QLatin1String("1001")));
            }
        }
        QCOMPARE(count(shop, QStringLiteral("SELECT COUNT(*) FROM YG_TC_SET WHERE LB = 5 AND BM = '2'")), 1);
    }

    void batchProducts()
    {
        TestShop shop;
        fill(shop);
        // P2 begins with a rate for K2 that P1 does not have. The batch must replace P2's card
        // rates, not add to them, so K2 has to be gone afterwards.
        shop.exec(QStringLiteral("INSERT INTO YG_TC_CARD_SET (LB, BM, YBM, KTYPE, FTC, FTCFS) VALUES "
                                 "(2, 'P1', '', 'K1', 6, '1002'), (2, 'P2', '', 'K2', 1, '1001')"));
        ItemModel items(shop.db(), ItemModel::Kind::Products);
        items.load(QStringLiteral("C"));
        QCOMPARE(items.rowCountLoaded(), 2); // the consumable is not listed
        QVERIFY(BatchProducts(items, QStringLiteral("C")));
        // Commission 3.0 with mode 1001, then cost 5.0 with mode 1002, all taken from P1 and
        // joined without separators.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT TC || TCFS || FCB || FCBFS FROM BASE_CP WHERE BM = 'P2'")).toString(),
                 QStringLiteral("3.010015.01002"));
        // P3 is in category C too, so a batch that went by category alone would have changed it.
        // Both its values must still be 0.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT TC || FCB FROM BASE_CP WHERE BM = 'P3'")).toString(),
                 QStringLiteral("0.00.0"));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT GROUP_CONCAT(KTYPE || FTC || FTCFS) FROM YG_TC_CARD_SET WHERE BM = 'P2'"))
                     .toString(),
                 QStringLiteral("K16.01002"));
        // After the batch the list still holds the two products of the category, with no edits
        // waiting that a later save could write over the result.
        QCOMPARE(items.rowCountLoaded(), 2);
        QVERIFY(!items.hasPendingChanges());
    }

    void progressiveChecks_data()
    {
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<int>("subject");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("self"); // checking the stored tier itself
        QTest::addColumn<QString>("message");
        QTest::newRow("lower empty") << "" << "100" << 4 << "S1002" << false << "下限为空,请录入下限。";
        // A blank counts as empty, not as 0.
        QTest::newRow("upper empty") << "0" << " " << 4 << "S1002" << false << "上限为空,请录入上限。";
        QTest::newRow("equal bounds") << "100" << "100" << 4 << "S1002" << false << "上限数值应大于下限。";
        QTest::newRow("reversed") << "200" << "100" << 4 << "S1002" << false << "上限数值应大于下限。";
        QTest::newRow("same tier") << "0" << "1000" << 4 << "S1002" << false << "记录重复,请重新录入。";
        // Equal bounds alone are no duplicate: subject and key must match as well. The next row
        // varies the category in the same way, using 1B against the stored 1A.
        QTest::newRow("same bounds, other subject") << "0" << "1000" << 5 << "S1003" << false << "";
        QTest::newRow("same bounds, other category") << "0" << "1000" << 1 << "1B" << false << "";
        QTest::newRow("the tier itself") << "0" << "1000" << 4 << "S1002" << true << "";
    }
    void progressiveChecks()
    {
        QFETCH(QString, lower);
        QFETCH(QString, upper);
        QFETCH(int, subject);
        QFETCH(QString, key);
        QFETCH(bool, self);
        QFETCH(QString, message);
        TestShop shop;
        fill(shop);
        // The first tier inserted into the empty table gets ID 1, which the "self" case passes in
        // as the tier being edited.
        shop.exec(QStringLiteral("INSERT INTO YG_TC_LJ_SET (YJ_ST, YJ_ED, LB, TLB) VALUES (0, 1000, 4, 'S1002'), "
                                 "(0, 1000, 1, '1A')"));
        // A null ID means a new tier, for which no stored tier is left out of the duplicate check.
        const QVariant id = self ? QVariant(1) : QVariant();
        QCOMPARE(CheckProgressive(shop.db(), lower, upper, subject, key, id), message);
    }

    void subjectKeys()
    {
        TestShop shop;
        fill(shop);
        // Subject 1 takes its key from the categories, so it has no fixed one. Fixed keys run from
        // subject 3 as S1001 to subject 6 as S1004, which makes the S1002 used elsewhere the key
        // of subject 4.
        QCOMPARE(FixedKey(1), QString());
        QCOMPARE(FixedKey(3), QStringLiteral("S1001"));
        QCOMPARE(FixedKey(6), QStringLiteral("S1004"));
        const QList<PickList::Item> services = SubjectCategories(shop.db(), 1);
        // Only A and B are service categories; C is a product category and must not appear under
        // subject 1.
        QCOMPARE(services.size(), 2);
        QCOMPARE(services[0].code.toString(), QStringLiteral("1A"));
        // The combined list names both sorts of key, category keys such as "2C" and fixed ones
        // such as "S1004", so one pick list can show any tier's key.
        PickList keys(CategoryKeyItems(shop.db()));
        QCOMPARE(keys.nameOf(QStringLiteral("2C")), QStringLiteral("洗发水"));
        QCOMPARE(keys.nameOf(QStringLiteral("S1004")), QStringLiteral("服务客数"));
    }

    void deleteTiers_data()
    {
        QTest::addColumn<bool>("progressive");
        QTest::newRow("progressive") << true;
        QTest::newRow("turnover") << false;
    }
    void deleteTiers()
    {
        QFETCH(bool, progressive);
        TestShop shop;
        fill(shop);
        // Both tiers get ID 1 on purpose, and service "1" shares the number. Deleting by number
        // without regard to the kind would then remove the wrong rows.
        shop.exec(QStringLiteral("INSERT INTO YG_TC_LJ_SET (ID, YJ_ST, YJ_ED, LB, TLB) VALUES (1, 0, 100, 4, 'S1002')"));
        shop.exec(QStringLiteral("INSERT INTO YG_TC_YJ_SET (ID, MST, MED) VALUES (1, 0, 100)"));
        // Rates carrying "1": a service item, the progressive tier, the turnover tier.
        shop.exec(QStringLiteral("INSERT INTO YG_TC_SET (LB, BM, YBM) VALUES (1, '1', '1000'), (5, '1', '1000'), "
                                 "(4, '1', '1000')"));
        if (progressive) DeleteProgressive(shop.db(), 1);
        else DeleteTurnover(shop.db(), 1);
        QCOMPARE(count(shop, QStringLiteral("SELECT COUNT(*) FROM YG_TC_LJ_SET")), progressive ? 0 : 1);
        QCOMPARE(count(shop, QStringLiteral("SELECT COUNT(*) FROM YG_TC_YJ_SET")), progressive ? 1 : 0);
        // Deleting the progressive tier takes its kind 5 rate along and leaves 1 and 4; deleting
        // the turnover tier takes kind 4 and leaves 1 and 5. The service rate survives both.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT GROUP_CONCAT(LB) FROM (SELECT LB FROM YG_TC_SET ORDER BY LB)")).toString(),
                 progressive ? QStringLiteral("1,4") : QStringLiteral("1,5"));
    }

    void turnoverChecks_data()
    {
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("message");
        // The stored tier ends at 1000 and this one begins there. Sharing an edge is allowed; only
        // the same pair of bounds is refused as a duplicate.
        QTest::newRow("fine") << "1000" << "5000" << "";
        QTest::newRow("equal") << "1000" << "1000" << "上限数值应大于下限。";
        QTest::newRow("same pair") << "0" << "1000" << "记录重复,请重新录入。";
        // A bound that is not a number does not count as empty: the refusal is about the upper
        // bound not being larger, not about a missing lower one.
        QTest::newRow("bound typed wrong") << "x" << "0" << "上限数值应大于下限。";
    }
    void turnoverChecks()
    {
        QFETCH(QString, lower);
        QFETCH(QString, upper);
        QFETCH(QString, message);
        TestShop shop;
        ScriptedMsg msg;
        shop.exec(QStringLiteral("INSERT INTO YG_TC_YJ_SET (MST, MED) VALUES (0, 1000)"));
        TurnoverModel model(shop.db());
        model.load();
        // The stored pair takes row 0, so the index returned by append() is used for both bounds.
        const int r = model.append();
        model.setData(model.index(r, 0), lower, Qt::EditRole);
        model.setData(model.index(r, 1), upper, Qt::EditRole);
        QCOMPARE(model.save(), message.isEmpty());
        // The last message is compared, so an empty text means that the accepted tier was saved
        // without any message.
        QCOMPARE(msg.last(), message);
    }

    void turnoverEmptyBounds()
    {
        TestShop shop;
        ScriptedMsg msg;
        TurnoverModel model(shop.db());
        model.load();
        model.append();
        // Both bounds are missing, and the lower one is reported first.
        QVERIFY(!model.save());
        QCOMPARE(msg.last(), QStringLiteral("下限为空,请录入下限。"));
        // The refused row stays in the model and can be corrected in place. With the lower bound
        // filled in, the next save gets as far as the missing upper bound.
        model.setData(model.index(0, 0), QStringLiteral("5"), Qt::EditRole);
        QVERIFY(!model.save());
        QCOMPARE(msg.last(), QStringLiteral("上限为空,请录入上限。"));
    }
};

SALON_TEST_MAIN(TestCommissions)
#include "tst_commissions.moc"
