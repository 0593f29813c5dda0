// The member search dialog by mode and its results, the member list's search
// panel, and the password change window's state after a lookup.
#include "core/ListModel.h"
#include "members/forms/CardQueryFrame.h"
#include "members/forms/Unit_KH_Find.h"
#include "members/forms/Unit_KH_WH.h"
#include "members/forms/Unit_ZRB_CPWD.h"
#include "support/TestShop.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace {
// 001 张三 (opened), 002 李四 (not opened), 003 an affiliated card of 001.
void addMembers(TestShop &shop)
{
    shop.exec(QStringLiteral("INSERT INTO BASE_CARD (BM, NAME, LB, VM) VALUES ('S1', '金卡', '1001', 0)"));
    // The ID is left to the database, so a test that needs one has to read it back. CARDPWD is
    // NULL for all three members, so no password stands between a lookup and its result.
    shop.exec(QStringLiteral(
        "INSERT INTO BASE_KH (BM, NAME, FPY, SEX, TEL, CARDNO, HYCARD, KST, KZ, ZCARDNO, CARDPWD) VALUES "
        "('K100', '张三', 'ZS', '1001', '13800001111', '001', 'S1', 1, 0, NULL, NULL), "
        "('K101', '李四', 'LS', '1002', '13900002222', '002', 'S1', 0, 0, NULL, NULL), "
        "('K102', '张三附', 'ZSF', '1001', '13700004444', '003', 'S1', 1, 1, '001', NULL)"));
}
} // namespace

// The windows are given no connection when they are created, so each test makes its shop first and
// lets it outlive them.
class TestMemberWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void findModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("findSql");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("panelShown");
        QTest::addColumn<bool>("itemEnabled");
        // Two of the three members are main cards; 003 is affiliated and left out.
        QTest::newRow("main cards") << 0 << "" << 2 << true << true;
        // Only 002 is not opened. The search panel stays, but the item to search by is fixed in
        // this mode.
        QTest::newRow("not opened") << 1 << "" << 1 << true << false;
        // The caller's own statement decides the rows: KZ = 1 finds the affiliated 003, which the
        // other modes leave out. The panel is hidden because there is nothing to search by.
        QTest::newRow("caller query")
            << 2 << "SELECT ID, CARDNO, BM, NAME, TEL, SEX FROM BASE_KH WHERE KZ = 1" << 1 << false << true;
    }
    void findModes()
    {
        QFETCH(int, mode);
        QFETCH(QString, findSql);
        QFETCH(int, rows);
        QFETCH(bool, panelShown);
        QFETCH(bool, itemEnabled);
        TestShop shop;
        addMembers(shop);
        TForm_KH_Find dialog;
        // Both values are set by property name and before show(), as the rows are expected to be
        // there right after it. A misspelt name would not fail: Qt would add a dynamic property
        // and the dialog would keep its default mode.
        dialog.setProperty("FindMode", mode);
        dialog.setProperty("FindSQL", findSql);
        dialog.show();
        QCOMPARE(dialog.model()->rowCount(), rows);
        // isVisible() is true only inside a shown window, which is why the dialog is shown here.
        QCOMPARE(dialog.searchPanel()->isVisible(), panelShown);
        QCOMPARE(dialog.itemBox()->isEnabled(), itemEnabled);
    }

    void findChoosesRow()
    {
        TestShop shop;
        addMembers(shop);
        TForm_KH_Find dialog;
        dialog.show();
        dialog.valueField()->setText(QStringLiteral("李"));
        // Index 2 is the name, the only column in which 李 can be found.
        dialog.itemBox()->setCurrentIndex(2);
        dialog.search();
        QCOMPARE(dialog.model()->rowCount(), 1);
        // The test selects no row itself, so choose() has to take the one the search left in the
        // list.
        QVERIFY(dialog.choose());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.property("FoundCode").toString(), QStringLiteral("K101"));
        QCOMPARE(dialog.property("FoundCardNo").toString(), QStringLiteral("002"));
        QCOMPARE(dialog.property("FoundSex").toString(), QStringLiteral("1002"));
        // Compared with the table rather than a fixed number, since the database gave out the ID.
        QCOMPARE(dialog.property("FoundID"), shop.scalar(QStringLiteral("SELECT ID FROM BASE_KH WHERE BM = 'K101'")));

        // Nothing listed: nothing chosen, the results stay empty.
        TForm_KH_Find empty;
        empty.show();
        empty.valueField()->setText(QStringLiteral("无此人"));
        // search() is not called here: the list must follow the text as soon as it changes.
        QCOMPARE(empty.model()->rowCount(), 0);
        QVERIFY(!empty.choose());
        // A failed choice leaves FoundID an invalid QVariant, not 0, so a caller can tell that
        // nothing was chosen.
        QVERIFY(empty.FoundCode.isEmpty() && !empty.FoundID.isValid());
    }

    void listQuery_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("rows");
        // A refused query gives a message and leaves the list as it was, with all three members.
        QTest::newRow("empty value") << 0 << "" << "项目为空" << 3;
        QTest::newRow("no type chosen") << 3 << "" << "项目为空" << 3;
        // 张三 also matches 张三附, the affiliated card, hence two rows.
        QTest::newRow("name, affiliated included") << 1 << "张三" << "" << 2;
        // The value is the name shown in the box; all three members hold that type.
        QTest::newRow("card type") << 3 << "金卡" << "" << 3;
    }
    void listQuery()
    {
        QFETCH(int, item);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(int, rows);
        TestShop shop;
        addMembers(shop);
        ScriptedMsg msg;
        TForm_KH_WH window;
        window.show();
        QCOMPARE(window.model()->rowCount(), 3);
        window.itemBox()->setCurrentIndex(item);
        // isVisibleTo() asks whether the box would show if the panel did, so the answer does not
        // depend on the panel being open. The type box replaces typed text only for item 3.
        QCOMPARE(window.typeBox()->isVisibleTo(window.searchPanel()), item == 3);
        // For the row without a type findText() finds no entry and gives -1, and
        // setCurrentIndex(-1) clears the choice.
        if (item == 3) window.typeBox()->setCurrentIndex(window.typeBox()->findText(value));
        else window.valueField()->setText(value);
        window.query();
        QCOMPARE(msg.last(), message);
        QCOMPARE(window.model()->rowCount(), rows);
        // Leaving the query must bring back the whole list, which shows best after the name row,
        // where two of three members were left.
        window.leaveQuery();
        QCOMPARE(window.model()->rowCount(), 3);
    }

    void changeWindowFollowsLookup()
    {
        TestShop shop;
        addMembers(shop);
        ScriptedMsg msg;
        TForm_HY_CPWD window;
        window.show();
        // Typed before any member is found. The lookup must clear it, or a password meant for one
        // member could be given to the next.
        window.newField()->setText(QStringLiteral("1"));
        window.frame()->cardField()->setText(QStringLiteral("001"));
        // The Return key in the card field starts the lookup, as a card reader or a user would;
        // nothing else is called.
        QTest::keyClick(window.frame()->cardField(), Qt::Key_Return);
        QVERIFY(window.changeButton()->isEnabled());
        QVERIFY(window.newField()->text().isEmpty());
        QVERIFY(window.frame()->cardField()->text().isEmpty());

        // Follows a successful lookup on purpose: the button is enabled at this point, and the
        // failed one must take that back so that no change is made for the member found before. A
        // card that is not opened gets the same message as an unknown one.
        window.frame()->cardField()->setText(QStringLiteral("002")); // not opened
        QTest::keyClick(window.frame()->cardField(), Qt::Key_Return);
        QCOMPARE(msg.last(), QStringLiteral("此会员并不存在"));
        QVERIFY(!window.changeButton()->isEnabled());
    }
};

SALON_TEST_MAIN(TestMemberWindows)
#include "tst_member_windows.moc"
