// Rewards and penalties, shop rules and wage items: the period query, the
// entry dialog's checks, typed rule amounts and what each list writes.
#include "core/ListModel.h"
#include "staff/Rewards.h"
#include "support/TestShop.h"

// Checks the staff rewards code against a TestShop built inside each test that touches the
// database, so no case sees rows left by another. Data takes one path in the list tests: rows go
// in by SQL or through a model, a Rewards function sets up and loads that model, and the outcome
// is read back from the model or with a scalar query. The setup call comes before the load call. A
// slot ending in _data supplies the rows for the slot of the same name, which then runs once per
// row.
class TestRewards : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void period_data()
    {
        QTest::addColumn<QString>("employee");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("everyone") << "" << QStringList{"first day", "last day late"};
        // A default QString is null, while the row above passes an empty one; both must mean no
        // filter on the employee.
        QTest::newRow("no employee chosen") << QString() << QStringList{"first day", "last day late"};
        QTest::newRow("one employee") << "E2" << QStringList{"last day late"};
        QTest::newRow("nobody's") << "E9" << QStringList{};
    }
    void period()
    {
        QFETCH(QString, employee);
        QFETCH(QStringList, listed);
        TestShop shop;
        // The rows sit on both edges of the range 1 to 10 April. 23:59:59 on the 10th must be
        // listed and 00:00:00 on the 11th must not, so a query that compared with the bare last
        // date would lose 'last day late'.
        shop.exec(QStringLiteral("INSERT INTO YG_JF (YG_BM, JF_TYPE, JF_MONEY, MDATE, SM) VALUES "
                                 "('E1', '1001', 10, '2026-03-31 23:59:59', 'day before'), "
                                 "('E1', '1002', 50, '2026-04-01 00:00:00', 'first day'), "
                                 "('E2', '1002', 20, '2026-04-10 23:59:59', 'last day late'), "
                                 "('E2', '1001', 30, '2026-04-11 00:00:00', 'day after')"));
        ListModel model(shop.db(), QStringLiteral("YG_JF"));
        Rewards::SetupEntryList(model, std::make_shared<PickList>());
        Rewards::LoadEntries(model, QDate(2026, 4, 1), QDate(2026, 4, 10), employee);
        model.fetchAll();
        QStringList got;
        for (int r = 0; r < model.rowCount(); ++r) got << model.value(r, QStringLiteral("SM")).toString();
        QCOMPARE(got, listed);
        if (!listed.isEmpty() && employee.isEmpty()) QCOMPARE(model.displayText(0, 2), QStringLiteral("50.00")); // a penalty shows positive
    }

    // OPT_MAN is not set here: post() has to fill it from CurUser. The fields are joined into one
    // string, so E1, 1002, 12.5 and cashier read back as E1100212.5cashier, which also shows that
    // Penalty is stored as 1002.
    void newEntryWritesOperator()
    {
        TestShop shop;
        shop.dm.CurUser = QStringLiteral("cashier");
        ListModel model(shop.db(), QStringLiteral("YG_JF"));
        Rewards::SetupEntryList(model, std::make_shared<PickList>());
        Rewards::LoadEntries(model, QDate(2026, 4, 1), QDate(2026, 4, 1), QString());
        const int r = model.append();
        model.setValue(r, QStringLiteral("YG_BM"), QStringLiteral("E1"));
        model.setValue(r, QStringLiteral("JF_TYPE"), Rewards::Penalty);
        model.setValue(r, QStringLiteral("JF_MONEY"), Rewards::AmountValue(QStringLiteral("12.5")));
        model.setValue(r, QStringLiteral("MDATE"), QStringLiteral("2026-04-01 00:00:00"));
        QVERIFY(model.post());
        QCOMPARE(shop.scalar(QStringLiteral("SELECT YG_BM || JF_TYPE || JF_MONEY || OPT_MAN FROM YG_JF")).toString(),
                 QStringLiteral("E1100212.5cashier"));
    }

    // The checks run in the order employee, type, amount and the first failure gives the message,
    // which is why the all-empty row asks for the employee. An amount of one space counts as
    // empty, 0 is accepted, and an empty message means the entry is complete.
    void entryChecks_data()
    {
        QTest::addColumn<QString>("employee");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing") << "" << "" << "" << "请选择员工.";
        QTest::newRow("no type") << "E1" << "" << "" << "请选择奖罚类型.";
        QTest::newRow("no amount") << "E1" << "1002" << " " << "奖罚金额为空.";
        QTest::newRow("complete") << "E1" << "1001" << "0" << "";
    }
    void entryChecks()
    {
        QFETCH(QString, employee);
        QFETCH(QString, type);
        QFETCH(QString, amount);
        QFETCH(QString, message);
        QCOMPARE(Rewards::CheckEntry({employee, type, amount}), message);
    }

    void entryDate_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QDate>("shown");
        QTest::newRow("new entry") << QVariant() << QDate(2026, 5, 20);
        // Editing last month's entry must not move it into this month's wages.
        QTest::newRow("existing entry") << QVariant("2026-04-03 00:00:00") << QDate(2026, 4, 3);
    }
    // A null stored value gives the date passed as second argument, here 20 May; a stored one
    // keeps its own day.
    void entryDate()
    {
        QFETCH(QVariant, stored);
        QFETCH(QDate, shown);
        QCOMPARE(Rewards::EntryDate(stored, QDate(2026, 5, 20)), shown);
    }

    // The 1001 rule is inserted between the two penalties, so rules[1] is the 50 rule only if the
    // other type is filtered out and the insertion order kept.
    void rulesOfType()
    {
        TestShop shop;
        shop.exec(QStringLiteral("INSERT INTO BASE_DG (JF_TYPE, JF_MONEY, SM) VALUES ('1002', 20, '迟到'), "
                                 "('1001', 100, '全勤'), ('1002', 50, '旷工')"));
        const QList<Rewards::Rule> rules = Rewards::RulesOfType(shop.db(), Rewards::Penalty);
        QCOMPARE(rules.size(), 2);
        QCOMPARE(rules[1].text, QStringLiteral("旷工"));
        QCOMPARE(rules[1].money, 50.0);
    }

    void ruleAmounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::addColumn<bool>("refused");
        QTest::newRow("whole") << "20" << 20.0 << false;
        QTest::newRow("decimal") << "7.5" << 7.5 << false;
        QTest::newRow("empty") << "" << 0.0 << true;
        QTest::newRow("letters") << "abc" << 0.0 << true;
        QTest::newRow("digits then letters") << "12abc" << 0.0 << true;
        QTest::newRow("negative") << "-5" << 0.0 << true;
    }
    // Types the amount through setData, as an editor would, then saves the row whether or not the
    // text was refused. A refused text shows the message and leaves 0, so the new rule can still
    // be saved.
    void ruleAmounts()
    {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        QFETCH(bool, refused);
        TestShop shop;
        ScriptedMsg msg;
        Rewards::RuleModel model(shop.db());
        model.load();
        const int r = model.append();
        model.setValue(r, QStringLiteral("JF_TYPE"), Rewards::Penalty);
        model.setData(model.index(r, Rewards::RuleModel::AmountColumn), typed, Qt::EditRole);
        QCOMPARE(msg.last(), refused ? QStringLiteral("录入的数据错误，请重新录入。") : QString());
        QVERIFY(model.save());
        QCOMPARE(shop.scalar(QStringLiteral("SELECT JF_MONEY FROM BASE_DG")).toDouble(), stored);
        // The number must reach the table as a real, not as text or NULL, and this holds for the
        // refused rows too.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT typeof(JF_MONEY) FROM BASE_DG")).toString(), QStringLiteral("real"));
        // Penalties are drawn on their colour.
        QCOMPARE(model.data(model.index(0, 0), Qt::BackgroundRole).value<QColor>(), Rewards::PenaltyColour());
    }

    // Wage items are a fixed set of 8 rows: clearing a name keeps the row, and column 0 cannot be
    // edited. Row 1 is BM 2, which loses its name, and row 4 is BM 5, which gains one.
    void wageItems()
    {
        TestShop shop;
        shop.exec(QStringLiteral("UPDATE BASE_GZXM SET NAME = '全勤奖' WHERE BM = 2"));
        ListModel model(shop.db(), QStringLiteral("BASE_GZXM"));
        Rewards::SetupWageItems(model);
        Rewards::LoadWageItems(model);
        model.fetchAll();
        QCOMPARE(model.rowCount(), 8);
        QCOMPARE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable, Qt::ItemFlags());
        model.setValue(1, QStringLiteral("NAME"), QString());
        model.setValue(4, QStringLiteral("NAME"), QStringLiteral("交通补贴"));
        QVERIFY(model.save());
        // NAME <> '' is not true for NULL either, so the query gives the same text whether the
        // cleared name was stored as NULL or as an empty string.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT GROUP_CONCAT(BM || ':' || COALESCE(NAME, ''), ' ') FROM "
                                            "(SELECT * FROM BASE_GZXM WHERE NAME <> '' ORDER BY ID)"))
                     .toString(),
                 QStringLiteral("5:交通补贴"));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_GZXM")).toInt(), 8);
    }
};

// The class has Q_OBJECT and is defined in a .cpp, so its moc output must be included after it, as
// below, or the meta-object code would be missing at link time.
SALON_TEST_MAIN(TestRewards)
#include "tst_rewards.moc"
