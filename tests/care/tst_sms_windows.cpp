// The SMS windows: what the recipient window shows after an extraction and
// list upkeep, what it hands to the sending service, the message limit, the
// filter dialogs' refusals, the figures window's send choices and guarded
// receivers, and deleting from the two phone books.
#include "care/SmsLists.h"
#include "care/forms/Unit_HYFL.h"
#include "care/forms/Unit_LBSMS.h"
#include "care/forms/Unit_SMS.h"
#include "care/forms/Unit_Sex.h"
#include "care/forms/Unit_Sms_SET.h"
#include "care/forms/Unit_TEL.h"
#include "care/forms/Unit_TEL_LB.h"
#include "core/ListModel.h"
#include "core/forms/ListGrid.h"
#include "core/forms/Unit_Input_PWD.h"
#include "support/TestShop.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

// Works the SMS windows as a user would, by calling their handlers or triggering their actions,
// then reads labels, tables, dialog results and the database. A TestShop is created before each
// form, because the forms are given no database of their own. ScriptedMsg stands in for message
// boxes and keeps the texts, so no test waits for a click. Tests that send install a
// RecordingSender, which is a local object and is taken out again at the end.
class TestSmsWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void recipientWindow()
    {
        TestShop shop;
        ScriptedMsg msg;
        Sms::RecordingSender sender;
        Sms::InstallSender(&sender);
        shop.exec(QStringLiteral("INSERT INTO BASE_KH (BM, NAME, SEX, TEL, KZ) VALUES ('K1', '甲', '1001', '139', 0),"
                                 " ('K2', '乙', '1002', '139', 0), ('K3', '丙', '1002', '138', 0)"));
        TForm_SMS form;
        Sms::Filter f;
        f.sexes = QStringList{QStringLiteral("1001"), QStringLiteral("1002")};
        form.RunExtraction(Sms::Extraction::Members, f);
        // K1 and K2 share 139, so three found records become two rows and one duplicate.
        QCOMPARE(form.table()->rowCount(), 2);
        QCOMPARE(form.foundLabel()->text(), QStringLiteral("查询结果：3个记录"));
        QCOMPARE(form.duplicateLabel()->text(), QStringLiteral("重复电话：1 个记录 "));
        QCOMPARE(form.table()->item(0, 4)->text(), QStringLiteral("139"));

        // Row 1 is 138. It is the only phone handed over below, so the typed 137 joins the list
        // without being selected.
        form.ToggleRow(1);
        QCOMPARE(form.selectedLabel()->text(), QStringLiteral("选定：1 个记录 "));
        form.phoneBox()->setText(QStringLiteral("137"));
        form.AddTypedPhone();
        QVERIFY(form.phoneBox()->text().isEmpty());
        QCOMPARE(form.table()->rowCount(), 3);

        form.message()->setPlainText(QStringLiteral("周末特惠"));
        form.Send();
        QCOMPARE(sender.messages.size(), 1);
        QCOMPARE(sender.messages[0].phones, QStringList{"138"});
        QCOMPARE(sender.messages[0].text, QStringLiteral("周末特惠"));
        QCOMPARE(msg.last(), Sms::NotAvailableText);

        // One of three rows is selected at this point, and the switch selects the rest instead of
        // clearing the one. RemoveSelected then empties the table.
        form.ToggleAll();
        QCOMPARE(form.button(QStringLiteral("取消全选"))->text(), QStringLiteral("取消全选"));
        QCOMPARE(form.selectedLabel()->text(), QStringLiteral("选定：3 个记录 "));
        form.RemoveSelected();
        QCOMPARE(form.table()->rowCount(), 0);
        Sms::InstallSender(nullptr);
    }

    void messageLimit()
    {
        TestShop shop;
        TForm_SMS form;
        // 201 hanzi and three letters make 405 bytes. Setting the text alone triggers the cut to
        // 400 bytes, or 200 hanzi; the letters go too, since the text is cut at the end, and the
        // label counts what is left.
        form.message()->setPlainText(QString(201, QChar(0x4E2D)) + QStringLiteral("abc"));
        QCOMPARE(form.message()->toPlainText(), QString(200, QChar(0x4E2D)));
        QCOMPARE(form.lengthLabel()->text(), QStringLiteral("发送内容: 字数统计200个. "));
    }

    void hairButtonsByTradeVariant_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<bool>("shown");
        QTest::newRow("plain") << QString() << true;
        QTest::newRow("718034.6") << QStringLiteral("718034.6") << false;
        QTest::newRow("QW715034.2") << QStringLiteral("QW715034.2") << false;
        QTest::newRow("PV6310427.1") << QStringLiteral("PV6310427.1") << false;
    }
    void hairButtonsByTradeVariant()
    {
        QFETCH(QString, variant);
        QFETCH(bool, shown);
        TestShop shop;
        // The variant is set before the form is built, so that it is in place whenever the form
        // decides on its buttons.
        shop.dm.TradeVariant = variant;
        TForm_SMS form;
        // isHidden() tells whether the button itself was hidden. isVisible() would be false for
        // every button here, because the form is never shown.
        QCOMPARE(!form.button(QStringLiteral("染发资料顾客"))->isHidden(), shown);
        QCOMPARE(!form.button(QStringLiteral("烫发资料顾客"))->isHidden(), shown);
    }

    void filterDialogsRefuse()
    {
        TestShop shop;
        ScriptedMsg msg;
        TForm_Sex sex;
        sex.PressOK();
        QCOMPARE(msg.last(), QStringLiteral("请选择性别"));
        // A result of 0 means the refusal did not accept the dialog.
        QCOMPARE(sex.result(), 0);
        // Ticked female first, yet the codes come back with 1001 in front: their order is fixed
        // and does not follow the clicks.
        sex.female()->setChecked(true);
        sex.male()->setChecked(true);
        sex.PressOK();
        QCOMPARE(sex.SelectedSexes, (QStringList{"1001", "1002"}));
        QCOMPARE(sex.result(), int(QDialog::Accepted));

        // The card type is stored before the dialog is built so that it can be offered, at index 1
        // after 全部.
        shop.exec(QStringLiteral("INSERT INTO BASE_CARD (BM, NAME, LB) VALUES ('S1', '金卡', '1001')"));
        TForm_HYFL kinds;
        msg.clear();
        kinds.PressOK();
        QCOMPARE(msg.last(), QStringLiteral("项目为空"));
        kinds.cardTypes()->setCurrentIndex(0); // 全部
        kinds.male()->setChecked(false);
        kinds.female()->setChecked(false);
        kinds.PressOK();
        QCOMPARE(msg.last(), QStringLiteral("请选择性别"));
        kinds.female()->setChecked(true);
        kinds.PressOK();
        QCOMPARE(kinds.result(), int(QDialog::Accepted));
        QCOMPARE(kinds.SelectedSexes, QStringList{"1002"});
        // 全部 is passed on as an empty card type, which the ByCardType extraction reads as every
        // type.
        QVERIFY(kinds.CardType.isEmpty());
        kinds.cardTypes()->setCurrentIndex(1);
        kinds.PressOK();
        QCOMPARE(kinds.CardType, QStringLiteral("S1"));
    }

    void figuresWindowKeepsChoices()
    {
        TestShop shop;
        FixedClock clock(QStringLiteral("2024-06-12 15:00:00"));
        // Twelve flags, each closed by a semicolon; the flag at position n belongs to checkBox(n),
        // so here boxes 0 and 11 start ticked. The parameter has to be stored before the form is
        // built.
        shop.dm.SetSysParam(QStringLiteral("FSMSCK"), QStringLiteral("1;0;0;0;0;0;0;0;0;0;0;1;"));
        // The bill is dated the day before the fixed clock, so its 88 is absent at first and
        // appears once the day is moved back by one.
        shop.exec(QStringLiteral("INSERT INTO XS_DAN (DNO, DSTATUS, RU_DATE, M_FWS) VALUES ('S1', '1002', ?, 88)"),
                  {QStringLiteral("2024-06-11 10:00:00")});
        TForm_LBSMS form;
        QVERIFY(form.checkBox(0)->isChecked());
        QVERIFY(form.checkBox(11)->isChecked());
        QVERIFY(!form.checkBox(1)->isChecked());
        QCOMPARE(form.valueLabel(0)->text(), QStringLiteral("0"));
        form.setDay(form.day().addDays(-1));
        QCOMPARE(form.valueLabel(0)->text(), QStringLiteral("88"));

        form.checkBox(0)->setChecked(false);
        form.checkBox(2)->setChecked(true);
        // Closing the window is what stores the choices; even reject() writes them back. Box 0 off
        // and box 2 on turn the flags into 0;0;1 with the last one still set.
        form.reject();
        QCOMPARE(shop.dm.GetTextParam(QStringLiteral("FSMSCK")), QStringLiteral("0;0;1;0;0;0;0;0;0;0;0;1;"));
    }

    void figuresSentToTheReceivers()
    {
        TestShop shop;
        ScriptedMsg msg;
        FixedClock clock(QStringLiteral("2024-06-12 15:00:00"));
        Sms::RecordingSender sender;
        Sms::InstallSender(&sender);
        // Only the row with TP 100 is a receiver; 800 is in the ordinary phone book and must get
        // no message.
        shop.exec(QStringLiteral("INSERT INTO BASE_TEL (NAME, TEL, TP) VALUES ('老板', '139', 100), ('供货', '800', 0)"));
        TForm_LBSMS form;
        form.checkBox(0)->setChecked(true);
        form.Send();
        QCOMPARE(sender.messages.size(), 1);
        QCOMPARE(sender.messages[0].phones, QStringList{"139"});
        QVERIFY(sender.messages[0].text.contains(QStringLiteral("服务:0")));
        QCOMPARE(msg.last(), Sms::NotAvailableText);

        // Without the administrator's password the receivers' editor stays shut.
        int asked = -1;
        SetAuthorisationHook([&](int index) { asked = index; return false; });
        form.SetReceivers();
        QCOMPARE(asked, 0);
        // The hook refers to the local variable asked and must not outlive it.
        SetAuthorisationHook({});
        Sms::InstallSender(nullptr);
    }

    void quickTextSavedWhileTyped()
    {
        TestShop shop;
        TForm_SMSSET form;
        form.show();
        // focusWidget() gives nothing unless a window of the application is active, so the form is
        // shown and activated before the new row's editor is looked up.
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.button(QStringLiteral("增加"))->trigger();
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->setText(QStringLiteral("欢迎光临"));
        // The text is still in the open editor, with neither Enter nor a change of focus. Saving
        // has to take it over first, or the stored row would lack it.
        form.button(QStringLiteral("保存"))->trigger();
        QCOMPARE(shop.scalar(QStringLiteral("SELECT SMS FROM BASE_SMS_SET")).toString(), QStringLiteral("欢迎光临"));
    }

    void phoneBookDeletes_data()
    {
        QTest::addColumn<bool>("receivers");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("left");
        QTest::newRow("phone book, yes") << false << true << 1 << 0;
        QTest::newRow("phone book, no") << false << false << 1 << 1;
        // The answer is no and the row still goes, which shows that this book deletes without
        // asking.
        QTest::newRow("receivers, no question") << true << false << 0 << 0;
    }
    void phoneBookDeletes()
    {
        QFETCH(bool, receivers);
        QFETCH(bool, answer);
        QFETCH(int, questions);
        QFETCH(int, left);
        TestShop shop;
        ScriptedMsg msg;
        msg.answer(answer);
        shop.exec(QStringLiteral("INSERT INTO BASE_TEL (NAME, TEL, TP) VALUES ('甲', '1', ?)"), {receivers ? 100 : 0});
        // The cast gives both branches the common base type; two unrelated pointer types would not
        // compile in a conditional expression.
        std::unique_ptr<PhoneBookWindow> form(receivers ? static_cast<PhoneBookWindow *>(new TForm_TEL_LB)
                                                        : new TForm_TEL);
        QCOMPARE(form->model()->rowCount(), 1);
        // Deleting works on the grid's current row, so one is chosen first.
        form->grid()->setCurrentRow(0, 0);
        form->button(QStringLiteral("删除"))->trigger();
        QCOMPARE(int(msg.shown.size()), questions);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_TEL")).toInt(), left);
    }
};

SALON_TEST_MAIN(TestSmsWindows)
#include "tst_sms_windows.moc"
