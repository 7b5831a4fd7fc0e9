// Filling a template: one line row copied to 100, 1 000 and 10 000 lines, every line
// written (two texts, a date and an amount), the total below summing them, then saved.
#include "BenchMain.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "platform/workbook/Workbook.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace template_bench {

namespace {

// Row 2 is the line row that the benchmark copies, and row 3 holds the total's label with its
// amount cell left empty for the formula. Row 4 gives the form a closing row below the total. The
// caller owns the folder and gets back the saved file's path.
QString writeTemplate(const QString& folder)
{
    vx::Workbook plain;
    const int money = plain.addFormat({QStringLiteral("0.00"), 0});
    plain.setColumnFormat(4, money);
    plain.writeText(1, 1, QStringLiteral("Nr."));
    plain.writeText(1, 2, QStringLiteral("Dokumentas"));
    plain.writeText(1, 3, QStringLiteral("Data"));
    plain.writeText(1, 4, QStringLiteral("Suma"));
    plain.writeText(2, 1, QStringLiteral("@27"));
    plain.writeText(2, 2, QStringLiteral("@29"));
    plain.writeText(2, 3, QStringLiteral("@28"));
    plain.writeText(2, 4, QStringLiteral("@32"));
    plain.writeText(3, 3, QStringLiteral("Iš viso"));
    plain.writeText(4, 1, QStringLiteral("Pabaiga"));
    const QString name = folder + QStringLiteral("/forma.xlsx");
    plain.save(name);
    return name;
}

void BM_FillCopiedRows(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString form = writeTemplate(dir.path());
    const QString out = dir.path() + QStringLiteral("/out.xlsx");
    const int lines = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Read afresh in each iteration, since the filling changes the book; the timing therefore
        // includes reading the form.
        vx::TemplateWorkbook book(form);
        // Set while the total is still in row 3: from two lines up, the loop below writes an
        // amount to that cell.
        book.writeFormula(3, 4, QStringLiteral("SUM(D2:D2)"));
        const int dated = book.addStyle(book.cellStyle(2, 3), {QStringLiteral("yyyy/mm/dd"), false, false, {}});
        // The original row counts as a line: 100 lines take 99 copies and fill rows 2 to 101.
        book.copyRows(2, 2, lines - 1);
        for (int k = 0; k < lines; ++k) {
            const int row = 2 + k;
            book.writeText(row, 1, QString::number(k + 1));
            book.writeText(row, 2, QStringLiteral("SF-%1").arg(k + 1));
            book.setCellStyle(row, 3, dated);
            book.writeDate(row, 3, QDate(2026, 1, 1).addDays(k % 365));
            book.writeNumber(row, 4, 12.5 + k);
        }
        book.save(out);
    }
    // Lines of all iterations over the measured time: 20 fills of 1 000 lines in 2 s give 10 000.
    state.counters["rows/s"] = benchmark::Counter(double(lines) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FillCopiedRows)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace template_bench

VXBENCH_MAIN(vxbench::coreLibraryMain)
