#pragma once
// The company of the tax files' tests over random books (the i.SAF fixture's) with a folder
// for the seeds' files, and the header values the models take as they are.
#include "support/FileModelCases.h"
#include "taxreports/iSafFixture.h"

#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>
#include <functional>

namespace vxtest {

// The own company and what the header writes from the clock and the settings of the fixture,
// merged with aBooks.
QJsonObject taxFileBooks(QJsonObject aBooks);

class TaxFileModelCompany : public iSafCompany {
protected:
    // Where a seed's written file is kept for the model.
    QString kept(unsigned aSeed) const { return work_.filePath(QStringLiteral("seed%1.xml").arg(aSeed)); }
    // The cases of vxtest::kModelSeeds seeds to the model script, which must agree with all.
    void expectModelAgrees(const std::function<QJsonObject(unsigned)>& aCase, const QString& aScript)
    {
        ASSERT_TRUE(work_.isValid());
        vxtest::expectModelAgrees(kModelSeeds, aCase, aScript, 1000);
    }

    QTemporaryDir work_;
};

}  // namespace vxtest
