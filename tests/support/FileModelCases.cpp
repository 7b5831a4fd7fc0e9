/*
 * Turns each seed's run into a JSON outcome and hands all the cases to a model script in one go,
 * whose printed lines decide the test.
 */
#include "support/FileModelCases.h"

#include "data/MyErrors.h"
#include "support/ModelScript.h"
#include "support/SchemaCheck.h"

#include <QFile>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace vxtest {

QJsonObject fileOutcome(const std::function<void()>& aRun, const QString& aPath, const QString& aSchema,
                        const QString& aKept)
{
    // A file left from an earlier run would otherwise look like one the refused run had left.
    QFile::remove(aPath);
    try {
        aRun();
    } catch (const vx::Error& e) {
        EXPECT_FALSE(QFile::exists(aPath)) << "a refused run left its file: " << e.message().toStdString();
        const auto* numbered = dynamic_cast<const EVexadorException*>(&e);
        return QJsonObject{{"error", numbered ? numbered->ErrorCode() : 0}, {"message", e.message()}};
    }
    EXPECT_EQ(schemaErrors(aPath, aSchema), QString());
    // QFile::copy does not overwrite, so each case needs an aKept path of its own.
    EXPECT_TRUE(QFile::copy(aPath, aKept));
    return QJsonObject{{"file", aKept}};
}

void expectModelAgrees(unsigned aSeeds, const std::function<QJsonObject(unsigned)>& aCase, const QString& aScript,
                       int aMinChecks)
{
    QJsonArray cases;
    int written = 0;
    for (unsigned seed = 1; seed <= aSeeds; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        cases.append(aCase(seed));
        written += cases.last().toObject()["outcome"].toObject().contains("file") ? 1 : 0;
    }
    // With 40 seeds, 21 to 39 must have written a file, so both outcomes get exercised.
    EXPECT_GT(written, int(aSeeds) / 2);
    EXPECT_LT(written, int(aSeeds));
    const QList<QByteArray> verdict = runModelScript(aScript, QJsonDocument(cases).toJson());
    ASSERT_FALSE(verdict.isEmpty());
    ASSERT_TRUE(verdict.last().startsWith("checks ")) << verdict.join('\n').toStdString();
    // "checks 1200" gives 1200; any line besides this one fails the size check below.
    EXPECT_GT(verdict.last().mid(7).toInt(), aMinChecks);
    EXPECT_EQ(verdict.size(), 1) << verdict.join('\n').toStdString();
}

}  // namespace vxtest
