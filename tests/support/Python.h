#pragma once
// Runs a short python3 program given as text with its arguments, for checks by an independent
// reader (zipfile, sqlite3); answers what it printed and its errors, trimmed.
#include <QString>
#include <QStringList>

namespace vxtest {

QString runPython(const QString& aScript, const QStringList& aArgs = {});

}  // namespace vxtest
