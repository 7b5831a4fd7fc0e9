#pragma once
// The records of one data file as a backup archive holds them: its store unpacked into a
// folder of its own and the file counted there.
#include "data/KBL.h"
#include "data/Vexa_DB.h"
#include "platform/zip/ZipArchive.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vxtest {

inline int archivedRecordCount(const QString& aArchive, const QString& aFileName)
{
    QTemporaryDir unpacked;
    EXPECT_TRUE(unpacked.isValid());
    {
        const vx::zip::ZipReader zip(aArchive);
        for (int i = 0; i < zip.entries().size(); ++i)
            if (zip.entries()[i].name == QStringLiteral("vexador.sqlite"))
                zip.extract(i, unpacked.filePath(QStringLiteral("vexador.sqlite")));
    }
    TBtrieve kept;
    kept.SetName(String2Kbl(unpacked.path() + u'/' + aFileName));
    kept.Open();
    const int count = kept.RecordCount();
    kept.Close();
    return count;
}

}  // namespace vxtest
