// Finding members: the search dialog's statement by mode and item, the
// member list's statement and its counts.
#include "core/ListModel.h"
#include "members/MemberSearch.h"
#include "support/TestShop.h"

using namespace MemberSearch;

namespace {
// Cards, ordered here by card number: 001 张三 (opened), 002 李四 (not
// opened), 003 王五 with short code "AZS" (opened), 004 an affiliated card of
// 001, 0_5 a card number with a LIKE wildcard in it. 001 has two count rows
// (one with no count), 002 none.
void addMembers(TestShop &shop)
{
    shop.exec(QStringLiteral("INSERT INTO BASE_CARD (BM, NAME, LB, VM) VALUES ('S1', '金卡', '1001', 0), "
                             "('C2', '次卡', '1002', 0)"));
    // KST 0 marks 002 as not opened, and KZ 1 with a ZCARDNO marks 004 as affiliated. In order of
    // card number 0_5 comes last, because the underscore sorts after the digits.
    shop.exec(QStringLiteral(
        "INSERT INTO BASE_KH (BM, NAME, FPY, TEL, CARDNO, HYCARD, KST, KZ, ZCARDNO) VALUES "
        "('K100', '张三', 'ZS', '13800001111', '001', 'S1', 1, 0, NULL), "
        "('K101', '李四', 'LS', '13900002222', '002', 'C2', 0, 0, NULL), "
        "('K102', '王五', 'AZS', '13800003333', '003', 'C2', 1, 0, NULL), "
        "('K103', '张三附', 'ZSF', '13700004444', '004', 'S1', 1, 1, '001'), "
        "('K104', '赵六', 'ZL', '13600005555', '0_5', 'S1', 1, 0, NULL)"));
    shop.exec(QStringLiteral("INSERT INTO BASE_KH_JC (BM, JCXM, YC) VALUES ('K100', '100', 3), ('K100', '101', NULL)"));
}

// Runs a statement with its bound values and returns the card numbers in the order the database
// gives them, so the tests check the sorting as well as the filter. Both the search and the list
// statements come as such a pair.
QStringList cardsOf(TestShop &shop, const std::pair<QString, QVariantList> &statement)
{
    QStringList cards;
    QSqlQuery q = Db::Exec(shop.db(), statement.first, statement.second);
    while (q.next()) cards << q.value(QStringLiteral("CARDNO")).toString();
    return cards;
}
} // namespace

class TestMemberSearch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void find_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("cards");
        // An empty value sets no condition on the item, so the mode alone decides: 004 is left out
        // as affiliated, and 002 is listed although it is not opened.
        QTest::newRow("all main cards, no affiliated") << 0 << int(FindTel) << "" << "001,002,003,0_5";
        QTest::newRow("not opened only") << 1 << int(FindShortCode) << "" << "002";
        // The mode and the value apply together: 002 is the only card not opened, and its short
        // code LS does not start with Z.
        QTest::newRow("not opened with short code") << 1 << int(FindShortCode) << "z" << "";
        // Typed in lower case, "zs" finds ZS. AZS contains it but does not start with it, and ZSF
        // belongs to the affiliated card 004.
        QTest::newRow("short code from its start") << 0 << int(FindShortCode) << "zs" << "001";
        // Each of the main cards has 0000 in the middle of its number, so this finds them all only
        // if the match may begin anywhere.
        QTest::newRow("phone anywhere") << 0 << int(FindTel) << "0000" << "001,002,003,0_5";
        QTest::newRow("phone part") << 0 << int(FindTel) << "3333" << "003";
        QTest::newRow("name anywhere") << 0 << int(FindName) << "三" << "001";
        QTest::newRow("card number anywhere") << 0 << int(FindCardNo) << "03" << "003";
        // Unescaped, the underscore would match any character and list every main card.
        QTest::newRow("wildcard typed is literal") << 0 << int(FindCardNo) << "_" << "0_5";
        // Unescaped, the percent sign would match every name; no name contains one, so nothing may
        // be found.
        QTest::newRow("percent typed is literal") << 0 << int(FindName) << "%" << "";
        // Mode 2 given to this function behaves like mode 0: 张三 is found and the affiliated 张三附 is
        // not.
        QTest::newRow("caller mode searches main cards") << 2 << int(FindName) << "张" << "001";
    }
    void find()
    {
        QFETCH(int, mode);
        QFETCH(int, item);
        QFETCH(QString, value);
        QFETCH(QString, cards);
        TestShop shop;
        addMembers(shop);
        QCOMPARE(cardsOf(shop, FindStatement(mode, item, value)).join(QLatin1Char(',')), cards);
    }

    void foundRow()
    {
        TestShop shop;
        addMembers(shop);
        ListModel model(shop.db(), QStringLiteral("BASE_KH"));
        // The columns are set up before the query is given to the model; the display texts checked
        // below depend on them.
        SetupFindList(model);
        const auto [sql, values] = FindStatement(AllMainCards, FindCardNo, QStringLiteral("002"));
        model.setQuery(sql, values);
        // Checked before row(0) is read, so a failed search stops here.
        QCOMPARE(model.rowCount(), 1);
        const Found f = FoundOf(model.row(0));
        QCOMPARE(f.cardNo, QStringLiteral("002"));
        QCOMPARE(f.code, QStringLiteral("K101"));
        QCOMPARE(f.name, QStringLiteral("李四"));
        QCOMPARE(f.tel, QStringLiteral("13900002222"));
        // The row holds the code C2 and the list shows the name of the card type. The column is
        // given by position, so a column inserted before it in SetupFindList shifts this check and
        // the next.
        QCOMPARE(model.displayText(0, 3), QStringLiteral("次卡"));
        // The stored KST of 002 is 0, and the list turns it into words.
        QCOMPARE(model.displayText(0, 5), QStringLiteral("未启用"));
    }

    void list_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<QString>("cards");
        // With an empty value there is no statement at all, unlike the search dialog, where an
        // empty value lists every main card.
        QTest::newRow("empty value") << int(ListTel) << "" << false << "";
        // Every phone number here starts with 1, so all five cards come back, 004 among them: the
        // list does not leave out affiliated cards.
        QTest::newRow("phone, affiliated included") << int(ListTel) << "1" << true << "001,002,003,004,0_5";
        QTest::newRow("name anywhere") << int(ListName) << "张三" << true << "001,004";
        QTest::newRow("card number anywhere") << int(ListCardNo) << "00" << true << "001,002,003,004";
        QTest::newRow("card type exactly") << int(ListCardType) << "C2" << true << "002,003";
        // The value is compared for equality. A statement is made and run, but no type is called
        // "C%"; taken as a pattern it would find 002 and 003.
        QTest::newRow("card type is no pattern") << int(ListCardType) << "C%" << true << "";
    }
    void list()
    {
        QFETCH(int, item);
        QFETCH(QString, value);
        QFETCH(bool, runs);
        QFETCH(QString, cards);
        TestShop shop;
        addMembers(shop);
        const auto statement = ListStatement(item, value);
        // Whether there is a statement is compared first, and the optional is opened only if it
        // holds one.
        QCOMPARE(statement.has_value(), runs);
        if (statement) QCOMPARE(cardsOf(shop, *statement).join(QLatin1Char(',')), cards);
    }

    void listCounts()
    {
        TestShop shop;
        addMembers(shop);
        ListModel model(shop.db(), QStringLiteral("BASE_KH"));
        SetupMemberList(model);
        // Without arguments the function gives the statement for the whole list directly, not as
        // an optional.
        const auto [sql, values] = ListStatement();
        model.setQuery(sql, values);
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(model.value(0, QStringLiteral("JCC")).toInt(), 3); // a count row without counts adds 0
        QVERIFY(model.value(1, QStringLiteral("JCC")).isNull());   // no count rows: empty
        // The column is looked up by its field name, so the check of the sum does not depend on
        // where the column stands.
        int countsColumn = -1;
        for (int c = 0; c < model.columns().size(); ++c)
            if (model.columns()[c].field == QLatin1String("JCC")) countsColumn = c;
        // 001 adds 3 and the members without count rows add nothing, so empty cells must not
        // disturb the sum.
        QCOMPARE(model.footerText(countsColumn).toDouble(), 3.0);
        // This footer counts the rows, affiliated card included.
        QCOMPARE(model.footerText(1), QStringLiteral("5"));
    }
};

SALON_TEST_MAIN(TestMemberSearch)
#include "tst_member_search.moc"
