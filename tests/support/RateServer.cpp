/*
 * Gathers the bytes of a connection until a whole request is there, keeps its path, headers and
 * body, calls OnBody and then answers as the mode asks. All of it runs from Qt signals, so the
 * server's thread must run an event loop while a client waits. The reply fields are read when the
 * answer is made, so they can be set after construction.
 */
#include "support/RateServer.h"

#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace vxtest {

RateServer::RateServer(Mode aMode) : mode_(aMode)
{
    // Port 0 lets the system pick a free port, which site() then reports.
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
                buffer->append(s->readAll());
                const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
                if (headerEnd < 0)
                    return;
                const QByteArray head = buffer->left(headerEnd).toLower();
                const qsizetype at = head.indexOf("content-length:");
                const int length =
                    at < 0 ? 0 : head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toInt();
                // The 4 is the length of the blank line's "\r\n\r\n". A body may come in several
                // pieces, so nothing is kept until it is complete.
                if (buffer->size() < headerEnd + 4 + length)
                    return;
                Paths.append(buffer->left(buffer->indexOf("\r\n")).split(' ').value(1));
                QMap<QByteArray, QByteArray> headers;
                // The first line is the request line. Splitting at '\n' leaves a '\r' on each
                // value, which trimmed() removes.
                for (const QByteArray& line : buffer->left(headerEnd).split('\n').mid(1)) {
                    const qsizetype colon = line.indexOf(':');
                    if (colon > 0)
                        headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
                }
                Headers.append(headers);
                Bodies.append(buffer->mid(headerEnd + 4, length));
                // Runs before serve(), so a change it makes to Reply still applies to this
                // request.
                if (OnBody)
                    OnBody();
                buffer->clear();
                serve(s);
            });
        }
    });
}

QString RateServer::site() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }

void RateServer::serve(QTcpSocket* aSocket)
{
    if (mode_ == Mode::Silent)
        return;
    // The path is already kept by now, so size 1 means the server's first request; later ones get
    // the normal reply.
    if (mode_ == Mode::RedirectThenReply && Paths.size() == 1) {
        aSocket->write("HTTP/1.1 307 Temporary Redirect\r\nLocation: /moved\r\nContent-Length: 0\r\n"
                       "Connection: close\r\n\r\n");
        aSocket->disconnectFromHost();
        return;
    }
    if (mode_ == Mode::Unsized) {
        aSocket->write("HTTP/1.1 " + Status + "\r\nContent-Type: " + ContentType + "\r\nConnection: close\r\n\r\n" +
                       Reply);
        aSocket->disconnectFromHost();
        return;
    }
    const QByteArray head = "HTTP/1.1 " + Status + "\r\nContent-Type: " + ContentType + "\r\nContent-Length: " +
                            QByteArray::number(Reply.size()) + "\r\nConnection: close\r\n\r\n";
    if (mode_ == Mode::Trickle) {
        aSocket->write(head);
        // The socket owns the timer, so the ticking ends with the connection.
        auto* timer = new QTimer(aSocket);
        auto sent = std::make_shared<qsizetype>(0);
        connect(timer, &QTimer::timeout, aSocket, [this, aSocket, timer, sent] {
            // A reply of 3 bytes takes three ticks, and the fourth closes the connection.
            if (*sent >= Reply.size()) {
                timer->stop();
                aSocket->disconnectFromHost();
                return;
            }
            aSocket->write(Reply.mid((*sent)++, 1));
        });
        timer->start(TrickleMs);
        return;
    }
    aSocket->write(head + Reply);
    aSocket->disconnectFromHost();
}

}  // namespace vxtest
