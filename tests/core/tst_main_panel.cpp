// The main window's right panel: the reminder labels after each poll and
// what their clicks open, the web panel with its built-in page, and the
// About box's web address.
#include "core/AboutInfo.h"
#include "core/Cipher.h"
#include "core/ShopFolder.h"
#include "core/WebPage.h"
#include "core/forms/Entries.h"
#include "core/forms/MainEntries.h"
#include "core/forms/Unit_About.h"
#include "core/forms/Unit_Main.h"
#include "core/forms/WebPanel.h"
#include "support/TestShop.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

namespace {
// Stands in for a real list or report window. It never shows itself, so a click that opens it
// returns at once and leaves one line in the log.
class CountingWindow : public QDialog
{
public:
    CountingWindow(QStringList &log, const QString &id, QWidget *parent) : QDialog(parent), m_log(log), m_id(id) {}
    int exec() override
    {
        // Only a window that was handed a report number has this property. Its log line then reads
        // "TForm_Report 9000", so the test sees which report was asked for as well as which
        // window.
        const QVariant report = property("ReportNo");
        m_log.append(report.isValid() ? m_id + QLatin1Char(' ') + report.toString() : m_id);
        return Rejected;
    }

private:
    // A reference to the test's own list, which therefore has to outlive the window.
    QStringList &m_log;
    QString m_id;
};

void registerLogged(const QString &id, QStringList &log)
{
    // The factory copies the id but refers to the log, so the entry may be run only while the
    // caller's list still exists.
    Entries::add({id, QString(), false, [&log, id](QWidget *parent) { return new CountingWindow(log, id, parent); }});
}

QLabel *reminder(const TForm_Main &main, int switchNo)
{
    // Labels are found by object name, so switch 9 is "Reminder_TX9". The result is null if no
    // label has that name.
    return main.findChild<QLabel *>(QStringLiteral("Reminder_TX%1").arg(switchNo));
}

// Answers every request with one HTML page.
class PageServer : public QTcpServer
{
public:
    // Read when a request arrives, so a test can change the page between two loads.
    QByteArray page;
    PageServer()
    {
        // No port is given, so the system picks a free one and url() has to ask for it.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the loop takes them until
            // none is left.
            while (QTcpSocket *socket = nextPendingConnection()) {
                // With the socket as context object, the connection ends together with the socket.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    // The length counts bytes, not characters. The page is held as UTF-8 bytes, so
                    // size() is right for Chinese text too.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                                  QByteArray::number(page.size()) + "\r\nConnection: close\r\n\r\n" + page);
                    // Closing waits until the written bytes have been sent, so the reply is not
                    // cut short.
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/home").arg(serverPort())); }
};

bool navigate(WebPanel &panel, const QUrl &url)
{
    // The spy is attached before the load starts. The result is false if loaded does not arrive
    // within five seconds, so callers wrap the call in QVERIFY.
    QSignalSpy loaded(&panel, &WebPanel::loaded);
    panel.Navigate(url);
    return loaded.wait(5000);
}
} // namespace

class TestMainPanel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void labelsFollowEachPoll()
    {
        TestShop shop;
        // The clock stands on the day of the memo inserted below, so the test does not depend on
        // the real date.
        FixedClock clock(QStringLiteral("2024-03-15 10:00:00"));
        shop.dm.CurUser = QStringLiteral("cashier");
        shop.dm.RemindSwitch.fill(1);
        shop.exec(QStringLiteral("INSERT INTO YG_BWL (BUSER, TX, TXDATE) VALUES ('cashier', 1, '2024-03-15 00:00:00')"));
        // Two card items with nothing left, which account for the (2) expected on label 7.
        shop.exec(QStringLiteral("INSERT INTO BASE_KH_JC (BM, JCXM, YC) VALUES ('K1', 'F1', 0), ('K2', 'F1', 0)"));
        shop.dm.SetSysParam(QStringLiteral("TX_KYC"), QStringLiteral("1"));
        TForm_Main main;
        // Polling must wait for a login. ApplyLogin is what starts it.
        QVERIFY(!main.ReminderPollRunning());
        main.ApplyLogin({1, {}});
        QVERIFY(main.ReminderPollRunning());

        // Polling by hand spares the test from waiting for the timer.
        main.PollReminders();
        QCOMPARE(reminder(main, 9)->text(), QStringLiteral("备忘记事提醒(1)"));
        QCOMPARE(reminder(main, 7)->text(), QStringLiteral("会员卡余次不足提醒(2)"));
        QVERIFY(reminder(main, 9)->property("blinking").toBool());
        // A reminder that is switched on but has nothing to report keeps its plain caption,
        // without "(0)" and without blinking.
        QCOMPARE(reminder(main, 1)->text(), QStringLiteral("顾客预约提醒"));
        QVERIFY(!reminder(main, 1)->property("blinking").toBool());

        // Counts that drop to 0, and a reminder switched off, go idle at the next poll.
        shop.exec(QStringLiteral("DELETE FROM YG_BWL"));
        // The list counts from 0 and the labels from 1, so index 6 is label 7. Its two card items
        // are still in the table, so only the switch can silence it, while label 9 goes idle
        // because its memo is gone.
        shop.dm.RemindSwitch[6] = 0;
        main.PollReminders();
        for (int switchNo : {9, 7}) {
            QVERIFY(!reminder(main, switchNo)->property("blinking").toBool());
            QVERIFY(!reminder(main, switchNo)->text().contains(QLatin1Char('(')));
        }
    }

    void labelClicksOpenTheirLists_data()
    {
        QTest::addColumn<int>("switchNo");
        QTest::addColumn<QStringList>("rights"); // the cashier's right list
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("memos need no right") << 9 << QStringList{} << QStringList{"TForm_BWL"} << QStringList{};
        QTest::newRow("employee birthdays need no right")
            << 11 << QStringList{} << QStringList{"TForm_YGBIR_TX"} << QStringList{};
        QTest::newRow("debts with the right") << 4 << QStringList{"会员服务", "会员欠款提醒"}
                                              << QStringList{"TForm_QK_TX"} << QStringList{};
        // Holding the menu's right does not include the right of the item below it, so the click
        // gives the message and opens nothing.
        QTest::newRow("debts without the right")
            << 4 << QStringList{"会员服务"} << QStringList{} << QStringList{"您无此权限。"};
        QTest::newRow("follow-ups run their menu item")
            << 5 << QStringList{"会员服务", "顾客回访管理"} << QStringList{"TForm_HF_TX"} << QStringList{};
        QTest::newRow("points report") << 10 << QStringList{"会员服务", "会员积分提醒"}
                                       << QStringList{"TForm_Report 9000"} << QStringList{};
    }
    void labelClicksOpenTheirLists()
    {
        QFETCH(int, switchNo);
        QFETCH(QStringList, rights);
        QFETCH(QStringList, opened);
        QFETCH(QStringList, messages);
        TestShop shop;
        ScriptedMsg msg;
        QStringList log;
        // All five windows are registered for each row, so a label that opens the wrong one shows
        // up in the log as well.
        for (const char *id : {"TForm_BWL", "TForm_YGBIR_TX", "TForm_QK_TX", "TForm_HF_TX", "TForm_Report"})
            registerLogged(QString::fromLatin1(id), log);
        TForm_Main main;
        main.show();
        main.ApplyLogin({2, rights});
        // A real mouse event goes through the label's own click handling instead of calling the
        // command directly.
        QTest::mouseClick(reminder(main, switchNo), Qt::LeftButton);
        QCOMPARE(log, opened);
        QCOMPARE(msg.texts(), messages);
    }

    void webAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("url");
        // The suffix is appended to the deciphered address as it stands: "id=" and "77" give
        // "id=77".
        QTest::newRow("address and suffix") << "http://salon.example.cn/news.asp?id=" << "77"
                                            << "http://salon.example.cn/news.asp?id=77";
        QTest::newRow("https") << "https://salon.example.cn/" << "" << "https://salon.example.cn/";
        // A suffix alone makes no address. This row and the two below expect an empty URL, as an
        // address needs http or https and a host.
        QTest::newRow("nothing configured") << "" << "77" << "";
        QTest::newRow("a local file") << "file:///etc/passwd" << "" << "";
        QTest::newRow("no host") << "http://" << "" << "";
    }
    void webAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, suffix);
        QFETCH(QString, url);
        QCOMPARE(WebPage::Address(Cipher::encipher(address), suffix).toString(), url);
    }

    void webPanelFallsBackAndRetries()
    {
        PageServer server;
        // The address is taken while the server is listening, since it contains the port. The same
        // address is used for all three loads.
        const QUrl address = server.url();
        WebPanel panel;
        panel.resize(220, 200);

        // Nothing listens: the built-in page, whose link is the address.
        const quint16 port = server.serverPort();
        // The port was read before this call because a closed server reports port 0. The server
        // listens on the same port again later, so the link still fits.
        server.close();
        QVERIFY(navigate(panel, address));
        QVERIFY(panel.ShowsFallback());
        QCOMPARE(panel.toPlainText().trimmed(), QStringLiteral("连接网络失败!\n刷新试试"));
        // The address appears in the page in its encoded form with HTML escaping, so the
        // comparison applies both.
        QVERIFY(panel.toHtml().contains(address.toString(QUrl::FullyEncoded).toHtmlEscaped()));

        // The link loads the address again, now with the site up.
        QVERIFY(server.listen(QHostAddress::LocalHost, port));
        server.page = "<html><head><title>店内公告</title></head><body>本周六会员日</body></html>";
        QSignalSpy loaded(&panel, &WebPanel::loaded);
        // Emitting the signal takes the path of a click on the link. Calling navigate() here would
        // go round the handler under test.
        Q_EMIT panel.anchorClicked(address);
        QVERIFY(loaded.wait(5000));
        QVERIFY(!panel.ShowsFallback());
        QCOMPARE(panel.toPlainText().trimmed(), QStringLiteral("本周六会员日"));

        // A page that calls itself an error page is replaced as well.
        server.page = "<html><head><title>无法显示该网页</title></head><body>error</body></html>";
        // The server still answers with status 200, so the panel has to judge this page by its
        // content and not by a failed request.
        QVERIFY(navigate(panel, address));
        QVERIFY(panel.ShowsFallback());
    }

    void aboutOpensOnlyWebAddresses_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("opened");
        QTest::newRow("host name") << "www.salon.example.cn" << "http://www.salon.example.cn";
        QTest::newRow("https") << "https://salon.example.cn/about" << "https://salon.example.cn/about";
        QTest::newRow("a program") << "C:\\Windows\\calc.exe" << "";
        QTest::newRow("a local file") << "file:///etc/passwd" << "";
        QTest::newRow("not configured") << "" << "";
    }
    void aboutOpensOnlyWebAddresses()
    {
        QFETCH(QString, stored);
        QFETCH(QString, opened);
        TestShop shop;
        // The setting is written before the form is built. For the empty row nothing is written,
        // which leaves the entry missing.
        if (!stored.isEmpty()) WriteIni(QStringLiteral("SYSTEM"), QStringLiteral("D4"), Cipher::encipher(stored));
        TForm_About about;
        QStringList urls;
        // Replacing the opener keeps the desktop's browser out of the test and records what would
        // have been opened.
        about.OpenUrl = [&urls](const QUrl &url) { urls.append(url.toString()); };
        auto *web = about.findChild<QLabel *>(QStringLiteral("Lbl_D4"));
        // A stored text that is no web address must not become a link at all, so there is nothing
        // to click.
        QCOMPARE(web->text().contains(QStringLiteral("<a ")), !opened.isEmpty());
        if (!opened.isEmpty()) Q_EMIT web->linkActivated(opened);
        QCOMPARE(urls, opened.isEmpty() ? QStringList{} : QStringList{opened});
        // The notice belongs to a missing setting. For a refused address the test asks only that
        // no link is offered.
        if (stored.isEmpty()) QCOMPARE(web->text(), AboutInfo::NotSetText);
    }
};

SALON_TEST_MAIN(TestMainPanel)
#include "tst_main_panel.moc"
