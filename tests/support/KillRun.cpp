#include "support/KillRun.h"

#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "support/PeerProgram.h"

#include <QDate>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace vxtest {

namespace {

constexpr char kRootVariable[] = "VX_KILL_ROOT";

QString childRoot() { return QString::fromLocal8Bit(std::getenv(kRootVariable)); }

}  // namespace

bool KillChild::active() { return std::getenv(kRootVariable) != nullptr; }

KillChild::KillChild() : clock_(QDate(2024, 6, 15))
{
    const QString root = childRoot();
    vx::setProgramRoot(root);
    CompanyFolder = root + QStringLiteral("/FIRMA/");
    GeneralFolder = root + QStringLiteral("/GENERAL/");
    vx::initGnrlDat();
    LoadGnrlSettings();
}

KillChild::~KillChild() { vx::freeSettingsFile(); }

void KillChild::say(const std::string& aLine)
{
    std::fputs((aLine + "\n").c_str(), stdout);
    std::fflush(stdout);
}

KillTrial runAndKill(const std::string& aChildTest, const QString& aRoot, const KillPoint& aPoint)
{
    const std::vector<std::string> args = {"--gtest_brief=1", "--gtest_also_run_disabled_tests",
                                           "--gtest_filter=DISABLED_" + aChildTest};
    PeerProgram child({}, args, {std::string(kRootVariable) + "=" + aRoot.toStdString()});
    KillTrial trial;
    child.until("begin");
    const auto began = std::chrono::steady_clock::now();
    if (aPoint.Never) {
        child.until("end");
        trial.RunTime =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began);
        trial.Ended = true;
    } else {
        if (aPoint.After != "begin")
            child.until(aPoint.After);
        std::this_thread::sleep_for(aPoint.Delay);
    }
    trial.Lines = child.kill();
    for (const std::string& l : trial.Lines)
        trial.Ended = trial.Ended || l == "end";
    return trial;
}

}  // namespace vxtest
