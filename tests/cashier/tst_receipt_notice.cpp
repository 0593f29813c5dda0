// Where the cashier's receipt went when the machine has no printer: said
// once in a message that names the file, then on the window's status line
// at every receipt.
#include "cashier/forms/Unit_QT_SY.h"
#include "core/TicketPrint.h"
#include "core/forms/ListGrid.h"
#include "core/forms/TicketOutput.h"
#include "support/CashierRows.h"
#include "support/TestShop.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPrinterInfo>
#include <QTableView>

namespace {
const QString Now = QStringLiteral("2026-06-02 15:00:00");
const QString Prefix = QStringLiteral("本机没有打印机，票据已保存为文件：");

void WriteTemplate(const QString &name)
{
    QDir().mkpath(TicketPrint::TemplateFolder());
    QFile f(TicketPrint::TemplatePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("SALON-TICKET 1\npage 1\ntext | [D_KNAME]\ntable frxDB_FWCPS\n  column FW | 项目\n"
            "  column CP_HJ right money | 金额\nend\n");
}

// A shop with a walk-in's settled bill of today and its receipt template.
struct Counter
{
    TestShop shop;
    FixedClock clock{Now};
    ScriptedMsg msg;
    Counter()
    {
        CashierRows::Fill(shop);
        shop.exec("INSERT INTO XS_DAN (ID, DNO, M_SDNO, KH_TYPE, KH_ID, CARDNO, KH_NAME, KH_SEX, DSTATUS, M_HJ, M_YH, "
                  "M_YS, M_XJ, M_HY, M_KQ, C_MK, C_WK, FJCW, RU_MAN, RU_DATE) VALUES "
                  "(1, 'XS2026060200000001', '12', '1002', '', '', '王散客', '1001', '1002', 100, 0, 100, 100, 0, "
                  "0, 1, 0, '', 'admin', '2026-06-02 11:30:00')");
        shop.exec("INSERT INTO XS_CPS (DNO, CP_LB, BM, CP_JG, CP_COU, CP_YH, CP_HJ, TC_MAN1) VALUES "
                  "('XS2026060200000001', '1001', 'F01', 100, 1, 1, 100, 'E01')");
        WriteTemplate(TicketPrint::ReceiptTemplate(shop.dm.ReceiptPaper, shop.dm.ReceiptLayout, false));
        TicketPrint::ForgetNotices();
    }
};

// The file a status line or message names.
QString NamedFile(const QString &text)
{
    return text.startsWith(Prefix) ? text.mid(Prefix.size()).section(QLatin1Char('\n'), 0, 0) : QString();
}
} // namespace

class TestReceiptNotice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void receiptWithoutPrinterSaysWhere()
    {
        if (!QPrinterInfo::availablePrinters().isEmpty()) QSKIP("this machine has a printer");
        Counter c;
        TForm_QT_SY w;
        w.show();
        w.prepare();
        QTableView *view = w.billGrid()->view();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(0, 3)).center());
        QCOMPARE(w.desk().bill() ? w.desk().bill()->billNo() : QString(), QStringLiteral("XS2026060200000001"));
        QVERIFY(w.statusLine()->text().isEmpty());

        // The first receipt: a message that names the file, and the status line.
        w.button(QStringLiteral("打印"))->click();
        QCOMPARE(c.msg.shown.size(), 1);
        QCOMPARE(c.msg.shown[0].kind, QStringLiteral("info"));
        const QString first = NamedFile(c.msg.last());
        QVERIFY2(!first.isEmpty(), qPrintable(c.msg.last()));
        QVERIFY(QFileInfo::exists(first));
        QCOMPARE(QFileInfo(first).absolutePath(), QDir(TicketOutput::PdfFolder()).absolutePath());
        QCOMPARE(w.statusLine()->text(), Prefix + first);
        if (!qEnvironmentVariableIsEmpty("SALON_SHOTS"))
            w.grab().save(qEnvironmentVariable("SALON_SHOTS") + QStringLiteral("/receipt-status.png"));

        // The next one: no message, the status line names the new file.
        w.button(QStringLiteral("打印"))->click();
        QCOMPARE(c.msg.shown.size(), 1);
        const QString second = NamedFile(w.statusLine()->text());
        QVERIFY2(!second.isEmpty() && second != first, qPrintable(w.statusLine()->text()));
        QVERIFY(QFileInfo::exists(second));
    }
};

SALON_TEST_MAIN(TestReceiptNotice)
#include "tst_receipt_notice.moc"
