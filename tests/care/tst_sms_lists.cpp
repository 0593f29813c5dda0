// SMS recipient lists: the length count, who each extraction finds, the
// duplicate rule, phone files, and the phone books' receiver mark.
#include "care/PhoneBooks.h"
#include "care/SmsLists.h"
#include "core/ListModel.h"
#include "support/TestShop.h"

#include <QTemporaryDir>

using Sms::Extraction;

namespace {
// Members: 甲 (male, stored value S1 opened 2023-06-20 for 12 months, balance
// 50, birthday today), 乙 (female, count card S2 with 1 count left, card
// issued 2024-06-11), 丙 (affiliated card), 丁 (no phone). A member bill of
// 甲 and a walk-in bill (phone 444, female), both settled today with a line
// of F1; a dye record (555) and a perm record (666).
void addShop(TestShop &shop)
{
    shop.exec(QStringLiteral("INSERT INTO BASE_CARD (BM, NAME, LB, VM) VALUES ('S1', '储值卡', '1001', 12),"
                             " ('S2', '计次卡', '1002', 0)"));
    // 甲 and 丙 share a birthday and card type and differ in KZ, so a list that holds 111 but not
    // 333 shows the affiliated card being left out. 丁 has a balance but an empty TEL, which shows
    // whether an extraction drops rows without a phone.
    shop.exec(QStringLiteral(
        "INSERT INTO BASE_KH (BM, NAME, SEX, TEL, KZ, KST, HYCARD, KYE, KJF, KKDATE, BDAY, BDTYPE, MDATE) VALUES"
        " ('K100', '甲', '1001', '111', 0, 1, 'S1', 50, 12, '2023-06-20 00:00:00', '1990-06-12 00:00:00', 1001,"
        "  '2024-01-01 09:00:00'),"
        " ('K101', '乙', '1002', '222', 0, 1, 'S2', 0, 0, '2024-06-11 00:00:00', '1991-01-05 00:00:00', 1001,"
        "  '2024-06-01 09:00:00'),"
        " ('K102', '丙', '1001', '333', 1, 1, 'S1', 0, 0, NULL, '1990-06-12 00:00:00', 1001, NULL),"
        " ('K103', '丁', '1002', '', 0, 1, 'S1', 10, 0, NULL, NULL, NULL, NULL)"));
    shop.exec(QStringLiteral("INSERT INTO BASE_KH_JC (BM, JCXM, YC) VALUES ('K101', 'F1', 1)"));
    shop.exec(QStringLiteral("INSERT INTO KHCARD_LOG (KST, BM, MDATE) VALUES (1, 'K101', '2024-06-11 10:00:00')"));
    // B2 carries a NULL KH_ID on purpose. In SQL a NOT IN over a set holding NULL matches nothing,
    // so a no-visit query that let this NULL through would lose 乙, whom the row "no visit beside a
    // walk-in bill" expects.
    shop.exec(QStringLiteral(
        "INSERT INTO XS_DAN (DNO, KH_TYPE, KH_ID, KH_NAME, KH_SEX, KH_TEL, DSTATUS, RU_DATE) VALUES"
        " ('B1', '1001', 'K100', '甲', '1001', '111', '1002', '2024-06-12 10:00:00'),"
        " ('B2', '1002', NULL, '散客', '1002', '444', '1002', '2024-06-12 11:00:00')"));
    shop.exec(QStringLiteral("INSERT INTO XS_CPS (DNO, CP_LB, BM, CP_HJ) VALUES ('B1', '1001', 'F1', 30),"
                             " ('B2', '1001', 'F1', 30)"));
    // The second record has no phone and must not turn up among the dye records, which expect 555
    // alone.
    shop.exec(QStringLiteral("INSERT INTO KH_RF_ZL (KH_NAME, KH_SEX, KH_TEL, TF_DATE) VALUES"
                             " ('染', '1002', '555', '2024-05-01 00:00:00'), ('无号', '1002', '', NULL)"));
    shop.exec(QStringLiteral("INSERT INTO KH_TF_ZL (KH_NAME, KH_SEX, KH_TEL, TF_DATE) VALUES"
                             " ('烫', '1001', '666', '2024-05-02 00:00:00')"));
    // The three limits sit well above the rows' values: balances 50 and 10 against 100, 1 count
    // left against 5, and a card with 8 days to run against 30.
    DM->SetSysParam(QStringLiteral("TX_KYE"), QStringLiteral("100"));
    DM->SetSysParam(QStringLiteral("TX_KYC"), QStringLiteral("5"));
    DM->SetSysParam(QStringLiteral("TX_KDQ"), QStringLiteral("30"));
}

QStringList phonesOf(const QList<Sms::Recipient> &rows)
{
    // Order, repeats and empty phones are all kept, so a comparison with the expected list also
    // checks the sorting and the rows without a number.
    QStringList out;
    for (const Sms::Recipient &r : rows) out << r.phone;
    return out;
}

const QStringList Both{QStringLiteral("1001"), QStringLiteral("1002")};
// The same day as the FixedClock in extractions and as both bills' RU_DATE. Moving one of them
// alone breaks the birthday, visit and expiry rows.
const QDate Today(2024, 6, 12);
} // namespace

// Runs the SMS list functions against small shops and hand-made lists. Qt Test calls each private
// slot by itself, and a slot with a _data partner once for each row of that table. Tests that read
// the database build their own TestShop, so no test relies on rows left by another. The extraction
// tests compare phones in order, while the RecipientList tests follow what happens to such rows
// once they are in a list.
class TestSmsLists : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void textLength_data()
    {
        // The expected values fit one count for each visible character, hanzi or letter, and none
        // for blanks and control characters: "abc 中文" gives 3 + 0 + 2 = 5.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("letters, blank, two hanzi") << QStringLiteral("abc 中文") << 5;
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("control characters") << QStringLiteral("\t\r\n ") << 0;
        QTest::newRow("one hanzi") << QStringLiteral("中") << 1;
        QTest::newRow("halves over the whole text") << QStringLiteral("中a文") << 3;
        QTest::newRow("full-width stop") << QStringLiteral("好。") << 2;
    }
    void textLength()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QCOMPARE(Sms::TextLength(text), count);
    }

    void fitToBytesKeepsWholeCharacters()
    {
        // The leading letter makes the byte count odd, so an even limit falls inside a hanzi. With
        // hanzi alone, 200 of them would fill 400 bytes exactly and a split character would never
        // show.
        const QString text = QStringLiteral("a") + QString(250, QChar(0x4E2D)); // 1 + 500 bytes
        const QString fitted = Sms::FitToBytes(text);
        QCOMPARE(fitted.size(), 1 + 199); // 399 bytes: the next hanzi would make 401
        QCOMPARE(Sms::FitToBytes(QStringLiteral("abc")), QStringLiteral("abc"));
    }

    void extractions_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("sexes");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("extra"); // item or card type
        QTest::addColumn<QStringList>("phones");
        QTest::addColumn<QString>("firstDate"); // the date the first row shows
        // An empty firstDate means the date is not checked for that row. The phones are given in
        // the order the extraction must return them.
        auto row = [](const char *name, Extraction k, QStringList sexes, QDate from, QDate to, QString extra,
                      QStringList phones, QString firstDate = QString()) {
            QTest::newRow(name) << int(k) << sexes << from << to << extra << phones << firstDate;
        };
        const QStringList male{QStringLiteral("1001")};
        row("members", Extraction::Members, Both, {}, {}, {}, {"111", "222"}, "2024-01-01");
        row("members, male", Extraction::Members, male, {}, {}, {}, {"111"});
        // An empty sex list finds nobody here; it does not mean "either sex". Kinds such as the
        // birthday one below find people with the same empty list, so they do not depend on it.
        row("members, no sex", Extraction::Members, {}, {}, {}, {}, {});
        // 丙 is found here although the member list leaves affiliated cards out.
        row("birthday today", Extraction::BirthdayToday, {}, {}, {}, {}, {"111", "333"});
        row("walk-ins", Extraction::WalkIns, Both, {}, {}, {}, {"444"});
        row("walk-ins, male", Extraction::WalkIns, male, {}, {}, {}, {});
        row("all customers", Extraction::AllCustomers, Both, {}, {}, {}, {"111", "222", "444"});
        row("no visit beside a walk-in bill", Extraction::NoVisit, {}, Today, Today, {}, {"222"});
        row("no visit, other days", Extraction::NoVisit, {}, Today.addDays(1), Today.addDays(3), {}, {"111", "222"});
        // From and to are the same day, yet the card logged at 10:00 is found: the range takes in
        // the whole of its last day, not just midnight.
        row("card issued", Extraction::CardIssued, {}, Today.addDays(-1), Today.addDays(-1), {}, {"222"}, "2024-06-11");
        row("card issued, not that day", Extraction::CardIssued, {}, Today, Today, {}, {});
        row("item buyers", Extraction::ItemBuyers, {}, Today, Today, "F1", {"111", "444"}, "2024-06-12");
        row("item buyers, other item", Extraction::ItemBuyers, {}, Today, Today, "F2", {});
        // No item finds nobody, whereas an empty card type in the last row stands for every type.
        // The two empty values must not be treated alike.
        row("item buyers, no item", Extraction::ItemBuyers, {}, Today, Today, "", {});
        row("item buyers, day before", Extraction::ItemBuyers, {}, Today.addDays(-1), Today.addDays(-1), "F1", {});
        row("dye records", Extraction::DyeRecords, {}, {}, {}, {}, {"555"}, "2024-05-01");
        row("perm records", Extraction::PermRecords, {}, {}, {}, {}, {"666"});
        // 丁 stays in this list with an empty phone, unlike in the member list. 丙 has a balance of
        // 0 and is still left out.
        row("low balance", Extraction::LowBalance, {}, {}, {}, {}, {"111", ""});
        row("low counts", Extraction::LowCounts, {}, {}, {}, {}, {"222"});
        // 甲's card was opened on 2023-06-20 for 12 months and so ends on 2024-06-20, 8 days after
        // today and within the 30 set by TX_KDQ. 丁 has the same card type but no opening date and
        // is not listed.
        row("expiring", Extraction::Expiring, {}, {}, {}, {}, {"111"});
        row("card type", Extraction::ByCardType, Both, {}, {}, "S2", {"222"});
        row("every card type", Extraction::ByCardType, Both, {}, {}, "", {"111", "222"});
    }
    void extractions()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, sexes);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, extra);
        QFETCH(QStringList, phones);
        QFETCH(QString, firstDate);
        TestShop shop;
        FixedClock clock(QStringLiteral("2024-06-12 15:00:00"));
        addShop(shop);
        Sms::Filter f;
        f.sexes = sexes;
        f.from = from;
        f.to = to;
        // One column fills both fields; a row gives it the meaning its kind needs, an item for
        // ItemBuyers or a card type for ByCardType.
        f.itemCode = extra;
        f.cardType = extra;
        f.today = Today;
        const QList<Sms::Recipient> rows = Sms::Extract(shop.db(), Extraction(kind), f);
        QCOMPARE(phonesOf(rows), phones);
        // first() needs a list that is not empty. That holds because a date is only given in rows
        // that expect phones, and a failed QCOMPARE above has already left the function.
        if (!firstDate.isEmpty()) QCOMPARE(rows.first().date, firstDate);
    }

    void memberFieldsAndSharedPhone()
    {
        TestShop shop;
        shop.exec(QStringLiteral("INSERT INTO BASE_KH (BM, NAME, SEX, TEL, KZ, KJF, BDAY, MDATE) VALUES"
                                 " ('K1', '甲', '1001', '139', 0, 8.5, '1990-03-04 00:00:00', '2024-02-01 09:30:00'),"
                                 " ('K2', '乙', '1002', '139', 0, 0, NULL, NULL),"
                                 " ('K3', '丙', NULL, '139', 0, 0, NULL, NULL),"
                                 " ('K4', '丁', '1002', '138', 0, 0, NULL, NULL)"));
        Sms::Filter f;
        f.sexes = Both;
        Sms::RecipientList list;
        // This phone must be gone after fill(), which replaces the list instead of adding to it.
        list.addPhone(QStringLiteral("100"));
        const auto filled = list.fill(Sms::Extract(shop.db(), Extraction::Members, f));
        QCOMPARE(filled.found, 3); // 丙 has no sex of the filter
        // K1, K2 and K4 are found. K2 repeats the phone of K1 and is counted as the duplicate, so
        // the first row with a phone is the one that stays, as the name 甲 below confirms.
        QCOMPARE(filled.duplicates, 1);
        QCOMPARE(list.phones(), (QStringList{"139", "138"}));
        const Sms::Recipient &r = list.at(0);
        QCOMPARE(r.name, QStringLiteral("甲"));
        QCOMPARE(r.sex, QStringLiteral("男"));
        QCOMPARE(r.birthday, QStringLiteral("1990-03-04"));
        QCOMPARE(r.date, QStringLiteral("2024-02-01"));
        QCOMPARE(r.points, QStringLiteral("8.5"));
        QCOMPARE(Sms::DuplicateCaption(2), QStringLiteral("重复电话：2 个记录 "));
        // The blank before 个 belongs to the zero caption only; the caption for 3 has none, so the
        // two texts are compared exactly.
        QCOMPARE(Sms::FoundCaption(0), QStringLiteral("查询结果：0 个记录 "));
        QCOMPARE(Sms::FoundCaption(3), QStringLiteral("查询结果：3个记录"));

        // Three rows of one phone: one listed, two duplicates.
        Sms::Recipient same;
        same.phone = QStringLiteral("137");
        const auto three = list.fill({same, same, same});
        QCOMPARE(three.duplicates, 2);
        QCOMPARE(list.size(), 1);
    }

    void listUpkeep()
    {
        Sms::RecipientList list;
        QVERIFY(list.addPhone(QStringLiteral("1")));
        QVERIFY(!list.addPhone(QStringLiteral("1")));
        // An empty phone is refused just like a repeated one, and neither changes the list.
        QVERIFY(!list.addPhone(QString()));
        QVERIFY(list.addPhone(QStringLiteral("2")));
        QVERIFY(list.addPhone(QStringLiteral("3")));
        // Rows are addressed by position, so 0 and 2 pick the phones 1 and 3. Removing them leaves
        // one row, which is why selecting all then counts 1.
        list.toggle(0);
        list.toggle(2);
        QCOMPARE(list.selectedPhones(), (QStringList{"1", "3"}));
        list.removeSelected();
        QCOMPARE(list.phones(), QStringList{"2"});
        list.setAllSelected(true);
        QCOMPARE(list.selectedCount(), 1);
    }

    void phoneFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("lines");
        // A line break ends a line and does not begin another, so a final break adds no entry.
        // Only a further break, as in the next row, gives an empty last phone.
        QTest::newRow("final line break") << QByteArray("111\n222\n") << QStringList{"111", "222"};
        QTest::newRow("empty last line") << QByteArray("111\r\n222\r\n\r\n") << QStringList{"111", "222", ""};
        QTest::newRow("no final break") << QByteArray("111\n222") << QStringList{"111", "222"};
        QTest::newRow("duplicates kept") << QByteArray("111\n111\n") << QStringList{"111", "111"};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
    }
    void phoneFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, lines);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("in.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing writes out the buffered bytes; ReadPhoneFile opens the path on its own and could
        // otherwise find the file empty.
        file.close();
        Sms::RecipientList list;
        list.addPhone(QStringLiteral("999"));
        // Importing replaces 999 and takes lines as they are, so repeats and empty lines that
        // addPhone refuses do get in.
        list.importLines(Sms::ReadPhoneFile(path));
        QCOMPARE(list.phones(), lines);

        // What is exported reads back the same.
        const QString out = dir.filePath(QStringLiteral("out.txt"));
        // For the list ending in an empty phone to survive, the writer has to end the last line
        // with a break too.
        QVERIFY(Sms::WritePhoneFile(out, list.phones()));
        QCOMPARE(Sms::ReadPhoneFile(out), lines);
    }

    void handOverToTheStandIn()
    {
        Sms::RecordingSender sender;
        Sms::InstallSender(&sender);
        QCOMPARE(Sms::HandOver(QStringLiteral("你好"), {QStringLiteral("139")}), Sms::NotAvailableText);
        // With no phones nothing reaches the sender, so the record still holds one message after
        // both calls.
        QCOMPARE(Sms::HandOver(QStringLiteral("你好"), {}), Sms::NothingToSendText);
        QCOMPARE(sender.messages.size(), 1);
        QCOMPARE(sender.messages[0].text, QStringLiteral("你好"));
        QCOMPARE(sender.messages[0].phones, QStringList{"139"});
        // The installed sender is a local object, so it is taken out before it goes out of scope.
        Sms::InstallSender(nullptr);
    }

    void wholeMonths_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("months");
        // Only completed months count. 2023-06-12 to 2024-08-01 gives 13, since the 14th would end
        // on 2024-08-12. From 31 January a month is complete on 29 February, the last day there
        // is, and reversed dates give 0, not a negative number.
        QTest::newRow("same day") << QDate(2024, 6, 12) << QDate(2024, 6, 12) << 0;
        QTest::newRow("a day short") << QDate(2024, 5, 12) << QDate(2024, 6, 11) << 0;
        QTest::newRow("one month") << QDate(2024, 5, 12) << QDate(2024, 6, 12) << 1;
        QTest::newRow("to a shorter month's end") << QDate(2024, 1, 31) << QDate(2024, 2, 29) << 1;
        QTest::newRow("over a year") << QDate(2023, 6, 12) << QDate(2024, 8, 1) << 13;
        QTest::newRow("reversed") << QDate(2024, 6, 12) << QDate(2024, 5, 1) << 0;
    }
    void wholeMonths()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, months);
        QCOMPARE(Sms::WholeMonths(from, to), months);
    }

    void phoneBooksKeepTheirRows()
    {
        TestShop shop;
        // Both models read the one table BASE_TEL; SetupBook is what makes them two books, by the
        // TP mark a new row gets and the rows each one shows.
        ListModel phones(shop.db(), QStringLiteral("BASE_TEL"));
        PhoneBooks::SetupBook(phones, PhoneBooks::Book::Phones);
        ListModel receivers(shop.db(), QStringLiteral("BASE_TEL"));
        PhoneBooks::SetupBook(receivers, PhoneBooks::Book::Receivers);

        int r = phones.append();
        phones.setValue(r, QStringLiteral("NAME"), QStringLiteral("供货商"));
        phones.setValue(r, QStringLiteral("TEL"), QStringLiteral("8001"));
        QVERIFY(phones.post());
        r = receivers.append();
        receivers.setValue(r, QStringLiteral("NAME"), QStringLiteral("老板"));
        receivers.setValue(r, QStringLiteral("TEL"), QStringLiteral("139"));
        QVERIFY(receivers.post());

        QCOMPARE(shop.scalar(QStringLiteral("SELECT TP FROM BASE_TEL WHERE TEL = '8001'")).toInt(), 0);
        QCOMPARE(PhoneBooks::ReceiverPhones(shop.db()), QStringList{"139"});
        // Reading again from the table puts both rows within reach of each model, so a count of 1
        // proves that each book filters out the other's row.
        phones.reload();
        receivers.reload();
        QCOMPARE(phones.rowCount(), 1);
        QCOMPARE(receivers.rowCount(), 1);
    }
};

// The class with Q_OBJECT stands in this .cpp, so the moc output has to be included after it for
// the build to link.
SALON_TEST_MAIN(TestSmsLists)
#include "tst_sms_lists.moc"
