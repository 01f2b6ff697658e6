#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

// A small HTTP server on 127.0.0.1 for network tests. Each path answers as the test says: a
// whole body at once, a body held back and let out piece by piece with release(), a server
// that accepts and never answers, an error status, a redirect.
class LocalHttpServer : public QObject
{
    Q_OBJECT
public:
    struct Answer
    {
        int status = 200;
        QByteArray reason = "OK";
        QByteArray contentType = "application/octet-stream";
        QByteArray body;
        bool sendLength = true; // a Content-Length header (else the end of the body closes)
        qint64 declaredLength = -1; // Content-Length to claim; -1: the body's own
        QList<QPair<QByteArray, QByteArray>> headers;
        bool silent = false; // accepts the connection and never answers
        qint64 sentAtOnce = -1; // body bytes sent with the headers; -1: all of it
    };

    LocalHttpServer();
    ~LocalHttpServer() override;

    QString url(const QString &path) const;
    void serve(const QString &path, const Answer &answer);
    // Lets up to `bytes` more of each waiting body out; a body let out whole ends its answer.
    void release(qint64 bytes);

    // Paths are counted without their query.
    int requests(const QString &path) const { return m_requests.value(path); }
    struct Request
    {
        QByteArray method;
        QByteArray query;
        QByteArray body;
    };
    Request lastRequest(const QString &path) const { return m_last.value(path); }
    // Connections that the other side closed before their answer was whole.
    int abandoned() const { return m_abandoned; }

private:
    struct Connection
    {
        QPointer<QTcpSocket> socket;
        QByteArray request;
        Answer answer;
        qint64 sent = -1; // body bytes sent; -1 before the headers
        bool done = false;
    };

    void onNewConnection();
    void onReadable(Connection *connection);
    void sendBody(Connection &connection, qint64 upTo);

    QTcpServer m_server;
    QHash<QString, Answer> m_answers;
    QHash<QString, int> m_requests;
    QHash<QString, Request> m_last;
    QList<Connection *> m_connections;
    int m_abandoned = 0;
};
