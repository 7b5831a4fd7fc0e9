// The debt card form on one customer's card of 1 000, 10 000 and 50 000 lines (the shared
// generator's invoices and payments, with a counter account added): showing the card (lines
// read, matched, their rows built) and saving it with one changed line (the edit's reload,
// the save by difference that writes one line and the header, and the reload after it), and
// a repayment entered on the line page.
// s_per_line stays flat where the time grows with the lines alone; peak_MiB is the process's
// peak so far.
#include "BenchMain.h"
#include "CompanyGenerator.h"
#include "KeptBooks.h"
#include "PeakMemory.h"

#include "data/Acct_Dat.h"
#include "debts/DrCrLines.h"
#include "debts/DrCr_Dlg.h"
#include "shell/Comps.h"
#include "shell/Messages.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <stdexcept>
#include <memory>

namespace dr_cr_card_bench {

namespace {

class CardBooks {
public:
    explicit CardBooks(int aLines)
    {
        vxbench::openInstallation(dir_.path());
        const vxbench::BooksSize size{.Accounts = 50, .Lines = 0, .Customers = 1, .DebtLines = aLines};
        label_ = vxbench::describe(size);
        made_ = vxbench::generateBooks(size).DebtLines;
        giveCounterAccount();
    }
    void enter()
    {
        CompanyFolder = dir_.path() + QStringLiteral("/FIRMA/");
        GeneralFolder = dir_.path() + QStringLiteral("/GENERAL/");
    }
    const std::string& label() const { return label_; }
    int made() const { return made_; }

private:
    // The generator's card has no counter account: a creditor account of its own serves.
    void giveCounterAccount()
    {
        TVexaBtrieve acct(dbACCT), dchd(dbDCHD);
        acct.Open();
        dchd.Open();
        account_record_type a{};
        a.Code.setRaw("VS");
        a.Name.setRaw("Kreditoriai");
        a.Level = '1';
        a.AccType = 'D';
        a.Group = 'K';
        std::memcpy(acct.Data(), &a, sizeof a);
        acct.InsertRecord();
        if (!dchd.StepFirstRecord())
            throw std::logic_error("the books have no card");
        static_cast<drcr_header_record_type*>(dchd.Data())->Account.setRaw("VS");
        dchd.UpdateRecord();
    }

    QTemporaryDir dir_;
    std::string label_;
    int made_ = 0;
};

CardBooks& booksOf(int aLines)
{
    CardBooks& b = vxbench::keptBooks<CardBooks>(aLines);
    b.enter();
    return b;
}

std::unique_ptr<TDrCrForm> cardForm()
{
    auto form = std::make_unique<TDrCrForm>(nullptr);
    QCoreApplication::sendPostedEvents(form.get(), WM_AFTERCREATE);
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    if (!form->FirstItem())
        throw std::logic_error("the card is not shown");
    return form;
}

void perLine(benchmark::State& state, const CardBooks& aBooks)
{
    state.SetLabel(aBooks.label());
    state.counters["s_per_line"] =
        benchmark::Counter(double(aBooks.made()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peak_MiB"] = vxbench::peakMiB();
}

void BM_ShowCard(benchmark::State& state)
{
    CardBooks& books = booksOf(int(state.range(0)));
    auto form = cardForm();
    for (auto _ : state) {
        form->SetData();
        if (form->lnList->Count() != books.made())
            state.SkipWithError("the card shows another number of lines");
    }
    perLine(state, books);
}

void BM_SaveOneChangedLine(benchmark::State& state)
{
    CardBooks& books = booksOf(int(state.range(0)));
    auto form = cardForm();
    int64_t step = 0;
    for (auto _ : state) {
        form->EditStart();
        drcr_line_record_type& l = form->lnList->At(form->lnList->Count() / 2)->Line;
        l.Notes.setText(QStringLiteral("Pastaba %1").arg(++step));
        form->ChangesPending = true;
        form->EditSave();
        if (form->ldMode != ldLOOKUP)
            state.SkipWithError("the card was not saved");
    }
    perLine(state, books);
}

// A repayment entered on the line page and saved into the card's list (the proposal of
// what is owed, the closing cent, the list re-matched and its rows rebuilt), then deleted
// again, so that every iteration sees the same card.
void BM_LinePageRepayment(benchmark::State& state)
{
    CardBooks& books = booksOf(int(state.range(0)));
    auto form = cardForm();
    form->EditStart();
    for (auto _ : state) {
        form->LineReturned();
        form->ts1_elCredit->setText(QStringLiteral("1,00"));
        form->LineSave();
        if (form->emp || form->lnList->Count() != books.made() + 1)
            state.SkipWithError("the line was not saved");
        form->LineDelete();
    }
    perLine(state, books);
}

#define CARD_SIZES Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_ShowCard)->CARD_SIZES;
BENCHMARK(BM_SaveOneChangedLine)->CARD_SIZES;
BENCHMARK(BM_LinePageRepayment)->CARD_SIZES;
#undef CARD_SIZES

}  // namespace

}  // namespace dr_cr_card_bench

VXBENCH_MAIN(vxbench::offscreenLibraryMain)
