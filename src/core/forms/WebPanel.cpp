/*
 * Fetches web pages over the network and shows them as rich text, one fetch at a time. Navigate
 * and clicked links go through fetch, whose reply ends in finished; that shows the page or the
 * built-in one and emits loaded. m_reply marks the fetch that still counts, and m_fallback decides
 * what a click on a link does.
 */
#include "core/forms/WebPanel.h"

#include "core/WebPage.h"

#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>

namespace {
constexpr int TransferTimeoutMs = 15000;
constexpr qint64 MaxPageBytes = 4 * 1024 * 1024;

bool isWeb(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}
} // namespace

WebPanel::WebPanel(QWidget *parent) : QTextBrowser(parent), m_network(new QNetworkAccessManager(this))
{
    setObjectName(QStringLiteral("WebPanel"));
    // Links must not be opened by the text browser itself; they arrive in linkClicked through
    // anchorClicked.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setContextMenuPolicy(Qt::NoContextMenu);
    viewport()->setContextMenuPolicy(Qt::NoContextMenu);
    viewport()->installEventFilter(this);
    connect(this, &QTextBrowser::anchorClicked, this, &WebPanel::linkClicked);
}

void WebPanel::Navigate(const QUrl &address)
{
    m_address = address;
    m_fallback = false;
    clear();
    if (address.isEmpty()) return;
    fetch(address);
}

void WebPanel::ShowFallback()
{
    if (m_reply) {
        // Disconnected before the abort, because abort() emits finished at once and would re-enter
        // finished(). That handler no longer deletes the reply then, so it is done here.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    m_fallback = true;
    // Loaded from memory, never navigated to.
    setHtml(WebPage::FallbackPage(m_address));
}

void WebPanel::fetch(const QUrl &url)
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    if (!isWeb(url)) {
        ShowFallback();
        Q_EMIT loaded();
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(TransferTimeoutMs);
    m_reply = m_network->get(request);
    QNetworkReply *reply = m_reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finished(reply); });
}

void WebPanel::finished(QNetworkReply *reply)
{
    reply->deleteLater();
    // A reply that has been replaced must not overwrite the newer page.
    if (reply != m_reply) return;
    m_reply = nullptr;

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status >= 400) {
        ShowFallback();
        Q_EMIT loaded();
        return;
    }
    // At most 4 MiB are shown; the rest of a longer page is dropped.
    const QByteArray body = reply->read(MaxPageBytes);
    QStringDecoder decoder = QStringDecoder::decoderForHtml(body);
    // Text without a usable charset declaration is read as UTF-8.
    if (!decoder.isValid()) decoder = QStringDecoder(QStringDecoder::Utf8);
    const QString page = decoder.decode(body);
    m_fallback = false;
    m_page = reply->url();
    setHtml(page);
    // A page that reports itself as an error page is replaced as well.
    if (WebPage::IsFailureTitle(documentTitle())) ShowFallback();
    Q_EMIT loaded();
}

void WebPanel::linkClicked(const QUrl &link)
{
    if (m_fallback) {
        // The built-in page's one link loads the address again.
        fetch(m_address);
        return;
    }
    const QUrl target = m_page.resolved(link);
    // Links to other schemes or without a host are ignored, and the page stays.
    if (isWeb(target)) fetch(target);
}

bool WebPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick ||
         event->type() == QEvent::MouseButtonRelease)) {
        // Returning true ends the event here, so the browser does not see it.
        if (static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) return true;
    }
    return QTextBrowser::eventFilter(watched, event);
}
