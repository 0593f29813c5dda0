// The cashier window: what it enables for each bill, the bill list that
// changes by a click or by Up and Down, the keyboard at the counter, the
// creation settings (rights, reader, trade variant, the hidden flow) and the
// board's hand-off.
#include "cashier/forms/Unit_QT_SY.h"
#include "core/Errors.h"
#include "core/ListModel.h"
#include "core/TradeVariant.h"
#include "core/forms/ListGrid.h"
#include "core/forms/MessageBoxMsg.h"
#include "core/forms/Unit_Input_PWD.h"
#include "support/CashierRows.h"
#include "support/OtherProgram.h"
#include "support/TestShop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QWheelEvent>

namespace {
const QString Now = QStringLiteral("2026-06-02 15:00:00");
const QString Held = QStringLiteral("XS2026060200000001");
const QString Settled = QStringLiteral("XS2026060200000002");

void Fill(TestShop &shop)
{
    CashierRows::Fill(shop);
    shop.exec("INSERT INTO BASE_CWSP (ID, LB, FJ, BM, NAME, ST) VALUES (1, 1, '101', '1', '1床', 0), "
              "(2, 2, '', '1', '手牌1', 0)");
    shop.exec("INSERT INTO XS_DAN (ID, DNO, M_SDNO, KH_TYPE, KH_ID, CARDNO, KH_NAME, KH_SEX, DSTATUS, M_HJ, M_YH, "
              "M_YS, M_XJ, M_HY, M_KQ, C_MK, C_WK, FJCW, RU_MAN, RU_DATE) VALUES "
              "(1, 'XS2026060200000001', '11', '1001', 'K100', 'C1001', '储值会员', '1002', '1001', 158, 0, 158, 0, 0, "
              "0, 0, 1, '101-1床', 'admin', '2026-06-02 10:05:00'), "
              "(2, 'XS2026060200000002', '12', '1002', '', '', '王散客', '1001', '1002', 300, 20, 280, 200, 0, 80, 1, "
              "0, '', 'admin', '2026-06-02 11:30:00'), "
              "(3, 'XS2026060100000003', '10', '1002', '', '', '昨日', '1001', '1001', 80, 0, 80, 0, 0, 0, 1, 0, '', "
              "'admin', '2026-06-01 18:00:00')");
    shop.exec("INSERT INTO XS_CPS (DNO, CP_LB, BM, CP_JG, CP_COU, CP_YH, CP_HJ, TC_MAN1) VALUES "
              "('XS2026060200000001', '1001', 'F01', 100, 1, 1, 100, 'E01'), "
              "('XS2026060200000001', '1002', 'P01', 58, 1, 1, 58, 'E02'), "
              "('XS2026060200000002', '1001', 'F02', 300, 1, 1, 300, 'E01'), "
              "('XS2026060100000003', '1001', 'F03', 80, 1, 1, 80, 'E03')");
}

// A shop at the counter's time, with the bills above unless told otherwise.
struct Counter
{
    TestShop shop;
    FixedClock clock{Now};
    ScriptedMsg msg;
    explicit Counter(bool bills = true)
    {
        if (bills) Fill(shop);
    }
};

// The window as it opens: made, shown, prepared.
void Open(TForm_QT_SY &w)
{
    w.show();
    w.prepare();
}

void Grab(QWidget &w, const char *name)
{
    if (qEnvironmentVariableIsEmpty("SALON_SHOTS")) return;
    w.show();
    QCoreApplication::processEvents();
    w.grab().save(qEnvironmentVariable("SALON_SHOTS") + '/' + name + ".png");
}

void ClickRow(TForm_QT_SY &w, int row)
{
    QTableView *view = w.billGrid()->view();
    const QRect cell = view->visualRect(view->model()->index(row, 3));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
}

bool On(TForm_QT_SY &w, const char *caption)
{
    return w.button(QString::fromUtf8(caption))->isEnabled();
}

// A key typed where the cursor is, as the cashier types it.
void Type(const QString &text)
{
    QTest::keyClicks(QApplication::focusWidget(), text);
}
void Press(Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget(), key);
}

const QString DropQuestion = QStringLiteral("单据尚未保存，是否放弃？");

// The pickers answered as the cashier would: "增加服务" takes a cut.
class PickingPrompts final : public CashierPrompts
{
public:
    bool PickHeldBill(QString *, QDate *) override { return false; }
    bool PrintTicket(const TicketJob &) override { return false; }
    bool PickServices(const QString &, QStringList *codes) override
    {
        *codes = {CashierRows::Cut};
        return true;
    }
};
} // namespace

class TestCashierWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void heldAndSettledBills()
    {
        Counter c;
        TForm_QT_SY w;
        Open(w);
        // Today's bills, the last one current: settled, locked.
        QCOMPARE(w.desk().bills().rowCountLoaded(), 2);
        QCOMPARE(w.numberLabel()->text(), QStringLiteral("单号：") + Settled);
        QVERIFY(On(w, "撤单") && !On(w, "删除") && !On(w, "挂单") && !On(w, "结算[F6]") && On(w, "开单[F2]"));
        QVERIFY(!w.nameBox()->isEnabled() && !w.cardEntry()->isEnabled());
        QCOMPARE(w.billGrid()->currentRow(), 1);
        Grab(w, "cashier-settled");

        // A click makes the held bill current: open, its member shown.
        ClickRow(w, 0);
        QCOMPARE(w.desk().bill()->billNo(), Held);
        QVERIFY(!On(w, "撤单") && On(w, "删除") && On(w, "结算[F6]") && On(w, "合单") && !On(w, "挂单"));
        QVERIFY(On(w, "消费查询") && On(w, "计次项目余次查询"));
        QCOMPARE(w.memberField("CARDNO")->text(), CashierRows::StoredValueCard);
        QCOMPARE(w.memberField("KLB")->text(), QStringLiteral("储值卡"));
        QVERIFY(w.cardEntry()->isEnabled());
        QVERIFY(!w.nameBox()->isEnabled()); // a member's name is not typed
        Grab(w, "cashier-held");

        // A change of the head turns "挂单" on; "挂单" stores it.
        w.reductionBox()->setValue(8);
        QVERIFY(On(w, "挂单") && On(w, "挂单[F7]") && On(w, "取消"));
        QCOMPARE(w.dueBox()->text(), QStringLiteral("150.00"));
        w.button(QStringLiteral("挂单[F7]"))->click();
        QCOMPARE(c.msg.last(), QStringLiteral("挂单完成。"));
        QCOMPARE(c.shop.scalar("SELECT M_YS FROM XS_DAN WHERE DNO = ?", {Held}).toDouble(), 150.0);
        QVERIFY(!On(w, "挂单"));
    }

    // "撤单" and "合单": on and off by the bill's state; the authorisation
    // (right 1) refuses a wrong password with its message and changes
    // nothing; after a cancellation "撤单" is off and "合单", "结算", "删除"
    // and both "挂单" on; a member's bill is not merged.
    void cancelAndMerge_data()
    {
        QTest::addColumn<bool>("ownRight");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("administrator's password") << false << QStringLiteral("管理员密码错误，请重新录入密码");
        QTest::newRow("own password (收银台撤单)") << true << QStringLiteral("密码错误，请录入密码");
    }
    void cancelAndMerge()
    {
        QFETCH(bool, ownRight);
        QFETCH(QString, refusal);
        Counter c;
        DM->UserSQX[0] = ownRight ? QStringLiteral("1") : QStringLiteral("0");
        // The prompt reads the right as stored, of the user logged in.
        DM->CurUserID = 1;
        c.shop.exec(QStringLiteral("UPDATE BASE_USER SET SQX1 = ? WHERE ID = 1"), {DM->UserSQX[0]});
        TForm_QT_SY w;
        Open(w);
        QCOMPARE(w.desk().bill()->billNo(), Settled);
        QVERIFY(On(w, "撤单") && !On(w, "合单"));

        QList<int> asked;
        bool typeRight = false;
        SetAuthorisationHook([&](int index) {
            asked << index;
            if (typeRight) return true;
            TForm_Input_PWD prompt(&w);
            prompt.RightIndex = index;
            prompt.findChild<QLineEdit *>(QStringLiteral("Ed_Pwd"))->setText(QStringLiteral("wrong"));
            prompt.PressOK();
            return prompt.result() == QDialog::Accepted;
        });
        w.button(QStringLiteral("撤单"))->click();
        QCOMPARE(asked, QList<int>{1});
        QCOMPARE(c.msg.texts(), QStringList{refusal});
        QCOMPARE(c.shop.scalar("SELECT DSTATUS FROM XS_DAN WHERE DNO = ?", {Settled}).toString(), QStringLiteral("1002"));
        QVERIFY(On(w, "撤单") && !On(w, "合单"));

        typeRight = true;
        c.msg.clear();
        w.button(QStringLiteral("撤单"))->click();
        SetAuthorisationHook({});
        DM->UserSQX[0] = QStringLiteral("0");
        QVERIFY(c.msg.shown.isEmpty());
        QCOMPARE(c.shop.scalar("SELECT DSTATUS FROM XS_DAN WHERE DNO = ?", {Settled}).toString(), QStringLiteral("1001"));
        QCOMPARE(w.desk().bill()->billNo(), Settled);
        QVERIFY(!On(w, "撤单") && On(w, "合单") && On(w, "结算[F6]") && On(w, "删除") && On(w, "挂单") &&
                On(w, "挂单[F7]"));
        QVERIFY(w.nameBox()->isEnabled()); // open again: the view is unlocked
        Grab(w, "cashier-cancelled");

        // The held member's bill: "合单" is on and refuses it.
        ClickRow(w, 0);
        QVERIFY(!On(w, "撤单") && On(w, "合单"));
        w.button(QStringLiteral("合单"))->click();
        QCOMPARE(c.msg.texts(), QStringList{QStringLiteral("会员不能合单。")});
    }

    // "撤单" refused on a busy database writes nothing and leaves the window
    // as it was: "撤单" stays on, and pressed again once the other program
    // has finished, it cancels the bill.
    void busyCancellationKeepsTheButton()
    {
        Counter c;
        c.shop.exec(QStringLiteral("PRAGMA busy_timeout = 0")); // the program waits 5 s
        SetAuthorisationHook([](int) { return true; });
        TForm_QT_SY w;
        Open(w);
        QCOMPARE(w.desk().bill()->billNo(), Settled);
        const QStringList captions = {"撤单", "合单", "结算[F6]", "删除", "挂单", "挂单[F7]", "开单[F2]", "取消"};
        auto buttons = [&] {
            QStringList on;
            for (const QString &caption : captions)
                if (w.button(caption)->isEnabled()) on << caption;
            return on;
        };
        const QStringList before = buttons();
        QVERIFY(before.contains(QStringLiteral("撤单")));
        {
            OtherProgram other;
            w.button(QStringLiteral("撤单"))->click();
        }
        QCOMPARE(c.msg.texts(), QStringList{DbError::BusyText});
        QCOMPARE(c.shop.scalar("SELECT DSTATUS FROM XS_DAN WHERE DNO = ?", {Settled}).toString(), QStringLiteral("1002"));
        QCOMPARE(w.desk().bill()->billNo(), Settled);
        QCOMPARE(w.billGrid()->currentRow(), 1);
        QCOMPARE(buttons(), before);
        QVERIFY(!w.nameBox()->isEnabled()); // still locked

        c.msg.clear();
        w.button(QStringLiteral("撤单"))->click();
        SetAuthorisationHook({});
        QVERIFY(c.msg.shown.isEmpty());
        QCOMPARE(c.shop.scalar("SELECT DSTATUS FROM XS_DAN WHERE DNO = ?", {Settled}).toString(), QStringLiteral("1001"));
        QVERIFY(!On(w, "撤单") && On(w, "结算[F6]"));
    }

    // Up and Down in the bill list choose the bill above or below, as a
    // click on its row does, and stop at either end; Page Up, Page Down,
    // Ctrl+Home and Ctrl+End move further; the wheel does nothing.
    void listArrowsChooseTheBill()
    {
        Counter c(false);
        for (int i = 0; i < 40; ++i)
            c.shop.exec("INSERT INTO XS_DAN (DNO, KH_TYPE, DSTATUS, RU_DATE) VALUES (?, '1002', '1002', ?)",
                      {QStringLiteral("XS20260602%1").arg(i, 8, 10, QChar('0')), Now});
        auto billNo = [](int row) { return QStringLiteral("XS20260602%1").arg(row, 8, 10, QChar('0')); };
        TForm_QT_SY w;
        Open(w);
        ClickRow(w, 38);
        QTableView *view = w.billGrid()->view();
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(w.desk().bill()->billNo(), billNo(39));
        QCOMPARE(w.numberLabel()->text(), QStringLiteral("单号：") + billNo(39));
        QTest::keyClick(view, Qt::Key_Down); // the last bill stays
        QCOMPARE(w.desk().bill()->billNo(), billNo(39));
        QTest::keyClick(view, Qt::Key_Up);
        QTest::keyClick(view, Qt::Key_Up);
        QTest::keyClick(view, Qt::Key_Up);
        QCOMPARE(w.desk().bill()->billNo(), billNo(36));
        QCOMPARE(view->currentIndex().row(), 36);
        QTest::keyClick(view, Qt::Key_PageUp);
        int paged = w.desk().currentRow();
        QVERIFY2(paged < 35 && paged >= 0, qPrintable(QString::number(paged)));
        QCOMPARE(w.desk().bill()->billNo(), billNo(paged));
        QCOMPARE(view->currentIndex().row(), paged);
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(w.desk().bill()->billNo(), billNo(39));
        QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(w.desk().bill()->billNo(), billNo(0));
        QCOMPARE(view->currentIndex().row(), 0);
        QTest::keyClick(view, Qt::Key_PageDown);
        QCOMPARE(w.desk().bill()->billNo(), billNo(paged = w.desk().currentRow()));
        QVERIFY(paged > 1);

        const int scrolled = view->verticalScrollBar()->value();
        QWheelEvent wheel(QPointF(5, 5), view->viewport()->mapToGlobal(QPoint(5, 5)), {}, QPoint(0, 120),
                          Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view->viewport(), &wheel);
        QCOMPARE(view->verticalScrollBar()->value(), scrolled);
        QCOMPARE(w.desk().bill()->billNo(), billNo(paged));
    }

    // A bill with a typed line is left by an arrow only when the cashier
    // says so, as by a click.
    void listArrowsAskBeforeLeavingTypedWork()
    {
        Counter c;
        TForm_QT_SY w;
        Open(w);
        ClickRow(w, 0);
        QCOMPARE(w.desk().bill()->billNo(), Held);
        w.desk().bill()->addLine(SalesBill::Service).set("BM", CashierRows::Cut);
        c.msg.answer(false);
        QTableView *view = w.billGrid()->view();
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(c.msg.last(), DropQuestion);
        QCOMPARE(w.desk().bill()->billNo(), Held);
        QCOMPARE(w.desk().bill()->lines(SalesBill::Service).size(), 2);
        QCOMPARE(view->currentIndex().row(), 0);
        c.msg.answer(true);
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(w.desk().bill()->billNo(), Settled);
    }

    void newBillAndUnsavedWork()
    {
        Counter c;
        TForm_QT_SY w;
        Open(w);
        w.button(QStringLiteral("开单[F2]"))->click();
        QCOMPARE(w.numberLabel()->text(), QStringLiteral("单号：XS2026060200000004"));
        QVERIFY(!On(w, "开单[F2]") && On(w, "取消") && On(w, "挂单") && On(w, "删除") && !On(w, "撤单"));
        QVERIFY(w.nameBox()->isEnabled());
        w.nameBox()->setText(QStringLiteral("新客"));
        emit w.nameBox()->textEdited(w.nameBox()->text());
        QCOMPARE(w.desk().bill()->head().text("KH_NAME"), QStringLiteral("新客"));

        // A typed line is not dropped by a click on the list unless the cashier says so.
        BillRow &line = w.desk().bill()->addLine(SalesBill::Service);
        line.set("BM", CashierRows::Cut);
        c.msg.answer(false);
        ClickRow(w, 0);
        QCOMPARE(w.desk().bill()->state(), SalesBill::State::New);
        QVERIFY(!c.msg.last().isEmpty());
        c.msg.answer(false);
        w.reject();
        QVERIFY(w.isVisible()); // "退出" and Esc ask too
        ClickRow(w, 0);
        QCOMPARE(w.desk().bill()->billNo(), Held);
        w.reject();
        QVERIFY(!w.isVisible());
    }

    // The keyboard at the counter: after F2 the cursor is in the card entry,
    // so a card typed or swiped needs no click; a card refused keeps it
    // there; a member taken, or "散客消费", moves it to the service grid.
    void focusAtTheCounter()
    {
        Counter c;
        TForm_QT_SY w;
        Open(w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(w.desk().bill()->billNo(), Settled); // locked: the card entry is off
        QTest::keyClick(&w, Qt::Key_F2);
        QCOMPARE(w.desk().bill()->state(), SalesBill::State::New);
        QCOMPARE(QApplication::focusWidget(), w.cardEntry());

        Type(QStringLiteral("X9"));
        Press(Qt::Key_Return);
        QCOMPARE(c.msg.last(), QStringLiteral("此会员卡不存在,请重新核对"));
        QCOMPARE(QApplication::focusWidget(), w.cardEntry());

        Type(CashierRows::StoredValueCard);
        Press(Qt::Key_Return);
        QCOMPARE(w.desk().bill()->head().text("CARDNO"), CashierRows::StoredValueCard);
        QCOMPARE(QApplication::focusWidget(), w.lineGrid(0)->view());

        w.cardEntry()->setFocus();
        w.button(QStringLiteral("散客消费"))->click();
        QCOMPARE(w.desk().bill()->head().text("KH_TYPE"), SalesBill::CustomerWalkIn);
        QCOMPARE(QApplication::focusWidget(), w.lineGrid(0)->view());
    }

    // A walk-in bill by keyboard: F2, Tab to "散客消费", Enter; the cursor
    // then waits in the service grid. Enter on "散客消费" also turns a
    // member's bill back into a walk-in bill.
    void walkInByKeyboard()
    {
        Counter c;
        TForm_QT_SY w;
        Open(w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(&w, Qt::Key_F2);
        QCOMPARE(QApplication::focusWidget(), w.cardEntry());
        Press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w.button(QStringLiteral("散客消费")));
        Press(Qt::Key_Return);
        QCOMPARE(w.desk().bill()->state(), SalesBill::State::New);
        QCOMPARE(w.desk().bill()->head().text("KH_TYPE"), SalesBill::CustomerWalkIn);
        QCOMPARE(QApplication::focusWidget(), w.lineGrid(0)->view());
        Grab(w, "cashier-walk-in-by-keyboard");

        w.cardEntry()->setFocus();
        Type(CashierRows::StoredValueCard);
        Press(Qt::Key_Return);
        QCOMPARE(w.desk().bill()->head().text("KH_TYPE"), SalesBill::CustomerMember);
        w.cardEntry()->setFocus();
        Press(Qt::Key_Tab);
        Press(Qt::Key_Return);
        QCOMPARE(w.desk().bill()->head().text("KH_TYPE"), SalesBill::CustomerWalkIn);
        QVERIFY(w.desk().bill()->head().text("CARDNO").isEmpty());
        QCOMPARE(QApplication::focusWidget(), w.lineGrid(0)->view());
    }

    // Ctrl+1 straight after F2 (the cursor in the card entry of the walk-in
    // bill): the services chosen are added and the cursor goes to the new
    // line, not back to the card entry.
    void addServicesMovesToTheNewLine()
    {
        Counter c;
        TForm_QT_SY w(std::make_unique<PickingPrompts>());
        Open(w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(&w, Qt::Key_F2);
        QCOMPARE(QApplication::focusWidget(), w.cardEntry());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(w.desk().bill()->lines(SalesBill::Service).size(), 1);
        QCOMPARE(w.desk().bill()->lines(SalesBill::Service)[0].text("BM"), CashierRows::Cut);
        QCOMPARE(QApplication::focusWidget(), w.lineGrid(0)->view());
        QCOMPARE(w.lineGrid(0)->currentRow(), 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(w.desk().bill()->lines(SalesBill::Service).size(), 2);
        QCOMPARE(w.lineGrid(0)->currentRow(), 1);
    }

    // A bill with a typed line is never dropped without the question, by
    // any way of leaving it; the question is the one whose default button
    // (Enter) keeps the bill, and "取消" keeps it.
    void typedBillIsKept_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("提单[F3]") << "F3";
        QTest::newRow("a click on the list") << "click";
        QTest::newRow("查 询") << "查 询";
        QTest::newRow("今日单据") << "今日单据";
        QTest::newRow("开单 over a held bill") << "开单";
        QTest::newRow("退出") << "退出";
    }
    void typedBillIsKept()
    {
        QFETCH(QString, way);
        Counter c;
        TForm_QT_SY w;
        Open(w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        if (way == QStringLiteral("开单")) {
            ClickRow(w, 0); // the held bill, its head changed
            w.reductionBox()->setValue(8);
        } else {
            QTest::keyClick(&w, Qt::Key_F2);
        }
        BillRow &line = w.desk().bill()->addLine(SalesBill::Service);
        line.set("BM", CashierRows::Cut);
        const QString billNo = w.desk().bill()->billNo();
        const qsizetype lines = w.desk().bill()->lines(SalesBill::Service).size();
        c.msg.clear();
        c.msg.answer(false);
        if (way == QLatin1String("F3"))
            QTest::keyClick(&w, Qt::Key_F3);
        else if (way == QLatin1String("click"))
            ClickRow(w, 1);
        else if (way == QStringLiteral("开单"))
            w.button(QStringLiteral("开单[F2]"))->click();
        else
            w.button(way)->click();
        QCOMPARE(c.msg.shown.size(), 1);
        QCOMPARE(c.msg.shown.last().kind, QStringLiteral("askDiscard"));
        QCOMPARE(c.msg.last(), DropQuestion);
        QVERIFY(w.isVisible());
        QCOMPARE(w.desk().bill()->billNo(), billNo);
        QCOMPARE(w.desk().bill()->lines(SalesBill::Service).size(), lines);
        QCOMPARE(w.numberLabel()->text(), QStringLiteral("单号：") + billNo);
    }

    // The question's own box: Enter answers Cancel, which keeps the bill;
    // an ordinary question keeps OK as its default.
    void discardQuestionDefaultsToCancel()
    {
        const auto discard = MessageBoxMsg::DiscardQuestion(DropQuestion);
        discard->show();
        QTest::keyClick(discard.get(), Qt::Key_Return);
        QCOMPARE(discard->clickedButton(), discard->button(QMessageBox::Cancel));
        const auto question = MessageBoxMsg::Question(QStringLiteral("是否要打印收银挂单小票"));
        question->show();
        QTest::keyClick(question.get(), Qt::Key_Return);
        QCOMPARE(question->clickedButton(), question->button(QMessageBox::Ok));
    }

    // The tool bar's "删除" follows the bill: off for a settled bill, on for
    // a held one; the consumables' "删除" is a button of its own.
    void toolBarDeleteFollowsTheBill()
    {
        Counter c;
        TForm_QT_SY w;
        Open(w);
        QAbstractButton *remove = w.button(QStringLiteral("删除"));
        QAbstractButton *removeConsumable = w.button(TForm_QT_SY::ConsumableDeleteKey);
        QVERIFY(remove && removeConsumable && remove != removeConsumable);
        QCOMPARE(remove->parentWidget(), w.button(QStringLiteral("开单[F2]"))->parentWidget());
        QCOMPARE(w.desk().bill()->billNo(), Settled);
        QVERIFY(!remove->isEnabled());
        ClickRow(w, 0);
        QCOMPARE(w.desk().bill()->billNo(), Held);
        QVERIFY(remove->isEnabled());
        ClickRow(w, 1);
        QVERIFY(!remove->isEnabled());
    }

    void identifiedMember()
    {
        Counter c;
        QImage picture(202, 240, QImage::Format_RGB32);
        picture.fill(QColor(214, 190, 170));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPG");
        c.shop.exec("UPDATE BASE_KH SET PIC = ?, SM = '喜欢短发' WHERE BM = 'K100'", {jpeg});
        TForm_QT_SY w;
        Open(w);
        w.button(QStringLiteral("开单[F2]"))->click();
        QTest::keyClicks(w.cardEntry(), "C10 01'");
        QCOMPARE(w.cardEntry()->text(), QStringLiteral("C1001"));
        QTest::keyClick(w.cardEntry(), Qt::Key_Return);
        QCOMPARE(w.desk().bill()->head().text("CARDNO"), CashierRows::StoredValueCard);
        QCOMPARE(w.memberField("CARDNO")->text(), CashierRows::StoredValueCard);
        QCOMPARE(w.memberField("KYE")->text(), QStringLiteral("500.00"));
        QCOMPARE(w.cardEntry()->text(), QString());
        QCOMPARE(w.nameBox()->text(), QStringLiteral("储值会员"));
        QVERIFY(!w.nameBox()->isEnabled());
        QVERIFY(On(w, "消费查询") && On(w, "计次项目余次查询"));
        Grab(w, "cashier-member");

        // Nothing found: the message, the entry cleared, the member kept.
        w.cardEntry()->setText(QStringLiteral("X9"));
        QTest::keyClick(w.cardEntry(), Qt::Key_Return);
        QCOMPARE(c.msg.last(), QStringLiteral("此会员卡不存在,请重新核对"));
        QCOMPARE(w.cardEntry()->text(), QString());
        QCOMPARE(w.memberField("CARDNO")->text(), CashierRows::StoredValueCard);

        // Walk-in: typed name and sex; a woman makes one female customer.
        w.button(QStringLiteral("散客消费"))->click();
        QVERIFY(w.nameBox()->isEnabled() && !On(w, "消费查询"));
        QComboBox *sex = w.findChildren<QComboBox *>().at(1);
        QCOMPARE(sex->itemText(1), QStringLiteral("女"));
        sex->setCurrentIndex(1);
        QCOMPARE(w.desk().bill()->head().whole("C_MK"), qint64(0));
        QCOMPARE(w.desk().bill()->head().whole("C_WK"), qint64(1));
    }

    void creationSettings_data()
    {
        QTest::addColumn<QString>("trade");
        QTest::addColumn<QString>("icType");
        QTest::addColumn<int>("canChangePrice");
        QTest::addColumn<bool>("perm");
        QTest::addColumn<bool>("body");
        QTest::addColumn<bool>("spots");
        QTest::addColumn<bool>("reader");
        QTest::newRow("hair") << TradeVariant::Hair << "0" << 1 << true << false << false << false;
        QTest::newRow("beauty, contact reader") << TradeVariant::Beauty << "2" << 0 << false << true << true << true;
        QTest::newRow("nails, contactless") << TradeVariant::Nails << "3" << 1 << false << false << true << true;
        QTest::newRow("consultant") << TradeVariant::Consultant << "1" << 1 << false << false << false << false;
        QTest::newRow("hair and beauty") << TradeVariant::HairAndBeauty << "0" << 1 << false << false << true << false;
        QTest::newRow("other") << QString("X1") << "0" << 1 << true << true << true << false;
    }
    void creationSettings()
    {
        QFETCH(QString, trade);
        QFETCH(QString, icType);
        QFETCH(int, canChangePrice);
        QFETCH(bool, perm);
        QFETCH(bool, body);
        QFETCH(bool, spots);
        QFETCH(bool, reader);
        Counter c(false);
        DM->TradeVariant = trade;
        DM->CanChangePrice = canChangePrice;
        DM->SetSysParam("IC_ICTYPE", icType);
        TForm_QT_SY w;
        w.prepare();
        QCOMPARE(w.permButton()->isVisibleTo(&w), perm);
        QCOMPARE(w.button(QStringLiteral("美体"))->isVisibleTo(&w), body);
        QCOMPARE(w.findChild<QLineEdit *>() != nullptr, true);
        const auto labels = w.findChildren<QLabel *>();
        const auto bed = std::find_if(labels.begin(), labels.end(),
                                      [](QLabel *l) { return l->text() == QStringLiteral("房间床位："); });
        QVERIFY(bed != labels.end());
        QCOMPARE((*bed)->isVisibleTo(&w), spots);
        QCOMPARE(w.button(QStringLiteral("IC卡刷卡"))->isVisibleTo(&w), reader);
        QCOMPARE(w.reductionBox()->isReadOnly(), canChangePrice != 1);
    }

    void hiddenFlow()
    {
        Counter c;
        DM->HideCashierFlow = "1";
        DM->SetSysParam("SY_FCHB", "1");
        TForm_QT_SY w;
        w.prepare();
        QVERIFY(!w.queryPanel()->isVisibleTo(&w));
        QVERIFY(!w.listPanel()->isVisibleTo(&w));
        QCOMPARE(w.height(), 600);
        QCOMPARE(w.minimumSize(), w.maximumSize());
        // Services and products share one page.
        QCOMPARE(w.linePages()->tabText(0), QStringLiteral("消费明细"));
        QCOMPARE(w.linePages()->count(), 3);
        QCOMPARE(w.linePages()->currentIndex(), 0);
        Grab(w, "cashier-hidden-flow");
    }

    void boardHandOff()
    {
        Counter c;
        {
            // A bed without a bill: a new bill carrying it.
            TForm_QT_SY w;
            w.setProperty("BoardBedName", QStringLiteral("101-1床"));
            w.setProperty("BoardBedId", QStringLiteral("1"));
            w.prepare();
            QCOMPARE(w.desk().bill()->state(), SalesBill::State::New);
            QCOMPARE(w.desk().bill()->head().text("CWID"), QStringLiteral("1"));
            const auto edits = w.findChildren<QLineEdit *>();
            QVERIFY(std::any_of(edits.begin(), edits.end(),
                                [](QLineEdit *e) { return e->text() == QStringLiteral("101-1床"); }));
        }
        {
            // Settling an occupied bed: its bill, also one held yesterday.
            TForm_QT_SY w;
            w.setProperty("BoardBillNo", QStringLiteral("XS2026060100000003"));
            w.prepare();
            QCOMPARE(w.desk().bill()->billNo(), QStringLiteral("XS2026060100000003"));
            QCOMPARE(w.numberLabel()->text(), QStringLiteral("单号：XS2026060100000003"));
        }
    }

    void enterInTheTotals()
    {
        Counter c;
        TForm_QT_SY w;
        Open(w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        ClickRow(w, 0);
        w.reductionBox()->setFocus();
        QTest::keyClick(w.reductionBox(), Qt::Key_Return);
        QVERIFY(w.dueBox()->hasFocus());
        // Enter in the amount due settles: the settlement's own tests cover it.
    }
};

SALON_TEST_MAIN(TestCashierWindow)
#include "tst_cashier_window.moc"
