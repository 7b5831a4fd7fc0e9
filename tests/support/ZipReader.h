#pragma once
// Reads one member of a zip file (an .xlsx or .odt written by the program), so tests
// can look inside with an independent reader.
#include <QByteArray>
#include <QString>

namespace vxtest {

// Empty when the archive or the member is missing.
QByteArray readZipMember(const QString& archive, const QString& member);

}  // namespace vxtest
