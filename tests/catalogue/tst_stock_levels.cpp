// Stock on hand: the stock query's filters, the alert lists with their red
// rows, and stock to zero behind the administrator's password.
#include "catalogue/StockLevels.h"
#include "catalogue/forms/StockToZero.h"
#include "catalogue/forms/Unit_KCTJ.h"
#include "catalogue/forms/Unit_KC_TX.h"
#include "core/ListModel.h"
#include "core/forms/Unit_Input_PWD.h"
#include "support/TestShop.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

using StockLevels::QueryFilter;

namespace {
// Categories L100 and L101. Sale products 100 to 102, 105, 106; consumables
// 103, 104, 107. 101 is disabled; 102 and 104 have no short code; 107 has no
// limits.
struct Shop : TestShop
{
    // Each test builds its own Shop, so the price update in queryWindow and the zeroing in
    // stockToZero start from these same rows.
    Shop()
    {
        exec(QStringLiteral("INSERT INTO BASE_LB (BM, NAME, FTYPE) VALUES ('L100', '洗发水', 2), ('L101', '造型', 2)"));
        // Expected values elsewhere are worked out from these rows, so a change here moves them.
        // FKC adds up to 5 + 0 - 2 + 3 + 20 + 2 + 0 + 5 = 33, the footer total in queryWindow, and
        // six rows have stock other than zero, the count stockToZero expects when nothing is
        // zeroed. Short codes 'xay' and 'x_1' differ in their second character so that a typed
        // underscore can be told from a wildcard.
        exec(QStringLiteral(
            "INSERT INTO BASE_CP (BM, NAME, FPY, FTM, FLB, BXH, FZT, FKC, HKC, FKCSX, FKCXX) VALUES "
            "('100', '去屑洗发水', 'QXXFS', '6901', 'L100', 0, 1, 5, 2, 0, 0), "
            "('101', '旧护发素', 'jhfs', NULL, 'L100', 0, -1, 0, 0, 10, 0), "
            "('102', '发蜡', NULL, '6902', 'L101', 0, 1, -2, 0, 10, 0), "
            "('103', '院装洗发水', 'yzxfs', '', 'L100', 1, 1, 3, 0, 10, 1), "
            "('104', '染膏', NULL, NULL, 'L101', 1, 1, 20, 0, 10, 1), "
            "('105', '啫喱', 'xay', NULL, 'L101', 0, 1, 2, 0, 5, 1), "
            "('106', '发泥', 'x_1', NULL, 'L101', 0, 1, 0, 0, 0, 0), "
            "('107', '毛巾', 'mj', NULL, 'L101', 1, 1, 5, 0, NULL, NULL)"));
    }
    // Clears the hook even when a failed check returns early. The hook set in stockToZero captures
    // that function's locals by reference, so it must not outlive the test.
    ~Shop() { SetAuthorisationHook({}); }
};

// Collects the BM values in row order, so comparisons check the sort order as well as the rows.
// fetchAll comes first because rowCount is the loop's bound and has to cover the whole result.
QStringList codes(ListModel &model)
{
    model.fetchAll();
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r) out << model.value(r, QStringLiteral("BM")).toString();
    return out;
}

// Same walk as codes(), keeping just the rows whose colour is exactly red.
QStringList redCodes(ListModel &model)
{
    model.fetchAll();
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r)
        if (model.rowColor(model.row(r)) == QColor(Qt::red)) out << model.value(r, QStringLiteral("BM")).toString();
    return out;
}

// Skipping empty parts turns "" into an empty list, which equals what codes() returns for no rows.
// Without it, "" would give a list holding one empty string and the comparison would fail.
QStringList split(const char *list)
{
    return QString::fromLatin1(list).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}
} // namespace

// Each _data function supplies the rows for the test of the same name, and QFETCH reads them by
// column name, so the names and types must agree in both.
class TestStockLevels : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void queryFilter_data()
    {
        QTest::addColumn<QVariant>("text"); // null: the filter box never changed
        QTest::addColumn<QString>("textCategory");
        QTest::addColumn<int>("store"); // -1: no node or store button clicked yet
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("expected");
        const QVariant none;
        QTest::newRow("opening: both stores, disabled too") << none << "" << -1 << "" << "100 101 102 103 104 105 106 107";
        QTest::newRow("root, sale store") << none << "" << 0 << "" << "100 101 102 105 106";
        QTest::newRow("category, consumables") << none << "" << 1 << "L100" << "103";
        QTest::newRow("short code start, any case") << QVariant(QStringLiteral("X")) << "" << -1 << "" << "105 106";
        // If the underscore acted as a wildcard, 'xay' would match too and 105 would join 106.
        QTest::newRow("wildcards typed match themselves") << QVariant(QStringLiteral("x_")) << "" << -1 << "" << "106";
        QTest::newRow("bar code") << QVariant(QStringLiteral("6902")) << "" << -1 << "" << "102";
        QTest::newRow("bar code is matched whole") << QVariant(QStringLiteral("690")) << "" << -1 << "" << "";
        QTest::newRow("empty text: every enabled product") << QVariant(QString()) << "" << -1 << ""
                                                          << "100 102 103 104 105 106 107";
        QTest::newRow("empty text keeps the store") << QVariant(QString()) << "" << 1 << "" << "103 104 107";
        // L100 holds two sale products, 100 and 101. An empty text drops disabled ones, which
        // leaves 100.
        QTest::newRow("category chosen when typing") << QVariant(QString()) << "L100" << 0 << "L100" << "100";
        // 'jhfs' starts with j but belongs to disabled 101. 'mj' of 107 contains j without
        // starting with it, so the result is empty.
        QTest::newRow("disabled product not found") << QVariant(QStringLiteral("j")) << "" << -1 << "" << "";
        QTest::newRow("text then category") << QVariant(QStringLiteral("x")) << "" << 0 << "L101" << "105 106";
    }
    void queryFilter()
    {
        QFETCH(QVariant, text);
        QFETCH(QString, textCategory);
        QFETCH(int, store);
        QFETCH(QString, category);
        QFETCH(QString, expected);
        Shop shop;
        QueryFilter filter;
        // A null variant leaves the text unset, which still lists disabled 101, while an empty
        // string counts as a typed filter and hides it. The empty-text rows therefore rely on
        // QVariant(QString()) not being null here.
        if (!text.isNull()) filter.text = text.toString();
        filter.textCategory = textCategory;
        // With -1 the filter keeps its default store, for which the expected rows span both
        // stores.
        if (store >= 0) filter.store = store;
        filter.category = category;
        ListModel model(shop.db(), QStringLiteral("BASE_CP"));
        StockLevels::SetupQueryList(model, std::make_shared<PickList>(), std::make_shared<PickList>());
        QVERIFY(StockLevels::LoadQuery(model, filter));
        QCOMPARE(codes(model), split(expected.toLatin1().constData()));
    }

    void queryWindow()
    {
        Shop shop;
        // The price is set before the window is built, since the list is already filled by the
        // first check. Product 100 sorts first, so row 0 shows the formatted price.
        shop.exec(QStringLiteral("UPDATE BASE_CP SET FJG = 1234.5 WHERE BM = '100'"));
        TForm_CP_KCTJ window;
        ListModel &model = *window.model();
        QTreeWidgetItem *root = window.tree()->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("全部类别"));
        QCOMPARE(root->child(0)->text(0), QStringLiteral("编码:L100 洗发水"));
        QCOMPARE(codes(model), split("100 101 102 103 104 105 106 107"));
        QCOMPARE(model.displayText(0, 5), QStringLiteral("￥1,234.50"));
        QCOMPARE(model.footerText(4), QStringLiteral("33.00"));

        // The checked sale button narrows the list when clicked.
        window.saleStore()->click();
        QCOMPARE(codes(model), split("100 101 102 105 106"));
        window.consumableStore()->click();
        // These steps build on one another. 'M' finds 'mj' of 107 among the consumables; choosing
        // L100 then leaves nothing, as 107 is in L101; clearing the text leaves 103, which shows
        // that store and category both survive the change of text.
        window.filterBox()->setText(QStringLiteral("M"));
        QCOMPARE(codes(model), split("107"));
        window.tree()->setCurrentItem(root->child(0));
        QCOMPARE(codes(model), QStringList());
        window.filterBox()->setText(QString());
        QCOMPARE(codes(model), split("103"));
    }

    // Stock equal to a limit raises no alert: 106 has 0 with limits 0/0 and stays out. 104 is
    // listed because 20 is above its upper limit of 10, while 103 (3 within 1 to 10) and 105 (2
    // within 1 to 5) are inside theirs.
    void alertList_data()
    {
        QTest::addColumn<int>("store");
        QTest::addColumn<bool>("alertsOnly");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("red");
        // 100: default limits 0/0 with stock; 102: below a lower limit of 0;
        // 101: disabled and inside; 107: no limits.
        QTest::newRow("sale alerts") << 0 << true << "100 102" << "100 102";
        QTest::newRow("sale, all") << 0 << false << "100 101 102 105 106" << "100 102";
        QTest::newRow("consumable alerts") << 1 << true << "104" << "104";
        QTest::newRow("consumables, all") << 1 << false << "103 104 107" << "104";
    }
    void alertList()
    {
        QFETCH(int, store);
        QFETCH(bool, alertsOnly);
        QFETCH(QString, expected);
        QFETCH(QString, red);
        Shop shop;
        ListModel model(shop.db(), QStringLiteral("BASE_CP"));
        StockLevels::SetupAlertList(model, std::make_shared<PickList>(), std::make_shared<PickList>());
        StockLevels::LoadAlerts(model, store, alertsOnly);
        QCOMPARE(codes(model), split(expected.toLatin1().constData()));
        // Red must mark the same products with or without the alerts-only filter, so the full
        // lists prove that rows inside their limits stay uncoloured.
        QCOMPARE(redCodes(model), split(red.toLatin1().constData()));
    }

    // The window opens on sale alerts. Changing store keeps the alerts-only choice, and showing
    // all keeps the store, so the last list has consumables only.
    void alertWindow()
    {
        Shop shop;
        TForm_CP_KCTX window;
        QCOMPARE(codes(*window.model()), split("100 102"));
        window.consumableStore()->click();
        QCOMPARE(codes(*window.model()), split("104"));
        window.allButton()->click();
        QCOMPARE(codes(*window.model()), split("103 104 107"));
    }

    void stockToZero_data()
    {
        QTest::addColumn<bool>("authorised");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QStringList>("messages");
        // The confirmation is set to yes here, yet no message is expected: a refusal has to stop
        // the run before the question is asked.
        QTest::newRow("password refused") << false << true << QStringList();
        QTest::newRow("question cancelled") << true << false << QStringList{StockLevels::ZeroQuestion};
        QTest::newRow("zeroed") << true << true << QStringList{StockLevels::ZeroQuestion, StockLevels::DoneText};
    }
    void stockToZero()
    {
        QFETCH(bool, authorised);
        QFETCH(bool, confirmed);
        QFETCH(QStringList, messages);
        Shop shop;
        ScriptedMsg msg;
        msg.answer(confirmed);
        QList<int> asked;
        SetAuthorisationHook([&](int right) {
            asked << right;
            return authorised;
        });
        RunStockToZero(nullptr);
        // Exactly one request, for right 0, is expected in every case, including the refused one.
        QCOMPARE(asked, QList<int>{0});
        QCOMPARE(msg.texts(), messages);
        const bool zeroed = authorised && confirmed;
        // Both stock columns must reach zero. Product 100 has HKC 2 as well as FKC 5, and 102
        // starts at -2, so negative stock has to be cleared too.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_CP WHERE FKC <> 0 OR HKC <> 0")).toInt(),
                 zeroed ? 0 : 6);
        // Neither a stock document nor a log line records it.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM JXC_DAN")).toInt(), 0);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_LOG")).toInt(), 0);
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included at
// its end for the test slots to be found and linked.
SALON_TEST_MAIN(TestStockLevels)
#include "tst_stock_levels.moc"
