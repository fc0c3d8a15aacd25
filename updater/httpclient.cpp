#include "updater/httpclient.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>

namespace {

// The address as the log may show it.
std::string Shown(const QString& url)
{
    return WithoutUserInfo(url.toStdString());
}

// Qt's own error texts may quote the address with its password: they are shown without it.
std::string ShownError(QString text, const QString& url, const QUrl& address)
{
    const QString shown = QString::fromStdString(Shown(url));
    for (const QString& form :
         {url, address.toString(), address.toString(QUrl::FullyEncoded), address.toDisplayString()})
        if (!form.isEmpty())
            text.replace(form, shown);
    // Whatever quoting Qt chose, the secret itself stays out.
    for (const QString& secret : {address.password(QUrl::FullyDecoded), address.password(QUrl::FullyEncoded)})
        if (!secret.isEmpty())
            text.replace(secret, "***");
    return text.toStdString();
}

} // namespace

THttpClient::THttpClient()
{
    fManager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

QByteArray THttpClient::Get(const QString& url)
{
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    const std::string where = Shown(url);
    // Only the web: a configured file: or other address must not read local files in its place.
    if (!address.isValid() || (scheme != "http" && scheme != "https") || address.host().isEmpty())
        throw EHttpError("Not an http:// or https:// address: " + where);
    if (fBusy)
        throw EHttpError("A transfer is already running");
    fBusy = true;
    struct TBusy
    {
        bool& flag;
        ~TBusy() { flag = false; }
    } busy{fBusy};

    QNetworkRequest request(address);
    request.setTransferTimeout(fTimeout);
    std::unique_ptr<QNetworkReply> reply(fManager.get(request));

    bool begun = false;
    bool tooLarge = false;
    qint64 expected = 0;
    QEventLoop loop;
    auto begin = [&] {
        if (begun || reply->error() != QNetworkReply::NoError)
            return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status < 200 || status >= 300)
            return;
        begun = true;
        expected = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (OnWorkBegin)
            OnWorkBegin(expected);
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, begin);
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64) {
        if (fMaxSize > 0 && received > fMaxSize) {
            tooLarge = true;
            reply->abort();
            return;
        }
        begin();
        if (begun && OnWork)
            OnWork(received);
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    QObject::disconnect(reply.get(), nullptr, &loop, nullptr);

    // The application may be quitting: a quit ends every running event loop, this one too.
    if (!reply->isFinished()) {
        reply->abort();
        if (begun && OnWorkEnd)
            OnWorkEnd();
        throw EHttpError("The transfer was cancelled");
    }
    begin();
    if (begun && OnWorkEnd)
        OnWorkEnd();

    if (tooLarge)
        throw EHttpError("The answer from " + where + " is larger than " + std::to_string(fMaxSize) +
                         " bytes");
    if (reply->error() == QNetworkReply::OperationCanceledError)
        throw EHttpError("The server at " + where + " did not answer within " +
                         std::to_string(fTimeout / 1000) + " s");
    if (reply->error() != QNetworkReply::NoError)
        throw EHttpError(ShownError(reply->errorString(), url, address));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status >= 300)
        throw EHttpError("HTTP status " + std::to_string(status) + " from " + where);
    QByteArray body = reply->readAll();
    // A body cut short ends in a clean close on some servers; the announced length tells. Compressed
    // bodies arrive unpacked, so their length cannot be checked this way.
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    const bool plain = encoding.isEmpty() || encoding == "identity";
    if (plain && reply->hasRawHeader("Content-Length") && body.size() != expected)
        throw EHttpError("Incomplete transfer from " + where + ": " + std::to_string(body.size()) + " of " +
                         std::to_string(expected) + " bytes");
    return body;
}
