// SPDX-License-Identifier: Apache-2.0
// A blocking HTTP(S) GET that keeps the user-interface thread's events flowing while it waits, so the
// window can be moved, repainted and its tray icon answers during a transfer. The body is either
// handed on piece by piece as it arrives (Download) or collected in memory (Get, for small files).
#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QString>

#include <functional>

#include "updater/utils.h"

// A transfer that failed: no connection, an unsuccessful status, a truncated body, a timeout, a body
// over the size limit.
class EHttpError : public EUpdaterError
{
public:
    using EUpdaterError::EUpdaterError;
};

class THttpClient
{
public:
    // Receives the next piece of the body; answering false stops the transfer.
    using TSink = std::function<bool(const char* data, qint64 size)>;

    THttpClient();

    // Start of the body with its announced length (0 when the server announces none), progress
    // with the bytes received so far, end of the transfer. End follows Begin whether or not the
    // transfer then succeeds; neither fires for a failed connection or an unsuccessful status.
    std::function<void(qint64 expected)> OnWorkBegin;
    std::function<void(qint64 count)> OnWork;
    std::function<void()> OnWorkEnd;

    // Milliseconds without any data after which the transfer gives up.
    int Timeout() const { return fTimeout; }
    void SetTimeout(int ms) { fTimeout = ms; }
    // Milliseconds the whole transfer may take, however steadily data comes; 0 for no limit. A server
    // that drips a byte now and then never trips Timeout.
    int Deadline() const { return fDeadline; }
    void SetDeadline(int ms) { fDeadline = ms; }
    // Largest body accepted; 0 for no limit. A larger announced length is refused before any of the
    // body is read, and an unannounced one is cut off as soon as it passes the limit.
    qint64 MaxSize() const { return fMaxSize; }
    void SetMaxSize(qint64 bytes) { fMaxSize = bytes; }

    // Streams the body of an http:// or https:// address into sink; EHttpError on any failure,
    // including a sink that answered false. Only a bounded amount of the body is in memory at any
    // time. Re-entrant calls are refused. Other events are processed while it waits.
    void Download(const QString& url, const TSink& sink);
    // The whole body in memory: for small answers, under MaxSize.
    QByteArray Get(const QString& url);

private:
    QNetworkAccessManager fManager;
    int fTimeout = 30000;
    int fDeadline = 0;
    qint64 fMaxSize = 0;
    bool fBusy = false;
};
