// The ledger reports read inside one snapshot of the store: the same rows as reads made one by
// one, over the benchmarks' generated books partly posted; and an entry another user saves
// while a report runs is in it whole or not at all, never by half (also through the trial
// balance dialog, whose report run holds the snapshot).
#include "CompanyGenerator.h"
#include "data/GL_Dat.h"
#include "data/ReadSnapshot.h"
#include "data/lBtrAPI.h"
#include "ledger/RepBal.h"
#include "ledger/RepBalSh.h"
#include "ledger/RepGlAct.h"
#include "ledger/RepIncome.h"
#include "ledger/RepTrBal.h"
#include "shell/Lookup.h"
#include "shell/Report.h"
#include "shell/ReportLayout.h"
#include "shell/mmDropDownPanel.h"
#include "support/AnotherUser.h"
#include "support/MappedFile.h"
#include "support/ReportDump.h"
#include "support/RunCompany.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QProgressBar>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

const vxbench::BooksSize kSnapshotBooks{.Accounts = 120, .Lines = 1500, .Seed = 20240614};

class ReportRunSnapshot : public vxtest::RunCompanyTest {
protected:
    void SetUp() override
    {
        made = vxbench::generateBooks(kSnapshotBooks);
        // Half a year posted: period amounts beside unposted lines, both statuses read.
        post(20240630);
        first = firstAccount();
        last = lastAccount();
    }

    vx::LedgerReportFiles files() { return {&file(dbACCT), &file(dbGLJL), &file(dbGLTH), &file(dbGLTD)}; }

    // The report's body rows after the company's header, as the dump writes them.
    static QString bodyOf(const TReportGrids& aGrids)
    {
        const QString dump = vxtest::dumpReport(aGrids);
        return dump.mid(dump.indexOf(QStringLiteral("[body]")));
    }

    vx::TrialBalanceRequest trialBalanceRequest()
    {
        vx::TrialBalanceRequest r = vx::trialBalanceDefaults({&file(dbACCT), &file(dbGLJL), &file(dbGLTH), &file(dbGLTD)},
                                                             PeriodDates, 20241231);
        r.From = 20240701;
        r.To = 20241231;
        r.Include = vx::repbal::IncludeRows::All;
        return r;
    }

    QString trialBalance(const vx::TrialBalanceHooks& aHooks = {})
    {
        const vx::TrialBalanceRequest r = trialBalanceRequest();
        const vx::TrialBalance b =
            vx::buildTrialBalance({&file(dbACCT), &file(dbGLJL), &file(dbGLTH), &file(dbGLTD)}, PeriodDates, r, aHooks);
        TReportGrids g;
        vx::fillTrialBalance(b, r, file(dbACCT), g);
        return bodyOf(g);
    }

    QString glActivity()
    {
        vx::GlActivityFiles f;
        static_cast<vx::LedgerReportFiles&>(f) = files();
        vx::GlActivityRequest r = vx::glActivityDefaults(f, PeriodDates, 20241231);
        r.From = 20240301;
        r.To = 20241130;
        TReportGrids g;
        vx::buildGlActivity(f, PeriodDates, r, vx::glActivityScope(f, PeriodDates, r), g);
        return bodyOf(g);
    }

    QString balanceSheet()
    {
        const vx::repbal::JournalRange whole = vx::repbal::journalRange(file(dbGLJL), {}, {});
        vx::BalanceSheetRequest r;
        r.Period = 12;
        r.FrJournal = whole.First;
        r.ToJournal = whole.Last;
        r.Summaries = true;
        TReportGrids g;
        vx::buildBalanceSheet(files(), PeriodDates, r, g);
        return bodyOf(g);
    }

    QString incomeStatement()
    {
        const vx::repbal::JournalRange whole = vx::repbal::journalRange(file(dbGLJL), {}, {});
        vx::IncomeRequest r;
        r.From = 20240401;
        r.To = 20241031;
        r.FrJournal = whole.First;
        r.ToJournal = whole.Last;
        r.Summaries = true;
        TReportGrids g;
        vx::buildIncomeStatement(files(), PeriodDates, r, g);
        return bodyOf(g);
    }

    // The dialog over the second half of the year, created as its action creates it.
    TTrialBalForm* trialBalanceDialog(QWidget& aMain)
    {
        auto* form = new TTrialBalForm(&aMain);
        QCoreApplication::sendPostedEvents(form);
        boxes.clear();
        form->dtFrDate->setDate(QDate(2024, 7, 1));
        form->dtToDate->setDate(QDate(2024, 12, 31));
        return form;
    }

    QByteArray firstAccount() { return edgeAccount(true); }
    QByteArray lastAccount() { return edgeAccount(false); }

    // The first or the last detail account in the chart's order.
    QByteArray edgeAccount(bool aFirst)
    {
        TVexaBtrieve& acct = file(dbACCT);
        acct.SetKeyNumber(keys::ACCT::Code);
        for (bool found = aFirst ? acct.FirstRecord() : acct.LastRecord(); found;
             found = aFirst ? acct.NextRecord() : acct.PrevRecord()) {
            const auto* a = static_cast<const account_record_type*>(acct.Data());
            if (a->AccType == 'D')
                return a->Code.raw();
        }
        throw std::logic_error("the generated chart has no detail account");
    }

    // What another user saves in a transaction of its own: an entry of aAmount debited to the
    // first detail account and credited to the last, whose lines come after every line there
    // was; or a line crediting aAmount to the last account, added to the first unposted entry,
    // whose first line takes the debit: the first in number order and the last.
    enum class Save { NewEntry, AddedLine };
    void anotherUserSaves(double aAmount, Save aKind = Save::NewEntry)
    {
        if (aKind == Save::NewEntry)
            vxtest::entrySavedByAnotherUser("BZ", 900000 + ++savedEntries, 20240915,
                                            {{first, money(aAmount)}, {last, -money(aAmount)}});
        else
            vxtest::lineAddedByAnotherUser(firstUnpostedEntry(), last, money(aAmount));
    }

    int32_t firstUnpostedEntry()
    {
        TVexaBtrieve& glth = file(dbGLTH);
        glth.SetKeyNumber(keys::GLTH::HeaderNo);
        for (bool found = glth.FirstRecord(); found; found = glth.NextRecord()) {
            const auto* h = static_cast<const gl_trans_header_record_type*>(glth.Data());
            if (h->Status == 'N' && h->Mode == 'N')
                return h->HeaderNo;
        }
        throw std::logic_error("the books have no unposted entry");
    }

    // Hooks that let another user save the entry once, halfway through the walk of the lines
    // (the first account already read, the last still to come): the one phase whose bar is
    // as long as the books' lines.
    vx::TrialBalanceHooks savingHalfway(bool& aSaved, Save aKind = Save::NewEntry)
    {
        auto maximum = std::make_shared<int>(0);
        auto steps = std::make_shared<int>(0);
        vx::TrialBalanceHooks h;
        h.ProgressStart = [maximum, steps](int aMax) {
            *maximum = aMax;
            *steps = 0;
        };
        h.ProgressStep = [this, maximum, steps, &aSaved, aKind] {
            if (!aSaved && *maximum >= made.Lines && ++*steps == made.Lines / 2) {
                anotherUserSaves(4321.09, aKind);
                aSaved = true;
            }
        };
        return h;
    }

    vxbench::BooksMade made;
    QByteArray first, last;
    int savedEntries = 0;
};

TEST_F(ReportRunSnapshot, TheLedgerReportsListTheSameRowsReadInOneSnapshot)
{
    const std::vector<std::pair<const char*, std::function<QString()>>> reports{
        {"trial balance", [this] { return trialBalance(); }},
        {"account activity", [this] { return glActivity(); }},
        {"balance sheet", [this] { return balanceSheet(); }},
        {"income statement", [this] { return incomeStatement(); }},
    };
    for (const auto& [name, build] : reports) {
        SCOPED_TRACE(name);
        const QString plain = build();
        QString held;
        {
            vx::ReadSnapshot snapshot;
            held = build();
            EXPECT_EQ(build(), held) << "a second build in the same snapshot";
        }
        EXPECT_GT(plain.count(u'\n'), 10) << plain.toStdString();
        EXPECT_EQ(held, plain);
    }
}

// A run that sums the lines by account reads them in number order: the same lines, each with
// its own header, and a step for each, as along the account key (the generator writes an entry's
// lines on accounts all over the chart); a stop asked at any step ends the walk there. Two lines
// added last, to the first entry and then to the last, take their headers out of number order.
TEST_F(ReportRunSnapshot, EveryLineInNumberOrderIsEveryLineAlongTheAccountKeyWithItsHeader)
{
    const std::vector<QByteArray> lines = records(dbGLTD);
    ASSERT_GE(lines.size(), 2u);
    for (const QByteArray& from : {lines.front(), lines.back()}) {
        trans_detail_record_type added{};
        std::memcpy(&added, from.constData(), sizeof added);
        added.No = 0;
        insert(dbGLTD, added);
    }
    const int walked = made.Lines + 2;
    using Visit = std::pair<QByteArray, QByteArray>;
    struct Walked {
        std::vector<Visit> visits;
        int steps = 0;
    };
    const auto visit = [](Walked& w) {
        return [&w](const trans_detail_record_type& aLine, const gl_trans_header_record_type& aHeader) {
            w.visits.emplace_back(QByteArray(reinterpret_cast<const char*>(&aLine), sizeof aLine),
                                  QByteArray(reinterpret_cast<const char*>(&aHeader), sizeof aHeader));
        };
    };
    Walked byAccount, byNumber;
    const TKeyBuff from{};
    ASSERT_TRUE(vx::repbal::walkLines(file(dbGLTD), file(dbGLTH), from, {}, [&] { return ++byAccount.steps > 0; }, {},
                                      visit(byAccount)));
    ASSERT_TRUE(vx::repbal::walkAllLines(file(dbGLTD), file(dbGLTH), [&] { return ++byNumber.steps > 0; },
                                         visit(byNumber)));
    EXPECT_EQ(byNumber.steps, walked);
    EXPECT_EQ(byAccount.steps, walked);
    EXPECT_NE(byNumber.visits, byAccount.visits) << "the two orders differ on these books";
    std::sort(byAccount.visits.begin(), byAccount.visits.end());
    std::sort(byNumber.visits.begin(), byNumber.visits.end());
    EXPECT_EQ(byNumber.visits, byAccount.visits);

    for (const int stopAt : {1, walked / 2, walked}) {
        Walked stopped;
        EXPECT_FALSE(vx::repbal::walkAllLines(file(dbGLTD), file(dbGLTH), [&] { return ++stopped.steps < stopAt; },
                                              visit(stopped)))
            << stopAt;
        EXPECT_EQ(stopped.steps, stopAt);
        EXPECT_EQ(int(stopped.visits.size()), stopAt - 1);
    }
}

TEST_F(ReportRunSnapshot, AnEntrySavedByAnotherUserDuringTheRunIsNotHalfSeen)
{
    bool saved = false;
    for (const Save kind : {Save::NewEntry, Save::AddedLine}) {
        SCOPED_TRACE(int(kind));
        const QString before = trialBalance();
        saved = false;
        QString during;
        {
            vx::ReadSnapshot snapshot;
            during = trialBalance(savingHalfway(saved, kind));
        }
        ASSERT_TRUE(saved) << "the walk of the lines never got halfway";
        EXPECT_EQ(during, before);
        EXPECT_NE(trialBalance(), before);
    }

    // Read one by one, a line added to an entry is seen by half: its credit on the last
    // account, not the debit of the entry's first line, read before it was saved. So the case
    // above is a real one.
    const QString after = trialBalance();
    saved = false;
    const QString unheld = trialBalance(savingHalfway(saved, Save::AddedLine));
    ASSERT_TRUE(saved);
    EXPECT_NE(unheld, after);
    EXPECT_NE(unheld, trialBalance());
}

TEST_F(ReportRunSnapshot, TheTrialBalanceDialogsRunReadsOneStateOfTheBooks)
{
    QWidget main;
    TTrialBalForm* form = trialBalanceDialog(main);
    auto viewerBody = [&main]() -> QString {
        const QList<TReportForm*> viewers = main.findChildren<TReportForm*>();
        if (viewers.size() != 1)
            return QStringLiteral("viewers: %1").arg(viewers.size());
        const QString body = bodyOf(viewers.front()->Grids);
        delete viewers.front();
        return body;
    };
    form->F10Click();
    const QString before = viewerBody();
    ASSERT_GT(before.count(u'\n'), 10) << before.toStdString();

    // The bar shows the walk of the lines: halfway along it another user saves an entry.
    bool saved = false;
    QObject::connect(form->fPB, &QProgressBar::valueChanged, form, [&](int aValue) {
        if (!saved && form->fPB->maximum() >= made.Lines && aValue == made.Lines / 2) {
            saved = true;
            anotherUserSaves(4321.09);
        }
    });
    form->F10Click();
    ASSERT_TRUE(saved) << "the run never got halfway along the lines";
    EXPECT_EQ(viewerBody(), before);

    form->F10Click();
    const QString after = viewerBody();
    EXPECT_NE(after, before);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'\n').toStdString();
    delete form;
}

// The trial balance reads each line of its range about once: the store file is not mapped while
// its run goes, so that the pages it passed do not stay with the program until the run ends.
TEST_F(ReportRunSnapshot, TheTrialBalanceDialogsRunReadsWithoutTheStoreFilesMap)
{
    QWidget main;
    TTrialBalForm* form = trialBalanceDialog(main);
    form->rgGeneralButtons->button(1)->click();  // "Visas", as trialBalance() asks
    // Another user's saves leave the program's cache of the store behind, and make a log long
    // enough to be written back: the run reads the books in the store file, where a map would.
    // Each saves a line on every detail account, whose index entries lie all over the store.
    std::vector<std::pair<QByteArray, int64_t>> everyAccount;
    TVexaBtrieve& acct = file(dbACCT);
    acct.SetKeyNumber(keys::ACCT::Code);
    for (bool found = acct.FirstRecord(); found; found = acct.NextRecord())
        if (const auto* a = static_cast<const account_record_type*>(acct.Data()); a->AccType == 'D')
            everyAccount.emplace_back(a->Code.raw(), everyAccount.size() % 2 ? -money(1) : money(1));
    everyAccount.pop_back();  // an even count: the entry balances
    for (int entry = 0; entry < 12; ++entry)
        vxtest::entrySavedByAnotherUser("BZ", 800000 + entry, 20240915, everyAccount);
    ASSERT_EQ(CallBtrieveSettle(), 0);
    const std::string store = (CompanyFolder + QStringLiteral("vexador.sqlite")).toStdString();
    // Looked at every 64th step: the process's map list is long to read.
    int steps = 0, looks = 0, mapped = 0;
    QObject::connect(form->fPB, &QProgressBar::valueChanged, form, [&] {
        if (++steps % 64 != 0)
            return;
        ++looks;
        mapped += vxtest::mapsFile(store);
    });
    form->F10Click();
    EXPECT_GE(steps, made.Lines);
    EXPECT_EQ(mapped, 0) << "of " << looks << " looks";
    const QList<TReportForm*> viewers = main.findChildren<TReportForm*>();
    ASSERT_EQ(viewers.size(), 1);
    EXPECT_EQ(bodyOf(viewers.front()->Grids), trialBalance());
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'\n').toStdString();
    delete viewers.front();
    delete form;
}

}  // namespace
