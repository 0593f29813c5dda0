// The debt windows: the repayment dialog's boxes by kind and its refusals,
// the card search of the debt list, a repayment written from the list, and
// the journal's cancel and delete behind their question and authorisation.
#include "care/Debts.h"
#include "care/forms/Unit_HKMan.h"
#include "care/forms/Unit_HKQR.h"
#include "care/forms/Unit_QK_TX.h"
#include "core/forms/ListGrid.h"
#include "core/forms/Unit_Input_PWD.h"
#include "support/TestShop.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Seeds the one bill and the one card-journal row that every test here works on, found again as
// 'B1' and '7'. The two employees are there so that the dialog's staff boxes have names to show,
// as in 'Y1:小张'.
void addDebts(TestShop &shop)
{
    shop.exec(QStringLiteral("INSERT INTO BASE_YG (BM, NAME, YST) VALUES ('Y1', '小张', '1001'), ('Y2', '小李', '1001')"));
    shop.exec(QStringLiteral("INSERT INTO XS_DAN (DNO, DSTATUS, KH_ID, CARDNO, KH_NAME, M_YS, M_KQ, RU_MAN, RU_DATE)"
                             " VALUES ('B1', '1002', 'K1', 'C1', '王', 300, 100, 'admin', '2024-05-01 10:00:00')"));
    // The card-journal row carries its own sellers and rates, Y1 at 30 and Y2 at 70, while the
    // bill above names none. That difference is what dialogBoxesByKind checks.
    shop.exec(QStringLiteral("INSERT INTO KHCARD_LOG (ID, KST, BM, CARDNO, KHNAME, KCK, KQKM, OPT_MAN, SALE_MAN,"
                             " SALE_MAN2, TC1, TC2) VALUES (7, 4, 'K2', 'C2', '李', 500, 50, 'admin', 'Y1', 'Y2', 30, 70)"));
}

// Finds a debt by its DNO text, which for a card-journal row is the row's ID, so '7' works like a
// bill number.
int rowOf(ListModel *model, const QString &dno)
{
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->value(r, QStringLiteral("DNO")).toString() == dno) return r;
    // The callers hand the result straight on as a row number, so they may ask only for debts that
    // are still in the list.
    return -1;
}
} // namespace

// Each test creates its own TestShop before any window. The windows take no database argument, so
// the shop has to be in place when they are constructed.
class TestDebtWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The expected values follow from the seeded rows: the bill has no sellers, so its boxes are
    // disabled and blank. The card row brings Y1 and the second rate 70.
    void dialogBoxesByKind_data()
    {
        QTest::addColumn<QString>("dno");
        QTest::addColumn<bool>("staffEnabled");
        QTest::addColumn<QString>("staff1");
        QTest::addColumn<QString>("rate2");
        QTest::addColumn<QString>("byPosition");
        QTest::addColumn<QString>("shown1");
        QTest::newRow("bill debt") << "B1" << false << "" << "" << "0" << "";
        QTest::newRow("card-operation debt") << "7" << true << "Y1" << "70" << "0" << "Y1:小张";
        QTest::newRow("card-operation debt, staff by position") << "7" << true << "Y1" << "70" << "1" << "Y1:小张";
    }
    void dialogBoxesByKind()
    {
        QFETCH(QString, dno);
        QFETCH(bool, staffEnabled);
        QFETCH(QString, staff1);
        QFETCH(QString, rate2);
        QFETCH(QString, byPosition);
        QFETCH(QString, shown1);
        TestShop shop;
        addDebts(shop);
        // Set before the list and the dialog are constructed, so that the row's value is in force
        // whenever they read it.
        DM->PickStaffByPosition = byPosition;
        TForm_QK_TX list;
        TForm_HKQR dialog;
        // The debt travels the way it does in use: from a row of the list into a Debt, and from
        // there into the dialog.
        dialog.setDebt(Debts::DebtOfRow(*list.model(), rowOf(list.model(), dno)));
        // One staff box and one rate box stand for their rows; they are enabled or disabled
        // together by the kind of debt.
        QCOMPARE(dialog.staffBox(0)->isEnabled(), staffEnabled);
        QCOMPARE(dialog.rateBox(3)->isEnabled(), staffEnabled);
        QCOMPARE(dialog.staffCode(0), staff1);
        QCOMPARE(dialog.staffBox(0)->currentText(), shown1);
        // Picked by position, a box holds only the chosen employee.
        QCOMPARE(dialog.staffBox(2)->count(), byPosition == QLatin1String("1") ? 0 : 3);
        // The rate boxes count from 0, so index 1 is the second employee's rate, TC2 in the
        // journal row.
        QCOMPARE(dialog.rateBox(1)->text(), rate2);
        // The dialog proposes paying the whole open debt in cash and leaves the bank card box
        // blank. The amounts are the seeded 100 and 50, shown with two decimals.
        QCOMPARE(dialog.cashBox()->text(), dno == QLatin1String("B1") ? QStringLiteral("100.00") : QStringLiteral("50.00"));
        QVERIFY(dialog.bankBox()->text().isEmpty());
    }

    void dialogRefusals_data()
    {
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("bank");
        QTest::addColumn<QString>("message");
        QTest::newRow("too much") << "100.01" << "" << QStringLiteral("还款金额应该小于等于欠款金额");
        // The total of -10 and 20 is 10, which would fit the debt of 100, so only the check on the
        // sign can refuse this row.
        QTest::newRow("negative cash") << "-10" << "20" << QStringLiteral("还款金额不能为负数。");
        QTest::newRow("nothing") << "" << "" << QStringLiteral("请录入还款金额");
        // 60 + 40 is exactly the debt of 100, the highest amount that is taken. No message is
        // expected.
        QTest::newRow("accepted") << "60" << "40" << QString();
    }
    void dialogRefusals()
    {
        QFETCH(QString, cash);
        QFETCH(QString, bank);
        QFETCH(QString, message);
        TestShop shop;
        // Must exist before confirm() runs, because the refusal is read back from it.
        ScriptedMsg msg;
        addDebts(shop);
        TForm_QK_TX list;
        TForm_HKQR dialog;
        dialog.setDebt(Debts::DebtOfRow(*list.model(), rowOf(list.model(), QStringLiteral("B1"))));
        // Overwrites the 100.00 that setDebt proposed. Without this the 'nothing' row would still
        // hold a full repayment.
        dialog.cashBox()->setText(cash);
        dialog.bankBox()->setText(bank);
        dialog.confirm();
        QCOMPARE(msg.last(), message);
        // A refusal must leave the dialog unaccepted. QDialog starts out with the result Rejected,
        // so the accepted row is the one that proves confirm() changes it.
        QCOMPARE(dialog.result(), message.isEmpty() ? int(QDialog::Accepted) : int(QDialog::Rejected));
    }

    void cardSearch_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("rows");
        // An empty search is refused and leaves both seeded debts in the list. A card without
        // debts, in the next row, does run the search and empties the list.
        QTest::newRow("empty box") << "" << QStringLiteral("请录入会员卡号") << 2;
        QTest::newRow("no debts") << "C9" << QStringLiteral("此会员无欠款记录") << 0;
        QTest::newRow("card with a debt") << "C2" << QString() << 1;
    }
    void cardSearch()
    {
        QFETCH(QString, card);
        QFETCH(QString, message);
        QFETCH(int, rows);
        TestShop shop;
        ScriptedMsg msg;
        addDebts(shop);
        TForm_QK_TX list;
        // The card box stays locked until startSearch() opens it together with the find button.
        QVERIFY(!list.cardBox()->isEnabled());
        list.startSearch();
        QVERIFY(list.cardBox()->isEnabled() && list.findButton()->isEnabled());
        list.cardBox()->setText(card);
        list.findCard();
        QCOMPARE(msg.last(), message);
        QCOMPARE(list.model()->rowCount(), rows);
        // The box is cleared after every outcome tested here, the refused empty search included.
        QVERIFY(list.cardBox()->text().isEmpty());
    }

    void repaymentFromTheList()
    {
        TestShop shop;
        ScriptedMsg msg;
        addDebts(shop);
        TForm_QK_TX list;
        // A copy taken while the debt is 50. It is used again below, when the source has moved on.
        const Debts::Debt debt = Debts::DebtOfRow(*list.model(), rowOf(list.model(), QStringLiteral("7")));
        TForm_HKQR dialog;
        dialog.setDebt(debt);
        dialog.cashBox()->setText(QStringLiteral("20"));
        // Blanks the second rate that was preloaded as 70. The journal must then store 0 for it
        // and still keep Y2 as the employee.
        dialog.rateBox(1)->clear();
        dialog.confirm();
        QVERIFY(list.repayWith(debt, dialog));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT KQKM FROM KHCARD_LOG WHERE ID = 7")).toDouble(), 30.0);
        // SQLite writes a REAL joined into text with its decimal point, hence 30.0 and 0.0 rather
        // than 30 and 0.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT SALE_MAN1 || '/' || SALE_MAN2 || '/' || TC1 || '/' || TC2 FROM KHHK_LOG"))
                     .toString(),
                 QStringLiteral("Y1/Y2/30.0/0.0"));
        // The test does not reload the list, so repayWith() itself has to bring the row up to
        // date: 50 - 20 = 30.
        QCOMPARE(list.model()->value(rowOf(list.model(), QStringLiteral("7")), QStringLiteral("M_KQ")).toDouble(), 30.0);
        // The same repayment again, after the debt was repaid elsewhere.
        shop.exec(QStringLiteral("UPDATE KHCARD_LOG SET KQKM = 0 WHERE ID = 7"));
        // The copy still says 50 while the source says 0, so the repayment is turned down and the
        // journal keeps its single row.
        QVERIFY(!list.repayWith(debt, dialog));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM KHHK_LOG")).toInt(), 1);
        // One message over both attempts: the successful repayment shows none, the refused one
        // tells the cashier.
        QCOMPARE(msg.shown.size(), 1);
    }

    void journalCancelAndDelete_data()
    {
        QTest::addColumn<bool>("cancel"); // else delete
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("authorised");
        // The bill starts at 0 because it is repaid in full first. So 100 means the cancel put the
        // money back, and 0 means the debt was left alone.
        QTest::addColumn<double>("debtAfter");
        QTest::addColumn<int>("journalRows"); // rows of KHHK_LOG left
        QTest::newRow("cancel") << true << true << true << 100.0 << 1;
        QTest::newRow("cancel, not authorised") << true << true << false << 0.0 << 1;
        QTest::newRow("cancel, question declined") << true << false << true << 0.0 << 1;
        QTest::newRow("delete") << false << true << true << 0.0 << 0;
        QTest::newRow("delete, not authorised") << false << true << false << 0.0 << 1;
    }
    void journalCancelAndDelete()
    {
        QFETCH(bool, cancel);
        QFETCH(bool, answer);
        QFETCH(bool, authorised);
        QFETCH(double, debtAfter);
        QFETCH(int, journalRows);
        TestShop shop;
        ScriptedMsg msg;
        addDebts(shop);
        Debts::Debt debt;
        debt.kind = Debts::BillDebt;
        debt.dno = QStringLiteral("B1");
        // Has to equal M_KQ of the bill, because Repay() turns down a debt whose amount differs
        // from its source.
        debt.amount = 100;
        Debts::Repayment full;
        full.cash = 100;
        Debts::Repay(shop.db(), debt, full, QStringLiteral("admin"));
        // -1 stands for 'never asked'; the hook overwrites it with the index it is given.
        int asked = -1;
        SetAuthorisationHook([&](int index) {
            asked = index;
            return authorised;
        });
        TForm_HKMAN journal;
        QCOMPARE(journal.model()->rowCount(), 1);
        // The answer is queued before the action, since the question comes up inside
        // cancelRepayment() or deleteRepayment().
        msg.answer(answer);
        if (cancel) journal.cancelRepayment();
        else journal.deleteRepayment();
        // The hook holds references to locals of this function, so it has to be taken off while
        // they still exist.
        SetAuthorisationHook({});
        QCOMPARE(msg.last(), cancel ? QStringLiteral("您是否确定取消此用户还款？") : QStringLiteral("您是否要删除此记录?"));
        // Pins the order: the question comes first, and after a 'no' the authorisation is not
        // requested at all.
        QCOMPARE(asked, answer ? 0 : -1);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT M_KQ FROM XS_DAN WHERE DNO = 'B1'")).toDouble(), debtAfter);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM KHHK_LOG")).toInt(), journalRows);
        // A cancelled repayment keeps its row in KHHK_LOG but leaves the window's list, so the
        // window shows 0 rows where the table still has 1.
        QCOMPARE(journal.model()->rowCount(), answer && authorised ? 0 : 1);
    }
};

SALON_TEST_MAIN(TestDebtWindows)
#include "tst_debt_windows.moc"
