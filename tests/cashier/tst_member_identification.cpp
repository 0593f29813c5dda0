// Member identification at the counter: the lookup, the checks of the card,
// the affiliated-card choice, the card password, the warnings, what the bill
// takes from the member, walk-in bills, the IC reader and the debt check.
#include "cashier/CashierDesk.h"
#include "core/Database.h"
#include "core/Devices.h"
#include "core/Rounding.h"
#include "support/CashierRows.h"
#include "support/TestShop.h"

namespace {
// The two expiry cases turn on this moment, so moving it means moving the opening dates in Fill as
// well. A twelve-month card opened on 2025-06-02 ends on this very day and still passes, while one
// opened a day earlier has run out.
const QString Today = QStringLiteral("2026-06-02 10:00:00");

// Stands in for the windows the desk would open. A test sets the answers in the public fields
// before it calls the desk, and the scripted calls keep what they were asked so that the test can
// check it afterwards.
class ScriptedPrompts final : public CashierPrompts
{
public:
    // The member search: what it was asked, and the card it chooses
    // (cancelled when `findAnswer` is false).
    int findMode = -1;
    QString findSql;
    QVariantList findValues;
    bool findAnswer = true;
    FoundMember found;
    QStringList chooseAsked, passwordAsked;
    QString chosenCard; // empty: the chooser is cancelled
    bool passwordOpens = false;

    bool PickHeldBill(QString *, QDate *) override { return false; }
    bool PrintTicket(const TicketJob &) override { return false; }
    // The query and its values are kept so that a test can run them itself and see which rows the
    // window would have listed. The found row is copied out even when the answer is false, so the
    // caller has only the return value to tell a cancelled search by.
    bool FindMember(int mode, const QString &sql, const QVariantList &values, FoundMember *out) override
    {
        findMode = mode;
        findSql = sql;
        findValues = values;
        *out = found;
        return findAnswer;
    }
    // The argument carries the main card in and the chosen card out, so it has to be recorded
    // before it is overwritten.
    bool ChooseCard(QString *cardNo) override
    {
        chooseAsked << *cardNo;
        if (chosenCard.isEmpty()) return false;
        *cardNo = chosenCard;
        return true;
    }
    bool AskCardPassword(const QString &cardNo, const QString &) override
    {
        passwordAsked << cardNo;
        return passwordOpens;
    }
};

// Answers the reader with a number, or fails.
class ScriptedReader final : public CardReader
{
public:
    explicit ScriptedReader(const QString &number) : m_number(number) { CardReader::install(this); }
    // The slot is emptied rather than given back to an earlier reader, so readers are kept in
    // scopes that do not overlap. Without this the installed pointer would outlive the object.
    ~ScriptedReader() override { CardReader::install(nullptr); }
    int readCardNo(const QString &, int, int, const QString &, QString &cardNo) override
    {
        if (m_number.isEmpty()) return -1;
        cardNo = m_number;
        return 0;
    }
    int makeCard(const QString &, const QString &, int, int, const QString &, const QString &,
                 const QString &) override
    {
        return -1;
    }

private:
    QString m_number;
};

// The shared rows, and: an inner number for the stored-value card, a lost
// card, one not opened yet, two members sharing a short code, cards of a
// twelve-month type that end today and yesterday, an affiliated card of the
// stored-value card, a password on the discount card, and bound items on the
// points card.
void Fill(TestShop &shop)
{
    // The shared rows come first because the updates below change members that they insert.
    CashierRows::Fill(shop);
    shop.exec("INSERT INTO BASE_CARD (BM, NAME, LB, VM) VALUES ('T5', '年卡', '1003', 12)");
    shop.exec("UPDATE BASE_KH SET ICNO = '88001', FPY = 'CZHY' WHERE BM = 'K100'");
    shop.exec("UPDATE BASE_KH SET FPY = 'ZKHY', CARDPWD = 'x' WHERE BM = 'K102'");
    // The first and third bound-item columns are filled and KCYXM2 is not set here, so the items
    // must be gathered past a gap and in column order. The empty SEX gives a member who counts as
    // neither man nor woman.
    shop.exec("UPDATE BASE_KH SET KCYXM1 = 'F02', KCYXM3 = 'F01', SEX = '' WHERE BM = 'K103'");
    // KST tells the cards apart: 1 is in use, 2 lost and 0 not opened yet. The lost card also has
    // a phone and a short code, so that each way of finding it can be refused. An affiliated card
    // has KZ 1 and its main card's number in ZCARDNO.
    shop.exec("INSERT INTO BASE_KH (BM, NAME, SEX, TEL, FPY, CARDNO, HYCARD, KST, KYE, KKDATE, KZ, ZCARDNO) VALUES "
              "('K110', '挂失会员', '1001', '13911110000', 'GSHY', 'C1101', 'T1', 2, 0, '2026-01-01', 0, ''), "
              "('K111', '未启用', '1001', '13911110001', 'WQY', 'C1102', 'T1', 0, 0, '2026-01-01', 0, ''), "
              "('K120', '张三', '1001', '', 'ZS', 'C1201', 'T3', 1, 0, '2026-01-01', 0, ''), "
              "('K121', '张森', '1002', '', 'ZS', 'C1202', 'T3', 1, 0, '2026-01-01', 0, ''), "
              "('K122', '今天到期', '1001', '', 'JT', 'C1203', 'T5', 1, 0, '2025-06-02 00:00:00', 0, ''), "
              "('K123', '昨天到期', '1001', '', 'ZT', 'C1204', 'T5', 1, 0, '2025-06-01 00:00:00', 0, ''), "
              "('K130', '附属卡', '1002', '', 'FSK', 'C1001-1', 'T1', 1, 0, '2026-01-01', 1, 'C1001')");
}

// One counter with the rows loaded and a new bill open. The order of the members matters: the desk
// takes the database and the prompts, so it is declared last, built after them and destroyed
// before them.
struct Counter
{
    TestShop shop;
    FixedClock clock{Today};
    ScriptedMsg msg;
    ScriptedPrompts prompts;
    CashierDesk desk{shop.db(), prompts};
    Counter()
    {
        Fill(shop);
        desk.BtnNewClick();
    }
};
} // namespace

// Each test builds its own Counter, so no bill carries over. It typically types a card into the
// desk's entry, calls one of the desk's methods and reads the outcome from the bill head, the
// member map and the messages. A function ending in _data supplies rows, and Qt Test runs its
// partner once per row.
class TestMemberIdentification : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lookup_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("card");    // the bill's card; empty: refused
        QTest::addColumn<QString>("message"); // the last message; empty: none
        const QString none = QStringLiteral("此会员卡不存在,请重新核对");
        QTest::newRow("card number") << "C1001" << "C1001" << "";
        QTest::newRow("blanks and quote dropped") << " C10'01 " << "C1001" << "";
        QTest::newRow("phone") << "13900000101" << "C1002" << "";
        QTest::newRow("short code") << "ZKHY" << "C1003" << "";
        QTest::newRow("inner number") << "88001" << "C1001" << "";
        QTest::newRow("nothing") << "X999" << "" << none;
        // The lost member is tried by number, phone and short code, since a status check on one of
        // these paths alone would let the others through.
        QTest::newRow("lost card") << "C1101" << "" << none;
        QTest::newRow("lost card's phone") << "13911110000" << "" << none;
        QTest::newRow("lost card's short code") << "GSHY" << "" << none;
        QTest::newRow("not opened") << "C1102" << "" << none;
        // An affiliated card cannot be typed in directly; it is reached through the chooser of its
        // main card, as affiliatedCardChooser shows.
        QTest::newRow("affiliated card's own number") << "C1001-1" << "" << none;
        // A card's last day still counts. The day after, it is refused with its own message rather
        // than the one for an unknown card.
        QTest::newRow("ends today") << "C1203" << "C1203" << "";
        QTest::newRow("ended yesterday") << "C1204" << "" << "此会员卡已经过期";
        QTest::newRow("empty") << "" << "" << "请录入卡号 。";
    }
    void lookup()
    {
        QFETCH(QString, typed);
        QFETCH(QString, card);
        QFETCH(QString, message);
        Counter c;
        c.prompts.chosenCard.clear(); // the chooser cancelled keeps the main card
        c.desk.setCardEntry(typed);
        QCOMPARE(c.desk.LookupCard(), !card.isEmpty());
        const BillRow &head = c.desk.bill()->head();
        QCOMPARE(head.text("CARDNO"), card);
        QCOMPARE(c.msg.last(), message);
        QCOMPARE(head.text("KH_TYPE"), card.isEmpty() ? SalesBill::CustomerWalkIn : SalesBill::CustomerMember);
        QCOMPARE(c.desk.member().isEmpty(), card.isEmpty());
        QCOMPARE(c.desk.cardEntry(), QString()); // cleared either way
    }

    // The sex code decides the head count: 1001 puts a 1 in C_MK, 1002 puts it in C_WK, and an
    // empty code leaves both at 0.
    void memberColumnsAndCustomers_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<int>("men");
        QTest::addColumn<int>("women");
        QTest::newRow("woman") << "C1001" << 0 << 1;
        QTest::newRow("man") << "C1002" << 1 << 0;
        QTest::newRow("no sex") << "C1004" << 0 << 0;
    }
    void memberColumnsAndCustomers()
    {
        QFETCH(QString, card);
        QFETCH(int, men);
        QFETCH(int, women);
        Counter c;
        c.desk.setCardEntry(card);
        QVERIFY(c.desk.IdentifyMember());
        const BillRow &head = c.desk.bill()->head();
        const QVariantMap &m = c.desk.member();
        QCOMPARE(head.text("KH_ID"), m.value("HBM").toString());
        QCOMPARE(head.text("KH_NAME"), m.value("HNAME").toString());
        QCOMPARE(head.text("KH_TEL"), m.value("TEL").toString());
        QCOMPARE(head.text("KH_SEX"), m.value("SEX").toString());
        QCOMPARE(head.whole("KH_QK"), qint64(1));
        QCOMPARE(head.whole("C_MK"), qint64(men));
        QCOMPARE(head.whole("C_WK"), qint64(women));
        QVERIFY(c.desk.ApplyBillState().memberQuery);
    }

    void boundItemsAppendedInOrder()
    {
        Counter c;
        BillRow &typed = c.desk.bill()->addLine(SalesBill::Service);
        typed.set("BM", CashierRows::Care);
        c.desk.setCardEntry(CashierRows::PointsCard);
        QVERIFY(c.desk.IdentifyMember());
        QStringList items;
        for (const BillRow &line : c.desk.bill()->lines(SalesBill::Service)) items << line.text("BM");
        QCOMPARE(items, (QStringList{CashierRows::Care, CashierRows::Perm, CashierRows::Cut}));
        // Priced as new lines are.
        QCOMPARE(Rounding::ToCents(c.desk.bill()->lines(SalesBill::Service)[1].number("CP_JG")), 30000);
    }

    // A member's discount must reach lines entered before the card. The perm at 300.00 becomes
    // 300.00 x 0.9 = 270.00 on the line, and the total in the head has to follow. Comparing in
    // cents keeps floating-point remainders out of the result.
    void linesRepricedForMember()
    {
        Counter c;
        c.desk.bill()->addLine(SalesBill::Service).set("BM", CashierRows::Perm);
        QVERIFY(c.desk.PriceServiceLine(0, CashierRows::Perm));
        QCOMPARE(Rounding::ToCents(c.desk.bill()->lines(SalesBill::Service)[0].number("CP_HJ")), 30000);
        c.desk.setCardEntry(CashierRows::StoredValueCard); // services at 0.9
        QVERIFY(c.desk.IdentifyMember());
        QCOMPARE(Rounding::ToCents(c.desk.bill()->lines(SalesBill::Service)[0].number("CP_HJ")), 27000);
        QCOMPARE(Rounding::ToCents(c.desk.bill()->head().number("M_HJ")), 27000);
    }

    void shortCodeOfTwoMembers()
    {
        Counter c;
        c.prompts.found.cardNo = "C1202";
        c.desk.setCardEntry("ZS");
        QVERIFY(c.desk.LookupCard());
        QCOMPARE(c.prompts.findMode, 2);
        QStringList listed;
        // Running the captured query shows what the window would list: both ZS members, and in
        // this order, because the comparison includes the order.
        QSqlQuery q = Db::Exec(c.shop.db(), c.prompts.findSql, c.prompts.findValues);
        while (q.next()) listed << q.value(QStringLiteral("CARDNO")).toString();
        QCOMPARE(listed, (QStringList{"C1201", "C1202"}));
        QCOMPARE(c.desk.bill()->head().text("CARDNO"), QStringLiteral("C1202"));

        // Cancelled: nothing identified.
        c.desk.MakeWalkIn();
        // The found card is still C1202, so the desk would identify it if it ignored the cancelled
        // answer.
        c.prompts.findAnswer = false;
        c.desk.setCardEntry("ZS");
        QVERIFY(!c.desk.LookupCard());
        QCOMPARE(c.desk.bill()->head().text("KH_TYPE"), SalesBill::CustomerWalkIn);
    }

    // The stored-value card holds 500. A limit of 600 refuses it, a limit of 500 does not because
    // only a balance below the limit is refused, and text that is no number counts as a limit of
    // 0.
    void minimumBalance_data()
    {
        QTest::addColumn<QString>("least");
        QTest::addColumn<bool>("taken");
        QTest::newRow("50") << "50" << true;
        QTest::newRow("600") << "600" << false;
        QTest::newRow("abc counts as 0") << "abc" << true;
        QTest::newRow("500 is not below") << "500" << true;
    }
    void minimumBalance()
    {
        QFETCH(QString, least);
        QFETCH(bool, taken);
        Counter c;
        DM->SetSysParam("SY_DKYE", "1");
        DM->SetSysParam("DKYE", least);
        c.desk.setCardEntry(CashierRows::StoredValueCard);
        QCOMPARE(c.desk.IdentifyMember(), taken);
        if (!taken) QCOMPARE(c.msg.last(), QStringLiteral("此会员卡卡余额低于：600元不能消费"));
        // A count card is never refused for its balance.
        c.desk.setCardEntry(CashierRows::CountCard);
        QVERIFY(c.desk.IdentifyMember());
    }

    // Both limits only inform: the member is still put on the bill. 500 is under the limit of 600,
    // and the count card warns at 3 left with a limit of 3, so for counts reaching the limit is
    // enough.
    void warningsDoNotStop()
    {
        Counter c;
        DM->SetSysParam("TX_KYE", "600");
        DM->SetSysParam("TX_KYC", "3");
        c.desk.setCardEntry(CashierRows::StoredValueCard);
        QVERIFY(c.desk.IdentifyMember());
        QCOMPARE(c.msg.last(), QStringLiteral("此会员卡余额仅剩：500元"));
        c.desk.setCardEntry(CashierRows::CountCard);
        QVERIFY(c.desk.IdentifyMember());
        QCOMPARE(c.msg.last(), QStringLiteral("此会员卡余次仅剩：3次"));
        QVERIFY(!c.desk.ApplyBillState().reduction); // a count card
        QCOMPARE(c.desk.bill()->head().text("CARDNO"), CashierRows::CountCard);
    }

    // The low-balance warning gives the balance rounded to two places as a
    // plain number.
    void lowBalanceText_data()
    {
        QTest::addColumn<double>("balance");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 30.0 << "此会员卡余额仅剩：30元";
        QTest::newRow("one decimal") << 30.5 << "此会员卡余额仅剩：30.5元";
        QTest::newRow("two decimals") << 30.25 << "此会员卡余额仅剩：30.25元";
        QTest::newRow("rounded to two") << 30.456 << "此会员卡余额仅剩：30.46元";
        QTest::newRow("binary tail") << 0.1 + 0.2 << "此会员卡余额仅剩：0.3元";
        QTest::newRow("none") << 0.0 << "此会员卡余额仅剩：0元";
        QTest::newRow("overdrawn") << -12.5 << "此会员卡余额仅剩：-12.5元";
    }
    void lowBalanceText()
    {
        QFETCH(double, balance);
        QFETCH(QString, text);
        Counter c;
        DM->SetSysParam("TX_KYE", "600");
        c.shop.exec("UPDATE BASE_KH SET KYE = ? WHERE CARDNO = ?", {balance, CashierRows::StoredValueCard});
        c.desk.setCardEntry(CashierRows::StoredValueCard);
        QVERIFY(c.desk.IdentifyMember());
        QCOMPARE(c.msg.texts(), QStringList{text});
    }

    // The chooser is asked with the main card typed at the counter. The answer replaces it
    // completely: card number and name on the bill are those of the affiliated card, a number that
    // lookup refuses when it is typed directly.
    void affiliatedCardChooser()
    {
        Counter c;
        c.prompts.chosenCard = "C1001-1";
        c.desk.setCardEntry(CashierRows::StoredValueCard);
        QVERIFY(c.desk.IdentifyMember());
        QCOMPARE(c.prompts.chooseAsked, QStringList{CashierRows::StoredValueCard});
        QCOMPARE(c.desk.bill()->head().text("CARDNO"), QStringLiteral("C1001-1"));
        QCOMPARE(c.desk.bill()->head().text("KH_NAME"), QStringLiteral("附属卡"));
        // Cards without affiliated cards ask nothing.
        c.desk.setCardEntry(CashierRows::CountCard);
        QVERIFY(c.desk.IdentifyMember());
        QCOMPARE(c.prompts.chooseAsked.size(), 1);
    }

    void passwordFirst()
    {
        Counter c;
        DM->AskCardPwdFirst = "1";
        c.desk.setCardEntry(CashierRows::DiscountCard);
        QVERIFY(!c.desk.IdentifyMember()); // cancelled
        QCOMPARE(c.prompts.passwordAsked, QStringList{CashierRows::DiscountCard});
        QCOMPARE(c.desk.bill()->head().text("KH_TYPE"), SalesBill::CustomerWalkIn);
        QCOMPARE(c.desk.bill()->head().text("CARDNO"), QString());
        QVERIFY(c.desk.member().isEmpty());

        c.prompts.passwordOpens = true;
        c.desk.setCardEntry(CashierRows::DiscountCard);
        QVERIFY(c.desk.IdentifyMember());
        // A card without a password is not asked for one.
        c.desk.setCardEntry(CashierRows::StoredValueCard);
        QVERIFY(c.desk.IdentifyMember());
        QCOMPARE(c.prompts.passwordAsked.size(), 2);
        // Without LKM nobody is asked.
        DM->AskCardPwdFirst = "0";
        c.desk.setCardEntry(CashierRows::DiscountCard);
        QVERIFY(c.desk.IdentifyMember());
        QCOMPARE(c.prompts.passwordAsked.size(), 2);
    }

    // The setting SY_XB picks the sex for a bill without a member: 0 gives 1001 and 1 gives 1002.
    void walkIn_data()
    {
        QTest::addColumn<QString>("defaultSex");
        QTest::addColumn<QString>("sex");
        QTest::newRow("men") << "0" << "1001";
        QTest::newRow("women") << "1" << "1002";
    }
    void walkIn()
    {
        QFETCH(QString, defaultSex);
        QFETCH(QString, sex);
        Counter c;
        DM->SetSysParam("SY_XB", defaultSex);
        c.desk.setCardEntry(CashierRows::PointsCard);
        QVERIFY(c.desk.IdentifyMember());
        c.desk.setCardEntry("C100");
        c.desk.MakeWalkIn();
        const BillRow &head = c.desk.bill()->head();
        QCOMPARE(head.text("KH_TYPE"), SalesBill::CustomerWalkIn);
        QCOMPARE(head.text("KH_SEX"), sex);
        QCOMPARE(head.text("CARDNO"), QString());
        QCOMPARE(head.text("KH_ID"), QString());
        QCOMPARE(head.whole("KH_QK"), qint64(0));
        QCOMPARE(c.desk.cardEntry(), QString());
        QVERIFY(c.desk.member().isEmpty());
        QVERIFY(c.desk.bill()->lines(SalesBill::Service).isEmpty()); // the unsaved bound items went
    }

    void memberSearch()
    {
        Counter c;
        // A row without a card: a walk-in bill in that name.
        c.prompts.found = {QString(), QStringLiteral("路人"), QStringLiteral("13800000000"), QStringLiteral("1002")};
        QVERIFY(c.desk.BtnFindMemberClick());
        QCOMPARE(c.prompts.findMode, 0);
        // The reference is read again after the second search, so it relies on the desk filling
        // the same head row in place.
        const BillRow &head = c.desk.bill()->head();
        QCOMPARE(head.text("KH_NAME"), QStringLiteral("路人"));
        QCOMPARE(head.text("KH_TEL"), QStringLiteral("13800000000"));
        QCOMPARE(head.text("KH_SEX"), QStringLiteral("1002"));
        QCOMPARE(head.text("KH_TYPE"), SalesBill::CustomerWalkIn);
        // A card: identified.
        c.prompts.found.cardNo = CashierRows::DiscountCard;
        QVERIFY(c.desk.BtnFindMemberClick());
        QCOMPARE(head.text("CARDNO"), CashierRows::DiscountCard);
    }

    // IC_ICTYPE decides whether the desk takes a number from the reader: with 2 it does, with 0 it
    // returns false without a message.
    void icReader()
    {
        Counter c;
        DM->SetSysParam("IC_ICTYPE", "2");
        {
            // The block ends this reader before the next is installed; otherwise its destructor
            // would clear the slot while the next one was in use.
            ScriptedReader reader(CashierRows::StoredValueCard);
            QVERIFY(c.desk.ReadICCard());
            QCOMPARE(c.desk.bill()->head().text("CARDNO"), CashierRows::StoredValueCard);
        }
        {
            // Braces are needed: with round brackets this line would declare a function instead of
            // an object.
            ScriptedReader reader{QString()};
            QVERIFY(!c.desk.ReadICCard());
            QCOMPARE(c.msg.last(), QStringLiteral("读取IC卡失败"));
        }
        // A reader that types the number has no button.
        DM->SetSysParam("IC_ICTYPE", "0");
        c.msg.clear();
        // A reader that would succeed is installed, so the refusal can come only from the setting.
        ScriptedReader reader(CashierRows::CountCard);
        QVERIFY(!c.desk.ReadICCard());
        QVERIFY(c.msg.shown.isEmpty());
    }

    // The debt is M_KQ of the settled bills plus KQKM of the card journal: 10.3 + 2.2 = 12.5. XS2
    // is left out because it is not settled (DSTATUS 1001), and the -1 entry does not reduce the
    // sum, which would otherwise be 11.5.
    void debt()
    {
        Counter c;
        const QString card = CashierRows::DiscountCard;
        c.shop.exec("INSERT INTO XS_DAN (DNO, CARDNO, DSTATUS, M_KQ) VALUES ('XS1', ?, '1002', 10.3), "
                    "('XS2', ?, '1001', 50), ('XS3', ?, '1002', 0)",
                    {card, card, card});
        c.shop.exec("INSERT INTO KHCARD_LOG (KST, CARDNO, KQKM) VALUES (4, ?, 2.2), (4, ?, -1)", {card, card});
        const QString question = QStringLiteral("此会员欠款 12.5 元,是否允许结算 ？");
        // The result is true when settlement must stop, so the answer OK gives false.
        c.msg.answer(true);
        QVERIFY(!c.desk.CheckMemberDebt(card)); // OK goes on
        QCOMPARE(c.msg.last(), question);
        c.msg.answer(false);
        QVERIFY(c.desk.CheckMemberDebt(card)); // Cancel stops
        DM->SetSysParam("QK", "1");
        QVERIFY(c.desk.CheckMemberDebt(card));
        QCOMPARE(c.msg.last(), QStringLiteral("此会员欠款 12.5 元,不允许结算"));

        // Below one whole unit nothing is asked.
        c.msg.clear();
        // QK is still 1, so a debt of 0.4 that was not ignored would be refused here. The
        // stored-value card gets no debt in this test.
        c.shop.exec("INSERT INTO KHCARD_LOG (KST, CARDNO, KQKM) VALUES (4, 'C1004', 0.4)");
        QVERIFY(!c.desk.CheckMemberDebt(CashierRows::PointsCard));
        QVERIFY(!c.desk.CheckMemberDebt(CashierRows::StoredValueCard));
        QVERIFY(c.msg.shown.isEmpty());
    }
};

SALON_TEST_MAIN(TestMemberIdentification)
#include "tst_member_identification.moc"
