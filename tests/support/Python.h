#pragma once
// Runs a short python3 program given as text with its arguments, for checks by an independent
// reader (zipfile, sqlite3); answers what it printed and its errors, trimmed.
#include <QString>
#include <QStringList>

namespace vxtest {

QString runPython(const QString& aScript, const QStringList& aArgs = {});

// The interpreter the tests start: the system's, which carries the Debian modules (openpyxl,
// dbfread) and starts at once, where a version manager's shim first on the path starts a shell
// and several programs each time; else python3 on the path.
QString pythonProgram();

}  // namespace vxtest
