/*
 * Both sides of a kill test live here: the child's company setup and progress lines, and the
 * parent that starts this same program again, waits for a line, kills it and reads what is left.
 * The two sides share only environment variables, which carry the root and the hold request, and
 * the child's standard output. On a server the parent also waits for the dead session to go before
 * it returns. The remaining functions draw the kill moments, compare the files a run should not
 * touch, and release or reopen the company around a trial.
 */
#include "support/KillRun.h"

#include "data/BtrFiles.h"
#include "data/Globals.h"
#include "data/Vexa_DB.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/lBtrieve.h"
#include "ledger/CompanySwitch.h"
#include "support/PeerProgram.h"
#include "support/PgServer.h"
#include "support/ProgramStarted.h"
#include "support/StoreDump.h"

#include <QDate>
#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <thread>

namespace vxtest {

namespace {

constexpr char kRootVariable[] = "VX_KILL_ROOT";
constexpr char kHoldVariable[] = "VX_KILL_HOLD";

QString childRoot() { return QString::fromLocal8Bit(std::getenv(kRootVariable)); }

bool onServer(const QString& aRoot) { return QFileInfo::exists(aRoot + QStringLiteral("/FIRMA/vexador.server")); }

// The program's sessions on the tests' server.
int serverSessions()
{
    // Counts every session under this name, the parent's own included, so callers compare it with
    // a count taken earlier and not with zero.
    return std::stoi(PgServer::instance().query("SELECT count(*) FROM pg_stat_activity WHERE application_name = 'vexador'"));
}

// Until the server has ended a killed program's session: a commit it had sent is carried out
// or its open transaction rolled back before the parent reads the books.
void settleServer(int aSessions)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (serverSessions() > aSessions) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("the killed program's session stays on the server");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

bool KillChild::active() { return std::getenv(kRootVariable) != nullptr; }

KillChild::KillChild() : clock_(QDate(2024, 6, 15))
{
    const QString root = childRoot();
    startProgramOn(root);
    CompanyFolder = root + QStringLiteral("/FIRMA/");
    LoadGnrlSettings();
}

KillChild::~KillChild() { vx::freeSettingsFile(); }

void KillChild::say(const std::string& aLine)
{
    // Output to a pipe is buffered, and SIGKILL discards what is still in the buffer; without the
    // flush the parent would miss steps already done.
    std::fputs((aLine + "\n").c_str(), stdout);
    std::fflush(stdout);
}

void KillChild::holdWhenAsked()
{
    if (std::getenv(kHoldVariable) == nullptr)
        return;
    say("held");
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

namespace {

std::vector<std::string> childArguments(const std::string& aChildTest)
{
    // The DISABLED_ prefix goes on the suite: "Suite.Name" becomes the filter
    // "DISABLED_Suite.Name". Ordinary runs of the test program skip such a test, hence the flag
    // that also runs disabled ones.
    return {"--gtest_brief=1", "--gtest_also_run_disabled_tests", "--gtest_filter=DISABLED_" + aChildTest};
}

}  // namespace

std::unique_ptr<PeerProgram> startChild(const std::string& aChildTest, const QString& aRoot)
{
    return std::make_unique<PeerProgram>(std::string(), childArguments(aChildTest),
                                         std::vector<std::string>{std::string(kRootVariable) + "=" + aRoot.toStdString()});
}

KillTrial runAndKill(const std::string& aChildTest, const QString& aRoot, const KillPoint& aPoint)
{
    const bool server = onServer(aRoot);
    // Taken before the child starts, so that settleServer waits for the count to fall back to this
    // number.
    const int sessions = server ? serverSessions() : 0;
    std::vector<std::string> env = {std::string(kRootVariable) + "=" + aRoot.toStdString()};
    if (aPoint.Held)
        env.push_back(std::string(kHoldVariable) + "=1");
    PeerProgram child({}, childArguments(aChildTest), env);
    KillTrial trial;
    // Program start and company opening come before "begin", so they count neither in RunTime nor
    // in a kill's delay.
    child.until("begin");
    const auto began = std::chrono::steady_clock::now();
    if (aPoint.Never) {
        child.until("end");
        trial.RunTime =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began);
        trial.Ended = true;
    } else {
        // The "begin" line has been read above, so a point after it needs only its delay.
        if (aPoint.After != "begin")
            child.until(aPoint.After);
        std::this_thread::sleep_for(aPoint.Delay);
    }
    trial.Lines = child.kill();
    if (server)
        settleServer(sessions);
    // A child can reach "end" during the delay, before the kill lands, so Ended may be true for a
    // timed kill as well.
    for (const std::string& l : trial.Lines)
        trial.Ended = trial.Ended || l == "end";
    return trial;
}

std::vector<KillPoint> seededKillPoints(const KillPlan& aPlan, std::chrono::microseconds aRunTime)
{
    // The points follow from the order of the draws: adding or moving a pick changes every later
    // point for the same seed. A plan gives 7 points, 8 with AtDocument, and 3 more when Waits is
    // above 0.
    std::mt19937 random(aPlan.Seed);
    // Answers 0 to aBelow - 1, so aBelow must be above 0: a plan with 5 documents draws
    // "registered 0" to "registered 4", and Documents = 0 would divide by zero. The run time is
    // passed plus 1, which makes its last microsecond reachable and keeps a zero run time valid.
    const auto pick = [&random](int64_t aBelow) { return int64_t(random() % uint64_t(aBelow)); };
    std::vector<KillPoint> points;
    for (int i = 0; i < 3; ++i)
        points.push_back({.After = "registered " + std::to_string(pick(aPlan.Documents)),
                          .Delay = std::chrono::microseconds(pick(5000))});
    for (int i = 0; i < 4; ++i)
        points.push_back({.After = "begin", .Delay = std::chrono::microseconds(pick(aRunTime.count() + 1))});
    if (aPlan.AtDocument)
        points.push_back({.After = "doc " + std::to_string(pick(aPlan.Documents)),
                          .Delay = std::chrono::microseconds(pick(3000))});
    for (int i = 0; i < 3 && aPlan.Waits > 0; ++i)
        points.push_back({.After = "form " + std::to_string(pick(aPlan.Waits)),
                          .Delay = std::chrono::microseconds(pick(5000))});
    return points;
}

// now() reads folder_ and written_, so before_ must stay declared after them in the class.
UntouchedFiles::UntouchedFiles(const QString& aFolder, std::set<std::string> aWritten)
    : folder_(aFolder.toStdString()), written_(std::move(aWritten)), before_(now())
{
}

// Cuts the store's dump into one text per file. A line that does not start with a space opens a
// file's section, its first word in lower case being the key; indented lines belong to the section
// above.
std::map<std::string, std::string> UntouchedFiles::now() const
{
    const std::string dump = storeDump(folder_, {.Changed = false});
    std::map<std::string, std::string> out;
    std::string* section = nullptr;
    std::size_t at = 0;
    while (at < dump.size()) {
        // A last line without a newline ends at the dump's size, which also ends the loop.
        const std::size_t end = std::min(dump.find('\n', at), dump.size());
        const std::string line = dump.substr(at, end - at);
        if (!line.empty() && line[0] != ' ') {
            std::string name = line.substr(0, line.find(' '));
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            // A null section drops the lines of a file the run writes. The pointer stays valid as
            // files are added, since std::map does not move its elements.
            section = written_.count(name) ? nullptr : &out[name];
        }
        if (section)
            *section += line + "\n";
        at = end + 1;
    }
    return out;
}

void UntouchedFiles::expectAsBefore() const
{
    const auto files = now();
    for (const auto& [name, dump] : before_) {
        const auto it = files.find(name);
        EXPECT_TRUE(it != files.end() && it->second == dump) << "a file the run does not write changed: " << name;
    }
    // A file the dialogs open is made when missing, empty.
    for (const auto& [name, dump] : files) {
        if (!before_.count(name)) {
            EXPECT_NE(dump.find(" records 0 "), std::string::npos) << "a file made with records: " << name;
        }
    }
}

void letGoOfCompany()
{
    // The settings file goes first, because the last call releases only stores that no open file
    // holds.
    vx::freeSettingsFile();
    TBtrieve().Reset();
    vx::btrLetGoOfStore(CompanyFolder);  // every store no file of this program holds
}

void openCompanyAfterKill()
{
    open_file_record_type firm{};
    firm.Path.setRaw(String2Kbl(CompanyFolder));
    vx::openCompany(firm);
}

std::vector<int32_t> recordPositions(db_type aDb)
{
    // The positions are collected before the caller touches a record, so saving records cannot
    // disturb the walk.
    std::vector<int32_t> positions;
    TVexaBtrieve file(aDb);
    file.Open();
    for (bool ok = file.StepFirstRecord(); ok; ok = file.StepNextRecord())
        positions.push_back(file.Position());
    return positions;
}

void killAtReplaceStep(const std::string& aChildTest, const QString& aRoot, const ReplaceStep& aStep)
{
    PeerProgram child({}, childArguments(aChildTest),
                      {std::string(kRootVariable) + "=" + aRoot.toStdString(),
                       std::string("VEXADOR_BTRIEVE_KILL=") + aStep.Name});
    child.until("begin");
    // The parent sends no timed kill: the engine ends the child at the named step, so waiting for
    // "end" has to throw. A child that got through to "end" fails the test here.
    EXPECT_THROW(child.until("end"), std::runtime_error) << "the child died at its step";
    child.kill();
}

}  // namespace vxtest
