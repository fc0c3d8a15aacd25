// SPDX-License-Identifier: Apache-2.0
#include "testserver.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <stdexcept>

namespace {
constexpr int kPieces = 4;
// A generated body is topped up while less than this waits in the socket, so the server holds little
// and sends only what the client reads.
constexpr qint64 kQueued = 256 * 1024;
constexpr qint64 kChunk = 64 * 1024;
} // namespace

TTestHttpServer::TTestHttpServer()
{
    if (!fServer.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("test server cannot listen");
    QObject::connect(&fServer, &QTcpServer::newConnection, &fServer, [this] {
        while (QTcpSocket* socket = fServer.nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                if (!buffer->contains("\r\n\r\n") || socket->property("answered").toBool())
                    return;
                socket->setProperty("answered", true);
                const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
                Answer(socket, requestLine.size() > 1 ? QString::fromLatin1(requestLine[1]) : QString());
            });
        }
    });
}

void TTestHttpServer::Set(const QString& path, TRoute route)
{
    fRoutes[path] = std::move(route);
}

QString TTestHttpServer::Url(const QString& path) const
{
    return QString("http://127.0.0.1:%1%2").arg(fServer.serverPort()).arg(path);
}

qint64 TTestHttpServer::Sent(const QString& path) const
{
    const auto it = fSent.find(path);
    return it == fSent.end() ? 0 : it->second;
}

quint16 TTestHttpServer::ClosedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void TTestHttpServer::Answer(QTcpSocket* socket, const QString& path)
{
    fRequests << path;
    const auto it = fRoutes.find(path);
    const TRoute route = it != fRoutes.end() ? it->second : TRoute{404, "not found", TRoute::TMode::Whole};
    if (route.mode == TRoute::TMode::Silent)
        return;
    const qint64 length = route.mode == TRoute::TMode::Generated ? route.generated : route.body.size();
    QByteArray head = QString("HTTP/1.1 %1 %2\r\nContent-Type: application/octet-stream\r\n")
                          .arg(route.status)
                          .arg(route.status == 200 ? "OK" : "Error")
                          .toLatin1();
    if (route.announceLength)
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    qint64& sent = fSent[path];
    switch (route.mode) {
    case TRoute::TMode::Whole:
        sent += route.body.size();
        socket->write(route.body);
        socket->disconnectFromHost();
        break;
    case TRoute::TMode::Truncated:
        socket->write(route.body.left(route.body.size() / 2));
        socket->flush();
        socket->disconnectFromHost();
        break;
    case TRoute::TMode::Slow: {
        const qsizetype piece = (route.body.size() + kPieces - 1) / kPieces;
        QPointer<QTcpSocket> guard(socket);
        for (int i = 0; i < kPieces; ++i) {
            QTimer::singleShot(150 * (i + 1), socket, [guard, body = route.body, i, piece] {
                if (!guard)
                    return;
                guard->write(body.mid(i * piece, piece));
                guard->flush();
                if (i == kPieces - 1)
                    guard->disconnectFromHost();
            });
        }
        break;
    }
    case TRoute::TMode::Silent:
        break;
    case TRoute::TMode::Drip: {
        auto* timer = new QTimer(socket);
        auto at = std::make_shared<qsizetype>(0);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, at, body = route.body, &sent] {
            if (*at >= body.size()) {
                timer->stop();
                socket->disconnectFromHost();
                return;
            }
            socket->write(body.mid((*at)++, 1));
            ++sent;
        });
        timer->start(300);
        break;
    }
    case TRoute::TMode::Generated: {
        auto left = std::make_shared<qint64>(length);
        auto topUp = [socket, left, &sent] {
            while (*left > 0 && socket->state() == QAbstractSocket::ConnectedState &&
                   socket->bytesToWrite() < kQueued) {
                const qint64 n = std::min(*left, kChunk);
                socket->write(QByteArray(n, 'x'));
                *left -= n;
                sent += n;
            }
            if (*left == 0 && socket->bytesToWrite() == 0)
                socket->disconnectFromHost();
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, topUp);
        topUp();
        break;
    }
    }
}
