// The money typed into the card windows (opening, deposit and its count
// dialog, transfer, the affiliated card's amounts): read to the cent as the
// cashier reads its amounts, within each box's range; a text that is no
// finite number or lies beyond the range is refused, with the cursor on its
// box, and nothing is written.
#include "members/AffiliatedCards.h"
#include "members/CardDeposit.h"
#include "members/CardOperations.h"
#include "members/MemberRecord.h"
#include "members/forms/Unit_FSK.h"
#include "members/forms/Unit_JC.h"
#include "support/TestShop.h"

#include <QLineEdit>

using MemberRecord::BadAmountText;

namespace {
// Type S1 stored value; cards 001 (张三, balance 2,000,000) and 003 (王五, 0).
struct Shop : TestShop
{
    // Card 001 has to cover the largest amount that the transfer and affiliated rows try,
    // otherwise they would meet a balance refusal in place of the range check. Card 003 starts at
    // 0, so its balance afterwards is the amount transferred.
    Shop()
    {
        dm.CurUser = QStringLiteral("收银员");
        exec(QStringLiteral("INSERT INTO BASE_CARD (BM, NAME, LB, VM, KCST) VALUES ('S1', '金卡', '1001', 12, 0)"));
        exec(QStringLiteral("INSERT INTO BASE_KH (BM, NAME, CARDNO, HYCARD, KST, KZ, KYE) VALUES "
                            "('K100', '张三', '001', 'S1', 1, 0, 2000000), ('K102', '王五', '003', 'S1', 1, 0, 0)"));
    }
    // Rounds to whole cents before comparing, because a stored value such as 12.35 times 100 need
    // not be exactly 1235 in floating point.
    qint64 balanceCents(const QString &cardNo)
    {
        return qRound64(scalar(QStringLiteral("SELECT KYE FROM BASE_KH WHERE CARDNO = ?"), {cardNo}).toDouble() * 100);
    }
};

// A payment whose other amounts are all accepted everywhere.
MemberRecord::Payment paymentWith(const QString &field, const QString &text)
{
    // Puts the text under test into one field and a harmless zero into the other three, so a
    // refusal can come just from that field.
    MemberRecord::Payment p;
    p.cash = p.bank = p.account = p.debt = QStringLiteral("0");
    // A name that matches none of the first three falls through to the debt. centsOf below uses
    // the same mapping, and the two must stay in step or a test would read a field it did not
    // fill.
    QString *box = field == QLatin1String("SCK")    ? &p.cash
                   : field == QLatin1String("SXY")  ? &p.bank
                   : field == QLatin1String("KCK")  ? &p.account
                                                    : &p.debt;
    *box = text;
    return p;
}

qint64 centsOf(const MemberRecord::PaymentCents &paid, const QString &field)
{
    return field == QLatin1String("SCK") ? paid.cash
           : field == QLatin1String("SXY") ? paid.bank
           : field == QLatin1String("KCK") ? paid.account
                                           : paid.debt;
}

// Fixed notation with two decimals keeps the cent that decides a limit. The default format has six
// significant digits and would turn 999999.01 into 999999, which lies within the range.
QString plain(double value)
{
    return QString::number(value, 'f', 2);
}
} // namespace

class TestCardAmounts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each box of each window: cents, its limits and a cent beyond them, a
    // number beyond every amount and texts that are no finite number.
    void typedAmounts_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("cents"); // the amount read when accepted
        QTest::addColumn<QString>("message"); // empty: accepted
        // Names one input field together with the range it accepts. The names are plain C strings
        // because addRow formats them with %s.
        struct Box
        {
            const char *window;
            const char *box;
            MemberRecord::AmountRange range;
        };
        // The limits come from the constants the program itself uses, so a changed range moves the
        // test rows with it. The count price is the exception, with its range written out here.
        const MemberRecord::PaymentRanges &o = MemberRecord::OpeningRanges;
        const MemberRecord::PaymentRanges &d = MemberRecord::DepositRanges;
        const QList<Box> boxes = {
            {"opening", "SCK", o.cash},     {"opening", "SXY", o.bank},    {"opening", "KCK", o.account},
            {"opening", "KQKM", o.debt},    {"deposit", "SCK", d.cash},    {"deposit", "SXY", d.bank},
            {"deposit", "KCK", d.account},  {"deposit", "KQKM", d.debt},   {"count price", "price", {0, 999999}},
            {"transfer", "amount", {-CardOps::TransferLimit, CardOps::TransferLimit}},
            {"affiliated", "out", AffiliatedCards::AmountRange}, {"affiliated", "in", AffiliatedCards::AmountRange},
        };
        // Each field gets the same set of texts. The text with spaces around it shows that they
        // are ignored, and its 12.345 must become 1235 cents, not 1234.
        for (const Box &b : boxes) {
            // Returns a pointer because addRow gives a reference to a row that cannot be copied,
            // and the auto return type would try to copy it.
            const auto row = [&b](const char *name) { return &QTest::addRow("%s %s: %s", b.window, b.box, name); };
            // The transfer's lower limit is negative and readable, yet it is answered with the
            // message for an amount that is not positive. This is why that row needs its own
            // expected text.
            const bool transfer = QLatin1String(b.window) == QLatin1String("transfer");
            // Ranges are in whole units and amounts in cents, so 999999 becomes 99999900. The
            // value is widened before multiplying so that the product is computed in 64 bits.
            const qint64 max = qint64(b.range.max) * 100;
            const qint64 min = qint64(b.range.min) * 100;
            *row("cents") << b.window << b.box << "12.34" << qint64(1234) << "";
            *row("a half cent rounds away from zero") << b.window << b.box << " 12.345 " << qint64(1235) << "";
            *row("the largest") << b.window << b.box << plain(b.range.max) << max << "";
            *row("a cent above") << b.window << b.box << plain(b.range.max + 0.01) << qint64(0) << BadAmountText;
            // A transfer moves only a positive amount.
            *row("the smallest") << b.window << b.box << plain(b.range.min) << min
                                 << (transfer ? CardOps::ZeroAmountText : QString());
            *row("a cent below") << b.window << b.box << plain(b.range.min - 0.01) << qint64(0) << BadAmountText;
            *row("1e17") << b.window << b.box << "1e17" << qint64(0) << BadAmountText;
            *row("-1e17") << b.window << b.box << "-1e17" << qint64(0) << BadAmountText;
            *row("nan") << b.window << b.box << "nan" << qint64(0) << BadAmountText;
            *row("inf") << b.window << b.box << "inf" << qint64(0) << BadAmountText;
            *row("not a number") << b.window << b.box << "12元" << qint64(0) << BadAmountText;
        }
    }
    void typedAmounts()
    {
        QFETCH(QString, window);
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(qint64, cents);
        QFETCH(QString, message);
        Shop shop;
        FixedClock clock(QStringLiteral("2024-06-15 10:30:00"));
        ScriptedMsg msg;

        // Opening and deposit are tested through their check functions, without a window.
        if (window == QLatin1String("opening") || window == QLatin1String("deposit")) {
            MemberRecord::Payment payment = paymentWith(box, text);
            MemberRecord::Refusal refusal;
            if (window == QLatin1String("opening")) {
                // A complete member with an unused card number and an existing type, so that the
                // amount is the one thing left to refuse.
                MemberRecord::Member member;
                member.BM = QStringLiteral("K200");
                member.NAME = QStringLiteral("新会员");
                member.SEX = MemberRecord::Female;
                member.CARDNO = QStringLiteral("200");
                member.HYCARD = QStringLiteral("S1");
                refusal = MemberRecord::CheckOpening(shop.db(), member, payment);
            } else {
                refusal = CardDeposit::CheckDeposit(payment);
            }
            QCOMPARE(refusal.message, message);
            // The amounts are converted just after they were accepted. For a refusal the field
            // name is compared instead, since the window needs it to place the cursor.
            if (message.isEmpty()) QCOMPARE(centsOf(MemberRecord::CentsOf(payment), box), cents);
            else QCOMPARE(refusal.field, box); // the cursor goes back to the box
            return;
        }

        if (window == QLatin1String("transfer")) {
            // The transfer takes the typed text itself and reads it, so both the reading and the
            // resulting balances are tested here.
            const CardOps::TransferOutcome out = CardOps::Transfer(shop.dm, QStringLiteral("001"), QStringLiteral("003"), text);
            // A success has a message of its own, so the empty expectation of the data row is
            // translated first.
            QCOMPARE(out.message, message.isEmpty() ? CardOps::TransferDoneText : message);
            QCOMPARE(out.focusAmount, !message.isEmpty());
            QCOMPARE(shop.balanceCents(QStringLiteral("003")), message.isEmpty() ? cents : 0);
            // 200000000 cents is the opening 2,000,000.00. What card 003 gains must be exactly
            // what card 001 loses, and a refusal moves nothing.
            QCOMPARE(shop.balanceCents(QStringLiteral("001")), 200000000 - (message.isEmpty() ? cents : 0));
            return;
        }

        // The dialogs read their boxes themselves.
        std::unique_ptr<QDialog> dialog;
        QLineEdit *typedBox = nullptr;
        // Reads the accepted amount back in cents, whichever dialog is open. The lambdas hold a
        // plain pointer to the dialog, so they may be called just while the dialog exists.
        std::function<qint64()> read;
        if (window == QLatin1String("count price")) {
            auto *jc = new TForm_JC;
            dialog.reset(jc);
            // A starting value of 500 cents, which no accepted row expects, so a confirm that left
            // the price alone would be noticed.
            jc->ItemPrice = 5;
            typedBox = jc->priceBox();
            // The price is kept as a floating value in currency units and has to be rounded back
            // to cents.
            read = [jc] { return qRound64(jc->ItemPrice * 100); };
        } else {
            auto *fsk = new TForm_FSK;
            dialog.reset(fsk);
            fsk->MainCardNo = QStringLiteral("001");
            // As a transfer the dialog asks for no card type, and none is chosen here.
            fsk->TransferOnly = 1;
            typedBox = box == QLatin1String("out") ? fsk->outBox() : fsk->inBox();
            read = [fsk, box] { return box == QLatin1String("out") ? fsk->outCents() : fsk->inCents(); };
        }
        // The focus check below needs a really active window, as Qt reports no focus widget for
        // the application otherwise.
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        typedBox->setText(text);
        // confirm is called on the concrete class, which is found from the dialog itself. What is
        // not a TForm_JC must be the TForm_FSK created above.
        if (auto *jc = qobject_cast<TForm_JC *>(dialog.get())) jc->confirm();
        else static_cast<TForm_FSK *>(dialog.get())->confirm();
        // Empty for an accepted amount, so success must be silent.
        QCOMPARE(msg.last(), message);
        QCOMPARE(dialog->result() == QDialog::Accepted, message.isEmpty());
        if (message.isEmpty()) {
            QCOMPARE(read(), cents);
        } else {
            QVERIFY(dialog->isVisible());
            QCOMPARE(QApplication::focusWidget(), typedBox);
            QCOMPARE(typedBox->text(), text); // what was typed stays to be mended
        }
    }
};

SALON_TEST_MAIN(TestCardAmounts)
#include "tst_card_amounts.moc"
