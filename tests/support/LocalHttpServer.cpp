/*
 * Answers HTTP requests on the loopback address from a table of prepared answers keyed by path. A
 * connection collects bytes until its request is complete and gets one answer, which ends at once
 * or waits while release() lets the body out. In a Connection, sent tells whether the request has
 * been handled and done whether the exchange is over.
 */
#include "LocalHttpServer.h"

#include <QHostAddress>
#include <QTcpSocket>

LocalHttpServer::LocalHttpServer()
{
    // Port 0 has the system pick a free port, which url() reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::onNewConnection);
}

LocalHttpServer::~LocalHttpServer()
{
    for (Connection *connection : std::as_const(m_connections)) {
        if (connection->socket) {
            // abort() can make the socket emit disconnected; cutting the signals first keeps the
            // handler from running during teardown and counting an abandoned answer.
            connection->socket->disconnect(this);
            connection->socket->abort();
        }
        delete connection;
    }
}

QString LocalHttpServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
}

void LocalHttpServer::serve(const QString &path, const Answer &answer)
{
    m_answers.insert(path, answer);
}

void LocalHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        auto *connection = new Connection;
        connection->socket = socket;
        m_connections.append(connection);
        connect(socket, &QTcpSocket::readyRead, this,
                [this, connection] { onReadable(connection); });
        // sendBody() sets done before it closes a finished answer, so only a close that comes
        // earlier counts as abandoned.
        connect(socket, &QTcpSocket::disconnected, this, [this, connection] {
            if (!connection->done)
                ++m_abandoned;
            connection->done = true;
        });
    }
}

void LocalHttpServer::onReadable(Connection *connection)
{
    // A request can arrive in several pieces, so they are gathered here. Once sent has left -1 the
    // request has been handled and further bytes change nothing.
    connection->request += connection->socket->readAll();
    const qsizetype headEnd = connection->request.indexOf("\r\n\r\n");
    if (connection->sent >= 0 || headEnd < 0)
        return;
    // A body (POST) is waited for as long as its Content-Length says.
    qint64 bodyLength = 0;
    for (const QByteArray &line : connection->request.left(headEnd).split('\n')) {
        const QByteArray header = line.trimmed();
        if (header.toLower().startsWith("content-length:"))
            bodyLength = header.mid(15).trimmed().toLongLong();
    }
    // With the blank line found at 80 and a Content-Length of 5, 89 bytes are needed: 80, the 4 of
    // the separator and 5.
    if (connection->request.size() < headEnd + 4 + bodyLength)
        return;
    const QList<QByteArray> words =
        connection->request.left(connection->request.indexOf("\r\n")).split(' ');
    const QByteArray target = words.size() > 1 ? words[1] : QByteArray();
    const qsizetype question = target.indexOf('?');
    const QString path = QString::fromLatin1(question < 0 ? target : target.left(question));
    ++m_requests[path];
    m_last[path] = Request {words.value(0), question < 0 ? QByteArray() : target.mid(question + 1),
                            connection->request.mid(headEnd + 4, bodyLength)};
    Answer answer = m_answers.value(path);
    if (!m_answers.contains(path)) {
        answer.status = 404;
        answer.reason = "Not Found";
        answer.contentType = "text/html";
        answer.body = "<html><body>Not here</body></html>";
    }
    connection->answer = answer;
    if (answer.silent) {
        // Marks the request as handled, so more bytes on this connection do not count it again.
        connection->sent = 0;
        return;
    }
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + answer.reason + "\r\n";
    head += "Content-Type: " + answer.contentType + "\r\n";
    if (answer.sendLength) {
        const qint64 length =
            answer.declaredLength >= 0 ? answer.declaredLength : answer.body.size();
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    }
    for (const auto &[name, value] : answer.headers)
        head += name + ": " + value + "\r\n";
    head += "Connection: close\r\n\r\n";
    connection->socket->write(head);
    connection->sent = 0;
    sendBody(*connection, answer.sentAtOnce < 0 ? answer.body.size() : answer.sentAtOnce);
}

void LocalHttpServer::sendBody(Connection &connection, qint64 upTo)
{
    if (!connection.socket || connection.done)
        return;
    const QByteArray &body = connection.answer.body;
    upTo = std::min<qint64>(upTo, body.size());
    if (upTo > connection.sent) {
        connection.socket->write(body.mid(connection.sent, upTo - connection.sent));
        connection.sent = upTo;
    }
    // A negative sentAtOnce means nothing is held back. disconnectFromHost() still writes out what
    // is queued before it closes.
    if (connection.sent == body.size() && connection.answer.sentAtOnce < 0) {
        connection.done = true;
        connection.socket->disconnectFromHost();
    }
}

// For a body of 100 with 30 sent at once, release(50) brings sent to 80 and the connection stays
// open. Another release(50) aims at 130, so the hold is lifted, and sendBody() cuts the target to
// 100 and closes.
void LocalHttpServer::release(qint64 bytes)
{
    for (Connection *connection : std::as_const(m_connections)) {
        if (connection->done || connection->sent < 0 || connection->answer.silent)
            continue;
        const qint64 target = connection->sent + bytes;
        if (target >= connection->answer.body.size())
            connection->answer.sentAtOnce = -1; // the rest goes and the answer ends
        sendBody(*connection, target);
    }
}
