// Employees: the dialog's checks, the photo file rule, and what the list and
// its dialog write.
#include "core/ListModel.h"
#include "core/forms/ListGrid.h"
#include "staff/Employees.h"
#include "staff/forms/Unit_Base_YG.h"
#include "staff/forms/Unit_YGINFO.h"
#include "support/TestShop.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>

namespace {
// Two employees in service, "A01" with card "K1" (ID 1) and "A02" without a
// card (ID 2), and "A03" who left (ID 3); one position "1000".
void addStaff(TestShop &shop)
{
    // Whether a position row exists changes what an employee without a position is told: with
    // none, the dialog asks to create positions first, and with this row it asks to choose one.
    shop.exec(QStringLiteral("INSERT INTO BASE_DICT (BM, NAME, DLB, DPLB) VALUES ('1000', '发型师', 5, 201)"));
    // The missing card comes in two forms, an empty text for A02 and NULL for A03. YST '1002' is
    // the state that keeps A03 off the list by default.
    shop.exec(QStringLiteral("INSERT INTO BASE_YG (ID, BM, NAME, KQK, YZW, YST, YJBGZ) VALUES "
                             "(1, 'A01', '张三', 'K1', '1000', '1001', 1500), (2, 'A02', '李四', '', '1000', '1001', 0), "
                             "(3, 'A03', '王五', NULL, '1000', '1002', 0)"));
}

// The size goes into the file name, so pictures of different sizes can share one directory. The
// path is good only while dir lives, because QTemporaryDir removes its files when destroyed.
QString pictureFile(const QTemporaryDir &dir, int width, int height)
{
    const QString path = dir.filePath(QStringLiteral("%1x%2.jpg").arg(width).arg(height));
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(Qt::darkCyan);
    image.save(path, "JPEG");
    return path;
}
} // namespace

// Each test builds its own TestShop, so no rows carry over between tests. The window gets no
// database argument, so the shop is created before it and outlives it. Only the static dialog and
// photo hooks survive a test.
class TestEmployees : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls this after every test function and data row, also when a check failed and
    // returned early. Several hooks capture locals of the test by reference and would dangle if
    // left set.
    void cleanup()
    {
        TForm_Base_YG::RunDialog = {};
        PhotoBox::TakePhoto = {};
        PhotoBox::ChooseFile = {};
    }

    void dialogChecks_data()
    {
        QTest::addColumn<QVariant>("id"); // the employee the dialog edits; null for a new one
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("wage");
        QTest::addColumn<QString>("card");
        // An empty message together with an empty field means the entry is accepted. Each refused
        // row has just one fault, so the expected message does not depend on the order of the
        // checks.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        const QVariant none;
        // The code is a single blank, not an empty text, so a code of blanks has to count as
        // empty.
        QTest::newRow("empty code") << none << " " << "赵六" << "1000" << "0" << "" << "工号不能为空" << "BM";
        QTest::newRow("empty name") << none << "A09" << "" << "1000" << "0" << "" << "姓名不能为空" << "NAME";
        QTest::newRow("no position") << none << "A09" << "赵六" << "" << "0" << "" << "请选择职位" << "YZW";
        // An empty wage is refused, while the "0" in the other rows is a valid wage.
        QTest::newRow("empty wage") << none << "A09" << "赵六" << "1000" << "" << "" << "请录入基本工资" << "YJBGZ";
        // The lower-case "a02" collides with the stored "A02", so codes are compared without
        // regard to case.
        QTest::newRow("code of another") << none << "a02" << "赵六" << "1000" << "0" << "" << "工号重复,请重新录入工号。" << "BM";
        // A03 has left but its row still holds the code, so employee 1 cannot take it over.
        QTest::newRow("code of a leaver") << QVariant(1) << "A03" << "张三" << "1000" << "0" << "" << "工号重复,请重新录入工号。"
                                          << "BM";
        // The id excludes the employee's own row from the duplicate search; otherwise saving ID 1
        // unchanged would collide with its own A01 and K1.
        QTest::newRow("own code") << QVariant(1) << "A01" << "张三" << "1000" << "0" << "K1" << "" << "";
        QTest::newRow("card of another") << QVariant(2) << "A02" << "李四" << "1000" << "0" << "K1"
                                         << "考勤卡号重复,请重新录入。" << "KQK";
        // A02 already has an empty card, so this row passes only if empty cards are left out of
        // the duplicate search.
        QTest::newRow("no card twice") << none << "A09" << "赵六" << "1000" << "0" << "" << "" << "";
    }
    void dialogChecks()
    {
        QFETCH(QVariant, id);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, position);
        QFETCH(QString, wage);
        QFETCH(QString, card);
        QFETCH(QString, message);
        QFETCH(QString, field);
        TestShop shop;
        addStaff(shop);
        const Employees::Refusal r = Employees::Check(shop.db(), {id, code, name, position, wage, card});
        QCOMPARE(r.message, message);
        QCOMPARE(r.field, field);
    }

    // ---- the list and the dialog ---------------------------------------------------------

    // A new shop has no position yet: the first employee's dialog says where
    // positions are made, and keeps the cursor on the empty position box.
    void firstEmployeeWithoutPositions()
    {
        TestShop shop;
        ScriptedMsg msg;
        TForm_Base_YG window;
        // The results are gathered here and checked after the call, because QVERIFY leaves its
        // function with a plain return, which does not fit in a hook that returns int.
        bool focusOnPosition = false, listEmpty = false;
        // The hook runs in place of the modal dialog and its return value is taken as the dialog's
        // result, so addEmployee() finishes without a user.
        TForm_Base_YG::RunDialog = [&](TForm_YGINFO &dialog) {
            dialog.show();
            dialog.edit(QStringLiteral("BM"))->setText(QStringLiteral("A01"));
            dialog.edit(QStringLiteral("NAME"))->setText(QStringLiteral("张三"));
            auto *positions = qobject_cast<QComboBox *>(dialog.box(QStringLiteral("YZW")));
            // findData gives -1 for a code that is not in the list. If the box is not a combo box,
            // the flag stays false and the test fails instead of crashing.
            listEmpty = positions && positions->findData(QStringLiteral("1000")) < 0;
            dialog.confirm();
            // focusWidget() names the child that last took the focus inside the dialog, so the
            // check works even if the desktop never activates the window.
            focusOnPosition = dialog.focusWidget() == dialog.box(QStringLiteral("YZW"));
            return dialog.result();
        };
        window.addEmployee();
        QVERIFY(listEmpty);
        QVERIFY(focusOnPosition);
        QCOMPARE(msg.texts(), QStringList{"请先在员工职务设置中增加职位。"});
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_YG")).toInt(), 0);
        // Once a position is made, an unchosen one is asked for as before.
        addStaff(shop);
        QCOMPARE(Employees::Check(shop.db(), {QVariant(), "A09", "赵六", "", "0", ""}).message,
                 QStringLiteral("请选择职位"));
    }

    void leaversShownWhenTicked()
    {
        TestShop shop;
        addStaff(shop);
        TForm_Base_YG window;
        QVERIFY(!window.showLeftBox()->isChecked());
        QCOMPARE(window.model()->rowCount(), 2);
        // Ticking the box stores the setting and reloads the list before setChecked returns, which
        // is why both can be checked right away.
        window.showLeftBox()->setChecked(true);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT SVAL FROM BASE_SET WHERE ITEMS = 'YG_SHOWS'")).toString(), QStringLiteral("1"));
        QCOMPARE(window.model()->rowCount(), 3);
        const QModelIndex leaver = window.model()->index(2, 0);
        QCOMPARE(window.model()->data(leaver, Qt::DisplayRole).toString(), QStringLiteral("A03"));
        QCOMPARE(window.model()->data(leaver, Qt::ForegroundRole).value<QColor>(), QColor(255, 120, 255));
        // An employee in service gives no colour at all, so the view keeps its default text
        // colour.
        QVERIFY(!window.model()->data(window.model()->index(0, 0), Qt::ForegroundRole).isValid());
        TForm_Base_YG again; // the setting is kept
        QVERIFY(again.showLeftBox()->isChecked());
        QCOMPARE(again.model()->rowCount(), 3);
    }

    void addAndLeave()
    {
        TestShop shop;
        ScriptedMsg msg;
        addStaff(shop);
        // The joining and leaving dates below come from this clock, which makes them exact texts
        // to compare.
        FixedClock clock(QStringLiteral("2024-03-01 10:00:00"));
        TForm_Base_YG window;
        // Cancelled: nothing is written and the new row leaves the list.
        TForm_Base_YG::RunDialog = [](TForm_YGINFO &dialog) {
            dialog.edit(QStringLiteral("BM"))->setText(QStringLiteral("A09"));
            return int(QDialog::Rejected);
        };
        window.addEmployee();
        QCOMPARE(window.model()->rowCount(), 2);
        // A refused check keeps the dialog open with the focus on its box.
        bool focusOnWage = false;
        TForm_Base_YG::RunDialog = [&](TForm_YGINFO &dialog) {
            dialog.show();
            // The inner lambda returns void, so a failing QCOMPARE can return from it; the outer
            // one must return an int. The failure is still recorded.
            [&] { QCOMPARE(dialog.edit(QStringLiteral("YJBGZ"))->text(), QStringLiteral("0.00")); }();
            dialog.edit(QStringLiteral("BM"))->setText(QStringLiteral("A09"));
            dialog.edit(QStringLiteral("NAME"))->setText(QStringLiteral("赵六"));
            dialog.setComboCode(QStringLiteral("YZW"), QStringLiteral("1000"));
            dialog.edit(QStringLiteral("YJBGZ"))->clear();
            dialog.confirm();
            focusOnWage = dialog.focusWidget() == dialog.box(QStringLiteral("YJBGZ"));
            dialog.edit(QStringLiteral("YJBGZ"))->setText(QStringLiteral("2000.5"));
            // The same dialog is confirmed a second time after the correction, so the earlier
            // refusal must not have closed it or lost the other entries.
            dialog.confirm();
            return dialog.result();
        };
        window.addEmployee();
        QVERIFY(focusOnWage);
        QCOMPARE(msg.texts(), QStringList{"请录入基本工资"});
        // In SQL, joining with NULL makes the whole text NULL, so the two columns expected to be
        // empty go through IFNULL.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT NAME || '|' || YZW || '|' || YJBGZ || '|' || YST || '|' || YRDATE || '|' || "
                                            "IFNULL(YLDATE, 'null') || '|' || IFNULL(PIC, 'null') FROM BASE_YG WHERE BM = 'A09'"))
                     .toString(),
                 QStringLiteral("赵六|1000|2000.5|1001|2024-03-01 10:00:00|null|null"));

        // Set to 离职: the leaving date is the time the state changed;
        // confirming the leaver's dialog again keeps it.
        const auto setState = [&](const QString &state) {
            // The state is captured by value because the hook stays set after setState returns.
            TForm_Base_YG::RunDialog = [state](TForm_YGINFO &dialog) {
                dialog.setComboCode(QStringLiteral("YST"), state);
                dialog.confirm();
                return dialog.result();
            };
            // Row 2 is A09, after A01 and A02 with A03 hidden. It remains there once set to left,
            // since the open list keeps the row, so later calls edit the same employee.
            window.grid()->setCurrentRow(2);
            window.editEmployee();
            return shop.scalar(QStringLiteral("SELECT YST || ' ' || YLDATE FROM BASE_YG WHERE BM = 'A09'")).toString();
        };
        QCOMPARE(setState(Employees::Left), QStringLiteral("1002 2024-03-01 10:00:00"));
        // From here the current time is four days later, so a date written again would differ from
        // the first one.
        FixedClock later(QStringLiteral("2024-03-05 16:30:00"));
        QCOMPARE(setState(Employees::Left), QStringLiteral("1002 2024-03-01 10:00:00"));
        // Back in service the date stays; leaving again dates it anew.
        QCOMPARE(setState(QStringLiteral("1001")), QStringLiteral("1001 2024-03-01 10:00:00"));
        QCOMPARE(setState(Employees::Left), QStringLiteral("1002 2024-03-05 16:30:00"));
        // The joining day keeps its time when its box was left alone.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT YRDATE FROM BASE_YG WHERE BM = 'A09'")).toString(),
                 QStringLiteral("2024-03-01 10:00:00"));
        // After the next opening the leaver is no longer listed.
        TForm_Base_YG again;
        // A01 and A02 remain; A03 and now A09 are hidden as leavers.
        QCOMPARE(again.model()->rowCount(), 2);
    }

    void photoOfTheRecord()
    {
        TestShop shop;
        ScriptedMsg msg;
        addStaff(shop);
        QTemporaryDir dir;
        const QString good = pictureFile(dir, 202, 240);
        // One pixel wider than the required 202 x 240, so the size must match exactly.
        const QString wide = pictureFile(dir, 203, 240);
        TForm_Base_YG window;
        // These bytes are no real JPEG; they come back unchanged from the table, so the camera's
        // photo is stored without being decoded.
        PhotoBox::TakePhoto = [](QWidget *) { return QByteArray("camera-jpeg"); };
        // The camera's photo is written with the row.
        TForm_Base_YG::RunDialog = [](TForm_YGINFO &dialog) {
            dialog.takePhoto();
            dialog.confirm();
            return dialog.result();
        };
        // No row is selected first: a newly opened window stands on its first row, the employee
        // with ID 1.
        window.editEmployee();
        QCOMPARE(shop.scalar(QStringLiteral("SELECT PIC FROM BASE_YG WHERE ID = 1")).toByteArray(), QByteArray("camera-jpeg"));
        // A file too large is refused and empties the box; cancelling keeps the stored photo.
        PhotoBox::ChooseFile = [&](QWidget *) { return wide; };
        TForm_Base_YG::RunDialog = [](TForm_YGINFO &dialog) {
            dialog.openPhotoFile();
            [&] { QVERIFY(dialog.photo().isEmpty()); }();
            return int(QDialog::Rejected);
        };
        window.editEmployee();
        QCOMPARE(msg.texts(), QStringList{"图片大小错误,标准图片大小为：宽 202 像素，高 240 像素。"});
        QCOMPARE(shop.scalar(QStringLiteral("SELECT PIC FROM BASE_YG WHERE ID = 1")).toByteArray(), QByteArray("camera-jpeg"));
        // A file of the right size replaces it.
        PhotoBox::ChooseFile = [&](QWidget *) { return good; };
        TForm_Base_YG::RunDialog = [](TForm_YGINFO &dialog) {
            dialog.openPhotoFile();
            dialog.confirm();
            return dialog.result();
        };
        window.editEmployee();
        QFile f(good);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The stored bytes equal the file's bytes, so the picture is not encoded anew on the way.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT PIC FROM BASE_YG WHERE ID = 1")).toByteArray(), f.readAll());
        // "清除照片" stores none.
        TForm_Base_YG::RunDialog = [](TForm_YGINFO &dialog) {
            dialog.clearPhoto();
            dialog.confirm();
            return dialog.result();
        };
        window.editEmployee();
        // A cleared photo is stored as NULL, not as an empty value.
        QVERIFY(shop.scalar(QStringLiteral("SELECT PIC FROM BASE_YG WHERE ID = 1")).isNull());
    }

    void deleteLeavesOtherTables()
    {
        TestShop shop;
        ScriptedMsg msg;
        addStaff(shop);
        // The sale line and the row below refer to the employee by code, so they show whether a
        // delete reaches beyond BASE_YG.
        shop.exec(QStringLiteral("INSERT INTO XS_CPS (DNO, CP_LB, BM, TC_MAN1) VALUES ('XS1', '1001', '100', 'A01')"));
        shop.exec(QStringLiteral("INSERT INTO YG_JF (YG_BM, JF_TYPE, JF_MONEY) VALUES ('A01', '1001', 50)"));
        TForm_Base_YG window;
        window.grid()->setCurrentRow(0);
        // The scripted "no" serves one question only; the second delete is asked again and goes
        // through without a scripted answer.
        msg.answer(false);
        window.deleteEmployee();
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_YG")).toInt(), 3);
        window.deleteEmployee();
        QCOMPARE(msg.texts(), (QStringList{"您是否要删除此记录?", "您是否要删除此记录?"}));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_YG WHERE BM = 'A01'")).toInt(), 0);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT TC_MAN1 FROM XS_CPS")).toString(), QStringLiteral("A01"));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT YG_BM FROM YG_JF")).toString(), QStringLiteral("A01"));
        // Only A02 is left in the list, as A03 is still in the table but hidden.
        QCOMPARE(window.model()->rowCount(), 1);
    }
};

// The Q_OBJECT class is defined in this source file, so its moc output has to be included after
// it.
SALON_TEST_MAIN(TestEmployees)
#include "tst_employees.moc"
