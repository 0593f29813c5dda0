// The settings dialog's values: loading, the rules between controls, the
// checks and the order of saving.
#include "core/Devices.h"
#include "core/SettingsKeys.h"
#include "core/SettingsModel.h"
#include "core/ShopFolder.h"
#include "support/DeviceDoubles.h"
#include "support/TestShop.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace {
using Pairs = QList<QPair<QString, QString>>;

// "KEY=value;KEY=value" (a value may be empty).
Pairs pairs(const QString &text)
{
    // A list and not a map: the order of the items and repeated keys count, as in
    // "S_YG2=;S_YG2=201". Empty parts are skipped, so an empty text or a leading ';' adds nothing.
    Pairs out;
    for (const QString &item : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Splits at the first '=', so a value may hold further ones but no ';'. Each item needs an
        // '=': without one, the whole item would become both key and value.
        const int eq = item.indexOf(QLatin1Char('='));
        out.append({item.left(eq), item.mid(eq + 1)});
    }
    return out;
}

// Puts rows into the database through the data module, past the model. It has to run before load()
// for the model to show them.
void store(TestShop &shop, const QString &text)
{
    for (const auto &[key, value] : pairs(text)) shop.dm.SetSysParam(key, value);
}

// Changes values the way the dialog's controls do, one after the other in the order written. Order
// matters, because setting one key can change others: a new paper size, for example, also replaces
// the margins.
void edit(SettingsModel &model, const QString &text)
{
    for (const auto &[key, value] : pairs(text)) model.setValue(key, value);
}

// Reads the table directly, so a test sees what was really written and not what the model
// believes. A key with no row is absent from the map, which is different from a row with an empty
// value.
QMap<QString, QString> storedRows(TestShop &shop)
{
    QMap<QString, QString> rows;
    QSqlQuery q = Db::Exec(shop.db(), QStringLiteral("SELECT ITEMS, SVAL FROM BASE_SET"));
    while (q.next()) rows.insert(q.value(0).toString(), q.value(1).toString());
    return rows;
}

// What confirming the dialog on a fresh database writes.
const char *const FreshDefaults =
    "P_PAGES=1;P_CKPAGES=1;TX_DAY=0;P_ROWS=0;DKYE=0;CK_PGD=0;SYDBT=0;XFZSJF=0;SMS_NM=1;STYG=0;SYSPEAK=0;"
    "SYSMSJF=0;SGDNO=0;SY_DKYE=0;SY_SCSNO=0;MD=0;TX1=0;TX2=0;TX3=0;TX4=0;TX5=0;TX6=0;TX7=0;TX8=0;TX9=0;"
    "TX10=0;TX11=0;SYPT=0;TX_KYE=0;TX_KYC=0;TX_KDQ=0;TX_KJF=0;JFJL_JSR_KK=0;JFXF_JSR_XF=0;JFJL_JSR_XF=0;"
    "BDSDSMS=6;YYSDSMS=6;UPTIME=22;UP_CK=0;SY_CPBCK=0;SY_HYTZ=0;SY_HYKXF=0;SY_INTM=0;SY_FXBL=0;SY_KBXF=0;"
    "SY_FCHB=0;PT_JCXM=0;SY_ZDKD=0;S_YG=0;Print=0;LKM=0;AD1=;AD2=;AUTO_BDSMS=0;AUTO_YYSMS=0;QK=0;SL=0;"
    "PT_SY=1;PT_YG=1;SY_JF_M=0;SY_JF=0;STSMS1=0;STSMS2=0;STSMS3=0;SMSTY1=0;SMSTY2=0;SMSTY3=0;SYPTYS=0;"
    "SMSC1=;SMSC2=;SMSC3=;CSMSC1=;CSMSC2=;CSMSC3=;SKSMS=;BDSMS=;PaperWidth=56;PaperHeight=130;LeftMargin=2;"
    "RightMargin=2;TopMargin=2;BottomMargin=2;S_PSET=0;SY_SSWR=0;SY_XB=0;PXSET=0;QXSET=0;QXSET_SY=0;"
    "S_YG1=0;S_YG2=0;S_YG3=0;IC_ICRATE=9600;IC_ICTYPE=0;IC_ICPWD=3A7C91E4B25D";

// The variant given to the models in this file. It is also the "hair" row of
// positionCategories_data, and it decides the first of the three position categories a slot can
// hold.
const QString Variant = QStringLiteral("6137205.4");
} // namespace

// Runs SettingsModel without its dialog. Most tests follow one path: make a TestShop, store rows,
// build the model with the ports and printers it may offer, load(), edit, then save() and compare
// the table or the data module. The model is handed no database, so the TestShop is created before
// it. Values pass through rules on load, on each edit and again on save, which is why many tables
// have separate columns for what is shown and what is saved.
class TestSettingsModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void freshDatabaseWritesDefaults_data()
    {
        QTest::addColumn<QStringList>("ports");
        QTest::addColumn<QString>("also"); // rows written besides the defaults
        QTest::newRow("no ports, no printers") << QStringList() << QString();
        // A port list without COM1 gives the card reader no default port, so no IC_COM row is
        // written.
        QTest::newRow("ports without COM1") << QStringList{QStringLiteral("/dev/ttyUSB0")} << QString();
        // Only when COM1 is among the ports does an untouched dialog store it as the reader's
        // port.
        QTest::newRow("COM1 present") << QStringList{QStringLiteral("COM1")} << QStringLiteral("IC_COM=COM1");
    }
    void freshDatabaseWritesDefaults()
    {
        QFETCH(QStringList, ports);
        QFETCH(QString, also);
        TestShop shop;
        ScriptedMsg msg;
        // A printer is offered but not chosen, so the expected rows have no SPRINT.
        SettingsModel model(ports, {QStringLiteral("Receipt")}, Variant);
        model.load();
        QList<bool> busy;
        // The callback gets true when the busy notice should appear and false when it should go; a
        // full save calls it exactly once with each.
        QCOMPARE(model.save([&](bool on) { busy << on; }).status, SettingsModel::SaveResult::Saved);
        QCOMPARE(busy, (QList<bool>{true, false}));
        QVERIFY(msg.shown.isEmpty());

        QMap<QString, QString> expected;
        // The extra rows are joined with ';' even when there are none, which pairs() allows.
        for (const auto &[key, value] : pairs(QString::fromLatin1(FreshDefaults) + QLatin1Char(';') + also))
            expected.insert(key, value);
        // Added here and not in FreshDefaults, since the path depends on the shop folder of the
        // running test.
        expected.insert(QStringLiteral("BKPATH"), SettingsKeys::DefaultBackupFolder());
        // Compares whole maps, so a row too many fails as well as a missing or different one.
        QCOMPARE(storedRows(shop), expected);
        // Ties the default to a path spelled out here; the check above takes its expected value
        // from the same function and could not notice a wrong folder.
        QCOMPARE(SettingsKeys::DefaultBackupFolder(), ShopFolder::file(QStringLiteral("DataBK")));
    }

    void everyKeyIsWrittenWhenEveryChoiceIsMade()
    {
        TestShop shop;
        SettingsModel model({QStringLiteral("COM1"), QStringLiteral("COM2")}, {QStringLiteral("Receipt")}, Variant);
        model.load();
        // These choices add the rows that a fresh save leaves out. The display must be switched
        // on, because with PXSET=0 its port and rate are not saved; COM1 in the port list brings
        // in IC_COM.
        edit(model, QStringLiteral("PXSET=1;PX_COM=COM2;PX_RATE=9600;SPRINT=Receipt"));
        QCOMPARE(model.save().status, SettingsModel::SaveResult::Saved);
        const auto rows = storedRows(shop);
        QStringList keys = rows.keys();
        QStringList expected = SettingsModel::Keys();
        keys.sort();
        expected.sort();
        // Sorted on both sides, as only the set of keys matters here. A key listed twice in Keys()
        // would also fail, since the map holds each once.
        QCOMPARE(keys, expected);
        QCOMPARE(rows.value(QStringLiteral("PX_COM")), QStringLiteral("COM2"));
        QCOMPARE(rows.value(QStringLiteral("SPRINT")), QStringLiteral("Receipt"));
        // The dialog's keys are all in the shared table.
        for (const QString &key : SettingsModel::Keys()) QVERIFY2(SettingsKeys::Find(key), qPrintable(key));
    }

    void stoppedSave_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("edits");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QList<bool>>("busy"); // shown, closed before the message
        // Held as int so that the table can have a plain int column for the enum.
        const int missing = SettingsModel::SaveResult::MissingPosition;
        const int emptyPage = SettingsModel::SaveResult::EmptyPage;
        // An edit to the empty text stands for taking the tick from 不限 without choosing a
        // category. The busy list is empty because this check stops the save before the notice is
        // shown.
        QTest::newRow("不限 unticked, nothing chosen")
            << "" << "S_YG2=" << missing << 2 << "请选择职位" << QList<bool>{};
        // No edit is needed here: 205 is not one of the offered categories, so the slot counts as
        // unchosen from load() on.
        QTest::newRow("stored category not in the list")
            << "S_YG1=205" << "" << missing << 1 << "请选择职位" << QList<bool>{};
        // Slot 3 is emptied first, yet slot 1 is reported: the check follows the order of the
        // slots and not that of the edits.
        QTest::newRow("first missing slot is named")
            << "" << "S_YG3=;S_YG1=" << missing << 1 << "请选择职位" << QList<bool>{};
        // The page check comes later than the position check, when the busy notice is already up;
        // it must be closed again before the message. Slot stays 0, as no position is at fault.
        QTest::newRow("empty margin") << "" << "LeftMargin=" << emptyPage << 0 << "打印配置信息不能为空。" << QList<bool>{true, false};
        // A single blank counts as empty.
        QTest::newRow("blank height") << "" << "PaperHeight= " << emptyPage << 0 << "打印配置信息不能为空。" << QList<bool>{true, false};
    }
    void stoppedSave()
    {
        QFETCH(QString, stored);
        QFETCH(QString, edits);
        QFETCH(int, status);
        QFETCH(int, slot);
        QFETCH(QString, message);
        QFETCH(QList<bool>, busy);
        TestShop shop;
        ScriptedMsg msg;
        store(shop, stored);
        SettingsModel model({}, {}, Variant);
        model.load();
        // Each row also changes two switches that are saved before the checks and two settings
        // that are saved after them. The leading ';' does no harm when the row has no edits.
        edit(model, edits + QStringLiteral(";CK_PGD=1;SY_DKYE=1;P_PAGES=3;TX1=1"));
        QList<bool> busyShown;
        const auto result = model.save([&](bool on) { busyShown << on; });
        QCOMPARE(int(result.status), status);
        QCOMPARE(result.slot, slot);
        // Exactly one message is expected, so a save that went on and complained twice would fail.
        QCOMPARE(msg.texts(), QStringList{message});
        QCOMPARE(busyShown, busy);
        // The first twelve switches stay written; nothing after the check is.
        const auto rows = storedRows(shop);
        QCOMPARE(rows.value(QStringLiteral("CK_PGD")), QStringLiteral("1"));
        QCOMPARE(rows.value(QStringLiteral("SY_DKYE")), QStringLiteral("1"));
        QVERIFY(rows.contains(QStringLiteral("SY_INTM")));
        // Both keys have defaults and were edited, so their absence shows that the save stopped
        // and did not merely skip unchanged values.
        QVERIFY(!rows.contains(QStringLiteral("P_PAGES")));
        QVERIFY(!rows.contains(QStringLiteral("TX1")));
    }

    void positionSlots_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("edits");
        QTest::addColumn<QString>("shown"); // S_YG1..3 in the dialog
        QTest::addColumn<QString>("saved");
        // S_YG3 has no row and is shown as "0", which is 不限.
        QTest::newRow("stored codes") << "S_YG1=200;S_YG2=202" << "" << "200,202,0" << "200,202,0";
        // An empty stored row reads as 不限, whereas an empty text set in the dialog means unticked
        // and still without a choice.
        QTest::newRow("empty reads as 不限") << "S_YG1=" << "" << "0,0,0" << "0,0,0";
        // The slot passes through the empty state, but only the state at saving is checked.
        QTest::newRow("choose after unticking") << "" << "S_YG2=;S_YG2=201" << "0,201,0" << "0,201,0";
        QTest::newRow("ticking 不限 clears") << "S_YG3=202" << "S_YG3=0" << "0,0,0" << "0,0,0";
        // A code outside the list leaves the slot empty, hence the leading comma in the shown
        // text. The save is then refused, which the empty last column stands for.
        QTest::newRow("unknown code is no choice") << "" << "S_YG1=999" << ",0,0" << "";
    }
    void positionSlots()
    {
        QFETCH(QString, stored);
        QFETCH(QString, edits);
        QFETCH(QString, shown);
        QFETCH(QString, saved);
        TestShop shop;
        // The row with the unknown code makes save() show its message, which is recorded here.
        ScriptedMsg msg;
        store(shop, stored);
        SettingsModel model({}, {}, Variant);
        model.load();
        edit(model, edits);
        const QStringList slotKeys{QStringLiteral("S_YG1"), QStringLiteral("S_YG2"), QStringLiteral("S_YG3")};
        QStringList values;
        for (const QString &key : slotKeys) values << model.value(key);
        QCOMPARE(values.join(QLatin1Char(',')), shown);
        // A slot's list is locked only while 不限 is ticked ("0"). An empty slot must stay open, or
        // no category could be chosen after unticking.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(model.isEnabled(slotKeys[i]), values[i] != QLatin1String("0"));
        model.save();
        values.clear();
        const auto rows = storedRows(shop);
        // P_PAGES is written only after the position check, so its row tells whether the save went
        // through. Without it the list stays empty and joins to "", as the table expects for a
        // refused save.
        if (rows.contains(QStringLiteral("P_PAGES")))
            for (const QString &key : slotKeys) values << rows.value(key);
        QCOMPARE(values.join(QLatin1Char(',')), saved);
    }

    void positionCategories_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("first");
        QTest::newRow("hair") << "6137205.4" << "美发师类";
        QTest::newRow("beauty") << "718034.6" << "美容师类";
        QTest::newRow("nails") << "QW715034.2" << "美甲师类";
        QTest::newRow("adviser") << "PV6310427.1" << "顾问类";
        // Gives the same text as an unknown variant although the row before it also starts with
        // PV, so those letters alone do not decide.
        QTest::newRow("PV6520739.3") << "PV6520739.3" << "美容美发师类";
        QTest::newRow("none") << "" << "美容美发师类";
    }
    void positionCategories()
    {
        QFETCH(QString, variant);
        QFETCH(QString, first);
        // The list depends on the variant alone, so no shop and no model are needed. Only the
        // first text changes with it; the other two are the same in every row.
        const auto categories = SettingsModel::PositionCategories(variant);
        QCOMPARE(categories.size(), 3);
        QCOMPARE(categories[0].value, QStringLiteral("200"));
        QCOMPARE(categories[0].text, first);
        QCOMPARE(categories[1].text, QStringLiteral("技师类"));
        QCOMPARE(categories[2].value, QStringLiteral("202"));
        QCOMPARE(categories[2].text, QStringLiteral("助理类"));
    }

    void paper_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("edits");
        QTest::addColumn<bool>("defaults"); // then "默认设置"
        QTest::addColumn<QString>("page");  // width,height,left,right,top,bottom
        QTest::addColumn<QString>("style");
        // Choosing a paper sets the whole page and also puts the style back to 0, here from a
        // stored 1.
        QTest::newRow("5.8 cm") << "Print=2;SYPTYS=1" << "Print=0" << false << "58,160,0,0,2,2" << "0";
        QTest::newRow("7.5 cm") << "" << "Print=1" << false << "75,160,0,0,2,2" << "0";
        QTest::newRow("A4") << "" << "Print=2" << false << "220,80,10,0,8,0" << "0";
        // The style is set after the paper, as choosing the paper would reset it. It then changes
        // only the height, from 160 to 80.
        QTest::newRow("5.8 cm brief") << "" << "Print=0;SYPTYS=1" << false << "58,80,0,0,2,2" << "1";
        QTest::newRow("7.5 cm brief") << "" << "Print=1;SYPTYS=1" << false << "75,85,0,0,2,2" << "1";
        // Going back to style 0 restores the height of the chosen paper: 160, then 85, then 160
        // again.
        QTest::newRow("7.5 cm brief, then detailed")
            << "" << "Print=1;SYPTYS=1;SYPTYS=0" << false << "75,160,0,0,2,2" << "0";
        // On A4 the style is taken over, but the height stays 80.
        QTest::newRow("A4 style leaves the height") << "" << "Print=2;SYPTYS=1" << false << "220,80,10,0,8,0" << "1";
        // Loading must not trigger the rules of choosing a paper. The stored 70 by 150 would
        // otherwise become 75 by 85 just by opening the dialog; the margins have no rows and show
        // their default of 2.
        QTest::newRow("stored page is kept on opening")
            << "Print=1;PaperWidth=70;PaperHeight=150;SYPTYS=1" << "" << false << "70,150,2,2,2,2" << "1";
        // The button acts on the paper already selected: it replaces the stored width and the
        // margin just typed, and sets the style back to 0.
        QTest::newRow("默认设置 of the stored paper")
            << "Print=1;PaperWidth=70;SYPTYS=1" << "LeftMargin=5" << true << "75,160,0,0,2,2" << "0";
        // 7 is no known paper, so the button falls back to the page of a fresh database, 56 by 130
        // with margins of 2.
        QTest::newRow("默认设置 with no paper chosen")
            << "Print=7;SYPTYS=1" << "" << true << "56,130,2,2,2,2" << "0";
    }
    void paper()
    {
        QFETCH(QString, stored);
        QFETCH(QString, edits);
        QFETCH(bool, defaults);
        QFETCH(QString, page);
        QFETCH(QString, style);
        TestShop shop;
        store(shop, stored);
        SettingsModel model({}, {}, Variant);
        model.load();
        edit(model, edits);
        if (defaults) model.applyPaperDefaults();
        QStringList values;
        // The keys must stand in the order the "page" column names: width, height, left, right,
        // top, bottom.
        for (const char *key : {"PaperWidth", "PaperHeight", "LeftMargin", "RightMargin", "TopMargin", "BottomMargin"})
            values << model.value(QString::fromLatin1(key));
        QCOMPARE(values.join(QLatin1Char(',')), page);
        QCOMPARE(model.value(QStringLiteral("SYPTYS")), style);
    }

    void cardReaderType_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("edits");
        QTest::addColumn<bool>("enabled"); // key, port and rate
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("maxLength");
        // The default type 0 locks the reader's controls but still shows a key and allows twelve
        // digits.
        QTest::newRow("fresh") << "" << "" << false << "3A7C91E4B25D" << 12;
        // Loading type 2 keeps the stored key, while choosing that type in the dialog, as in the
        // next row, puts in the type's own.
        QTest::newRow("stored type 2 shows the stored key")
            << "IC_ICTYPE=2;IC_ICPWD=ABCDEF" << "" << true << "ABCDEF" << 6;
        QTest::newRow("choose contact card") << "" << "IC_ICTYPE=2" << true << "B8E2D7" << 6;
        // The stored type is already 3, yet setting it again still replaces the key: the rule
        // follows the act of choosing, not a change of value.
        QTest::newRow("choose M1 card resets the stored key")
            << "IC_ICTYPE=3;IC_ICPWD=0123456789AB" << "IC_ICTYPE=3" << true << "3A7C91E4B25D" << 12;
        // The type has to come first; in the other order the choice would overwrite the typed key.
        QTest::newRow("typed key after the choice")
            << "" << "IC_ICTYPE=3;IC_ICPWD=0123456789AB" << true << "0123456789AB" << 12;
        // Type 1 locks the controls without touching the key, so a shop's own key is not lost.
        QTest::newRow("ID reader keeps the key") << "IC_ICPWD=111111" << "IC_ICTYPE=1" << false << "111111" << 12;
        // An empty row counts as a saved value; the default key is used only when there is no row.
        QTest::newRow("key saved empty reads empty") << "IC_ICPWD=" << "" << false << "" << 12;
    }
    void cardReaderType()
    {
        QFETCH(QString, stored);
        QFETCH(QString, edits);
        QFETCH(bool, enabled);
        QFETCH(QString, key);
        QFETCH(int, maxLength);
        TestShop shop;
        store(shop, stored);
        SettingsModel model({}, {}, Variant);
        model.load();
        edit(model, edits);
        for (const char *control : {"IC_ICPWD", "IC_COM", "IC_ICRATE"})
            QCOMPARE(model.isEnabled(QString::fromLatin1(control)), enabled);
        QCOMPARE(model.value(QStringLiteral("IC_ICPWD")), key);
        QCOMPARE(model.cardKeyMaxLength(), maxLength);
        model.save();
        // The key is saved even while its box is locked. The fallback "?" keeps a missing row
        // apart from one saved empty.
        QCOMPARE(shop.dm.GetTextParam(QStringLiteral("IC_ICPWD"), QStringLiteral("?")), key);
    }

    void cardKeyBox_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("result"); // "<refused>"
        QTest::newRow("hex digit") << "3A" << "3A7" << 12 << "3A7";
        // Lower case is accepted and left as typed, not turned into capitals.
        QTest::newRow("lower case") << "" << "ab" << 12 << "ab";
        QTest::newRow("G refused") << "3A" << "3AG" << 12 << "<refused>";
        // Blanks are removed before the length is checked: eight characters are pasted, six
        // remain, and they fit the limit.
        QTest::newRow("pasted space stripped") << "" << "B8 E2 D7" << 6 << "B8E2D7";
        QTest::newRow("quote stripped") << "B8" << "B8'E2" << 6 << "B8E2";
        // Input that is too long is refused as a whole and not cut, so the box keeps what it had.
        QTest::newRow("seventh digit refused") << "B8E2D7" << "B8E2D70" << 6 << "<refused>";
        // Eleven digits still exceed the limit of six but are fewer than the twelve before.
        // Refusing this would make a long key impossible to delete digit by digit after a change
        // of card type.
        QTest::newRow("long key may shrink") << "3A7C91E4B25D" << "3A7C91E4B25" << 6 << "3A7C91E4B25";
        QTest::newRow("cleared") << "B8E2D7" << "" << 6 << "";
    }
    void cardKeyBox()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, maxLength);
        QFETCH(QString, result);
        const auto filtered = SettingsModel::FilterCardKey(before, after, maxLength);
        // An empty optional means the box keeps its old text, which is different from an accepted
        // empty text. "<refused>" cannot be mistaken for a key, as '<' is no hex digit.
        QCOMPARE(filtered.value_or(QStringLiteral("<refused>")), result);
    }

    void portsRatesAndPrinter_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("edits");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("saved");
        // COM7 is not offered, so the box shows nothing. Saving that empty text would lose the
        // setting of a device that is merely unplugged, so the row is left alone.
        QTest::newRow("unknown display port survives")
            << "PXSET=1;PX_COM=COM7" << "" << "PX_COM" << "" << "COM7";
        QTest::newRow("unknown display rate survives")
            << "PXSET=1;PX_RATE=14400" << "" << "PX_RATE" << "" << "14400";
        QTest::newRow("unknown reader port survives") << "IC_COM=/dev/pts/5" << "" << "IC_COM" << "" << "/dev/pts/5";
        // The same holds for a stored rate that is no number at all.
        QTest::newRow("unknown reader rate survives") << "IC_ICRATE=abc" << "" << "IC_ICRATE" << "" << "abc";
        QTest::newRow("unknown printer survives") << "SPRINT=Old" << "" << "SPRINT" << "" << "Old";
        QTest::newRow("listed port chosen") << "PXSET=1;PX_COM=COM1" << "PX_COM=COM2" << "PX_COM" << "COM2" << "COM2";
        // The reader's port may be typed freely: the path is not in the list, yet it is accepted,
        // and its outer blanks are gone as soon as it is set.
        QTest::newRow("device path typed")
            << "IC_COM=COM7" << "IC_COM= /dev/ttyUSB3 " << "IC_COM" << "/dev/ttyUSB3" << "/dev/ttyUSB3";
        // With the display off, the edited port is still shown but not saved, so the row keeps
        // COM2.
        QTest::newRow("display off keeps the port")
            << "PXSET=1;PX_COM=COM2" << "PX_COM=COM1;PXSET=0" << "PX_COM" << "COM1" << "COM2";
        QTest::newRow("display off keeps the rate")
            << "PXSET=1;PX_RATE=4800" << "PX_RATE=9600;PXSET=0" << "PX_RATE" << "9600" << "4800";
        QTest::newRow("printer chosen") << "" << "SPRINT=Receipt" << "SPRINT" << "Receipt" << "Receipt";
        QTest::newRow("stored printer shown") << "SPRINT=Receipt" << "" << "SPRINT" << "Receipt" << "Receipt";
    }
    void portsRatesAndPrinter()
    {
        QFETCH(QString, stored);
        QFETCH(QString, edits);
        QFETCH(QString, key);
        QFETCH(QString, shown);
        QFETCH(QString, saved);
        TestShop shop;
        store(shop, stored);
        // The lists are fixed here, and they are what makes COM7 and the printer "Old" unknown in
        // the rows above.
        SettingsModel model({QStringLiteral("COM1"), QStringLiteral("COM2")}, {QStringLiteral("Receipt")}, Variant);
        model.load();
        edit(model, edits);
        QCOMPARE(model.value(key), shown);
        QCOMPARE(model.save().status, SettingsModel::SaveResult::Saved);
        QCOMPARE(shop.dm.GetTextParam(key, QStringLiteral("<missing>")), saved);
    }

    void textKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored"); // "<missing>"
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("saved");
        QTest::newRow("slogan saved empty") << "AD1" << "" << "" << "";
        // The blanks are shown as stored and removed only when saving.
        QTest::newRow("slogan trimmed") << "AD2" << "  欢迎光临  " << "  欢迎光临  " << "欢迎光临";
        QTest::newRow("message saved empty") << "SMSC1" << "" << "" << "";
        QTest::newRow("birthday text") << "BDSMS" << "生日快乐" << "生日快乐" << "生日快乐";
        QTest::newRow("printer saved empty") << "SPRINT" << "" << "" << "";
        // Stands for the default folder in the table, which is filled before the test has made its
        // shop; textKeys() puts the real path in.
        const QString backup = QStringLiteral("<backup>");
        QTest::newRow("backup folder missing") << "BKPATH" << "<missing>" << backup << backup;
        // An empty backup folder is treated like a missing one, unlike the other texts here, whose
        // empty value is kept.
        QTest::newRow("backup folder empty") << "BKPATH" << "" << backup << backup;
        QTest::newRow("backup folder trimmed") << "BKPATH" << " /srv/bk " << " /srv/bk " << "/srv/bk";
    }
    void textKeys()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, saved);
        TestShop shop;
        // Asked for after the TestShop exists, since the default lies in the shop folder.
        const QString backup = SettingsKeys::DefaultBackupFolder();
        shown.replace(QStringLiteral("<backup>"), backup);
        saved.replace(QStringLiteral("<backup>"), backup);
        // "<missing>" writes no row at all, because storing "" would test a different case.
        if (stored != QLatin1String("<missing>")) shop.dm.SetSysParam(key, stored);
        SettingsModel model({}, {}, Variant);
        model.load();
        QCOMPARE(model.value(key), shown);
        model.save();
        QCOMPARE(shop.dm.GetTextParam(key, QStringLiteral("<missing>")), saved);
    }

    void switchesAndChoices_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("shown");
        QTest::newRow("switch on") << "TX5=1" << "TX5" << "1";
        // Only "1" switches on; a 2 is shown as 0.
        QTest::newRow("other value is off") << "QK=2" << "QK" << "0";
        // This switch is on by default, but the default applies to a missing row, not to an empty
        // one.
        QTest::newRow("empty switch is off") << "PT_SY=" << "PT_SY" << "0";
        QTest::newRow("missing switch with default on") << "" << "PT_YG" << "1";
        QTest::newRow("sex female stored 1") << "SY_XB=1" << "SY_XB" << "1";
        // The opposite of the switches: an unknown value reads as 1 and not as 0.
        QTest::newRow("sex any other value is female") << "SY_XB=x" << "SY_XB" << "1";
        QTest::newRow("rounding choice kept") << "SY_SSWR=3" << "SY_SSWR" << "3";
        // Again the empty row does not take the default, which would be 1 copy.
        QTest::newRow("number empty reads 0") << "P_PAGES=" << "P_PAGES" << "0";
        QTest::newRow("hour default") << "" << "UPTIME" << "22";
    }
    void switchesAndChoices()
    {
        QFETCH(QString, stored);
        QFETCH(QString, key);
        QFETCH(QString, shown);
        TestShop shop;
        store(shop, stored);
        SettingsModel model({}, {}, Variant);
        model.load();
        QCOMPARE(model.value(key), shown);
        model.save();
        // Saving writes back what is shown, so odd values are cleaned up in the table: QK=2
        // becomes 0 and SY_XB=x becomes 1.
        QCOMPARE(shop.dm.GetSysParam(key, QStringLiteral("<missing>")), shown);
    }

    void dependentControls_data()
    {
        QTest::addColumn<QString>("edits");
        QTest::addColumn<QStringList>("controls");
        QTest::addColumn<bool>("enabled");
        // The test buttons are asked about by name like the settings, although a fresh save writes
        // no rows for them.
        const QStringList display{QStringLiteral("PX_COM"), QStringLiteral("PX_RATE"), QStringLiteral("PX_TEST")};
        const QStringList drawer{QStringLiteral("QXSET_SY"), QStringLiteral("QX_TEST")};
        const QStringList points{QStringLiteral("SY_JF_M")};
        QTest::newRow("display off") << "" << display << false;
        QTest::newRow("display on") << "PXSET=1" << display << true;
        QTest::newRow("drawer off") << "" << drawer << false;
        QTest::newRow("drawer on") << "QXSET=1" << drawer << true;
        // Switched on and off again, so the lock must follow each edit and not only the state at
        // loading.
        QTest::newRow("points off") << "SY_JF=1;SY_JF=0" << points << false;
        QTest::newRow("points on") << "SY_JF=1" << points << true;
    }
    void dependentControls()
    {
        QFETCH(QString, edits);
        QFETCH(QStringList, controls);
        QFETCH(bool, enabled);
        TestShop shop;
        SettingsModel model({}, {}, Variant);
        model.load();
        edit(model, edits);
        for (const QString &control : controls) QCOMPARE(model.isEnabled(control), enabled);
    }

    void messageTextsAreLimited()
    {
        TestShop shop;
        SettingsModel model({}, {}, Variant);
        model.load();
        // The limit of 130 counts characters, not bytes: this character takes one QChar but three
        // bytes in UTF-8.
        model.setValue(QStringLiteral("CSMSC2"), QString(140, QChar(0x4E2D)));
        QCOMPARE(model.value(QStringLiteral("CSMSC2")).size(), 130);
        model.setValue(QStringLiteral("AD1"), QString(140, QLatin1Char('a')));
        // The slogan has no such limit, so all 140 characters stay.
        QCOMPARE(model.value(QStringLiteral("AD1")).size(), 140);
    }

    void saveUpdatesTheDataModule()
    {
        TestShop shop;
        // Set to another value first, so the "2" below can only come from the save and not from an
        // earlier state.
        shop.dm.ReceiptPaper = QStringLiteral("0");
        SettingsModel model({}, {}, Variant);
        model.load();
        edit(model, QStringLiteral("S_YG=1;SL=1;AD1= 谢谢惠顾 ;Print=2;TX4=1;BDSDSMS=8"));
        QCOMPARE(model.save().status, SettingsModel::SaveResult::Saved);
        QCOMPARE(shop.dm.PickStaffByPosition, QStringLiteral("1"));
        QCOMPARE(shop.dm.HideCashierFlow, QStringLiteral("1"));
        // The data module gets the trimmed text, the same as the table, so receipts need no
        // restart or reload to match it.
        QCOMPARE(shop.dm.ReceiptAd1, QStringLiteral("谢谢惠顾"));
        QCOMPARE(shop.dm.ReceiptPaper, QStringLiteral("2"));
        // The reminder switches count from 0 here but from 1 in their keys, so TX4 lands at index
        // 3.
        QCOMPARE(shop.dm.RemindSwitch[3], 1);
        // The hour 8 is turned into a time of day without a leading zero.
        QCOMPARE(shop.dm.BirthdaySMSTime, QStringLiteral("8:00:00"));
    }

    void deviceTests()
    {
        TestShop shop;
        RecordingDevices devices;
        SettingsModel model({QStringLiteral("COM2")}, {}, Variant);
        model.load();
        // There is no save() in this test: the trial must use what is in the dialog now, so a port
        // can be tried before it is kept.
        edit(model, QStringLiteral("PXSET=1;PX_COM=COM2;PX_RATE=9600"));
        QVERIFY(model.testPoleDisplay());
        // The chosen port and rate come first; the other two arguments are the same fixed trial
        // values on each run.
        QCOMPARE(devices.shown, (QList<QStringList>{{"COM2", "9600", "1", "01234567"}}));
        QVERIFY(model.testCashBox());
        // QXSET is still at its default 0 here, and the model sends the pulse all the same.
        QCOMPARE(devices.kicks, 1);
    }

    void storedPortName_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("stored");
        QTest::newRow("first serial port") << "/dev/ttyS0" << "COM1";
        // The names count from 1 and the devices from 0, so ttyS10 becomes COM11. Two digits make
        // sure that the whole number is read.
        QTest::newRow("eleventh") << "/dev/ttyS10" << "COM11";
        QTest::newRow("USB adapter") << "/dev/ttyUSB0" << "/dev/ttyUSB0";
        // Only digits may follow ttyS for the name to be changed; otherwise the path is stored as
        // it is.
        QTest::newRow("not a ttyS number") << "/dev/ttyS0x" << "/dev/ttyS0x";
    }
    void storedPortName()
    {
        QFETCH(QString, location);
        QFETCH(QString, stored);
        QCOMPARE(SettingsModel::StoredPortName(location), stored);
        // The devices open what the dialog stores.
        QCOMPARE(Devices::SerialPortPath(stored), location);
    }

    void inputPatterns_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("copies") << "P_PAGES" << "2" << true;
        QTest::newRow("copies no fraction") << "P_PAGES" << "1.5" << false;
        QTest::newRow("amount") << "DKYE" << "10.50" << true;
        QTest::newRow("amount three decimals") << "SY_JF_M" << "1.234" << false;
        // An empty box must be allowed while typing, or the old number could not be cleared first;
        // save() is what refuses an empty margin.
        QTest::newRow("margin empty while typing") << "LeftMargin" << "" << true;
        QTest::newRow("hour 23") << "UPTIME" << "23" << true;
        // Hours end at 23, so a two-digit check alone would not do.
        QTest::newRow("hour 24") << "BDSDSMS" << "24" << false;
        QTest::newRow("negative") << "TX_KYC" << "-1" << false;
    }
    void inputPatterns()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        // Anchored, so that the whole text has to match. Otherwise "1.5" would pass as a number of
        // copies because of the "1" in it.
        const QRegularExpression re(QRegularExpression::anchoredPattern(SettingsModel::InputPattern(key)));
        QCOMPARE(re.match(text).hasMatch(), accepted);
    }
};

SALON_TEST_MAIN(TestSettingsModel)
#include "tst_settings_model.moc"
