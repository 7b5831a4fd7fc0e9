// The number proposal of a new invoice on INVC files of 1 000, 10 000 and 100 000 invoices in
// three series A, B and C numbered in sequence: with the latest invoice the newest of series
// A (26 probes and one step per candidate), and with the latest invoice back-dated to the
// first of series A, whose candidate then steps over every taken number of the series.
#include "BenchMain.h"
#include "CompanyGenerator.h"
#include "KeptBooks.h"

#include "data/Inv_Dat.h"
#include "sales/InvNumber.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace inv_number_bench {

namespace {

class InvoiceBooks {
public:
    InvoiceBooks(int aInvoices, bool aBackDated)
    {
        vxbench::openInstallation(dir_.path());
        file_ = std::make_unique<TVexaBtrieve>(dbINVC);
        file_->Open();
        file_->BeginTransaction();
        const int perSeries = aInvoices / 3;
        for (int i = 0; i < 3 * perSeries; ++i) {
            invoice_header_record_type h{};
            const char series = char('A' + i / perSeries % 3);
            const int no = i % perSeries + 1;
            h.InvCode.setRaw(series + QByteArray::number(no).rightJustified(6, '0'));
            h.Date = DateTime2IntDate(QDate(2024, 1, 1).addDays(i / 100));
            if (series == 'A' && no == (aBackDated ? 1 : perSeries))
                h.Date = 20300101;  // the latest invoice
            std::memcpy(file_->Data(), &h, sizeof h);
            file_->InsertRecord();
        }
        file_->EndTransaction();
        expected_ = u'A' + QString::number(perSeries + 1).rightJustified(6, u'0');
    }
    void enter() { CompanyFolder = dir_.path() + QStringLiteral("/FIRMA/"); }
    TVexaBtrieve& file() { return *file_; }
    const QString& expected() const { return expected_; }

private:
    QTemporaryDir dir_;
    std::unique_ptr<TVexaBtrieve> file_;
    QString expected_;
};

InvoiceBooks& booksOf(int aInvoices, bool aBackDated)
{
    InvoiceBooks& b = vxbench::keptBooks<InvoiceBooks>(aInvoices, aBackDated);
    b.enter();
    return b;
}

void BM_ProposeInvoiceNumbers(benchmark::State& state)
{
    const bool backDated = state.range(1) != 0;
    InvoiceBooks& books = booksOf(int(state.range(0)), backDated);
    for (auto _ : state) {
        const vx::InvoiceNumberProposal p = vx::proposeInvoiceNumbers(books.file(), QString(), {}, 0);
        if (p.Shown < 0 || p.Candidates[p.Shown] != books.expected())
            state.SkipWithError("another number than the next of series A");
    }
    state.SetLabel(std::to_string(state.range(0)) + " invoices, latest " +
                   (backDated ? "the first of its series" : "the newest of its series"));
}

BENCHMARK(BM_ProposeInvoiceNumbers)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace inv_number_bench

VXBENCH_MAIN(vxbench::offscreenLibraryMain)
