// A posting run killed outright (SIGKILL) leaves the company either as it was or fully
// posted, on a server folder and on a store file: a second program (ledger_peer) runs the
// posting over a fresh small company and is killed at seeded points before, during and
// after the run's commit. What the peer had written out before it died tells which ends are
// allowed: no "commit" yet, only the company as it was; "committed", only fully posted.
#include "data/Acct_Dat.h"
#include "data/GL_Dat.h"
#include "ledger/LedgerPeer.h"
#include "support/PgServer.h"
#include "support/RunCompany.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kPostKillTransactions = 120;
constexpr int32_t kPostKillEnd = 20241231;

enum class PostKillAt {
    Start,      // just after the run was asked for
    HeldStep,   // the run waiting after a transaction, its writes uncommitted
    Step,       // a while after a transaction
    Commit,     // a while after the commit began
    Committed,  // after the commit
};

struct PostKillPoint {
    PostKillAt At;
    int Step = 0;
    int Delay = 0;  // microseconds; after the commit began, thousandths of the commit's time
};

// The files a posting run writes, record by record in physical order.
struct PostKillFiles {
    std::vector<QByteArray> Accounts, Journals, Headers, Lines;
    bool operator==(const PostKillFiles&) const = default;
};

class PostKill : public ::testing::TestWithParam<bool> {
protected:
    bool onServer() const { return GetParam(); }

    // A small company of kPostKillTransactions unposted transactions of 2 to 5 lines.
    void makeBooks(vxtest::RunCompany& c, std::mt19937& random)
    {
        c.addAccount({"1", '1', "", 'm', 'T'});
        c.addAccount({"11", '2', "1", 'D', 'T'});
        c.addAccount({"12", '2', "1", 'D', 'T'});
        c.addAccount({"5", '1', "", 'm', 'P'});
        c.addAccount({"51", '2', "5", 'D', 'P'});
        c.addAccount({"52", '2', "5", 'D', 'P'});
        c.addAccount({"6", '1', "", 'm', 'd'});
        c.addAccount({"61", '2', "6", 'D', 'd'});
        c.addJournal({"BZ"});
        const char* const details[] = {"11", "12", "51", "52", "61"};
        TVexaBtrieve& headers = c.file(dbGLTH);
        headers.BeginTransaction();
        for (int t = 0; t < kPostKillTransactions; ++t) {
            const int month = int(random() % 12) + 1;
            const int32_t date = 20240000 + month * 100 + int(random() % 28) + 1;
            const int count = 2 + int(random() % 4);
            std::vector<vxtest::Line> lines;
            double balance = 0;
            for (int l = 0; l < count; ++l) {
                const double amount = l + 1 < count ? double(random() % 1000 + 1) : -balance;
                balance += amount;
                lines.push_back({details[random() % 5], amount > 0 ? amount : 0, amount < 0 ? -amount : 0});
            }
            c.addTransaction("BZ", date, lines);
        }
        headers.EndTransaction();
    }

    PostKillFiles filesOf(vxtest::RunCompany& c)
    {
        return {c.records(dbACCT), c.records(dbGLJL), c.records(dbGLTH), c.records(dbGLTD)};
    }

    // The files as a complete run leaves them, worked out from the lines: every status 'I',
    // each detail account's period amounts the sum of its lines in the period on its group's
    // side, each summary account's the sum of its accounts', the balances their total.
    static PostKillFiles postedFrom(const PostKillFiles& aBefore)
    {
        PostKillFiles after = aBefore;
        std::map<int32_t, int> monthOf;
        for (QByteArray& r : after.Headers) {
            auto* h = reinterpret_cast<gl_trans_header_record_type*>(r.data());
            monthOf[h->HeaderNo] = (h->TransDate / 100) % 100;
            h->Status = 'I';
        }
        std::map<QByteArray, std::array<int64_t, 12>> amounts;
        std::map<QByteArray, char> groupOf;
        std::map<QByteArray, QByteArray> parentOf;
        for (const QByteArray& r : aBefore.Accounts) {
            const auto* a = reinterpret_cast<const account_record_type*>(r.constData());
            groupOf[a->Code.raw()] = a->Group;
            parentOf[a->Code.raw()] = a->Parent.raw();
        }
        for (QByteArray& r : after.Lines) {
            auto* d = reinterpret_cast<trans_detail_record_type*>(r.data());
            d->Status = 'I';
            const QByteArray code = d->Account.raw();
            const int64_t debit = d->Bal.Debit, credit = d->Bal.Credit;
            // Income rises on the credit side; assets and expenses on the debit side.
            const int64_t amount = groupOf.at(code) == 'P' ? credit - debit : debit - credit;
            const size_t q = size_t(monthOf.at(d->HeaderNo) - 1);
            amounts[code][q] += amount;
            amounts[parentOf.at(code)][q] += amount;
        }
        for (QByteArray& r : after.Accounts) {
            auto* a = reinterpret_cast<account_record_type*>(r.data());
            const auto it = amounts.find(a->Code.raw());
            if (it == amounts.end())
                continue;
            for (size_t q = 0; q < 12; ++q) {
                a->PeriodAmounts[q] += it->second[q];
                a->CurrentBal += it->second[q];
            }
        }
        return after;
    }

    // The program's sessions on the server (this test's own among them); 0 on a store file.
    int serverSessions()
    {
        if (!onServer())
            return 0;
        return std::stoi(
            vxtest::PgServer::instance().query("SELECT count(*) FROM pg_stat_activity WHERE application_name = 'vexador'"));
    }

    // Waits until the server has finished with the killed program's session, which ends once
    // a commit it had sent is carried out or its open transaction rolled back.
    void settleServer(int aSessions)
    {
        const auto deadline = std::chrono::steady_clock::now() + vxtest::LedgerPeer::kPatience;
        while (serverSessions() > aSessions) {
            if (std::chrono::steady_clock::now() > deadline)
                throw std::runtime_error("the killed program's session stays on the server");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
};

TEST_P(PostKill, AKilledRunLeavesTheCompanyUnpostedOrFullyPosted)
{
    std::mt19937 random(onServer() ? 20240615 : 20240616);
    auto delay = [&random](int aMaxUs) { return int(random() % uint32_t(aMaxUs + 1)); };
    auto step = [&random] { return 1 + int(random() % (kPostKillTransactions * 3 / 4)); };
    // The run through to its end first: how long its commit takes sets the delays of the
    // kills after the commit began, from just after its start to beyond its end.
    std::vector<PostKillPoint> points = {
        {PostKillAt::Committed, 0, delay(1000)},     {PostKillAt::Start, 0, delay(3000)},
        {PostKillAt::HeldStep, step(), delay(2000)}, {PostKillAt::HeldStep, step(), delay(2000)},
        {PostKillAt::Step, step(), delay(3000)},     {PostKillAt::Step, step(), delay(3000)},
    };
    // After the commit began: one kill in each quarter of a span of one and a half commits.
    for (int quarter = 0; quarter < 4; ++quarter)
        points.push_back({PostKillAt::Commit, 0, quarter * 375 + delay(374)});
    int unposted = 0, posted = 0;
    std::chrono::microseconds commitTime{0};
    for (const PostKillPoint& point : points) {
        const auto wait = point.At == PostKillAt::Commit ? commitTime * point.Delay / 1000
                                                         : std::chrono::microseconds(point.Delay);
        SCOPED_TRACE(testing::Message() << "kill point " << int(point.At) << ", step " << point.Step << ", after "
                                        << wait.count() << " us");
        vxtest::RunCompany company({.OnServer = onServer()});
        makeBooks(company, random);
        const PostKillFiles before = filesOf(company);
        const PostKillFiles complete = postedFrom(before);
        ASSERT_NE(complete, before);

        const int sessions = serverSessions();
        vxtest::LedgerPeer peer;
        peer.send("open " + company.install.root().toStdString());
        peer.until("ready");
        const bool held = point.At == PostKillAt::HeldStep;
        peer.send("post " + std::to_string(kPostKillEnd) + (held ? " " + std::to_string(point.Step) : ""));
        switch (point.At) {
        case PostKillAt::Start:
            break;
        case PostKillAt::HeldStep:
        case PostKillAt::Step:
            peer.until("step " + std::to_string(point.Step));
            break;
        case PostKillAt::Commit:
            peer.until("commit");
            break;
        case PostKillAt::Committed: {
            peer.until("commit");
            const auto began = std::chrono::steady_clock::now();
            peer.until("committed");
            commitTime = std::max(std::chrono::microseconds(200),
                                  std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began));
            break;
        }
        }
        std::this_thread::sleep_for(wait);
        const std::vector<std::string> wrote = peer.kill();
        settleServer(sessions);
        const bool began = std::find(wrote.begin(), wrote.end(), "commit") != wrote.end();
        const bool ended = std::find(wrote.begin(), wrote.end(), "committed") != wrote.end();
        if (held) {
            EXPECT_FALSE(began) << "a held run went on";
        }

        const PostKillFiles after = filesOf(company);
        if (after == before) {
            ++unposted;
            EXPECT_FALSE(ended) << "a committed run left nothing";
        } else if (after == complete) {
            ++posted;
            EXPECT_TRUE(began) << "the run's writes stayed without its commit";
        } else {
            ADD_FAILURE() << "the company is half posted";
        }
    }
    // The held points die with the writes uncommitted, the last one after the commit.
    EXPECT_GE(unposted, 2);
    EXPECT_GE(posted, 1);
}

INSTANTIATE_TEST_SUITE_P(Stores, PostKill, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Server" : "StoreFile"; });

}  // namespace
