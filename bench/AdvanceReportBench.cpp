// The advance report of an accountable person with 100, 1 000 and 10 000 lines in its
// period, half paid out and half returned: both line blocks grown by copies, every line
// written, the income block kept, then saved.
#include "BenchMain.h"
#include "data/DcmRound.h"
#include "data/Vexa_Dat.h"
#include "debts/OnAccPrint.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "platform/workbook/Workbook.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace advance_report_bench {

namespace {

// Builds the form to be filled: each table entry is row, column and text, and the saved path is
// returned. The folder must exist already.
QString writeTemplate(const QString& folder)
{
    vx::Workbook plain;
    // The numbers are strings so that one array type holds all three parts. Rows 5 and 11 are the
    // only ones with @LINE fields, one for each block.
    const char* const cells[][3] = {
        {"1", "1", "@COMPANY.NAME"},           {"2", "1", "@PERSON"},         {"2", "3", "@FROM.LONG_DATE"},
        {"2", "4", "@TO.LONG_DATE"},           {"3", "1", "@BEGINNING_BALANCE"},
        {"4", "1", "Įplaukų dokumentų sąrašas:"},
        {"5", "1", "@LINE.#"},                 {"5", "2", "@LINE.DATE"},      {"5", "3", "@LINE.DOCUMENT"},
        {"5", "4", "@LINE.DB"},                {"6", "4", "@PERIOD.DB"},      {"7", "1", "@PERIOD.DEBIT.WORDS1"},
        {"10", "1", "Išlaidos"},
        {"11", "1", "@LINE.#"},                {"11", "2", "@LINE.DATE"},     {"11", "3", "@LINE.DOC_AND_NOTES"},
        {"11", "4", "@LINE.CR"},               {"12", "4", "@PERIOD.CR"},     {"13", "1", "@ENDING_BALANCE"},
    };
    // The texts hold Lithuanian letters and so are read as UTF-8; the first two parts are plain
    // digits.
    for (const auto& c : cells)
        plain.writeText(QString::fromLatin1(c[0]).toInt(), QString::fromLatin1(c[1]).toInt(), QString::fromUtf8(c[2]));
    const QString name = folder + QStringLiteral("/avansas.xlsx");
    plain.save(name);
    return name;
}

vx::AdvanceReportValues valuesOf(int lines)
{
    vx::AdvanceReportValues v;
    v.From = 20240101;
    v.To = 20241231;
    v.Today = 20250102;
    v.Person = QStringLiteral("Jonas Jonaitis");
    v.CompanyName = QStringLiteral("UAB Alfa");
    v.UnitWord = QStringLiteral("euras");
    v.CentWord = QStringLiteral("centas");
    for (int k = 0; k < lines; ++k) {
        on_account_line_record_type l{};
        // Month and day cycle separately and stay valid, as the day never passes 28: k = 13 gives
        // 20240101 + 100 + 13 = 20240214. The lines are therefore not in date order.
        l.Date = 20240101 + (k % 12) * 100 + k % 28;
        // The sign and the document's file alternate together: k = 0 is 100000 from dbCASH, k = 1
        // is -100100 from dbPCHD.
        l.Amount = (k % 2 ? -1 : 1) * (100000 + k * 100);
        l.Doc.Db = k % 2 ? dbPCHD : dbCASH;
        l.Doc.Code.setRaw(QByteArray("D-") + QByteArray::number(k));
        l.Notes.setRaw("pastaba");
        v.Lines.push_back(l);
    }
    return v;
}

void BM_AdvanceReport(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString form = writeTemplate(dir.path());
    const QString out = dir.path() + QStringLiteral("/out.xlsx");
    const int lines = static_cast<int>(state.range(0));
    const vx::AdvanceReportValues values = valuesOf(lines);
    // A named object, so that it lasts through every iteration; an unnamed one would end on this
    // line.
    vx::MoneyDisplayRateScope euros(0);
    // The form is opened anew each time, because filling changes the book; the template and the
    // values are made once, outside the timing.
    for (auto _ : state) {
        vx::TemplateWorkbook book(form);
        vx::fillAdvanceReport(book, values);
        book.save(out);
    }
    state.counters["lines/s"] = benchmark::Counter(double(lines) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AdvanceReport)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace advance_report_bench

VXBENCH_MAIN(vxbench::coreLibraryMain)
