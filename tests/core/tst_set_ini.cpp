// Set.ini as shops keep it: values with commas, comments, hand edits in a
// Chinese Windows editor (GB18030). Reading takes the text after '=';
// writing changes one key's line and keeps every other byte.
#include "core/DbPassword.h"
#include "core/IniFile.h"
#include "core/ShopFolder.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QStringEncoder>

namespace {
// Encodes text as GB18030 bytes, so that an expected file can be written out in the file's own
// encoding. The literals in this source are UTF-8; "张" takes three bytes there but comes out of
// here as the two bytes D5 C5.
QByteArray Gb(const QString &text)
{
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

// Reads the stored file anew on each call, as raw bytes without text mode, so its line breaks
// arrive unchanged. A missing file ends the program through qFatal, because QVERIFY can only
// return from a function without a result.
QByteArray Fixture()
{
    QFile f(TestSupport::OutsideFile(QStringLiteral("set-ini-comma-and-gbk.ini")));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("fixture missing");
    return f.readAll();
}
} // namespace

class TestSetIni : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void read_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        // Must be a QVariant and not a QString, because a present but empty value and an absent
        // key have to be told apart.
        QTest::addColumn<QVariant>("value"); // invalid: no such key
        const QByteArray fixture = Fixture();
        // An INI reader that treats commas as list separators, as QSettings does, would not give
        // this text back as one string.
        QTest::newRow("comma in a value") << fixture << "DB" << "Password" << QVariant(QStringLiteral("KT,5813"));
        QTest::newRow("GB18030 bytes") << fixture << "SYSTEM" << "WEB_URL" << QVariant(QStringLiteral("http://a.b/张"));
        // Both names are given in another case than in the file, which has [DB] and Password.
        QTest::newRow("section and key without case") << fixture << "db" << "PASSWORD"
                                                       << QVariant(QStringLiteral("KT,5813"));
        QTest::newRow("missing key") << fixture << "DB" << "User" << QVariant();
        // Password stands only under [DB], so a search that ignored the section headers would
        // wrongly find it here.
        QTest::newRow("key of another section") << fixture << "SYSTEM" << "Password" << QVariant();
        // A UTF-8 file with a byte order mark, CRLF line ends and both comment signs. The mark
        // comes directly before the first comment, so it must not disturb the reading of what
        // follows.
        const QByteArray handMade = "\xEF\xBB\xBF; 机器设置\r\n[PT]\r\n# 边距\r\nT = 1,2,3 \r\nB=\"  5 \"\r\nL=a=b\r\n"
                                    "R=\r\n;L=9\r\n";
        // The line is "T = 1,2,3 " with blanks on both sides of '=' and at the end; neither the
        // key nor the value keeps them.
        QTest::newRow("blanks around the value") << handMade << "PT" << "T" << QVariant(QStringLiteral("1,2,3"));
        // Quotes are dropped but protect the blanks inside them: the five characters between them
        // are the value.
        QTest::newRow("quoted value") << handMade << "PT" << "B" << QVariant(QStringLiteral("  5 "));
        QTest::newRow("text after the first =") << handMade << "PT" << "L" << QVariant(QStringLiteral("a=b"));
        // QVariant(QString()) is valid although its string is empty, so this row expects the key
        // to be found.
        QTest::newRow("empty value") << handMade << "PT" << "R" << QVariant(QString());
        // Asks for the key with its comment sign; the line ";L=9" must not be taken as a key named
        // ";L".
        QTest::newRow("comment is no key") << handMade << "PT" << ";L" << QVariant();
    }
    void read()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        const auto read = IniFile::Value(file, section, key);
        // Presence is compared before the text. An invalid QVariant stands for an empty optional,
        // and the text is looked at only when there is one.
        QCOMPARE(read.has_value(), value.isValid());
        if (read)
            QCOMPARE(*read, value.toString());
    }

    // Writing one key leaves every other byte as it was, in the file's own
    // encoding and line breaks.
    void write_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray fixture = Fixture();
        // Only the bytes after '=' differ from the fixture, and the new character is written in
        // GB18030 like the rest of the file.
        QTest::newRow("GB18030 file, key changed")
            << fixture << "SYSTEM" << "WEB_URL" << QStringLiteral("http://c.d/李")
            << QByteArray("[DB]\nPassword=KT,5813\n[SYSTEM]\nWEB_URL=http://c.d/" + Gb(QStringLiteral("李")) + "\n");
        // A section that does not exist is appended with its header. The fixture already ends in a
        // line break, so no blank line comes between.
        QTest::newRow("GB18030 file, new section")
            << fixture << "SYS" << "UserName" << QStringLiteral("张三")
            << QByteArray(fixture + "[SYS]\nUserName=" + Gb(QStringLiteral("张三")) + "\n");
        // The new line goes before [SYSTEM]; added at the end of the file, the key would belong to
        // the wrong section.
        QTest::newRow("GB18030 file, new key at the end of its section")
            << fixture << "DB" << "Extra" << QStringLiteral("1,2")
            << QByteArray("[DB]\nPassword=KT,5813\nExtra=1,2\n[SYSTEM]\nWEB_URL=http://a.b/\xD5\xC5\n");
        const QByteArray handMade = "\xEF\xBB\xBF; 机器设置\r\n[PT]\r\n# 边距\r\nT = 1,2,3 \r\nB=5\r\n";
        QTest::newRow("comments, blanks and CRLF kept")
            << handMade << "PT" << "B" << QStringLiteral("7.5")
            << QByteArray("\xEF\xBB\xBF; 机器设置\r\n[PT]\r\n# 边距\r\nT = 1,2,3 \r\nB=7.5\r\n");
        // The blank before '=' stays, while everything after '=' is replaced, the old leading and
        // trailing blanks included: "T = 1,2,3 " becomes "T =张".
        QTest::newRow("UTF-8 file, Chinese value") << handMade << "PT" << "T" << QStringLiteral("张")
                                                   << QByteArray("\xEF\xBB\xBF; 机器设置\r\n[PT]\r\n# 边距\r\nT =张\r\nB=5\r\n");
        // Reading strips outer blanks, so " x " has to be written in quotes to come back
        // unchanged.
        QTest::newRow("value that needs quotes") << QByteArray("[A]\nK=1\n") << "A" << "K" << QStringLiteral(" x ")
                                                 << QByteArray("[A]\nK=\" x \"\n");
        // A value has one line. Written as it is, the part after the break would become a line of
        // its own, so the break turns into a blank.
        QTest::newRow("line break in a value") << QByteArray("[A]\nK=1\n") << "A" << "K" << QStringLiteral("a\nb")
                                               << QByteArray("[A]\nK=a b\n");
        QTest::newRow("empty file") << QByteArray() << "SYS" << "UserName" << QStringLiteral("admin")
                                    << QByteArray("[SYS]\nUserName=admin\n");
        // A line break is first put after "K=1"; without it the new header would run on as part of
        // that value.
        QTest::newRow("file without a last line break")
            << QByteArray("[A]\nK=1") << "B" << "K" << QStringLiteral("2") << QByteArray("[A]\nK=1\n[B]\nK=2\n");
    }
    void write()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, expected);
        const QByteArray written = IniFile::WithValue(file, section, key, value);
        QCOMPARE(written, expected);
        // Reads the value back, so that writer and reader are checked against each other. For
        // "a\nb" the expected text is "a b", as the writer has replaced the break.
        QCOMPARE(IniFile::Value(written, section, key).value_or(QStringLiteral("<none>")),
                 value.contains(QLatin1Char('\n')) ? QString(value).replace(QLatin1Char('\n'), QLatin1Char(' ')) : value);
    }

    // Writing one key never changes how the other values read: a UTF-8
    // file whose last character is cut stays UTF-8 once a key is added after
    // it, and a GB18030 file whose only GB18030 bytes were in the value just
    // replaced stays GB18030.
    void otherValuesReadAlikeAfterAWrite_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QFile f(TestSupport::OutsideFile(QStringLiteral("set-ini-utf8-cut-last-char.ini")));
        if (!f.open(QIODevice::ReadOnly))
            qFatal("fixture missing");
        const QByteArray cut = f.readAll();
        QTest::newRow("cut last character, new section") << cut << "SYS" << "UserName" << QStringLiteral("张三");
        QTest::newRow("cut last character, new key in its section") << cut << "PT" << "R" << QStringLiteral("1");
        QTest::newRow("cut last character, key before it") << cut << "PT" << "L" << QStringLiteral("3");
        // E7 opens a three-byte UTF-8 character but only A5 follows before the line end, so the
        // broken character sits between two values that must both read as before.
        QTest::newRow("cut character inside the file")
            << QByteArray("[A]\nK=\xE5\xB0\x8F\xE7\xA5\r\nN=\xE7\xA4\xBA\n") << "A" << "M" << QStringLiteral("x");
        // Once K is plain ASCII, the remaining bytes E5 B0 8F of L are also valid UTF-8. A reader
        // judging by those bytes alone would switch encoding and show L differently.
        QTest::newRow("GB18030 only in the value replaced")
            << QByteArray("[A]\nK=" + Gb(QStringLiteral("张")) + "\nL=\xE5\xB0\x8F\n") << "A" << "K" << QStringLiteral("x");
        // The other GB18030 bytes, in WEB_URL, remain in the file after this write.
        QTest::newRow("GB18030 file, ASCII value") << Fixture() << "DB" << "Password" << QStringLiteral("KT5813");
    }
    void otherValuesReadAlikeAfterAWrite()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const QByteArray written = IniFile::WithValue(file, section, key, value);
        // The encoding is judged from the bytes, so the written file must lead to the same answer
        // as the one before it.
        QCOMPARE(IniFile::IsGb18030(written), IniFile::IsGb18030(file));
        QCOMPARE(IniFile::Value(written, section, key).value_or(QStringLiteral("<none>")), value);
        // Every other key of the file reads as before.
        QString current;
        // Walks the original file with a small parser of its own, so the list of keys to compare
        // does not come from IniFile. Trimming also removes the CR that splitting at LF leaves
        // behind.
        for (const QByteArray &raw : file.split('\n')) {
            const QByteArray line = raw.trimmed();
            if (line.startsWith('[')) {
                // For "[PT]" the bracket is found at 3, so two characters from position 1 are
                // taken: "PT".
                current = QString::fromLatin1(line.mid(1, line.indexOf(']') - 1));
                continue;
            }
            const qsizetype equals = line.indexOf('=');
            // Skips lines without '=' (-1) and lines with nothing before it (0).
            if (equals <= 0)
                continue;
            const QString name = QString::fromLatin1(line.left(equals));
            // The key just written is meant to differ and was checked above; names are compared
            // without case, as the reader does.
            if (current.compare(section, Qt::CaseInsensitive) == 0 && name.compare(key, Qt::CaseInsensitive) == 0)
                continue;
            // Compares the optionals themselves, so a key that vanished fails as well as one whose
            // text changed.
            QCOMPARE(IniFile::Value(written, current, name), IniFile::Value(file, current, name));
        }
    }

    // The cut file in the shop: the login's write of the user name leaves
    // the shop's name and every other value as they read before.
    void cutLastCharacterInTheShop()
    {
        TempShop shop;
        QFile source(TestSupport::OutsideFile(QStringLiteral("set-ini-utf8-cut-last-char.ini")));
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray fixture = source.readAll();
        QFile f(ShopFolder::iniFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(fixture);
        // Closing flushes the buffered bytes to disk before ReadIni looks at the file.
        f.close();
        QCOMPARE(ReadIni(QStringLiteral("SYSTEM"), QStringLiteral("D4")), QStringLiteral("示范美发店"));
        // Kept from before the write, since the exact number of replacement characters does not
        // matter, only that it stays the same.
        const QString margin = ReadIni(QStringLiteral("PT"), QStringLiteral("T"));
        // The cut character reads as replacement characters after "小".
        QVERIFY(margin.startsWith(QStringLiteral("小\uFFFD")));
        WriteIni(QStringLiteral("SYS"), QStringLiteral("UserName"), QStringLiteral("admin"));
        QCOMPARE(ReadIni(QStringLiteral("SYSTEM"), QStringLiteral("D4")), QStringLiteral("示范美发店"));
        QCOMPARE(ReadIni(QStringLiteral("PT"), QStringLiteral("T")), margin);
        QCOMPARE(ReadIni(QStringLiteral("DB"), QStringLiteral("Password")), QStringLiteral("KT5813"));
        QCOMPARE(ReadIni(QStringLiteral("SYS"), QStringLiteral("UserName")), QStringLiteral("admin"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The cut file has no final line break, so one is added before the header; the incomplete
        // bytes in front of it stay untouched.
        QCOMPARE(f.readAll(), QByteArray(fixture + "\n[SYS]\nUserName=admin\n"));
    }

    // The shop's Set.ini through the program's readers: the database
    // password with a comma is read whole, and a write at login changes only
    // its own key.
    void shopFile()
    {
        TempShop shop;
        const QByteArray fixture = Fixture();
        QFile f(ShopFolder::iniFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(fixture);
        f.close();
        // Goes through the function that supplies the database password, not through IniFile
        // directly, so the comma must survive that path too.
        QCOMPARE(ConfiguredDbPassword(), QStringLiteral("KT,5813"));
        WriteIni(QStringLiteral("SYS"), QStringLiteral("UserName"), QStringLiteral("张三"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Here the fixture ends in a line break, so the section follows at once, unlike in the
        // test with the cut file.
        QCOMPARE(f.readAll(), QByteArray(fixture + "[SYS]\nUserName=" + Gb(QStringLiteral("张三")) + "\n"));
        f.close();
        QCOMPARE(ReadIni(QStringLiteral("SYS"), QStringLiteral("UserName")), QStringLiteral("张三"));
        QCOMPARE(ReadIni(QStringLiteral("SYSTEM"), QStringLiteral("WEB_URL")), QStringLiteral("http://a.b/张"));
    }
};

SALON_TEST_MAIN(TestSetIni)
#include "tst_set_ini.moc"
