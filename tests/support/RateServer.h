#pragma once
// A loopback HTTP server for the rate download: answers each POST with a fixed reply, a
// redirect or nothing at all, and keeps the bodies it was sent.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

namespace vxtest {

class RateServer : public QTcpServer {
public:
    enum class Mode { Reply, RedirectThenReply, Silent };

    explicit RateServer(Mode aMode = Mode::Reply);
    QString site() const;  // "http://127.0.0.1:port"

    QByteArray Reply;
    QList<QByteArray> Bodies;  // the request bodies, in order
    QList<QByteArray> Paths;

private:
    void serve(QTcpSocket* aSocket);
    Mode mode_;
};

}  // namespace vxtest
