// Card operations: loss and re-activation, transfer between stored-value
// cards, replacement with what follows the new number, cancellation with its
// questions and prompt, renewal and type change; each with its journal row.
#include "core/Database.h"
#include "members/CardOperations.h"
#include "members/CardPassword.h"
#include "members/MainCard.h"
#include "support/TestShop.h"

using namespace CardOps;

namespace {
// Types S1 stored value (12 months), C2 count card, D3 disabled. Cards:
// 001 active S1 balance 100 (inner number IC9), 002 lost S1 balance 20,
// 003 active S1 balance 50, 004 affiliated to 001, 005 active count card
// with 3 + 2 counts, 006 active S1 balance 0 without counts, 007 not opened.
struct Shop : TestShop
{
    Shop()
    {
        // The operations write this name into OPT_MAN, and the expected journal rows end with it,
        // followed by the date.
        dm.CurUser = QStringLiteral("收银员");
        // VM is the validity in months that renewal adds. KCST -1 is what keeps D3 out of the
        // enabled types.
        exec(QStringLiteral("INSERT INTO BASE_CARD (BM, NAME, LB, VM, KCST) VALUES ('S1', '金卡', '1001', 12, 0), "
                            "('C2', '次卡', '1002', 0, 0), ('D3', '旧卡', '1003', 0, -1)"));
        // An affiliated card has KZ 1 and names its main card in ZCARDNO. 004 is active like its
        // main card, so a test that expects it not to be found depends on KZ and not on KST.
        exec(QStringLiteral(
            "INSERT INTO BASE_KH (BM, NAME, CARDNO, ICNO, HYCARD, KST, KZ, ZCARDNO, KYE, KKDATE) VALUES "
            "('K100', '张三', '001', 'IC9', 'S1', 1, 0, NULL, 100, '2024-01-01 00:00:00'), "
            "('K101', '李四', '002', NULL, 'S1', 2, 0, NULL, 20, '2024-01-01 00:00:00'), "
            "('K102', '王五', '003', NULL, 'S1', 1, 0, NULL, 50, '2024-01-01 00:00:00'), "
            "('K103', '张三附', '004', NULL, 'S1', 1, 1, '001', 0, NULL), "
            "('K104', '赵六', '005', NULL, 'C2', 1, 0, NULL, 0, NULL), "
            "('K105', '钱七', '006', NULL, 'S1', 1, 0, NULL, 0, NULL), "
            "('K106', '孙八', '007', NULL, 'S1', 0, 0, NULL, 0, NULL)"));
        // Count rows hang on the member's BM and not on the card number: K104 is card 005, and 3 +
        // 2 gives the 5 that the cancellation asks about.
        exec(QStringLiteral("INSERT INTO BASE_KH_JC (BM, JCXM, YC, JG, JC) VALUES ('K104', 'F1', 3, 10, 0), "
                            "('K104', 'F2', 2, 10, 0)"));
    }
    double balance(const QString &cardNo)
    {
        return scalar(QStringLiteral("SELECT KYE FROM BASE_KH WHERE CARDNO = ?"), {cardNo}).toDouble();
    }
    // KST tells the kinds of journal row apart. The tests expect 2 for replacement, 3 for
    // cancellation, 6 for loss, 7 for re-activation, 8 for the receiving and 9 for the giving side
    // of a transfer, 10 for a type change and 11 for renewal.
    int journalRows(int kst)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM KHCARD_LOG WHERE KST = ?"), {kst}).toInt();
    }
    // The journal row of an operation as "BM|CARDNO|KHNAME|HYCARD|KYE|KCK|DF_CARDNO|CHYCARD|KYC|TC4|OPT_MAN|MDATE".
    QString journal(int kst)
    {
        // In SQLite, joining text with NULL gives NULL, so columns an operation may leave open are
        // wrapped in IFNULL. The others are not: a NULL in one of them empties the whole result
        // and fails the comparison. With several rows of one kind the oldest is returned.
        return scalar(QStringLiteral("SELECT BM || '|' || CARDNO || '|' || KHNAME || '|' || HYCARD || '|' || "
                                     "IFNULL(KYE, '') || '|' || IFNULL(KCK, '') || '|' || IFNULL(DF_CARDNO, '') || '|' || "
                                     "IFNULL(CHYCARD, '') || '|' || IFNULL(KYC, '') || '|' || IFNULL(TC4, '') || '|' || "
                                     "OPT_MAN || '|' || MDATE FROM KHCARD_LOG WHERE KST = ? ORDER BY ID LIMIT 1"),
                      {kst})
            .toString();
    }
};

// FixedClock holds the time at this value, so MDATE can be compared as exact text.
const QString Now = QStringLiteral("2024-06-15 10:30:00");
} // namespace

class TestCardOperations : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The enum travels through the data table as int and is cast back in the test body. An empty
    // found column means that no card may be returned.
    void lookup_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found");
        const int active = int(CardPassword::Lookup::Active);
        const int lost = int(CardPassword::Lookup::LostByCardNo);
        const int either = int(CardPassword::Lookup::ActiveOrLost);
        QTest::newRow("loss: active card") << active << "001" << "001";
        QTest::newRow("loss: lost card not found") << active << "002" << "";
        QTest::newRow("re-activation: lost card") << lost << "002" << "002";
        QTest::newRow("re-activation: active card not found") << lost << "001" << "";
        // The test body gives IC2 to the lost card 002, so the number does exist. This lookup
        // matches the card number alone.
        QTest::newRow("re-activation: not by inner number") << lost << "IC2" << "";
        QTest::newRow("replacement: active by inner number") << either << "IC9" << "001";
        QTest::newRow("replacement: lost card") << either << "002" << "002";
        QTest::newRow("replacement: not opened") << either << "007" << "";
        // 004 is active, so it is its being affiliated that keeps it from being replaced.
        QTest::newRow("replacement: affiliated") << either << "004" << "";
        // 003 (older) carries 005 as its inner number: the card 005 itself wins.
        QTest::newRow("card number before an older inner number") << active << "005" << "005";
        QTest::newRow("card number before an older inner number, either state") << either << "005" << "005";
        QTest::newRow("inner number alone") << active << "IC9" << "001";
    }
    void lookup()
    {
        QFETCH(int, which);
        QFETCH(QString, typed);
        QFETCH(QString, found);
        Shop shop;
        shop.exec(QStringLiteral("UPDATE BASE_KH SET ICNO = 'IC2' WHERE CARDNO = '002'"));
        // 003 was inserted before 005. A search that took the first row matching either column
        // would return 003 for the text 005, so this row makes the precedence of the card number
        // visible.
        shop.exec(QStringLiteral("UPDATE BASE_KH SET ICNO = '005' WHERE CARDNO = '003'"));
        const auto card = CardPassword::FindCard(shop.db(), typed, CardPassword::Lookup(which));
        // No card found becomes an empty string, which matches the empty found column.
        QCOMPARE(card ? card->cardNo : QString(), found);
    }

    void lossAndReactivation()
    {
        Shop shop;
        FixedClock clock(Now);
        QVERIFY(ReportLoss(shop.dm, QStringLiteral("001")));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT KST FROM BASE_KH WHERE CARDNO = '001'")).toInt(), 2);
        // The five empty fields after the balance are amount, other card, new type, counts and
        // months, none of which a loss fills.
        QCOMPARE(shop.journal(6), QStringLiteral("K100|001|张三|S1|100.0||||||收银员|") + Now);
        // A second report changes no card, so it returns false and adds no journal row. Without
        // this the journal would show a loss that did not happen.
        QVERIFY(!ReportLoss(shop.dm, QStringLiteral("001"))); // already lost
        QCOMPARE(shop.journalRows(6), 1);

        QVERIFY(Reactivate(shop.dm, QStringLiteral("001")));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT KST FROM BASE_KH WHERE CARDNO = '001'")).toInt(), 1);
        QCOMPARE(shop.journal(7), QStringLiteral("K100|001|张三|S1|100.0||||||收银员|") + Now);
        // 003 was never lost. The count of one row is the re-activation of 001 above.
        QVERIFY(!Reactivate(shop.dm, QStringLiteral("003"))); // active: nothing to do
        QCOMPARE(shop.journalRows(7), 1);
    }

    // Each refusal row expects both balances to stay as they were. Where a card number is empty,
    // the balance given for it is not read.
    void transfer_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        QTest::addColumn<double>("fromAfter");
        QTest::addColumn<double>("toAfter");
        QTest::newRow("no giving card") << "" << "003" << "5" << NoGiverText << 100.0 << 50.0;
        QTest::newRow("no receiving card") << "001" << "" << "5" << NoReceiverText << 100.0 << 50.0;
        QTest::newRow("empty amount") << "001" << "003" << "" << EmptyAmountText << 100.0 << 50.0;
        QTest::newRow("zero amount") << "001" << "003" << "0.00" << ZeroAmountText << 100.0 << 50.0;
        // A negative amount gets the same text as zero. If it passed, -30 would add 30 to the
        // giver and take it from the receiver.
        QTest::newRow("negative amount") << "001" << "003" << "-30" << ZeroAmountText << 100.0 << 50.0;
        QTest::newRow("receiver lost") << "001" << "002" << "5" << ReceiverGoneText << 100.0 << 20.0;
        // Both sides are one row in BASE_KH, so giver and receiver have the same expected balance.
        QTest::newRow("same member") << "001" << "001" << "5" << SameMemberText << 100.0 << 100.0;
        // This row and the next mark the limit: 100.01 from a balance of 100 is refused, exactly
        // 100 is allowed.
        QTest::newRow("one cent too much") << "001" << "003" << "100.01" << ShortBalanceText << 100.0 << 50.0;
        QTest::newRow("whole balance") << "001" << "003" << "100" << TransferDoneText << 0.0 << 150.0;
        // 100 - 33.33 is 66.67 and 50 + 33.33 is 83.33. QCOMPARE allows doubles a tiny relative
        // difference, but none at zero, so the whole balance above must leave exactly 0.
        QTest::newRow("cents") << "001" << "003" << "33.33" << TransferDoneText << 66.67 << 83.33;
    }
    void transfer()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, amount);
        QFETCH(QString, message);
        QFETCH(double, fromAfter);
        QFETCH(double, toAfter);
        Shop shop;
        FixedClock clock(Now);
        const TransferOutcome out = Transfer(shop.dm, from, to, amount);
        QCOMPARE(out.message, message);
        QCOMPARE(out.ok, message == TransferDoneText);
        if (!from.isEmpty()) QCOMPARE(shop.balance(from), fromAfter);
        if (!to.isEmpty()) QCOMPARE(shop.balance(to), toAfter);
        if (!out.ok) {
            // A refused transfer must leave neither half in the journal.
            QCOMPARE(shop.journalRows(8) + shop.journalRows(9), 0);
            return;
        }
        // Each row carries its own card's balance before, the amount and the other card.
        const QString kck = QString::number(amount.toDouble(), 'f', amount.contains('.') ? 2 : 1);
        // Member, names and balances are fixed text because each successful row moves money from
        // 001 to 003. A row with another pair needs its own expectation.
        QCOMPARE(shop.journal(9), "K100|001|张三|S1|100.0|" + kck + "|003||||收银员|" + Now);
        QCOMPARE(shop.journal(8), "K102|003|王五|S1|50.0|" + kck + "|001||||收银员|" + Now);
        // The giving row is written first, then the receiving one.
        QVERIFY(shop.scalar(QStringLiteral("SELECT MAX(ID) FROM KHCARD_LOG WHERE KST = 8")).toInt() >
                shop.scalar(QStringLiteral("SELECT MAX(ID) FROM KHCARD_LOG WHERE KST = 9")).toInt());
    }

    // The message and the information line are separate results: a refusal can fill the first and
    // leave the second empty.
    void replacementRefusals_data()
    {
        QTest::addColumn<QString>("newNo");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("line");
        QTest::newRow("empty") << "" << NoNewNumberText << "";
        QTest::newRow("an active card has it") << "003" << ActiveHasNumberText << ActiveHasNumberLine;
        // The card's own number is no exception. While it is active, replacing 001 by 001 is
        // refused like any number in use.
        QTest::newRow("its own number while active") << "001" << ActiveHasNumberText << ActiveHasNumberLine;
        // 007 is not opened: the number is taken all the same.
        QTest::newRow("a card not active has it") << "007" << ActiveHasNumberText << "";
    }
    void replacementRefusals()
    {
        QFETCH(QString, newNo);
        QFETCH(QString, message);
        QFETCH(QString, line);
        Shop shop;
        // The last argument is the new inner number; it is left empty here and none of these
        // refusals depends on it.
        const ReplaceOutcome out = Replace(shop.dm, QStringLiteral("001"), newNo, QString());
        QVERIFY(!out.ok);
        QCOMPARE(out.message, message);
        QCOMPARE(out.infoLine, line);
        QCOMPARE(shop.journalRows(2), 0);
    }

    void replacementMovesWhatFollowsTheCard()
    {
        Shop shop;
        FixedClock clock(Now);
        // Hangs 004 on the lost card 002, so the test can see the affiliated card follow its main
        // card to the new number.
        shop.exec(QStringLiteral("UPDATE BASE_KH SET ZCARDNO = '002' WHERE CARDNO = '004'"));
        // Only B1 is both finished (1002) and still owed. B2 has nothing open and B3 has status
        // 1001, so both keep the old number.
        shop.exec(QStringLiteral("INSERT INTO XS_DAN (DNO, CARDNO, DSTATUS, M_KQ) VALUES ('B1', '002', '1002', 30), "
                                 "('B2', '002', '1002', 0), ('B3', '002', '1001', 30)"));
        // The journal follows the same rule: the row with 15 still owed moves to the new number,
        // the settled one stays as history.
        shop.exec(QStringLiteral("INSERT INTO KHCARD_LOG (KST, BM, CARDNO, KQKM) VALUES (4, 'K101', '002', 15), "
                                 "(4, 'K101', '002', 0)"));
        // 007 is not opened and still blocks its number, so the check must not look at active
        // cards alone.
        QVERIFY(NumberInUse(shop.db(), QStringLiteral("007")));
        QVERIFY(!NumberInUse(shop.db(), QStringLiteral("NEW1")));

        const ReplaceOutcome out = Replace(shop.dm, QStringLiteral("002"), QStringLiteral("NEW1"), QStringLiteral("IC77"));
        QVERIFY(out.ok);
        QCOMPARE(out.message, ReplaceDoneText);
        // A lost card is active again under the new numbers.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT KST || '|' || ICNO FROM BASE_KH WHERE CARDNO = 'NEW1'")).toString(),
                 QStringLiteral("1|IC77"));
        // CARDNO keeps the old number and DF_CARDNO takes the new one, so this row is the link
        // between the two.
        QCOMPARE(shop.journal(2), QStringLiteral("K101|002|李四|S1|20.0||NEW1||||收银员|") + Now);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT ZCARDNO FROM BASE_KH WHERE CARDNO = '004'")).toString(),
                 QStringLiteral("NEW1"));
        // The inner query sorts by bill number first, because group_concat on its own promises no
        // order.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT group_concat(DNO || ':' || CARDNO) FROM "
                                            "(SELECT DNO, CARDNO FROM XS_DAN ORDER BY DNO)"))
                     .toString(),
                 QStringLiteral("B1:NEW1,B2:002,B3:002"));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM KHCARD_LOG WHERE KST = 4 AND CARDNO = 'NEW1'")).toInt(), 1);
        // The settled row is the one left under 002. The replacement's own row also carries 002,
        // but its KST is 2, so it is not counted.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM KHCARD_LOG WHERE KST = 4 AND CARDNO = '002'")).toInt(), 1);
    }

    void replacementFailureLeavesNothing()
    {
        Shop shop;
        // 007 (not opened) holds the number: refused before anything moves.
        shop.exec(QStringLiteral("INSERT INTO XS_DAN (DNO, CARDNO, DSTATUS, M_KQ) VALUES ('B1', '001', '1002', 30)"));
        const ReplaceOutcome out = Replace(shop.dm, QStringLiteral("001"), QStringLiteral("007"), QString());
        QVERIFY(!out.ok);
        QCOMPARE(out.message, ActiveHasNumberText);
        QCOMPARE(shop.journalRows(2), 0);
        // 004 and the owed bill B1 are exactly what a successful replacement would have moved, so
        // both must still point to 001.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT ZCARDNO FROM BASE_KH WHERE CARDNO = '004'")).toString(),
                 QStringLiteral("001"));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT CARDNO FROM XS_DAN WHERE DNO = 'B1'")).toString(), QStringLiteral("001"));
    }

    // The columns describe one run of Cancel: the debt it meets, the answers given in turn, the
    // outcome of the prompt, the questions expected and the final message. An empty message means
    // the user stopped it, which is not reported as an error.
    void cancellation_data()
    {
        QTest::addColumn<QString>("card");
        // "bill", "journal" or "": a debt of the card; "affiliated bill" and
        // "affiliated journal": one of 004, the affiliated card of 001.
        QTest::addColumn<QString>("debt");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<bool>("authorised");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QString>("message");
        const QString balance = BalanceQuestion(100);
        const QString counts = CountsQuestion(5);
        // A debt refuses before anything is asked, so the list of questions is empty although 001
        // holds 100.
        QTest::newRow("bill debt") << "001" << "bill" << QList<bool>{} << true << QStringList{} << HasDebtText;
        QTest::newRow("journal debt") << "006" << "journal" << QList<bool>{} << true << QStringList{} << HasDebtText;
        QTest::newRow("affiliated card's bill debt") << "001" << "affiliated bill" << QList<bool>{} << true
                                                     << QStringList{} << HasDebtText;
        QTest::newRow("affiliated card's journal debt") << "001" << "affiliated journal" << QList<bool>{} << true
                                                        << QStringList{} << HasDebtText;
        // 004 belongs to 001, so its debt must not hold back 006.
        QTest::newRow("another card's affiliated debt") << "006" << "affiliated bill" << QList<bool>{} << true
                                                        << QStringList{} << CancelDoneText;
        QTest::newRow("balance refused") << "001" << "" << QList<bool>{false} << true << QStringList{balance} << "";
        QTest::newRow("counts refused") << "005" << "" << QList<bool>{false} << true << QStringList{counts} << "";
        QTest::newRow("prompt cancelled") << "001" << "" << QList<bool>{true} << false << QStringList{balance} << "";
        // 001 also has the affiliated card 004, but that one holds neither money nor counts, so
        // only the balance is asked about.
        QTest::newRow("balance confirmed") << "001" << "" << QList<bool>{true} << true << QStringList{balance}
                                           << CancelDoneText;
        QTest::newRow("counts confirmed") << "005" << "" << QList<bool>{true} << true << QStringList{counts}
                                          << CancelDoneText;
        // With no balance and no counts there is nothing to confirm, but the prompt still has to
        // be passed.
        QTest::newRow("nothing left: prompt alone") << "006" << "" << QList<bool>{} << true << QStringList{}
                                                    << CancelDoneText;
    }
    void cancellation()
    {
        QFETCH(QString, card);
        QFETCH(QString, debt);
        QFETCH(QList<bool>, answers);
        QFETCH(bool, authorised);
        QFETCH(QStringList, asked);
        QFETCH(QString, message);
        Shop shop;
        FixedClock clock(Now);
        // The debt goes on 004 in the affiliated rows and otherwise on the card being cancelled.
        const QString debtor = debt.startsWith(QLatin1String("affiliated")) ? QStringLiteral("004") : card;
        if (debt.endsWith(QLatin1String("bill"))) {
            // One cent is enough to count as a debt.
            shop.exec(QStringLiteral("INSERT INTO XS_DAN (DNO, CARDNO, DSTATUS, M_KQ) VALUES ('B1', ?, '1002', 0.01)"), {debtor});
            // A held bill's open amount and a paid bill are no debts.
            shop.exec(QStringLiteral("INSERT INTO XS_DAN (DNO, CARDNO, DSTATUS, M_KQ) VALUES ('B2', ?, '1001', 9), "
                                     "('B3', ?, '1002', 0)"),
                      {card, card});
        }
        // X is no member's BM, so the debt has to be found through the card number.
        if (debt.endsWith(QLatin1String("journal")))
            shop.exec(QStringLiteral("INSERT INTO KHCARD_LOG (KST, BM, CARDNO, KQKM) VALUES (1, 'X', ?, 5)"), {debtor});
        ScriptedMsg msg;
        for (bool a : answers) msg.answer(a);
        bool prompted = false;
        // The callback stands in for the authorisation prompt and notes whether Cancel got that
        // far.
        const Outcome out = Cancel(shop.dm, card, [&] {
            prompted = true;
            return authorised;
        });
        QCOMPARE(msg.texts(), asked);
        QCOMPARE(out.message, message);
        QCOMPARE(out.ok, message == CancelDoneText);
        const int left = shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_KH WHERE CARDNO = ?"), {card}).toInt();
        if (!out.ok) {
            // Among the refusals the prompt may open only when no debt was reported and the
            // question was answered yes. "balance refused" has false as its first answer, so no
            // prompt; "prompt cancelled" has one question and one yes, so it was shown. With no
            // answers, value() falls back to true.
            QCOMPARE(prompted, message.isEmpty() && asked.size() == answers.size() && answers.value(0, true));
            QCOMPARE(left, 1);
            QCOMPARE(shop.journalRows(3), 0);
            return;
        }
        QCOMPARE(left, 0);
        // The newest row of BASE_LOG must name the cancelled card. This log is separate from the
        // card journal.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT OPT_TXT FROM BASE_LOG ORDER BY ID DESC LIMIT 1")).toString(),
                 QStringLiteral("会员销卡成功，卡号：") + card);
    }

    void cancellationRemovesMemberAndKeepsJournal()
    {
        Shop shop;
        FixedClock clock(Now);
        // 001 with its affiliated card and count rows, and an older journal row.
        shop.exec(QStringLiteral("INSERT INTO BASE_KH_JC (BM, JCXM, YC, JG, JC) VALUES ('K100', 'F1', 4, 10, 0)"));
        shop.exec(QStringLiteral("INSERT INTO KHCARD_LOG (KST, BM, CARDNO) VALUES (1, 'K100', '001')"));
        ScriptedMsg msg;
        // No answers are queued, so this relies on ScriptedMsg saying yes by default to both
        // questions.
        QVERIFY(Cancel(shop.dm, QStringLiteral("001"), [] { return true; }).ok);
        // The balance is asked about first, the counts after it.
        QCOMPARE(msg.texts(), (QStringList{BalanceQuestion(100), CountsQuestion(4)}));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_KH WHERE CARDNO IN ('001', '004')")).toInt(), 0);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_KH_JC WHERE BM = 'K100'")).toInt(), 0);
        // The two count rows of K104 belong to another member and must survive.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_KH_JC WHERE BM = 'K104'")).toInt(), 2);
        // Two rows remain: the older one inserted above and the cancellation's own. The journal
        // outlives the member it describes.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM KHCARD_LOG WHERE CARDNO = '001'")).toInt(), 2);
        QCOMPARE(shop.journal(3), QStringLiteral("K100|001|张三|S1|100.0||||4||收银员|") + Now);
    }

    // Affiliated cards go with their main card, and every cent they held is
    // in the journal: one row 3 per card, with its balance and counts.
    void cancellationAccountsForAffiliatedCards()
    {
        Shop shop;
        FixedClock clock(Now);
        // 50 here and 0.25 on the second affiliated card make the 50.25 in the question; the two
        // counts come from K103, the member of 004.
        shop.exec(QStringLiteral("UPDATE BASE_KH SET KYE = 50 WHERE CARDNO = '004'"));
        shop.exec(QStringLiteral("INSERT INTO BASE_KH (BM, NAME, CARDNO, HYCARD, KST, KZ, ZCARDNO, KYE) VALUES "
                                 "('K107', '张三附二', 'F001-K107', 'S1', 1, 1, '001', 0.25)"));
        shop.exec(QStringLiteral("INSERT INTO BASE_KH_JC (BM, JCXM, YC, JG, JC) VALUES ('K103', 'F1', 2, 10, 0)"));
        ScriptedMsg msg;
        msg.answer(true);
        // Accepts the main card's balance but refuses the affiliated cards, which must stop the
        // whole cancellation and not just their part.
        msg.answer(false);
        QVERIFY(!Cancel(shop.dm, QStringLiteral("001"), [] { return true; }).ok);
        QCOMPARE(msg.texts(), (QStringList{BalanceQuestion(100), AffiliatedQuestion(2, 50.25, 2)}));
        // The line above builds its text with the tested code's own function, so this one pins the
        // wording and the two decimals.
        QCOMPARE(msg.texts().last(), QStringLiteral("此会员卡有附属卡 2 张，余额共：50.25，余次共：2次，将一并删除,是否要销卡?"));
        QCOMPARE(shop.journalRows(3), 0);

        // Clears the recorded texts. Both queued answers have been used, so the second attempt
        // gets yes throughout.
        msg.clear();
        QVERIFY(Cancel(shop.dm, QStringLiteral("001"), [] { return true; }).ok);
        // The main card comes first, then its affiliated cards. A card without counts stores NULL
        // and not 0, shown here as a dash.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT GROUP_CONCAT(R, ' ') FROM (SELECT CARDNO || ':' || KYE || ':' || "
                                            "IFNULL(KYC, '-') AS R FROM KHCARD_LOG WHERE KST = 3 ORDER BY ID)"))
                     .toString(),
                 QStringLiteral("001:100.0:- 004:50.0:2 F001-K107:0.25:-"));
        // 100 + 50 + 0.25 is 150.25: the journal accounts for all the money that was deleted with
        // the cards.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT ROUND(SUM(KYE), 2) FROM KHCARD_LOG WHERE KST = 3")).toDouble(), 150.25);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_KH WHERE CARDNO IN ('001', '004', 'F001-K107')")).toInt(), 0);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_KH_JC WHERE BM = 'K103'")).toInt(), 0);
    }

    // What changes while the questions and the prompt are open refuses the
    // cancellation; nothing is written.
    void cancellationReadsTheCardAgain_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("message");
        // 001 had 100 when the question was asked. Going on would delete 600 after the user agreed
        // to lose 100.
        QTest::newRow("deposit from another counter") << "UPDATE BASE_KH SET KYE = 600 WHERE CARDNO = '001'"
                                                      << CardChangedText;
        QTest::newRow("money onto the affiliated card") << "UPDATE BASE_KH SET KYE = 5 WHERE CARDNO = '004'"
                                                        << CardChangedText;
        // K100 had no counts at first, so no question about them was ever put to the user.
        QTest::newRow("counts added") << "INSERT INTO BASE_KH_JC (BM, JCXM, YC) VALUES ('K100', 'F1', 1)"
                                      << CardChangedText;
        // A card that is no longer active counts as gone, which gives a different text from a
        // changed balance.
        QTest::newRow("reported lost") << "UPDATE BASE_KH SET KST = 2 WHERE CARDNO = '001'" << CardGoneText;
        QTest::newRow("debt left") << "INSERT INTO KHCARD_LOG (KST, BM, CARDNO, KQKM) VALUES (4, 'K100', '001', 5)"
                                   << HasDebtText;
        QTest::newRow("affiliated card's debt left")
            << "INSERT INTO XS_DAN (DNO, CARDNO, DSTATUS, M_KQ) VALUES ('B1', '004', '1002', 3)" << HasDebtText;
    }
    void cancellationReadsTheCardAgain()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, message);
        Shop shop;
        ScriptedMsg msg;
        // The prompt opens after the questions and before the deletion, so SQL run inside the
        // callback falls into just the gap that Cancel has to check again.
        const Outcome out = Cancel(shop.dm, QStringLiteral("001"), [&] {
            shop.exec(meanwhile);
            return true;
        });
        QVERIFY(!out.ok);
        QCOMPARE(out.message, message);
        // The main card and its affiliated card must both still be there, so a refusal at this
        // late point removes neither.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_KH WHERE CARDNO IN ('001', '004')")).toInt(), 2);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM KHCARD_LOG WHERE KST = 3")).toInt(), 0);
    }

    void renewal_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QString>("validTo");
        QTest::newRow("today") << QDate(2024, 6, 15) << "2025-06-15";
        // The start date is taken as given: twelve months from 2022-03-01 end on 2023-03-01,
        // before the fixed clock's date, and the renewal still succeeds.
        QTest::newRow("in the past: already expired") << QDate(2022, 3, 1) << "2023-03-01";
    }
    void renewal()
    {
        QFETCH(QDate, start);
        QFETCH(QString, validTo);
        Shop shop;
        FixedClock clock(Now);
        // The 12 comes from VM of the card's type S1, not from the card itself.
        QCOMPARE(ValidityMonths(shop.db(), QStringLiteral("001")), 12);
        QVERIFY(Renew(shop.dm, QStringLiteral("001"), start));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT VKK FROM KKH_V WHERE CARDNO = '001'")).toString(), validTo);
        // The months added stand in the last field before the operator, TC4. The balance is
        // recorded but, as the next check shows, not changed.
        QCOMPARE(shop.journal(11), QStringLiteral("K100|001|张三|S1|100.0|||||12|收银员|") + Now);
        QCOMPARE(shop.balance(QStringLiteral("001")), 100.0);
    }

    void typeChange_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("authorised");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("typeAfter");
        QTest::newRow("no type") << "" << true << NoTypeText << "S1";
        // A cancelled prompt gives no message and leaves the type as it was, unlike a missing
        // type, which is explained.
        QTest::newRow("prompt cancelled") << "C2" << false << "" << "S1";
        QTest::newRow("changed") << "C2" << true << TypeChangedText << "C2";
    }
    void typeChange()
    {
        QFETCH(QString, type);
        QFETCH(bool, authorised);
        QFETCH(QString, message);
        QFETCH(QString, typeAfter);
        Shop shop;
        FixedClock clock(Now);
        const Outcome out = ChangeType(shop.dm, QStringLiteral("001"), type, [&] { return authorised; });
        QCOMPARE(out.message, message);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT HYCARD FROM BASE_KH WHERE CARDNO = '001'")).toString(), typeAfter);
        // HYCARD holds the type before the change and CHYCARD the new one. DF_CARDNO repeats the
        // card's own number, since no second card takes part.
        if (out.ok) QCOMPARE(shop.journal(10), QStringLiteral("K100|001|张三|S1|100.0||001|C2|||收银员|") + Now);
        else QCOMPARE(shop.journalRows(10), 0);
    }

    void enabledTypes()
    {
        Shop shop;
        const auto types = EnabledTypes(shop.db());
        // Three types exist, but D3 is disabled. S1 comes before C2, so the list is not sorted by
        // code.
        QCOMPARE(types.size(), 2);
        QCOMPARE(types[0].first, QStringLiteral("S1"));
        QCOMPARE(types[1].first, QStringLiteral("C2"));
    }
};

// As the test class is defined in this .cpp file, its moc output must be included after it.
SALON_TEST_MAIN(TestCardOperations)
#include "tst_card_operations.moc"
