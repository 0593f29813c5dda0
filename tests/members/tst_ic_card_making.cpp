// IC-card making: the generated number list, the card password box, what the
// reader library is given, the messages of single and batch writes, and the
// window's handling of the typed number.
#include "core/Devices.h"
#include "members/ICCardMaking.h"
#include "members/forms/Unit_MKIC.h"
#include "support/DeviceDoubles.h"
#include "support/TestShop.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

using namespace ICCardMaking;

namespace {
// Sets just the reader type and the key; the remaining members keep the defaults of
// ReaderSettings. The card password is not part of it: single and batch writes pass that
// separately.
ReaderSettings contactReader()
{
    ReaderSettings s;
    s.icType = QStringLiteral("2");
    s.key = QStringLiteral("3A7C91E4B25D");
    return s;
}
} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus `_data`. The reader and message doubles are created before the call under test and are then
// asked what they recorded.
class TestICCardMaking : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void numbers_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<bool>("skip4");
        QTest::addColumn<bool>("skip7");
        QTest::addColumn<QStringList>("expected");
        // Quantity 5 covers 0010 to 0014. 0014 contains a 4 and is dropped without a substitute,
        // so four numbers come back, not five.
        QTest::newRow("skip 4 uses up the quantity")
            << "VIP" << "0010" << 5 << true << false
            << QStringList{"VIP0010", "VIP0011", "VIP0012", "VIP0013"};
        // The leading zeros are kept as fixed text and only the rest is counted: "00" + 98, 99,
        // 100. The last number therefore grows to five characters instead of being squeezed into
        // four.
        QTest::newRow("zeros stay fixed") << "" << "0098" << 3 << false << false
                                          << QStringList{"0098", "0099", "00100"};
        QTest::newRow("skip 7") << "A" << "6" << 3 << false << true << QStringList{"A6", "A8"};
        // The six candidates are 3 to 8; 4 and 7 fall out and leave 3, 5, 6 and 8.
        QTest::newRow("skip both") << "" << "3" << 6 << true << true << QStringList{"3", "5", "6", "8"};
        // The start is above 18446744073709551615, the largest 64-bit value, so counting through a
        // built-in integer would fail here. The carry must also add a digit.
        QTest::newRow("longer than any integer")
            << "" << "99999999999999999999" << 2 << false << false
            << QStringList{"99999999999999999999", "100000000000000000000"};
        QTest::newRow("empty start code") << "VIP" << "" << 5 << false << false << QStringList{};
        // Once the zeros are set aside there is no digit left to count from, so the result is an
        // empty list and not VIP000.
        QTest::newRow("only zeros") << "VIP" << "000" << 5 << false << false << QStringList{};
        QTest::newRow("not digits") << "VIP" << "1a" << 5 << false << false << QStringList{};
        QTest::newRow("quantity 0") << "VIP" << "1" << 0 << false << false << QStringList{};
    }
    void numbers()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, start);
        QFETCH(int, quantity);
        QFETCH(bool, skip4);
        QFETCH(bool, skip7);
        QFETCH(QStringList, expected);
        QCOMPARE(GenerateNumbers(prefix, start, quantity, skip4, skip7), expected);
    }

    void passwordBox_data()
    {
        QTest::addColumn<QString>("icType");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("preset");
        QTest::newRow("contact") << "2" << 6 << "B8E2D7";
        QTest::newRow("contactless") << "3" << 12 << "3A7C91E4B25D";
        // Type "0" gets the same length and preset as type "2"; of the three types tested only "3"
        // takes twelve characters.
        QTest::newRow("swipe reader keeps six") << "0" << 6 << "B8E2D7";
    }
    void passwordBox()
    {
        QFETCH(QString, icType);
        QFETCH(int, length);
        QFETCH(QString, preset);
        QCOMPARE(PasswordLength(icType), length);
        QCOMPARE(PresetPassword(icType), preset);
        // Blanks, quotes, the dash and the letters z and g are dropped because they are not
        // hexadecimal digits. The case of the rest is kept: b, 8, E, 2, D, 7.
        QCOMPARE(CleanPassword(QStringLiteral(" b8'E2 zD7g-")), QStringLiteral("b8E2D7"));
    }

    // What the library is given, from the stored settings.
    void writeArguments()
    {
        TestShop shop;
        shop.dm.SetSysParam(QStringLiteral("IC_ICTYPE"), QStringLiteral("3"));
        shop.dm.SetSysParam(QStringLiteral("IC_COM"), QStringLiteral("COM12"));
        // "fast" is no number, so the recorded call below must show the fallback rate 9600. From
        // COM12 in the line before, only the 12 is passed on.
        shop.dm.SetSysParam(QStringLiteral("IC_ICRATE"), QStringLiteral("fast"));
        shop.dm.SetSysParam(QStringLiteral("IC_ICPWD"), QStringLiteral("112233445566"));
        ScriptedReader reader;
        QCOMPARE(WriteCard(ReadReaderSettings(shop.dm), QStringLiteral("V001"), QStringLiteral("AABBCCDDEEFF")), 0);
        // Type "3" selects the library name. The password given as an argument comes before the
        // stored IC_ICPWD, so swapping the two would be noticed here.
        QCOMPARE(reader.calls.value(0), (QStringList{"librwck_3.so", "V001", "12", "9600", "AABBCCDDEEFF",
                                                     "112233445566", "1"}));
    }

    void single_data()
    {
        QTest::addColumn<QString>("cardNo");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("writes");
        QTest::newRow("written") << "V001" << 0 << int(Outcome::Written) << "写卡完成。" << 1;
        QTest::newRow("library code") << "V001" << 5 << int(Outcome::Failed) << "写卡失败 :操作失败:5" << 1;
        // The scripted result 0 is never used: an empty number is reported before the library is
        // reached, hence zero writes.
        QTest::newRow("no number") << "" << 0 << int(Outcome::MissingCardNo) << "请录入卡号" << 0;
    }
    void single()
    {
        QFETCH(QString, cardNo);
        QFETCH(int, result);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        QFETCH(int, writes);
        ScriptedReader reader;
        reader.results = {result};
        ScriptedMsg msg;
        // The outcome travels through the data table as an int, so the enum is cast on both sides
        // of the comparison.
        QCOMPARE(int(MakeSingle(contactReader(), cardNo, QStringLiteral("B8E2D7"))), outcome);
        QCOMPARE(msg.texts(), QStringList{message});
        QCOMPARE(reader.calls.size(), writes);
    }

    void singleWithoutLibraryReader()
    {
        ScriptedReader reader;
        ScriptedMsg msg;
        ReaderSettings swipe = contactReader();
        // Type "0" has no library behind it. The write must fail with code -1 and leave the
        // reader's call list empty.
        swipe.icType = QStringLiteral("0");
        QCOMPARE(MakeSingle(swipe, QStringLiteral("V001"), QStringLiteral("B8E2D7")), Outcome::Failed);
        QCOMPARE(msg.last(), QStringLiteral("写卡失败 :操作失败:-1"));
        QVERIFY(reader.calls.isEmpty());
    }

    void batch_data()
    {
        QTest::addColumn<QList<int>>("results");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QStringList>("written"); // numbers handed to the library
        QTest::addColumn<QStringList>("messages");
        const QString ok = WrittenText;
        const QString fail = FailureText(3);
        // With no results scripted, the reader double reports success for every card.
        QTest::newRow("all written") << QList<int>{} << QList<bool>{} << QStringList{"A1", "A2", "A3"}
                                     << QStringList{ok, ok, ok, "批量制卡结束：成功 3 张，失败 0 张。"};
        QTest::newRow("go on after a failure")
            << QList<int>{0, 3, 0} << QList<bool>{true} << QStringList{"A1", "A2", "A3"}
            << QStringList{ok, fail, ContinueText, ok, "批量制卡结束：成功 2 张，失败 1 张。"};
        // Cards that were never tried do not count as failures: A2 and A3 are left out, and the
        // closing line says 0 written and 1 failed.
        QTest::newRow("stop after a failure")
            << QList<int>{3} << QList<bool>{false} << QStringList{"A1"}
            << QStringList{fail, ContinueText, "批量制卡结束：成功 0 张，失败 1 张。"};
        // After A3 there is nothing to go on with, so ContinueText must not appear and no answer
        // is queued.
        QTest::newRow("last card fails without a question")
            << QList<int>{0, 0, 3} << QList<bool>{} << QStringList{"A1", "A2", "A3"}
            << QStringList{ok, ok, fail, "批量制卡结束：成功 2 张，失败 1 张。"};
    }
    void batch()
    {
        QFETCH(QList<int>, results);
        QFETCH(QList<bool>, answers);
        QFETCH(QStringList, written);
        QFETCH(QStringList, messages);
        ScriptedReader reader;
        reader.results = results;
        ScriptedMsg msg;
        // Answers are queued before the batch starts, because MakeBatch asks its questions while
        // it runs.
        for (bool a : answers) msg.answer(a);
        QList<qsizetype> told;
        MakeBatch(contactReader(), {"A1", "A2", "A3"}, QStringLiteral("B8E2D7"),
                  [&](qsizetype i) { told.append(i); });
        QCOMPARE(reader.cardNos(), written);
        QCOMPARE(msg.texts(), messages);
        // The callback is told once for each card handed to the library, failed ones included.
        QCOMPARE(told.size(), written.size());
    }

    // ------------------------------------------------------------ window

    void windowSingleCard_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("left"); // the card-number field afterwards
        QTest::newRow("success empties the number") << 0 << "";
        // The field keeps the text exactly as typed, blank and quote included, although the
        // library was given the cleaned V001.
        QTest::newRow("failure keeps it") << 7 << "V 0'01";
    }
    void windowSingleCard()
    {
        QFETCH(int, result);
        QFETCH(QString, left);
        TestShop shop;
        // The reader type is stored before the window is created and shown, so its first reading
        // already finds it.
        shop.dm.SetSysParam(QStringLiteral("IC_ICTYPE"), QStringLiteral("2"));
        ScriptedReader reader;
        reader.results = {result};
        ScriptedMsg msg;
        TForm_MKIC w;
        w.show();
        w.cardNoField()->setText(QStringLiteral("V 0'01"));
        w.makeSingle();
        QCOMPARE(reader.cardNos(), QStringList{"V001"});
        QCOMPARE(w.cardNoField()->text(), left);
        // The button must be usable again after a failure as well as after a success.
        QVERIFY(w.singleButton()->isEnabled());
    }

    void windowPasswordBox()
    {
        TestShop shop;
        shop.dm.SetSysParam(QStringLiteral("IC_ICTYPE"), QStringLiteral("3"));
        TForm_MKIC w;
        w.show();
        QCOMPARE(w.passwordField()->text(), QStringLiteral("3A7C91E4B25D"));
        QCOMPARE(w.passwordField()->maxLength(), 12);
        // The preset already fills all twelve places, and a full QLineEdit refuses further keys,
        // so it is emptied before typing.
        w.passwordField()->clear();
        // Of the seven keys only 1, a and 9 are hexadecimal digits; the others never reach the
        // field.
        QTest::keyClicks(w.passwordField(), QStringLiteral("1g 'aZ9"));
        QCOMPARE(w.passwordField()->text(), QStringLiteral("1a9"));
    }

    void windowGenerateReplacesList()
    {
        TForm_MKIC w;
        w.prefixField()->setText(QStringLiteral("VIP"));
        w.startCodeField()->setText(QStringLiteral("0010"));
        w.quantityBox()->setValue(5);
        w.skip4Box()->setChecked(true);
        w.generate();
        // The second run must replace the first: four entries, not eight.
        w.generate();
        QCOMPARE(w.numberList()->count(), 4);
        // A start code of zeros alone generates nothing, and the old numbers must go as well, so
        // that no outdated list can be written to cards.
        w.startCodeField()->setText(QStringLiteral("00"));
        w.generate();
        QCOMPARE(w.numberList()->count(), 0);
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the generated .moc is included after it;
// without that its meta-object would be missing when linking.
SALON_TEST_MAIN(TestICCardMaking)
#include "tst_ic_card_making.moc"
