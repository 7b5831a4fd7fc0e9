// A second program on a test company, for the ledger's tests of several processes: reads one
// command a line from standard input and answers on standard output, each line as soon as it
// is written, so that a test that kills this program knows how far it got.
//   open <installation root>     the company in <root>/FIRMA, its settings loaded: "ready"
//   post <end date> [hold step]  the posting run up to the end date; "step <k>" after each
//                                transaction posted, "commit" just before the run's commit,
//                                "committed" after it, then "done <transactions>"; with a hold
//                                step the run waits at that step for any line on the input
//   read <account code>          the account read through the chart's file: "read"
//   save <name>                  the account read last saved with that name: "saved"
//   quit
// A failure answers "error <status> <message>".
#include "data/Acct_Dat.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/Vexa_DB.h"
#include "data/VxError.h"
#include "data/lBtrErr.h"
#include "data/lBtrieve.h"
#include "ledger/LedgerRun.h"
#include "ledger/Post.h"
#include "shell/ProgramStart.h"
#include "shell/Run.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

namespace {

void say(const std::string& aLine)
{
    std::fputs((aLine + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// The run's transaction, telling when its commit begins and when it has ended.
class AnnouncedCommit : public vx::RunTransaction {
public:
    explicit AnnouncedCommit(TBtrieve& aFile) : scope_(aFile) {}
    void Commit() override
    {
        say("commit");
        scope_.Commit();
        say("committed");
    }

private:
    vx::TransactionScope scope_;
};

void openCompany(const std::string& aRoot)
{
    const QString root = QString::fromStdString(aRoot);
    if (!vx::startProgram({.Arguments = {}, .Root = root}).Started)
        throw std::runtime_error("the program's start failed");
    CompanyFolder = root + QStringLiteral("/FIRMA/");
    LoadGnrlSettings();
    say("ready");
}

void post(int32_t aEndDate, int aHoldStep)
{
    int steps = 0;
    vx::RunHooks hooks;
    hooks.progressStep = [&steps, aHoldStep] {
        say("step " + std::to_string(++steps));
        if (steps == aHoldStep) {
            std::string any;
            std::getline(std::cin, any);
        }
    };
    hooks.beginTransaction = [](TBtrieve& aFile) { return std::make_unique<AnnouncedCommit>(aFile); };
    const vx::PostResult r = vx::PostTransactions({aEndDate, true}, hooks);
    say("done " + std::to_string(r.Headers));
}

// The chart's file, opened at the first read and kept open, as a form keeps it.
std::unique_ptr<TVexaBtrieve> gChart;

TVexaBtrieve& chart()
{
    if (!gChart) {
        gChart = std::make_unique<TVexaBtrieve>(dbACCT);
        gChart->Open();
    }
    return *gChart;
}

void readAccount(const std::string& aCode)
{
    if (!vx::findEqual(chart(), keys::ACCT::Code, QByteArray::fromStdString(aCode)))
        throw std::runtime_error("no account " + aCode);
    say("read");
}

void saveAccount(const std::string& aName)
{
    vx::rec<account_record_type>(chart()).Name.setText(QString::fromStdString(aName));
    chart().UpdateRecord();
    say("saved");
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream in(line);
        std::string command;
        in >> command;
        try {
            if (command == "open") {
                std::string root;
                in >> root;
                openCompany(root);
            } else if (command == "post") {
                int32_t endDate = 0;
                int hold = 0;
                in >> endDate >> hold;
                post(endDate, hold);
            } else if (command == "read") {
                std::string code;
                in >> code;
                readAccount(code);
            } else if (command == "save") {
                std::string name;
                in >> name;
                saveAccount(name);
            } else if (command == "quit") {
                break;
            } else {
                say("error 0 unknown command " + command);
            }
        } catch (const EBtrieveException& e) {
            say("error " + std::to_string(e.ErrorCode()) + " " + e.message().toStdString());
        } catch (const vx::Error& e) {
            say("error 0 " + e.message().toStdString());
        } catch (const std::exception& e) {
            say(std::string("error 0 ") + e.what());
        }
    }
    gChart.reset();
    vx::freeSettingsFile();
    return 0;
}
