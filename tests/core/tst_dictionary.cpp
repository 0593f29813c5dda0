// The data dictionary, the departments and the shop information.
#include "core/Dictionary.h"
#include "core/ListModel.h"
#include "core/forms/ListGrid.h"
#include "core/forms/Unit_Base.h"
#include "core/forms/Unit_Base_BM.h"
#include "core/forms/Unit_Dict.h"
#include "support/TestShop.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

namespace {
// Counts every row stored for the kind, including hidden ones named "-", so the result can be
// larger than the row count of a list model over the same kind.
int count(TestShop &shop, int dlb)
{
    return shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_DICT WHERE DLB = ?"), {dlb}).toInt();
}
} // namespace

// Tests that need data build their own TestShop, so no row carries over from one to the next. List
// edits follow one path: append opens a row with a proposed code, setValue fills it, and post runs
// the checks and then writes. Results are read back with SQL as well as from the model, which
// tells a stored row from one that is merely on screen. The windows take no database argument, so
// the shop has to be built before them.
class TestDictionary : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void kinds_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("hair");
        QTest::addColumn<bool>("health");
        QTest::newRow("none") << "" << 26 << true << true;
        QTest::newRow("hair") << "6137205.4" << 12 << true << false;
        // A variant removes kinds from the full 26. Here 20 remain: kind 35 is gone and kind 111
        // is kept, the reverse of the hair row.
        QTest::newRow("beauty") << "718034.6" << 20 << false << true;
        QTest::newRow("nails") << "QW715034.2" << 6 << false << false;
    }
    void kinds()
    {
        QFETCH(QString, variant);
        QFETCH(int, count);
        QFETCH(bool, hair);
        QFETCH(bool, health);
        const auto kinds = Dictionary::KindsFor(variant);
        // Must stay ahead of the name checks: a failed QCOMPARE leaves the function, so first() is
        // not reached on an empty list.
        QCOMPARE(kinds.size(), count);
        QCOMPARE(kinds.first().name, QStringLiteral("计量单位"));
        // Index 4 holds the same kind in all four variants, so filtering must not shift the kinds
        // at the start.
        QCOMPARE(kinds.value(4).name, QStringLiteral("备忘录事件"));
        auto has = [&](int dlb) {
            return std::any_of(kinds.begin(), kinds.end(), [&](const Dictionary::Kind &k) { return k.dlb == dlb; });
        };
        QCOMPARE(has(35), hair);
        QCOMPARE(has(111), health);
    }

    void codesCountHiddenRows()
    {
        TestShop shop;
        ScriptedMsg msg;
        ListModel model(shop.db(), QStringLiteral("BASE_DICT"));
        Dictionary::SetupKindList(model, 3);
        const int first = model.append();
        QCOMPARE(model.value(first, QStringLiteral("BM")).toString(), QStringLiteral("1000"));
        model.setValue(first, QStringLiteral("NAME"), QStringLiteral("瓶"));
        const int second = model.append(); // posts (writes) the first
        QCOMPARE(model.value(second, QStringLiteral("BM")).toString(), QStringLiteral("1001"));
        // Drops the second row, which has a code but was not posted, so one stored row remains.
        model.cancel();
        QCOMPARE(count(shop, 3), 1);
        // A hidden entry is not shown but its code counts.
        shop.exec(QStringLiteral("INSERT INTO BASE_DICT (DLB, BM, NAME) VALUES (3, '1005', '-')"));
        // The hidden row was inserted past the model with plain SQL, so the list has to be read
        // again before its rows are counted.
        Dictionary::Load(model, 3);
        QCOMPARE(model.rowCount(), 1);
        // The next code is the highest stored code plus one: 1005 gives 1006, and the gap from
        // 1002 to 1004 is not filled.
        QCOMPARE(Dictionary::NextCode(shop.db(), 3), QStringLiteral("1006"));
        // Codes are numbered per kind. Kind 300 has no rows, so it starts at 1000 whatever kind 3
        // holds.
        QCOMPARE(Dictionary::NextCode(shop.db(), 300), QStringLiteral("1000"));
    }

    void checks_data()
    {
        QTest::addColumn<int>("dlb");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty code") << 3 << "" << "盒" << "编码为空,请录入编码。";
        QTest::newRow("empty name") << 3 << "1009" << "" << "名称为空,请录入名称。";
        QTest::newRow("code taken") << 3 << "1000" << "盒" << "编码重复,请重新录入编码。";
        QTest::newRow("name taken in the kind") << 3 << "1009" << "瓶" << "名称重复,请重新录入名称。";
        // An empty message stands for a successful post. Names are unique within a kind, so one
        // used in kind 3 is free in kind 11.
        QTest::newRow("name of another kind") << 11 << "1009" << "瓶" << "";
        QTest::newRow("name of a hidden entry") << 3 << "1009" << "-" << "名称重复,请重新录入名称。";
    }
    void checks()
    {
        QFETCH(int, dlb);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        TestShop shop;
        ScriptedMsg msg;
        shop.exec(QStringLiteral("INSERT INTO BASE_DICT (DLB, BM, NAME) VALUES (3, '1000', '瓶'), (3, '1001', '-')"));
        ListModel model(shop.db(), QStringLiteral("BASE_DICT"));
        Dictionary::SetupKindList(model, dlb);
        // Taken before append because the kinds start differently: kind 3 has two seeded rows and
        // stays at 2 when refused, while kind 11 goes from 0 to 1.
        const int before = count(shop, dlb);
        const int r = model.append();
        // Overwrites the code that append proposed, so the empty and duplicate codes really reach
        // the check in post.
        model.setValue(r, QStringLiteral("BM"), code);
        model.setValue(r, QStringLiteral("NAME"), name);
        QCOMPARE(model.post(), message.isEmpty());
        QCOMPARE(msg.last(), message);
        QCOMPARE(count(shop, dlb), before + (message.isEmpty() ? 1 : 0));
        if (message.isEmpty())
            QCOMPARE(shop.scalar(QStringLiteral("SELECT DLB FROM BASE_DICT WHERE NAME = ? AND DLB = ?"), {name, dlb}).toInt(), dlb);
    }

    void departments_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty name") << "1001" << "" << "部门名称为空。";
        QTest::newRow("code taken") << "1000" << "前台" << "编码重复,请重新录入编码。";
        // Departments differ from the dictionary kinds here: two may share a name as long as their
        // codes differ.
        QTest::newRow("same name allowed") << "1001" << "美发部" << "";
    }
    void departments()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        TestShop shop;
        ScriptedMsg msg;
        // Departments are stored in BASE_DICT as kind 12. The seeded 1000 makes 1001 the next
        // proposed code.
        shop.exec(QStringLiteral("INSERT INTO BASE_DICT (DLB, BM, NAME) VALUES (12, '1000', '美发部')"));
        TForm_Base_BM window;
        QCOMPARE(window.model()->footerText(1), QStringLiteral("合计"));
        const int r = window.model()->append();
        QCOMPARE(window.model()->value(r, QStringLiteral("BM")).toString(), QStringLiteral("1001"));
        window.model()->setValue(r, QStringLiteral("BM"), code);
        window.model()->setValue(r, QStringLiteral("NAME"), name);
        QCOMPARE(window.model()->post(), message.isEmpty());
        QCOMPARE(msg.last(), message);
        QCOMPARE(count(shop, 12), message.isEmpty() ? 2 : 1);
    }

    void departmentSavedByDoubleClick()
    {
        TestShop shop;
        ScriptedMsg msg;
        TForm_Base_BM window;
        const int r = window.model()->append();
        window.model()->setValue(r, QStringLiteral("NAME"), QStringLiteral("前台"));
        // Emits the view's signal directly, so the test depends on the connected slot and not on
        // mouse positions.
        Q_EMIT window.grid()->view()->doubleClicked(window.model()->index(r, 1));
        QCOMPARE(count(shop, 12), 1);
        // -1 means that no row is being edited, so the double click posted the row and also ended
        // the edit.
        QCOMPARE(window.model()->editingRow(), -1);
    }

    void switchingKindPostsTheRowFirst()
    {
        TestShop shop;
        ScriptedMsg msg;
        TForm_DICT window;
        QCOMPARE(window.kindList()->count(), 26);
        const int r = window.model()->append();
        window.model()->setValue(r, QStringLiteral("NAME"), QString());
        // The empty name makes the post fail, and chooseKind then reports false and keeps the old
        // kind.
        QVERIFY(!window.chooseKind(1));
        QCOMPARE(msg.last(), QStringLiteral("名称为空,请录入名称。"));
        // The selection must stay on the old kind, or the list would point at one kind while the
        // grid still held another's unsaved row.
        QCOMPARE(window.kindList()->currentRow(), 0);
        window.model()->setValue(r, QStringLiteral("NAME"), QStringLiteral("支"));
        window.kindList()->setCurrentRow(1); // as the user clicks "职业"
        QCOMPARE(window.model()->rowCount(), 0);
        // The row is stored under kind 3, the one shown when it was typed, although the list has
        // already moved on.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT NAME FROM BASE_DICT WHERE DLB = 3")).toString(), QStringLiteral("支"));
    }

    void shopInformationIsReadOnly()
    {
        TestShop shop;
        // Runs before the window is built so that its fields can show these values. An UPDATE adds
        // no row, so the test relies on the shop already having one.
        shop.exec(QStringLiteral("UPDATE BASE_REG SET NAME = '丽人美发', DEMAIL = 'a@b.cn'"));
        TForm_Base_DW window;
        // Widgets are looked up by object name, so renaming one in the form breaks this test.
        auto *name = window.findChild<QLineEdit *>(QStringLiteral("Ed_NAME"));
        QCOMPARE(name->text(), QStringLiteral("丽人美发"));
        QCOMPARE(window.findChild<QLineEdit *>(QStringLiteral("Ed_DEMAIL"))->text(), QStringLiteral("a@b.cn"));
        QVERIFY(!name->isEnabled());
        QVERIFY(!window.findChild<QPushButton *>(QStringLiteral("Btn_OK"))->isEnabled());
    }
};

// The include after this line brings in the meta-object code, needed because the Q_OBJECT class is
// declared in a .cpp file.
SALON_TEST_MAIN(TestDictionary)
#include "tst_dictionary.moc"
