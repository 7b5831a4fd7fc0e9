// The loader keeps process-wide state (once loaded, the library stays), so every case
// runs in a fresh copy of this test program (a gtest death test in the "threadsafe"
// style re-executes the program) and reports its findings through the exit code.
#include "data/lBtrAPI.h"
#include "data/lBtrErr.h"
#include "data/lBtrieve.h"

#include "data/BtrieveTestFiles.h"
#include "support/TempInstall.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Collects failed checks as text. Test results recorded in the child process would not reach the
// parent, so the child has to carry its verdict out itself.
class ChildChecks {
public:
    void check(bool ok, const std::string& what)
    {
        if (!ok)
            failures_ += what + "\n";
    }
    // Prints the failures and ends the child with 0 if there were none, otherwise 1. _Exit skips
    // static destructors and exit handlers, so they cannot alter the outcome once a library is
    // loaded.
    [[noreturn]] void finish() const
    {
        std::fputs(failures_.c_str(), stderr);
        std::fflush(stderr);
        std::_Exit(failures_.empty() ? 0 : 1);
    }

private:
    std::string failures_;
};

void runInFreshProcess(const std::function<void(ChildChecks&)>& body)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The empty pattern accepts whatever the child prints, so the exit code alone decides.
    // finish() does not return, which gives the statement the exit that the macro requires.
    EXPECT_EXIT(
        {
            ChildChecks checks;
            body(checks);
            checks.finish();
        },
        ::testing::ExitedWithCode(0), "");
}

QByteArray besideTests(const char* fileName)
{
    return QFile::encodeName(QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(fileName)));
}

// The last argument overwrites an earlier value, so a test can redirect the loader halfway
// through.
void pointEngineAt(const QByteArray& path) { setenv("VEXADOR_BTRIEVE_LIB", path.constData(), 1); }

bool isResident(const QByteArray& path)
{
    // RTLD_NOLOAD yields a handle only if the library is already in the process, so asking does
    // not load it. A successful call still adds a reference, which dlclose gives back.
    void* handle = dlopen(path.constData(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

// The version operation needs no open file: it shows whether an engine answers.
int16_t askVersion()
{
    uint8_t posBlock[128]{};
    uint8_t data[15]{};
    uint8_t key[255]{};
    uint32_t len = sizeof data;
    return CallBtrieve(26, posBlock, data, &len, key, 255, 0);
}

}  // namespace

TEST(BtrieveEngine, LibraryPathFollowsTheEnvironment)
{
    // The variable is changed in the child, so the parent and the other tests keep their
    // environment.
    runInFreshProcess([](ChildChecks& checks) {
        unsetenv("VEXADOR_BTRIEVE_LIB");
        checks.check(vx::btrieveLibraryPath() == QString::fromLocal8Bit(besideTests("libvxbtrieve.so")),
                     "default is beside the program");
        pointEngineAt("/opt/x/libother.so");
        checks.check(vx::btrieveLibraryPath() == QStringLiteral("/opt/x/libother.so"), "a file path is taken");
        pointEngineAt(QFile::encodeName(QCoreApplication::applicationDirPath()));
        checks.check(vx::btrieveLibraryPath() == QString::fromLocal8Bit(besideTests("libvxbtrieve.so")),
                     "a folder gets the library name");
    });
}

TEST(BtrieveEngine, MissingLibraryAnswers20AndEveryOpenFails)
{
    runInFreshProcess([](ChildChecks& checks) {
        pointEngineAt("/nonexistent/libvxbtrieve.so");
        // LoadBtrieveEngine returns 0 when this call loaded the library, 1 when it was loaded
        // already and 2 when it cannot be used.
        checks.check(LoadBtrieveEngine() == 2, "load reports 2");
        checks.check(askVersion() == 20, "CallBtrieve answers 20");
        uint8_t posBlock[128]{}, data[4]{}, key[255]{}, clientId[16]{};
        uint32_t len = 0;
        checks.check(CallBtrieveID(26, posBlock, data, &len, key, 255, 0, clientId) == 20,
                     "CallBtrieveID answers 20");
        // The second round uses a new TBtrieve and must fail in the same way, so one failed load
        // does not change how the next open is reported.
        for (int attempt = 0; attempt < 2; ++attempt) {
            TBtrieve file;
            file.SetName("/tmp/vexaCUST.DB");
            try {
                file.Open();
                checks.check(false, "open without an engine succeeded");
            } catch (const EBtrieveException& e) {
                checks.check(e.ErrorCode() == 20, "status 20");
                checks.check(e.technical() == QStringLiteral("BTR_NERA_BTRIEVE  (#20) -> \"/tmp/vexaCUST.DB\"."),
                             "message: " + e.message().toStdString());
                checks.check(!file.Active() && file.Status() == 20, "file stays closed with status 20");
            }
        }
    });
}

TEST(BtrieveEngine, LibraryWithoutTheClientEntryCountsAsMissingAndIsUnloaded)
{
    runInFreshProcess([](ChildChecks& checks) {
        const QByteArray partial = besideTests("libvxbtrieve_btrcall_only.so");
        // Without this check a missing fixture would pass as well, since an absent file also makes
        // the load report 2.
        checks.check(QFile::exists(QFile::decodeName(partial)), "fixture library built");
        pointEngineAt(partial);
        checks.check(LoadBtrieveEngine() == 2, "load reports 2");
        checks.check(askVersion() == 20, "CallBtrieve answers 20, the partial BTRCALL is never used");
        checks.check(!isResident(partial), "the partial library is unloaded again");
    });
}
TEST(BtrieveEngine, LibraryInstalledLaterIsFoundByTheNextCall)
{
    runInFreshProcess([](ChildChecks& checks) {
        pointEngineAt("/nonexistent/libvxbtrieve.so");
        checks.check(askVersion() == 20, "no engine yet");
        vxtest::TempInstall install;
        // The same object is used before and after the engine appears, so a failed create must
        // leave it usable.
        TBtrieve file;
        file.SetName(QFile::encodeName(install.company()) + "/vexaTEST.DB");
        const QByteArray spec = vxtest::testFileSpec();
        try {
            file.CreateTable(spec.constData(), spec.size());
            checks.check(false, "created without an engine");
        } catch (const EBtrieveException& e) {
            checks.check(e.ErrorCode() == 20, "create fails with 20");
        }
        // No library has been loaded so far, so the path is read again on the next call and the
        // new value takes effect.
        pointEngineAt(besideTests("libvxbtrieve.so"));
        try {
            file.CreateTable(spec.constData(), spec.size());
            file.Open();
            checks.check(file.Active() && file.RecSize() == sizeof(vxtest::TestRecord), "the next call reaches the engine");
        } catch (const EBtrieveException& e) {
            checks.check(false, "after installing: " + e.message().toStdString());
        }
        checks.check(LoadBtrieveEngine() == 1, "and it stays loaded");
        // The path is broken on purpose: status 0 from the next call can then come only from the
        // library already in memory.
        pointEngineAt("/nonexistent/libvxbtrieve.so");
        checks.check(askVersion() == 0, "a loaded engine is never given up");
    });
}

TEST(BtrieveEngine, ConcurrentFirstCallsLoadTheLibraryOnce)
{
    runInFreshProcess([](ChildChecks& checks) {
        pointEngineAt(besideTests("libvxbtrieve.so"));
        constexpr int kThreads = 8;
        // Serves as a starting gate: threads spin until all eight have arrived, so that their
        // first calls overlap as closely as possible.
        std::atomic<int> ready{0};
        // Starts at -1, which matches neither count below, so a slot left unwritten makes the test
        // fail.
        std::vector<int> results(kThreads, -1);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&, i] {
                ++ready;
                while (ready.load() < kThreads) {
                }
                // Threads write to separate elements and are joined before the results are read,
                // so no lock is needed.
                results[i] = LoadBtrieveEngine();
            });
        for (auto& t : threads)
            t.join();
        int loadedHere = 0, alreadyLoaded = 0;
        for (int r : results) {
            loadedHere += r == 0;
            alreadyLoaded += r == 1;
        }
        // One thread must get 0 and the other seven 1; two zeros would mean that the library was
        // loaded twice.
        checks.check(loadedHere == 1, "exactly one call loads, got " + std::to_string(loadedHere));
        checks.check(alreadyLoaded == kThreads - 1, "the others find it loaded");
    });
}
