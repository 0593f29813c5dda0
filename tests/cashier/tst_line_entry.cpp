// Line entry on the cashier desk: adding services, products and consumables,
// the quick entry, typed cells and their checks, the staff slots and lists.
#include "cashier/CashierDesk.h"
#include "cashier/LinePricing.h"
#include "cashier/PaymentModel.h"
#include "core/Pickers.h"
#include "core/Rounding.h"
#include "core/Unit_DM.h"
#include "support/CashierRows.h"
#include "support/CashierSetup.h"
#include "support/TestShop.h"

namespace {
// Every Counter runs on this moment, so what the desk dates or reads by date does not depend on
// the day the tests run.
const QString Today = QStringLiteral("2026-06-02 10:00:00");

// Answers the desk's picker windows from lists a test fills in beforehand; an empty list stands
// for a cancelled picker. Printing and the held-bill picker are refused outright.
class PickerPrompts final : public CashierPrompts
{
public:
    QStringList services, products, consumables;
    // Counts product and consumable picks alike, so a zero proves that the desk refused before it
    // opened this picker.
    int productPicks = 0;
    // The dash tells a picker that was not called from one called with an empty member code.
    QString servicesMember = QStringLiteral("-");
    bool PickHeldBill(QString *, QDate *) override { return false; }
    bool PrintTicket(const TicketJob &) override { return false; }
    bool PickServices(const QString &memberCode, QStringList *codes) override
    {
        servicesMember = memberCode;
        *codes = services;
        return !codes->isEmpty();
    }
    // The desk uses one picker for both kinds: mode 900 gets the consumables, any other mode the
    // sale goods.
    bool PickProducts(int pickMode, QStringList *codes) override
    {
        ++productPicks;
        *codes = pickMode == 900 ? consumables : products;
        return !codes->isEmpty();
    }
};

// The rows with positions, a rule and every right; a bar code with a quote.
void Fill(TestShop &shop)
{
    CashierRows::FillWithRules(shop);
    shop.exec("UPDATE BASE_CP SET FTM = ? WHERE BM = 'P01'", {QStringLiteral("69'01")});
}

// A held bill of the member (the desk reads the member with the stored bill).
void MemberBill(CashierDesk &desk, const QString &member, const QString &card)
{
    // Customer fields and a service line go into a fresh bill, and Btn_GdClick() must come last
    // because it stores them. A failed QVERIFY leaves only this helper, so the caller checks the
    // resulting bill itself.
    desk.BtnNewClick();
    desk.bill()->head().set("KH_TYPE", SalesBill::CustomerMember);
    desk.bill()->head().set("KH_ID", member);
    desk.bill()->head().set("CARDNO", card);
    desk.bill()->addLine(SalesBill::Service).set("BM", CashierRows::Care);
    QVERIFY(desk.Btn_GdClick());
}

// A shop with the rows above and a desk on a new walk-in bill.
struct Counter
{
    // Members are destroyed in reverse order, so the desk, declared last, goes before the prompts
    // and the database it was built on. It is held by pointer because it is created only after
    // Fill() has stored the rows.
    TestShop shop;
    FixedClock clock{Today};
    ScriptedMsg msg;
    PickerPrompts prompts;
    std::unique_ptr<CashierDesk> desk;
    explicit Counter(bool newBill = true)
    {
        Fill(shop);
        desk = std::make_unique<CashierDesk>(shop.db(), prompts);
        if (newBill) desk->BtnNewClick();
    }
};

int Lines(CashierDesk &desk, SalesBill::LineKind kind)
{
    return int(desk.bill()->lines(kind).size());
}
} // namespace

// Drives CashierDesk without its window: a test builds a Counter, enters lines through the desk's
// own click, entry and cell methods, and reads the rows of the bill, the returned lists or the
// saved tables. Amounts are turned into whole cents with Rounding::ToCents where binary fractions
// could blur a comparison. Settings and rights are changed after the desk exists, so the tests
// also rely on the desk reading them at the time of use.
class TestLineEntry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A count card buys no product, whichever way the product comes.
    void countCardRefusesProducts()
    {
        Counter c(false);
        ScriptedMsg &msg = c.msg;
        PickerPrompts &prompts = c.prompts;
        CashierDesk &desk = *c.desk;
        prompts.products = {CashierRows::Shampoo};
        prompts.services = {CashierRows::Cut};
        MemberBill(desk, CashierRows::CountMember, CashierRows::CountCard);
        QVERIFY(desk.CountCardBill());

        QVERIFY(!desk.AddProductsClick());
        QCOMPARE(prompts.productPicks, 0); // refused before the picker
        QCOMPARE(msg.last(), LinePricing::CountCardNoProducts);
        // Cleared after the refusal, so that the next last() cannot be satisfied by the previous
        // message, which has the same text.
        msg.clear();
        QVERIFY(!desk.QuickEntry(true, QStringLiteral("69'01")));
        QCOMPARE(msg.last(), LinePricing::CountCardNoProducts);
        msg.clear();
        QVERIFY(!desk.QuickEntry(false, QStringLiteral("洗发水")));
        QCOMPARE(msg.last(), LinePricing::CountCardNoProducts);
        msg.clear();
        // The fourth way in: an empty product row with the code typed into its cell. The refusal
        // also takes the row away, leaving no product line.
        desk.bill()->addLine(SalesBill::Product);
        QVERIFY(!desk.SetLineCell(SalesBill::Product, 0, "BM", CashierRows::Shampoo));
        QCOMPARE(msg.last(), LinePricing::CountCardNoProducts);
        QCOMPARE(Lines(desk, SalesBill::Product), 0);

        // Services: the picker lists the member's count items.
        QVERIFY(desk.AddServicesClick());
        QCOMPARE(prompts.servicesMember, CashierRows::CountMember);
        // The line chosen from the member's count items is marked with 1 in JCXF.
        QCOMPARE(desk.bill()->lines(SalesBill::Service).last().whole("JCXF"), qint64(1));
    }

    // The quick entry: by bar code (bound, a quote included), by the name
    // the short-code pop-up writes; an unknown text appends nothing.
    void quickEntry()
    {
        Counter c;
        TestShop &shop = c.shop;
        ScriptedMsg &msg = c.msg;
        CashierDesk &desk = *c.desk;

        QVERIFY(!desk.QuickEntry(true, QStringLiteral("0000")));
        // Read as SQL this text would match any product; bound as a value it matches none.
        QVERIFY(!desk.QuickEntry(true, QStringLiteral("' OR '1'='1")));
        QCOMPARE(Lines(desk, SalesBill::Product), 0);
        QVERIFY(desk.QuickEntry(true, QStringLiteral("69'01")));
        QCOMPARE(desk.bill()->lines(SalesBill::Product)[0].text("BM"), CashierRows::Shampoo);

        const QStringList offered = Pickers::LookupNames(shop.db(), 2, QStringLiteral("F"));
        QCOMPARE(offered, QStringList{QStringLiteral("发膜")});
        QVERIFY(desk.QuickEntry(false, offered[0]));
        QCOMPARE(desk.bill()->lines(SalesBill::Product)[1].text("BM"), CashierRows::Mask);
        QCOMPARE(Rounding::ToCents(desk.bill()->head().number("M_HJ")), 17800);
        QVERIFY(desk.ApplyBillState().hold); // the bill is in edit
        // A consumable is no sale good.
        QVERIFY(!desk.QuickEntry(false, QStringLiteral("染膏")));
        QCOMPARE(Lines(desk, SalesBill::Product), 2);
        // None of the failed entries above showed a message; the false result is the only sign the
        // caller gets.
        QVERIFY(msg.shown.isEmpty());
    }

    void cellChecks_data()
    {
        // The stored column is what the cell holds afterwards. A refused text does not bring the
        // old value back: in these rows the numbers fall to 0 and the YJ2 ratio to 100.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("stored");
        QTest::newRow("nine digits") << 0 << "CP_COU" << "123456789" << true << 123456789.0;
        QTest::newRow("ten digits") << 0 << "CP_COU" << "1234567890" << false << 0.0;
        // The price was 100 before; a text that starts well but ends in letters is refused whole
        // and not read as 12.
        QTest::newRow("digits then letters") << 0 << "CP_JG" << "12abc" << false << 0.0;
        QTest::newRow("letter first") << 1 << "CP_COU" << "a1" << false << 0.0;
        QTest::newRow("decimal discount") << 1 << "CP_YH" << "0.8" << true << 0.8;
        QTest::newRow("bad ratio") << 0 << "YJ2" << "x" << false << 100.0;
        QTest::newRow("half ratio") << 0 << "YJ1" << "50" << true << 50.0;
        QTest::newRow("bad share") << 1 << "TC2" << "5%" << false << 0.0;
        QTest::newRow("bad commission") << 0 << "TC1" << "1.2.3" << false << 0.0;
    }
    void cellChecks()
    {
        QFETCH(int, kind);
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(double, stored);
        Counter c;
        ScriptedMsg &msg = c.msg;
        CashierDesk &desk = *c.desk;
        const auto k = SalesBill::LineKind(kind);
        QVERIFY((k == SalesBill::Service ? desk.AppendService(CashierRows::Cut)
                                         : desk.AppendProduct(CashierRows::Shampoo)) == 0);
        QCOMPARE(desk.SetLineCell(k, 0, column, text), accepted);
        QCOMPARE(msg.shown.isEmpty(), accepted);
        if (!accepted) QCOMPARE(msg.last(), CashierDesk::BadCellText);
        QCOMPARE(desk.bill()->lines(k)[0].number(column), stored);
    }

    // A typed price needs the price right; the line total, the bill and the
    // commission follow it.
    void typedPriceAndItsFollowers()
    {
        Counter c;
        ScriptedMsg &msg = c.msg;
        CashierDesk &desk = *c.desk;
        QCOMPARE(desk.AppendService(CashierRows::Cut), 0);
        // The commission needs an employee in the slot; without one TC1 would have nothing to show
        // when the price changes.
        QVERIFY(desk.SetLineCell(SalesBill::Service, 0, "TC_MAN1", CashierRows::StylistA));
        const BillRow &line = desk.bill()->lines(SalesBill::Service)[0];
        const int before = Rounding::ToCents(line.number("TC1"));
        QVERIFY(before > 0);

        DM->CanChangePrice = 0;
        QVERIFY(!desk.CellEditable(SalesBill::Service, "CP_JG"));
        QVERIFY(!desk.SetLineCell(SalesBill::Service, 0, "CP_JG", "200"));
        QCOMPARE(Rounding::ToCents(line.number("CP_JG")), 10000);

        DM->CanChangePrice = 1;
        // Price 200 times quantity 2 makes 400, four times the first total of 100, and the
        // commission grows by the same factor.
        QVERIFY(desk.SetLineCell(SalesBill::Service, 0, "CP_JG", "200"));
        QVERIFY(desk.SetLineCell(SalesBill::Service, 0, "CP_COU", "2"));
        QCOMPARE(Rounding::ToCents(line.number("CP_HJ")), 40000);
        QCOMPARE(Rounding::ToCents(desk.bill()->head().number("M_HJ")), 40000);
        QCOMPARE(Rounding::ToCents(line.number("TC1")), before * 4);
        // A typed total: the bill follows it.
        QVERIFY(desk.SetLineCell(SalesBill::Service, 0, "CP_HJ", "100"));
        QCOMPARE(Rounding::ToCents(desk.bill()->head().number("M_YS")), 10000);

        // The commission cells need special right 6.
        DM->UserSQX = QStringList(8, QStringLiteral("0"));
        QVERIFY(!desk.SetLineCell(SalesBill::Service, 0, "TC1", "5"));
        QVERIFY(msg.shown.isEmpty());
    }

    // A total typed into a line is stored as the rounding setting rounds a
    // computed one (never below the shop's unit); a setting without a rule
    // keeps it to the cent. The bill's amounts follow the stored total.
    void typedTotalRoundedAsComputed_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("cents");
        // The amounts stand in the order of modes below: 2.675 becomes 2.67 under 0, 3.00 under 1,
        // 2.70 under 2, 3.00 under 3 and 2.68 under 9, the setting without a rule. Both lists must
        // change together, because cents[m] is read by the index of the mode.
        const QList<std::pair<QString, QList<qint64>>> rows = {
            {"2.675", {267, 300, 270, 300, 268}},
            {"0.125", {12, 0, 10, 0, 13}},
            {"1.005", {100, 100, 100, 100, 101}},
            {"12.5", {1250, 1300, 1250, 1300, 1250}},
        };
        const QStringList modes = {"0", "1", "2", "3", "9"};
        for (const auto &[typed, cents] : rows)
            for (int m = 0; m < modes.size(); ++m)
                QTest::addRow("%s under %s", qPrintable(typed), qPrintable(modes[m])) << modes[m] << typed << cents[m];
    }
    void typedTotalRoundedAsComputed()
    {
        QFETCH(QString, mode);
        QFETCH(QString, typed);
        QFETCH(qint64, cents);
        Counter c;
        // Set after the desk was built and before the total is typed, so the desk has to look the
        // mode up when it rounds.
        DM->SetSysParam("SY_SSWR", mode);
        CashierDesk &desk = *c.desk;
        QCOMPARE(desk.AppendService(CashierRows::Cut), 0);
        QVERIFY(desk.SetLineCell(SalesBill::Service, 0, "CP_HJ", typed));
        const double stored = desk.bill()->lines(SalesBill::Service)[0].number("CP_HJ");
        // A whole number of cents, nothing below.
        QCOMPARE(Rounding::ToCents(stored), cents);
        // ToCents() rounds by itself and would hide a leftover: an unrounded 2.675 could pass as
        // 268, but 267.5 against 268 is half a cent off and fails here.
        QVERIFY(qAbs(stored * 100 - double(cents)) < 1e-6);
        QCOMPARE(Rounding::ToCents(desk.bill()->head().number("M_YS")), cents);
        // For a mode with a rule the typed total must equal a computed line of one piece at that
        // price without discount. Mode 9 has no rule to compare with.
        if (mode != QLatin1String("9"))
            QCOMPARE(stored, *SalesBill::LineTotal(1, typed.toDouble(), 1.0, mode));
    }

    // Other money typed at the counter, the reduction and the payment boxes,
    // is taken to the cent (halves away from zero, as the card windows do).
    void typedMoneyToTheCent_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("2.675") << "2.675" << qint64(268);
        QTest::newRow("0.125") << "0.125" << qint64(13);
        // The nearest double to 1.005 lies slightly below it, so plainly multiplying by 100 and
        // rounding would give 100; 101 is expected.
        QTest::newRow("1.005") << "1.005" << qint64(101);
        QTest::newRow("12.5") << "12.5" << qint64(1250);
        QTest::newRow("0.004") << "0.004" << qint64(0);
    }
    void typedMoneyToTheCent()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, cents);
        Counter c;
        CashierDesk &desk = *c.desk;
        QCOMPARE(desk.AppendService(CashierRows::Cut), 0); // 100
        QVERIFY(desk.SetReduction(typed));
        QCOMPARE(Rounding::ToCents(desk.bill()->head().number("M_YH")), cents);
        QVERIFY(qAbs(desk.bill()->head().number("M_YH") * 100 - double(cents)) < 1e-6);
        // For 2.675 the reduction is 2.68, and 100 less 2.68 leaves 97.32 to pay.
        QCOMPARE(Rounding::ToCents(desk.bill()->head().number("M_YS")), 10000 - cents);
        PaymentModel pay(*desk.bill(), {}, SalesBill::CustomerWalkIn);
        // Show() comes before the amounts and Close() after them. Each amount is in the bill's
        // head at once, under the column that Column() names, without waiting for Close().
        pay.Show();
        for (const PaymentModel::Field f : {PaymentModel::Field::Cash, PaymentModel::Field::BankCard,
                                            PaymentModel::Field::Vouchers}) {
            QVERIFY(pay.SetAmount(f, typed));
            const double paid = desk.bill()->head().number(PaymentModel::Column(f));
            QCOMPARE(Rounding::ToCents(paid), cents);
            QVERIFY(qAbs(paid * 100 - double(cents)) < 1e-6);
        }
        pay.Close();
    }

    // Slot 1 picked empty clears its amount and "点客"; slot 2 keeps its own.
    void emptySlotPick()
    {
        Counter c;
        CashierDesk &desk = *c.desk;
        desk.AppendService(CashierRows::Cut);
        desk.SetSlotEmployee(SalesBill::Service, 0, 1, CashierRows::StylistA);
        desk.SetSlotEmployee(SalesBill::Service, 0, 2, CashierRows::StylistC);
        QVERIFY(desk.SetLineCell(SalesBill::Service, 0, "TC_KD1", "1"));
        const BillRow &line = desk.bill()->lines(SalesBill::Service)[0];
        const int second = Rounding::ToCents(line.number("TC2"));
        QVERIFY(second > 0);
        QVERIFY(line.number("TC1") > 0);

        desk.SetSlotEmployee(SalesBill::Service, 0, 2, QString());
        QCOMPARE(line.text("TC_MAN2"), QString());
        // Slot 2 is filled again so that the last check can show that clearing slot 1 leaves the
        // neighbour's amount alone.
        desk.SetSlotEmployee(SalesBill::Service, 0, 2, CashierRows::StylistC);
        desk.SetSlotEmployee(SalesBill::Service, 0, 1, QString());
        QCOMPARE(line.text("TC_MAN1"), QString());
        QCOMPARE(line.number("TC1"), 0.0);
        QCOMPARE(line.whole("TC_KD1"), qint64(0));
        QCOMPARE(Rounding::ToCents(line.number("TC2")), second);
    }

    // Open bills filter the service slots by category; settled bills list
    // everyone; an empty slot list is read-only.
    void employeeLists()
    {
        Counter c;
        // In these rows nobody is listed for category 201, and 0 means no filter. So slot 1 offers
        // StylistA and StylistC, slot 2 is empty and read-only, and slot 3 offers everyone.
        CashierSetup::StoreSettings("S_YG1=200;S_YG2=201;S_YG3=0");
        CashierDesk &desk = *c.desk;
        auto codes = [](const QList<PickList::Item> &items) {
            QStringList out;
            for (const PickList::Item &i : items) out << i.code.toString();
            return out;
        };
        const QStringList everyone = {CashierRows::StylistA, CashierRows::AssistantB, CashierRows::StylistC};
        CashierDesk::EmployeeLists open = desk.FillEmployeeLists();
        QCOMPARE(codes(open.all), everyone); // the one who left is not listed
        QCOMPARE(open.all[0].name, QStringLiteral("E01:张发型"));
        QCOMPARE(codes(open.serviceSlots[0]), (QStringList{CashierRows::StylistA, CashierRows::StylistC}));
        // slotReadOnly() counts slots from 1, while serviceSlots is indexed from 0, hence s - 1 in
        // the loop below.
        QVERIFY(open.slotReadOnly(2));
        QCOMPARE(codes(open.serviceSlots[2]), everyone);

        desk.AppendService(CashierRows::Cut);
        desk.bill()->head().set("DSTATUS", SalesBill::StateSettled);
        desk.bill()->Write(c.shop.db());
        QCOMPARE(desk.bill()->state(), SalesBill::State::Settled);
        CashierDesk::EmployeeLists settled = desk.FillEmployeeLists();
        for (int s = 1; s <= 3; ++s) {
            // The same settings are still stored, but a settled bill ignores them, so slot 2 is
            // open again.
            QCOMPARE(codes(settled.serviceSlots[s - 1]), everyone);
            QVERIFY(!settled.slotReadOnly(s));
        }
        QCOMPARE(desk.AppendService(CashierRows::Perm), -1); // nothing added to a settled bill
    }

    // Consumables need a service line; each takes the current service, the
    // unit, the price and quantity 1; the view narrows, the bill keeps all.
    void consumables()
    {
        Counter c;
        TestShop &shop = c.shop;
        ScriptedMsg &msg = c.msg;
        PickerPrompts &prompts = c.prompts;
        CashierDesk &desk = *c.desk;
        prompts.consumables = {CashierRows::Dye, CashierRows::Shampoo};
        QVERIFY(!desk.AddConsumablesClick(0));
        QCOMPARE(msg.last(), CashierDesk::NoServiceLineText);
        QCOMPARE(prompts.productPicks, 0);
        msg.clear();

        desk.AppendService(CashierRows::Cut);
        desk.AppendService(CashierRows::Perm);
        QVERIFY(desk.AddConsumablesClick(1)); // the sale good is no consumable
        // The first argument is the service row: the picked dye went to row 1, the perm, and this
        // one goes to row 0, the cut.
        QVERIFY(desk.AppendConsumable(0, CashierRows::Dye));
        QCOMPARE(desk.bill()->consumables().size(), 2);
        const BillRow &row = desk.bill()->consumables()[0];
        QCOMPARE(row.text("XMBM"), CashierRows::Perm);
        QCOMPARE(row.text("CP_DW"), QStringLiteral("支"));
        QCOMPARE(Rounding::ToCents(row.number("CP_JG")), 3000);
        QCOMPARE(row.number("CP_COU"), 1.0);
        QVERIFY(!desk.SetConsumableCell(0, "CP_COU", "1234567890", 1));
        QCOMPARE(msg.last(), CashierDesk::BadCellText);
        QVERIFY(desk.SetConsumableCell(0, "CP_COU", "3", 1));

        // The results are positions in the bill's full list, so they still fit SetConsumableCell()
        // and DeleteConsumable() when the view is narrowed. An empty service code gives all rows.
        QCOMPARE(desk.ConsumablesOfService(CashierRows::Cut), QList<int>{1});
        QCOMPARE(desk.ConsumablesOfService(QString()), (QList<int>{0, 1}));
        QVERIFY(desk.Btn_GdClick());
        QCOMPARE(shop.scalar("SELECT COUNT(*) FROM XS_XHS WHERE DNO = ?", {desk.bill()->billNo()}).toInt(), 2);
        QCOMPARE(shop.scalar("SELECT SUM(CP_COU) FROM XS_XHS").toInt(), 4);

        // This removes the perm's dye and then the cut. The cut's dye stays: deleting a service
        // line does not delete its consumables. Saving again replaces the stored rows, so the
        // count falls from 2 to 1.
        desk.DeleteConsumable(0);
        desk.DeleteLine(SalesBill::Service, 0);
        QVERIFY(desk.Btn_GdClick());
        QCOMPARE(shop.scalar("SELECT COUNT(*) FROM XS_XHS").toInt(), 1);
        QCOMPARE(shop.scalar("SELECT BM FROM XS_CPS").toString(), CashierRows::Perm);
    }

    void lineLists_data()
    {
        QTest::addColumn<QString>("barCodes");
        QTest::addColumn<QString>("cut");
        QTest::addColumn<QString>("shampoo");
        QTest::newRow("codes") << "0" << "F01:洗剪吹" << "P01:洗发水";
        QTest::newRow("bar codes") << "1" << "2001:洗剪吹" << "69'01:洗发水";
    }
    void lineLists()
    {
        QFETCH(QString, barCodes);
        QFETCH(QString, cut);
        QFETCH(QString, shampoo);
        Counter c;
        c.shop.exec("UPDATE BASE_FW SET FTM = '2001' WHERE BM = 'F01'");
        c.shop.exec("INSERT INTO BASE_DICT (DLB, BM, NAME) VALUES (3, '01', '瓶')");
        // SY_INTM chooses what stands before the name, the code for 0 and the bar code for 1. It
        // is stored before the lists are filled, because the filled texts depend on it.
        CashierSetup::StoreSettings(QStringLiteral("SY_INTM=") + barCodes);
        const CashierDesk::LineLists lists = c.desk->FillLineLists();
        const PickList services(lists.services), goods(lists.saleGoods), consumables(lists.consumables);
        QCOMPARE(services.nameOf(CashierRows::Cut), cut);
        QCOMPARE(goods.nameOf(CashierRows::Shampoo), shampoo);
        // Sale goods only; consumables and the service names by name.
        QCOMPARE(lists.saleGoods.size(), 2);
        // The dye is shown by its name alone under either setting.
        QCOMPARE(consumables.items().size(), 1);
        QCOMPARE(consumables.nameOf(CashierRows::Dye), QStringLiteral("染膏"));
        QCOMPARE(PickList(lists.serviceNames).nameOf(CashierRows::Cut), QStringLiteral("洗剪吹"));
        QCOMPARE(PickList(lists.units).nameOf(QStringLiteral("01")), QStringLiteral("瓶"));
    }
};

QTEST_MAIN(TestLineEntry)
#include "tst_line_entry.moc"
