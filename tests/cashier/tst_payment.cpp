// The payment of a bill without its dialog: how the amount due is split when
// the payment is shown, points as cash, the limits of a box, the checks of
// "结算" in their order, free of charge, the card password, the devices, and
// the payment as the desk offers it to the settlement.
#include "cashier/CashierDesk.h"
#include "cashier/PaymentModel.h"
#include "core/Devices.h"
#include "core/Rounding.h"
#include "core/Users.h"
#include "support/CashierRows.h"
#include "support/TestShop.h"
#include "support/UserDigests.h"

#include <functional>

using Field = PaymentModel::Field;

namespace {
// The time given to the fixed clock in the tests that run a whole desk, so that they do not depend
// on the day they are run.
const QString Today = QStringLiteral("2026-06-02 10:00:00");

// The drawer and the pole display, recording what they were asked; `works`
// false makes both fail.
class CounterDevices final : public CashDrawer, public PoleDisplay
{
public:
    // Installs the object as both devices at once, so calls made through either interface land in
    // the same record. The object has to outlive the desk that uses it.
    CounterDevices()
    {
        CashDrawer::install(this);
        PoleDisplay::install(this);
    }
    // Takes both pointers back, otherwise a later test could reach an object that no longer
    // exists.
    ~CounterDevices() override
    {
        CashDrawer::install(nullptr);
        PoleDisplay::install(nullptr);
    }
    bool open() override
    {
        // Counted before the result is returned, so an attempt on a failing drawer counts as well.
        ++kicks;
        return works;
    }
    bool show(const QString &port, const QString &rate, const QString &mode, const QString &value) override
    {
        shown.append({port, rate, mode, value});
        return works;
    }
    bool works = true;
    int kicks = 0;
    QList<QStringList> shown;
};

// Writes settings given as "NAME=value;NAME=value". An empty text writes nothing and leaves the
// shop's settings as they are. The split is at the first '=', so a value may contain another one,
// but each pair needs its own. The tests make their TestShop first and store the settings before
// they build the payment.
void Store(const QString &pairs)
{
    for (const QString &pair : pairs.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        DM->SetSysParam(pair.left(eq), pair.mid(eq + 1));
    }
}

// A bill with no lines: the amount due is written straight into M_YS, so a payment can be tested
// for any sum without pricing goods.
SalesBill Bill(double due, const QString &customerType)
{
    SalesBill bill = SalesBill::Create(QStringLiteral("XS2026060200000001"));
    bill.head().set("KH_TYPE", customerType);
    bill.head().set("M_YS", due);
    return bill;
}

// The member's row as the payment reads it: card number, balance, points and stored card password.
// The password is empty unless a test passes one. Walk-in customers get an empty map instead.
QVariantMap Member(double balance, double points, const QString &cardPassword = QString())
{
    return {{QStringLiteral("CARDNO"), CashierRows::StoredValueCard},
            {QStringLiteral("KYE"), balance},
            {QStringLiteral("KJF"), points},
            {QStringLiteral("CARDPWD"), cardPassword}};
}

// Amounts are compared as whole cents, so the expected values can be exact integers: 219.6 reads
// as 21960.
qint64 Cents(const SalesBill &bill, const char *column)
{
    return Rounding::ToCents(bill.head().number(QLatin1String(column)));
}

// The payment columns as "cash/card/debt/bank/vouchers/points cash/points/change" in cents.
QString Columns(const SalesBill &bill)
{
    // One text for the whole payment, so a single comparison also catches a column that should
    // have stayed at 0. M_MD is not part of it and is checked separately where it matters.
    QStringList out;
    for (const char *c : {"M_XJ", "M_HY", "M_KQ", "M_XY", "M_DJ", "M_DX", "M_JF", "M_ZL"})
        out << QString::number(Cents(bill, c));
    return out.join(QLatin1Char('/'));
}

// Stands in for the desk's dialogs. The desk hands its PaymentModel to TakePayment, and the test's
// script then acts as the cashier would: it types amounts, confirms or cancels.
class ScriptedPrompts final : public CashierPrompts
{
public:
    bool PickHeldBill(QString *, QDate *) override { return false; }
    bool PrintTicket(const TicketJob &) override { return false; }
    bool TakePayment(PaymentModel &payment) override
    {
        // Counted before the script runs, so a cancelled payment counts too, and a count of 0
        // proves that the desk never asked.
        ++asked;
        // Without a script the payment counts as cancelled.
        return pay ? pay(payment) : false;
    }
    std::function<bool(PaymentModel &)> pay;
    int asked = 0;
};
} // namespace

// Most tests follow the same path: make a shop, store the settings, build a bill and a
// PaymentModel over it, call Show() to fill the boxes, change them with SetAmount() and end with
// Confirm(). The model holds a reference to the bill and writes the amounts into its head, so
// results are read from the bill, while ScriptedMsg collects the messages. Show() comes first
// because it clears old amounts and sets the starting split that later steps build on. The last
// two tests go through CashierDesk instead.
class TestPayment : public QObject
{
    Q_OBJECT

private Q_SLOTS:

    void showSplit_data()
    {
        QTest::addColumn<bool>("member");
        QTest::addColumn<double>("balance");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("columns"); // cents, as Columns()
        QTest::addColumn<QString>("message");
        // The focus is kept as an int, so rows cast the Field value. Qt Test checks each value's
        // type against its column.
        QTest::addColumn<int>("focus");
        QTest::addColumn<QString>("enabled"); // cash card debt bank vouchers, 1 or 0
        QTest::addColumn<bool>("cardReadOnly");

        // A walk-in customer has no card and cannot owe, so those two boxes are closed and the
        // whole amount starts as cash.
        QTest::newRow("walk-in") << false << 0.0 << "" << "10000/0/0/0/0/0/0/0" << "" << int(Field::Cash)
                                 << "10011" << false;
        // With SY_HYKXF=1 only the card and debt boxes are open, the reverse of the walk-in case.
        QTest::newRow("card only") << true << 500.0 << "SY_HYKXF=1" << "0/10000/0/0/0/0/0/0" << ""
                                   << int(Field::Card) << "01100" << false;
        // No split here although 20 does not cover 100: cash is closed, so the card box keeps the
        // full amount. The short balance is refused later, by Confirm(), as the "card only, short"
        // row of confirmChecks shows.
        QTest::newRow("card only, short balance") << true << 20.0 << "SY_HYKXF=1" << "0/10000/0/0/0/0/0/0" << ""
                                                  << int(Field::Card) << "01100" << false;
        QTest::newRow("balance enough") << true << 500.0 << "" << "0/10000/0/0/0/0/0/0" << "" << int(Field::Card)
                                        << "11111" << false;
        // A balance equal to the amount due counts as enough, so there is no split and no message.
        QTest::newRow("balance equal") << true << 100.0 << "" << "0/10000/0/0/0/0/0/0" << "" << int(Field::Card)
                                       << "11111" << false;
        // The card gives all it has, 80, and cash takes the remaining 20. The cashier is told
        // about the split.
        QTest::newRow("balance 80 for 100") << true << 80.0 << "" << "2000/8000/0/0/0/0/0/0"
                                            << "会员卡余额额不足100元，支付方式拆分为现金结算。" << int(Field::Card)
                                            << "11111" << false;
        // The smallest possible split: 99.99 from the card leaves exactly one cent for cash.
        QTest::newRow("balance 0.01 short") << true << 99.99 << "" << "1/9999/0/0/0/0/0/0"
                                            << "会员卡余额额不足100元，支付方式拆分为现金结算。" << int(Field::Card)
                                            << "11111" << false;
        // With an empty card the overdraft setting decides who pays: SY_HYTZ=1 puts the full 100
        // on the card, SY_HYTZ=0 puts it in cash. In both cases the card box is read-only and the
        // focus goes to cash.
        QTest::newRow("no balance, overdraft") << true << 0.0 << "SY_HYTZ=1" << "0/10000/0/0/0/0/0/0" << ""
                                               << int(Field::Cash) << "11111" << true;
        QTest::newRow("no balance") << true << 0.0 << "SY_HYTZ=0" << "10000/0/0/0/0/0/0/0" << "" << int(Field::Cash)
                                    << "11111" << true;
        // A negative balance is not added to the bill: cash takes 100, not 130.
        QTest::newRow("overdrawn") << true << -30.0 << "" << "10000/0/0/0/0/0/0/0" << "" << int(Field::Cash)
                                   << "11111" << true;
    }
    void showSplit()
    {
        QFETCH(bool, member);
        QFETCH(double, balance);
        QFETCH(QString, settings);
        QFETCH(QString, columns);
        QFETCH(QString, message);
        QFETCH(int, focus);
        QFETCH(QString, enabled);
        QFETCH(bool, cardReadOnly);
        TestShop shop;
        ScriptedMsg msg;
        // Stored before the model is built, so the payment finds the settings of this row from the
        // start.
        Store(settings);
        SalesBill bill = Bill(100, member ? SalesBill::CustomerMember : SalesBill::CustomerWalkIn);
        // What an earlier payment left in the bill is cleared.
        for (const char *c : {"M_XJ", "M_HY", "M_XY", "M_DJ", "M_KQ", "M_DX", "M_JF", "M_MD"})
            bill.head().set(QLatin1String(c), 7);

        // A walk-in customer is an empty member map together with the walk-in type. The two are
        // passed separately and have to agree.
        PaymentModel pay(bill, member ? Member(balance, 0) : QVariantMap(), bill.head().text("KH_TYPE"));
        pay.Show();
        QCOMPARE(Columns(bill), columns);
        // M_MD held 7 from the loop above. Columns() leaves it out, so the clearing is checked
        // here.
        QCOMPARE(Cents(bill, "M_MD"), 0);
        QCOMPARE(msg.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(int(pay.focus()), focus);
        QString on;
        // The order of this list has to match the digits in the "enabled" column.
        for (Field f : {Field::Cash, Field::Card, Field::Debt, Field::BankCard, Field::Vouchers})
            on += pay.isEnabled(f) ? QLatin1Char('1') : QLatin1Char('0');
        QCOMPARE(on, enabled);
        QCOMPARE(pay.isReadOnly(Field::Card), cardReadOnly);
        QCOMPARE(pay.memberCaptionsEnabled(), member);
        QVERIFY(!pay.isEnabled(Field::PointsCash)); // no points
        // Showing the payment does not settle it, whatever the split: OK is still to be pressed.
        QVERIFY(pay.canConfirm());
    }

    void pointsAsCash_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<double>("points");
        QTest::addColumn<QString>("pointsCash");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("worth");
        // M_JF holds points, not money, but it is read through the same helper. The expected
        // number is therefore points times 100: 200 points are 20000.
        QTest::addColumn<qint64>("usedCents");
        QTest::addColumn<QString>("message"); // of "结算"; empty when it passes

        // SY_JF_M is the money given for 100 points. 400 points at 5 are worth 20.00, and paying
        // 10 of that uses 10 / 5 x 100 = 200 points.
        QTest::newRow("400 points at 5") << "SY_JF=1;SY_JF_M=5" << 400.0 << "10" << true << "20.00" << qint64(20000)
                                         << "";
        QTest::newRow("all points") << "SY_JF=1;SY_JF_M=5" << 400.0 << "20" << true << "20.00" << qint64(40000) << "";
        // 20.01 needs 400.2 points and 400 are held. The box still takes the amount, and the
        // refusal comes from Confirm().
        QTest::newRow("more than held") << "SY_JF=1;SY_JF_M=5" << 400.0 << "20.01" << true << "20.00"
                                        << qint64(40020) << PaymentModel::PointsShortText;
        // Points are kept to two decimals: 1 / 3 x 100 = 33.33.
        QTest::newRow("fraction") << "SY_JF=1;SY_JF_M=3" << 400.0 << "1" << true << "12.00" << qint64(3333) << "";
        QTest::newRow("value 0") << "SY_JF=1;SY_JF_M=0" << 400.0 << "10" << true << "0.00" << qint64(0) << "";
        QTest::newRow("value not whole") << "SY_JF=1;SY_JF_M=2.5" << 400.0 << "10" << true << "0.00" << qint64(0)
                                         << "";
        // Without points the box is closed and the worth is "0", not "0.00" as in the rows where
        // points are held.
        QTest::newRow("no points held") << "SY_JF=1;SY_JF_M=5" << 0.0 << "" << false << "0" << qint64(0) << "";
        QTest::newRow("points do not pay") << "SY_JF=0;SY_JF_M=5" << 400.0 << "" << false << "0" << qint64(0) << "";
    }
    void pointsAsCash()
    {
        QFETCH(QString, settings);
        QFETCH(double, points);
        QFETCH(QString, pointsCash);
        QFETCH(bool, open);
        QFETCH(QString, worth);
        QFETCH(qint64, usedCents);
        QFETCH(QString, message);
        TestShop shop;
        ScriptedMsg msg;
        Store(settings);
        SalesBill bill = Bill(100, SalesBill::CustomerMember);
        PaymentModel pay(bill, Member(500, points), SalesBill::CustomerMember);
        pay.Show();
        QCOMPARE(pay.isEnabled(Field::PointsCash), open);
        // This follows the setting alone. The box checked above also needs points to be held, so
        // the two differ in the "no points held" row.
        QCOMPARE(pay.pointsEnabled(), settings.contains(QLatin1String("SY_JF=1")));
        QCOMPARE(pay.pointsWorthText(), worth);
        // A closed box has nothing to type into, so the remaining steps apply just to the open
        // rows.
        if (!open) return;

        QVERIFY(pay.SetAmount(Field::PointsCash, pointsCash));
        QCOMPARE(Cents(bill, "M_JF"), usedCents);
        // The card pays what the points leave; the points paid come back as change.
        QCOMPARE(Cents(bill, "M_ZL"), Cents(bill, "M_DX"));
        // Brings the change back to 0, for example 100 - 20.01 = 79.99 on the card. Otherwise
        // Confirm() would refuse the payment for change that no cash covers, and the points check
        // would not be what the row tests.
        pay.SetAmount(Field::Card, QString::number(100 - bill.head().number("M_DX"), 'f', 2));
        QCOMPARE(Cents(bill, "M_ZL"), 0);
        QCOMPARE(pay.Confirm({}), message.isEmpty());
        QCOMPARE(msg.last(), message);

        // Emptying the box uses no points.
        pay.SetAmount(Field::PointsCash, QString());
        QCOMPARE(Cents(bill, "M_JF"), 0);
    }

    void amountLimits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("empty") << "" << true << qint64(0);
        QTest::newRow("blanks") << "  " << true << qint64(0);
        QTest::newRow("cents") << "12.34" << true << qint64(1234);
        // The limit itself is still accepted. The next row is one cent above it and is refused.
        QTest::newRow("limit") << "999999" << true << qint64(99999900);
        QTest::newRow("above the limit") << "999999.01" << false << qint64(0);
        QTest::newRow("far above") << "1000000000" << false << qint64(0);
        QTest::newRow("negative") << "-1" << false << qint64(0);
        QTest::newRow("not a number") << "1.2.3" << false << qint64(0);
        // The cap holds on the value itself, however large.
        QTest::newRow("1e17") << "1e17" << false << qint64(0);
        QTest::newRow("1e308") << "1e308" << false << qint64(0);
        QTest::newRow("inf") << "inf" << false << qint64(0);
        QTest::newRow("-inf") << "-inf" << false << qint64(0);
        QTest::newRow("nan") << "nan" << false << qint64(0);
        // Kept to the cent.
        QTest::newRow("three decimals") << "12.345" << true << qint64(1235);
        // The amount is rounded to the cent when it is taken: 1.23456789 is stored as 1.23, and
        // 12.345 in the row above becomes 12.35.
        QTest::newRow("eight decimals") << "1.23456789" << true << qint64(123);
    }
    void amountLimits()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(qint64, cents);
        TestShop shop;
        ScriptedMsg msg;
        SalesBill bill = Bill(100, SalesBill::CustomerWalkIn);
        PaymentModel pay(bill, {}, SalesBill::CustomerWalkIn);
        pay.Show();
        QCOMPARE(pay.SetAmount(Field::BankCard, typed), accepted);
        // A refused text leaves 0 in the column, which is why the refused rows expect 0 cents.
        QCOMPARE(Cents(bill, "M_XY"), cents);
        // A refusal is reported once, and an accepted amount gives no message at all.
        QCOMPARE(msg.texts(), accepted ? QStringList() : QStringList{PaymentModel::BadAmountText});
        // The change follows every box: cash 100 stays, the bank card adds to it.
        QCOMPARE(Cents(bill, "M_ZL"), cents);
        QCOMPARE(bill.head().number("M_XY"), Rounding::FromCents(cents)); // stored to the cent
    }

    // The cap in the cash box: a huge amount is refused, never settled.
    void hugeCash_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("1e17") << "1e17";
        QTest::newRow("1e308") << "1e308";
        QTest::newRow("inf") << "inf";
    }
    void hugeCash()
    {
        QFETCH(QString, typed);
        TestShop shop;
        ScriptedMsg msg;
        SalesBill bill = Bill(219.6, SalesBill::CustomerWalkIn);
        PaymentModel pay(bill, {}, SalesBill::CustomerWalkIn);
        pay.Show();
        // Show() had put 219.60 in this box. The refusal does not bring that amount back: cash
        // becomes 0, so the change is 0 - 219.60, the -21960 expected below.
        QVERIFY(!pay.SetAmount(Field::Cash, typed));
        QCOMPARE(msg.texts(), QStringList{PaymentModel::BadAmountText});
        QCOMPARE(Columns(bill), QStringLiteral("0/0/0/0/0/0/0/-21960"));
        // With the box at 0 nothing has been paid, so Confirm() stops at the negative change and
        // the bill stays open.
        QVERIFY(!pay.Confirm({}));
        QCOMPARE(msg.last(), PaymentModel::NegativeChangeText);
    }

    // Change is paid only out of the cash typed: whatever else pays more
    // than is due is refused and the payment stays open. Amounts as
    // "cash,card,debt,bank,vouchers,points cash" on a bill of 219.60; the
    // member holds 1000 on the card and 10000 points worth 5 per 100.
    void changeOnlyFromCash_data()
    {
        QTest::addColumn<bool>("member");
        QTest::addColumn<QString>("amounts");
        QTest::addColumn<QString>("message");
        QTest::addColumn<qint64>("change");

        // 500 - 219.60 = 280.40 would have to be paid out, but no cash was taken in.
        QTest::newRow("card 500") << true << "0,500,0,0,0,0" << PaymentModel::ChangeAboveCashText << qint64(28040);
        QTest::newRow("card a cent above due") << true << "0,219.61,0,0,0,0" << PaymentModel::ChangeAboveCashText
                                               << qint64(1);
        QTest::newRow("card exact") << true << "0,219.6,0,0,0,0" << "" << qint64(0);
        // 250 in points takes 5000 of the 10000 held, so the points suffice. What is refused is
        // the change of 30.40.
        QTest::newRow("points above due") << true << "0,0,0,0,0,250" << PaymentModel::ChangeAboveCashText
                                          << qint64(3040);
        // Each amount alone is below the bill, but together they are 0.40 above it: 200 + 20 -
        // 219.60.
        QTest::newRow("points and card above due") << true << "0,200,0,0,0,20" << PaymentModel::ChangeAboveCashText
                                                   << qint64(40);
        // A debt lowers what has to be paid now, so a card paying in full leaves 219.60 - (219.60
        // - 50) = 50 as change, which would turn the debt into cash.
        QTest::newRow("card in full and a debt") << true << "0,219.6,50,0,0,0" << PaymentModel::ChangeAboveCashText
                                                 << qint64(5000);
        // The change of 250 - 219.60 = 30.40 is covered by the 100 in cash, so it does not matter
        // that the card paid part of the bill.
        QTest::newRow("cash and card, change from cash") << true << "100,150,0,0,0,0" << "" << qint64(3040);
        // The boundary: change equal to the cash passes. In the next row the card pays one cent
        // more, the change becomes 30.41 and the payment is refused.
        QTest::newRow("change equal to the cash") << true << "30.4,219.6,0,0,0,0" << "" << qint64(3040);
        QTest::newRow("change a cent above the cash") << true << "30.4,219.61,0,0,0,0"
                                                      << PaymentModel::ChangeAboveCashText << qint64(3041);
        // A "-" leaves a box untouched. A walk-in customer's rows use it for card, debt and
        // points, which are closed to them.
        QTest::newRow("bank card above due") << false << "0,-,-,300,0,-" << PaymentModel::ChangeAboveCashText
                                             << qint64(8040);
        QTest::newRow("vouchers above due") << false << "0,-,-,0,250,-" << PaymentModel::ChangeAboveCashText
                                            << qint64(3040);
        QTest::newRow("bank card exact") << false << "0,-,-,219.6,0,-" << "" << qint64(0);
        QTest::newRow("cash change") << false << "500,-,-,0,0,-" << "" << qint64(28040);
        QTest::newRow("cash and bank card, change") << false << "100,-,-,200,0,-" << "" << qint64(8040);
    }
    void changeOnlyFromCash()
    {
        QFETCH(bool, member);
        QFETCH(QString, amounts);
        QFETCH(QString, message);
        QFETCH(qint64, change);
        TestShop shop;
        ScriptedMsg msg;
        Store(QStringLiteral("SY_JF=1;SY_JF_M=5"));
        const QString kind = member ? SalesBill::CustomerMember : SalesBill::CustomerWalkIn;
        SalesBill bill = Bill(219.6, kind);
        PaymentModel pay(bill, member ? Member(1000, 10000) : QVariantMap(), kind);
        pay.Show();
        const QStringList typed = amounts.split(QLatin1Char(','));
        // The same order as the amounts in the rows. Both have to be changed together.
        const Field fields[] = {Field::Cash, Field::Card, Field::Debt, Field::BankCard, Field::Vouchers, Field::PointsCash};
        for (int i = 0; i < 6; ++i)
            if (typed[i] != QLatin1String("-")) QVERIFY(pay.SetAmount(fields[i], typed[i]));
        const bool passes = message.isEmpty();
        QCOMPARE(pay.Confirm({}), passes);
        // The full list of messages is compared, so this also proves that Show() and the amounts
        // typed one by one report nothing. The change is judged at Confirm(), not while the boxes
        // are still being filled.
        QCOMPARE(msg.texts(), passes ? QStringList() : QStringList{message});
        QCOMPARE(Cents(bill, "M_ZL"), change);
        // A settled payment cannot be confirmed a second time, while a refused one stays open for
        // correction.
        QCOMPARE(pay.canConfirm(), !passes);
        // The rule behind all the rows, checked on the stored amounts: a settled bill never gives
        // back more than the cash it took.
        if (passes) QVERIFY(Cents(bill, "M_ZL") <= Cents(bill, "M_XJ"));
    }

    // Amounts as "cash,card,debt,bank,vouchers,points cash"; "-" leaves a
    // box as shown. Cash is set on the bill directly where no box takes it.
    void confirmChecks_data()
    {
        QTest::addColumn<bool>("member");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("amounts");
        QTest::addColumn<QString>("message");
        QTest::addColumn<qint64>("change");
        QTest::addColumn<double>("due");

        QTest::newRow("walk-in exact") << false << "" << "100,-,-,0,0,-" << "" << qint64(0) << 100.0;
        QTest::newRow("walk-in change") << false << "" << "150,-,-,0,0,-" << "" << qint64(5000) << 100.0;
        QTest::newRow("walk-in mixed") << false << "" << "20,-,-,50,30,-" << "" << qint64(0) << 100.0;
        // Both cash and change are negative here, -5 - 100 = -105. The message is the one about
        // cash, which shows that this check comes first.
        QTest::newRow("cash below 0 before change") << false << "" << "-5,-,-,0,0,-" << PaymentModel::NegativeCashText
                                                    << qint64(-10500) << 100.0;
        // One cent short is already refused; nothing is rounded in the customer's favour.
        QTest::newRow("change below 0") << false << "" << "99.99,-,-,0,0,-" << PaymentModel::NegativeChangeText
                                        << qint64(-1) << 100.0;
        QTest::newRow("debt equal to due") << true << "" << "0,0,100,0,0,0" << "" << qint64(0) << 100.0;
        // The change is 0 - (100 - 100.01) = 0.01 with no cash behind it, so the check for change
        // above cash would refuse this too. The debt message appears, so the debt check runs
        // before that one.
        QTest::newRow("debt a cent above due") << true << "" << "0,0,100.01,0,0,0" << PaymentModel::DebtAboveDueText
                                               << qint64(1) << 100.0;
        // 50 - (100 - 150) = 100: a debt above the due amount would pay out money that nobody
        // brought in.
        QTest::newRow("debt with change above due") << true << "" << "50,0,150,0,0,0"
                                                    << PaymentModel::DebtAboveDueText << qint64(10000) << 100.0;
        QTest::newRow("part debt") << true << "" << "40,0,60,0,0,0" << "" << qint64(0) << 100.0;
        // The limit for a debt is what remains after points: 100 - 10 = 90, so 90.01 is one cent
        // too much.
        QTest::newRow("debt above due after points") << true << "SY_JF=1;SY_JF_M=5" << "0,0,90.01,0,0,10"
                                                     << PaymentModel::DebtAboveDueText << qint64(1) << 100.0;
        QTest::newRow("debt equal to due after points") << true << "SY_JF=1;SY_JF_M=5" << "0,0,90,0,0,10" << ""
                                                        << qint64(0) << 100.0;
        // A bill above the balance, so the card pays no more than is due.
        QTest::newRow("card above balance") << true << "SY_HYTZ=0" << "99.99,500.01,0,0,0,0"
                                            << PaymentModel::BalanceShortText << qint64(0) << 600.0;
        // Using the balance down to exactly 0 is allowed. The row above takes one cent more and is
        // refused.
        QTest::newRow("card equal to balance") << true << "SY_HYTZ=0" << "100,500,0,0,0,0" << "" << qint64(0) << 600.0;
        // With SY_HYTZ=1 the card may pay 600 from a balance of 500.
        QTest::newRow("overdraft allowed") << true << "SY_HYTZ=1" << "0,600,0,0,0,0" << "" << qint64(0) << 600.0;
        // Show() puts all 600 on the card without a split, as cash is closed, and the balance of
        // 500 is then found too low at Confirm(). The closed boxes are marked "-".
        QTest::newRow("card only, short") << true << "SY_HYKXF=1" << "-,600,0,-,-,0" << PaymentModel::BalanceShortText
                                          << qint64(0) << 600.0;
    }
    void confirmChecks()
    {
        QFETCH(bool, member);
        QFETCH(QString, settings);
        QFETCH(QString, amounts);
        QFETCH(QString, message);
        QFETCH(qint64, change);
        QFETCH(double, due);
        TestShop shop;
        ScriptedMsg msg;
        Store(settings);
        const QString kind = member ? SalesBill::CustomerMember : SalesBill::CustomerWalkIn;
        SalesBill bill = Bill(due, kind);
        PaymentModel pay(bill, member ? Member(500, 1000) : QVariantMap(), kind);
        pay.Show();
        msg.clear(); // the split of a bill above the balance
        const QStringList typed = amounts.split(QLatin1Char(','));
        const Field fields[] = {Field::Cash, Field::Card, Field::Debt, Field::BankCard, Field::Vouchers, Field::PointsCash};
        for (int i = 0; i < 6; ++i) {
            // Tested before the sign below, because a lone "-" also starts with a minus and would
            // otherwise be taken for an amount.
            if (typed[i] == QLatin1String("-")) continue;
            // SetAmount() refuses negative amounts, so they are written to the bill's column
            // directly. That is the way to reach the check for negative cash in Confirm().
            if (typed[i].startsWith(QLatin1Char('-')))
                bill.head().set(PaymentModel::Column(fields[i]), typed[i].toDouble());
            else
                QVERIFY(pay.SetAmount(fields[i], typed[i]));
        }
        const bool passes = message.isEmpty();
        QCOMPARE(pay.Confirm({}), passes);
        QCOMPARE(msg.texts(), passes ? QStringList() : QStringList{message});
        QCOMPARE(Cents(bill, "M_ZL"), change);
        QCOMPARE(pay.canConfirm(), !passes);
        // A normal payment waives nothing, whether it passes or is refused.
        QCOMPARE(Cents(bill, "M_MD"), 0);
    }

    void freeOfCharge()
    {
        TestShop shop;
        ScriptedMsg msg;
        // Gives user 1 a known password, so that the real authorisation check can be run below
        // with a wrong and a right entry.
        shop.exec(QStringLiteral("UPDATE BASE_USER SET NAME = 'admin', PWD = ? WHERE ID = 1"), {UserDigests::Admin()});
        Store(QStringLiteral("MD=1;SY_JF=1;SY_JF_M=5"));
        SalesBill bill = Bill(100, SalesBill::CustomerMember);
        PaymentModel pay(bill, Member(80, 400), SalesBill::CustomerMember);
        // A balance of 80 for a bill of 100 is split, which gives the one message expected below.
        pay.Show();
        pay.SetAmount(Field::PointsCash, QStringLiteral("10"));
        pay.SetAmount(Field::Debt, QStringLiteral("5"));
        QCOMPARE(msg.texts(), QStringList{PaymentModel::SplitText(100)});
        msg.clear();

        // Ticking the box sets all amounts to 0, including the points and the debt just typed, and
        // closes the boxes so that none can be entered.
        pay.SetFree(true);
        QCOMPARE(Columns(bill), QStringLiteral("0/0/0/0/0/0/0/0"));
        for (Field f : {Field::Cash, Field::Card, Field::Debt, Field::BankCard, Field::Vouchers, Field::PointsCash})
            QVERIFY(!pay.isEnabled(f));
        QCOMPARE(Cents(bill, "M_MD"), 0); // the box alone writes nothing

        // The administrator's password: a wrong one keeps the payment open.
        QStringList typed{QStringLiteral("wrong"), QStringLiteral("admin1")};
        PaymentModel::Prompts prompts;
        // Counts the calls and also picks the next entry from the list. The list holds two
        // entries, so a third call would read past its end.
        int asked = 0;
        prompts.authoriseFree = [&] { return Users::CheckAuthorisation(*DM, 0, typed.at(asked++)).authorised(); };
        // The amounts stay at 0 and M_MD is not written: the bill is waived only once the password
        // has been accepted.
        QVERIFY(!pay.Confirm(prompts));
        QCOMPARE(asked, 1);
        QCOMPARE(Columns(bill), QStringLiteral("0/0/0/0/0/0/0/0"));
        QCOMPARE(Cents(bill, "M_MD"), 0);
        QVERIFY(pay.canConfirm());
        QVERIFY(pay.Confirm(prompts));
        QCOMPARE(asked, 2);
        // The whole amount due goes into M_MD as waived, and the payment columns stay at 0, so the
        // bill does not show money that was never taken.
        QCOMPARE(Cents(bill, "M_MD"), 10000);
        QCOMPARE(Columns(bill), QStringLiteral("0/0/0/0/0/0/0/0"));
        QVERIFY(msg.shown.isEmpty()); // no payment check runs on a free bill

        // Cleared again: the boxes open with the amounts at 0; OK pays normally.
        PaymentModel again(bill, Member(80, 400), SalesBill::CustomerMember);
        // A new payment over the same bill starts by clearing the 100 waived before. Without that,
        // a bill reopened and paid normally would still count as free.
        again.Show();
        QCOMPARE(Cents(bill, "M_MD"), 0);
        again.SetFree(true);
        again.SetFree(false);
        QVERIFY(again.isEnabled(Field::Cash));
        QCOMPARE(Columns(bill), QStringLiteral("0/0/0/0/0/0/0/0"));
        // Unticking does not bring back the split made by Show(). With all boxes at 0 the change
        // is -100, so OK is refused until amounts are typed.
        QVERIFY(!again.Confirm({}));
        QCOMPARE(msg.last(), PaymentModel::NegativeChangeText);

        // MD "0": no password asked.
        Store(QStringLiteral("MD=0"));
        PaymentModel open(bill, Member(80, 400), SalesBill::CustomerMember);
        open.Show();
        open.SetFree(true);
        // No prompts are passed at all, and the bill is still waived in full. With MD=0 the
        // password step is skipped.
        QVERIFY(open.Confirm({}));
        QCOMPARE(Cents(bill, "M_MD"), 10000);
    }

    void cardPassword_data()
    {
        QTest::addColumn<QString>("askFirst"); // AskCardPwdFirst (LKM)
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("passes");
        // The password is asked for when the card has one stored and AskCardPwdFirst is "0". The
        // answer then decides the payment.
        QTest::newRow("asked, right") << "0" << "digest" << true << true << true;
        QTest::newRow("asked, refused") << "0" << "digest" << false << true << false;
        // The answer is set to false in this row and the next. Both still pass, which proves that
        // the prompt was not used.
        QTest::newRow("no password") << "0" << "" << false << false << true;
        QTest::newRow("asked before") << "1" << "digest" << false << false << true;
    }
    void cardPassword()
    {
        QFETCH(QString, askFirst);
        QFETCH(QString, stored);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(bool, passes);
        TestShop shop;
        ScriptedMsg msg;
        // Set before the payment is built, like the stored settings in the other tests.
        DM->AskCardPwdFirst = askFirst;
        SalesBill bill = Bill(100, SalesBill::CustomerMember);
        PaymentModel pay(bill, Member(500, 0, stored), SalesBill::CustomerMember);
        // The balance of 500 covers the bill, so Show() puts all 100 on the card. The payment
        // checked here is therefore one made by card.
        pay.Show();
        QStringList seen;
        PaymentModel::Prompts prompts;
        // Receives the password as stored on the member's row, together with the card number. Both
        // are recorded so that their order and content can be checked, and the answer comes from
        // the row.
        prompts.cardPassword = [&](const QString &password, const QString &cardNo) {
            seen << password << cardNo;
            return answer;
        };
        QCOMPARE(pay.Confirm(prompts), passes);
        // When no question is expected the list has to stay empty, so an unneeded prompt fails the
        // row as well.
        const QStringList expected = asked ? QStringList{stored, CashierRows::StoredValueCard} : QStringList();
        QCOMPARE(seen, expected);
        QCOMPARE(pay.canConfirm(), !passes);
        // A refused password ends the confirmation quietly: the model adds no message of its own.
        QVERIFY(msg.shown.isEmpty());
    }

    // The desk offers the payment to the settlement: shown over the current
    // bill and its member as stored, confirmed or cancelled by the dialog.
    void deskPayment()
    {
        TestShop shop;
        CashierRows::Fill(shop);
        FixedClock clock(Today);
        ScriptedMsg msg;
        ScriptedPrompts prompts;
        CashierDesk desk(shop.db(), prompts);
        // Without a bill the desk returns before it opens the dialog, which the count of 0 below
        // confirms.
        QVERIFY(!desk.TakePayment()); // no bill
        QCOMPARE(prompts.asked, 0);

        desk.BtnNewClick();
        SalesBill &bill = *desk.bill();
        bill.head().set("KH_TYPE", SalesBill::CustomerMember);
        bill.head().set("KH_ID", CashierRows::StoredValueMember);
        bill.head().set("CARDNO", CashierRows::StoredValueCard);
        BillRow &line = bill.addLine(SalesBill::Service);
        line.set("BM", CashierRows::Perm);
        line.set("CP_JG", 300);
        line.set("CP_COU", 1);
        line.set("CP_YH", 1);
        // Line totals come before the bill's totals, which build on them: 1 x 300 x 1 = 300 for
        // the line, and then M_YS for the bill.
        bill.UpdateLineTotal(SalesBill::Service, 0, QStringLiteral("0"));
        bill.UpdateTotals();
        // The balance as stored now, not as the desk read it.
        shop.exec(QStringLiteral("UPDATE BASE_KH SET KYE = 250 WHERE BM = ?"), {CashierRows::StoredValueMember});

        // The script does not call Show(). The split message checked below shows that the desk did
        // so before handing over the payment.
        prompts.pay = [](PaymentModel &pay) {
            pay.SetAmount(Field::Cash, QStringLiteral("100"));
            return pay.Confirm({});
        };
        QVERIFY(desk.TakePayment());
        QCOMPARE(msg.texts(), QStringList{PaymentModel::SplitText(300)});
        // The stored balance of 250 gives a split of 250 by card and 50 in cash. The script raises
        // the cash to 100, so the change is 100 + 250 - 300 = 50.
        QCOMPARE(Columns(*desk.bill()), QStringLiteral("10000/25000/0/0/0/0/0/5000"));

        // Cancelled with "免单" ticked: the bill is held with the amounts as
        // they stand and nothing waived.
        desk.bill()->head().set("M_MD", 1);
        // Ticks the box but leaves without confirming, which must not waive the bill.
        prompts.pay = [](PaymentModel &pay) {
            pay.SetFree(true);
            return false;
        };
        QVERIFY(!desk.TakePayment());
        QVERIFY(desk.Btn_GdClick());
        const QString no = desk.bill()->billNo();
        // M_MD was set to 1 before the payment, so the 0 stored here shows that the old value was
        // cleared and the tick alone wrote nothing.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT M_MD FROM XS_DAN WHERE DNO = ?"), {no}).toDouble(), 0.0);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT M_HY + M_XJ + M_ZL FROM XS_DAN WHERE DNO = ?"), {no}).toDouble(),
                 0.0);
        // The amount due survives the cancelled payment, so the held bill can still be paid in
        // full later.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT M_YS FROM XS_DAN WHERE DNO = ?"), {no}).toDouble(), 300.0);
        // Two of the three calls reached the dialog. The first, made without a bill, did not.
        QCOMPARE(prompts.asked, 2);
    }

    void devices_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<bool>("works");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("kicks");
        // What the display was sent, as "mode:value" joined by "|", in the order of sending. An
        // empty text means that nothing was sent.
        QTest::addColumn<QString>("modes");
        // The values come from the script: 100 is due, and 120 in cash leaves 20 as change. The
        // drawer opens once and the three messages are the same for a cancelled payment as for a
        // confirmed one.
        QTest::newRow("both, cancelled") << "PXSET=1;QXSET=1;QXSET_SY=1" << true << false << 1 << "2:100|4:20|6:";
        QTest::newRow("both, confirmed") << "PXSET=1;QXSET=1;QXSET_SY=1" << true << true << 1 << "2:100|4:20|6:";
        // A drawer or display that fails does not stop the payment: it is confirmed as usual and
        // each device is still called as often as before.
        QTest::newRow("failing devices") << "PXSET=1;QXSET=1;QXSET_SY=1" << false << true << 1 << "2:100|4:20|6:";
        // The drawer needs both QXSET and QXSET_SY. This row switches off the second and the next
        // one the first, and neither opens it.
        QTest::newRow("drawer not at settlement") << "PXSET=0;QXSET=1;QXSET_SY=0" << true << true << 0 << "";
        QTest::newRow("drawer off") << "QXSET=0;QXSET_SY=1" << true << true << 0 << "";
    }
    void devices()
    {
        QFETCH(QString, settings);
        QFETCH(bool, works);
        QFETCH(bool, confirm);
        QFETCH(int, kicks);
        QFETCH(QString, modes);
        TestShop shop;
        FixedClock clock(Today);
        ScriptedMsg msg;
        // Declared before the desk, so it is destroyed after it and stays installed for as long as
        // the desk can call it.
        CounterDevices devices;
        devices.works = works;
        // Port and rate are the same for all rows and are appended here. They are compared with
        // what the display receives below.
        Store(settings + QStringLiteral(";PX_COM=/dev/pts/9;PX_RATE=9600"));
        ScriptedPrompts prompts;
        CashierDesk desk(shop.db(), prompts);
        desk.BtnNewClick();
        desk.bill()->head().set("M_YS", 100);
        prompts.pay = [&](PaymentModel &pay) {
            pay.SetAmount(Field::Cash, QStringLiteral("120"));
            pay.EnterChange();
            // When the row cancels, Confirm() is not called at all, as if the dialog had been
            // closed.
            return confirm && pay.Confirm({});
        };
        QCOMPARE(desk.TakePayment(), confirm);
        QCOMPARE(devices.kicks, kicks);
        QStringList sent;
        for (const QStringList &m : devices.shown) {
            // Each message has to carry the stored port and rate. The extra brackets around the
            // list are needed because QCOMPARE is a macro and would take the commas inside the
            // braces as separators between its arguments.
            QCOMPARE(m.mid(0, 2), (QStringList{QStringLiteral("/dev/pts/9"), QStringLiteral("9600")}));
            sent << m[2] + QLatin1Char(':') + m[3];
        }
        QCOMPARE(sent.join(QLatin1Char('|')), modes);
        // Failing devices are not reported to the cashier either.
        QVERIFY(msg.shown.isEmpty());
    }
};

SALON_TEST_MAIN(TestPayment)
#include "tst_payment.moc"
