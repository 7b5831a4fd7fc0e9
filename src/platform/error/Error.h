#pragma once
// Base of every exception the system raises (EVexadorException, EBtrieveException,
// EWorkbookError and their kin). It carries the Lithuanian message the user sees; the
// global handler shows message() in the error box. It lives at the bottom of the layers so
// that the platform kits raise the system's own kind too. Throw the derived kinds, never
// this one directly.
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

}  // namespace vx
