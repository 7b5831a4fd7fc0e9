#pragma once
// Base of every exception the system raises (EVexadorException, EBtrieveException and
// their kin). It carries the Lithuanian message the user sees; the global handler
// shows message() in the error box. Throw the derived kinds, never this one directly.
#include <QByteArray>
#include <QString>
#include <exception>

namespace vx {

class Error : public std::exception {
public:
    explicit Error(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// A programming error (a broken precondition), raised with the system's assertion text.
class AssertionFailure : public Error {
public:
    using Error::Error;
};

}  // namespace vx
