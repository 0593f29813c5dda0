// Suppliers: codes, the dialog's checks, and what the list's buttons write.
#include "catalogue/Suppliers.h"
#include "catalogue/forms/Unit_CJ.h"
#include "catalogue/forms/Unit_CJ_WH.h"
#include "core/ListModel.h"
#include "core/forms/ListGrid.h"
#include "support/TestShop.h"

#include <QLineEdit>

namespace {
// Fills the named boxes, presses "确定" and returns the dialog's result.
int confirmWith(TForm_CJ &dialog, const QList<std::pair<QString, QString>> &boxes)
{
    dialog.show();
    // Boxes that are not named keep their text, so a second call on the same dialog can fill just
    // the one the first call left out.
    for (const auto &[field, text] : boxes) dialog.edit(field)->setText(text);
    dialog.confirm();
    return dialog.result();
}

// Two suppliers: "100" 美发用品厂 (ID 1) and "2" 化妆品公司 (ID 2).
void addSuppliers(TestShop &shop)
{
    shop.exec(QStringLiteral("INSERT INTO BASE_CJ (ID, BM, NAME, TEL) VALUES (1, '100', '美发用品厂', '123'), "
                             "(2, '2', '化妆品公司', '456')"));
}
} // namespace

// Runs the code rule and the dialog's checks straight against the database, then drives the list
// window with TForm_CJ_WH::RunDialog in place of the user. That hook is static, so the tests that
// set it empty it again afterwards. Each test function builds its own TestShop and relies on no
// rows left by another.
class TestSuppliers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void codes_data()
    {
        QTest::addColumn<QString>("rows"); // (ID, BM) pairs already stored
        QTest::addColumn<QString>("expected");
        QTest::newRow("first supplier") << "" << "100";
        QTest::newRow("after the first") << "(1, '100')" << "2";
        // The next code comes from the highest ID, not from the row count or the codes: IDs 1 and
        // 7 give 7 + 1 = 8.
        QTest::newRow("after a deleted highest row") << "(1, '100'), (7, '7')" << "8";
        // The hundredth ID meets the first supplier's code.
        QTest::newRow("code held steps up") << "(1, '100'), (99, '99'), (50, '101')" << "102";
    }
    void codes()
    {
        QFETCH(QString, rows);
        QFETCH(QString, expected);
        TestShop shop;
        // No rows means no INSERT at all, since VALUES followed by nothing is a syntax error in
        // SQL.
        if (!rows.isEmpty()) shop.exec(QStringLiteral("INSERT INTO BASE_CJ (ID, BM) VALUES ") + rows);
        QCOMPARE(Suppliers::NextCode(shop.db()), expected);
    }

    void dialogChecks_data()
    {
        QTest::addColumn<bool>("existing"); // the dialog edits supplier ID 1, else a new one
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("message");
        // Name and phone are both blank here, yet only the name's message comes, so the name is
        // checked first. Spaces alone count as empty.
        QTest::newRow("empty name") << false << "3" << "  " << "" << "名称不能为空";
        QTest::newRow("empty phone") << false << "3" << "供应商" << " " << "联系电话不能为空";
        QTest::newRow("code of another") << false << "2" << "供应商" << "789" << "编码重复,请重新录入编码。";
        QTest::newRow("code of another while editing") << true << "2" << "供应商" << "789" << "编码重复,请重新录入编码。";
        // Code 100 is held by ID 1, the very supplier being edited, so it is no duplicate; the row
        // above shows that ID 1 still cannot take ID 2's code.
        QTest::newRow("own code") << true << "100" << "供应商" << "789" << "";
        QTest::newRow("new code") << false << "3" << "供应商" << "789" << "";
    }
    void dialogChecks()
    {
        QFETCH(bool, existing);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(QString, message);
        TestShop shop;
        addSuppliers(shop);
        // A null ID stands for a supplier not yet stored, so no row is exempt when the code is
        // looked for.
        const QVariant id = existing ? QVariant(1) : QVariant();
        QCOMPARE(Suppliers::Check(shop.db(), id, code, name, phone).message, message);
    }

    // ---- the window and the dialog --------------------------------------------------

    void addWritesOnlyWhenConfirmed()
    {
        TestShop shop;
        FixedClock clock(QStringLiteral("2024-05-06 09:30:00"));
        ScriptedMsg msg;
        TForm_CJ_WH window;
        // Refused and left: nothing is written and the new row leaves the list.
        TForm_CJ_WH::RunDialog = [](TForm_CJ &dialog) {
            // Only the name is typed, so confirm() refuses for the missing phone and the dialog is
            // left without being accepted.
            return confirmWith(dialog, {{QStringLiteral("NAME"), QStringLiteral("不要的")}});
        };
        window.addSupplier();
        QCOMPARE(msg.texts(), QStringList{"联系电话不能为空"});
        QCOMPARE(window.model()->rowCount(), 0);
        // Confirmed after the missing phone is typed.
        msg.clear();
        bool focusOnPhone = false;
        // Captures focusOnPhone by reference, so the static hook must be emptied before this
        // function returns.
        TForm_CJ_WH::RunDialog = [&](TForm_CJ &dialog) {
            confirmWith(dialog, {{QStringLiteral("NAME"), QStringLiteral("美发用品厂")}});
            focusOnPhone = dialog.focusWidget() == dialog.edit(QStringLiteral("TEL"));
            return confirmWith(dialog, {{QStringLiteral("TEL"), QStringLiteral("0571-1234")},
                                        {QStringLiteral("EMAIL"), QStringLiteral("a@b.cn")}});
        };
        window.addSupplier();
        TForm_CJ_WH::RunDialog = {};
        QVERIFY(focusOnPhone);
        QCOMPARE(msg.texts(), QStringList{"联系电话不能为空"});
        // Code 100 shows that the abandoned supplier used up no code. FAXNO was not typed and is
        // stored as NULL, which would turn the whole joined text into NULL without IFNULL.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT BM || '|' || NAME || '|' || TEL || '|' || EMAIL || '|' || MDATE || '|' || "
                                            "IFNULL(FAXNO, 'null') FROM BASE_CJ"))
                     .toString(),
                 QStringLiteral("100|美发用品厂|0571-1234|a@b.cn|2024-05-06 09:30:00|null"));
        QCOMPARE(window.model()->rowCount(), 1);
    }

    void editAndDelete()
    {
        TestShop shop;
        ScriptedMsg msg;
        addSuppliers(shop);
        shop.exec(QStringLiteral("INSERT INTO JXC_CPS (CP_DNO, BM, GHS_BM) VALUES ('RK1', '100', '2')"));
        TForm_CJ_WH window;
        window.grid()->setCurrentRow(1);
        // Cancelling the dialog leaves the supplier as it was.
        TForm_CJ_WH::RunDialog = [](TForm_CJ &dialog) {
            dialog.show();
            dialog.edit(QStringLiteral("NAME"))->setText(QStringLiteral("改名"));
            return int(QDialog::Rejected);
        };
        window.editSupplier();
        QCOMPARE(window.grid()->currentRow(), 1);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT NAME FROM BASE_CJ WHERE ID = 2")).toString(), QStringLiteral("化妆品公司"));
        TForm_CJ_WH::RunDialog = [](TForm_CJ &dialog) {
            // QCOMPARE leaves its function with a bare return, which does not compile in a lambda
            // returning int, hence the inner void lambda. A mismatch is still recorded, but the
            // outer lambda goes on.
            [&] { QCOMPARE(dialog.edit(QStringLiteral("TEL"))->text(), QStringLiteral("456")); }();
            return confirmWith(dialog, {{QStringLiteral("NAME"), QStringLiteral("新化妆品公司")}});
        };
        window.editSupplier();
        TForm_CJ_WH::RunDialog = {};
        QCOMPARE(shop.scalar(QStringLiteral("SELECT BM || NAME FROM BASE_CJ WHERE ID = 2")).toString(),
                 QStringLiteral("2新化妆品公司"));

        // Declined, then confirmed: a supplier named on stock lines goes at once.
        msg.answer(false);
        // The answer queued above declines this one question; the next question is accepted
        // without a further answer, so the row goes then.
        window.deleteSupplier();
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_CJ")).toInt(), 2);
        window.grid()->setCurrentRow(1);
        window.deleteSupplier();
        QCOMPARE(msg.texts(), (QStringList{"是否要删除此记录 ? ", "是否要删除此记录 ? "}));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_CJ WHERE ID = 2")).toInt(), 0);
        QCOMPARE(window.model()->rowCount(), 1);
        // The stock line keeps the code of the deleted supplier: the deletion does not touch
        // JXC_CPS.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT GHS_BM FROM JXC_CPS")).toString(), QStringLiteral("2"));
    }
};

SALON_TEST_MAIN(TestSuppliers)
#include "tst_suppliers.moc"
