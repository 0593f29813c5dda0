// Card passwords: the card lookup, the change with its old-password test and
// the affiliated cards, clearing, the batch setting and its confirmations.
#include "core/ListModel.h"
#include "core/Passwords.h"
#include "core/forms/Unit_Input_PWD.h"
#include "members/CardPassword.h"
#include "members/forms/Unit_ZRB_CXYE.h"
#include "support/TestShop.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace CardPassword;

namespace {
// Types S1 stored value, D3 discount. Cards: 001 (active, IC number IC9),
// 002 (lost), 003 (type missing), 004 affiliated to 001, 005 discount card,
// 006 a second affiliated card of 001.
void addCards(TestShop &shop)
{
    // These two rows are the whole of BASE_CARD, so the type X9 given to card 003 below has no
    // matching row.
    shop.exec(QStringLiteral("INSERT INTO BASE_CARD (BM, NAME, LB, VM) VALUES ('S1', '金卡', '1001', 0), "
                             "('D3', '折扣卡', '1003', 0)"));
    // The lookup cases turn on KST (2 for the lost card) and on KZ with ZCARDNO, which tie 004 and
    // 006 to 001. CARDPWD is not set here; tests that depend on a stored password write it
    // afterwards with an UPDATE.
    shop.exec(QStringLiteral(
        "INSERT INTO BASE_KH (BM, NAME, CARDNO, ICNO, HYCARD, KST, KZ, ZCARDNO, KYE) VALUES "
        "('K100', '张三', '001', 'IC9', 'S1', 1, 0, NULL, 100), "
        "('K101', '李四', '002', NULL, 'S1', 2, 0, NULL, 0), "
        "('K102', '王五', '003', NULL, 'X9', 1, 0, NULL, 0), "
        "('K103', '张三附', '004', NULL, 'S1', 1, 1, '001', 0), "
        "('K104', '赵六', '005', NULL, 'D3', 1, 0, NULL, 0), "
        "('K105', '张三附二', '006', NULL, 'S1', 1, 1, '001', 0)"));
}

// Returns the raw QVariant because SQL NULL and empty text mean different things here: with an
// empty old password typed, NULL lets the change through and stored empty text refuses it.
QVariant storedOf(TestShop &shop, const QString &cardNo)
{
    return shop.scalar(QStringLiteral("SELECT CARDPWD FROM BASE_KH WHERE CARDNO = ?"), {cardNo});
}

// A stored value as text, NULL marked.
QString textOf(const QVariant &v)
{
    // A null QString compares equal to an empty one, so without the marker a NULL turned into
    // empty text would go unnoticed.
    return v.isNull() ? QStringLiteral("<NULL>") : v.toString();
}

// Asks the production check instead of comparing text, because after a change the column may hold
// a digest or NULL. For a removed password the typed text is empty, which matches NULL but not
// stored empty text.
bool opens(TestShop &shop, const QString &cardNo, const QString &typed)
{
    return OldPasswordMatches(storedOf(shop, cardNo), typed);
}

// Takes the row with the highest ID. The tests expect an empty string while nothing has been
// logged, which is how they prove that a refused action left no entry.
QString lastLog(TestShop &shop)
{
    return shop.scalar(QStringLiteral("SELECT OPT_TXT FROM BASE_LOG ORDER BY ID DESC LIMIT 1")).toString();
}
} // namespace

// Each test builds its own TestShop and fills it anew, so a password written by one data row
// cannot leak into the next. QtTest calls a slot ending in _data first and then runs the slot of
// the same name once per row.
class TestCardPassword : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lookup_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found"); // card number, empty for none
        QTest::newRow("card number") << "001" << "001";
        QTest::newRow("inner number") << "IC9" << "001";
        // Spaces at both ends and the quote inside go, which leaves 001. The lookup itself is
        // handed text already cleaned.
        QTest::newRow("spaces and quotes removed") << " 0'01 " << "001";
        QTest::newRow("lost card") << "002" << "";
        QTest::newRow("type missing") << "003" << "";
        QTest::newRow("affiliated card") << "004" << "";
        // Five of the six cards have no inner number, so an empty entry must not be taken as
        // matching those NULLs.
        QTest::newRow("empty") << "" << "";
    }
    void lookup()
    {
        QFETCH(QString, typed);
        QFETCH(QString, found);
        TestShop shop;
        addCards(shop);
        const auto card = FindActiveCard(shop.db(), CleanCardText(typed));
        // No card found is turned into an empty string, so hits and misses share one comparison.
        QCOMPARE(card ? card->cardNo : QString(), found);
    }

    void change_data()
    {
        // The "#" prefix exists only in this table: "#654" is replaced by the digest of 654 before
        // it reaches the database, while "654" is stored as it stands.
        QTest::addColumn<QVariant>("stored"); // CARDPWD before; "#x" the digest of x
        QTest::addColumn<QString>("oldPwd");
        QTest::addColumn<QString>("newPwd");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("message");
        const QVariant none; // NULL
        QTest::newRow("no password, empty old") << none << "" << "123" << "123" << ChangedText;
        QTest::newRow("no password, old typed") << none << "1" << "123" << "123" << WrongOldText;
        // QString("") is empty but not null, so it is stored as text and not as NULL. An empty old
        // password does not match it, unlike in the first row.
        QTest::newRow("empty text is not no password") << QVariant(QString("")) << "" << "123" << "123" << WrongOldText;
        QTest::newRow("digest matches") << QVariant("#654") << "654" << "123" << "123" << ChangedText;
        QTest::newRow("digest, wrong old") << QVariant("#654") << "655" << "123" << "123" << WrongOldText;
        QTest::newRow("digest, empty old") << QVariant("#654") << "" << "123" << "123" << WrongOldText;
        // A stored value that is no digest is compared as plain text. The change then replaces it,
        // since a successful run must leave a digest behind.
        QTest::newRow("plain stored matches") << QVariant("654") << "654" << "123" << "123" << ChangedText;
        // The old password is right here, so the differing confirmation is the sole reason for the
        // refusal.
        QTest::newRow("confirmation differs") << QVariant("#654") << "654" << "123" << "124" << MismatchText;
        QTest::newRow("new empty removes it") << QVariant("#654") << "654" << "" << "" << ChangedText;
    }
    void change()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, oldPwd);
        QFETCH(QString, newPwd);
        QFETCH(QString, confirm);
        QFETCH(QString, message);
        TestShop shop;
        addCards(shop);
        QVariant before = stored;
        // mid(1) drops the marker, so "#654" becomes Digest("654"). NULL, empty and plain values
        // pass through unchanged.
        if (stored.toString().startsWith(QLatin1Char('#'))) before = Passwords::Digest(stored.toString().mid(1));
        // Card 005 gets the same value as 001, so a change that matched on the old password
        // instead of the card would show up there. Card 006 is left out and has to receive the new
        // password regardless of what it held before.
        shop.exec(QStringLiteral("UPDATE BASE_KH SET CARDPWD = ? WHERE CARDNO IN ('001', '004', '005')"), {before});

        const Outcome out = ChangePassword(shop.dm, QStringLiteral("001"), oldPwd, newPwd, confirm);
        QCOMPARE(out.message, message);
        QCOMPARE(out.ok, message == ChangedText);
        // The main card and both affiliated cards take the new password; other cards keep theirs.
        for (const QString &card : {QStringLiteral("001"), QStringLiteral("004"), QStringLiteral("006")}) {
            // After success each of the three cards must open with the new password, and a
            // non-empty one must be stored as a digest. An empty new password removes the stored
            // one, so there is no digest to test.
            if (out.ok) {
                QVERIFY(opens(shop, card, newPwd));
                if (!newPwd.isEmpty()) QVERIFY(Passwords::IsDigest(storedOf(shop, card).toString()));
            } else if (card == QLatin1String("001")) {
                // After a refusal the stored value must be identical, not merely still usable: a
                // plain 654 turned into its digest would fail here.
                QCOMPARE(textOf(storedOf(shop, card)), textOf(before));
            }
        }
        QCOMPARE(textOf(storedOf(shop, QStringLiteral("005"))), textOf(before));
        QCOMPARE(lastLog(shop), out.ok ? QStringLiteral("会员卡密码修改成功,卡号：001") : QString());
    }

    void clearKeepsAffiliated()
    {
        TestShop shop;
        addCards(shop);
        const QString digest = Passwords::Digest(QStringLiteral("654"));
        // There is no WHERE, so all six cards start with the same digest. Clearing then has to
        // empty 001 alone, in contrast to a change, which also carries over to the affiliated
        // cards 004 and 006.
        shop.exec(QStringLiteral("UPDATE BASE_KH SET CARDPWD = ?"), {digest});
        QVERIFY(ClearPassword(shop.dm, QStringLiteral("001")));
        QVERIFY(storedOf(shop, QStringLiteral("001")).isNull());
        QCOMPARE(storedOf(shop, QStringLiteral("004")).toString(), digest);
        QCOMPARE(storedOf(shop, QStringLiteral("005")).toString(), digest);
        QCOMPARE(lastLog(shop), QStringLiteral("会员卡密码清除成功,卡号：001"));
    }

    // A card lost after the lookup keeps its password: change and clearing
    // read it again and refuse.
    void lostCardKeepsItsPassword()
    {
        TestShop shop;
        addCards(shop);
        const QString digest = Passwords::Digest(QStringLiteral("654"));
        // The old password typed below fits this digest and the confirmation agrees, so the card's
        // lost state is what must cause the refusal.
        shop.exec(QStringLiteral("UPDATE BASE_KH SET CARDPWD = ? WHERE CARDNO = '002'"), {digest});
        const Outcome out = ChangePassword(shop.dm, QStringLiteral("002"), QStringLiteral("654"), QStringLiteral("1"),
                                           QStringLiteral("1"));
        QVERIFY(!out.ok);
        QCOMPARE(out.message, CardGoneText);
        QVERIFY(!ClearPassword(shop.dm, QStringLiteral("002")));
        QCOMPARE(storedOf(shop, QStringLiteral("002")).toString(), digest);
        QCOMPARE(lastLog(shop), QString());
    }

    void batch_data()
    {
        QTest::addColumn<bool>("authorised");
        // The answers are used in the order the questions appear, and the last column is the
        // number of questions that must have been shown.
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("done");
        QTest::addColumn<int>("questions");
        QTest::newRow("both confirmed") << true << QList<bool>{true, true} << "888" << true << 2;
        QTest::newRow("empty password clears all") << true << QList<bool>{true, true} << "" << true << 2;
        // A cancelled authorisation shows no question at all, so it has to come before both
        // confirmations.
        QTest::newRow("prompt cancelled") << false << QList<bool>{} << "888" << false << 0;
        QTest::newRow("first question cancelled") << true << QList<bool>{false} << "888" << false << 1;
        QTest::newRow("second question cancelled") << true << QList<bool>{true, false} << "888" << false << 2;
    }
    void batch()
    {
        QFETCH(bool, authorised);
        QFETCH(QList<bool>, answers);
        QFETCH(QString, password);
        QFETCH(bool, done);
        QFETCH(int, questions);
        TestShop shop;
        addCards(shop);
        // Plain "1" is the starting value on all cards. It differs from both batch passwords, so
        // an untouched card and a changed one cannot be confused.
        shop.exec(QStringLiteral("UPDATE BASE_KH SET CARDPWD = '1'"));
        ScriptedMsg msg;
        for (bool a : answers) msg.answer(a);
        // RunBatch gets the authorisation as a callback, so the test can supply the result without
        // opening a prompt.
        QCOMPARE(RunBatch(shop.dm, password, [&] { return authorised; }), done);
        QCOMPARE(int(msg.shown.size()), questions);
        if (questions > 0) QCOMPARE(msg.shown[0].text, BatchQuestion);
        if (questions > 1) QCOMPARE(msg.shown[1].text, BatchAgainQuestion);
        // The same check serves three stored forms: a password set to 888, a password removed by
        // the empty entry, and the untouched plain "1" after a cancel.
        const QString expected = done ? password : QStringLiteral("1");
        const int rows = shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_KH")).toInt();
        QSqlQuery q = Db::Exec(shop.db(), QStringLiteral("SELECT CARDPWD FROM BASE_KH"));
        int checked = 0;
        while (q.next()) {
            QVERIFY(OldPasswordMatches(q.value(0), expected));
            ++checked;
        }
        // The rows are counted by a separate query, so a loop that ended early or read nothing
        // cannot pass.
        QCOMPARE(checked, rows);
        QCOMPARE(lastLog(shop), done ? QStringLiteral("批量设置密码") : QString());
    }

    // The query window shows only stored-value and count cards.
    void balanceWindowRefusesOtherKinds_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shownName");
        QTest::newRow("stored value") << "001" << "" << "张三";
        // Card 005 has type D3 of kind 1003, which this window refuses even though the card itself
        // is active.
        QTest::newRow("discount card") << "005" << KindRefusedText << "";
        QTest::newRow("unknown") << "999" << NoSuchMemberText << "";
    }
    void balanceWindowRefusesOtherKinds()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, shownName);
        TestShop shop;
        addCards(shop);
        shop.exec(QStringLiteral("INSERT INTO BASE_FW (BM, NAME) VALUES ('100', '洗发')"));
        // One remaining count for member K100, the holder of 001. It accounts for the single row
        // expected in the count list when the card is accepted.
        shop.exec(QStringLiteral("INSERT INTO BASE_KH_JC (BM, JCXM, YC, JG) VALUES ('K100', '100', 4, 20)"));
        ScriptedMsg msg;
        // Declared last, so the window is destroyed before the message script and the shop whose
        // data it shows.
        TForm_HY_CXYE window;
        window.cardField()->setText(typed);
        window.lookup();
        QCOMPARE(msg.last(), message);
        QCOMPARE(window.shownName(), shownName);
        QCOMPARE(window.countModel()->rowCount(), shownName.isEmpty() ? 0 : 1);
        // The field is emptied after a refusal as well as after a hit, ready for the next card.
        QVERIFY(window.cardField()->text().isEmpty());
    }
};

SALON_TEST_MAIN(TestCardPassword)
#include "tst_card_password.moc"
