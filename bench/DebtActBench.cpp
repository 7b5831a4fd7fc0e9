// The debt reconciliation act of one customer whose card holds 100, 1 000 and 10 000 lines
// (the shared generator's invoices and payments): the lines prepared, the template's names
// turned into numbers, its header tags filled, the line row copied once per further line,
// every line's row filled with its date, document, amounts and running balance, and the
// workbook saved as the user's scratch workbook. s_per_line stays flat where the time grows
// with the lines alone.
#include "BenchMain.h"
#include "CompanyGenerator.h"
#include "KeptBooks.h"

#include "data/Globals.h"
#include "data/SysUtils.h"
#include "debts/DrCrLines.h"
#include "debts/DrCr_Dlg.h"
#include "platform/workbook/Workbook.h"
#include "shell/Messages.h"
#include "shell/ShellOpen.h"

#include <QApplication>
#include <QFile>
#include <QToolButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <stdexcept>

namespace debt_act_bench {

namespace {

class ActBooks {
public:
    explicit ActBooks(int aLines)
    {
        vxbench::openInstallation(dir_.path());
        const vxbench::BooksSize size{.Accounts = 50, .Lines = 0, .Customers = 1, .DebtLines = aLines};
        label_ = vxbench::describe(size);
        made_ = vxbench::generateBooks(size).DebtLines;
        form_ = dir_.path() + QStringLiteral("/aktas.xlsx");
        writeTemplate();
    }
    void enter()
    {
        CompanyFolder = dir_.path() + QStringLiteral("/FIRMA/");
        GeneralFolder = dir_.path() + QStringLiteral("/GENERAL/");
        SpoolFolder = dir_.path() + u'/';
    }
    const std::string& label() const { return label_; }
    int made() const { return made_; }
    const QString& form() const { return form_; }

private:
    void writeTemplate()
    {
        vx::Workbook plain;
        const char* const header[] = {"@CUSTOMER.NAME", "@FROM.DATE", "@TO.DATE", "@BEGINNING_BALANCE"};
        const char* const line[] = {"@LINE.#", "@LINE.DATE", "@LINE.DOCUMENT", "@LINE.DB.AMOUNT", "@LINE.CR.AMOUNT",
                                    "@LINE.CURRENT.AMOUNT"};
        for (int c = 0; c < 4; ++c)
            plain.writeText(1, c + 1, QString::fromUtf8(header[c]));
        for (int c = 0; c < 6; ++c)
            plain.writeText(3, c + 1, QString::fromUtf8(line[c]));
        plain.writeText(4, 5, QStringLiteral("@PERIOD.CR.AMOUNT"));
        plain.writeText(5, 1, QStringLiteral("@ENDING_BALANCE.WORDS"));
        plain.save(form_);
    }

    QTemporaryDir dir_;
    std::string label_;
    int made_ = 0;
    QString form_;
};

ActBooks& booksOf(int aLines)
{
    ActBooks& b = vxbench::keptBooks<ActBooks>(aLines);
    b.enter();
    return b;
}

void BM_ReconciliationAct(benchmark::State& state)
{
    ActBooks& books = booksOf(int(state.range(0)));
    auto form = std::make_unique<TDrCrForm>(nullptr);
    QCoreApplication::sendPostedEvents(form.get(), WM_AFTERCREATE);
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    if (!form->FirstItem())
        throw std::logic_error("the card is not shown");
    form->ftDate = {0, 20991231};
    int opened = 0;
    QString written;
    vx::setShellOpener([&opened, &written](const QString& aFile) { return written = aFile, ++opened, true; });
    for (auto _ : state)
        form->ReconciliationAct(form->Button(bbiEXCEL), books.form());
    vx::setShellOpener({});
    if (opened != int(state.iterations()) || !QFile::exists(written))
        state.SkipWithError("no act was written");
    state.SetLabel(books.label());
    state.counters["s_per_line"] =
        benchmark::Counter(double(books.made()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReconciliationAct)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace debt_act_bench

VXBENCH_MAIN(vxbench::offscreenLibraryMain)
