// The next number of a money document on MPTH files of 1 000, 10 000 and 100 000 documents
// where the order type sought is one document in ten or one in a thousand: the newest
// document of the type lies that many documents back on the date key, and the walk steps
// back over the other types to it. The documents are dated one a day in turn, the sought
// type numbered right-aligned in sequence, the others with a prefix of their own.
#include "BenchMain.h"
#include "CompanyGenerator.h"
#include "KeptBooks.h"

#include "cashbank/MP_Number.h"
#include "data/MP_Dat.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <utility>

namespace money_number_bench {

namespace {

class MoneyBooks {
public:
    MoneyBooks(int aDocuments, int aOneIn)
    {
        vxbench::openInstallation(dir_.path());
        file_ = std::make_unique<TVexaBtrieve>(dbMPTH);  // named by the company folder now set
        file_->Open();
        file_->BeginTransaction();
        int numbered = 0;
        for (int i = 0; i < aDocuments; ++i) {
            mp_trans_header_record_type mp{};
            const bool sought = i % aOneIn == 0;
            mp.OrderType = sought ? 'C' : 'B';
            mp.Code.setRaw(sought ? QString::number(++numbered).rightJustified(10).toLatin1()
                                  : "MN-" + QByteArray::number(i));
            mp.Date = DateTime2IntDate(QDate(2024, 1, 1).addDays(i / 40));
            std::memcpy(file_->Data(), &mp, sizeof mp);
            file_->InsertRecord();
        }
        file_->EndTransaction();
        expected_ = QString::number(numbered + 1).rightJustified(10);
    }
    void enter() { CompanyFolder = dir_.path() + QStringLiteral("/FIRMA/"); }
    TVexaBtrieve& file() { return *file_; }
    const QString& expected() const { return expected_; }

private:
    QTemporaryDir dir_;
    std::unique_ptr<TVexaBtrieve> file_;
    QString expected_;
};

MoneyBooks& booksOf(int aDocuments, int aOneIn)
{
    MoneyBooks& b = vxbench::keptBooks<MoneyBooks>(aDocuments, aOneIn);
    b.enter();
    return b;
}

void BM_NextNumber(benchmark::State& state)
{
    MoneyBooks& books = booksOf(int(state.range(0)), int(state.range(1)));
    QString text;
    for (auto _ : state) {
        if (!vx::nextMoneyNumber(books.file(), 'C', 0, text) || text != books.expected())
            state.SkipWithError("another number than the next of the sequence");
    }
    state.SetLabel(std::to_string(state.range(0)) + " documents, the type one in " + std::to_string(state.range(1)));
}

BENCHMARK(BM_NextNumber)
    ->ArgsProduct({{1000, 10000, 100000}, {10, 1000}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace money_number_bench

VXBENCH_MAIN(vxbench::offscreenLibraryMain)
