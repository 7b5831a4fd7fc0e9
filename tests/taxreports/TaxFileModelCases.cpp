#include "taxreports/TaxFileModelCases.h"

#include "data/MyErrors.h"
#include "support/ModelScript.h"
#include "support/SchemaCheck.h"

#include <QFile>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace vxtest {

QJsonObject taxFileBooks(QJsonObject aBooks)
{
    aBooks["own"] = QStringLiteral("MES");
    aBooks["clock"] = QStringLiteral("2024-04-02T12:00:00");
    aBooks["softwareCompany"] = QStringLiteral("Kevrolith");
    aBooks["softwareVersion"] = QStringLiteral("12.220 (2025.01.13)");
    return aBooks;
}

QJsonObject taxFileOutcome(const std::function<void()>& aRun, const QString& aPath, const QString& aSchema,
                           const QString& aKept)
{
    QFile::remove(aPath);
    try {
        aRun();
    } catch (const vx::Error& e) {
        EXPECT_FALSE(QFile::exists(aPath)) << "a refused run left its file: " << e.message().toStdString();
        const auto* numbered = dynamic_cast<const EVexadorException*>(&e);
        return QJsonObject{{"error", numbered ? numbered->ErrorCode() : 0}, {"message", e.message()}};
    }
    EXPECT_EQ(schemaErrors(aPath, aSchema), QString());
    EXPECT_TRUE(QFile::copy(aPath, aKept));
    return QJsonObject{{"file", aKept}};
}

QString TaxFileModelCompany::kept(unsigned aSeed) const
{
    return work_.filePath(QStringLiteral("seed%1.xml").arg(aSeed));
}

void TaxFileModelCompany::expectModelAgrees(unsigned aSeeds, const std::function<QJsonObject(unsigned)>& aCase,
                                            const QString& aScript)
{
    ASSERT_TRUE(work_.isValid());
    QJsonArray cases;
    int written = 0;
    for (unsigned seed = 1; seed <= aSeeds; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        cases.append(aCase(seed));
        written += cases.last().toObject()["outcome"].toObject().contains("file") ? 1 : 0;
    }
    EXPECT_GT(written, int(aSeeds) / 2);
    EXPECT_LT(written, int(aSeeds));
    const QList<QByteArray> verdict = runModelScript(aScript, QJsonDocument(cases).toJson());
    ASSERT_FALSE(verdict.isEmpty());
    ASSERT_TRUE(verdict.last().startsWith("checks ")) << verdict.join('\n').toStdString();
    EXPECT_GT(verdict.last().mid(7).toInt(), 1000);
    EXPECT_EQ(verdict.size(), 1) << verdict.join('\n').toStdString();
}

}  // namespace vxtest
