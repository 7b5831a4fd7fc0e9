// Reading bank statements of 1 000, 10 000 and 100 000 entries against 5 000 customer cards
// with bank accounts and debt cards: the safe XML load, the amount check, identification
// and classification of every entry. s_per_entry stays flat where the time grows with the
// entries alone.
#include "BenchMain.h"
#include "CompanyGenerator.h"
#include "StatementBooks.h"

#include "cashbank/BankImpRead.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>

namespace bank_imp_bench {

namespace {

void BM_ReadStatement(benchmark::State& state)
{
    const int n = int(state.range(0));
    const QString path = vxbench::statementBooks().statement(n);
    vxbench::StatementReading reading;
    TBankImportCollection& items = reading.Items;
    for (auto _ : state) {
        const BankReadResult r = reading.Reader->read(path, QStringLiteral("IMONE"), items);
        if (items.Count() != n || r.Counts.P + r.Counts.T + r.Counts.B != n)
            state.SkipWithError("not every entry was read and classed");
    }
    state.SetLabel(std::to_string(vxbench::kStatementCustomers) + " customers");
    state.counters["s_per_entry"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_ReadStatement)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace bank_imp_bench

VXBENCH_MAIN(vxbench::coreLibraryMain)
