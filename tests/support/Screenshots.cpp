/*
 * Gives each test a temporary folder for its pictures on first demand and settles its fate when
 * the test ends. saveShot() and shotPath() reach the folder through shotFolder(), which asks the
 * one ShotKeeper; the first such call also registers the keeper with gtest. gtest then calls
 * OnTestEnd(), which clears dir_, so the next test that asks gets a folder of its own.
 */
#include "support/Screenshots.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>
#include <memory>

namespace vxtest {

namespace {

// Ends each test's folder with the test: removed when it passed, kept and named when it failed.
class ShotKeeper : public ::testing::EmptyTestEventListener {
public:
    QString folder()
    {
        if (!dir_) {
            const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
            QString name = test ? QStringLiteral("%1.%2").arg(QString::fromUtf8(test->test_suite_name()),
                                                              QString::fromUtf8(test->name()))
                                : QStringLiteral("outside-a-test");
            // Names of parameterized tests hold a slash, which would point into a subfolder:
            // "Suite.Draws/0" becomes "Suite.Draws_0".
            name.replace(QLatin1Char('/'), QLatin1Char('_'));
            dir_ = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("vx-shots-%1-XXXXXX").arg(name)));
            if (!dir_->isValid())
                ADD_FAILURE() << "no folder for the test's pictures: " << dir_->errorString().toStdString();
        }
        return dir_->path();
    }

    void OnTestEnd(const ::testing::TestInfo& aTest) override
    {
        // The test took no picture, so there is nothing to keep or remove.
        if (!dir_)
            return;
        if (aTest.result()->Failed()) {
            // Out of the run's temporary folder, which goes when the program ends.
            const QString kept = QDir(qEnvironmentVariable("VX_TEST_KEPT_DIR", QDir::tempPath()))
                                     .filePath(QFileInfo(dir_->path()).fileName());
            // Switched off before the move: should the rename fail, the reset below would
            // otherwise delete the pictures at the old path, which is then the one printed.
            dir_->setAutoRemove(false);
            const QString where = QDir().rename(dir_->path(), kept) ? kept : dir_->path();
            std::printf("[ pictures ] %s.%s: kept in %s\n", aTest.test_suite_name(), aTest.name(), qPrintable(where));
            std::fflush(stdout);
        }
        // For a passed test this removes the folder and its files.
        dir_.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

ShotKeeper& keeper()
{
    // Owned by gtest's list of listeners once appended, which outlives every test.
    static ShotKeeper* const k = [] {
        auto* made = new ShotKeeper;
        ::testing::UnitTest::GetInstance()->listeners().Append(made);
        return made;
    }();
    return *k;
}

}  // namespace

QString shotFolder() { return keeper().folder(); }

QString shotPath(const QString& aName) { return QDir(shotFolder()).filePath(aName); }

QString saveShot(QWidget& aWidget, const QString& aName)
{
    const QString path = shotPath(aName + QStringLiteral(".png"));
    // A failed save marks the test as failed but does not stop it; the path is returned either
    // way.
    EXPECT_TRUE(aWidget.grab().save(path)) << path.toStdString();
    return path;
}

}  // namespace vxtest
