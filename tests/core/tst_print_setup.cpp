// The page setup of the print preview and the faces of the printed page:
// "字体(&N)" names the print font, "确定(&O)" keeps the page's fonts unless
// another font was chosen, and a font without Chinese still prints Chinese
// in the program's Chinese font. Run under each font setup of the machine.
#include "core/PrintFont.h"
#include "core/forms/Unit_PrintPreview.h"
#include "support/PdfText.h"
#include "support/TestShop.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QToolButton>

namespace {
GridSnapshot memberGrid()
{
    GridSnapshot grid;
    grid.titles = {QStringLiteral("卡号"), QStringLiteral("姓名"), QStringLiteral("余额")};
    grid.hidden = {false, false, false};
    grid.numeric = {false, false, true};
    grid.widths = {80, 120, 80};
    for (int i = 0; i < 12; ++i)
        grid.rows << QStringList{QStringLiteral("VIP%1").arg(1000 + i), QStringLiteral("会员%1").arg(i),
                                 QStringLiteral("%1.50").arg(100 + i)};
    grid.footers << QStringList{QStringLiteral("合计"), QString(), QStringLiteral("1272.00")};
    return grid;
}

// A preview of the member list as a list window opens it, shown.
struct Preview
{
    TestShop shop;
    TForm_PrintPreview preview;
    Preview()
    {
        preview.ReportTitle = QStringLiteral("会员列表 Members");
        preview.HeadText1 = QStringLiteral("店名：丽人美发 Salon");
        preview.setPrintGrid(memberGrid());
        preview.show();
    }
    QStringList printedFonts(const char *name)
    {
        const QString file = shop.file(QString::fromLatin1(name));
        if (!preview.printToPdf(file)) return {QStringLiteral("not printed")};
        return PdfText::Fonts(file);
    }
    QString printedText(const char *name)
    {
        const QString file = shop.file(QString::fromLatin1(name));
        return preview.printToPdf(file) ? PdfText::Read(file) : QString();
    }
    // "设置" opens the page setup.
    TfPrnDBGridEhSetupDialog *openSetup()
    {
        for (QAction *a : preview.findChildren<QAction *>())
            if (a->text() == QStringLiteral("设置")) a->trigger();
        return preview.findChild<TfPrnDBGridEhSetupDialog *>();
    }
};

// The box beside "字体(&N)": the one box of the dialog that is not typed in.
QLineEdit *fontBox(TfPrnDBGridEhSetupDialog *dialog)
{
    for (QLineEdit *box : dialog->findChildren<QLineEdit *>())
        if (box->isReadOnly()) return box;
    return nullptr;
}

void press(QWidget *dialog, const QString &caption)
{
    for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>())
        if (b->text() == caption) return b->click();
    QFAIL(qPrintable(QStringLiteral("no button ") + caption));
}

const QString Ok = QStringLiteral("确定(&O)");

// With SALON_SHOTS set, a picture of the window in that folder.
void Grab(QWidget *w, const char *name)
{
    if (qEnvironmentVariableIsEmpty("SALON_SHOTS")) return;
    QCoreApplication::processEvents();
    w->grab().save(qEnvironmentVariable("SALON_SHOTS") + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}
} // namespace

class TestPrintSetup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { TfPrnDBGridEhSetupDialog::FontDialog = nullptr; }

    // "确定(&O)" after a change of switches only: the box named the print
    // font as the shop knows it, and the page keeps its faces.
    void okKeepsThePagesFonts_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("nothing changed") << QString();
        QTest::newRow("彩色打印 ticked") << QStringLiteral("彩色打印(&C)");
        QTest::newRow("延长表格线 ticked") << QStringLiteral("延长表格线(&Y)");
        QTest::newRow("optimal widths off") << QStringLiteral("自动调整列宽到合适尺寸(&U)");
    }
    void okKeepsThePagesFonts()
    {
        QFETCH(QString, box);
        Preview p;
        const QStringList before = p.printedFonts("before.pdf");
        QVERIFY(!before.isEmpty());
        TfPrnDBGridEhSetupDialog *dialog = p.openSetup();
        QVERIFY(dialog);
        QLineEdit *font = fontBox(dialog);
        QVERIFY(font);
        QCOMPARE(font->text(), QStringLiteral("宋体"));
        Grab(dialog, "page-setup");
        for (QCheckBox *check : dialog->findChildren<QCheckBox *>())
            if (check->text() == box) check->toggle();
        press(dialog, Ok);
        QTRY_VERIFY(!p.preview.findChild<TfPrnDBGridEhSetupDialog *>());
        QCOMPARE(p.printedFonts("after.pdf"), before);
        // Opened again, the box still names the print font.
        dialog = p.openSetup();
        QVERIFY(dialog);
        QCOMPARE(fontBox(dialog)->text(), QStringLiteral("宋体"));
    }

    // A font chosen with "..." that has no Chinese: its face prints the
    // digits and Latin letters, the program's Chinese font the Chinese, and
    // the text reads as printed.
    void chosenFontWithoutChinese()
    {
        Preview p;
        TfPrnDBGridEhSetupDialog *dialog = p.openSetup();
        QVERIFY(dialog);
        TfPrnDBGridEhSetupDialog::FontDialog = [](QFont &font, QWidget *) {
            font = QFont(QStringLiteral("DejaVu Sans Mono"), 10);
            return true;
        };
        press(dialog, QStringLiteral("..."));
        QCOMPARE(fontBox(dialog)->text(), QStringLiteral("DejaVu Sans Mono"));
        press(dialog, Ok);
        QTRY_VERIFY(!p.preview.findChild<TfPrnDBGridEhSetupDialog *>());
        QCOMPARE(p.preview.setup().options.font.pointSizeF(), 10.0);
        const QStringList fonts = p.printedFonts("chosen.pdf");
        QVERIFY2(fonts.contains(QStringLiteral("DejaVuSansMono")), qPrintable(fonts.join(QLatin1Char(' '))));
        const QString chinese = QString(PrintFont::ChineseFamily).remove(QLatin1Char(' '));
        for (const QString &f : fonts)
            QVERIFY2(f.startsWith(QStringLiteral("DejaVuSansMono")) || f.startsWith(chinese), qPrintable(f));
        const QString text = p.printedText("chosen-text.pdf");
        for (const char *word : {"会员列表", "会员11", "VIP1011", "111.50", "1272.00", "合计"})
            QVERIFY2(text.contains(QString::fromUtf8(word)), word);
    }

    // "取消(&C)" after choosing a font leaves the print font as it was.
    void cancelKeepsTheFont()
    {
        Preview p;
        const QStringList before = p.printedFonts("before.pdf");
        TfPrnDBGridEhSetupDialog *dialog = p.openSetup();
        QVERIFY(dialog);
        TfPrnDBGridEhSetupDialog::FontDialog = [](QFont &font, QWidget *) {
            font = QFont(QStringLiteral("DejaVu Serif"), 12);
            return true;
        };
        press(dialog, QStringLiteral("..."));
        press(dialog, QStringLiteral("取消(&C)"));
        QTRY_VERIFY(!p.preview.findChild<TfPrnDBGridEhSetupDialog *>());
        QCOMPARE(p.printedFonts("after.pdf"), before);
    }
};

SALON_TEST_MAIN(TestPrintSetup)
#include "tst_print_setup.moc"
