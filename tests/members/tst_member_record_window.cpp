// The member window: the panel a chosen card type sets up, what "确定"
// writes in each mode, and the shares split as employees are chosen.
#include "members/forms/Unit_KH_M.h"
#include "support/TestShop.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {
// Each card type of the fixture stands for one branch of the window: S1, H2 and H3 differ in LB,
// in face value MZ (500, 300, 0) and in whether count rows exist for them. The expected numbers of
// the tests below come from these rows, so changing one here moves several tests at once.
void fill(TestShop &shop)
{
    shop.exec(QStringLiteral("INSERT INTO BASE_CARD (ID, BM, NAME, LB, VM, MZ, FWZK, CPZK, ZSJF, KCST) VALUES "
                             "(1, 'S1', '储值卡', '1001', 12, 500, 0.8, 0.9, 100, 0), "
                             "(2, 'H2', '次卡', '1002', 0, 300, 1, 1, 0, NULL), "
                             "(3, 'H3', '折扣卡', '1003', 0, 0, 0.9, 0.9, 20, 0)"));
    shop.exec(QStringLiteral("INSERT INTO BASE_FW (BM, NAME, FLB, FJG) VALUES ('100', '洗发', 'L100', 20)"));
    // H3 has no row here, so its count grid must stay empty, while S1 and H2 get one line each.
    shop.exec(QStringLiteral("INSERT INTO BASE_CARD_JC (BM, JCXM, YC, JG) VALUES ('S1', '100', 5, 20), ('H2', '100', 10, 30)"));
    shop.exec(QStringLiteral("INSERT INTO BASE_YG (BM, NAME, YST) VALUES ('Y1', '小王', '1001'), ('Y2', '小李', '1001')"));
    // K100 is the only member at the start. Its card A001 is what the refusal test collides with,
    // and its balance of 80 is what the edit test must leave alone.
    shop.exec(QStringLiteral("INSERT INTO BASE_KH (ID, BM, NAME, SEX, CARDNO, HYCARD, KST, KYE) VALUES "
                             "(1, 'K100', '张三', '1001', 'A001', 'S1', 1, 80)"));
    shop.dm.CurUser = QStringLiteral("admin");
}

// Selects by card type code, not by the name shown, and then calls typeChosen() itself, so the
// panel is set up without relying on a signal from the combo box.
void chooseType(TForm_KH_MK &w, const QString &code)
{
    w.setComboCode(QStringLiteral("HYCARD"), code);
    w.typeChosen();
}
} // namespace

// In each test the shop is declared before the window. Locals are destroyed in reverse order, so
// the window is gone before the database it works on.
class TestMemberRecordWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs after each test and each data row, also when a check failed and left the test early.
    // The two hooks are static and hold lambdas that capture locals of a test by reference; left
    // set, the next window would call into variables that no longer exist.
    void cleanup()
    {
        TForm_KH_MK::Confirm = nullptr;
        TForm_KH_MK::PrintTicket = nullptr;
    }

    // The cash column is the MZ of the type. The account follows it only for S1; whether the
    // account box is shown and whether it is enabled are separate columns, because H2 hides an
    // enabled box and H3 shows a disabled one.
    void typeChosen_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("accountShown");
        QTest::addColumn<bool>("accountEnabled");
        QTest::addColumn<int>("counts");
        QTest::addColumn<bool>("countsEnabled");
        QTest::newRow("stored value") << "S1" << "500" << "500" << true << true << 1 << true;
        QTest::newRow("count card") << "H2" << "300" << "0" << false << true << 1 << true;
        QTest::newRow("discount card") << "H3" << "0" << "0" << true << false << 0 << false;
    }
    void typeChosen()
    {
        QFETCH(QString, type);
        QFETCH(QString, cash);
        QFETCH(QString, account);
        QFETCH(bool, accountShown);
        QFETCH(bool, accountEnabled);
        QFETCH(int, counts);
        QFETCH(bool, countsEnabled);
        TestShop shop;
        fill(shop);
        TForm_KH_MK w;
        w.prepare();
        QCOMPARE(w.windowTitle(), QStringLiteral("增加会员信息"));
        // Checked before a type is chosen, so that the enabled groups afterwards are known to come
        // from the choice.
        QVERIFY(!w.paymentGroup()->isEnabled());
        chooseType(w, type);
        QVERIFY(w.paymentGroup()->isEnabled() && w.staffGroup()->isEnabled());
        QCOMPARE(w.edit(QStringLiteral("SCK"))->text(), cash);
        QCOMPARE(w.edit(QStringLiteral("KCK"))->text(), account);
        // The window is never shown in this test, so isVisible() would be false for every box.
        // isHidden() tells whether the box itself was hidden.
        QCOMPARE(!w.edit(QStringLiteral("KCK"))->isHidden(), accountShown);
        QCOMPARE(w.edit(QStringLiteral("KCK"))->isEnabled(), accountEnabled);
        QCOMPARE(w.countGrid()->rowCount(), counts);
        QCOMPARE(w.countGrid()->isEnabled(), countsEnabled);
        // Cash and bank card make the account amount of a stored-value card.
        w.edit(QStringLiteral("SCK"))->setText(QStringLiteral("100.1"));
        w.edit(QStringLiteral("SXY"))->setText(QStringLiteral("0.2"));
        // setText() does not emit textEdited, so typing is imitated by hand. One signal after both
        // texts are set is enough, since the sum is taken from both boxes.
        Q_EMIT w.edit(QStringLiteral("SXY"))->textEdited(QStringLiteral("0.2"));
        // For S1 the 500 is replaced by 100.1 + 0.2, written with two decimals as 100.30. The
        // other types keep their 0, because their payment does not go into an account.
        QCOMPARE(w.edit(QStringLiteral("KCK"))->text(), type == QLatin1String("S1") ? QStringLiteral("100.30") : QStringLiteral("0"));
    }

    void opening_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }
    // Both rows run the same steps and differ only in the answer given to the confirmation. After
    // a refusal no table may have a new row, no message may appear and no ticket may be printed.
    void opening()
    {
        QFETCH(bool, confirmed);
        TestShop shop;
        fill(shop);
        ScriptedMsg msg;
        QString asked;
        // Takes the place of the question to the user: it keeps the text for the check below and
        // returns the answer of the data row.
        TForm_KH_MK::Confirm = [&](QWidget *, const QString &text) {
            asked = text;
            return confirmed;
        };
        QList<TicketJob> printed;
        TForm_KH_MK::PrintTicket = [&](const TicketJob &job, QWidget *) { printed << job; };
        TForm_KH_MK w;
        w.prepare();
        w.edit(QStringLiteral("NAME"))->setText(QStringLiteral("李四"));
        w.edit(QStringLiteral("CARDNO"))->setText(QStringLiteral("C 0'01")); // blanks and quotes fall out
        w.edit(QStringLiteral("CARDPWD"))->setText(QStringLiteral("1234"));
        // Choosing S1 fills cash and account with 500 each, which is where the amounts in the
        // confirmation text come from; the test types neither.
        chooseType(w, QStringLiteral("S1"));
        w.setComboCode(QStringLiteral("SALE_MAN1"), QStringLiteral("Y1"));
        w.edit(QStringLiteral("TC1"))->setText(QStringLiteral("100")); // typed by hand (SY_FXBL "0")
        w.confirm();
        QCOMPARE(asked, QStringLiteral("会员实收现金： 500 元\r银行卡付款为： 0 元\r储值账户存入： 500 元\r会员本次欠款： 0 元"));
        // The card number is looked up as C001, so the row is found only if the blank and the
        // quote were removed before writing. The balance is in the same condition and must be 500
        // on that very row.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_KH WHERE CARDNO = 'C001' AND KYE = 500")).toInt(),
                 confirmed ? 1 : 0);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM KHCARD_LOG WHERE SALE_MAN = 'Y1' AND TC1 = 100")).toInt(),
                 confirmed ? 1 : 0);
        // The fixture gives no member any count rows, so the single row found here is the one S1
        // brings along, written together with the member.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_KH_JC")).toInt(), confirmed ? 1 : 0);
        // A QDialog that was never closed also reports Rejected, so for the cancelled row this
        // says only that the window was not accepted.
        QCOMPARE(w.result(), confirmed ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(msg.texts(), confirmed ? (QStringList{QStringLiteral("会员添加成功。"), QStringLiteral("是否打印办卡小票？")})
                                        : QStringList{});
        QCOMPARE(printed.size(), confirmed ? 1 : 0);
        // The size is compared first, and a failed QCOMPARE leaves the test, so printed[0] is not
        // reached with an empty list. The one row in the data set matches the one count row of S1.
        if (confirmed) QCOMPARE(printed[0].dataSets.value(QStringLiteral("frxDB_FWCPS1")).rows.size(), 1);
        // After a successful opening the button is disabled, so the same member cannot be
        // confirmed twice; after a cancel it stays enabled for another try.
        QVERIFY(w.okButton()->isEnabled() != confirmed);
    }

    void refusalKeepsWindow()
    {
        TestShop shop;
        fill(shop);
        ScriptedMsg msg;
        TForm_KH_MK w;
        w.prepare();
        w.edit(QStringLiteral("NAME"))->setText(QStringLiteral("李四"));
        // Typed in lower case while the stored card is A001: the two must count as the same card.
        w.edit(QStringLiteral("CARDNO"))->setText(QStringLiteral("a001"));
        chooseType(w, QStringLiteral("S1"));
        w.confirm();
        QCOMPARE(msg.last(), QStringLiteral("此会员卡已经使用。"));
        // The one row is K100 from the fixture; the refused member was not written.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_KH")).toInt(), 1);
        QVERIFY(w.okButton()->isEnabled());
    }

    // Another counter takes the proposed code while the confirmation is
    // open: the member is opened under the next free code, and that is said.
    void codeTakenMeanwhile()
    {
        TestShop shop;
        fill(shop);
        shop.dm.SetSysParam(QStringLiteral("SYPT"), QStringLiteral("2"));
        ScriptedMsg msg;
        TForm_KH_MK w;
        w.prepare();
        // Makes sure K2 is really the proposed code. Otherwise the insert below would collide with
        // nothing and the test would prove nothing.
        QCOMPARE(w.edit(QStringLiteral("BM"))->text(), QStringLiteral("K2"));
        // The insert happens inside the confirmation, after the code was proposed and before the
        // member is written. Its card B001 differs from C001, so only the code clashes, and
        // returning true lets the opening go on.
        TForm_KH_MK::Confirm = [&](QWidget *, const QString &) {
            shop.exec(QStringLiteral("INSERT INTO BASE_KH (ID, BM, NAME, CARDNO, HYCARD, KST) VALUES "
                                     "(2, 'K2', '王五', 'B001', 'S1', 1)"));
            return true;
        };
        w.edit(QStringLiteral("NAME"))->setText(QStringLiteral("李四"));
        w.edit(QStringLiteral("CARDNO"))->setText(QStringLiteral("C001"));
        chooseType(w, QStringLiteral("S1"));
        w.confirm();
        // The changed code is announced before the success message.
        QCOMPARE(msg.texts(), (QStringList{QStringLiteral("顾客编码 K2 已经被使用，此会员的编码改为 K3 。"),
                                           QStringLiteral("会员添加成功。")}));
        // The box must show the new code too, so that window and table agree on K3.
        QCOMPARE(w.edit(QStringLiteral("BM"))->text(), QStringLiteral("K3"));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT BM FROM BASE_KH WHERE CARDNO = 'C001'")).toString(), QStringLiteral("K3"));
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }

    void edit()
    {
        TestShop shop;
        fill(shop);
        shop.dm.SetSysParam(QStringLiteral("SYDBT"), QStringLiteral("1"));
        ScriptedMsg msg;
        TForm_KH_MK w;
        // Mode, member and card type have to be set before prepare(), which lays out the window
        // and loads the member by them.
        w.FormMode = MemberRecord::EditMode;
        w.EditMemberCode = QStringLiteral("K100");
        w.EditCardType = QStringLiteral("S1");
        w.prepare();
        QCOMPARE(w.windowTitle(), QStringLiteral("修改会员信息"));
        QVERIFY(w.staffGroup()->isHidden() && w.paymentGroup()->isHidden());
        QVERIFY(!w.box(QStringLiteral("CARDNO"))->isEnabled() && !w.countGrid()->isEnabled());
        // The card type was given as code S1, and the box shows its name.
        QCOMPARE(w.combo(QStringLiteral("HYCARD"))->currentText(), QStringLiteral("储值卡"));
        w.edit(QStringLiteral("NAME"))->setText(QStringLiteral("张三丰"));
        w.confirm();
        QCOMPARE(msg.texts(), QStringList{QStringLiteral("会员信息修改成功。")});
        QCOMPARE(shop.scalar(QStringLiteral("SELECT NAME FROM BASE_KH WHERE BM = 'K100'")).toString(), QStringLiteral("张三丰"));
        // Only the name was changed; saving must not touch the balance, so it is still the 80 of
        // the fixture.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT KYE FROM BASE_KH WHERE BM = 'K100'")).toDouble(), 80.0);
    }

    // Closing the window while a box has the focus.
    void closeWithFocus()
    {
        TestShop shop;
        fill(shop);
        // Created on the heap so that the test can destroy it at a chosen moment, while the focus
        // is inside and the shop still exists.
        auto *w = new TForm_KH_MK;
        w->show();
        QApplication::setActiveWindow(w);
        // A box gets the real focus only in the active window, so the activation is awaited before
        // setFocus().
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->edit(QStringLiteral("NAME"))->setFocus();
        w->edit(QStringLiteral("NAME"))->setText(QStringLiteral("李四"));
        // Without the focus the deletion below would pass without testing anything.
        QVERIFY(w->edit(QStringLiteral("NAME"))->hasFocus());
        // Losing the focus during destruction can still set off handlers of a half-destroyed
        // window. There is no check afterwards: the test passes if this line does not crash.
        delete w;
    }

    void sharesFollowStaff()
    {
        TestShop shop;
        fill(shop);
        shop.dm.SetSysParam(QStringLiteral("SY_FXBL"), QStringLiteral("1"));
        TForm_KH_MK w;
        w.prepare();
        chooseType(w, QStringLiteral("S1"));
        // Setting the combo is enough to split the shares again; no further call is made.
        w.setComboCode(QStringLiteral("SALE_MAN2"), QStringLiteral("Y1"));
        w.setComboCode(QStringLiteral("SALE_MAN4"), QStringLiteral("Y2"));
        QStringList shares;
        for (int i = 1; i <= 4; ++i) shares << w.edit(QStringLiteral("TC%1").arg(i))->text();
        // Two employees share 100 equally, 50 each, in the places where they were chosen (2 and
        // 4). Places without an employee get 0, not an empty text.
        QCOMPARE(shares, (QStringList{"0", "50", "0", "50"}));
    }
};

SALON_TEST_MAIN(TestMemberRecordWindow)
#include "tst_member_record_window.moc"
