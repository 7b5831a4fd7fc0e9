#pragma once
// A loopback HTTP server for the web-service clients (the rate download, the debt-reporting
// service): answers each POST with a fixed reply, a redirect, the reply one byte at a time,
// the reply without its length, or nothing at all, and keeps the bodies and headers it was
// sent.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QTcpServer>
#include <functional>

class QTcpSocket;

namespace vxtest {

class RateServer : public QTcpServer {
public:
    enum class Mode {
        Reply,              // the reply with its length
        RedirectThenReply,  // a redirect to "/moved" first
        Silent,             // reads the request, never answers
        Trickle,            // the reply's length, then one byte every TrickleMs
        Unsized,            // the reply without a length, ended by closing the connection
    };

    explicit RateServer(Mode aMode = Mode::Reply);
    QString site() const;  // "http://127.0.0.1:port"

    QByteArray Reply;
    QByteArray Status = "200 OK";            // the reply's status line after "HTTP/1.1 "
    QByteArray ContentType = "text/html";
    QList<QByteArray> Bodies;  // the request bodies, in order
    QList<QByteArray> Paths;
    QList<QMap<QByteArray, QByteArray>> Headers;  // each request's headers, names in lower case
    std::function<void()> OnBody;  // called once each body is kept, so a test acts on its arrival, not on a clock
    int TrickleMs = 20;

private:
    void serve(QTcpSocket* aSocket);
    Mode mode_;
};

}  // namespace vxtest
