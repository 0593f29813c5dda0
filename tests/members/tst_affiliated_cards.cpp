// Affiliated cards: opening one from a main card, moving money onto it,
// deleting it, its own count items, and the refusals that leave every row
// as it was.
#include "core/Database.h"
#include "members/AffiliatedCards.h"
#include "support/TestShop.h"

using namespace AffiliatedCards;

namespace {
// Types S1 stored value with two preset count items, C2 count card. Main
// cards: 001 active, balance 100.50, password digest "PWDHASH"; 002 lost;
// 003 not opened; 004 an affiliated card of 001 (balance 0); 005 active,
// balance 30, with affiliated card 006 (balance 12.30).
struct Shop : TestShop
{
    Shop()
    {
        // This name comes back as the operator in each journal row the tests compare.
        dm.CurUser = QStringLiteral("收银员");
        // C2 has no preset items, unlike S1, so a card opened with it must end up without count
        // rows.
        exec(QStringLiteral("INSERT INTO BASE_CARD (BM, NAME, LB, VM, KCST) VALUES ('S1', '金卡', '1001', 12, 0), "
                            "('C2', '次卡', '1002', 0, NULL)"));
        // Opening a card of type S1 copies these two rows to the new card.
        exec(QStringLiteral("INSERT INTO BASE_CARD_JC (BM, JCXM, YC, JG) VALUES ('S1', 'F1', 5, 20), ('S1', 'F2', 2, 35.5)"));
        // The stored codes end at K105, which makes K106 the code of the next card. Balances are
        // in currency units, while the functions under test take cents: 100.5 here is 10050 there.
        exec(QStringLiteral(
            "INSERT INTO BASE_KH (BM, NAME, SEX, TEL, CARDNO, CARDPWD, HYCARD, KST, KZ, ZCARDNO, KYE) VALUES "
            "('K100', '张三', '1002', '13800000000', '001', 'PWDHASH', 'S1', 1, 0, NULL, 100.5), "
            "('K101', '李四', '1001', NULL, '002', NULL, 'S1', 2, 0, NULL, 80), "
            "('K102', '王五', '1001', NULL, '003', NULL, 'S1', 0, 0, NULL, 80), "
            "('K103', '张三', '1002', NULL, '004', NULL, 'S1', 1, 1, '001', 0), "
            "('K104', '赵六', '1001', NULL, '005', NULL, 'S1', 1, 0, NULL, 30), "
            "('K105', '赵六', '1001', NULL, '006', NULL, 'S1', 1, 1, '005', 12.3)"));
    }
    // Returns currency units, not cents. The card number is bound as a parameter.
    double balance(const QString &cardNo)
    {
        return scalar(QStringLiteral("SELECT KYE FROM BASE_KH WHERE CARDNO = ?"), {cardNo}).toDouble();
    }
    // The argument is appended to the SQL as it stands, so a caller can pass a table name followed
    // by a WHERE clause, as remove does. It is meant for literals in the tests alone.
    int rows(const QString &table)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }
    // The journal rows as "KST|BM|CARDNO|KHNAME|HYCARD|KYE|KCK|DF_CARDNO|KKC|OPT_MAN|MDATE", in order.
    QStringList journal()
    {
        // In SQLite a NULL operand makes the whole concatenation NULL, so the columns that may be
        // empty are turned into empty text first. printf fixes the amounts at two decimals, which
        // keeps the comparison independent of how a floating value is printed.
        QStringList out;
        QSqlQuery q = Db::Exec(db(), QStringLiteral(
            "SELECT KST || '|' || BM || '|' || CARDNO || '|' || KHNAME || '|' || IFNULL(HYCARD, '') || '|' || "
            "printf('%.2f', KYE) || '|' || CASE WHEN KCK IS NULL THEN '' ELSE printf('%.2f', KCK) END || '|' || IFNULL(DF_CARDNO, '') || '|' || "
            "KKC || '|' || OPT_MAN || '|' || MDATE FROM KHCARD_LOG ORDER BY ID"));
        while (q.next()) out << q.value(0).toString();
        return out;
    }
};

// The tests that compare times freeze the clock at this value.
const QString Now = QStringLiteral("2024-06-15 10:30:00");
} // namespace

class TestAffiliatedCards : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Follows one opening through everything it touches: the returned outcome, the member row, the
    // copied items, the journal, the view and the ticket.
    void open()
    {
        Shop shop;
        // Must be in place before Open runs, because the member row and the journal are compared
        // with this exact time.
        FixedClock clock(Now);
        // Takes 60.50 from the main card and puts 50.00 on the new one. The amounts differ so that
        // each can be recognised in the rows below.
        const Outcome out = Open(shop.dm, QStringLiteral("001"), 6050, 5000, QStringLiteral("S1"));
        QVERIFY2(out.ok, qPrintable(out.message));
        QCOMPARE(out.card.code, QStringLiteral("K106"));
        // The number is built from F, the main card's number, a dash and the new code.
        QCOMPARE(out.card.cardNo, QStringLiteral("F001-K106"));
        QCOMPARE(out.mainName, QStringLiteral("张三"));
        // In cents: 10050 - 6050 = 4000.
        QCOMPARE(out.mainBalance, 4000);

        // Name, sex, telephone and password digest are taken over from the main member, so the new
        // card answers to the same password. A NULL in any of these columns would empty the whole
        // text and fail the comparison.
        QCOMPARE(shop.scalar(QStringLiteral(
                     "SELECT BM || '|' || NAME || '|' || SEX || '|' || TEL || '|' || CARDPWD || '|' || HYCARD || '|' || "
                     "KST || '|' || KZ || '|' || ZCARDNO || '|' || printf('%.2f', KYE) || '|' || MDATE || '|' || KKDATE "
                     "FROM BASE_KH WHERE CARDNO = 'F001-K106'"))
                     .toString(),
                 QStringLiteral("K106|张三|1002|13800000000|PWDHASH|S1|1|1|001|50.00|") + Now + QLatin1Char('|') + Now);
        QCOMPARE(shop.balance(QStringLiteral("001")), 40.0);
        // The inner query puts the rows in the order they were stored before they are joined. Both
        // presets of S1 arrive with their own values and a JC of 0.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT group_concat(JCXM || ':' || YC || ':' || JG || ':' || JC, ' ') "
                                            "FROM (SELECT * FROM BASE_KH_JC WHERE BM = 'K106' ORDER BY ID)"))
                     .toString(),
                 QStringLiteral("F1:5:20.0:0 F2:2:35.5:0"));
        // One opening leaves three journal rows in this order: 1 for the new card, 9 for the money
        // leaving the main card, 8 for the money arriving. The money rows name each other's card,
        // and their KYE is the balance after the move: 100.50 - 60.50 = 40.00 on the main card.
        // KCK is empty in the first row.
        QCOMPARE(shop.journal(),
                 QStringList({QStringLiteral("1|K106|F001-K106|张三|S1|50.00|||1|收银员|") + Now,
                              QStringLiteral("9|K100|001|张三|S1|40.00|60.50|F001-K106|0|收银员|") + Now,
                              QStringLiteral("8|K106|F001-K106|张三|S1|50.00|50.00|001|0|收银员|") + Now}));
        // The new card is a card every window can see.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT KNAME FROM KKH_V WHERE CARDNO = 'F001-K106'")).toString(),
                 QStringLiteral("金卡"));

        // The ticket names the main member, the new card and both amounts.
        const TicketJob job = OpeningTicket(out, 6050, 5000);
        QCOMPARE(job.templateFile, QStringLiteral("fs.fr3"));
        QCOMPARE(job.cardNo, QStringLiteral("F001-K106"));
        QCOMPARE(job.customerName, QStringLiteral("张三"));
        QCOMPARE(job.variables.value(QStringLiteral("D_CM")), QStringLiteral("50.00"));
        QCOMPARE(job.variables.value(QStringLiteral("D_ZC")), QStringLiteral("60.50"));
        QCOMPARE(job.memberCode, QStringLiteral("K106"));
    }

    void refusedOpening_data()
    {
        QTest::addColumn<QString>("main");
        QTest::addColumn<qint64>("out");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("message");
        // The card refusals use an amount of 0, so a short balance cannot be the cause.
        QTest::newRow("lost main card") << "002" << qint64(0) << "S1" << NoSuchMemberText;
        QTest::newRow("unopened main card") << "003" << qint64(0) << "S1" << NoSuchMemberText;
        QTest::newRow("affiliated card as main") << "004" << qint64(0) << "S1" << NoSuchMemberText;
        QTest::newRow("no such card") << "999" << qint64(0) << "S1" << NoSuchMemberText;
        // The card holds 10050 cents, so 10051 is the smallest amount that must fail.
        // openTakesWholeBalance covers the other side of this limit.
        QTest::newRow("balance one cent short") << "001" << qint64(10051) << "S1" << ShortBalanceText;
        // The balance easily covers 100 cents, which leaves the empty type as the sole reason.
        QTest::newRow("no type") << "001" << qint64(100) << "" << NoTypeText;
    }
    void refusedOpening()
    {
        QFETCH(QString, main);
        QFETCH(qint64, out);
        QFETCH(QString, type);
        QFETCH(QString, message);
        Shop shop;
        // Counted before the call, so the check holds whatever number of members the fixture has.
        const int members = shop.rows(QStringLiteral("BASE_KH"));
        const Outcome result = Open(shop.dm, main, out, 100, type);
        QVERIFY(!result.ok);
        QCOMPARE(result.message, message);
        QCOMPARE(shop.rows(QStringLiteral("BASE_KH")), members);
        // The fixture stores no count rows and no journal rows, so zero here means that the
        // refused opening wrote none.
        QCOMPARE(shop.rows(QStringLiteral("BASE_KH_JC")), 0);
        QCOMPARE(shop.rows(QStringLiteral("KHCARD_LOG")), 0);
        // Card 001 is checked in all rows, also when another card was named as the main one.
        QCOMPARE(shop.balance(QStringLiteral("001")), 100.5);
    }

    // The whole balance may be taken; the two amounts are independent.
    void openTakesWholeBalance()
    {
        Shop shop;
        // 10050 cents is exactly what 001 holds, and nothing is put on the new card: the amount
        // taken need not arrive anywhere.
        const Outcome out = Open(shop.dm, QStringLiteral("001"), 10050, 0, QStringLiteral("C2"));
        QVERIFY(out.ok);
        QCOMPARE(shop.balance(QStringLiteral("001")), 0.0);
        QCOMPARE(shop.balance(out.card.cardNo), 0.0);
        // Type C2 has no presets to copy.
        QCOMPARE(shop.rows(QStringLiteral("BASE_KH_JC")), 0);
    }

    void transfer_data()
    {
        QTest::addColumn<QString>("main");
        QTest::addColumn<QString>("card");
        QTest::addColumn<qint64>("out");
        QTest::addColumn<qint64>("in");
        QTest::addColumn<QString>("message");
        QTest::addColumn<double>("mainAfter");
        QTest::addColumn<double>("cardAfter");
        // 30.00 - 10.00 = 20.00 on the main card and 12.30 + 12.10 = 24.40 on the other. Different
        // amounts show that each card uses its own.
        QTest::newRow("moved") << "005" << "006" << qint64(1000) << qint64(1210) << "" << 20.0 << 24.4;
        // Taking all 3000 cents leaves exactly 0.00, and the card ends at 12.30 + 30.00 = 42.30.
        QTest::newRow("whole balance") << "005" << "006" << qint64(3000) << qint64(3000) << "" << 0.0 << 42.3;
        // One cent more than the 30.00 held. Both balances must stay as they were.
        QTest::newRow("balance short") << "005" << "006" << qint64(3001) << qint64(3001) << ShortBalanceText << 30.0
                                       << 12.3;
        // Card 006 belongs to 005, so an active main card with enough money is still refused when
        // it is not the card's own.
        QTest::newRow("card of another main card") << "001" << "006" << qint64(100) << qint64(100)
                                                   << NoSuchMemberText << 100.5 << 12.3;
        QTest::newRow("main card no longer active") << "002" << "006" << qint64(0) << qint64(100)
                                                    << NoSuchMemberText << 80.0 << 12.3;
    }
    void transfer()
    {
        QFETCH(QString, main);
        QFETCH(QString, card);
        QFETCH(qint64, out);
        QFETCH(qint64, in);
        QFETCH(QString, message);
        QFETCH(double, mainAfter);
        QFETCH(double, cardAfter);
        Shop shop;
        FixedClock clock(Now);
        const Outcome result = Transfer(shop.dm, main, card, out, in);
        QCOMPARE(result.ok, message.isEmpty());
        QCOMPARE(result.message, message);
        // Checked for refused rows as well, where the expected balances are those of the fixture.
        QCOMPARE(shop.balance(main), mainAfter);
        QCOMPARE(shop.balance(card), cardAfter);
        if (message.isEmpty()) {
            // The main card's row comes first with code 9, then the affiliated card's row with
            // code 8, each with its balance after the move, its own amount and the other card's
            // number. For the first data row that is 20.00 and 10.00, then 24.40 and 12.10.
            // Rounding to cents first keeps a value such as 24.4 from slipping by a cent.
            QCOMPARE(shop.journal(),
                     QStringList({QStringLiteral("9|K104|005|赵六|S1|%1|%2|006|0|收银员|")
                                      .arg(AmountText(qRound64(mainAfter * 100)), AmountText(out)) +
                                      Now,
                                  QStringLiteral("8|K105|006|赵六|S1|%1|%2|005|0|收银员|")
                                      .arg(AmountText(qRound64(cardAfter * 100)), AmountText(in)) +
                                      Now}));
        } else {
            QCOMPARE(shop.rows(QStringLiteral("KHCARD_LOG")), 0);
        }
    }

    void checkAmounts_data()
    {
        QTest::addColumn<qint64>("out");
        QTest::addColumn<bool>("transferOnly");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("message");
        // The limit is the same 100.50 that Open enforces, so the dialog's check and the opening
        // agree to the cent.
        QTest::newRow("covered") << qint64(10050) << false << "S1" << "";
        QTest::newRow("one cent more") << qint64(10051) << false << "S1" << ShortBalanceText;
        // Amounts below zero pass this check, which compares with the balance from above.
        QTest::newRow("negative amount") << qint64(-500) << false << "S1" << "";
        // With nothing to take, the balance is no obstacle and just the missing type is reported.
        QTest::newRow("no type") << qint64(0) << false << "" << NoTypeText;
        QTest::newRow("transfer needs no type") << qint64(0) << true << "" << "";
    }
    void checkAmounts()
    {
        QFETCH(qint64, out);
        QFETCH(bool, transferOnly);
        QFETCH(QString, type);
        QFETCH(QString, message);
        Shop shop;
        // The function returns the message itself, and empty text means the amounts are accepted.
        QCOMPARE(CheckAmounts(shop.db(), QStringLiteral("001"), out, transferOnly, type), message);
    }

    void remove_data()
    {
        // Kept as text so that one row can ask for a database NULL.
        QTest::addColumn<QString>("stored"); // KYE as stored
        QTest::addColumn<bool>("deleted");
        QTest::newRow("zero") << "0" << true;
        // A balance that was never filled in counts as zero and does not block the deletion.
        QTest::newRow("empty") << "NULL" << true;
        // The balance is judged in whole cents: 0.004 rounds to 0.00 and may go, while 0.01 may
        // not.
        QTest::newRow("below half a cent") << "0.004" << true;
        QTest::newRow("one cent") << "0.01" << false;
        // A debt is a balance too, so the test is for zero and not for a positive amount.
        QTest::newRow("negative") << "-5" << false;
    }
    void remove()
    {
        QFETCH(QString, stored);
        QFETCH(bool, deleted);
        Shop shop;
        // An invalid QVariant is bound as NULL. Converting the word itself to a number would give
        // 0 and merely repeat the first row.
        const QVariant kye = stored == QLatin1String("NULL") ? QVariant() : QVariant(stored.toDouble());
        shop.exec(QStringLiteral("UPDATE BASE_KH SET KYE = ? WHERE CARDNO = '004'"), {kye});
        // K103 is the code of card 004, which is about to be deleted. K105 belongs to another
        // member and serves as the control.
        shop.exec(QStringLiteral("INSERT INTO BASE_KH_JC (BM, JCXM, YC) VALUES ('K103', 'F1', 2), ('K103', 'F2', 1), "
                                 "('K105', 'F1', 4)"));
        // The name is passed in along with the number and appears in the log text.
        const Outcome out = Delete(shop.dm, QStringLiteral("张三"), QStringLiteral("004"));
        QCOMPARE(out.ok, deleted);
        QCOMPARE(out.message, deleted ? QString() : BalanceLeftText);
        QCOMPARE(shop.rows(QStringLiteral("BASE_KH WHERE CARDNO = '004'")), deleted ? 0 : 1);
        // group_concat over an empty table gives NULL, which reads as empty text, so a refused
        // deletion must leave no log row.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT group_concat(OPT_TXT) FROM BASE_LOG")).toString(),
                 deleted ? QStringLiteral("删除附属卡：张三 会员卡号:004") : QString());
        // The card's count rows go with it; another card's stay.
        QCOMPARE(shop.rows(QStringLiteral("BASE_KH_JC WHERE BM = 'K103'")), deleted ? 0 : 2);
        QCOMPARE(shop.rows(QStringLiteral("BASE_KH_JC WHERE BM = 'K105'")), 1);
    }

    void countItems()
    {
        Shop shop;
        // An empty answer means the item was added.
        QCOMPARE(AddItem(shop.db(), QStringLiteral("K103"), QStringLiteral("F1")), QString());
        // An item may occur once per card. The next line shows that the limit does not reach
        // across cards.
        QCOMPARE(AddItem(shop.db(), QStringLiteral("K103"), QStringLiteral("F1")), ItemTakenText);
        QCOMPARE(AddItem(shop.db(), QStringLiteral("K105"), QStringLiteral("F1")), QString()); // another card may
        QList<CountRow> rows = Counts(shop.db(), QStringLiteral("K103"));
        QCOMPARE(rows.size(), 1);
        // A new item starts from nothing, and AddCounts below fills it.
        QCOMPARE(rows[0].YC, 0);
        QCOMPARE(rows[0].JG, 0);

        // Addresses the item by its row id, not by card and item code, and tells by its result
        // whether a row was found.
        QVERIFY(AddCounts(shop.db(), rows[0].id, 5, 1250));
        // A negative number takes away again: 0 + 5 - 2 = 3. The second value is replaced by the
        // latest one, so 1300 remains and 1250 is gone.
        QVERIFY(AddCounts(shop.db(), rows[0].id, -2, 1300));
        rows = Counts(shop.db(), QStringLiteral("K103"));
        QCOMPARE(rows[0].YC, 3);
        QCOMPARE(rows[0].JG, 1300);
        QCOMPARE(rows[0].JC, 0); // shown with nothing added
        // Unlike opening and transfer, changing an item leaves no journal row.
        QCOMPARE(shop.rows(QStringLiteral("KHCARD_LOG")), 0);

        // Needs the name and card number for the log text, while the id alone says which row goes.
        DeleteItem(shop.dm, QStringLiteral("张三"), QStringLiteral("004"), rows[0].id, QStringLiteral("F1"));
        QVERIFY(Counts(shop.db(), QStringLiteral("K103")).isEmpty());
        // The local list was not reloaded, so it still holds the id of the deleted row. Adding to
        // it must report failure.
        QVERIFY(!AddCounts(shop.db(), rows[0].id, 1, 0));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT OPT_TXT FROM BASE_LOG")).toString(),
                 QStringLiteral("删除附属卡项目：张三 会员卡号:004 项目:F1"));
    }

    void amountText_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0.00";
        // Amounts below one unit keep the leading zero and both decimals: 5 cents is 0.05, not
        // 0.5.
        QTest::newRow("cents") << qint64(5) << "0.05";
        // A large amount is written out in full, without grouping or an exponent.
        QTest::newRow("whole") << qint64(99999900) << "999999.00";
        // The sign stands once, in front of the whole amount, and the cents stay positive: -1250
        // gives -12.50.
        QTest::newRow("negative") << qint64(-1250) << "-12.50";
    }
    void amountText()
    {
        QFETCH(qint64, cents);
        QFETCH(QString, text);
        QCOMPARE(AmountText(cents), text);
    }
};

SALON_TEST_MAIN(TestAffiliatedCards)
#include "tst_affiliated_cards.moc"
