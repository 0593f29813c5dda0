// The record windows of perm, dye and body care: which boxes open when, what
// their buttons write, and the messages they show.
#include "care/forms/CustomerBox.h"
#include "care/forms/HairRecordForm.h"
#include "core/forms/PhotoBox.h"
#include "care/forms/Unit_JKINFO.h"
#include "care/forms/Unit_PFJC.h"
#include "care/forms/Unit_SSJL.h"
#include "care/forms/Unit_SY_MTZL.h"
#include "care/forms/Unit_SY_RFZL.h"
#include "care/forms/Unit_SY_TFZL.h"
#include "care/forms/Unit_TFZL.h"
#include "core/ListModel.h"
#include "core/forms/ListGrid.h"
#include "core/forms/Unit_LX_LR.h"
#include "support/GridTyping.h"
#include "support/TestShop.h"

#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>

namespace {
// K100 (card C1, KST 1) is the member the windows find; K101 (card C2, KST 2) is the one the
// health file and skin test windows must answer with 此会员并不存在.
void addMembers(TestShop &shop)
{
    shop.exec(QStringLiteral("INSERT INTO BASE_CARD (BM, NAME, LB) VALUES ('S1', '金卡', '1001')"));
    shop.exec(QStringLiteral("INSERT INTO BASE_KH (ID, BM, NAME, SEX, TEL, CARDNO, HYCARD, KST) VALUES "
                             "(1, 'K100', '王芳', '1002', '13900000001', 'C1', 'S1', 1), "
                             "(2, 'K101', '李强', '1001', '13900000002', 'C2', 'S1', 2)"));
}

// Writes a plain JPEG of the given size, such as 202x240.jpg, into the caller's temporary
// directory. The file disappears with that directory, so the directory must live as long as the
// path is used.
QString pictureFile(const QTemporaryDir &dir, int width, int height)
{
    const QString path = dir.filePath(QStringLiteral("%1x%2.jpg").arg(width).arg(height));
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(Qt::darkCyan);
    image.save(path, "JPEG");
    return path;
}

void chooseType(CustomerBox *box, const QString &code)
{
    // Setting the index from code does not emit activated, which Qt sends only for a choice by the
    // user. The signal is therefore emitted by hand, after the index, so that the box reacts as to
    // a real choice.
    box->typeBox()->setCurrentIndex(box->typeBox()->findData(code));
    Q_EMIT box->typeBox()->activated(box->typeBox()->currentIndex());
}
} // namespace

class TestHairBodyWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The file chooser is a shared hook that outlives the window. Qt Test runs this after each
    // test function and data row, so a path from photoFile cannot leak into a later test.
    void cleanup() { PhotoBox::ChooseFile = {}; }

    // Adding a perm record: the type opens the walk-in's boxes or the card;
    // "增加" is ignored while a record is being added; saved, all are locked.
    void addingOpensCustomerBoxes()
    {
        TestShop shop;
        addMembers(shop);
        // Takes the messages of the windows and keeps their texts, so that the test can read them
        // and no box waits for a click.
        ScriptedMsg msg;
        TForm_TFZL window;
        CustomerBox *customer = window.form()->customer();
        // Without a record there is nothing to edit, so the name box starts closed.
        QVERIFY(!customer->nameBox()->isEnabled());
        window.addRecord();
        QCOMPARE(window.model()->rowCountLoaded(), 1);
        // A new record starts as a walk-in: name open, card closed. Choosing type 1001 below turns
        // this round.
        QVERIFY(customer->nameBox()->isEnabled() && !customer->cardBox()->isEnabled());
        window.addRecord();
        QCOMPARE(window.model()->rowCountLoaded(), 1);
        chooseType(customer, QStringLiteral("1001"));
        QVERIFY(!customer->nameBox()->isEnabled() && customer->cardBox()->isEnabled() && customer->findButton()->isEnabled());
        customer->cardBox()->setText(QStringLiteral("C9"));
        // An unknown card gives a message; the record stays in edit, so the card can be corrected
        // and looked up again.
        customer->findMember();
        QCOMPARE(msg.last(), QStringLiteral("此会员并不存在"));
        customer->cardBox()->setText(QStringLiteral("C1"));
        customer->findMember();
        // The name box is closed for a member, yet it is filled from the member row.
        QCOMPARE(customer->nameBox()->text(), QStringLiteral("王芳"));
        window.saveRecords(true);
        QCOMPARE(msg.last(), QStringLiteral("保存完成"));
        QVERIFY(!customer->cardBox()->isEnabled() && !customer->typeBox()->isEnabled());
        // Type, card, name and phone are joined without separators. The phone was never entered in
        // the window, so it must come from the member row.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT KH_TYPE || KH_CARDNO || KH_NAME || KH_TEL FROM KH_TF_ZL")).toString(),
                 QStringLiteral("1001C1王芳13900000001"));
    }

    void searchAndDelete()
    {
        TestShop shop;
        ScriptedMsg msg;
        // The dates give the two records a fixed order, 甲 before 乙, on which the row numbers below
        // rely.
        shop.exec(QStringLiteral("INSERT INTO KH_TF_ZL (KH_NAME, TF_DATE) VALUES ('甲', '2026-01-01 00:00:00'), "
                                 "('乙', '2026-01-02 00:00:00')"));
        TForm_TFZL window;
        window.searchValue()->setText(QStringLiteral("丙"));
        window.searchBy()->setCurrentIndex(1);
        window.search();
        QCOMPARE(msg.last(), QStringLiteral("此顾客并不存在"));
        // The failed search empties the box. The next search relies on this: it runs with an empty
        // value and so lists both records.
        QVERIFY(window.searchValue()->text().isEmpty());
        window.search(); // empty: every record
        QCOMPARE(window.model()->rowCountLoaded(), 2);
        window.move(2);
        // Rows count from 0, so row 1 is the last of the two, the record 乙 that is deleted next.
        QCOMPARE(window.grid()->currentRow(), 1);
        window.deleteRecord();
        QCOMPARE(msg.last(), QStringLiteral("您是否要删除此记录?"));
        // The row is gone from the table without a separate save, and only the current record was
        // removed.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT group_concat(KH_NAME) FROM KH_TF_ZL")).toString(), QStringLiteral("甲"));
    }

    // The photo of a record: an oversized file is refused and nothing is stored.
    void photoFile_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("stored");
        // The height is 240 in both cases, so the width alone decides: 202 is the largest accepted
        // value and 203 is already refused.
        QTest::newRow("202 wide") << 202 << true;
        QTest::newRow("203 wide") << 203 << false;
    }
    void photoFile()
    {
        QFETCH(int, width);
        QFETCH(bool, stored);
        TestShop shop;
        ScriptedMsg msg;
        QTemporaryDir dir;
        const QString path = pictureFile(dir, width, 240);
        // Stands in for the file dialog, which would block the test. The path is captured by
        // value, so the hook does not depend on the local variable.
        PhotoBox::ChooseFile = [path](QWidget *) { return path; };
        TForm_SY_TFZL dialog;
        // The dialog gets the bill and the customer through these fields, and they have to be set
        // before prepare opens the record for them.
        dialog.BillNo = QStringLiteral("XS1");
        dialog.CustType = QStringLiteral("1002");
        dialog.CustName = QStringLiteral("散客");
        dialog.prepare();
        dialog.form()->photo()->openFile();
        dialog.save();
        // The texts are searched instead of reading the last one, because save runs after the file
        // was opened and may add a message of its own.
        QCOMPARE(msg.texts().contains(QStringLiteral("图片大小错误,标准图片大小为：宽 202 像素，高 240 像素。")), !stored);
        // The comparison in SQL gives 1 or 0, which toBool turns into the expected flag; the
        // picture itself is not read.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT PIC1 IS NOT NULL FROM KH_TF_ZL WHERE SDNO = 'XS1'")).toBool(), stored);
    }

    // The cashier's dialogs show the member of the card and write the bill.
    void billDialogs()
    {
        TestShop shop;
        addMembers(shop);
        ScriptedMsg msg;
        TForm_SY_MTZL dialog;
        dialog.BillNo = QStringLiteral("XS2");
        dialog.CustType = QStringLiteral("1001");
        dialog.CardNo = QStringLiteral("C1");
        // This name differs from the member's on purpose: the dialog must show and store 王芳, the
        // name behind card C1.
        dialog.CustName = QStringLiteral("收银台的名字");
        dialog.prepare();
        QCOMPARE(dialog.customer()->nameBox()->text(), QStringLiteral("王芳"));
        dialog.box(QStringLiteral("TZ"))->setText(QStringLiteral("52"));
        // setText does not emit textEdited, which Qt reserves for typing, so the test sends the
        // signal itself to pass the value on as if it had been typed.
        Q_EMIT dialog.box(QStringLiteral("TZ"))->textEdited(QStringLiteral("52"));
        dialog.save();
        QCOMPARE(msg.last(), QStringLiteral("保存完成"));
        // A successful save also closes the dialog, with the accepted result that its caller can
        // test for.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT KH_NAME || TZ FROM XS_MT WHERE SDNO = 'XS2'")).toString(),
                 QStringLiteral("王芳52"));
    }

    // The product boxes of the cashier's record dialogs: typed initials drop
    // the short-code pop-up under the box, and the name chosen there stores
    // that product's code (of two products of one name, the lower code).
    void productBoxShortCode_data()
    {
        QTest::addColumn<bool>("perm");
        QTest::addColumn<QString>("field");
        QTest::newRow("perm lotion") << true << QStringLiteral("TFCP");
        QTest::newRow("dye product") << false << QStringLiteral("RFCP");
    }
    void productBoxShortCode()
    {
        QFETCH(bool, perm);
        QFETCH(QString, field);
        TestShop shop;
        ScriptedMsg msg;
        // 201 and 206 share the name 护发素 but have different short codes. 202 also begins with T
        // but has BXH 1, which is meant to keep it out of the pop-up.
        shop.exec(QStringLiteral("INSERT INTO BASE_CP (BM, NAME, FPY, BXH, FZT) VALUES "
                                 "('200', '烫发水', 'TFS', 0, 1), ('201', '护发素', 'HFS', 0, 1), "
                                 "('206', '护发素', 'HFS2', 0, 1), ('202', '烫发膏(院用)', 'TFG', 1, 1)"));
        TForm_LXLR popup;
        // The product boxes reach the pop-up through this global pointer, so it has to be set
        // before the dialog is used.
        Form_LXLR = &popup;
        // The pop-up lives on the stack, so the pointer must not outlast it. The guard also resets
        // it when a failed check returns early, and, being declared later, it runs before the
        // pop-up is destroyed.
        const auto forget = qScopeGuard([] { Form_LXLR = nullptr; });
        // Both record dialogs share this base class, so the steps below are the same for perm and
        // dye; only the field and the table differ.
        std::unique_ptr<HairBillDialog> dialog;
        if (perm)
            dialog = std::make_unique<TForm_SY_TFZL>();
        else
            dialog = std::make_unique<TForm_SY_RFZL>();
        dialog->BillNo = QStringLiteral("XS3");
        dialog->CustType = QStringLiteral("1002");
        dialog->prepare();
        auto *box = qobject_cast<QComboBox *>(dialog->form()->box(field));
        // The cast gives null if the field is not edited in a combo box, and the line edit is
        // taken from it next.
        QVERIFY(box);
        QLineEdit *edit = box->lineEdit();

        // A key without text is the box's own and leaves the pop-up closed.
        QTest::keyClick(box, Qt::Key_Down);
        QVERIFY(!popup.isVisible());
        // The arrow key moved the box on from its first entry, index 0, which shows that the key
        // was handled by the box itself.
        QCOMPARE(box->currentIndex(), 1);
        QTest::keyClick(box, 't');
        QVERIFY(popup.isVisible());
        // The pop-up has to know which edit it serves, since one pop-up is used for all boxes.
        QCOMPARE(popup.TargetEdit.data(), edit);
        // The pop-up sits at a fixed offset from the top left corner of the edit, 2 pixels to the
        // left and 19 down, in screen coordinates.
        QCOMPARE(popup.pos(), edit->mapToGlobal(QPoint(0, 0)) + QPoint(-2, 19));
        // The key that opened the pop-up must not be lost: it becomes the first character of the
        // search.
        QCOMPARE(popup.searchBox()->text(), QStringLiteral("t"));
        // The initial t fits the short codes TFS and TFG, but only product 200 is listed.
        QCOMPARE(popup.list()->count(), 1); // the consumable is not offered
        QTest::keyClick(popup.searchBox(), Qt::Key_Return);
        QVERIFY(!popup.isVisible());
        QCOMPARE(box->currentText(), QStringLiteral("烫发水"));
        // The text shows the name while the item data holds the code, and the code is what the
        // record stores.
        QCOMPARE(box->currentData().toString(), QStringLiteral("200"));

        // Four pixels from the right edge is the drop-down arrow, which opens the box's own list
        // and not the pop-up.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, box->height() / 2)); // the arrow
        QVERIFY(!popup.isVisible());
        // The open list would catch the next click, so it is closed before the edit is clicked.
        box->hidePopup();
        QTest::mouseClick(edit, Qt::LeftButton);
        QVERIFY(popup.isVisible());
        // The characters add up to hfs2, which fits only the short code of product 206.
        QTest::keyClick(popup.searchBox(), 'h');
        QTest::keyClicks(popup.searchBox(), QStringLiteral("fs2"));
        QCOMPARE(popup.list()->count(), 1);
        QTest::keyClick(popup.searchBox(), Qt::Key_Return);
        QCOMPARE(box->currentText(), QStringLiteral("护发素"));
        dialog->save();
        QCOMPARE(msg.last(), QStringLiteral("保存完成"));
        // Although 206 was picked by its short code, only the name 护发素 reaches the box. Two
        // products have that name, and the lower code, 201, is stored.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE SDNO = 'XS3'")
                                 .arg(field, perm ? QStringLiteral("KH_TF_ZL") : QStringLiteral("KH_RF_ZL")))
                     .toString(),
                 QStringLiteral("201"));
    }

    void bodyListNeedsAValue()
    {
        TestShop shop;
        ScriptedMsg msg;
        TForm_SSJL window;
        // The value box is still empty, so the query is refused before anything is looked up.
        window.query();
        QCOMPARE(msg.last(), QStringLiteral("查询条件不能为空"));
        window.valueBox()->setText(QStringLiteral("139"));
        window.query();
        QCOMPARE(msg.last(), QStringLiteral("没有查到顾客"));
        // After a search without a hit the box is emptied, ready for the next value.
        QVERIFY(window.valueBox()->text().isEmpty());
    }

    void healthFile()
    {
        TestShop shop;
        addMembers(shop);
        ScriptedMsg msg;
        TForm_JKDA window;
        window.cardBox()->setText(QStringLiteral("C2")); // lost
        window.query();
        QCOMPARE(msg.last(), QStringLiteral("此会员并不存在"));
        // Without a member there is no file to write to, so saving stays closed until a look-up
        // succeeds.
        QVERIFY(!window.saveButton()->isEnabled());
        window.cardBox()->setText(QStringLiteral("C1"));
        window.query();
        QVERIFY(window.saveButton()->isEnabled());
        QCOMPARE(window.panelValue(0)->text(), QStringLiteral("王芳"));
        auto *height = qobject_cast<QLineEdit *>(window.box(QStringLiteral("T1")));
        height->setText(QStringLiteral("165"));
        // Only the signal of real typing passes the height on to the record, and setText alone
        // does not send it.
        Q_EMIT height->textEdited(QStringLiteral("165"));
        window.save();
        QCOMPARE(msg.last(), QStringLiteral("保存完毕"));
        // The member code and the height are joined: K100 and 165 give K100165. The code was not
        // typed, so it has to come from the member found by card.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT BM || T1 FROM BASE_KH_JKDA")).toString(), QStringLiteral("K100165"));
    }

    void skinTests()
    {
        TestShop shop;
        addMembers(shop);
        // This entry supplies the advice chosen below; without it findText would return -1 and no
        // advice would be selected.
        shop.exec(QStringLiteral("INSERT INTO BASE_DICT (BM, NAME, DLB) VALUES ('1000', '补水', 201)"));
        ScriptedMsg msg;
        TForm_HLJH window;
        window.cardBox()->setText(QStringLiteral("C1"));
        window.query();
        QVERIFY(window.toolBar()->isEnabled());
        // Finding the member opens the tool bar, but the care plan belongs to a single test and
        // stays closed until there is one.
        QVERIFY(!window.carePlan()->isEnabled());
        window.addTest();
        QVERIFY(window.carePlan()->isEnabled());
        window.adviceBox()->setCurrentIndex(window.adviceBox()->findText(QStringLiteral("补水")));
        window.productBox()->setText(QStringLiteral("面膜"));
        // Joins the chosen advice and the typed product into the care plan of the current test;
        // the save below then stores that text.
        window.addAdvice();
        window.saveTests();
        QCOMPARE(shop.scalar(QStringLiteral("SELECT BM || KH_NAME || ZLJY FROM PFJC_DAN")).toString(),
                 QStringLiteral("K100王芳[建议]:补水 [推荐产品]:面膜"));
        window.deleteTest();
        QVERIFY(!window.carePlan()->isEnabled());
        // The deletion reaches the table at once, with no call of saveTests in between.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM PFJC_DAN")).toInt(), 0);
        window.cardBox()->setText(QStringLiteral("C2"));
        window.query();
        QCOMPARE(msg.last(), QStringLiteral("此会员并不存在"));
        // A failed look-up closes the tool bar again, so no test can be added while no member is
        // found.
        QVERIFY(!window.toolBar()->isEnabled());
    }

    // A test date typed into the list: read as a day; a text that is not a
    // date is said and the cell keeps its date.
    void skinTestDateTyped()
    {
        TestShop shop;
        addMembers(shop);
        // The time of day, 10:15, is what later shows whether an edit of the date kept the time or
        // reset it.
        FixedClock clock(QStringLiteral("2024-05-06 10:15:00"));
        ScriptedMsg msg;
        TForm_HLJH window;
        window.show();
        // The cell editor needs a window that is really on screen to receive its keys.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.cardBox()->setText(QStringLiteral("C1"));
        window.query();
        window.addTest();
        int column = -1;
        // The column is found by its field name, so the test does not depend on the order of the
        // columns in the list.
        for (int c = 0; c < window.model()->columns().size(); ++c)
            if (window.model()->columns()[c].field == QLatin1String("MDATE")) column = c;
        const QModelIndex cell = window.model()->index(0, column);
        QTableView *view = window.grid()->view();
        // Drops earlier messages, so that the comparison below sees only those caused by the
        // typing.
        msg.clear();
        QVERIFY(TypeIntoCell(view, cell, QStringLiteral("下周一")));
        QCOMPARE(msg.texts(), QStringList{QStringLiteral("日期格式错误。")});
        QCOMPARE(window.model()->value(0, QStringLiteral("MDATE")).toString(), QStringLiteral("2024-05-06 10:15:00"));
        // The cell stays current after the refusal, so the date can be typed again at once.
        QCOMPARE(view->currentIndex(), cell);
        msg.clear();
        QVERIFY(TypeIntoCell(view, cell, QStringLiteral("2024-05-06"))); // the same day keeps its time
        QCOMPARE(window.model()->value(0, QStringLiteral("MDATE")).toString(), QStringLiteral("2024-05-06 10:15:00"));
        // Slashes and a month or day of one digit are accepted. This is another day than the
        // stored one, so the time is not kept and the saved value ends in 00:00:00.
        QVERIFY(TypeIntoCell(view, cell, QStringLiteral("2024/5/1")));
        QVERIFY(msg.texts().isEmpty());
        window.saveTests();
        QCOMPARE(shop.scalar(QStringLiteral("SELECT MDATE FROM PFJC_DAN")).toString(), QStringLiteral("2024-05-01 00:00:00"));

        // Tests changed and not saved: closing asks first.
        window.addTest();
        // The answer has to be set before reject is called, because the question is asked and
        // answered inside that call.
        msg.answer(false);
        window.reject();
        QCOMPARE(msg.texts(), QStringList{QStringLiteral("修改还没有保存，是否放弃修改并退出？")});
        QVERIFY(window.isVisible());
        msg.answer(true);
        window.reject();
        QVERIFY(!window.isVisible());
        // Only the test saved earlier is left; the one added afterwards was dropped with the
        // window.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM PFJC_DAN")).toInt(), 1);
    }
    // Work typed and not saved is asked for before it is dropped, by closing
    // or by looking up another member (another search): Cancel, the default
    // button, keeps the window, the typing and what was typed to look up; OK
    // goes on and drops it. Nothing is written either way.
    void typedWorkAsksBeforeItIsDropped_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("drop");
        // Three windows, two actions and two answers give twelve rows, each named after its
        // combination, such as "skin test, close, OK".
        for (const char *window : {"skin test", "health file", "perm records"})
            for (const char *action : {"close", "look up"})
                for (const bool drop : {false, true})
                    QTest::addRow("%s, %s, %s", window, action, drop ? "OK" : "Cancel")
                        << QString::fromLatin1(window) << QString::fromLatin1(action) << drop;
    }
    void typedWorkAsksBeforeItIsDropped()
    {
        QFETCH(QString, window);
        QFETCH(QString, action);
        QFETCH(bool, drop);
        TestShop shop;
        addMembers(shop);
        // A second active member, so that looking up C3 in the skin test and health file windows
        // finds someone other than the owner of C1.
        shop.exec(QStringLiteral("INSERT INTO BASE_KH (ID, BM, NAME, SEX, CARDNO, HYCARD, KST) VALUES "
                                 "(3, 'K102', '赵六', '1001', 'C3', 'S1', 1)"));
        ScriptedMsg msg;
        // Owns whichever window the row asks for. The lambdas below hold a plain pointer to it and
        // are declared later, so they are gone before the window is.
        std::unique_ptr<QDialog> dialog;
        ListModel *model = nullptr;
        QLineEdit *lookupBox = nullptr;
        std::function<void()> lookUp;
        // Reads the model and not the box, so it shows what has reached the record. Without rows
        // it returns an empty string instead of reading a row that is gone.
        std::function<QString()> typed; // what the typing shows
        QString table;
        if (window == QLatin1String("skin test")) {
            auto *w = new TForm_HLJH;
            dialog.reset(w);
            w->cardBox()->setText(QStringLiteral("C1"));
            w->query();
            w->addTest();
            // No signal is sent by hand here: a plain text edit reports a change of its text also
            // when code makes it, unlike textEdited of a line edit.
            w->planText()->setPlainText(QStringLiteral("多补水"));
            model = w->model();
            lookupBox = w->cardBox();
            lookUp = [w] { w->query(); };
            typed = [w] { return w->model()->rowCountLoaded() > 0 ? w->model()->value(0, QStringLiteral("ZLJY")).toString() : QString(); };
            table = QStringLiteral("PFJC_DAN");
        } else if (window == QLatin1String("health file")) {
            auto *w = new TForm_JKDA;
            dialog.reset(w);
            w->cardBox()->setText(QStringLiteral("C1"));
            w->query();
            auto *height = qobject_cast<QLineEdit *>(w->box(QStringLiteral("T1")));
            height->setText(QStringLiteral("165"));
            Q_EMIT height->textEdited(QStringLiteral("165"));
            model = w->model();
            lookupBox = w->cardBox();
            lookUp = [w] { w->query(); };
            typed = [w] { return w->model()->rowCountLoaded() > 0 ? w->model()->value(0, QStringLiteral("T1")).toString() : QString(); };
            table = QStringLiteral("BASE_KH_JKDA");
        } else {
            auto *w = new TForm_TFZL;
            dialog.reset(w);
            // The perm window needs no member: its new record is a walk-in, so the name box is
            // open for typing.
            w->addRecord();
            w->form()->customer()->nameBox()->setText(QStringLiteral("甲"));
            Q_EMIT w->form()->customer()->nameBox()->textEdited(QStringLiteral("甲"));
            model = w->model();
            lookupBox = w->searchValue();
            lookUp = [w] { w->search(); };
            typed = [w] { return w->model()->rowCountLoaded() > 0 ? w->model()->value(0, QStringLiteral("KH_NAME")).toString() : QString(); };
            table = QStringLiteral("KH_TF_ZL");
        }
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // Makes sure that there is something to lose; without pending changes the question would
        // have no reason to appear.
        QVERIFY(model->hasPendingChanges());
        const QString typedBefore = typed();
        QVERIFY(!typedBefore.isEmpty());
        msg.clear();
        // Set before the action, since the question is answered while reject or the look-up is
        // still running: true stands for OK, false for Cancel.
        msg.answer(drop);
        if (action == QLatin1String("close")) {
            dialog->reject();
        } else {
            lookupBox->setText(QStringLiteral("C3"));
            lookUp();
        }
        // Looks at the first message only, because after OK the look-up goes on and may show
        // another. value(0) gives an empty entry if nothing was shown, so the comparison fails
        // instead of reading past the end.
        QCOMPARE(msg.shown.value(0).kind, QStringLiteral("askDiscard"));
        QCOMPARE(msg.shown.value(0).text, QStringLiteral("修改还没有保存，是否放弃修改并退出？"));
        if (!drop) {
            QCOMPARE(msg.onlyDiscardQuestion(), QStringLiteral("修改还没有保存，是否放弃修改并退出？"));
            QVERIFY(dialog->isVisible());
            QVERIFY(model->hasPendingChanges());
            QCOMPARE(typed(), typedBefore);
            // The box keeps C3 after Cancel, so the user can save the work and start the same
            // look-up again without retyping.
            if (action != QLatin1String("close")) QCOMPARE(lookupBox->text(), QStringLiteral("C3"));
        } else {
            QVERIFY(!model->hasPendingChanges());
            // OK closes the window only if closing was asked for; after a look-up it stays open
            // with the new result.
            QCOMPARE(dialog->isVisible(), action != QLatin1String("close"));
            QVERIFY(typed() != typedBefore);
        }
        // The typed record was never saved, so its table stays empty after Cancel as well as after
        // OK.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 0);
    }
};

SALON_TEST_MAIN(TestHairBodyWindows)
#include "tst_hair_body_windows.moc"
