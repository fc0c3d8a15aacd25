// SPDX-License-Identifier: Apache-2.0
#include "updater/httpclient.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

// Qt stops reading from the socket while this much of the body waits unread, so memory stays bounded
// whatever the server sends.
constexpr qint64 kReadBufferSize = 256 * 1024;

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

void THttpClient::Download(const QString& url, const TSink& sink)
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
    reply->setReadBufferSize(kReadBufferSize);

    bool begun = false;
    bool tooLarge = false;
    bool announcedTooLarge = false;
    bool overDeadline = false;
    bool refused = false; // by the sink
    qint64 expected = 0;
    qint64 received = 0;
    QEventLoop loop;
    auto begin = [&] {
        if (begun || reply->error() != QNetworkReply::NoError)
            return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status < 200 || status >= 300)
            return;
        expected = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (fMaxSize > 0 && expected > fMaxSize) {
            tooLarge = announcedTooLarge = true;
            reply->abort();
            return;
        }
        begun = true;
        if (OnWorkBegin)
            OnWorkBegin(expected);
    };
    // Hands on what has arrived. Only a successful answer's body goes to the sink, never an error page.
    auto drain = [&] {
        begin();
        if (!begun || tooLarge || refused)
            return;
        while (reply->bytesAvailable() > 0) {
            const QByteArray piece = reply->read(kReadBufferSize);
            if (piece.isEmpty())
                break;
            if (fMaxSize > 0 && received + piece.size() > fMaxSize) {
                tooLarge = true;
                reply->abort();
                return;
            }
            received += piece.size();
            if (!sink(piece.constData(), piece.size())) {
                refused = true;
                reply->abort();
                return;
            }
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, begin);
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, drain);
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop, [&](qint64 count, qint64) {
        begin();
        if (begun && !tooLarge && OnWork)
            OnWork(count);
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        overDeadline = true;
        reply->abort();
    });
    if (fDeadline > 0)
        deadline.start(fDeadline);
    if (!reply->isFinished())
        loop.exec();
    deadline.stop();
    QObject::disconnect(reply.get(), nullptr, &loop, nullptr);

    // The application may be quitting: a quit ends every running event loop, this one too.
    if (!reply->isFinished()) {
        reply->abort();
        if (begun && OnWorkEnd)
            OnWorkEnd();
        throw EHttpError("The transfer was cancelled");
    }
    drain();
    if (begun && OnWorkEnd)
        OnWorkEnd();

    if (announcedTooLarge)
        throw EHttpError("The answer from " + where + " announces " + std::to_string(expected) +
                         " bytes, more than the limit of " + std::to_string(fMaxSize));
    if (tooLarge)
        throw EHttpError("The answer from " + where + " is larger than " + std::to_string(fMaxSize) +
                         " bytes");
    if (overDeadline)
        throw EHttpError("The transfer from " + where + " did not end within " +
                         QString::number(fDeadline / 1000.0).toStdString() + " s");
    if (refused)
        throw EHttpError("The transfer from " + where + " was stopped by its receiver");
    if (reply->error() == QNetworkReply::OperationCanceledError)
        throw EHttpError("The server at " + where + " did not answer within " +
                         std::to_string(fTimeout / 1000) + " s");
    if (reply->error() != QNetworkReply::NoError)
        throw EHttpError(ShownError(reply->errorString(), url, address));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status >= 300)
        throw EHttpError("HTTP status " + std::to_string(status) + " from " + where);
    // A body cut short ends in a clean close on some servers; the announced length tells. Compressed
    // bodies arrive unpacked, so their length cannot be checked this way.
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    const bool plain = encoding.isEmpty() || encoding == "identity";
    if (plain && reply->hasRawHeader("Content-Length") && received != expected)
        throw EHttpError("Incomplete transfer from " + where + ": " + std::to_string(received) + " of " +
                         std::to_string(expected) + " bytes");
}

QByteArray THttpClient::Get(const QString& url)
{
    QByteArray body;
    Download(url, [&body](const char* data, qint64 size) {
        body.append(data, size);
        return true;
    });
    return body;
}
