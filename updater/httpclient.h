// A blocking HTTP(S) GET into memory that keeps the user-interface thread's events flowing while it
// waits, so the window can be moved, repainted and its tray icon answers during a transfer.
#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QString>

#include <functional>

#include "updater/utils.h"

// A transfer that failed: no connection, an unsuccessful status, a truncated body, a timeout.
class EHttpError : public EUpdaterError
{
public:
    using EUpdaterError::EUpdaterError;
};

class THttpClient
{
public:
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
    // Largest body accepted; 0 for no limit.
    qint64 MaxSize() const { return fMaxSize; }
    void SetMaxSize(qint64 bytes) { fMaxSize = bytes; }

    // The body of an http:// or https:// address; EHttpError on any failure. Re-entrant calls are
    // refused. Other events are processed while it waits.
    QByteArray Get(const QString& url);

private:
    QNetworkAccessManager fManager;
    int fTimeout = 30000;
    qint64 fMaxSize = 0;
    bool fBusy = false;
};
