// The member record and the card opening: shares, amounts to the cent, the
// order of the checks, what an opening writes (and that a failed one writes
// nothing), and the edit of a member's personal data.
#include "core/Database.h"
#include "core/Errors.h"
#include "members/MemberRecord.h"
#include "support/TestShop.h"


using namespace MemberRecord;

namespace {
// Types S1 储值卡 (stored value, face 500, 100 opening points, two preset
// counts), H2 次卡 (count card), H3 折扣卡 (discount); services 100 and 101;
// the referrer K100 with 10 points.
void fill(TestShop &shop)
{
    // The KCST values 0, NULL and -1 matter to lookups(), which expects S1 and H2 but not H3 from
    // OpenableTypes. H3 is the one row with -1, and a NULL does not keep H2 out. H3 can still be
    // loaded by its code, which opening() does.
    shop.exec(QStringLiteral("INSERT INTO BASE_CARD (ID, BM, NAME, LB, VM, MZ, FWZK, CPZK, ZSJF, KCST) VALUES "
                             "(1, 'S1', '储值卡', '1001', 12, 500, 0.8, 0.9, 100, 0), "
                             "(2, 'H2', '次卡', '1002', 0, 300, 1, 1, 0, NULL), "
                             "(3, 'H3', '折扣卡', '1003', 0, 0, 0.9, 0.9, 20, -1)"));
    shop.exec(QStringLiteral("INSERT INTO BASE_FW (BM, NAME, FLB, FJG) VALUES ('100', '洗发', 'L100', 20), "
                             "('101', '烫发', 'L101', 200)"));
    // The counts 5 and 2 add up to the 7 that opening() expects in both the count table and the
    // log. The price 150.5 has cents so that a price cut to a whole number would show.
    shop.exec(QStringLiteral("INSERT INTO BASE_CARD_JC (BM, JCXM, YC, JG) VALUES ('S1', '100', 5, 20), ('S1', '101', 2, 150.5)"));
    // K100 is the only member after the fill, so a count of 1 in BASE_KH means that nothing was
    // added. The phone and card number here are the ones the "taken" rows of checks_data() collide
    // with.
    shop.exec(QStringLiteral("INSERT INTO BASE_KH (ID, BM, NAME, CARDNO, TEL, HYCARD, KST, KJF) VALUES "
                             "(1, 'K100', '张三', 'A001', '13800000000', 'S1', 1, 10)"));
    // The opening writes this user into OPT_MAN of the log, and opening() compares it there.
    shop.dm.CurUser = QStringLiteral("admin");
}

// A member that passes the opening checks against the filled shop: K2 and C001 are both free, and
// phone and referrer stay unset. Tests change single fields from here. MDATE is half an hour
// before the fixed clock of opening(), so the member's own date can be told from the time of the
// opening.
Member newMember(const QString &card = QStringLiteral("C001"))
{
    Member m;
    m.BM = QStringLiteral("K2");
    m.NAME = QStringLiteral("李四");
    m.SEX = Female;
    m.CARDNO = card;
    m.HYCARD = QStringLiteral("S1");
    m.MDATE = QStringLiteral("2026-03-01 10:00:00");
    return m;
}

// Amounts are passed as text, as the functions under test take them. Staff, shares and manual
// number keep their defaults, so a test that depends on them has to set them itself.
Payment payment(const QString &cash, const QString &bank, const QString &account, const QString &debt)
{
    Payment p;
    p.cash = cash;
    p.bank = bank;
    p.account = account;
    p.debt = debt;
    return p;
}
} // namespace

// Qt Test runs the private slots as tests and finds the rows for a test by the suffix _data, so
// the two names of a pair must change together. Tests that need tables build their own TestShop
// and count rows in it, so they rely on it starting without rows from an earlier test.
class TestMemberRecord : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The filled fields split 100 evenly to one decimal, and the empty ones get 0. With three
    // filled, 100 / 3 becomes 33.3 each, which adds up to 99.9; the missing 0.1 goes to nobody.
    void shares_data()
    {
        QTest::addColumn<QString>("filled"); // four flags
        QTest::addColumn<QString>("shares");
        QTest::newRow("none") << "0000" << "0,0,0,0";
        QTest::newRow("one") << "0010" << "0,0,100,0";
        QTest::newRow("fields 2 and 4") << "0101" << "0,50,0,50";
        QTest::newRow("three") << "1110" << "33.3,33.3,33.3,0";
        QTest::newRow("four") << "1111" << "25,25,25,25";
    }
    void shares()
    {
        QFETCH(QString, filled);
        QFETCH(QString, shares);
        std::array<bool, 4> f{};
        for (int i = 0; i < 4; ++i) f[i] = filled[i] == QLatin1Char('1');
        const auto out = SplitShares(f);
        // Joining the four texts checks value, format and position at once, so "33.30" or a share
        // in the wrong field fails.
        QCOMPARE(QStringList(out.begin(), out.end()).join(QLatin1Char(',')), shares);
    }

    // Kinds 1001 and 1005 put cash plus bank on the account, the other kinds put 0 there. Results
    // are compared as text: two decimals when there are cents, none when the sum is whole, so
    // 10.05 + 0.95 gives "11".
    void amounts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("bank");
        QTest::addColumn<QString>("account");
        // In binary floating point 0.1 + 0.2 is slightly more than 0.3, so this row fails if the
        // raw sum reaches the text.
        QTest::newRow("stored value, cents add up") << "1001" << "0.1" << "0.2" << "0.30";
        QTest::newRow("stored value, whole") << "1001" << "300" << "200" << "500";
        // An empty bank field counts as 0 here and is not an error.
        QTest::newRow("stored value, empty bank") << "1001" << "99.99" << "" << "99.99";
        QTest::newRow("with counts kind 1005") << "1005" << "10.05" << "0.95" << "11";
        QTest::newRow("count card") << "1002" << "300" << "0" << "0";
        QTest::newRow("discount card") << "1003" << "100" << "20" << "0";
        QTest::newRow("points card") << "1004" << "100" << "20" << "0";
    }
    void amounts()
    {
        QFETCH(QString, kind);
        QFETCH(QString, cash);
        QFETCH(QString, bank);
        QFETCH(QString, account);
        QCOMPARE(AccountAmount(kind, cash, bank), account);
    }

    // Cash is preset to the face value for both kinds, but only the stored value card gets it on
    // the account too. The count card with face 300.5 ends with cash "300.50" and account "0".
    void presetAmounts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("face");
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("account");
        QTest::newRow("stored value") << "1001" << 500.0 << "500" << "500";
        QTest::newRow("count card") << "1002" << 300.5 << "300.50" << "0";
        QTest::newRow("face value 0") << "1001" << 0.0 << "0" << "0";
    }
    void presetAmounts()
    {
        QFETCH(QString, kind);
        QFETCH(double, face);
        QFETCH(QString, cash);
        QFETCH(QString, account);
        CardType t;
        t.LB = kind;
        t.MZ = face;
        // The four different non-zero amounts prove that PresetAmounts overwrites every one of
        // them; a bank or debt left alone would still read 2 or 4.
        Payment p = payment(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"));
        PresetAmounts(t, p);
        QCOMPARE(p.cash, cash);
        QCOMPARE(p.account, account);
        QCOMPARE(p.bank, QStringLiteral("0"));
        QCOMPARE(p.debt, QStringLiteral("0"));
    }

    // A row names one change to an otherwise valid opening, together with the message and the
    // field the refusal must carry. An empty message and field mean the opening is accepted.
    void checks_data()
    {
        QTest::addColumn<QString>("settings"); // KEY=VALUE;...
        QTest::addColumn<QString>("change");   // what differs from a valid opening
        QTest::addColumn<bool>("phoneAnswer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        QTest::newRow("valid") << "" << "" << true << "" << "";
        QTest::newRow("manual number required") << "SYDBT=1" << "" << true << "手工单号必须添加。" << "M_SDNO";
        QTest::newRow("empty code") << "" << "BM=" << true << "顾客编码为空" << "BM";
        // A phone number already in use leads to a question. Answering no refuses without text or
        // field, shown here as "(silent)"; answering yes, as in the next row, lets the opening go
        // on.
        QTest::newRow("phone taken, cancelled") << "" << "TEL=13800000000" << false << "(silent)" << "";
        QTest::newRow("phone taken, allowed") << "" << "TEL=13800000000" << true << "" << "";
        // The proposed code taken by another counter is no refusal: the opening takes the next free one.
        QTest::newRow("code taken") << "" << "BM=k100" << true << "" << "";
        QTest::newRow("empty cash") << "" << "cash=" << true << "实收金额为空" << "SCK";
        QTest::newRow("debt below 0") << "" << "debt=-0.01" << true << "录入的数据错误，请重新录入。" << "KQKM";
        QTest::newRow("debt 0.01") << "" << "debt=0.01" << true << "" << "";
        QTest::newRow("empty card") << "" << "CARDNO=" << true << "会员卡号为空" << "CARDNO";
        QTest::newRow("no type") << "" << "HYCARD=" << true << "请选择会员卡类型" << "HYCARD";
        // S9 is in the log row that checks() inserts. The repeat is refused only while SGDNO is 1;
        // the next row uses the same number with the switch off and passes.
        QTest::newRow("manual number used") << "SGDNO=1" << "M_SDNO=S9" << true << "手工单号重复不能结算。" << "M_SDNO";
        QTest::newRow("manual number used, switch off") << "" << "M_SDNO=S9" << true << "" << "";
        QTest::newRow("staff required") << "STYG=1" << "" << true << "您没有选择服务的员工。" << "SALE_MAN";
        QTest::newRow("staff given") << "STYG=1" << "staff=Y1" << true << "" << "";
        // The stored card number is A001, so this row also shows that the comparison ignores case.
        QTest::newRow("card taken") << "" << "CARDNO=a001" << true << "此会员卡已经使用。" << "CARDNO";
    }
    void checks()
    {
        QFETCH(QString, settings);
        QFETCH(QString, change);
        QFETCH(bool, phoneAnswer);
        QFETCH(QString, message);
        QFETCH(QString, field);
        TestShop shop;
        fill(shop);
        // The used manual number stands in a row with KST 4, not the 1 that an opening writes, so
        // the duplicate check must look beyond openings.
        shop.exec(QStringLiteral("INSERT INTO KHCARD_LOG (KST, BM, M_SDNO) VALUES (4, 'K100', 'S9')"));
        // SkipEmptyParts makes an empty settings text run the loop zero times instead of setting a
        // parameter with an empty name.
        for (const QString &kv : settings.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            shop.dm.SetSysParam(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
        ScriptedMsg msg;
        msg.answer(phoneAnswer);
        Member m = newMember();
        Payment p = payment(QStringLiteral("500"), QStringLiteral("0"), QStringLiteral("500"), QStringLiteral("0"));
        // Only the second share is filled. The empty ones are there to show that CheckOpening
        // writes 0 into them, which changes the caller's payment.
        p.shares = {QString(), QStringLiteral("20"), QString(), QString()};
        // "cash=" gives the key cash and an empty value, which is how a row empties a field. An
        // empty change gives an empty key that matches none of the lines below, so the opening
        // stays valid.
        const QString key = change.section(QLatin1Char('='), 0, 0), value = change.section(QLatin1Char('='), 1);
        if (key == QLatin1String("BM")) m.BM = value;
        if (key == QLatin1String("TEL")) m.TEL = value;
        if (key == QLatin1String("CARDNO")) m.CARDNO = value;
        if (key == QLatin1String("HYCARD")) m.HYCARD = value;
        if (key == QLatin1String("cash")) p.cash = value;
        if (key == QLatin1String("debt")) p.debt = value;
        if (key == QLatin1String("M_SDNO")) p.manualNo = value;
        // The third slot is used on purpose: one staff member in any place but the first must be
        // enough to satisfy STYG.
        if (key == QLatin1String("staff")) p.staff[2] = value;

        const Refusal r = CheckOpening(shop.db(), m, p);
        QCOMPARE(r.silent ? QStringLiteral("(silent)") : r.message, message);
        QCOMPARE(r.field, field);
        if (r.accepted()) QCOMPARE(p.shares[0], QStringLiteral("0")); // empty shares became 0
        // Only the phone question is shown by CheckOpening itself. Other refusals come back in the
        // result for the caller to show, so a message box added to one of those checks fails here.
        QCOMPARE(msg.shown.size(), key == QLatin1String("TEL") ? 1 : 0);
    }

    // A blank birthday is allowed, but typed text must be a complete day that exists: 29 February
    // passes for 1992, a leap year, and is refused for 1991.
    void birthdayTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::newRow("blank") << " " << false;
        QTest::newRow("real day") << "1990年02月28日" << false;
        QTest::newRow("leap day") << "1992年02月29日" << false;
        QTest::newRow("no 30 February") << "1990年02月30日" << true;
        QTest::newRow("no 29 February") << "1991年02月29日" << true;
        QTest::newRow("no 31 April") << "1990年04月31日" << true;
        QTest::newRow("half typed") << "1990年02月" << true;
    }
    void birthdayTyped()
    {
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        // QString compares null and empty as equal, so an accepted date may come back as either.
        QCOMPARE(BirthdayRefusal(typed, QStringLiteral("yyyy年MM月dd日")),
                 refused ? QStringLiteral("录入的数据错误，请重新录入。") : QString());
    }

    // Fills in one field after another to show what is required. The last check passes with just
    // name and sex set, so an empty member code, which CheckOpening refuses, is no obstacle here.
    void memberChecks()
    {
        Member m;
        m.SEX = Male;
        QCOMPARE(CheckMember(m).message, QStringLiteral("顾客姓名为空"));
        m.NAME = QStringLiteral("王五");
        m.SEX.clear();
        QCOMPARE(CheckMember(m).field, QStringLiteral("SEX"));
        m.SEX = Female;
        QVERIFY(CheckMember(m).accepted());
    }

    // The referrer starts with 10 points. JFJL_JSR_KK adds its own value and XFZSJF = 1 adds the
    // opening points of the card type, so S1 with both gives 10 + 5 + 100 = 115 and H3 with the
    // second alone gives 10 + 20 = 30. Only the first of the two writes a row in JL_LOG.
    void opening_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("reward");  // JFJL_JSR_KK
        QTest::addColumn<QString>("samePts"); // XFZSJF
        // A QVariant, because the balance may have to be NULL, which is different from the 0 of
        // the count card.
        QTest::addColumn<QVariant>("balance");
        QTest::addColumn<int>("counts");
        QTest::addColumn<int>("rewardRows");
        QTest::addColumn<double>("referrerPoints");
        QTest::newRow("stored value, reward 5") << "S1" << "5" << "0" << QVariant(100.3) << 7 << 1 << 15.0;
        QTest::newRow("reward 0, same points") << "S1" << "0" << "1" << QVariant(100.3) << 7 << 0 << 110.0;
        QTest::newRow("both") << "S1" << "5" << "1" << QVariant(100.3) << 7 << 1 << 115.0;
        QTest::newRow("count card") << "H2" << "0" << "0" << QVariant(0.0) << 7 << 0 << 10.0;
        QTest::newRow("discount card keeps no balance") << "H3" << "0" << "1" << QVariant() << 7 << 0 << 30.0;
    }
    void opening()
    {
        QFETCH(QString, type);
        QFETCH(QString, reward);
        QFETCH(QString, samePts);
        QFETCH(QVariant, balance);
        QFETCH(int, counts);
        QFETCH(int, rewardRows);
        QFETCH(double, referrerPoints);
        TestShop shop;
        // The clock is fixed before OpenCard runs, so the opening date and the log time can be
        // compared as exact text.
        FixedClock clock(QStringLiteral("2026-03-01 10:30:00"));
        fill(shop);
        shop.dm.SetSysParam(QStringLiteral("JFJL_JSR_KK"), reward);
        shop.dm.SetSysParam(QStringLiteral("XFZSJF"), samePts);
        Member m = newMember();
        m.HYCARD = type;
        // Name and code are both needed for the referrer to count; noReferrerNameDropsCode()
        // covers the code alone.
        m.JS_MAN = QStringLiteral("张三");
        m.JS_MBM = QStringLiteral("K100");
        m.password = QStringLiteral("1234");
        Payment p = payment(QStringLiteral("100.1"), QStringLiteral("0.2"), QStringLiteral("100.3"), QStringLiteral("20.05"));
        // The gap in the second slot checks that the staff keep their places and do not move up:
        // Y3 must land in SALE_MAN3, and SALE_MAN2 must be NULL.
        p.staff = {QStringLiteral("Y1"), QString(), QStringLiteral("Y3"), QStringLiteral("Y4")};
        p.shares = {QStringLiteral("33.3"), QStringLiteral("0"), QStringLiteral("33.3"), QStringLiteral("33.3")};
        p.manualNo = QStringLiteral("M1");
        const CardType t = *LoadType(shop.db(), type);
        // The preset counts of S1 are passed for every type, so the rows expect 7 even for H2 and
        // H3: OpenCard writes the counts it is given and does not pick them by type.
        const OpeningResult result = OpenCard(shop.db(), m, t, PresetCounts(shop.db(), QStringLiteral("S1")), p);

        QSqlQuery q = Db::Exec(shop.db(), QStringLiteral("SELECT KST, KYE, KJF, KKDATE, XFSUM, HYCARD, CARDPWD, MDATE "
                                                         "FROM BASE_KH WHERE BM = 'K2'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).isNull(), balance.isNull());
        if (!balance.isNull()) QCOMPARE(q.value(1).toDouble(), balance.toDouble());
        QCOMPARE(q.value(2).toDouble(), t.ZSJF);
        QCOMPARE(q.value(3).toString(), QStringLiteral("2026-03-01 10:30:00"));
        QCOMPARE(q.value(4).toDouble(), 0.0);
        QCOMPARE(q.value(5).toString(), type);
        // The stored password must be filled but differ from the typed text; its exact form is
        // left open.
        QVERIFY(q.value(6).toString() != QLatin1String("1234") && !q.value(6).toString().isEmpty());
        // The member row keeps the MDATE it was given, 10:00, while KKDATE above and MDATE in the
        // log take the clock, 10:30.
        QCOMPARE(q.value(7).toString(), QStringLiteral("2026-03-01 10:00:00"));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT SUM(YC) FROM BASE_KH_JC WHERE BM = 'K2'")).toInt(), counts);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT JG FROM BASE_KH_JC WHERE BM = 'K2' AND JCXM = '101'")).toDouble(), 150.5);

        QSqlQuery log = Db::Exec(shop.db(), QStringLiteral("SELECT KST, CARDNO, KHNAME, MDATE, OPT_MAN, KYE, KCK, SCK, SXY, "
                                                           "KQKM, KYC, KJF, M_SDNO, SALE_MAN, SALE_MAN2, SALE_MAN3, TC1, "
                                                           "TC2, TC4 FROM KHCARD_LOG WHERE BM = 'K2'"));
        QVERIFY(log.next());
        QCOMPARE(log.value(0).toInt(), 1);
        QCOMPARE(log.value(1).toString(), QStringLiteral("C001"));
        QCOMPARE(log.value(2).toString(), QStringLiteral("李四"));
        QCOMPARE(log.value(3).toString(), QStringLiteral("2026-03-01 10:30:00"));
        QCOMPARE(log.value(4).toString(), QStringLiteral("admin"));
        QCOMPARE(log.value(5).isNull(), balance.isNull());
        // KCK holds the account amount even for the discount card, whose KYE is NULL in the same
        // log row.
        QCOMPARE(log.value(6).toDouble(), 100.3);
        QCOMPARE(log.value(7).toDouble(), 100.1);
        QCOMPARE(log.value(8).toDouble(), 0.2);
        QCOMPARE(log.value(9).toDouble(), 20.05);
        QCOMPARE(log.value(10).toInt(), counts);
        QCOMPARE(log.value(11).toDouble(), t.ZSJF);
        QCOMPARE(log.value(12).toString(), QStringLiteral("M1"));
        QCOMPARE(log.value(13).toString(), QStringLiteral("Y1"));
        QVERIFY(log.value(14).isNull());
        QCOMPARE(log.value(15).toString(), QStringLiteral("Y3"));
        // The shares are logged as whole numbers: 33.3 becomes 33, and the empty second slot is
        // logged as 0.
        QCOMPARE(log.value(16).toInt(), 33);
        QCOMPARE(log.value(17).toInt(), 0);
        QCOMPARE(log.value(18).toInt(), 33);
        // One opening writes exactly one log row.
        QVERIFY(!log.next());

        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM JL_LOG WHERE JL_KHBM = 'K100' AND JLTYPE = 1 "
                                            "AND CARDNO = 'C001' AND JL_KHNAME = '张三'")).toInt(),
                 rewardRows);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT KJF FROM BASE_KH WHERE BM = 'K100'")).toDouble(), referrerPoints);
        // The result carries the referrer's points only for XFZSJF = 1. In the row with the reward
        // alone the points do rise to 15, yet the value stays empty.
        QCOMPARE(result.referrerPoints.has_value(), samePts == QLatin1String("1"));
    }

    // A referrer code without a name is dropped: it is stored as NULL, and K100 gets neither
    // points nor a JL_LOG row although a reward of 5 is set.
    void noReferrerNameDropsCode()
    {
        TestShop shop;
        fill(shop);
        shop.dm.SetSysParam(QStringLiteral("JFJL_JSR_KK"), QStringLiteral("5"));
        Member m = newMember();
        m.JS_MBM = QStringLiteral("K100"); // the name was cleared
        OpenCard(shop.db(), m, *LoadType(shop.db(), QStringLiteral("S1")), {}, payment("0", "0", "0", "0"));
        QVERIFY(shop.scalar(QStringLiteral("SELECT JS_MBM FROM BASE_KH WHERE BM = 'K2'")).isNull());
        QCOMPARE(shop.scalar(QStringLiteral("SELECT KJF FROM BASE_KH WHERE BM = 'K100'")).toDouble(), 10.0);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM JL_LOG")).toInt(), 0);
    }

    // Another counter opened a member meanwhile: a taken code gives way to
    // the next free one, said; a taken card number refuses and writes nothing.
    void openingTakenMeanwhile_data()
    {
        // The first row takes the new member's code with a different card, the second takes the
        // card with a different code, so each collision is tested alone.
        QTest::addColumn<QString>("other"); // BM|CARDNO of the member opened meanwhile
        QTest::addColumn<QString>("taken");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("code") << "K2|Z9" << "K2" << "K3" << "";
        QTest::newRow("card number") << "K7|C001" << "" << "" << CardTakenText;
    }
    void openingTakenMeanwhile()
    {
        QFETCH(QString, other);
        QFETCH(QString, taken);
        QFETCH(QString, code);
        QFETCH(QString, refusal);
        TestShop shop;
        fill(shop);
        Member m = newMember();
        shop.exec(QStringLiteral("INSERT INTO BASE_KH (ID, BM, CARDNO, HYCARD, KST) VALUES (2, ?, ?, 'S1', 1)"),
                  {other.section(QLatin1Char('|'), 0, 0), other.section(QLatin1Char('|'), 1)});
        const OpeningResult result = OpenCard(shop.db(), m, *LoadType(shop.db(), QStringLiteral("S1")),
                                              PresetCounts(shop.db(), QStringLiteral("S1")),
                                              payment("500", "0", "500", "0"));
        QCOMPARE(result.refusal, refusal);
        QCOMPARE(result.takenCode, taken);
        if (!refusal.isEmpty()) {
            // The two members are K100 and the one inserted above; a third would be the refused
            // opening.
            QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_KH")).toInt(), 2);
            QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_KH_JC")).toInt(), 0);
            QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM KHCARD_LOG")).toInt(), 0);
            return;
        }
        // OpenCard changes the caller's member to the code it really used, so code that runs after
        // the opening must read BM from there and not keep an earlier copy.
        QCOMPARE(m.BM, code);
        QCOMPARE(CodeChangedText(taken, code), QStringLiteral("顾客编码 K2 已经被使用，此会员的编码改为 K3 。"));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT BM FROM BASE_KH WHERE CARDNO = 'C001'")).toString(), code);
        // If some count rows had kept K2, the DISTINCT list would hold a second code and differ
        // from K3.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT GROUP_CONCAT(DISTINCT BM) FROM BASE_KH_JC")).toString(), code);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT BM FROM KHCARD_LOG WHERE KST = 1")).toString(), code);
    }

    // A step that fails late leaves nothing of the opening behind.
    void failedOpeningWritesNothing()
    {
        TestShop shop;
        fill(shop);
        shop.dm.SetSysParam(QStringLiteral("JFJL_JSR_KK"), QStringLiteral("5"));
        // With a reward set and a full referrer the opening has to write to JL_LOG, so the missing
        // table makes it fail. Without the reward setting no row would be written there, and the
        // test would lose its failure.
        shop.exec(QStringLiteral("DROP TABLE JL_LOG"));
        Member m = newMember();
        m.JS_MAN = QStringLiteral("张三");
        m.JS_MBM = QStringLiteral("K100");
        QVERIFY_THROWS_EXCEPTION(DbError, OpenCard(shop.db(), m, *LoadType(shop.db(), QStringLiteral("S1")),
                                                   PresetCounts(shop.db(), QStringLiteral("S1")),
                                                   payment("500", "0", "500", "0")));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_KH")).toInt(), 1);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_KH_JC")).toInt(), 0);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM KHCARD_LOG")).toInt(), 0);
        // Still 10 and not 15: the referrer's points belong to the same all-or-nothing step as the
        // member, the counts and the log.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT KJF FROM BASE_KH WHERE BM = 'K100'")).toDouble(), 10.0);
    }

    void editKeepsTheCard()
    {
        TestShop shop;
        fill(shop);
        // The balance is put in directly so that there is a card value an edit could damage; it
        // must still be 80 after the save.
        shop.exec(QStringLiteral("UPDATE BASE_KH SET KYE = 80, CARDPWD = 'x' WHERE BM = 'K100'"));
        Member m = *LoadMember(shop.db(), QStringLiteral("K100"));
        m.NAME = QStringLiteral("张三丰");
        m.BDAY = QDate(1990, 5, 6);
        m.BDTYPE = LunarBirthday;
        m.KCYXM[1] = QStringLiteral("101");
        m.CARDNO = QStringLiteral("ZZZ"); // card boxes are not written by an edit
        SaveMember(shop.db(), m);
        // Read again from the database, because the member in memory holds the edited values
        // whether or not they were written.
        const Member back = *LoadMember(shop.db(), QStringLiteral("K100"));
        QCOMPARE(back.NAME, QStringLiteral("张三丰"));
        QCOMPARE(back.BDAY, QDate(1990, 5, 6));
        QCOMPARE(back.BDTYPE, LunarBirthday);
        QCOMPARE(back.KCYXM[1], QStringLiteral("101"));
        QCOMPARE(back.CARDNO, QStringLiteral("A001"));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT KYE FROM BASE_KH WHERE BM = 'K100'")).toDouble(), 80.0);
    }

    void lookups()
    {
        TestShop shop;
        fill(shop);
        QStringList names;
        for (const auto &item : OpenableTypes(shop.db())) names << item.name;
        QCOMPARE(names, (QStringList{QStringLiteral("储值卡"), QStringLiteral("次卡")}));
        const QList<CountRow> presets = PresetCounts(shop.db(), QStringLiteral("S1"));
        QCOMPARE(presets.size(), 2);
        // Prices come back as text with two decimals, so the stored 150.5 reads "150.50".
        QCOMPARE(presets[1].JG, QStringLiteral("150.50"));
    }

    // Mode 1001 takes the rate as an amount, 1002 as a percentage of cash plus bank; the share is
    // then applied. Ten percent of 500.10 is 50.01, or 5001 cents, and half of that is 2500.5,
    // which rounds up to 2501. A third of a fixed 10 is 3.33, or 333 cents.
    void sellerCommission_data()
    {
        QTest::addColumn<QString>("mode"); // KKTCFS
        QTest::addColumn<double>("rate");  // KKTC
        QTest::addColumn<QString>("share");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("fixed, whole share") << "1001" << 30.0 << "100" << qint64(3000);
        QTest::newRow("fixed, half") << "1001" << 30.0 << "50" << qint64(1500);
        QTest::newRow("fixed, a third") << "1001" << 10.0 << "33.3" << qint64(333);
        QTest::newRow("percent of cash and bank") << "1002" << 10.0 << "100" << qint64(5001);
        QTest::newRow("percent, half") << "1002" << 10.0 << "50" << qint64(2501);
        QTest::newRow("no share") << "1002" << 10.0 << "0" << qint64(0);
    }
    void sellerCommission()
    {
        QFETCH(QString, mode);
        QFETCH(double, rate);
        QFETCH(QString, share);
        QFETCH(qint64, cents);
        CardType t;
        t.KKTC = rate;
        t.KKTCFS = mode;
        // Cash 400.1 and bank card 100 make 500.10.
        QCOMPARE(SellerCommission(t, payment("400.1", "100", "500.1", "0"), share), cents);
    }

    // Builds the ticket straight from member, type and payment. No card is opened first, so K2 has
    // no row in BASE_KH, and the balance of 500 on the ticket cannot come from there.
    void openingTicket()
    {
        TestShop shop;
        fill(shop);
        shop.exec(QStringLiteral("INSERT INTO BASE_YG (BM, NAME, YST) VALUES ('Y1', '小王', '1001')"));
        shop.dm.SetSysParam(QStringLiteral("Print"), QStringLiteral("2"));
        CardType t = *LoadType(shop.db(), QStringLiteral("S1"));
        // The commission is set on the loaded copy only. Ten percent of 400 + 100 with a share of
        // 100 gives the 50 expected in YTC.
        t.KKTC = 10;
        t.KKTCFS = QStringLiteral("1002");
        Payment p = payment("400", "100", "500", "0");
        // The only seller sits in the second slot, so the single row expected below shows that
        // empty slots are left out of the ticket.
        p.staff = {QString(), QStringLiteral("Y1"), QString(), QString()};
        p.shares = {QStringLiteral("0"), QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("0")};
        const TicketJob job = OpeningTicket(shop.db(), newMember(), t, p);
        QCOMPARE(job.templateFile, QStringLiteral("ck-as.fr3"));
        QCOMPARE(job.variables.value(QStringLiteral("D_HJ")), QStringLiteral("500"));
        QCOMPARE(job.variables.value(QStringLiteral("D_KYE")), QStringLiteral("500"));
        const Ticket::DataSet sellers = job.dataSets.value(QStringLiteral("frxDB_FWCPS1"));
        QCOMPARE(sellers.rows.size(), 1);
        QCOMPARE(sellers.value(0, QStringLiteral("YNAME")).toString(), QStringLiteral("小王"));
        QCOMPARE(sellers.value(0, QStringLiteral("YTC")).toDouble(), 50.0);
        QVERIFY(job.hasCountItems && job.memberCode == QLatin1String("K2"));
    }

    // Input that does not fit is replaced by 0. A count takes whole numbers only, so 12.5 gives
    // the count 0 but the price 12.50.
    void cells_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("refused");
        QTest::newRow("numbers") << "12" << "12" << "12" << false;
        QTest::newRow("price with cents") << "12.5" << "0" << "12.50" << false;
        QTest::newRow("empty") << "" << "0" << "0" << true;
        QTest::newRow("text") << "abc" << "0" << "0" << true;
    }
    void cells()
    {
        QFETCH(QString, typed);
        QFETCH(QString, count);
        QFETCH(QString, price);
        QFETCH(bool, refused);
        QCOMPARE(CheckCount(typed).text, count);
        QCOMPARE(CheckPrice(typed).text, price);
        // The refused column speaks for the price alone. In the 12.5 row the count falls back to 0
        // while the flag is false, so the message of CheckCount is not compared here.
        QCOMPARE(CheckPrice(typed).message.isEmpty(), !refused);
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the generated moc code has to be included
// after it; without that include the test would not link.
SALON_TEST_MAIN(TestMemberRecord)
#include "tst_member_record.moc"
