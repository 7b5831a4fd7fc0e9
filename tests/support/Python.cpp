#include "support/Python.h"

#include <QProcess>

namespace vxtest {

QString runPython(const QString& aScript, const QStringList& aArgs)
{
    QProcess p;
    p.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), aScript} + aArgs);
    if (!p.waitForFinished(300000))
        return QStringLiteral("python3 did not finish");
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

}  // namespace vxtest
