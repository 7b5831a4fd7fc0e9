// The product card form showing one card of 1 000, 10 000 and 100 000 stored lines (a receipt
// at one of five costs and an issue on every date, a reservation every tenth date): the lines
// read by the line key, numbered, their layers of every date computed, the rows and totals
// built. s_per_line stays flat where the time grows with the lines alone.
#include "BenchMain.h"
#include "CompanyGenerator.h"
#include "KeptBooks.h"
#include "PeakMemory.h"

#include "data/Prod_Dat.h"
#include "data/Vexa_DB.h"
#include "shell/Messages.h"
#include "stock/Prod_Det.h"
#include "stock/Prod_Dlg.h"

#include <QApplication>
#include <QListWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>

namespace product_card_bench {

namespace {

class CardFiles {
public:
    explicit CardFiles(int aLines) : lines_(aLines)
    {
        vxbench::openInstallation(dir_.path());
        TVexaBtrieve pdhd(dbPDHD), pdln(dbPDLN);
        pdhd.Open();
        pdln.Open();
        product_header_record_type card{};
        card.CtrlAcct.setRaw("2010");
        card.ProdCode.setRaw("P1");
        card.Store.setRaw("S1");
        card.Name.setText(QStringLiteral("Prekė"));
        card.SaleMethod = 'F';
        card.Assembly = 'N';
        card.pType = 'P';
        card.Decimal = 2;
        pdln.BeginTransaction();  // one commit for the whole card, not one per line
        std::memcpy(pdhd.Data(), &card, sizeof card);
        pdhd.InsertRecord();
        static const double costs[] = {150, 162.5, 170, 181.25, 199.99};
        int32_t date = 20200101;
        for (int made = 0, day = 0; made < aLines; ++date, ++day) {
            for (char kind : {plRECEIPT, plFIFO_ISSUE, plRESERVATION}) {
                if (made >= aLines || (kind == plRESERVATION && day % 10 != 0))
                    continue;
                product_line_record_type l{};
                l.CtrlAcct = card.CtrlAcct;
                l.ProdCode = card.ProdCode;
                l.Store = card.Store;
                l.Date = date;
                l.flDate = date;
                l._type = kind;
                l.Units = kind == plRECEIPT ? 1000 : kind == plFIFO_ISSUE ? 900 : 50;
                l.Cost = kind == plRESERVATION ? 0 : costs[day % 5];
                l.Doc.Code.setRaw(QByteArray("SF-") + QByteArray::number(made));
                std::memcpy(pdln.Data(), &l, sizeof l);
                pdln.InsertRecord();
                ++made;
            }
        }
        pdln.EndTransaction();
    }
    void enter()
    {
        CompanyFolder = dir_.path() + QStringLiteral("/FIRMA/");
        GeneralFolder = dir_.path() + QStringLiteral("/GENERAL/");
    }
    int lines() const { return lines_; }

private:
    QTemporaryDir dir_;
    int lines_;
};

CardFiles& filesOf(int aLines)
{
    CardFiles& f = vxbench::keptBooks<CardFiles>(aLines);
    f.enter();
    return f;
}

void BM_ShowCard(benchmark::State& state)
{
    CardFiles& files = filesOf(int(state.range(0)));
    auto form = std::make_unique<TProductForm>(nullptr);
    QCoreApplication::sendPostedEvents(form.get(), WM_AFTERCREATE);
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    if (!form->FirstItem())
        throw std::logic_error("the card is not shown");
    form->SetData();  // the first list of this size touches its memory for the first time
    int rows = 0;
    for (auto _ : state) {
        form->SetData();
        rows = form->lbLines->count();
        if (form->lnList->Count() < files.lines())
            state.SkipWithError("the card shows fewer lines than it has");
    }
    state.counters["peak_MiB"] = vxbench::peakMiB();
    state.counters["rows"] = double(rows);
    state.counters["s_per_line"] = benchmark::Counter(
        double(files.lines()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_ShowCard)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace product_card_bench

VXBENCH_MAIN(vxbench::offscreenLibraryMain)
