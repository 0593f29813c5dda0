// What the desk holds once a settlement committed (the bill, its member, the
// list row, the actions) is what reading the bill again gives; and a setting
// saved in the settings dialog rules the very next settlement.
#include "cashier/Settlement.h"
#include "core/ListModel.h"
#include "core/Rounding.h"
#include "core/SettingsModel.h"
#include "support/SettlementFixture.h"

using namespace SettlementFixture;

namespace {
const QString Today = QStringLiteral("2026-06-02 10:00:00");

// The same value: the same type, nullness and value (numbers to the bit).
void CompareValues(const QVariant &got, const QVariant &expected, const QString &what)
{
    // The type is checked first because QVariant can call an integer 1 and a double 1.0 equal,
    // which would hide a column the desk holds in another type than a load gives.
    QVERIFY2(got.metaType() == expected.metaType(),
             qPrintable(what + QStringLiteral(": type %1, read %2").arg(QString::fromLatin1(got.typeName()),
                                                                        QString::fromLatin1(expected.typeName()))));
    QVERIFY2(got.isNull() == expected.isNull(), qPrintable(what + QStringLiteral(": null")));
    // A plain == on purpose: QCOMPARE allows doubles a small relative difference, and here a sum
    // that is off in its last bit has to fail.
    if (got.typeId() == QMetaType::Double)
        QVERIFY2(got.toDouble() == expected.toDouble(), qPrintable(what));
    else
        QVERIFY2(got == expected, qPrintable(what + QStringLiteral(": ") + got.toString() + QStringLiteral(" vs ") +
                                             expected.toString()));
}

void CompareRows(const BillRow &got, const BillRow &expected, const QString &what)
{
    QCOMPARE(got.state(), expected.state());
    CompareValues(got.id(), expected.id(), what + QStringLiteral(".ID"));
    for (const QString &column : BillRow::Columns(got.table())) {
        CompareValues(got.value(column), expected.value(column), what + QLatin1Char('.') + column);
        CompareValues(got.storedValue(column), expected.storedValue(column),
                      what + QLatin1Char('.') + column + QStringLiteral(" (stored)"));
    }
}

// A mismatch in size leaves the function before the rows are indexed. The pending flag and the
// removed rows are compared as well, so a desk bill that still holds work a Write would do differs
// from a fresh load.
void CompareBills(const SalesBill &got, const SalesBill &expected)
{
    QCOMPARE(got.billNo(), expected.billNo());
    QCOMPARE(got.state(), expected.state());
    QCOMPARE(got.hasPendingChanges(), expected.hasPendingChanges());
    QCOMPARE(got.removedRows().size(), expected.removedRows().size());
    CompareRows(got.head(), expected.head(), QStringLiteral("head"));
    for (SalesBill::LineKind kind : {SalesBill::Service, SalesBill::Product}) {
        QCOMPARE(got.lines(kind).size(), expected.lines(kind).size());
        for (int i = 0; i < got.lines(kind).size(); ++i)
            CompareRows(got.lines(kind)[i], expected.lines(kind)[i], QStringLiteral("line %1/%2").arg(kind).arg(i));
    }
    QCOMPARE(got.consumables().size(), expected.consumables().size());
    for (int i = 0; i < got.consumables().size(); ++i)
        CompareRows(got.consumables()[i], expected.consumables()[i], QStringLiteral("consumable %1").arg(i));
}

void CompareMembers(const QVariantMap &got, const QVariantMap &expected)
{
    // The keys of a QVariantMap come sorted, so one comparison of the lists finds both missing and
    // extra fields before the values are looked at.
    QCOMPARE(got.keys(), expected.keys());
    for (auto it = expected.begin(); it != expected.end(); ++it)
        CompareValues(got.value(it.key()), it.value(), QStringLiteral("member.") + it.key());
}
} // namespace

// Each slot drives a real CashierDesk through its button methods. Btn_JSClick calls the
// prompts.pay hook, which fills the PaymentModel and confirms it, and its result says whether the
// bill was settled. Clock, messages and prompts are scripted before the desk is built, so no run
// waits for a user. What the desk then holds is compared with the database.
class TestSettledState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // After the settlement the desk is not read again; what it shows equals
    // the bill and member read afresh, for bills whose member row the
    // settlement knows and for those it has to read.
    void deskAfterSettlementIsAsStored_data()
    {
        // The customer column picks how the bill is built; setup is a comma-separated list of
        // options that the slot looks up by name, so a misspelt option would simply have no
        // effect.
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("setup");
        QTest::newRow("walk-in, new bill") << "walk-in" << "";
        QTest::newRow("walk-in, held bill in the list") << "walk-in" << "held,listed";
        QTest::newRow("walk-in, renumbered") << "walk-in" << "renumbered";
        QTest::newRow("walk-in, a held line removed") << "walk-in" << "held,removed";
        QTest::newRow("discount member") << "discount" << "";
        QTest::newRow("discount member, held in the list, referred") << "discount" << "held,listed,referred";
        QTest::newRow("points member, validity from the first sale") << "points" << "firstSale";
        QTest::newRow("stored-value member, counts, upgrade, referrer") << "full" << "";
        QTest::newRow("stored-value member owing") << "stored" << "debt";
    }
    void deskAfterSettlementIsAsStored()
    {
        QFETCH(QString, customer);
        QFETCH(QString, setup);
        const QStringList options = setup.split(QLatin1Char(','), Qt::SkipEmptyParts);
        TestShop shop;
        CashierRows::Fill(shop);
        FixedClock clock(Today);
        Store("JFXF_JSR_XF=100;JFJL_JSR_XF=50;XFZSJF=1;KAUTOSJ=1");
        ScriptedMsg msg;
        ScriptedPrompts prompts;
        CashierDesk desk(shop.db(), prompts);
        // Member and card rows are altered before a bill takes up the member, so the desk works
        // from the altered data from the start.
        if (options.contains(QLatin1String("referred")))
            shop.exec("UPDATE BASE_KH SET JS_MBM = 'K100', JS_MAN = '储值会员' WHERE BM = 'K102'");
        if (options.contains(QLatin1String("firstSale"))) {
            // The member begins without these two dates, so whatever the settlement stores in them
            // must also turn up in the member the desk holds.
            shop.exec("UPDATE BASE_KH SET LDATE = NULL, KKDATE = NULL WHERE BM = 'K103'");
            shop.exec("UPDATE BASE_CARD SET QXFS = 1 WHERE BM = 'T4'");
        }
        if (customer == QLatin1String("full")) {
            FullBill(shop, desk);
        } else {
            desk.BtnNewClick();
            SalesBill &bill = *desk.bill();
            if (customer == QLatin1String("discount"))
                MakeMember(bill, CashierRows::DiscountMember, CashierRows::DiscountCard);
            else if (customer == QLatin1String("points"))
                MakeMember(bill, CashierRows::PointsMember, CashierRows::PointsCard);
            else if (customer == QLatin1String("stored"))
                MakeMember(bill, CashierRows::StoredValueMember, CashierRows::StoredValueCard);
            AddLine(bill, SalesBill::Service, CashierRows::Cut, 100, 1);
            AddLine(bill, SalesBill::Service, CashierRows::Care, 80, 1, CashierRows::AssistantB);
            AddLine(bill, SalesBill::Product, CashierRows::Shampoo, 58, 2);
            BillRow &dye = bill.addConsumable();
            dye.set("XMBM", CashierRows::Cut);
            dye.set("CP_BM", CashierRows::Dye);
            dye.set("CP_COU", 0.5);
            bill.UpdateTotals();
            if (options.contains(QLatin1String("held"))) {
                QVERIFY(desk.Btn_GdClick());
                if (options.contains(QLatin1String("removed"))) {
                    // The service was stored by the hold, so it becomes a removed row that the
                    // settlement has to delete, while the next line is one it has to insert. The
                    // bill is fetched from the desk again here, as the reference above dates from
                    // before the hold.
                    desk.DeleteLine(SalesBill::Service, 0);
                    AddLine(*desk.bill(), SalesBill::Service, CashierRows::Perm, 300, 1);
                }
            }
            // Another head takes the draft's number first, so the settlement has to move the bill
            // to a new one. That is why the checks below ask the desk for the number after
            // settling.
            if (options.contains(QLatin1String("renumbered")))
                shop.exec("INSERT INTO XS_DAN (DNO, DSTATUS) VALUES (?, '1001')", {desk.bill()->billNo()});
        }
        if (options.contains(QLatin1String("listed"))) {
            // The number is noted before the list is filled and a row selected, since selecting
            // can replace the desk's bill. The comparison below fails if no row carried that
            // number.
            const QString no = desk.bill()->billNo();
            desk.TodaysBills();
            for (int r = 0; r < desk.bills().rowCountLoaded(); ++r)
                if (desk.bills().value(r, QStringLiteral("DNO")).toString() == no) desk.SelectBill(r);
            QCOMPARE(desk.bill()->billNo(), no);
        }
        const QString due = Rounding::PlainText(desk.bill()->head().number("M_YS"));
        const bool owing = options.contains(QLatin1String("debt"));
        // Runs inside Btn_JSClick, so the locals it captures by reference are still alive.
        prompts.pay = [&](PaymentModel &pay) {
            if (owing) {
                // 100 goes on the card and the rest of the amount due becomes debt, so the two
                // together cover the bill exactly.
                pay.SetAmount(Field::Card, QStringLiteral("100"));
                pay.SetAmount(Field::Debt, Rounding::PlainText(desk.bill()->head().number("M_YS") - 100));
            } else {
                // In practice the card is used for the "full" customer alone: "stored" always
                // comes with the debt option and is handled above, and walk-in, points and
                // discount customers pay cash.
                pay.SetAmount(desk.bill()->head().text("KH_TYPE") == SalesBill::CustomerMember &&
                                      customer != QLatin1String("points") && customer != QLatin1String("discount")
                                  ? Field::Card
                                  : Field::Cash,
                              due);
            }
            return pay.Confirm({});
        };
        msg.clear();
        QVERIFY2(desk.Btn_JSClick(), qPrintable(msg.texts().join(QLatin1Char('|'))));
        QCOMPARE(desk.bill()->state(), SalesBill::State::Settled);
        // Makes sure the case does what its name says: without a debt in the stored bill the
        // comparisons below would pass and prove nothing about owing.
        if (owing) QVERIFY(shop.scalar("SELECT M_KQ FROM XS_DAN WHERE DNO = ?", {desk.bill()->billNo()}).toDouble() > 0);

        // Bill, member, row and actions are all taken now, because LoadBillLines further down
        // replaces what the desk holds and the two sides would then be the same data.
        const SalesBill shown = *desk.bill();
        const QVariantMap member = desk.member();
        const int row = desk.currentRow();
        const CashierDesk::Actions actions = desk.ApplyBillState();
        if (options.contains(QLatin1String("listed"))) {
            // A bill picked from the list keeps its row, and that row already reads as settled
            // without the list being filled again. A bill not picked from the list leaves no
            // current row, which is -1.
            QVERIFY(row >= 0);
            QCOMPARE(desk.bills().value(row, QStringLiteral("DNO")).toString(), shown.billNo());
            QCOMPARE(desk.bills().value(row, QStringLiteral("DSTATUS")).toString(), SalesBill::StateSettled);
        } else {
            QCOMPARE(row, -1);
        }
        QCOMPARE(member.isEmpty(), customer == QLatin1String("walk-in"));

        const std::optional<SalesBill> stored = SalesBill::Load(shop.db(), shown.billNo());
        QVERIFY(stored);
        CompareBills(shown, *stored);
        desk.LoadBillLines(); // the bill and its member read again
        CompareBills(*desk.bill(), *stored);
        CompareMembers(member, desk.member());
        // Reading the bill again must neither move the selection in the list nor change which
        // actions are allowed.
        QCOMPARE(desk.currentRow(), row);
        QVERIFY(desk.ApplyBillState() == actions);
    }

    // A setting saved through the settings dialog is what the next
    // settlement at an open desk goes by, each way.
    void savedSettingRulesTheNextSettlement_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("service staff required (STYG)") << "STYG";
        QTest::newRow("products not from stock (SY_CPBCK)") << "SY_CPBCK";
        QTest::newRow("amount spoken (SYSPEAK)") << "SYSPEAK";
    }
    void savedSettingRulesTheNextSettlement()
    {
        QFETCH(QString, key);
        TestShop shop;
        CashierRows::Fill(shop);
        FixedClock clock(Today);
        Store("");
        ScriptedMsg msg;
        RecordedSpeech speech;
        ScriptedPrompts prompts;
        // One desk stays open through all three saves, so a setting read once when the desk is
        // built would fail the second round.
        CashierDesk desk(shop.db(), prompts);
        // A walk-in bill of a cut and a shampoo without an employee, paid in cash.
        auto settle = [&] {
            desk.BtnUndoClick(); // a refused draft dropped
            desk.BtnNewClick();
            AddLine(*desk.bill(), SalesBill::Service, CashierRows::Cut, 100, 1, QString());
            AddLine(*desk.bill(), SalesBill::Product, CashierRows::Shampoo, 58, 1, QString());
            prompts.pay = [](PaymentModel &pay) {
                // The cut at 100 and the shampoo at 58 make 158, paid exactly, so nothing but the
                // setting under test can stand in the way.
                pay.SetAmount(Field::Cash, QStringLiteral("158"));
                return pay.Confirm({});
            };
            msg.clear();
            speech.said.clear();
            // Earlier rounds may have left stock documents, so a stock-out is seen as a rise in
            // their number, not as the table having rows.
            const int documents = shop.scalar("SELECT COUNT(*) FROM JXC_DAN").toInt();
            const bool settled = desk.Btn_JSClick();
            const bool stockOut = shop.scalar("SELECT COUNT(*) FROM JXC_DAN").toInt() > documents;
            return std::tuple{settled, stockOut, !speech.said.isEmpty(), msg.texts()};
        };
        auto save = [&](bool on) {
            // A fresh model is loaded, switched and saved each time, so the value reaches the desk
            // by way of the saved settings and is not set on the desk directly.
            SettingsModel model({}, {}, DM->TradeVariant);
            model.load();
            model.setOn(key, on);
            QCOMPARE(model.save().status, SettingsModel::SaveResult::Saved);
            // Set after the save, so nothing the save does to DM's values can undo it.
            DM->ReceiptPrintMode = QStringLiteral("2"); // no receipt question
        };
        // On, off and on again shows that the open desk follows a change in both directions and
        // not just the first one.
        for (const bool on : {true, false, true}) {
            save(on);
            const auto [settled, stockOut, spoken, messages] = settle();
            if (key == QLatin1String("STYG")) {
                // When staff are required, the bill is refused with exactly this one message;
                // otherwise it settles without a message.
                QCOMPARE(settled, !on);
                QCOMPARE(messages, on ? QStringList{Settlement::NoStaffText} : QStringList());
            } else {
                QVERIFY2(settled, qPrintable(messages.join(QLatin1Char('|'))));
                // The other two settings never block the bill. Stock goes out except while
                // SY_CPBCK is on, and the amount is spoken just while SYSPEAK is on, so each round
                // also shows that one setting leaves the other's effect alone.
                QCOMPARE(stockOut, !(key == QLatin1String("SY_CPBCK") && on));
                QCOMPARE(spoken, key == QLatin1String("SYSPEAK") && on);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestSettledState)
#include "tst_settled_state.moc"
