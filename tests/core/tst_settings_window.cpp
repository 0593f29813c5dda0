// The settings dialog's own behaviour: enabling, the card key box, what "确定"
// writes and where a stopped save leaves the focus.
#include "core/forms/Unit_SET.h"
#include "support/TestShop.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace {
// Ends the run through qFatal when the form has no such control, so a wrong name is reported by
// name instead of crashing on a null pointer. The form still owns the control, so the pointer must
// not outlive it.
template <typename W>
W *child(QWidget &form, const char *name)
{
    W *w = form.findChild<W *>(QString::fromLatin1(name));
    if (!w) qFatal("no %s", name);
    return w;
}

// Passed to each form as its port list. Neither /dev/ttyUSB0 nor /dev/pts/4 is in it, which the
// tests below need for a port that is typed or stored but not offered.
const QStringList Ports{QStringLiteral("COM1"), QStringLiteral("COM2")};
} // namespace

class TestSettingsWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void switchesEnableTheirControls()
    {
        // Declared before the form: locals are destroyed in reverse order, so the shop outlives
        // the form that works on it.
        TestShop shop;
        TForm_SET form(Ports, {});
        form.show();
        auto *port = child<QComboBox>(form, "cb_PX_COM");
        auto *test = child<QPushButton>(form, "btnPoleTest");
        auto *points = child<QLineEdit>(form, "ed_SY_JF_M");
        QVERIFY(!port->isEnabled() && !test->isEnabled() && !points->isEnabled());
        // click() sends the signals a user's click would, and does nothing on a disabled box, so
        // the two switches must themselves be enabled from the start.
        child<QCheckBox>(form, "sw_PXSET")->click();
        child<QCheckBox>(form, "sw_SY_JF")->click();
        QVERIFY(port->isEnabled() && test->isEnabled() && points->isEnabled());

        auto *list = child<QComboBox>(form, "cb_S_YG2");
        QVERIFY(!list->isEnabled());
        child<QCheckBox>(form, "any_S_YG2")->click();
        QVERIFY(list->isEnabled());
        // Enabling the list must not choose for the user: it has entries, but index -1 means none
        // is selected.
        QCOMPARE(list->currentIndex(), -1);
        QCOMPARE(list->itemText(0), QStringLiteral("美容美发师类")); // no trade variant set
    }

    void cardKeyBox()
    {
        TestShop shop;
        TForm_SET form(Ports, {});
        form.show();
        auto *key = child<QLineEdit>(form, "ed_IC_ICPWD");
        QVERIFY(!key->isEnabled());
        // Changing the index from code does not send activated, so the signal is emitted by hand
        // with the row number the handler expects.
        Q_EMIT child<QComboBox>(form, "cb_IC_ICTYPE")->activated(2);
        QVERIFY(key->isEnabled());
        QCOMPARE(key->text(), QStringLiteral("B8E2D7"));
        key->setFocus();
        // Puts the cursor at the end with nothing selected, so the typed digit would have to
        // lengthen the text rather than replace part of it.
        key->end(false);
        QTest::keyClicks(key, QStringLiteral("1")); // a seventh digit
        QCOMPARE(key->text(), QStringLiteral("B8E2D7"));
        // With everything selected there is room for a character, so G can only be refused for not
        // being a hex digit. The refused key must not delete the selection either.
        key->selectAll();
        QTest::keyClicks(key, QStringLiteral("G"));
        QCOMPARE(key->text(), QStringLiteral("B8E2D7"));
        key->selectAll();
        // insert() replaces the selection with the whole string in one go, as a paste does. The
        // space and the quote are dropped, which leaves five characters in their original case.
        key->insert(QStringLiteral("ab 12'3"));
        QCOMPARE(key->text(), QStringLiteral("ab123"));
        // The model follows the box at once, before any confirm.
        QCOMPARE(form.model().value(QStringLiteral("IC_ICPWD")), QStringLiteral("ab123"));
    }

    void confirmWritesAndAccepts()
    {
        TestShop shop;
        ScriptedMsg msg;
        TForm_SET form(Ports, {});
        form.show();
        child<QLineEdit>(form, "ed_AD1")->setText(QStringLiteral(" 欢迎再次光临 "));
        child<QRadioButton>(form, "rb_Print_2")->click();
        QCOMPARE(child<QLineEdit>(form, "ed_PaperWidth")->text(), QStringLiteral("220"));
        // Moves the choice off rb_SYPTYS_0, so that finding it checked afterwards shows that the
        // defaults button put it back.
        child<QRadioButton>(form, "rb_SYPTYS_1")->click();
        child<QPushButton>(form, "btnPaperDefaults")->click();
        QVERIFY(child<QRadioButton>(form, "rb_SYPTYS_0")->isChecked());
        // setEditText also works on a disabled box. sw_PXSET was not clicked here, so the text is
        // there but must not be saved.
        child<QComboBox>(form, "cb_PX_COM")->setEditText(QStringLiteral("/dev/ttyUSB0")); // disabled: kept out
        child<QPushButton>(form, "btnOK")->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(msg.shown.isEmpty());
        QCOMPARE(shop.dm.GetTextParam(QStringLiteral("AD1")), QStringLiteral("欢迎再次光临"));
        QCOMPARE(shop.dm.GetSysParam(QStringLiteral("PaperWidth"), QString()), QStringLiteral("220"));
        // The default tells a key that was never written from one stored as an empty string.
        QCOMPARE(shop.dm.GetSysParam(QStringLiteral("PX_COM"), QStringLiteral("<missing>")),
                 QStringLiteral("<missing>"));
        // The save must also refresh the value held in memory, here the 2 of rb_Print_2.
        QCOMPARE(shop.dm.ReceiptPaper, QStringLiteral("2"));
    }

    void stoppedConfirmShowsTheField_data()
    {
        QTest::addColumn<QString>("clear");   // the control emptied
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("page");
        QTest::newRow("position") << "any_S_YG3" << "请选择职位" << "pageStaff";
        QTest::newRow("page value") << "ed_TopMargin" << "打印配置信息不能为空。" << "pagePrint";
    }
    void stoppedConfirmShowsTheField()
    {
        QFETCH(QString, clear);
        QFETCH(QString, message);
        QFETCH(QString, page);
        TestShop shop;
        ScriptedMsg msg;
        TForm_SET form(Ports, {});
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // The lookup by type decides the action: any_S_YG3 is a check box and is clicked, which
        // leaves its list enabled without a selection; ed_TopMargin is not, so it is emptied as a
        // line edit.
        if (auto *any = form.findChild<QCheckBox *>(clear))
            any->click();
        else
            form.findChild<QLineEdit *>(clear)->clear();
        child<QPushButton>(form, "btnOK")->click();
        QCOMPARE(msg.texts(), QStringList{message});
        // Rejected is also the result of a dialog that has not finished, so only the visibility
        // check below shows that it stayed open.
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QVERIFY(form.isVisible());
        QCOMPARE(child<QTabWidget>(form, "tabs")->currentWidget()->objectName(), page);
        if (page == QLatin1String("pageStaff")) QVERIFY(child<QComboBox>(form, "cb_S_YG3")->hasFocus());
    }

    void storedChoicesNotOnThisMachine()
    {
        TestShop shop;
        // Stored before the form is built, because the checks read what the constructor loaded;
        // the form is never shown.
        shop.dm.SetSysParam(QStringLiteral("PX_COM"), QStringLiteral("/dev/pts/4"));
        shop.dm.SetSysParam(QStringLiteral("PX_RATE"), QStringLiteral("14400"));
        shop.dm.SetSysParam(QStringLiteral("IC_ICTYPE"), QStringLiteral("9"));
        shop.dm.SetSysParam(QStringLiteral("SY_SSWR"), QStringLiteral("7"));
        TForm_SET form(Ports, {});
        auto *port = child<QComboBox>(form, "cb_PX_COM");
        // A stored port that is not on offer leaves the text empty and appears only as the
        // placeholder, so the user can still see what was set.
        QCOMPARE(port->currentText(), QString());
        QCOMPARE(port->lineEdit()->placeholderText(), QStringLiteral("/dev/pts/4"));
        auto *rate = child<QComboBox>(form, "cb_PX_RATE");
        QCOMPARE(rate->currentIndex(), -1);
        QCOMPARE(rate->placeholderText(), QStringLiteral("14400"));
        QCOMPARE(child<QComboBox>(form, "cb_IC_ICTYPE")->currentIndex(), -1);
        const auto rounding = form.findChildren<QRadioButton *>(QRegularExpression(QStringLiteral("^rb_SY_SSWR_")));
        // Without this count the loop would pass on an empty list. The stored 7 matches none of
        // the four buttons, so none may be checked.
        QCOMPARE(rounding.size(), 4);
        for (QRadioButton *r : rounding) QVERIFY(!r->isChecked());
    }
};

SALON_TEST_MAIN(TestSettingsWindow)
#include "tst_settings_window.moc"
