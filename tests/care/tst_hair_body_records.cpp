// Perm, dye and body records: the search of the record windows, the one
// record the cashier keeps per bill, which customer boxes are open, the photo
// file rule, and the member look-up, health file and skin tests.
#include "care/BodyRecords.h"
#include "care/CustomerRecords.h"
#include "care/HairRecords.h"
#include "core/ListModel.h"
#include "support/TestShop.h"


using HairRecords::Kind;

namespace {
// Card type "S1"; members K100 (card "C1", active, occupation 教师), K101
// (card "C2", lost) and K102 (card "C3", active).
void addMembers(TestShop &shop)
{
    // The member rows below carry only the code S1 in HYCARD; activeMember expects the NAME given
    // here, 金卡, back as cardName, so this row must exist for that test to pass.
    shop.exec(QStringLiteral("INSERT INTO BASE_CARD (BM, NAME, LB) VALUES ('S1', '金卡', '1001')"));
    // Occupation is resolved the same way: K100 stores 1000 in ZY and the look-up is expected to
    // return 教师. K101 and K102 leave ZY empty.
    shop.exec(QStringLiteral("INSERT INTO BASE_DICT (BM, NAME, DLB) VALUES ('1000', '教师', 11)"));
    // KST separates the members: it is 1 for K100 and K102 and 2 for K101, and a look-up of K101's
    // card C2 is expected to find nobody. MDATE carries a time, while activeMember expects only
    // the day.
    shop.exec(QStringLiteral(
        "INSERT INTO BASE_KH (ID, BM, NAME, SEX, TEL, IDCARD, ZY, MDATE, CARDNO, HYCARD, KST) VALUES "
        "(1, 'K100', '王芳', '1002', '13900000001', '110101', '1000', '2026-03-04 10:00:00', 'C1', 'S1', 1), "
        "(2, 'K101', '李强', '1001', '13900000002', '', '', '2026-03-05 10:00:00', 'C2', 'S1', 2), "
        "(3, 'K102', '赵敏', '1002', '13900000003', '', '', '2026-03-06 10:00:00', 'C3', 'S1', 1)"));
}

// Reads KH_NAME row by row in model order, so comparing the result with a list checks the number
// and order of the rows as well as the names. A model without rows gives an empty list.
QStringList names(const ListModel &model)
{
    QStringList out;
    for (int r = 0; r < model.rowCountLoaded(); ++r) out << model.value(r, QStringLiteral("KH_NAME")).toString();
    return out;
}
} // namespace

// The data tables hand these two types to the tests through QVariant, which needs them declared as
// meta-types. The macro specialises a template of Qt and so has to stand outside any namespace.
Q_DECLARE_METATYPE(HairRecords::Kind)
Q_DECLARE_METATYPE(HairRecords::SearchBy)

class TestHairBodyRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void search_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<HairRecords::SearchBy>("by");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QString>("message");
        using B = HairRecords::SearchBy;
        // Records: 王芳 (C1, 03-02), 王小丽 (walk-in, 03-01), 张三 (ST 1, 03-03), 李四 (03-04).
        for (const Kind kind : {Kind::Perm, Kind::Dye}) {
            // The prefix keeps the row names of the two kinds apart, so a failure names the table
            // and a single row can be picked on the command line.
            const char *k = kind == Kind::Perm ? "perm " : "dye ";
            // The stored card is C1 and the value is c1, so a case-sensitive comparison would find
            // nothing.
            QTest::newRow(qPrintable(QString::fromLatin1(k) + "card, case ignored"))
                << kind << B::CardNo << "c1" << QStringList{"王芳"} << "";
            // Both names contain 王. 王小丽 (03-01) is inserted after 王芳 (03-02) but expected first,
            // so the order has to come from the date and not from the insertion.
            QTest::newRow(qPrintable(QString::fromLatin1(k) + "one character of the name, by date"))
                << kind << B::Name << "王" << QStringList{"王小丽", "王芳"} << "";
            // Put unescaped into a LIKE pattern, "%" would match the listed names. Taken literally
            // it occurs in none of them, so the not-found message is expected.
            QTest::newRow(qPrintable(QString::fromLatin1(k) + "wildcards are plain text"))
                << kind << B::Name << "%" << QStringList{} << "此顾客并不存在";
            QTest::newRow(qPrintable(QString::fromLatin1(k) + "phone equals"))
                << kind << B::Tel << "13800000004" << QStringList{"李四"} << "";
            // 1380000000 is the beginning of all four stored phones and still finds nobody: a
            // phone must match whole, while a name matches by a part.
            QTest::newRow(qPrintable(QString::fromLatin1(k) + "part of a phone"))
                << kind << B::Tel << "1380000000" << QStringList{} << "此顾客并不存在";
            // An empty value is no error here: the message stays empty and the three records with
            // ST 0 are listed. findBodyRecords expects the opposite, where an empty value is
            // refused.
            QTest::newRow(qPrintable(QString::fromLatin1(k) + "empty: every record of ST 0 by date"))
                << kind << B::Name << "" << QStringList{"王小丽", "王芳", "李四"} << "";
            // 张三 is in the table, but with ST 1, so the search answers as it does for a name that
            // does not exist.
            QTest::newRow(qPrintable(QString::fromLatin1(k) + "ST 1 is not listed"))
                << kind << B::Name << "张三" << QStringList{} << "此顾客并不存在";
        }
    }
    void search()
    {
        QFETCH(Kind, kind);
        QFETCH(HairRecords::SearchBy, by);
        QFETCH(QString, value);
        QFETCH(QStringList, found);
        QFETCH(QString, message);
        TestShop shop;
        // The rows are inserted out of date order on purpose, so a search that forgot to sort
        // would fail the cases with more than one hit.
        shop.exec(QStringLiteral("INSERT INTO %1 (KH_NAME, KH_CARDNO, KH_TEL, TF_DATE, ST) VALUES "
                                 "('王芳', 'C1', '13800000001', '2026-03-02 09:00:00', 0), "
                                 "('王小丽', NULL, '13800000002', '2026-03-01 09:00:00', 0), "
                                 "('张三', NULL, '13800000003', '2026-03-03 09:00:00', 1), "
                                 "('李四', NULL, '13800000004', '2026-03-04 09:00:00', 0)")
                      .arg(HairRecords::Table(kind)));
        ListModel model(shop.db(), HairRecords::Table(kind));
        HairRecords::Setup(model, kind);
        // Nothing is loaded beforehand: Search both fills the model and returns the message, so
        // the names can be compared only after this call.
        QCOMPARE(HairRecords::Search(model, kind, by, value), message);
        QCOMPARE(names(model), found);
    }

    void newRecordFromWindow()
    {
        TestShop shop;
        // A fixed time lets the TF_DATE of the new record be compared as literal text further
        // down.
        FixedClock clock(QStringLiteral("2026-05-06 14:30:00"));
        ListModel model(shop.db(), QStringLiteral("KH_RF_ZL"));
        HairRecords::Setup(model, Kind::Dye);
        HairRecords::LoadAll(model, Kind::Dye);
        // Only the name is set by the test. The type 1002, the date and ST 0 in the expected text
        // must therefore be filled in on the way from append to the stored row.
        const int r = model.append();
        model.setValue(r, QStringLiteral("KH_NAME"), QStringLiteral("散客甲"));
        QVERIFY(model.save());
        // In SQL, joining text with a NULL gives NULL, so SDNO, which is expected to be NULL for a
        // record without a bill, is replaced by the word null. A NULL in another column would fail
        // the comparison.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT KH_TYPE || '|' || TF_DATE || '|' || ST || '|' || "
                                            "IFNULL(SDNO, 'null') FROM KH_RF_ZL")).toString(),
                 QStringLiteral("1002|2026-05-06 14:30:00|0|null"));
    }

    // The record of a bill, for each of the three tables the cashier opens.
    void billRecord_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("expected"); // KH_TYPE|KH_CARDNO|KH_NAME|KH_TEL|KH_SEX
        QTest::addColumn<bool>("missing");
        for (const char *table : {"KH_TF_ZL", "KH_RF_ZL", "XS_MT"}) {
            const QString t = QString::fromLatin1(table);
            // A walk-in keeps the name, phone and sex passed in by the caller, and the card part
            // of the expected text stays empty.
            QTest::newRow(qPrintable(t + " walk-in")) << t << "1002" << "" << "1002||顾客乙|13700000000|1001" << false;
            // The caller passes 顾客乙, 13700000000 and 1001, but card C1 belongs to K100, so the
            // stored name, phone and sex have to be 王芳, 13900000001 and 1002.
            QTest::newRow(qPrintable(t + " member row, not the inputs"))
                << t << "1001" << "C1" << "1001|C1|王芳|13900000001|1002" << false;
            // With no member behind the card, type and card number are kept, but the name, phone
            // and sex of the caller are not stored in place of the member's. The missing flag
            // reports the case.
            QTest::newRow(qPrintable(t + " unknown card")) << t << "1001" << "X9" << "1001|X9|||" << true;
        }
    }
    void billRecord()
    {
        QFETCH(QString, table);
        QFETCH(QString, type);
        QFETCH(QString, card);
        QFETCH(QString, expected);
        QFETCH(bool, missing);
        TestShop shop;
        addMembers(shop);
        // The values are matched by position: bill number, name, card, sex, type, phone. They are
        // all strings, so two swapped values would still compile and show up only in the stored
        // row.
        const CustomerRecords::BillCustomer customer{QStringLiteral("XS2026050600000001"), QStringLiteral("顾客乙"), card,
                                                     QStringLiteral("1001"), type, QStringLiteral("13700000000")};
        // The body table has its own set-up; the two hair tables share one and differ by kind.
        // Each new model below has to pass through this before a record is opened.
        auto setup = [&](ListModel &model) {
            if (table == QLatin1String("XS_MT")) BodyRecords::SetupBodyList(model);
            else HairRecords::Setup(model, table == QLatin1String("KH_TF_ZL") ? Kind::Perm : Kind::Dye);
        };
        // A free text column to mark each round with. The body table uses TZ for it, the hair
        // tables KH_SM.
        const QString remark = table == QLatin1String("XS_MT") ? QStringLiteral("TZ") : QStringLiteral("KH_SM");
        // A record of another bill stays apart.
        shop.exec(QStringLiteral("INSERT INTO %1 (SDNO, KH_NAME) VALUES ('XS2026050600000000', '别人')").arg(table));
        // Each round starts with a new model, so the second can know the record only from the
        // database. Round 0 creates the row and round 1 must reopen it instead of adding another.
        for (int round = 0; round < 2; ++round) {
            ListModel model(shop.db(), table);
            setup(model);
            bool memberMissing = false;
            // The returned row index is what the edit and the save below work on. The flag is
            // reported through the pointer, in the second round too, when the record already
            // exists.
            const int r = CustomerRecords::OpenBillRecord(model, table, customer, &memberMissing);
            QCOMPARE(memberMissing, missing);
            model.setValue(r, remark, QString::number(round));
            QVERIFY(CustomerRecords::SaveBillRecord(model, r, customer.BillNo));
        }
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SDNO = ?").arg(table), {customer.BillNo}).toInt(),
                 1);
        // IFNULL keeps the text comparable when a column is NULL. For the unknown card this gives
        // 1001|X9||| with three empty parts at the end.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT KH_TYPE || '|' || IFNULL(KH_CARDNO, '') || '|' || IFNULL(KH_NAME, '') "
                                            "|| '|' || IFNULL(KH_TEL, '') || '|' || IFNULL(KH_SEX, '') FROM %1 WHERE SDNO = ?")
                                 .arg(table),
                             {customer.BillNo})
                     .toString(),
                 expected);
        // Round 1 wrote "1", so finding it proves that the second save reached the row made by the
        // first.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE SDNO = ?").arg(remark, table), {customer.BillNo}).toString(),
                 QStringLiteral("1"));
        // Two rows remain: the one of the other bill and the one of this bill.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 2);
    }

    void customerEditing_data()
    {
        QTest::addColumn<int>("after"); // 0 in edit, 1 posted, 2 saved
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("walkIn");
        QTest::addColumn<bool>("card");
        QTest::newRow("new walk-in") << 0 << "1002" << true << false;
        QTest::newRow("new member") << 0 << "1001" << false << true;
        // Posting the row is enough to close both groups of boxes, whatever the customer type; the
        // record need not be saved first.
        QTest::newRow("posted walk-in") << 1 << "1002" << false << false;
        QTest::newRow("posted member") << 1 << "1001" << false << false;
        QTest::newRow("saved walk-in") << 2 << "1002" << false << false;
    }
    void customerEditing()
    {
        QFETCH(int, after);
        QFETCH(QString, type);
        QFETCH(bool, walkIn);
        QFETCH(bool, card);
        TestShop shop;
        ListModel model(shop.db(), QStringLiteral("KH_TF_ZL"));
        HairRecords::Setup(model, Kind::Perm);
        HairRecords::LoadAll(model, Kind::Perm);
        // Append leaves the row in edit, which is the state tested when neither post nor save
        // follows (after is 0).
        const int r = model.append();
        model.setValue(r, QStringLiteral("KH_TYPE"), type);
        if (after == 1) QVERIFY(model.post());
        if (after == 2) QVERIFY(model.save());
        const auto editing = CustomerRecords::EditingOf(model, r);
        QCOMPARE(editing.walkInFields, walkIn);
        QCOMPARE(editing.cardFields, card);
    }

    void cleanInput()
    {
        // The input mixes plain spaces at the ends and inside, the full-width space U+3000 and two
        // apostrophes. All of them go and the digits keep their order.
        QCOMPARE(CustomerRecords::CleanInput(QStringLiteral(" 13 9'00\u3000'1 ")), QStringLiteral("139001"));
    }

    void findBodyRecords_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QString>("message");
        // A refused search must leave the list alone, so the row loaded before the call is still
        // expected.
        QTest::newRow("empty") << "" << QStringList{"旧的"} << "查询条件不能为空";
        // Two rows share this phone. 散客丙 (04-01) comes before 王芳 (04-02) although it was inserted
        // later, so the list is sorted by date.
        QTest::newRow("phone: walk-in and member") << "13900000001" << QStringList{"散客丙", "王芳"} << "";
        QTest::newRow("card") << "c1" << QStringList{"王芳"} << "";
        // Unlike the empty value, a search that finds nobody clears the earlier list.
        QTest::newRow("nobody") << "000" << QStringList{} << "没有查到顾客";
    }
    void findBodyRecords()
    {
        QFETCH(QString, value);
        QFETCH(QStringList, found);
        QFETCH(QString, message);
        TestShop shop;
        shop.exec(QStringLiteral("INSERT INTO XS_MT (KH_TYPE, KH_NAME, KH_TEL, KH_CARDNO, MDATE) VALUES "
                                 "('1001', '王芳', '13900000001', 'C1', '2026-04-02 10:00:00'), "
                                 "('1002', '散客丙', '13900000001', NULL, '2026-04-01 10:00:00'), "
                                 "('1002', '旧的', '111', NULL, '2026-01-01 10:00:00')"));
        ListModel model(shop.db(), QStringLiteral("XS_MT"));
        BodyRecords::SetupBodyList(model);
        // Loads 旧的 first, so that a list left alone can be told from a list that was emptied.
        model.setQuery(QStringLiteral("SELECT * FROM XS_MT WHERE KH_TEL = '111'"));
        QCOMPARE(BodyRecords::FindBodyRecords(model, value), message);
        QCOMPARE(names(model), found);
    }

    void activeMember_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("code");
        QTest::newRow("active") << "C1" << "K100";
        QTest::newRow("lost") << "C2" << "";
        QTest::newRow("unknown") << "C9" << "";
        QTest::newRow("empty") << "" << "";
    }
    void activeMember()
    {
        QFETCH(QString, card);
        QFETCH(QString, code);
        TestShop shop;
        addMembers(shop);
        const auto member = BodyRecords::FindActiveMember(shop.db(), card);
        // Without a member the code compares as an empty string, which is what the lost, unknown
        // and empty rows expect; the details below are then skipped.
        QCOMPARE(member ? member->code : QString(), code);
        if (member) {
            QCOMPARE(member->name, QStringLiteral("王芳"));
            // The look-up returns texts for display: the stored sex code 1002 comes back as 女.
            QCOMPARE(member->sex, QStringLiteral("女"));
            QCOMPARE(member->cardName, QStringLiteral("金卡"));
            QCOMPARE(member->occupation, QStringLiteral("教师"));
            QCOMPARE(member->registered, QDate(2026, 3, 4));
        }
    }

    void healthFile()
    {
        TestShop shop;
        addMembers(shop);
        // K102 has a file and K100 has none, so the two blocks below cover adding a row and
        // changing one.
        shop.exec(QStringLiteral("INSERT INTO BASE_KH_JKDA (BM, T1) VALUES ('K102', '160')"));
        {
            // Looking at a file without typing writes nothing.
            ListModel model(shop.db(), QStringLiteral("BASE_KH_JKDA"));
            BodyRecords::LoadHealthFile(model, QStringLiteral("K100"));
            QCOMPARE(model.rowCountLoaded(), 0);
            QVERIFY(model.save());
            // The single row is the one of K102 inserted above; saving an untouched, empty model
            // added none for K100.
            QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_KH_JKDA")).toInt(), 1);
            // Typing makes the member's row.
            BodyRecords::SetHealthField(model, QStringLiteral("T2"), QStringLiteral("52"));
            // The second field must land in the row made by the first, which the row count of 1
            // confirms.
            BodyRecords::SetHealthField(model, QStringLiteral("T3"), QStringLiteral("1001"));
            QCOMPARE(model.rowCountLoaded(), 1);
            QVERIFY(model.save());
        }
        {
            ListModel model(shop.db(), QStringLiteral("BASE_KH_JKDA"));
            BodyRecords::LoadHealthFile(model, QStringLiteral("K102"));
            // K102's row is already loaded, so 162 replaces 160 in place and no second row appears
            // for this member.
            BodyRecords::SetHealthField(model, QStringLiteral("T1"), QStringLiteral("162"));
            QVERIFY(model.save());
        }
        // The inner query sorts by BM so that the joined text is stable. K100 has no T1, giving
        // K100::52:1001, and K102 has only T1, giving K102:162::.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT group_concat(BM || ':' || IFNULL(T1, '') || ':' || IFNULL(T2, '') || ':' "
                                            "|| IFNULL(T3, ''), ' ') FROM (SELECT * FROM BASE_KH_JKDA ORDER BY BM)"))
                     .toString(),
                 QStringLiteral("K100::52:1001 K102:162::"));
    }

    void skinTests()
    {
        TestShop shop;
        addMembers(shop);
        FixedClock clock(QStringLiteral("2026-05-06 09:15:00"));
        shop.exec(QStringLiteral("INSERT INTO PFJC_DAN (BM, KH_NAME, MDATE, BW) VALUES "
                                 "('K100', '王芳', '2026-02-01 10:00:00', '1000'), ('K102', '赵敏', '2026-02-02 10:00:00', '1000')"));
        ListModel model(shop.db(), QStringLiteral("PFJC_DAN"));
        // Both pick lists are left empty, since the test reads stored columns and no names from
        // the lists.
        BodyRecords::SetupSkinTests(model, std::make_shared<PickList>(), std::make_shared<PickList>());
        const auto first = BodyRecords::FindActiveMember(shop.db(), QStringLiteral("C1"));
        const auto second = BodyRecords::FindActiveMember(shop.db(), QStringLiteral("C3"));
        // Both results are dereferenced below, so the test has to stop here if a member was not
        // found.
        QVERIFY(first && second);
        BodyRecords::LoadSkinTests(model, *first);
        QCOMPARE(names(model), QStringList{QStringLiteral("王芳")});
        // Loading the second member replaces the first one's tests in the same model and also
        // decides whose test the next append creates.
        BodyRecords::LoadSkinTests(model, *second);
        QCOMPARE(names(model), QStringList{QStringLiteral("赵敏")});
        // Only ZLJY is set by hand. The code K102 and the name 赵敏 must come from the member loaded
        // last, and the date from the fixed clock.
        const int r = model.append();
        model.setValue(r, QStringLiteral("ZLJY"),
                       BodyRecords::AppendCarePlan(QString(), QStringLiteral("补水"), QStringLiteral("面膜")));
        QVERIFY(model.save());
        // The highest ID is the row just added; the two rows inserted at the start have lower
        // ones.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT BM || '|' || KH_NAME || '|' || MDATE || '|' || ZLJY FROM PFJC_DAN "
                                            "ORDER BY ID DESC LIMIT 1"))
                     .toString(),
                 QStringLiteral("K102|赵敏|2026-05-06 09:15:00|[建议]:补水 [推荐产品]:面膜"));
    }

    void carePlan_data()
    {
        QTest::addColumn<QString>("plan");
        QTest::addColumn<QString>("expected");
        // The three cases fix the line break rule: an empty plan gets none, a plan without a final
        // break gets one, and a plan that already ends with one gets no second.
        QTest::newRow("empty") << "" << "[建议]:A [推荐产品]:B";
        QTest::newRow("one line") << "x" << "x\n[建议]:A [推荐产品]:B";
        QTest::newRow("ends with a line break") << "x\n" << "x\n[建议]:A [推荐产品]:B";
    }
    void carePlan()
    {
        QFETCH(QString, plan);
        QFETCH(QString, expected);
        QCOMPARE(BodyRecords::AppendCarePlan(plan, QStringLiteral("A"), QStringLiteral("B")), expected);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the output of moc has to be included below
// it.
SALON_TEST_MAIN(TestHairBodyRecords)
#include "tst_hair_body_records.moc"
