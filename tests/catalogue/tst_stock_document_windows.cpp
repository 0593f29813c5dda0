// The stock document windows: which buttons a document's state offers, the
// customer-return start, what the head boxes and buttons write, and the
// adjustment button of the stocktaking window.
#include "catalogue/StockDocuments.h"
#include "catalogue/forms/Unit_KC_CK.h"
#include "catalogue/forms/Unit_KC_PD.h"
#include "catalogue/forms/Unit_KC_RJ.h"
#include "core/forms/ListGrid.h"
#include "support/GridTyping.h"
#include "support/TestShop.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>

using namespace StockDocuments;

namespace {
// Each test builds its own Shop before its window, so the database outlives the window that uses
// it. P1 starts at stock 10, price 20, supplier S1; P2 at stock 6, price 15, no supplier; Y1 is
// the one staff member entered here, and stock-out tests use that code as the receiver. The stock
// figures asserted below are these plus or minus the typed quantities.
struct Shop : TestShop
{
    FixedClock clock{QStringLiteral("2024-05-06 10:00:00")};
    ScriptedMsg msg;

    Shop()
    {
        dm.CurUser = QStringLiteral("admin");
        exec(QStringLiteral("INSERT INTO BASE_CP (BM, NAME, FDW, FLB, FJG, FKC, FGHS, BXH) VALUES "
                            "('P1', '洗发水', '01', 'L1', 20, 10, 'S1', 0), ('P2', '护发素', '02', 'L2', 15, 6, NULL, 0)"));
        exec(QStringLiteral("INSERT INTO BASE_YG (BM, NAME, YST) VALUES ('Y1', '张三', '1001')"));
    }
    // toInt() turns a NULL FKC into 0, so this helper cannot tell empty stock from none left. That
    // is enough here, because both products start with a number.
    int stock(const QString &code) { return scalar(QStringLiteral("SELECT FKC FROM BASE_CP WHERE BM = ?"), {code}).toInt(); }
};

// The result is owned by the caller and typed as the base class, which lets buttons() drive the
// three windows with the same calls.
std::unique_ptr<StockDocumentWindow> Open(Kind kind)
{
    switch (kind) {
    case StockIn: return std::make_unique<TForm_KC_RK>();
    case StockOut: return std::make_unique<TForm_KC_CK>();
    case Stocktaking: return std::make_unique<TForm_KC_PD>();
    }
    // Reached only for a value outside the three cases. buttons() dereferences the result at once,
    // so another kind needs its own case above before it gets a data row.
    return {};
}

// The toolbar and lines buttons that are enabled, in a fixed order.
QString Enabled(StockDocumentWindow &w)
{
    QStringList on;
    // The expected strings in buttons_data() must list their names in this order, with "head" and
    // "lines" last, because the two are compared as whole strings.
    for (const char *name : {"新建", "取消操作", "保存", "审核", "取消审核", "删除", "调帐"}) {
        QAction *a = w.button(QString::fromUtf8(name));
        // An action the window does not have counts the same as a disabled one, so one list of
        // names serves the windows with "调帐" and those without it.
        if (a && a->isEnabled()) on << QString::fromUtf8(name);
    }
    if (w.headGroup()->isEnabled()) on << QStringLiteral("head");
    // The add button stands for line editing as a whole; buttons() checks the grid's own edit
    // triggers separately.
    if (w.lineButton(QStringLiteral("增加"))->isEnabled()) on << QStringLiteral("lines");
    return on.join(QLatin1Char(' '));
}
} // namespace

class TestStockDocumentWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void buttons_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("state"); // none, new, open, edited, audited
        QTest::addColumn<QString>("enabled");
        QTest::newRow("in: no document") << int(StockIn) << "none" << "新建";
        QTest::newRow("in: new") << int(StockIn) << "new" << "取消操作 保存 head lines";
        QTest::newRow("in: saved") << int(StockIn) << "open" << "新建 审核 删除 head lines";
        // An edit to a saved document brings back cancel and save and takes "新建" away until one of
        // them is used. Audit and deletion stay on offer.
        QTest::newRow("in: edited") << int(StockIn) << "edited" << "取消操作 保存 审核 删除 head lines";
        QTest::newRow("in: audited") << int(StockIn) << "audited" << "新建 取消审核";
        QTest::newRow("out: audited") << int(StockOut) << "audited" << "新建 取消审核";
        QTest::newRow("count: saved") << int(Stocktaking) << "open" << "新建 审核 删除 head lines";
        // The stocktaking was counted as 0 against a book stock of 10 and has not been adjusted,
        // so "调帐" joins the buttons of an audited document. adjustmentButton() covers its
        // disappearance afterwards.
        QTest::newRow("count: audited") << int(Stocktaking) << "audited" << "新建 取消审核 调帐";
    }
    void buttons()
    {
        QFETCH(int, kind);
        QFETCH(QString, state);
        QFETCH(QString, enabled);
        Shop shop;
        auto w = Open(Kind(kind));
        // The states build on each other: "new" is an unsaved document with one line, "open" is
        // that document saved, and "edited" and "audited" go one step further from "open". Only
        // "none" leaves the window as it was constructed.
        if (state != QLatin1String("none")) {
            w->newDocument();
            w->addLines({QStringLiteral("P1")});
            // A stock-out without a receiver is refused at audit, so the "out: audited" row would
            // never reach its state without this.
            if (kind == StockOut) w->setReceiver(QStringLiteral("Y1"));
        }
        if (state == QLatin1String("open") || state == QLatin1String("edited") || state == QLatin1String("audited"))
            w->saveDocument();
        // Calling the signal directly stands in for a keystroke. The text of the box itself does
        // not change; the window learns of the edit from textEdited alone.
        if (state == QLatin1String("edited")) w->memoBox()->textEdited(QStringLiteral("备注"));
        if (state == QLatin1String("audited")) w->auditDocument();
        QCOMPARE(Enabled(*w), enabled);
        // The grid must be read-only exactly when "lines" is missing from the expected string. For
        // "新建 取消审核" both sides are true; for a saved document both are false.
        QCOMPARE(w->linesGrid()->view()->editTriggers() == QAbstractItemView::NoEditTriggers,
                 !enabled.contains(QStringLiteral("lines")));
    }

    void customerReturn()
    {
        Shop shop;
        TForm_KC_RK w;
        // The mode has to be set before show(), which is what starts the new return document: the
        // test never calls newDocument() itself.
        w.ReturnMode = 1;
        w.show();
        QVERIFY(w.head().isNew());
        QCOMPARE(w.typeBox()->currentData().toString(), CustomerReturn);
        QCOMPARE(w.typeBox()->currentText(), QStringLiteral("顾客退货"));
        w.addLines({QStringLiteral("P2")});
        w.lines()->setNumberText(0, QStringLiteral("CP_COU"), QStringLiteral("2"));
        w.saveDocument();
        w.auditDocument();
        // P2 starts at 6 and the return of 2 is a stock-in, so 6 + 2 = 8. The query after it needs
        // no WHERE because this is the only document in the shop.
        QCOMPARE(shop.stock(QStringLiteral("P2")), 8);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT RU_DTYPE FROM JXC_DAN")).toString(), CustomerReturn);
        QCOMPARE(shop.msg.last(), QStringLiteral("审核完毕"));
    }

    // Closing a window with a typed, unsaved document asks first; "Cancel"
    // keeps the window and the document, OK gives it up. A document nobody
    // typed into, or one just saved, closes without a word.
    void closingUnsavedDocument_data()
    {
        QTest::addColumn<QString>("typed"); // none, line, memo, saved
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closed");
        // Where no question is expected the answer is false, so a question asked by mistake would
        // keep the window open and fail the row on "closed" as well.
        QTest::newRow("nothing typed") << "none" << false << false << true;
        QTest::newRow("a line, kept") << "line" << false << true << false;
        QTest::newRow("a line, given up") << "line" << true << true << true;
        QTest::newRow("a remark, kept") << "memo" << false << true << false;
        QTest::newRow("saved") << "saved" << false << false << true;
    }
    void closingUnsavedDocument()
    {
        QFETCH(QString, typed);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(bool, closed);
        Shop shop;
        TForm_KC_RK w;
        w.show();
        w.newDocument();
        if (typed != QLatin1String("none") && typed != QLatin1String("memo")) {
            w.addLines({QStringLiteral("P1")});
            w.lines()->setNumberText(0, QStringLiteral("CP_COU"), QStringLiteral("4"));
        }
        if (typed == QLatin1String("memo")) {
            w.memoBox()->setText(QStringLiteral("月初进货"));
            // QLineEdit::setText() does not emit textEdited, so the signal is sent by hand after
            // it; otherwise the window would not take the remark as typed.
            Q_EMIT w.memoBox()->textEdited(w.memoBox()->text());
        }
        if (typed == QLatin1String("saved")) w.saveDocument();
        // Messages from the save are dropped first, so last() is empty unless closing asks. The
        // answer has to be in place before the trigger, because the question is answered during
        // that call.
        shop.msg.clear();
        shop.msg.answer(answer);
        w.button(QStringLiteral("退出"))->trigger();
        QCOMPARE(shop.msg.last(), asked ? QStringLiteral("单据尚未保存，是否放弃？") : QString());
        QCOMPARE(w.isVisible(), !closed);
        // Lines reach JXC_CPS only by saving. A document given up leaves none behind, and neither
        // does one that is kept open unsaved.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM JXC_CPS")).toInt(), typed == QLatin1String("saved") ? 1 : 0);
        if (!closed) QCOMPARE(w.lines()->rowCount(), typed == QLatin1String("line") ? 1 : 0);
    }

    // A production date typed into a line: read as a day; a text that is not
    // a date is said and the cell keeps its last good date; an emptied cell
    // clears it.
    void productionDateTypedIntoALine()
    {
        Shop shop;
        TForm_KC_RK w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.newDocument();
        w.addLines({QStringLiteral("P1")});
        w.findChild<QTabWidget *>()->setCurrentIndex(1);
        // The column is looked up by field name, so the test survives a reordering of the grid. It
        // stays -1 if no column has the field.
        int column = -1;
        for (int c = 0; c < w.lines()->columns().size(); ++c)
            if (w.lines()->columns()[c].field == QLatin1String("SC_DATE")) column = c;
        // A plain QModelIndex is not updated when its model changes. The same index is used again
        // after the save, so the test depends on the line staying in row 0.
        const QModelIndex cell = w.lines()->index(0, column);
        QTableView *view = w.linesGrid()->view();
        shop.msg.clear();
        QVERIFY(TypeIntoCell(view, cell, QStringLiteral("2024.4.1")));
        QVERIFY(shop.msg.texts().isEmpty());
        QCOMPARE(w.lines()->value(0, QStringLiteral("SC_DATE")).toString(), QStringLiteral("2024-04-01 00:00:00"));
        // The three texts fail differently: no date at all, a month of 13, and a time without a
        // day. Each must give one message, leave the April date stored and keep the cell current
        // for another try.
        for (const char *bad : {"上个月", "2024-13-01", "12:30"}) {
            shop.msg.clear();
            QVERIFY(TypeIntoCell(view, cell, QString::fromUtf8(bad)));
            QCOMPARE(shop.msg.texts(), QStringList{QStringLiteral("日期格式错误。")});
            QCOMPARE(w.lines()->value(0, QStringLiteral("SC_DATE")).toString(), QStringLiteral("2024-04-01 00:00:00"));
            QCOMPARE(view->currentIndex(), cell);
        }
        w.saveDocument();
        QCOMPARE(shop.scalar(QStringLiteral("SELECT SC_DATE FROM JXC_CPS")).toString(), QStringLiteral("2024-04-01 00:00:00"));
        shop.msg.clear();
        // Clearing the cell is accepted silently and stores NULL, unlike a bad text, which is
        // reported and leaves the old date.
        QVERIFY(TypeIntoCell(view, cell, QString()));
        QVERIFY(shop.msg.texts().isEmpty());
        QVERIFY(w.lines()->value(0, QStringLiteral("SC_DATE")).isNull());
    }

    // The head boxes write what they show; the receiver comes from the staff
    // code; audit from the window reloads the history with the new state.
    void stockOutFromTheWindow()
    {
        Shop shop;
        TForm_KC_CK w;
        w.newDocument();
        w.addLines({QStringLiteral("P1"), QStringLiteral("P2")});
        QCOMPARE(w.lines()->value(0, QStringLiteral("CP_JG")).toDouble(), 20.0);
        w.lines()->setNumberText(0, QStringLiteral("CP_COU"), QStringLiteral("3"));
        w.auditDocument(); // a new head cannot be audited yet
        QVERIFY(w.head().isNew());
        w.saveDocument();
        w.auditDocument();
        // The save went through without a receiver; only the audit insists on one. The receiver is
        // then set and the audit repeated.
        QCOMPARE(shop.msg.last(), QStringLiteral("领取人员为空。"));
        w.setReceiver(QStringLiteral("Y1"));
        QCOMPARE(w.receiverBox()->currentText(), QStringLiteral("Y1-张三"));
        w.warehouseBox()->setCurrentIndex(w.warehouseBox()->findData(ConsumablesStore));
        w.auditDocument();
        QCOMPARE(shop.msg.last(), QStringLiteral("审核完毕"));
        QCOMPARE(shop.stock(QStringLiteral("P1")), 7);
        // Receiver and warehouse were changed after the save, with no second save, so this shows
        // that the audit writes the shown head as well. The string is Y1, then warehouse 1002,
        // then status 1002.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT RU_MAN || RU_CK || DSTATUS FROM JXC_DAN")).toString(),
                 QStringLiteral("Y110021002"));
        QCOMPARE(w.history()->rowCount(), 1);
        QCOMPARE(w.history()->displayText(0, 7), QStringLiteral("已审核"));
        QVERIFY(!w.headGroup()->isEnabled());
    }

    // P1 is counted as 12 against a book stock of 10, so the adjustment yields one stock-in for
    // the surplus of 2 and no stock-out. That is why a single message and a single document
    // pointing back through DY_DNO are expected.
    void adjustmentButton()
    {
        Shop shop;
        TForm_KC_PD w;
        w.newDocument();
        w.addLines({QStringLiteral("P1")});
        w.lines()->setNumberText(0, QStringLiteral("CP_COU"), QStringLiteral("12"));
        w.saveDocument();
        w.auditDocument();
        QVERIFY(w.button(QStringLiteral("调帐"))->isEnabled());
        w.adjustDocument();
        QCOMPARE(shop.msg.last(), QStringLiteral("盘库入库单已经生成请到入库操作里面审核 。"));
        QCOMPARE(w.history()->displayText(0, 7), w.head().RK_DNO);
        QVERIFY(!w.head().RK_DNO.isEmpty());
        // Not offered again once adjusted.
        QVERIFY(!w.button(QStringLiteral("调帐"))->isEnabled());
        // Cancelling the audit does not undo the adjustment. The button stays off and the
        // generated stock-in is still there.
        w.cancelAudit();
        QVERIFY(!w.button(QStringLiteral("调帐"))->isEnabled());
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM JXC_DAN WHERE DY_DNO = ?"), {w.head().RU_DNO}).toInt(), 1);
    }

    // A stocktaking deleted at another machine while the window shows it:
    // "调帐" says so, writes nothing, and the window reads its list again.
    void adjustmentOfADeletedStocktaking()
    {
        Shop shop;
        TForm_KC_PD w;
        // Two stocktakings of the same product are told apart by their counts: row 0 of the
        // history holds 12 and row 1 holds 8. The 8 checked at the end proves that the lines were
        // reloaded along with the head.
        for (const char *counted : {"12", "8"}) {
            w.newDocument();
            w.addLines({QStringLiteral("P1")});
            w.lines()->setNumberText(0, QStringLiteral("CP_COU"), QString::fromLatin1(counted));
            w.saveDocument();
            w.auditDocument();
        }
        QCOMPARE(w.history()->rowCount(), 2);
        const Head kept = HeadOf(w.history()->row(1));
        w.moveTo(0);
        const Head deleted = w.head();
        QVERIFY(w.button(QStringLiteral("调帐"))->isEnabled());
        // Its audit cancelled and the document deleted there.
        shop.exec(QStringLiteral("DELETE FROM JXC_DAN WHERE ID = ?"), {deleted.id});
        shop.exec(QStringLiteral("DELETE FROM JXC_CPS WHERE CP_DNO = ?"), {deleted.RU_DNO});

        shop.msg.clear();
        w.adjustDocument();
        QCOMPARE(shop.msg.texts(), QStringList{GoneText});
        QCOMPARE(w.history()->rowCount(), 1);
        // With its document gone the window must end up on the remaining one, with a head that is
        // not marked gone, or the next write from it would concern a document that no longer
        // exists.
        QCOMPARE(w.head().RU_DNO, kept.RU_DNO);
        QVERIFY(!w.head().gone);
        QCOMPARE(w.lines()->value(0, QStringLiteral("CP_COU")).toInt(), 8);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM JXC_DAN WHERE DY_DNO IS NOT NULL")).toInt(), 0);
    }
};

// The moc include has to follow, because a class with Q_OBJECT declared in a .cpp file needs its
// generated code compiled into the same unit.
SALON_TEST_MAIN(TestStockDocumentWindows)
#include "tst_stock_document_windows.moc"
