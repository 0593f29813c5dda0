#pragma once
#include <QTextBrowser>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// The light browser of the main window's right panel: it fetches an http(s)
// page and shows it; when the page cannot be had it shows the built-in page
// "连接网络失败!" whose link "刷新试试" fetches the address again. It has no
// context menu, and right-button clicks inside it are swallowed.
class WebPanel : public QTextBrowser
{
    Q_OBJECT
public:
    explicit WebPanel(QWidget *parent = nullptr);

    // Fetches the page; an empty address leaves the panel blank.
    void Navigate(const QUrl &address);
    QUrl Address() const { return m_address; }
    // The page could not be had: the built-in page is shown.
    bool ShowsFallback() const { return m_fallback; }
    // Shows the built-in page for the current address.
    void ShowFallback();

Q_SIGNALS:
    // A fetch ended, with the page or the built-in page.
    void loaded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fetch(const QUrl &url);
    void finished(QNetworkReply *reply);
    void linkClicked(const QUrl &link);

    QNetworkAccessManager *m_network = nullptr;
    QNetworkReply *m_reply = nullptr;
    QUrl m_address;
    QUrl m_page; // the page shown, for its relative links
    bool m_fallback = false;
};
