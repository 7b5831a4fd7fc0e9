#pragma once
// Runs a model script of a test (python3, beside the test) on CSV input and answers its
// output lines; a script that does not start or fails raises with its error text.
#include <QByteArray>
#include <QList>
#include <QString>

namespace vxtest {

QList<QByteArray> runModelScript(const QString& aScript, const QByteArray& aInput);

}  // namespace vxtest
