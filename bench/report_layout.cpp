// Layout time of a long report in a real font: 50 000 body rows of four columns.
#include "BenchMain.h"
#include "shell/ReportLayout.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace report_layout {

// Fills the grids with rows and a page heading, then times how long RenderStringGrid takes to lay
// them out. The grids, font measure and paper are built once before the timed loop, so their cost
// stays out of the result. benchMain has to create the QApplication before the benchmarks run,
// because the font work here depends on it.
static void BM_ReportLayout50000Rows(benchmark::State& state)
{
    TReportGrids g;
    g.sgReportLines.setColCount(5);
    g.sgReportLines.FixedCols = 1;
    g.sgNewPage.setColCount(5);
    g.sgNewPage.FixedCols = 1;
    g.Used[2] = true;
    g.sgNewPage.appendRow({QString(), QStringLiteral("Data"), QStringLiteral("Dokumentas"),
                           QStringLiteral("Debetas"), QStringLiteral("Kreditas")});
    // Every fiftieth row, starting at row 0, carries the mBeg mark in the fixed column, which
    // makes 1000 marked rows.
    for (int i = 0; i < 50000; ++i)
        g.sgReportLines.appendRow({i % 50 == 0 ? QStringLiteral("mBeg") : QString(), QStringLiteral("2026-01-15"),
                                   QStringLiteral("SF-%1 Pardavimas").arg(i), QStringLiteral("%1,00").arg(i),
                                   QString()});
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(9);
    const FontReportMeasure measure(font);
    const ReportPaper paper;
    for (auto _ : state) {
        // The layout is destroyed at the end of each pass, so the measured time includes freeing
        // it.
        ReportLayout out = RenderStringGrid(g, paper, measure);
        benchmark::DoNotOptimize(out.pages.size());
    }
}
BENCHMARK(BM_ReportLayout50000Rows)->Unit(benchmark::kMillisecond);

int benchMain(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this must come first;
    // offscreen lets the run work without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

}  // namespace report_layout

VXBENCH_MAIN(report_layout::benchMain)
