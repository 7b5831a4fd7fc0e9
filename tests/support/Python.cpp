/*
 * Runs a script through python3's -c option and joins its standard output and then its errors into
 * one text.
 */
#include "support/Python.h"

#include <QProcess>
#include <QStandardPaths>

namespace vxtest {

QString pythonProgram()
{
    static const QString program = [] {
        const QString system = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
        return system.isEmpty() ? QStringLiteral("python3") : system;
    }();
    return program;
}

QString runPython(const QString& aScript, const QStringList& aArgs)
{
    QProcess p;
    p.start(pythonProgram(), QStringList{QStringLiteral("-c"), aScript} + aArgs);
    // Waits up to five minutes; a program that could not be started ends here too.
    if (!p.waitForFinished(300000))
        return QStringLiteral("python3 did not finish");
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

}  // namespace vxtest
