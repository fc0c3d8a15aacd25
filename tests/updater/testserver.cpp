#include "testserver.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <stdexcept>

namespace {
constexpr int kPieces = 4;
}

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
    const QByteArray head = QString("HTTP/1.1 %1 %2\r\nContent-Type: application/octet-stream\r\n"
                                    "Content-Length: %3\r\nConnection: close\r\n\r\n")
                                .arg(route.status)
                                .arg(route.status == 200 ? "OK" : "Error")
                                .arg(route.body.size())
                                .toLatin1();
    socket->write(head);
    switch (route.mode) {
    case TRoute::TMode::Whole:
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
    }
}
