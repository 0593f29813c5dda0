// The line pages of the cashier window: the quick entry and its modes, the
// buttons' refusals, cells typed and chosen in the grids, the columns the
// rights hide or lock, and the consumables' service list.
#include "cashier/LinePricing.h"
#include "cashier/forms/LinePages.h"
#include "cashier/forms/Unit_QT_SY.h"
#include "core/ListModel.h"
#include "core/Rounding.h"
#include "core/Unit_DM.h"
#include "core/forms/ListGrid.h"
#include "core/forms/Unit_LX_LR.h"
#include "support/CashierRows.h"
#include "support/CashierSetup.h"
#include "support/TestShop.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace {
// The clock is fixed here so that held bills count as today's when the tests list them again.
const QString Now = QStringLiteral("2026-06-02 15:00:00");

// Saves a picture of the window for looking at; nothing is compared with it. It works only if
// SALON_SHOTS names a folder, which must exist already, since QPixmap::save creates none and its
// result is ignored.
void Grab(QWidget &w, const QString &name)
{
    if (qEnvironmentVariableIsEmpty("SALON_SHOTS")) return;
    // Lets pending layout and paint events run first, or the picture could show the state before
    // the last change.
    QCoreApplication::processEvents();
    w.grab().save(qEnvironmentVariable("SALON_SHOTS") + '/' + name + ".png");
}

// The values are passed as numbers to lineGrid() and, in places, to setCurrentIndex() of the tabs,
// so their order must stay that of the pages.
enum Page { Services, Products, Consumables, Ratings };

ListModel &Model(TForm_QT_SY &w, Page page)
{
    return *w.lineGrid(page)->model();
}

// Finds the column by its field name, so the tests don't depend on the column order. The index is
// made afresh at each call and shouldn't be kept over a refresh, which may rebuild the rows.
QModelIndex Cell(TForm_QT_SY &w, Page page, int row, const QString &field)
{
    auto *model = static_cast<LinePageModel *>(w.lineGrid(page)->model());
    return model->index(row, model->columnOf(field));
}

// A shop with positions, a commission rule and every right.
struct Counter
{
    // The members are built in this order and the constructor's body fills the tables when all are
    // ready. Tests declare the Counter before the window, so the window is destroyed while shop
    // and clock still exist.
    TestShop shop;
    FixedClock clock{Now};
    ScriptedMsg msg;
    Counter() { CashierRows::FillWithRules(shop); }
};

// Chooses a code in a cell's drop-down and presses Enter, as the cashier
// does. False when the cell opened no drop-down.
bool Choose(TForm_QT_SY &w, Page page, const QString &field, const QString &code)
{
    // The page has to be in front before its cell is edited, as it would be for the cashier.
    w.linePages()->setCurrentIndex(page == Consumables ? 2 : page);
    QTableView *view = w.lineGrid(page)->view();
    const QModelIndex cell = Cell(w, page, 0, field);
    view->setCurrentIndex(cell);
    view->edit(cell);
    // An item view places its editors in the viewport, so that is where the drop-down is looked
    // for. None there means that the cell is locked or has another kind of editor.
    auto *combo = view->viewport()->findChild<QComboBox *>();
    if (!combo) return false;
    // findData gives -1 for a code that isn't offered, and Enter would then commit no choice.
    // Callers must name a code the list contains.
    combo->setCurrentIndex(combo->findData(code));
    // Enter goes to the open editor instead of calling setData, so the value takes the same way as
    // in use, with the editor still there while it is committed.
    QTest::keyClick(combo, Qt::Key_Return);
    return true;
}

// Check boxes such as TC_KD1 carry the checkable flag and not the editable one, so either counts.
// Only row 0 is looked at; the page must have a line.
bool Editable(TForm_QT_SY &w, Page page, const QString &field)
{
    return Cell(w, page, 0, field).flags() & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
}
} // namespace

// The tests drive the real window and read the result on both sides: what the grid shows and what
// the desk's bill holds. Lines added through desk() bypass the window, so refresh() has to follow
// before the grids are read.
class TestCashierLinePages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One bill is taken through the quick entry, the buttons and all pages. The steps build on
    // each other: the product scanned here is the one that the delete button removes near the end.
    void quickEntryAndPages()
    {
        TestShop shop;
        FixedClock clock(Now);
        ScriptedMsg msg;
        CashierRows::Fill(shop);
        // Gives the shampoo a bar code to scan; 0000 stays unknown.
        shop.exec("UPDATE BASE_CP SET FTM = '6901' WHERE BM = 'P01'");
        TForm_QT_SY w;
        w.show();
        w.prepare();
        w.button(QStringLiteral("开单[F2]"))->click();
        QVERIFY(w.desk().bill());
        QLineEdit *quick = w.quickEntry();
        QVERIFY(quick->isEnabled());
        QVERIFY(!quick->isReadOnly());

        // An unknown bar code: nothing appended, the edit cleared.
        QTest::keyClicks(quick, "0000");
        QTest::keyClick(quick, Qt::Key_Return);
        QCOMPARE(quick->text(), QString());
        QVERIFY(w.desk().bill()->lines(SalesBill::Product).isEmpty());
        QTest::keyClicks(quick, "6901");
        QTest::keyClick(quick, Qt::Key_Return);
        QCOMPARE(quick->text(), QString());
        QCOMPARE(w.desk().bill()->lines(SalesBill::Product).size(), 1);
        QVERIFY(w.button(QStringLiteral("挂单[F7]"))->isEnabled());

        // "删除" of a consumable on an empty page, "增加" without a service.
        w.button(TForm_QT_SY::ConsumableAddKey)->click();
        QCOMPARE(msg.last(), CashierDesk::NoServiceLineText);

        w.desk().AppendService(CashierRows::Cut);
        w.desk().SetSlotEmployee(SalesBill::Service, 0, 1, CashierRows::StylistA);
        w.desk().AppendConsumable(0, CashierRows::Dye);
        w.desk().bill()->line(SalesBill::Service, 0).set("PJ1", "1001");
        // The lines and the rating were set behind the window's back; without this the pictures
        // would show the old pages.
        w.refresh();
        for (int p = 0; p < w.linePages()->count(); ++p) {
            w.linePages()->setCurrentIndex(p);
            Grab(w, QStringLiteral("line-page-%1").arg(p));
        }

        // F5 on the product page deletes the product line.
        w.linePages()->setCurrentIndex(1);
        w.button(QStringLiteral("删除产品[F5]"))->click();
        QVERIFY(w.desk().bill()->lines(SalesBill::Product).isEmpty());

        // "简码" makes the edit read-only.
        for (QAbstractButton *b : w.findChildren<QAbstractButton *>())
            if (b->text() == QStringLiteral("简码")) b->click();
        // Typing in this mode doesn't go into the edit: a key opens the pinyin pop-up, as the
        // "popup" case of the next test uses.
        QVERIFY(quick->isReadOnly());
    }

    // The boxes the cashier empties all day long keep no history of what was
    // typed or scanned: nothing is held for undoing, and Ctrl+Z brings no
    // earlier code back.
    void emptiedBoxesKeepNoHistory_data()
    {
        // One row for each way in which a box is emptied. The names are matched in the if chain of
        // the test, so a new row needs a branch there.
        QTest::addColumn<QString>("box");
        QTest::newRow("quick entry, product found") << "found";
        QTest::newRow("quick entry, unknown code") << "unknown";
        QTest::newRow("quick entry, mode chosen") << "mode";
        QTest::newRow("pinyin pop-up shown again") << "popup";
        QTest::newRow("query value, today's bills") << "today";
        QTest::newRow("card entry, no such card") << "card";
    }
    void emptiedBoxesKeepNoHistory()
    {
        QFETCH(QString, box);
        TestShop shop;
        FixedClock clock(Now);
        ScriptedMsg msg;
        CashierRows::Fill(shop);
        shop.exec("UPDATE BASE_CP SET FTM = '6901' WHERE BM = 'P01'");
        TForm_LXLR popup;
        // The window reaches the pop-up through this global pointer. The guard is declared after
        // the pop-up and before the window, so on leaving, the window goes first, then the pointer
        // is cleared, then the pop-up is destroyed.
        Form_LXLR = &popup;
        const auto forget = qScopeGuard([] { Form_LXLR = nullptr; });
        TForm_QT_SY w;
        w.show();
        w.prepare();
        w.button(QStringLiteral("开单[F2]"))->click();
        QVERIFY(w.desk().bill());
        QAbstractButton *shortCode = nullptr;
        for (QAbstractButton *b : w.findChildren<QAbstractButton *>())
            if (b->text() == QStringLiteral("简码")) shortCode = b;
        QVERIFY(shortCode);

        // The same box emptied twice over, as during a day.
        QLineEdit *edit = nullptr;
        // Two rounds, since an earlier code can come back only if there was one. "found" scans
        // 6901 both times, while the other rows type 6901 and then 0000.
        for (const char *code : {"6901", "0000"}) {
            if (box == QLatin1String("found") || box == QLatin1String("unknown")) {
                edit = w.quickEntry();
                QTest::keyClicks(edit, box == QLatin1String("found") ? QStringLiteral("6901") : QString::fromLatin1(code));
                QTest::keyClick(edit, Qt::Key_Return);
            } else if (box == QLatin1String("mode")) {
                edit = w.quickEntry();
                QTest::keyClicks(edit, QString::fromLatin1(code));
                // Changing the mode empties the edit. The switch back to "条码" is needed for the
                // next round, as the edit is read-only in between.
                shortCode->click();
                for (QAbstractButton *b : w.findChildren<QAbstractButton *>())
                    if (b->text() == QStringLiteral("条码")) b->click();
            } else if (box == QLatin1String("popup")) {
                // "简码": a key on the quick entry opens the pop-up with it.
                shortCode->click();
                QTest::keyClick(w.quickEntry(), Qt::Key_X);
                edit = popup.searchBox();
                // The key that opened the pop-up is its first letter and must not get lost. The
                // code typed next lands behind it, giving x6901 in the first round.
                QCOMPARE(edit->text(), QStringLiteral("x"));
                QTest::keyClicks(edit, QString::fromLatin1(code));
                popup.hide();
                // Hiding leaves the text alone as far as this test cares; it is the next opening
                // that must start with an empty box.
                popup.DropUnder(w.quickEntry(), 2);
            } else if (box == QLatin1String("today")) {
                edit = w.queryValue();
                QTest::keyClicks(edit, QString::fromLatin1(code));
                w.button(QStringLiteral("今日单据"))->click();
            } else if (box == QLatin1String("card")) {
                edit = w.cardEntry();
                QTest::keyClicks(edit, QString::fromLatin1(code));
                QTest::keyClick(edit, Qt::Key_Return);
                // Neither code is a card number here. The box has to be emptied after the failed
                // search as well.
                QCOMPARE(msg.last(), CashierDesk::NoSuchCardText);
            }
            // Stops the test if no branch matched the row's name, before the null pointer is used.
            QVERIFY(edit);
            QCOMPARE(edit->text(), QString());
            // An empty text alone proves little: QLineEdit::clear() can be undone, while setText()
            // drops the history. Only this check tells the two apart.
            QVERIFY(!edit->isUndoAvailable());
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(edit->text(), QString());
        }
        // The same code scanned twice gives two lines, not one line with quantity 2.
        if (box == QLatin1String("found")) QCOMPARE(w.desk().bill()->lines(SalesBill::Product).size(), 2);
    }

    // Changes cells as the grid does, through setData with the role of the editor, and checks the
    // bill behind them. The expected sums follow from the steps before, so inserting a step shifts
    // the later figures.
    void cellsWriteThroughTheDesk()
    {
        Counter c;
        TForm_QT_SY w;
        w.show();
        w.prepare();
        w.button(QStringLiteral("开单[F2]"))->click();
        w.desk().AppendService(CashierRows::Cut);
        w.desk().AppendProduct(CashierRows::Shampoo);
        w.refresh();
        // A reference into the bill, so it shows each change at once. It holds only while no
        // service line is added or removed; the steps below add a product change and a consumable,
        // nothing else.
        const BillRow &cut = w.desk().bill()->lines(SalesBill::Service)[0];
        ListModel &services = Model(w, Services);

        // The quantity: the total, the footers and the bill follow.
        QVERIFY(services.setData(Cell(w, Services, 0, "CP_COU"), "2", Qt::EditRole));
        QCOMPARE(cut.whole("CP_COU"), 2);
        // Amounts are compared in cents to keep rounding of doubles out of it: 2 x 100.00 =
        // 200.00, which is 20000.
        QCOMPARE(Rounding::ToCents(cut.number("CP_HJ")), 20000);
        QCOMPARE(Cell(w, Services, 0, "CP_HJ").data().toString(), QStringLiteral("200.00"));
        QCOMPARE(services.footerText(services.index(0, 0).column()), QStringLiteral("合计"));
        // The footer under the quantity counts lines and doesn't add up quantities: one line with
        // quantity 2 gives 1.
        QCOMPARE(services.footerText(Cell(w, Services, 0, "CP_COU").column()), QStringLiteral("1"));
        QCOMPARE(services.footerText(Cell(w, Services, 0, "CP_HJ").column()), QStringLiteral("200.00"));
        // The cut's 200.00 and the shampoo's 58.00 together; the edited cell has to reach the
        // bill's total and not just its own page.
        QCOMPARE(w.dueBox()->text(), QStringLiteral("258.00"));
        QVERIFY(w.button(QStringLiteral("挂单[F7]"))->isEnabled());

        // A text that is no number: the message, and the cell is 0.
        c.msg.clear();
        services.setData(Cell(w, Services, 0, "CP_COU"), "12abc", Qt::EditRole);
        QCOMPARE(c.msg.last(), CashierDesk::BadCellText);
        // The leading 12 isn't taken as the number: the whole text is refused and the quantity
        // becomes 0.
        QCOMPARE(cut.whole("CP_COU"), 0);
        // Back to 1, so that the commissions below are worked out on a line of 100.00.
        services.setData(Cell(w, Services, 0, "CP_COU"), "1", Qt::EditRole);

        // The employee of slot 1 from its drop-down, then "点客": the slot's
        // commission by the rule each time.
        QVERIFY(services.setData(Cell(w, Services, 0, "TC_MAN1"), CashierRows::StylistA, Qt::EditRole));
        QCOMPARE(cut.text("TC_MAN1"), CashierRows::StylistA);
        // The bill stores only the code; the grid adds the name for display.
        QCOMPARE(Cell(w, Services, 0, "TC_MAN1").data().toString(), QStringLiteral("E01:张发型"));
        QCOMPARE(Rounding::ToCents(cut.number("TC1")), 1000);
        // A check box is set through CheckStateRole. Ticking it applies the rule anew, so the
        // commission goes from 10.00 to 20.00 without the employee being chosen again.
        QVERIFY(services.setData(Cell(w, Services, 0, "TC_KD1"), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(cut.whole("TC_KD1"), 1);
        QCOMPARE(Cell(w, Services, 0, "TC_KD1").data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(Rounding::ToCents(cut.number("TC1")), 2000);

        // The rating of slot 1 on the ratings page.
        QVERIFY(Model(w, Ratings).setData(Cell(w, Ratings, 0, "PJ1"), "1002", Qt::EditRole));
        // The ratings page shows the service lines, so its row 0 writes into the cut itself.
        QCOMPARE(cut.text("PJ1"), QStringLiteral("1002"));
        QCOMPARE(Cell(w, Ratings, 0, "PJ1").data().toString(), QStringLiteral("满意"));

        // The product chosen in its drop-down, as the cashier does it: the
        // line priced for the new item.
        QVERIFY(Choose(w, Products, "BM", CashierRows::Mask));
        // Fetched only after the choice, because the choice may have changed the line. The price
        // comes with the new item: 120.00 in place of the shampoo's 58.00.
        const BillRow &product = w.desk().bill()->lines(SalesBill::Product)[0];
        QCOMPARE(product.text("BM"), CashierRows::Mask);
        QCOMPARE(Rounding::ToCents(product.number("CP_HJ")), 12000);
        QCOMPARE(Cell(w, Products, 0, "BM").data().toString(), QStringLiteral("P02:发膜"));

        // A consumable's quantity.
        QVERIFY(w.desk().AppendConsumable(0, CashierRows::Dye));
        w.refresh();
        QVERIFY(Model(w, Consumables).setData(Cell(w, Consumables, 0, "CP_COU"), "3", Qt::EditRole));
        QCOMPARE(w.desk().bill()->consumables()[0].number("CP_COU"), 3.0);
    }

    // A count card buys no products, so the line must vanish at the moment its item is chosen. The
    // delicate part is the timing: the drop-down of the removed row is still open when that
    // happens.
    void countCardProductDropped()
    {
        Counter c;
        TForm_QT_SY w;
        w.show();
        w.button(QStringLiteral("开单[F2]"))->click();
        SalesBill &bill = *w.desk().bill();
        bill.head().set("KH_TYPE", SalesBill::CustomerMember);
        bill.head().set("KH_ID", CashierRows::CountMember);
        bill.head().set("CARDNO", CashierRows::CountCard);
        // The hold needs a line with an item, otherwise it would be refused. Once held, the bill
        // belongs to the count card's member.
        bill.addLine(SalesBill::Service).set("BM", CashierRows::Care);
        QVERIFY(w.desk().Btn_GdClick());
        // A line still without an item, as the cashier has it before choosing. It is added to the
        // bill the desk holds now; the reference taken before the hold isn't used again.
        w.desk().bill()->addLine(SalesBill::Product);
        w.refresh();

        // The product chosen in the grid is refused and its line leaves the
        // grid while the cell is being committed.
        QVERIFY(Choose(w, Products, "BM", CashierRows::Shampoo));
        QCOMPARE(c.msg.last(), LinePricing::CountCardNoProducts);
        QVERIFY(w.desk().bill()->lines(SalesBill::Product).isEmpty());
        // Lets whatever the window has put off until after the commit take place before the rows
        // are counted.
        QCoreApplication::processEvents();
        QCOMPARE(Model(w, Products).rowCount(), 0);
        const auto &products = static_cast<LinePageModel &>(Model(w, Products));
        // The footer counts lines, so it must fall back to 0 together with the last row.
        QCOMPARE(products.footerText(products.columnOf("CP_COU")), QStringLiteral("0"));
    }

    // The two rights are switched together, but the test checks each against its own columns.
    void columnsByRights_data()
    {
        QTest::addColumn<QString>("commissionRight");
        QTest::addColumn<int>("canChangePrice");
        QTest::newRow("every right") << "1" << 1;
        QTest::newRow("no commissions, no prices") << "0" << 0;
    }
    void columnsByRights()
    {
        QFETCH(QString, commissionRight);
        QFETCH(int, canChangePrice);
        Counter c;
        // Both rights are set before the window is made, so it is built with them from the start.
        // One is a text, the other a number.
        DM->UserSQX[5] = commissionRight;
        DM->CanChangePrice = canChangePrice;
        TForm_QT_SY w;
        w.button(QStringLiteral("开单[F2]"))->click();
        w.desk().AppendService(CashierRows::Cut);
        w.desk().AppendProduct(CashierRows::Shampoo);
        w.refresh();
        const bool commissions = commissionRight == QLatin1String("1");
        QTableView *services = w.lineGrid(Services)->view();
        // Without the right, the commission columns of the services are hidden and locked as well.
        // The products keep theirs in both cases, so the right must not be applied to every page
        // alike.
        for (const char *field : {"TC1", "TC2", "TC3"}) {
            QCOMPARE(services->isColumnHidden(Cell(w, Services, 0, field).column()), !commissions);
            QCOMPARE(Editable(w, Services, field), commissions);
            // The products' shares stay.
            QVERIFY(!w.lineGrid(Products)->view()->isColumnHidden(Cell(w, Products, 0, field).column()));
            QVERIFY(Editable(w, Products, field));
        }
        // These are hidden on the services page even with every right.
        for (const char *field : {"YJ1", "YJ2", "YJ3", "CP_DW"})
            QVERIFY(services->isColumnHidden(Cell(w, Services, 0, field).column()));
        // One right covers all three, since a changed total or CP_YH would alter the price just as
        // well. It applies to both pages.
        for (const char *field : {"CP_JG", "CP_YH", "CP_HJ"}) {
            QCOMPARE(Editable(w, Services, field), canChangePrice == 1);
            QCOMPARE(Editable(w, Products, field), canChangePrice == 1);
        }
        // The quantity can be typed without any right, while JCXF and the products' CP_DW are
        // locked even with every right.
        QVERIFY(Editable(w, Services, "CP_COU"));
        QVERIFY(!Editable(w, Services, "JCXF"));
        QVERIFY(!Editable(w, Products, "CP_DW"));

        // A refused typed price changes nothing.
        if (canChangePrice != 1) {
            // The flags only keep the view from opening an editor. A direct setData has to refuse
            // by itself, and the price stays 100.00, or 10000 cents.
            QVERIFY(!Model(w, Services).setData(Cell(w, Services, 0, "CP_JG"), "1", Qt::EditRole));
            QCOMPARE(Rounding::ToCents(w.desk().bill()->lines(SalesBill::Service)[0].number("CP_JG")), 10000);
        }
    }

    // Two reasons for a locked cell: the shop's setting for a slot, and the state of the bill. The
    // first locks single slots, the second the whole line.
    void readOnlySlotsAndSettledBills()
    {
        Counter c;
        // Slot 2 for a category no employee has; slot 3 assistants only.
        CashierSetup::StoreSettings("S_YG2=205;S_YG3=202");
        TForm_QT_SY w;
        w.button(QStringLiteral("开单[F2]"))->click();
        w.desk().AppendService(CashierRows::Cut);
        w.refresh();
        // Slot 1 has no setting and stays open. Slot 2 is locked because its list of employees
        // would be empty; slot 3 still has someone to offer.
        QVERIFY(Editable(w, Services, "TC_MAN1"));
        QVERIFY(!Editable(w, Services, "TC_MAN2"));
        QVERIFY(Editable(w, Services, "TC_MAN3"));
        QVERIFY(!Model(w, Services).setData(Cell(w, Services, 0, "TC_MAN2"), CashierRows::StylistA, Qt::EditRole));
        QVERIFY(w.desk().bill()->lines(SalesBill::Service)[0].text("TC_MAN2").isEmpty());
        // Slot 3's drop-down offers the assistant and the empty choice.
        QTableView *view = w.lineGrid(Services)->view();
        view->edit(Cell(w, Services, 0, "TC_MAN3"));
        auto *combo = view->viewport()->findChild<QComboBox *>();
        QVERIFY(combo);
        // Entry 0 is the empty choice and entry 1 the assistant. The stylist, allowed in slot 1,
        // must be missing here.
        QCOMPARE(combo->count(), 2);
        Grab(w, QStringLiteral("services-slot-list"));
        QCOMPARE(combo->itemData(1).toString(), CashierRows::AssistantB);

        // A settled bill: nothing is typed; its slots name anyone.
        QVERIFY(w.desk().Btn_GdClick());
        // The status is changed in the table after the hold has stored the bill, so the desk knows
        // nothing of it until TodaysBills reads the list again. It is the only bill, hence no
        // WHERE.
        c.shop.exec("UPDATE XS_DAN SET DSTATUS = '1002'");
        w.desk().TodaysBills();
        w.refresh();
        QCOMPARE(w.desk().bill()->state(), SalesBill::State::Settled);
        // TC_MAN1 was editable a moment ago on the same line, so the lock comes from the state and
        // not from the settings.
        for (const char *field : {"BM", "CP_COU", "TC_MAN1", "TC_MAN2", "TC_KD1"})
            QVERIFY2(!Editable(w, Services, field), field);
        QVERIFY(!Editable(w, Ratings, "PJ1"));
    }

    void consumablesNarrowedByService()
    {
        Counter c;
        // Elsewhere P02 is sold as a product; here it is marked before being added as a
        // consumable.
        c.shop.exec("UPDATE BASE_CP SET BXH = 1 WHERE BM = 'P02'");
        TForm_QT_SY w;
        w.button(QStringLiteral("开单[F2]"))->click();
        w.desk().AppendService(CashierRows::Cut);
        w.desk().AppendService(CashierRows::Perm);
        w.desk().AppendConsumable(0, CashierRows::Dye);
        w.desk().AppendConsumable(1, CashierRows::Mask);
        w.refresh();
        QListWidget *list = w.consumableServices();
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->item(2)->text(), QStringLiteral("烫发"));
        QCOMPARE(Model(w, Consumables).rowCount(), 2);

        // The perm: only its consumable shows, and it is the service line the
        // consumables go with.
        list->setCurrentRow(2);
        // setCurrentRow doesn't send itemClicked, so the click is sent by hand.
        Q_EMIT list->itemClicked(list->item(2));
        QCOMPARE(Model(w, Consumables).rowCount(), 1);
        QCOMPARE(Cell(w, Consumables, 0, "CP_BM").data().toString(), QStringLiteral("发膜"));
        QCOMPARE(w.lineGrid(Services)->currentRow(), 1);
        // A cell of the narrowed view is the bill's second consumable.
        QVERIFY(Model(w, Consumables).setData(Cell(w, Consumables, 0, "CP_COU"), "2", Qt::EditRole));
        // Row 0 of the narrowed view is index 1 in the bill. Writing by the view's row would have
        // changed the dye, whose quantity therefore is checked too.
        QCOMPARE(w.desk().bill()->consumables()[1].number("CP_COU"), 2.0);
        QCOMPARE(w.desk().bill()->consumables()[0].number("CP_COU"), 1.0);

        // Holding stores every consumable whatever the view shows.
        w.button(QStringLiteral("挂单[F7]"))->click();
        // The view is still narrowed to one row, yet both consumables must be stored.
        QCOMPARE(c.shop.scalar("SELECT COUNT(*) FROM XS_XHS").toInt(), 2);
        Q_EMIT list->itemClicked(list->item(0));
        QCOMPARE(Model(w, Consumables).rowCount(), 2);
    }

    // Covers how the cells look and how they are edited when they depend on a value of the line or
    // on a shop setting.
    void countPaidLinesAndStaffPicker()
    {
        Counter c;
        // Set before the window is made, so the staff cells get the picker in place of the
        // drop-down.
        DM->PickStaffByPosition = QStringLiteral("1");
        TForm_QT_SY w;
        w.show();
        w.button(QStringLiteral("开单[F2]"))->click();
        w.desk().AppendService(CashierRows::Cut);
        w.desk().AppendService(CashierRows::Perm);
        w.desk().bill()->line(SalesBill::Service, 0).set("JCXF", 1);
        w.refresh();
        // The line paid from counts in dark red, the other as usual.
        QCOMPARE(Cell(w, Services, 0, "BM").data(Qt::ForegroundRole).value<QColor>(), QColor(0x80, 0, 0));
        // The other line gives no colour at all, so the view uses its normal text colour.
        QVERIFY(!Cell(w, Services, 1, "BM").data(Qt::ForegroundRole).isValid());
        QCOMPARE(Cell(w, Services, 0, "JCXF").data().toString(), QStringLiteral("是"));

        // With S_YG the staff cells open the picker from their "…".
        QTableView *view = w.lineGrid(Services)->view();
        const QModelIndex staff = Cell(w, Services, 0, "TC_MAN1");
        QVERIFY(qobject_cast<StaffButtonDelegate *>(view->itemDelegateForIndex(staff)));
        view->setCurrentIndex(staff);
        view->edit(staff);
        // Editing puts a tool button into the cell. The check for a missing combo box below makes
        // sure that the picker replaces the drop-down and doesn't come on top of it.
        QVERIFY(view->viewport()->findChild<QToolButton *>());
        Grab(w, QStringLiteral("services-staff-picker"));
        QVERIFY(!view->viewport()->findChild<QComboBox *>());
        const int user = static_cast<LinePageModel &>(Model(w, Consumables)).columnOf("LY_BM");
        // The consumables page has no line here and thus no cell to ask about, so the delegate is
        // asked for by column.
        QVERIFY(qobject_cast<StaffButtonDelegate *>(w.lineGrid(Consumables)->view()->itemDelegateForColumn(user)));
    }

    // The largest quantity the cell takes: the quantity, the totals in
    // "合计金额", "应收金额" and under the grid show every digit.
    void largeTotalsShowWhole_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("total");
        QTest::newRow("one") << "1" << "38.00";
        // 999999999 x 38 = 37999999962. This is beyond 32 bits even before it is turned into
        // cents, so the arithmetic is tested along with the width.
        QTest::newRow("nine digits") << "999999999" << "37999999962.00";
    }
    void largeTotalsShowWhole()
    {
        QFETCH(QString, count);
        QFETCH(QString, total);
        Counter c;
        // The price is changed before the product is added, as the line takes its price at that
        // point.
        c.shop.exec("UPDATE BASE_CP SET FJG = 38 WHERE BM = ?", {CashierRows::Shampoo});
        TForm_QT_SY w;
        // A fixed window size gives the boxes a limited room; in a larger window the long total
        // might fit by itself.
        w.resize(1024, 740);
        w.show();
        w.prepare();
        w.button(QStringLiteral("开单[F2]"))->click();
        w.desk().AppendProduct(CashierRows::Shampoo);
        w.refresh();
        w.linePages()->setCurrentIndex(Products);
        ListModel &products = Model(w, Products);
        QVERIFY(products.setData(Cell(w, Products, 0, "CP_COU"), count, Qt::EditRole));
        // The widths and fonts may be adjusted only when the events run, so nothing is measured
        // before.
        QCoreApplication::processEvents();
        const int amount = Cell(w, Products, 0, "CP_HJ").column();
        QCOMPARE(products.footerText(amount), total);
        // With a single line and nothing deducted, both boxes show the same amount as the footer.
        for (QLineEdit *box : {w.totalBox(), w.dueBox()}) {
            QCOMPARE(box->text(), total);
            // The room for the text is what remains inside the frame after the text margins. The
            // text is measured in the font the box has now, so a smaller font is a valid way to
            // make it fit.
            const int room = box->contentsRect().width() - box->textMargins().left() - box->textMargins().right();
            QVERIFY2(QFontMetrics(box->font()).horizontalAdvance(total) <= room, qPrintable(total));
        }
        QTableView *grid = w.lineGrid(Products)->view();
        // The 6 pixels on top leave room for the cell's own padding; a column exactly as wide as
        // the digits could still cut them off.
        QVERIFY(grid->columnWidth(amount) >= grid->fontMetrics().horizontalAdvance(total) + 6);
        // The quantity itself widens its column as the sums do theirs.
        const QModelIndex quantity = Cell(w, Products, 0, "CP_COU");
        QCOMPARE(quantity.data().toString(), count);
        QVERIFY2(grid->columnWidth(quantity.column()) >= grid->fontMetrics().horizontalAdvance(count) + 6,
                 qPrintable(QString::number(grid->columnWidth(quantity.column()))));
        // A small amount keeps the large figures.
        if (count == QLatin1String("1")) QCOMPARE(w.totalBox()->font().pixelSize(), 16);
        Grab(w, QStringLiteral("cashier-large-totals-") + count);
    }
};

// The tests need real widgets, so this main creates a QApplication before running them.
QTEST_MAIN(TestCashierLinePages)
#include "tst_cashier_line_pages.moc"
