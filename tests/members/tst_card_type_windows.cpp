// The card-type and upgrade windows: what their boxes store at once, the
// buttons a state enables, and the terms page's item panes.
#include "core/ListModel.h"
#include "core/forms/ListGrid.h"
#include "members/CardTypeEditor.h"
#include "members/CardTypes.h"
#include "members/forms/Unit_Base_HYCard.h"
#include "members/forms/Unit_KZDSJ.h"
#include "support/TestShop.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

namespace {
void addData(TestShop &shop)
{
    // Both rows belong to the service categories used by the filter on the terms page, one service
    // in each.
    shop.exec(QStringLiteral("INSERT INTO BASE_LB (BM, NAME, FTYPE) VALUES ('L100', '洗护', 1), ('L101', '染烫', 1)"));
    shop.exec(QStringLiteral("INSERT INTO BASE_FW (BM, NAME, FLB, FJG) VALUES ('100', '洗发', 'L100', 20), "
                             "('101', '烫发', 'L101', 200)"));
    // KCST -1 makes the second type a disabled one, which is listed only while CK_SHOWS is on. Its
    // kind 1003 also lets the panel test check that preset counts are switched off.
    shop.exec(QStringLiteral("INSERT INTO BASE_CARD (ID, BM, NAME, LB, VM, MZ, FWZK, CPZK, KCST) VALUES "
                             "(1, 'S1', '金卡', '1001', 12, 1000, 0.8, 0.9, 0), (2, 'H2', '折扣卡', '1003', 0, 0, 0.9, 1, -1)"));
    // KBM holds the type a term applies to, and "0" stands for all types. Service 100 thus has a
    // term for S1 alone, and service 101 one general term.
    shop.exec(QStringLiteral("INSERT INTO BASE_CARD_ZK (XMLB, XMBM, KBM, FWZK, FWJF, ZHJE) VALUES "
                             "('1001', '100', 'S1', 0.8, 0, 0), ('1001', '101', '0', 0.5, 0, 0)"));
}

// A button of the terms page, by its caption.
QPushButton *termButton(TForm_BASE_HYCARD &w, const char *caption)
{
    // The search stays inside page 1 because the captions 保存 and 删除 are also used by the window's
    // own actions, which button() returns. It goes through nested widgets and yields nullptr if
    // the caption is not found.
    for (QPushButton *b : w.pages()->widget(1)->findChildren<QPushButton *>())
        if (b->text() == QString::fromUtf8(caption)) return b;
    return nullptr;
}

bool enabled(TForm_BASE_HYCARD &w, const char *button)
{
    // The action is used without a null test, so the caption must be one the window really has.
    return w.button(QString::fromUtf8(button))->isEnabled();
}
} // namespace

// The tests drive the windows through their widgets and then read the database or the system
// parameters, to tell what was stored from what is merely shown. ScriptedMsg takes the place of
// message boxes and records their text.
class TestCardTypeWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void switchesStoredAtOnce_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("show disabled types") << "CK_SHOWS";
        QTest::newRow("automatic upgrade") << "KAUTOSJ";
    }
    void switchesStoredAtOnce()
    {
        QFETCH(QString, key);
        TestShop shop;
        ScriptedMsg msg;
        addData(shop);
        // The two windows are different classes, so the owner is held as a QDialog while the typed
        // pointer is used for the class's own methods. The check box belongs to the window and is
        // valid as long as it lives.
        std::unique_ptr<QDialog> window;
        QCheckBox *box = nullptr;
        if (key == QLatin1String("CK_SHOWS")) {
            auto *w = new TForm_BASE_HYCARD;
            window.reset(w);
            box = w->showDisabledBox();
            // With the setting off, S1 is listed alone. The click adds the disabled H2 without the
            // window being reopened.
            QCOMPARE(w->editor()->types().rowCount(), 1);
            box->click();
            QCOMPARE(w->editor()->types().rowCount(), 2);
        } else {
            auto *w = new TForm_KSJ;
            window.reset(w);
            box = w->autoUpgradeBox();
            box->click();
        }
        // The fallback "x" is neither of the stored values, so a key that was not written cannot
        // pass as "0" or "1". No save is triggered: the click alone must write.
        QCOMPARE(DM->GetSysParam(key, QStringLiteral("x")), QStringLiteral("1"));
        box->click();
        QCOMPARE(DM->GetSysParam(key, QStringLiteral("x")), QStringLiteral("0"));
    }

    void typePanel()
    {
        TestShop shop;
        ScriptedMsg msg;
        addData(shop);
        // Set before the window is built, so that it opens with the disabled type listed. The test
        // needs that type as row 1 further down.
        DM->SetSysParam(QStringLiteral("CK_SHOWS"), QStringLiteral("1"));
        TForm_BASE_HYCARD w;
        QCOMPARE(w.box(QStringLiteral("NAME"))->text(), QStringLiteral("金卡"));
        // The resting state for a stored type: it can be deleted or a new one begun, there is
        // nothing to save, and its kind is fixed.
        QVERIFY(enabled(w, "新建") && enabled(w, "删除") && !enabled(w, "保存") && !w.kindBox()->isEnabled());
        QVERIFY(w.presetGrid()->isEnabled());
        // Typing puts the type into editing.
        w.box(QStringLiteral("MZ"))->setText(QString());
        // The box was emptied first, so these keys give 800 and are not added to the 1000 already
        // there.
        QTest::keyClicks(w.box(QStringLiteral("MZ")), QStringLiteral("800"));
        QVERIFY(!enabled(w, "新建") && !enabled(w, "删除") && enabled(w, "保存"));
        // Esc drops the edit.
        QTest::keyClick(&w, Qt::Key_Escape);
        // The 1000 comes back from the stored type, and the buttons return to their resting state.
        QCOMPARE(w.box(QStringLiteral("MZ"))->text(), QStringLiteral("1000"));
        QVERIFY(enabled(w, "新建") && !enabled(w, "保存"));
        // A discount card offers no preset counts.
        w.typeGrid()->setCurrentRow(1);
        QCOMPARE(w.box(QStringLiteral("NAME"))->text(), QStringLiteral("折扣卡"));
        QVERIFY(!w.presetGrid()->isEnabled());
        // A new type: the kind can be chosen, the name box takes the cursor.
        w.button(QStringLiteral("新建"))->trigger();
        QVERIFY(w.kindBox()->isEnabled() && !enabled(w, "新建") && enabled(w, "保存"));
        QVERIFY(w.box(QStringLiteral("NAME"))->text().isEmpty());
        // Saving straight away is refused for the missing name, although the other boxes were not
        // touched either.
        w.button(QStringLiteral("保存"))->trigger();
        QCOMPARE(msg.last(), QStringLiteral("卡名称不能为空"));
    }

    void termsPage()
    {
        TestShop shop;
        ScriptedMsg msg;
        addData(shop);
        TForm_BASE_HYCARD w;
        w.pages()->setCurrentIndex(1);
        // Opening the page selects the first service, whose single term is loaded along with it.
        QCOMPARE(w.terms()->itemCode(), QStringLiteral("100"));
        QCOMPARE(w.terms()->rowCount(), 1);
        w.itemGrid(CardTypes::ServiceTerms)->setCurrentRow(1);
        QCOMPARE(w.terms()->itemCode(), QStringLiteral("101"));
        // The stored "0" in KBM is shown as a caption and not as the code.
        QCOMPARE(w.terms()->displayText(0, 0), QStringLiteral("全部卡类型"));
        // The category filter narrows the list the batch setting works on.
        w.categoryBox(CardTypes::ServiceTerms)->setCurrentIndex(2); // 染烫: 101 alone
        QCOMPARE(w.itemGrid(CardTypes::ServiceTerms)->model()->rowCount(), 1);
        w.addTerm();
        // Row 0 is the general term of 101, so the added one is row 1. It is left unsaved on
        // purpose before the batch setting runs.
        w.terms()->setValue(0 + 1, QStringLiteral("KBM"), QStringLiteral("S1"));
        w.batchSet();
        QCOMPARE(msg.last(), QStringLiteral("您是否要批量设定折扣 ?"));
        // 101:S1 is there although no save was called, so the batch setting has to store the
        // pending row too. Service 100 keeps its single term because the filter took it out of the
        // list. The inner ORDER BY gives GROUP_CONCAT a fixed order.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT GROUP_CONCAT(XMBM || ':' || KBM) FROM (SELECT * FROM BASE_CARD_ZK "
                                            "ORDER BY XMBM, KBM)"))
                     .toString(),
                 QStringLiteral("100:S1,101:0,101:S1"));
    }

    // Each button of the terms page runs its own action when clicked.
    void termButtonsClicked()
    {
        TestShop shop;
        ScriptedMsg msg;
        addData(shop);
        TForm_BASE_HYCARD w;
        w.show();
        // Mouse clicks are sent to real widgets, so the window has to be on screen before the
        // first one.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.pages()->setCurrentIndex(1);
        w.itemGrid(CardTypes::ServiceTerms)->setCurrentRow(1); // 101: one row, every type
        QCOMPARE(w.terms()->rowCount(), 1);
        QTest::mouseClick(termButton(w, "增加"), Qt::LeftButton);
        QCOMPARE(w.terms()->rowCount(), 2);
        // Adding changes the grid alone: two rows are shown while the table still holds one. The
        // second is written by the save click below.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_CARD_ZK WHERE XMBM = '101'")).toInt(), 1);
        w.terms()->setValue(1, QStringLiteral("KBM"), QStringLiteral("S1"));
        QTest::mouseClick(termButton(w, "保存"), Qt::LeftButton);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_CARD_ZK WHERE XMBM = '101'")).toInt(), 2);
        QCOMPARE(w.terms()->rowCount(), 2);
        w.termGrid()->setCurrentRow(0);
        // The answer must be queued before the click, because the question is asked and answered
        // inside it.
        msg.answer(true);
        QTest::mouseClick(termButton(w, "删除"), Qt::LeftButton);
        QCOMPARE(msg.last(), QStringLiteral("您是否要删除此记录?"));
        QCOMPARE(w.terms()->rowCount(), 1);
        // Deleting writes at once, with no further save. Row 0 was the general term, so S1 is what
        // remains.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT GROUP_CONCAT(KBM) FROM BASE_CARD_ZK WHERE XMBM = '101'")).toString(),
                 QStringLiteral("S1"));
    }
    // Closing with a type typed and not saved, or terms not saved, asks
    // first: Cancel, the default button, keeps the window and the typing; OK
    // closes and drops it. Nothing is written either way; nothing typed,
    // nothing asked.
    void closingAsksForTypedWork_data()
    {
        QTest::addColumn<QString>("typed"); // "type", "terms" or "nothing"
        QTest::addColumn<bool>("drop");
        // The two loops give four rows, each kind of unsaved work with Cancel and with OK. The row
        // after them covers closing with no work pending.
        for (const char *typed : {"type", "terms"})
            for (const bool drop : {false, true})
                QTest::addRow("%s, %s", typed, drop ? "OK" : "Cancel") << QString::fromLatin1(typed) << drop;
        QTest::newRow("nothing typed") << "nothing" << true;
    }
    void closingAsksForTypedWork()
    {
        QFETCH(QString, typed);
        QFETCH(bool, drop);
        TestShop shop;
        ScriptedMsg msg;
        addData(shop);
        TForm_BASE_HYCARD w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        if (typed == QLatin1String("type")) {
            w.box(QStringLiteral("MZ"))->setText(QString());
            QTest::keyClicks(w.box(QStringLiteral("MZ")), QStringLiteral("800"));
            // Confirms that the typing really began an edit; otherwise the close would have
            // nothing to ask about and the case would prove nothing.
            QVERIFY(w.editor()->editing());
        } else if (typed == QLatin1String("terms")) {
            w.pages()->setCurrentIndex(1);
            w.itemGrid(CardTypes::ServiceTerms)->setCurrentRow(1);
            w.addTerm();
            w.terms()->setValue(1, QStringLiteral("KBM"), QStringLiteral("S1"));
            QVERIFY(w.terms()->hasPendingChanges());
        }
        // Also queued when nothing was typed. There it must stay unused, since no question may
        // appear.
        msg.answer(drop);
        w.button(QStringLiteral("退出"))->trigger();
        if (typed == QLatin1String("nothing")) QVERIFY(msg.shown.isEmpty());
        else QCOMPARE(msg.onlyDiscardQuestion(), QStringLiteral("修改还没有保存，是否放弃修改并退出？"));
        // Cancel leaves the window visible and OK hides it, so visibility is the opposite of drop.
        QCOMPARE(w.isVisible(), !drop);
        if (!drop) {
            if (typed == QLatin1String("type")) {
                QVERIFY(w.editor()->editing());
                QCOMPARE(w.box(QStringLiteral("MZ"))->text(), QStringLiteral("800"));
            } else {
                QCOMPARE(w.terms()->rowCount(), 2);
                QVERIFY(w.terms()->hasPendingChanges());
            }
        } else {
            // Both are checked whatever was typed: the drop must leave neither an open edit nor
            // pending terms.
            QVERIFY(!w.editor()->editing());
            QVERIFY(!w.terms()->hasPendingChanges());
        }
        // The stored 1000 and the two terms from the test data are unchanged in all five rows, so
        // neither the 800 nor the added term was written.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT MZ FROM BASE_CARD WHERE BM = 'S1'")).toDouble(), 1000.0);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_CARD_ZK")).toInt(), 2);
    }
};

SALON_TEST_MAIN(TestCardTypeWindows)
#include "tst_card_type_windows.moc"
