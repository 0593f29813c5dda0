// Text widths for sizing columns: a text's quick bound never falls short of
// the text measured whole, and a list column's width is that of its widest
// shown text measured whole, in the grid's font and in the two Chinese fonts
// shops use (the test runs again under each font setup).
#include "core/ListModel.h"
#include "core/TextWidths.h"
#include "support/TestShop.h"

#include <QFontDatabase>
#include <QRandomGenerator>
#include <QTableView>
#include <QtTest>
#include <cmath>

namespace {
// The grid's own font, and the Chinese fonts where the machine has them.
QList<QFont> Fonts()
{
    QList<QFont> fonts{QTableView().font()};
    for (const char *family : {"WenQuanYi Micro Hei", "Noto Sans CJK SC"}) {
        if (!QFontDatabase::hasFamily(QString::fromLatin1(family))) continue;
        QFont f(QString::fromLatin1(family));
        f.setPointSize(9);
        fonts << f;
    }
    return fonts;
}

QString Named(const QFont &font)
{
    return font.family() + QStringLiteral(" ") + QString::number(font.pointSizeF());
}

int Pixels(double width)
{
    return int(std::ceil(width));
}

// The width a column's shown texts need, every text measured whole.
int Measured(const ListModel &model, int column, const QFont &font)
{
    const QFontMetricsF fm(font);
    int width = 0;
    for (int r = 0; r < model.rowCountLoaded(); ++r)
        width = std::max(width, Pixels(fm.horizontalAdvance(model.displayText(r, column))));
    return std::max(width, Pixels(fm.horizontalAdvance(model.footerText(column))));
}
} // namespace

class TestTextWidths : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Random texts of codes, figures, dates, Chinese names and signs (among
    // them signs drawn wider after a Latin letter, kerning across an
    // invisible sign, a tab), their neighbours in every order: no bound falls
    // short, and the bound of an ASCII text read from its bytes is the bound
    // of the text.
    void boundNeverShortOfTheText()
    {
        const QString pool = QStringLiteral("0123456789.-:/ ()[]{}%&@#*+=,;'\"!?_~|\\<>"
                                            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                            "张王李赵刘陈杨黄洗剪吹烫染护理合计金卡（）：，。、·—…“”《》￥％ＡＢ１２")
                             + QString::fromUcs4(U"\U0001F600\U00020BB7あア한ДΩ\u0301\u200B\t\u3000々ー—‘’…·“”℃×①");
        QList<uint> chars;
        for (char32_t c : pool.toUcs4()) chars << uint(c);
        for (const QFont &font : Fonts()) {
            TextWidths widths(font);
            QRandomGenerator random(7);
            for (int i = 0; i < 3000; ++i) {
                const int length = 1 + int(random.bounded(16));
                QList<uint> text;
                for (int k = 0; k < length; ++k) text << chars[int(random.bounded(chars.size()))];
                const QString s = QString::fromUcs4(reinterpret_cast<const char32_t *>(text.constData()), text.size());
                const double bound = widths.bound(s);
                QVERIFY2(bound >= widths.exact(s), qPrintable(Named(font) + QStringLiteral(": ") + s));
                const QByteArray bytes = s.toUtf8();
                double ascii = 0;
                const bool isAscii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 128; });
                QCOMPARE(widths.asciiBound(bytes.constData(), bytes.size(), &ascii), isAscii);
                if (isAscii) QCOMPARE(ascii, bound);
            }
        }
    }

    // Every kind of cell a list shows, through the store (the values as the
    // driver gives them) and through the columns that format their values:
    // the column is as wide as its widest text measured whole, footer
    // included, and never narrower than asked.
    void columnAsWideAsItsWidestText_data()
    {
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("kind");
        QTest::newRow("whole numbers") << QVariantList{qlonglong(7), qlonglong(-1234567), qlonglong(88), QVariant()}
                                       << "plain";
        // 219.60000000000002 shows "219.6": measured as shown, not as stored.
        QTest::newRow("stored doubles")
            << QVariantList{158.4 + 61.2, 0.1 + 0.2, 1e15, -0.0000012, 12.5, 300.0} << "plain";
        QTest::newRow("codes and days")
            << QVariantList{QStringLiteral("XS202606150001"), QStringLiteral("2026-06-15 09:30:00"),
                            QStringLiteral("XS202606150001"), QStringLiteral("")}
            << "plain";
        QTest::newRow("names, repeated")
            << QVariantList{QStringLiteral("张三"), QStringLiteral("张三"), QStringLiteral("洗剪吹（长发）"),
                            QStringLiteral("张三"), QStringLiteral("欧阳WWW")}
            << "plain";
        QTest::newRow("bytes and mixed kinds")
            << QVariantList{QByteArray("\x01\x02"), QStringLiteral("文本"), qlonglong(5), 2.5} << "plain";
        QTest::newRow("money") << QVariantList{12.5, 1234567.891, -3.0, QStringLiteral("88")} << "money";
        QTest::newRow("days") << QVariantList{QStringLiteral("2026-06-15 09:30:00"), QStringLiteral("2026-12-31")}
                              << "date";
        QTest::newRow("summed") << QVariantList{99999.99, 99999.99, 99999.99} << "sum";
    }
    void columnAsWideAsItsWidestText()
    {
        QFETCH(QVariantList, values);
        QFETCH(QString, kind);
        TestShop shop;
        ListModel model(shop.db(), QString());
        QList<QVariantList> rows;
        for (const QVariant &v : values) rows << QVariantList{v};
        model.setRows({QStringLiteral("V")}, rows);
        ListColumn column = ListColumn::Text(QStringLiteral("V"), QStringLiteral("值"));
        if (kind == QLatin1String("money")) column = ListColumn::Money(QStringLiteral("V"), QStringLiteral("值"));
        if (kind == QLatin1String("date")) column = ListColumn::Date(QStringLiteral("V"), QStringLiteral("值"));
        if (kind == QLatin1String("sum")) column.sum();
        model.setColumns({column});
        model.fetchAll();
        for (const QFont &font : Fonts()) {
            TextWidths widths(font);
            const int measured = Measured(model, 0, font);
            QVERIFY(measured > 0);
            QCOMPARE(model.textWidth(0, widths), measured);
            QCOMPARE(model.textWidth(0, widths, measured + 40), measured + 40);
        }
    }

    // Texts of scripts whose letters join or are shaped together, or that
    // the bound does not know, beside Chinese and digits: each text's bound
    // is no shorter than the text measured whole, and a column that lists
    // the text after one just narrower is as wide as the text measured
    // whole. (With no font for Devanagari, "क12" draws its digits wider than
    // alone; Arabic letters joined on both sides draw wider than alone.)
    void textsOfOtherScriptsFitTheirColumn_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("Devanagari") << QStringList{QStringLiteral("क12"), QStringLiteral("客户क12345678"),
                                                   QStringLiteral("नमस्ते 2026"), QStringLiteral("राम(12)")};
        QTest::newRow("Tamil") << QStringList{QStringLiteral("த12"), QStringLiteral("வணக்கம் 88"),
                                              QStringLiteral("客户தமிழ்12345")};
        QTest::newRow("Arabic") << QStringList{QStringLiteral("اهحا"), QStringLiteral("محمد 12"),
                                               QStringLiteral("客户مرحبا123"), QStringLiteral("ـ12ـ")};
        QTest::newRow("Hebrew") << QStringList{QStringLiteral("שלום 12"), QStringLiteral("客户עברית99"),
                                               QStringLiteral("(א)1.5")};
        QTest::newRow("Thai") << QStringList{QStringLiteral("สวัสดี 12"), QStringLiteral("客户ไทย12345"),
                                             QStringLiteral("น้ำ3")};
        QTest::newRow("mixed") << QStringList{QStringLiteral("王小明 क 12 ب 3 ש ก"),
                                              QStringLiteral("8888 洗剪吹 த ا 9.5")};
    }
    void textsOfOtherScriptsFitTheirColumn()
    {
        QFETCH(QStringList, texts);
        TestShop shop;
        for (const QFont &font : Fonts()) {
            TextWidths widths(font);
            const QFontMetricsF fm(font);
            for (const QString &text : texts) {
                const double whole = fm.horizontalAdvance(text);
                QVERIFY2(widths.bound(text) >= whole,
                         qPrintable(Named(font) + QStringLiteral(": ") + text + QStringLiteral(" ")
                                    + QString::number(widths.bound(text)) + QStringLiteral(" < ")
                                    + QString::number(whole)));
                // A text of digits and points one pixel or more narrower.
                QString narrower;
                for (const QChar c : {QLatin1Char('8'), QLatin1Char('1'), QLatin1Char('.')})
                    while (Pixels(fm.horizontalAdvance(narrower + c)) < Pixels(whole)) narrower += c;
                ListModel model(shop.db(), QString());
                model.setRows({QStringLiteral("V")}, {{narrower}, {text}});
                model.setColumns({ListColumn::Text(QStringLiteral("V"), QStringLiteral("值"))});
                QCOMPARE(model.textWidth(0, widths), Pixels(whole));
            }
        }
    }

    // Fonts widen some pairs of characters by kerning, so the plain sum of
    // the characters' widths falls short of such a text. A text of such pairs
    // listed after a text whose sum is larger but which draws narrower still
    // gets its width.
    void kernedTextNotCut()
    {
        TestShop shop;
        for (const QFont &font : Fonts()) {
            const QFontMetricsF fm(font);
            auto sum = [&fm](const QString &text) {
                double width = 0;
                for (QChar c : text) width += fm.horizontalAdvance(c);
                return width;
            };
            // The pair of printable characters that kerning widens most.
            QString pair;
            double most = 0;
            for (char a = 32; a < 127; ++a)
                for (char b = 32; b < 127; ++b) {
                    const QString p = QString(QChar(a)) + QChar(b);
                    const double wider = fm.horizontalAdvance(p) - sum(p);
                    if (wider > most) most = wider, pair = p;
                }
            if (pair.isEmpty()) continue;
            QString kerned;
            for (int n = 0; n < 40 && fm.horizontalAdvance(kerned) - sum(kerned) < 3; ++n) kerned += pair + QLatin1Char(' ');
            if (fm.horizontalAdvance(kerned) - sum(kerned) < 3) continue;
            // A figure that sums wider than the kerned text and draws narrower.
            QString figure;
            for (int digits = 1; digits < 40 && figure.isEmpty(); ++digits)
                for (const QString &tail : {QString(), QStringLiteral("."), QStringLiteral("..")}) {
                    const QString f = QString(digits, QLatin1Char('8')) + tail;
                    if (sum(f) > sum(kerned) && Pixels(fm.horizontalAdvance(f)) < Pixels(fm.horizontalAdvance(kerned))) {
                        figure = f;
                        break;
                    }
                }
            if (figure.isEmpty()) continue;
            ListModel model(shop.db(), QString());
            model.setRows({QStringLiteral("V")}, {{figure}, {kerned}});
            model.setColumns({ListColumn::Text(QStringLiteral("V"), QStringLiteral("值"))});
            TextWidths widths(font);
            QCOMPARE(model.textWidth(0, widths), Pixels(fm.horizontalAdvance(kerned)));
        }
    }
};

QTEST_MAIN(TestTextWidths)
#include "tst_text_widths.moc"
