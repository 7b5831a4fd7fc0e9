/*
 * Feeds the input to a Python script and splits its output into lines.
 */
#include "support/ModelScript.h"

#include "support/Python.h"

#include <QProcess>

#include <stdexcept>

namespace vxtest {

QList<QByteArray> runModelScript(const QString& aScript, const QByteArray& aInput)
{
    QProcess p;
    p.start(pythonProgram(), {aScript});
    if (!p.waitForStarted(10000))
        throw std::runtime_error("python3 did not start: " + p.errorString().toStdString());
    p.write(aInput);
    // Closing the channel gives the script end of input; one that reads to the end would otherwise
    // wait until the timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("the model failed: " + p.readAllStandardError().toStdString());
    QList<QByteArray> rows = p.readAllStandardOutput().split('\n');
    // Output "a\nb\n" splits into "a", "b" and an empty piece, which is dropped.
    if (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    return rows;
}

}  // namespace vxtest
