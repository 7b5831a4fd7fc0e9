/*
 * Runs xmllint in a child process and turns its outcome into text, where an empty string means a
 * valid file. The schema and data folders are fixed at compile time.
 */
#include "support/SchemaCheck.h"

#include <QFileInfo>
#include <QProcess>

namespace vxtest {

QString schemaPath(const QString& aSchema) { return QStringLiteral(VX_SCHEMA_DIR "/") + aSchema; }

QString sharedDataPath(const QString& aName) { return QStringLiteral(VX_DATA_DIR "/") + aName; }

QString schemaErrors(const QString& aXmlPath, const QString& aSchema)
{
    const QString schema = schemaPath(aSchema);
    if (!QFileInfo::exists(schema))
        return QStringLiteral("no schema ") + schema;
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"),
                                           QStringLiteral("--schema"), schema, aXmlPath});
    // False both when the program could not start and when it has not ended within a minute.
    if (!lint.waitForFinished(60000))
        return QStringLiteral("xmllint did not run: ") + lint.errorString();
    if (lint.exitStatus() != QProcess::NormalExit || lint.exitCode() != 0)
        return QString::fromLocal8Bit(lint.readAllStandardError());
    return {};
}

}  // namespace vxtest
