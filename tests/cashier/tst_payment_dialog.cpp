// The payment dialog "结算" over a shown payment: what it enables for a
// walk-in and for a member, a refused amount, Enter through the boxes to the
// change, and "免单" with the administrator's password.
#include "cashier/SalesBill.h"
#include "cashier/forms/Unit_SY_JS.h"
#include "core/Devices.h"
#include "core/Users.h"
#include "core/forms/Unit_Input_PWD.h"
#include "support/ModalMsg.h"
#include "support/TestShop.h"
#include "support/UserDigests.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using Field = PaymentModel::Field;

namespace {
// Installs itself as the pole display for its own lifetime and leaves none installed when it goes.
// A test declares it before the dialog, so it is destroyed after the dialog and is still there for
// whatever the dialog sends.
class RecordingDisplay final : public PoleDisplay
{
public:
    RecordingDisplay() { PoleDisplay::install(this); }
    ~RecordingDisplay() override { PoleDisplay::install(nullptr); }
    // Keeps only the last two arguments, joined as mode:value, for example "2:100", and reports
    // success with true.
    bool show(const QString &, const QString &, const QString &mode, const QString &value) override
    {
        shown << mode + QLatin1Char(':') + value;
        return true;
    }
    QStringList shown;
};

// The 100 in M_YS is the amount due that the tests count from: 120 in cash gives 20 change, and a
// free bill moves the full 100 to M_MD.
SalesBill Bill(const QString &customerType)
{
    SalesBill bill = SalesBill::Create(QStringLiteral("XS2026060200000001"));
    bill.head().set("KH_TYPE", customerType);
    bill.head().set("M_YS", 100);
    return bill;
}

QVariantMap Member()
{
    return {{QStringLiteral("CARDNO"), QStringLiteral("C1001")},
            {QStringLiteral("KYE"), 500},
            {QStringLiteral("KJF"), 400},
            {QStringLiteral("CARDPWD"), QString()}};
}

// Focus checks need an active window. QVERIFY returns from this helper only, so a failed wait is
// recorded as a failure while the calling test carries on.
void Activate(QWidget &w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}
} // namespace

// The three tests build their objects in one order: shop, bill, payment, then Show() on the
// payment before the dialog is made over it. Reverse destruction takes the dialog away before the
// payment and the bill it works on. Results are read back from the bill that was handed to the
// payment.
class TestPaymentDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:

    void enabling_data()
    {
        QTest::addColumn<bool>("member");
        QTest::addColumn<QString>("enabled"); // cash card debt bank vouchers points-cash
        QTest::addColumn<QString>("texts");   // balance, points, worth
        // Reads as cash, bank card and vouchers open, with card, debt and points-cash closed.
        // Balance and points stay blank, but the worth is still written as 0.
        QTest::newRow("walk-in") << false << "100110" << "||0";
        // The balance is KYE as money, the points are KJF unchanged, and the 400 points are worth
        // 20.00 with SY_JF_M at 5.
        QTest::newRow("member") << true << "111111" << "500.00|400|20.00";
    }
    void enabling()
    {
        QFETCH(bool, member);
        QFETCH(QString, enabled);
        QFETCH(QString, texts);
        TestShop shop;
        ScriptedMsg msg;
        DM->SetSysParam(QStringLiteral("SY_JF"), QStringLiteral("1"));
        DM->SetSysParam(QStringLiteral("SY_JF_M"), QStringLiteral("5"));
        const QString kind = member ? SalesBill::CustomerMember : SalesBill::CustomerWalkIn;
        SalesBill bill = Bill(kind);
        PaymentModel pay(bill, member ? Member() : QVariantMap(), kind);
        pay.Show();
        TForm_JS dialog(pay);
        Activate(dialog);

        QCOMPARE(dialog.windowTitle(), QStringLiteral("结算"));
        QCOMPARE(dialog.dueLabel()->text(), QStringLiteral("100.00"));
        QVERIFY(dialog.dueLabel()->styleSheet().contains(QLatin1String("red")));
        QCOMPARE(dialog.group()->title(), QStringLiteral("结算方式"));
        QCOMPARE(dialog.debtNote()->text(), QStringLiteral("(只有会员储值卡用户允许欠款)"));
        QString on;
        // The order of this list must match the digits in the enabled column, since a box is known
        // only by its position in the string.
        for (Field f : {Field::Cash, Field::Card, Field::Debt, Field::BankCard, Field::Vouchers, Field::PointsCash})
            on += dialog.box(f)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        QCOMPARE(on, enabled);
        QVERIFY(!dialog.balanceBox()->isEnabled());
        QVERIFY(dialog.changeBox()->isReadOnly());
        for (QLabel *caption : dialog.memberCaptions()) QCOMPARE(caption->isEnabled(), member);
        for (QLabel *caption : dialog.pointsCaptions()) QCOMPARE(caption->isEnabled(), member);
        QCOMPARE(QStringList({dialog.balanceBox()->text(), dialog.pointsLabel()->text(), dialog.worthLabel()->text()})
                     .join(QLatin1Char('|')),
                 texts);
        // The amount due waits in the box with the cursor.
        QLineEdit *start = dialog.box(member ? Field::Card : Field::Cash);
        QCOMPARE(start->text(), QStringLiteral("100.00"));
        QCOMPARE(dialog.focusWidget(), start);
    }

    // Enter moves through the boxes; a refused amount becomes 0 and keeps the
    // cursor; entering the change shows it on the pole display.
    void typingAndEnter()
    {
        TestShop shop;
        ModalMsg msg; // a message runs its own event loop, as a message box does
        RecordingDisplay display;
        DM->SetSysParam(QStringLiteral("PXSET"), QStringLiteral("1"));
        SalesBill bill = Bill(SalesBill::CustomerWalkIn);
        PaymentModel pay(bill, {}, SalesBill::CustomerWalkIn);
        pay.Show();
        TForm_JS dialog(pay);
        Activate(dialog);
        QLineEdit *cash = dialog.box(Field::Cash);
        QCOMPARE(dialog.focusWidget(), cash);

        // Selecting first makes the typed digits replace the 100.00 already in the box, wherever
        // the cursor stands.
        cash->selectAll();
        QTest::keyClicks(cash, QStringLiteral("1000000"));
        QTest::keyClick(cash, Qt::Key_Return);
        QCOMPARE(msg.shown, QStringList{PaymentModel::BadAmountText});
        QCOMPARE(cash->text(), QStringLiteral("0.00"));
        // Runs events still queued after the message, so the focus check sees where the cursor
        // finally rests.
        QCoreApplication::processEvents();
        QCOMPARE(dialog.focusWidget(), cash);
        // The refused amount counts as 0, so the change is 0 - 100.
        QCOMPARE(dialog.changeBox()->text(), QStringLiteral("-100.00"));

        cash->selectAll();
        QTest::keyClicks(cash, QStringLiteral("120"));
        QTest::keyClick(cash, Qt::Key_Return);
        QCOMPARE(cash->text(), QStringLiteral("120.00"));
        QCOMPARE(dialog.changeBox()->text(), QStringLiteral("20.00"));
        QCOMPARE(dialog.focusWidget(), dialog.box(Field::BankCard)); // the member's boxes are skipped
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
        QCOMPARE(dialog.focusWidget(), dialog.box(Field::Vouchers));
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
        // Points-cash is closed to a walk-in, so Enter goes from the vouchers straight to the
        // change.
        QCOMPARE(dialog.focusWidget(), dialog.changeBox());
        // The whole list is compared, which also proves that the refused amount and its change of
        // -100 never reached the display.
        QCOMPARE(display.shown, (QStringList{QStringLiteral("2:100"), QStringLiteral("4:20")}));

        // Enter on "结算" settles the payment.
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
        // The first Enter only moves from the change box to the button; a second one is needed to
        // press it.
        QCOMPARE(dialog.focusWidget(), dialog.okButton());
        QTest::keyClick(dialog.okButton(), Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.okButton()->isEnabled());
        // M_XJ keeps the 120 handed over, not the 100 left after the change.
        QCOMPARE(bill.head().number("M_XJ"), 120.0);
    }

    void freeNeedsAdministrator()
    {
        TestShop shop;
        ScriptedMsg msg;
        // Turns user 1 into the administrator whose stored digest matches the second password
        // typed below.
        shop.exec(QStringLiteral("UPDATE BASE_USER SET NAME = 'admin', PWD = ? WHERE ID = 1"), {UserDigests::Admin()});
        DM->SetSysParam(QStringLiteral("MD"), QStringLiteral("1"));
        SalesBill bill = Bill(SalesBill::CustomerMember);
        PaymentModel pay(bill, Member(), SalesBill::CustomerMember);
        pay.Show();
        TForm_JS dialog(pay);
        Activate(dialog);

        dialog.freeBox()->setChecked(true);
        QVERIFY(!dialog.group()->isEnabled());
        QCOMPARE(dialog.box(Field::Card)->text(), QStringLiteral("0.00"));
        // A child of a disabled group box cannot be enabled, so this box has to stay outside the
        // group; otherwise the choice could not be undone.
        QVERIFY(dialog.freeBox()->isEnabled());

        // One answer is taken for each request, so the list must hold as many entries as the
        // button is clicked.
        QStringList typed{QStringLiteral("nope"), QStringLiteral("admin1")};
        QList<int> asked;
        // Stands in for the password window but still runs the real check on the typed text. The
        // lambda holds references to local variables, so the hook is cleared once the clicks are
        // done.
        SetAuthorisationHook([&](int rightIndex) {
            asked << rightIndex;
            return Users::CheckAuthorisation(*DM, rightIndex, typed.takeFirst()).authorised();
        });
        // "nope" is refused: the dialog stays open and nothing is booked as free.
        dialog.okButton()->click();
        QVERIFY(dialog.isVisible());
        QCOMPARE(bill.head().number("M_MD"), 0.0);
        dialog.okButton()->click();
        SetAuthorisationHook({});
        // Each click asks again, both times for right 0; a refusal is not remembered.
        QCOMPARE(asked, (QList<int>{0, 0}));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(bill.head().number("M_MD"), 100.0);
        QVERIFY(msg.shown.isEmpty());

        // Cleared, the boxes are open again.
        dialog.freeBox()->setChecked(false);
        QVERIFY(dialog.group()->isEnabled());
    }
};

SALON_TEST_MAIN(TestPaymentDialog)
#include "tst_payment_dialog.moc"
