// A product card's key change carried to the invoice lines, the purchase lines and the kit
// components over files of 10 000, 100 000 and 300 000 invoice lines and as many purchase
// lines (one in a hundred naming the card), inside a transaction that is rolled back after
// each run so that every run renames the same lines. s_per_record stays flat where the time
// grows with the files alone.
#include "BenchMain.h"
#include "CompanyGenerator.h"
#include "KeptBooks.h"

#include "data/Inv_Dat.h"
#include "data/Prch_Dat.h"
#include "data/Prod_Dat.h"
#include "data/Vexa_DB.h"
#include "stock/ProdCardSave.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>

namespace product_key_bench {

namespace {

// The store and control account are the same for every key here, so two keys differ by product
// code alone.
vx::ProductKey key(const char* aCode)
{
    vx::ProductKey k;
    k.CtrlAcct.setRaw("2010");
    k.ProdCode.setRaw(aCode);
    k.Store.setRaw("S1");
    return k;
}

class LineFiles {
public:
    // Fills the three line files once for a size. The keys go straight into the lines and no
    // product card record is inserted, so the rename has only lines to work on.
    explicit LineFiles(int aLines) : lines_(aLines)
    {
        vxbench::openInstallation(dir_.path());
        TVexaBtrieve inln(dbINLN), pcln(dbPCLN), pdln(dbPDLN);
        inln.Open();
        pcln.Open();
        pdln.Open();
        // Begun and ended through inln alone, around the inserts into all three files, so the fill
        // is not committed line by line.
        inln.BeginTransaction();
        for (int i = 0; i < aLines; ++i) {
            // Indexes 0, 100, 200 and so on name P1: 100 of 10 000 lines. BM_KeyChange counts on
            // this share.
            const vx::ProductKey k = key(i % 100 == 0 ? "P1" : "P2");
            invoice_detail_record_type l{};
            l.InvCode.setRaw(QByteArray("SF-") + QByteArray::number(i / 5));
            l.LineNo = uint16_t(i % 5 + 1);
            l.Item.CtrlAcct = k.CtrlAcct;
            l.Item.ProdCode = k.ProdCode;
            l.Item.Store = k.Store;
            l.Item.Units = 100;
            std::memcpy(inln.Data(), &l, sizeof l);
            inln.InsertRecord();
            purchase_detail_record_type p{};
            p.PrchCode.setRaw(QByteArray("PR-") + QByteArray::number(i / 5));
            p.LineNo = uint16_t(i % 5 + 1);
            p.ItemCtrlAcct = k.CtrlAcct;
            p.ItemProdCode = k.ProdCode;
            p.ItemStore = k.Store;
            p.Quantity = 100;
            std::memcpy(pcln.Data(), &p, sizeof p);
            pcln.InsertRecord();
        }
        // The same 100 kit lines in every size; the even ones, 50 in all, have P1 as their
        // component.
        for (int i = 0; i < 100; ++i) {
            product_line_record_type l{};
            l.CtrlAcct.setRaw("2010");
            l.ProdCode.setRaw(QByteArray("K") + QByteArray::number(i));
            l.Store.setRaw("S1");
            l._type = 'S';
            const vx::ProductKey part = key(i % 2 == 0 ? "P1" : "P2");
            l.SetCtrlAcct = part.CtrlAcct;
            l.SetProdCode = part.ProdCode;
            l.SetStore = part.Store;
            l.SetUnits = 1;
            std::memcpy(pdln.Data(), &l, sizeof l);
            pdln.InsertRecord();
        }
        inln.EndTransaction();
    }
    // Points the global folders at this size's directory. filesOf calls it each time, before the
    // benchmark opens its files, as another size may have been entered in between.
    void enter()
    {
        CompanyFolder = dir_.path() + QStringLiteral("/FIRMA/");
        GeneralFolder = dir_.path() + QStringLiteral("/GENERAL/");
    }
    int lines() const { return lines_; }

private:
    // Deletes the directory when destroyed, so the object must outlive every use of its files.
    QTemporaryDir dir_;
    int lines_;
};

LineFiles& filesOf(int aLines)
{
    LineFiles& f = vxbench::keptBooks<LineFiles>(aLines);
    f.enter();
    return f;
}

void BM_KeyChange(benchmark::State& state)
{
    LineFiles& files = filesOf(int(state.range(0)));
    TVexaBtrieve inln(dbINLN), pcln(dbPCLN), pdln(dbPDLN);
    inln.Open();
    pcln.Open();
    pdln.Open();
    vx::KeyChangeWrites w;
    for (auto _ : state) {
        inln.BeginTransaction();
        w = vx::propagateProductKey(inln, pcln, pdln, key("P1"), key("P9"));
        // Puts the P1 keys back; otherwise the next run would find no line to rename. The begin
        // and the rollback are timed with the rename.
        inln.AbortTransaction();
        // Exact only for sizes divisible by 100: 150 lines would hold two P1 lines, at 0 and 100,
        // while 150 / 100 gives 1.
        if (w.InvoiceLines != files.lines() / 100 || w.PurchaseLines != files.lines() / 100 || w.KitLines != 50)
            state.SkipWithError("the key change renamed other lines than those naming the card");
    }
    state.counters["renamed"] = double(w.InvoiceLines + w.PurchaseLines + w.KitLines);
    // Divides by all stored lines, not the renamed ones: 20 100 for the size of 10 000.
    state.counters["s_per_record"] = benchmark::Counter(
        double(2 * files.lines() + 100), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_KeyChange)->Arg(10000)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace product_key_bench

VXBENCH_MAIN(vxbench::coreLibraryMain)
