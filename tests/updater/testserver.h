// SPDX-License-Identifier: Apache-2.0
// A small HTTP/1.1 server on 127.0.0.1 for the updater tests. It runs on the test's thread: the
// updater's blocking transfers keep that thread's events flowing, so it answers while they wait.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTcpServer>

#include <map>

struct TRoute
{
    enum class TMode {
        Whole,     // headers and body at once
        Slow,      // the body in four pieces, 150 ms apart (Qt reports progress at most every 100 ms)
        Truncated, // announces the whole length, sends half, closes
        Silent,    // accepts and never answers
        Drip,      // the body one byte at a time, 300 ms apart
        Generated, // `generated` filler bytes, made only as fast as the client takes them
    };
    int status = 200;
    QByteArray body;
    TMode mode = TMode::Whole;
    qint64 generated = 0;
    // Without a Content-Length the body ends where the connection does.
    bool announceLength = true;
};

class TTestHttpServer
{
public:
    TTestHttpServer();
    void Set(const QString& path, TRoute route);
    QString Url(const QString& path) const;
    // The paths requested so far, in order.
    const QStringList& Requests() const { return fRequests; }
    // Body bytes handed to the connections for path so far.
    qint64 Sent(const QString& path) const;
    // A port on 127.0.0.1 where nothing listens.
    static quint16 ClosedPort();

private:
    void Answer(class QTcpSocket* socket, const QString& path);

    QTcpServer fServer;
    std::map<QString, TRoute> fRoutes;
    QStringList fRequests;
    std::map<QString, qint64> fSent;
};
