// The cashier's entry: a user without the right "前台收银" is refused, also
// when the bed and hand-tag board opens the cashier for a bed.
#include "app/Registry.h"
#include "core/forms/Entries.h"
#include "support/TestShop.h"

#include <QDialog>

class TestCashierEntry : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { RegisterAllEntries(); }
    void cleanup() { Entries::setRightCheck({}); }

    void rightTestedForTheBoard()
    {
        TestShop shop;
        ScriptedMsg msg;
        QCOMPARE(Entries::find(QStringLiteral("TForm_QT_SY"))->right, QStringLiteral("前台收银"));
        Entries::setRightCheck([](const QString &right) { return right != QStringLiteral("前台收银"); });
        const auto opened = Entries::open(QStringLiteral("TForm_QT_SY"),
                                          {{QStringLiteral("BoardBedName"), QStringLiteral("101-1床")},
                                           {QStringLiteral("BoardBedId"), QStringLiteral("1")}});
        QVERIFY(!opened);
        QCOMPARE(msg.last(), QStringLiteral("您无此权限。"));

        // With the right the board's inputs reach the window.
        Entries::setRightCheck({});
        std::unique_ptr<QDialog> window(Entries::create(
            QStringLiteral("TForm_QT_SY"), {{QStringLiteral("BoardBedName"), QStringLiteral("101-1床")}}));
        QVERIFY(window);
        QCOMPARE(window->property("BoardBedName").toString(), QStringLiteral("101-1床"));
    }
};

SALON_TEST_MAIN(TestCashierEntry)
#include "tst_cashier_entry.moc"
