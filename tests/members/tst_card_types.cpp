// Card types: codes, the panel's boxes and checks, storing a type with its
// preset counts, deleting, the per-item terms and their batch setting, and
// the thresholds of the automatic upgrade.
#include "members/CardTypeEditor.h"
#include "members/CardTypes.h"
#include "support/TestShop.h"

using namespace CardTypes;

namespace {
// Services 100 洗发 and 101 烫发; products 200 洗发水 (for sale) and 201
// 染膏 (consumable).
void addItems(TestShop &shop)
{
    // The services lie in different categories and the products share one, so a category filter
    // can single out 101.
    shop.exec(QStringLiteral("INSERT INTO BASE_FW (BM, NAME, FLB, FJG) VALUES ('100', '洗发', 'L100', 20), "
                             "('101', '烫发', 'L101', 200)"));
    // BXH 1 marks 201 as a consumable, which keeps it out of the list of products that can have
    // terms.
    shop.exec(QStringLiteral("INSERT INTO BASE_CP (BM, NAME, FLB, FJG, BXH) VALUES ('200', '洗发水', 'L200', 50, 0), "
                             "('201', '染膏', 'L200', 30, 1)"));
}

// Types S1 金卡 (stored value) and H2 次卡 (count card, disabled).
void addTypes(TestShop &shop)
{
    // XFXX is the spending threshold for the upgrade: 1000 for S1 and 0, meaning none, for H2.
    // KCST -1 disables H2, so a test that needs both types in the editor has to load with disabled
    // ones shown.
    shop.exec(QStringLiteral("INSERT INTO BASE_CARD (ID, BM, NAME, LB, VM, MZ, FWZK, CPZK, KCST, XFXX) VALUES "
                             "(1, 'S1', '金卡', '1001', 12, 1000, 0.8, 0.9, 0, 1000), "
                             "(2, 'H2', '次卡', '1002', 0, 500, 1, 1, -1, 0)"));
}

QString typeNames(TestShop &shop)
{
    // The order is fixed in the inner query, because GROUP_CONCAT by itself promises none.
    return shop.scalar(QStringLiteral("SELECT GROUP_CONCAT(NAME) FROM (SELECT NAME FROM BASE_CARD ORDER BY ID)")).toString();
}

// Reads one field from the top row down, so a comparison with the result checks the order as well
// as the content.
QStringList listed(ListModel &model, const QString &field)
{
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r) out << model.value(r, field).toString();
    return out;
}
} // namespace

// The tests work on the editor and the models directly, without a window. Each starts with a fresh
// TestShop, and those that can raise a message put a ScriptedMsg in place first, so that the text
// can be compared.
class TestCardTypes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void nextCode_data()
    {
        QTest::addColumn<QString>("rows"); // "ID:BM" pairs inserted
        QTest::addColumn<QString>("code");
        // The first type of an empty table gets the letter S; the later codes in these rows begin
        // with H.
        QTest::newRow("empty table") << "" << "S1";
        // The number comes from the highest ID plus one, here 1 + 1 = 2.
        QTest::newRow("after the first") << "1:S1" << "H2";
        // The highest ID is 7, so the code is H8. Counting the two rows instead would give H3.
        QTest::newRow("highest ID counts") << "1:S1,7:H7" << "H8";
        // The highest ID 3 suggests H4, but that code is held by the same row, so the number moves
        // on to 5.
        QTest::newRow("held code skipped") << "1:S1,2:H3,3:H4" << "H5";
        // The highest ID 2 suggests H3, which is taken, so the result is H4. The free H1 below is
        // not considered.
        QTest::newRow("held code stepped past") << "1:H2,2:H3" << "H4";
    }
    void nextCode()
    {
        QFETCH(QString, rows);
        QFETCH(QString, code);
        TestShop shop;
        // Empty parts are skipped, so the empty string inserts nothing and really tests the empty
        // table.
        for (const QString &pair : rows.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList p = pair.split(QLatin1Char(':'));
            shop.exec(QStringLiteral("INSERT INTO BASE_CARD (ID, BM, NAME) VALUES (?, ?, ?)"), {p[0].toInt(), p[1], p[1]});
        }
        QCOMPARE(NextCode(shop.db()), code);
    }

    void leaveRules_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<bool>("refused");
        // A discount is a factor on the price and 1 means full price, so an empty box falls back
        // to 1 and not to 0.
        QTest::newRow("discount empty") << "FWZK" << "" << "1" << false;
        // The text is judged as a number: "0.00" counts as zero and becomes 1 silently, like an
        // empty box.
        QTest::newRow("discount zero") << "CPZK" << "0.00" << "1" << false;
        QTest::newRow("discount kept") << "FWZK" << "0.85" << "0.85" << false;
        QTest::newRow("discount 1") << "CPZK" << "1" << "1" << false;
        // Above 1 is refused with a message, and the box is also put back to 1, so the wrong value
        // does not stay in the form.
        QTest::newRow("service discount above 1") << "FWZK" << "1.5" << "1" << true;
        QTest::newRow("product discount above 1") << "CPZK" << "1.01" << "1" << true;
        QTest::newRow("validity empty") << "VM" << " " << "0" << false;
        QTest::newRow("points empty") << "CKJF" << "" << "0" << false;
        QTest::newRow("points zero stays") << "FWJF" << "0" << "0" << false;
        // The upper limit of 1 belongs to the discounts; a points ratio may exceed it.
        QTest::newRow("points ratio above 1 stays") << "FWJF" << "1.5" << "1.5" << false;
    }
    void leaveRules()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(bool, refused);
        TestShop shop;
        ScriptedMsg msg;
        CardTypeEditor editor(shop.db());
        editor.load(false);
        editor.newType();
        editor.setText(field, typed);
        // leaveBox returns false for a refused value, so the caller can tell that from a silent
        // correction, which returns true.
        QCOMPARE(editor.leaveBox(field), !refused);
        // Box points at the text inside the form it is given, so the copy is held in a local
        // variable while it is read.
        TypeForm form = editor.form();
        QCOMPARE(*Box(form, field), kept);
        QCOMPARE(msg.last(), refused ? QStringLiteral("数据错误，请重新录入。") : QString());
    }

    // The factor is shown on a scale of ten: 0.85 gives 8.5 and 1 gives 10, without trailing
    // zeros. Text that is no number gives an empty result, not 0.
    void zhe_data()
    {
        QTest::addColumn<QString>("factor");
        QTest::addColumn<QString>("zhe");
        QTest::newRow("eight") << "0.8" << "8";
        QTest::newRow("eight and a half") << "0.85" << "8.5";
        QTest::newRow("full price") << "1" << "10";
        QTest::newRow("no number") << "x" << "";
    }
    void zhe()
    {
        QFETCH(QString, factor);
        QFETCH(QString, zhe);
        QCOMPARE(ZheText(factor), zhe);
    }

    void kindChange_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("presets");
        QTest::addColumn<bool>("depositPoints");
        QTest::addColumn<bool>("discounts");
        QTest::newRow("stored value") << "1001" << true << true << true;
        // A count card offers preset counts and points on deposits but no discounts. The discount
        // and points cards are the reverse on all three.
        QTest::newRow("count card") << "1002" << true << true << false;
        QTest::newRow("discount card") << "1003" << false << false << true;
        QTest::newRow("points card") << "1004" << false << false << true;
    }
    void kindChange()
    {
        QFETCH(QString, kind);
        QFETCH(bool, presets);
        QFETCH(bool, depositPoints);
        QFETCH(bool, discounts);
        TestShop shop;
        ScriptedMsg msg;
        CardTypeEditor editor(shop.db());
        editor.load(false);
        editor.newType();
        editor.setKind(QStringLiteral("1003")); // from another kind, so every kind is a change
        // Six boxes get a 5, so that a box the change of kind fails to reset is noticed.
        for (const char *f : {"VM", "MZ", "FWZK", "FWJF", "ZSJF", "CKJF"}) editor.setText(QLatin1String(f), QStringLiteral("5"));
        // Setting the kind already held would be no change. For 1003 the path is therefore 1003,
        // 1004, 1003, while 1001 goes directly from 1003 to 1001 and the second call repeats it.
        editor.setKind(kind == QLatin1String("1003") ? QStringLiteral("1004") : kind);
        editor.setKind(kind);
        QCOMPARE(editor.presetsEnabled(), presets);
        QCOMPARE(editor.fields().depositPoints, depositPoints);
        QCOMPARE(editor.fields().discounts, discounts);
        const TypeForm &f = editor.form();
        // Discounts go back to 1 and the other six boxes to 0. This also holds for a count card,
        // whose discounts are switched off but still have a value in the form.
        QCOMPARE(QStringList({f.VM, f.MZ, f.FWZK, f.CPZK, f.FWJF, f.CPJF, f.ZSJF, f.CKJF}),
                 QStringList({"0", "0", "1", "1", "0", "0", "0", "0"}));
        // addPreset returns a row number, or a negative value when the kind has no preset counts.
        // The rule is thus kept by the editor and not just by a disabled grid.
        QCOMPARE(editor.addPreset() >= 0, presets);
    }

    void typeChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("validity");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("discount"); // FWZK=...;CPZK=...
        // The limit is inclusive: 100 is stored and 101 is refused.
        QTest::newRow("validity 100") << "银卡" << "100" << "" << "";
        QTest::newRow("validity 101") << "银卡" << "101" << "有效期过大，应为 100 以内 。" << "";
        // The spaces around the name are ignored in the comparison, so they cannot be used to
        // store 金卡 twice.
        QTest::newRow("name of another type") << " 金卡 " << "0" << "会员卡名称重复,请重新录入名称。" << "";
        QTest::newRow("same name, other case") << "vip" << "0" << "会员卡名称重复,请重新录入名称。" << "";
        QTest::newRow("discounts 0.5 and 1") << "银卡" << "0" << "" << "FWZK=0.5;CPZK=1";
        // leaveBox is not called in this test, so save has to check the discounts itself. A box
        // still being typed in when save is pressed depends on that.
        QTest::newRow("service discount 1.5") << "银卡" << "0" << "数据错误，请重新录入。" << "FWZK=1.5";
        QTest::newRow("product discount 2") << "银卡" << "0" << "数据错误，请重新录入。" << "CPZK=2";
    }
    void typeChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, validity);
        QFETCH(QString, message);
        QFETCH(QString, discount);
        TestShop shop;
        ScriptedMsg msg;
        addTypes(shop);
        // A third type, so the table holds three rows before the save and four after a successful
        // one. Its capitals serve the row that types the name in lower case.
        shop.exec(QStringLiteral("INSERT INTO BASE_CARD (ID, BM, NAME, LB) VALUES (3, 'H3', 'VIP', '1003')"));
        CardTypeEditor editor(shop.db());
        editor.load(true);
        editor.newType();
        editor.setText(QStringLiteral("NAME"), name);
        editor.setText(QStringLiteral("VM"), validity);
        // Splits text such as FWZK=0.5;CPZK=1 into box and value; rows with an empty column leave
        // both discounts at their defaults.
        for (const QString &kv : discount.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            editor.setText(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
        QCOMPARE(editor.save(), message.isEmpty());
        QCOMPARE(msg.last(), message);
        // A refused save stays in editing, so the typed values are not lost and can be corrected.
        QCOMPARE(editor.editing(), !message.isEmpty());
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_CARD")).toInt(), message.isEmpty() ? 4 : 3);
    }

    void emptyNameAndOwnName()
    {
        TestShop shop;
        ScriptedMsg msg;
        addTypes(shop);
        CardTypeEditor editor(shop.db());
        // Disabled types are included because moving on needs a second row, and H2 is that row.
        editor.load(true);
        // "保存" and moving on each refuse an empty name with their own message.
        editor.setText(QStringLiteral("NAME"), QStringLiteral(" "));
        QVERIFY(!editor.save());
        QCOMPARE(msg.last(), QStringLiteral("卡名称不能为空"));
        QVERIFY(!editor.next());
        QCOMPARE(msg.last(), QStringLiteral("会员卡名称为空,请录入名称。"));
        // The refused step must also leave the selection where it was, or the unsaved edit would
        // belong to a row no longer shown.
        QCOMPARE(editor.currentRow(), 0);
        // A type keeps its own name.
        editor.setText(QStringLiteral("NAME"), QStringLiteral("金卡"));
        editor.setText(QStringLiteral("MZ"), QStringLiteral("2000"));
        // Moving on saves first: the face value 2000 is stored without a call to save. The
        // duplicate check must leave out the type's own row, or 金卡 would clash with itself.
        QVERIFY(editor.next());
        QCOMPARE(editor.currentRow(), 1);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT MZ FROM BASE_CARD WHERE BM = 'S1'")).toDouble(), 2000.0);
    }

    void newTypeStored()
    {
        TestShop shop;
        ScriptedMsg msg;
        addItems(shop);
        CardTypeEditor editor(shop.db());
        editor.load(false);
        // With no types in the table there is nothing to delete or save, and beginning a new type
        // is the one action offered.
        QVERIFY(editor.canNew() && !editor.canSave() && !editor.canDelete());
        editor.newType();
        QVERIFY(editor.isNew() && editor.kindEnabled() && editor.canSave() && !editor.canNew() && !editor.canDelete());
        QCOMPARE(editor.form().BM, QStringLiteral("S1"));
        editor.setText(QStringLiteral("NAME"), QStringLiteral("十次卡"));
        editor.setKind(CountCard);
        // Set after the kind, because a change of kind resets this box to 1. Saving must then
        // treat the empty text as 1 by itself, as the stored 1.0 below shows.
        editor.setText(QStringLiteral("FWZK"), QString()); // left empty, never left
        editor.setValidityFrom(1);
        // A preset without an item refuses the save, and the type is not written either.
        int r = editor.addPreset();
        QVERIFY(!editor.save());
        QCOMPARE(msg.last(), QStringLiteral("请选择项目。"));
        // The presets are checked before anything is written; otherwise the refused save would
        // leave a type without its presets.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_CARD")).toInt(), 0);
        editor.presets().setValue(r, QStringLiteral("JCXM"), QStringLiteral("100"));
        editor.presets().setValue(r, QStringLiteral("YC"), 10);
        r = editor.addPreset();
        editor.presets().setValue(r, QStringLiteral("JCXM"), QStringLiteral("100"));
        // Both rows name service 100, and an item may occur once per type.
        QVERIFY(!editor.save());
        QCOMPARE(msg.last(), QStringLiteral("此项目已经存在。"));
        editor.presets().setValue(r, QStringLiteral("JCXM"), QStringLiteral("101"));
        // The price is emptied and the count of this row is never set. Both must be stored as 0,
        // which gives S1:101:0:0.0 below.
        editor.presets().setValue(r, QStringLiteral("JG"), QVariant());
        QVERIFY(editor.save());
        QVERIFY(!editor.editing() && editor.canNew() && editor.canDelete() && !editor.kindEnabled());
        // In SQL a NULL in any part makes the whole concatenation NULL, so this one comparison
        // also proves that none of the twelve columns was left NULL.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT BM || '|' || LB || '|' || USEC || '|' || VM || '|' || FWZK || '|' || "
                                            "CPZK || '|' || QXFS || '|' || KCST || '|' || KKTC || '|' || KKTCFS || '|' || "
                                            "CKTC || '|' || CKTCFS FROM BASE_CARD"))
                     .toString(),
                 QStringLiteral("S1|1002|0|0|1.0|1.0|1|0|0.0|1001|0.0|1001"));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT GROUP_CONCAT(BM || ':' || JCXM || ':' || YC || ':' || JG) FROM "
                                            "(SELECT * FROM BASE_CARD_JC ORDER BY ID)"))
                     .toString(),
                 QStringLiteral("S1:100:10:0.0,S1:101:0:0.0"));
        // The next type is numbered from the ID.
        editor.newType();
        // The expected code is worked out from the stored ID, so the test does not depend on which
        // ID the database gave the row.
        QCOMPARE(editor.form().BM, shop.scalar(QStringLiteral("SELECT 'H' || (ID + 1) FROM BASE_CARD")).toString());
        editor.cancel();
        QVERIFY(!editor.editing());
        // Cancelling the second new type brings back the stored one, with no trace of the code
        // reserved on screen.
        QCOMPARE(editor.form().NAME, QStringLiteral("十次卡"));
    }

    void presetEdits()
    {
        TestShop shop;
        ScriptedMsg msg;
        addItems(shop);
        addTypes(shop);
        // Two presets of S1: row 0 is service 100 with a count of 5, and row 1 is service 101.
        shop.exec(QStringLiteral("INSERT INTO BASE_CARD_JC (BM, JCXM, YC, JG) VALUES ('S1', '100', 5, 18), ('S1', '101', 2, 150)"));
        CardTypeEditor editor(shop.db());
        editor.load(false);
        // A count or price typed as no number becomes 0 with a message.
        QVERIFY(editor.presets().setData(editor.presets().index(0, PresetModel::CountColumn), QStringLiteral("abc"),
                                         Qt::EditRole));
        QCOMPARE(msg.last(), QStringLiteral("录入的数据错误，请重新录入。"));
        // Editing a preset cell opens the whole type for editing, so the presets are saved
        // together with it.
        QVERIFY(editor.editing());
        editor.presets().setData(editor.presets().index(0, PresetModel::PriceColumn), QStringLiteral("20.5"), Qt::EditRole);
        QVERIFY(editor.save());
        // The 0 is what became of "abc" and the 20.5 is the price typed after it, so the earlier
        // error did not block the next cell.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT YC || ':' || JG FROM BASE_CARD_JC WHERE JCXM = '100'")).toString(),
                 QStringLiteral("0:20.5"));
        // Deleting asks and writes at once.
        msg.answer(true);
        QVERIFY(editor.deletePreset(1));
        QCOMPARE(msg.last(), QStringLiteral("您是否要删除此记录?"));
        // Row 1 is gone from the table without a save, leaving the preset of service 100.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_CARD_JC")).toInt(), 1);
        // The save above had ended the editing, so it is the deletion that puts the type back into
        // it.
        QVERIFY(editor.editing());
    }

    void deleteType_data()
    {
        QTest::addColumn<bool>("used");
        QTest::newRow("held by a member") << true;
        QTest::newRow("unused") << false;
    }
    void deleteType()
    {
        QFETCH(bool, used);
        TestShop shop;
        ScriptedMsg msg;
        addTypes(shop);
        // Both types have a preset for the same service, so deleting S1's presets by item instead
        // of by type would remove the one of H2 too.
        shop.exec(QStringLiteral("INSERT INTO BASE_CARD_JC (BM, JCXM, YC, JG) VALUES ('S1', '100', 5, 18), ('H2', '100', 1, 1)"));
        // One term names S1 and the other applies to all types. Deleting S1 may take the first
        // with it and must leave the second.
        shop.exec(QStringLiteral("INSERT INTO BASE_CARD_ZK (XMLB, XMBM, KBM, FWZK) VALUES ('1001', '100', 'S1', 0.7), "
                                 "('1001', '100', '0', 0.9)"));
        // One member holding the type is enough to block the deletion.
        if (used) shop.exec(QStringLiteral("INSERT INTO BASE_KH (BM, NAME, CARDNO, HYCARD) VALUES ('K100', '张三', '001', 'S1')"));
        CardTypeEditor editor(shop.db());
        editor.load(true);
        // The editor opens on the first row, so S1 is the type being deleted.
        QCOMPARE(editor.deleteType(), !used);
        QCOMPARE(msg.last(), used ? QStringLiteral("此会员卡类型已经使用不能删除。") : QStringLiteral("您是否要删除此记录?"));
        QCOMPARE(typeNames(shop), used ? QStringLiteral("金卡,次卡") : QStringLiteral("次卡"));
        // A refused deletion leaves the presets and terms as complete as the type itself; a
        // successful one clears just those of S1.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT GROUP_CONCAT(BM) FROM (SELECT BM FROM BASE_CARD_JC ORDER BY ID)")).toString(),
                 used ? QStringLiteral("S1,H2") : QStringLiteral("H2"));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT GROUP_CONCAT(KBM) FROM (SELECT KBM FROM BASE_CARD_ZK ORDER BY ID)")).toString(),
                 used ? QStringLiteral("S1,0") : QStringLiteral("0"));
        // After the deletion the panel moves to the remaining type and does not keep showing the
        // deleted one.
        QCOMPARE(editor.form().NAME, used ? QStringLiteral("金卡") : QStringLiteral("次卡"));
    }

    void disabledTypes_data()
    {
        QTest::addColumn<bool>("showDisabled");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("enabled only") << false << QStringList{"金卡", "白卡"};
        QTest::newRow("all") << true << QStringList{"金卡", "次卡", "白卡"};
    }
    void disabledTypes()
    {
        QFETCH(bool, showDisabled);
        QFETCH(QStringList, names);
        TestShop shop;
        addTypes(shop);
        // KCST is NULL here, neither 0 nor -1. Such a type counts as enabled and must stay in the
        // list in both cases.
        shop.exec(QStringLiteral("INSERT INTO BASE_CARD (ID, BM, NAME, LB, KCST) VALUES (3, 'H3', '白卡', '1004', NULL)"));
        CardTypeEditor editor(shop.db());
        editor.load(showDisabled);
        QCOMPARE(listed(editor.types(), QStringLiteral("NAME")), names);
        const QModelIndex second = editor.types().index(1, 0);
        // Row 1 is the disabled 次卡 when all types are shown and 白卡 when they are not. Red in the
        // first case and another colour in the second proves that the colour follows the type, not
        // the row.
        QCOMPARE(editor.types().data(second, Qt::ForegroundRole).value<QColor>() == QColor(Qt::red), showDisabled);
        // The footer under the second column counts the listed types: 2 without the disabled one,
        // 3 with it.
        QCOMPARE(editor.types().footerText(1), QString::number(names.size()));
        QCOMPARE(editor.types().displayText(0, 2), QStringLiteral("￥1,000.00"));
    }

    // ---- per-item terms ---------------------------------------------------------------------

    void termCells_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("message");
        const int discount = TermsModel::DiscountColumn, points = TermsModel::PointsColumn;
        QTest::newRow("discount") << discount << "0.85" << 0.85 << "";
        QTest::newRow("discount 1") << discount << "1" << 1.0 << "";
        // A number above 1 gets the range message and text that is no number gets the input
        // message, but both leave the cell at 1.
        QTest::newRow("discount above 1") << discount << "8" << 1.0 << "数据错误，请重新录入。";
        QTest::newRow("discount empty") << discount << "" << 1.0 << "录入的数据错误，请重新录入。";
        // The whole text must be a number; the 0.8 at its start is not used.
        QTest::newRow("discount letters") << discount << "0.8x" << 1.0 << "录入的数据错误，请重新录入。";
        QTest::newRow("points") << points << "5" << 5.0 << "";
        // The fallback depends on the column: 0 for points, 1 for a discount.
        QTest::newRow("points empty") << points << " " << 0.0 << "录入的数据错误，请重新录入。";
        QTest::newRow("member price") << int(TermsModel::PriceColumn) << "80" << 80.0 << "";
    }
    void termCells()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(double, stored);
        QFETCH(QString, message);
        TestShop shop;
        ScriptedMsg msg;
        addTypes(shop);
        TermsModel terms(shop.db());
        terms.loadTypes();
        terms.loadFor(ServiceTerms, QStringLiteral("100"));
        const int r = terms.append();
        terms.setValue(r, QStringLiteral("KBM"), QStringLiteral("S1"));
        // Gives the cell a valid 0.5 first. A refused entry must end as 1, so restoring the
        // previous value would fail the test.
        terms.setData(terms.index(r, 1), QStringLiteral("0.5"), Qt::EditRole); // a discount typed before
        terms.setData(terms.index(r, column), typed, Qt::EditRole);
        QCOMPARE(msg.last(), message);
        QVERIFY(terms.save());
        // Maps the grid column to the table field it is stored in, so one query can serve the
        // three kinds of cell.
        const char *field = column == TermsModel::DiscountColumn ? "FWZK"
                            : column == TermsModel::PointsColumn ? "FWJF"
                                                                  : "ZHJE";
        // A column name cannot be bound as an SQL parameter, so it is put in with arg; the three
        // possible names come from the lines above.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT %1 FROM BASE_CARD_ZK WHERE XMLB = '1001' AND XMBM = '100' AND KBM = 'S1'")
                                 .arg(QLatin1String(field)))
                     .toDouble(),
                 stored);
    }

    void termChecks_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("message");
        QTest::newRow("no type") << "" << "请选择卡类型";
        // Service 100 already has a term for all types, and a type may occur once per item.
        QTest::newRow("type already there") << "0" << "此卡类型已经存在。";
        // S1 already has a term, but for service 101. The check must look at the shown item alone,
        // or this row would be refused.
        QTest::newRow("same type, other item") << "S1" << "";
    }
    void termChecks()
    {
        QFETCH(QString, type);
        QFETCH(QString, message);
        TestShop shop;
        ScriptedMsg msg;
        addTypes(shop);
        shop.exec(QStringLiteral("INSERT INTO BASE_CARD_ZK (XMLB, XMBM, KBM, FWZK, FWJF, ZHJE) VALUES "
                                 "('1001', '100', '0', 0.9, 0, 0), ('1001', '101', 'S1', 0.8, 0, 0)"));
        TermsModel terms(shop.db());
        terms.loadTypes();
        terms.loadFor(ServiceTerms, QStringLiteral("101"));
        terms.loadFor(ServiceTerms, QStringLiteral("100")); // the shown item decides XMLB and XMBM
        const int r = terms.append();
        terms.setValue(r, QStringLiteral("KBM"), type);
        QCOMPARE(terms.save(), message.isEmpty());
        QCOMPARE(msg.last(), message);
        // The filter names both keys of the shown item, so a new row stored under 101 would not be
        // counted and the expected 2 would not be reached.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_CARD_ZK WHERE XMLB = '1001' AND XMBM = '100'")).toInt(),
                 message.isEmpty() ? 2 : 1);
    }

    void batchSet()
    {
        TestShop shop;
        addItems(shop);
        addTypes(shop);
        // Item 101 is selected on screen, but 100 heads the list: its terms are the model.
        shop.exec(QStringLiteral("INSERT INTO BASE_CARD_ZK (XMLB, XMBM, KBM, FWZK, FWJF, ZHJE) VALUES "
                                 "('1001', '100', 'S1', 0.8, 2, 0), ('1001', '100', '0', 0.95, 0, 0), "
                                 "('1001', '101', 'H2', 0.5, 0, 0), ('1002', '101', 'S1', 0.6, 0, 0)"));
        ListModel items(shop.db(), QStringLiteral("BASE_FW"));
        SetupItemList(items, ServiceTerms);
        LoadItems(items, ServiceTerms, QString());
        // The order matters: the first code in the list supplies the terms that are copied to the
        // others, so 100 has to come before 101.
        QCOMPARE(listed(items, QStringLiteral("BM")), (QStringList{"100", "101"}));
        BatchSetTerms(shop.db(), ServiceTerms, listed(items, QStringLiteral("BM")));
        // Service 101 ends with exactly the two terms of 100, and its own H2 term is gone, so the
        // terms are replaced and not merged. The last entry has the same code 101 but kind 1002
        // and must survive, as products and services are kept apart.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT GROUP_CONCAT(T, ' ') FROM (SELECT XMLB || ':' || XMBM || ':' || KBM || "
                                            "':' || FWZK || ':' || FWJF AS T FROM BASE_CARD_ZK ORDER BY XMLB, XMBM, KBM)"))
                     .toString(),
                 QStringLiteral("1001:100:0:0.95:0.0 1001:100:S1:0.8:2.0 1001:101:0:0.95:0.0 1001:101:S1:0.8:2.0 "
                                "1002:101:S1:0.6:0.0"));
    }

    void itemLists_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("all services") << "1001" << "" << QStringList{"100", "101"};
        QTest::newRow("one category") << "1001" << "L101" << QStringList{"101"};
        // Product 201 is missing because it is a consumable.
        QTest::newRow("products for sale") << "1002" << "" << QStringList{"200"};
    }
    void itemLists()
    {
        QFETCH(QString, kind);
        QFETCH(QString, category);
        QFETCH(QStringList, codes);
        TestShop shop;
        addItems(shop);
        // The model starts on the services table even for products. SetupItemList has to switch it
        // by kind, or the last row would list 100 and 101.
        ListModel items(shop.db(), QStringLiteral("BASE_FW"));
        SetupItemList(items, kind);
        LoadItems(items, kind, category);
        QCOMPARE(listed(items, QStringLiteral("BM")), codes);
    }

    // ---- automatic upgrade ------------------------------------------------------------------

    void upgradeCandidates_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<double>("spent");
        QTest::addColumn<QStringList>("codes");
        // Thresholds: S1 1000, H2 0, H3 3000, H4 5000.
        QTest::newRow("above own, reached") << "S1" << 3500.0 << QStringList{"H3"};
        // Reaching the threshold exactly is enough: 3000 qualifies for H3, and 2999.99 in the next
        // row does not.
        QTest::newRow("exactly reached") << "S1" << 3000.0 << QStringList{"H3"};
        QTest::newRow("a cent short") << "S1" << 2999.99 << QStringList{};
        // 6000 reaches both 5000 and 3000. The higher target comes first, so a caller that takes
        // the first entry gets the best type.
        QTest::newRow("both reached, highest first") << "S1" << 6000.0 << QStringList{"H4", "H3"};
        // The own threshold is 0, so S1 with 1000 lies above it and is reached by 1200, while H3
        // with 3000 is not.
        QTest::newRow("from a type without threshold") << "H2" << 1200.0 << QStringList{"S1"};
        // 9000 reaches the thresholds of all the types, but none lies above the 5000 of H4, so
        // nobody is moved to a lower type.
        QTest::newRow("not below own") << "H4" << 9000.0 << QStringList{};
    }
    void upgradeCandidates()
    {
        QFETCH(QString, current);
        QFETCH(double, spent);
        QFETCH(QStringList, codes);
        TestShop shop;
        addTypes(shop);
        shop.exec(QStringLiteral("INSERT INTO BASE_CARD (ID, BM, NAME, LB, XFXX) VALUES (3, 'H3', '钻石卡', '1001', 3000), "
                                 "(4, 'H4', '至尊卡', '1001', 5000)"));
        QStringList found;
        for (const UpgradeTarget &t : UpgradeCandidates(shop.db(), current, spent)) found << t.code;
        QCOMPARE(found, codes);
    }

    void thresholds_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::newRow("number") << "3000" << 3000.0;
        // Surrounding spaces are ignored before the number is read.
        QTest::newRow("decimals") << " 2500.5 " << 2500.5;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("letters") << "abc" << 0.0;
        // As with the discounts, a number followed by letters is no number: the result is 0, not
        // 12.
        QTest::newRow("number then letters") << "12abc" << 0.0;
    }
    void thresholds()
    {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        TestShop shop;
        addTypes(shop);
        UpgradeModel model(shop.db());
        model.load();
        // Row 1 is H2, so the disabled type is listed here as well. Text that is no number is
        // accepted by setData and becomes 0.
        QVERIFY(model.setData(model.index(1, UpgradeModel::ThresholdColumn), typed, Qt::EditRole));
        // The face value is shown for reference and cannot be edited in this list.
        QVERIFY(!(model.flags(model.index(1, UpgradeModel::FaceColumn)) & Qt::ItemIsEditable));
        // The typed threshold is in the model until save writes it, so the query comes after this
        // call.
        QVERIFY(model.save());
        QCOMPARE(shop.scalar(QStringLiteral("SELECT XFXX FROM BASE_CARD WHERE BM = 'H2'")).toDouble(), stored);
    }
};

SALON_TEST_MAIN(TestCardTypes)
#include "tst_card_types.moc"
