// Showing a purchase and filling a screen of the purchase browser when the supplier's debt
// card holds 1 000, 10 000 and 50 000 lines. The purchases have no journal entry of their
// own, so the status text and the "Reg.Nr." column walk the card to the purchase's line;
// each purchase's line lies at the card's end (the worst case). One iteration of
// BM_ShowPurchase is the status text and the stored totals of one purchase of three lines;
// one of BM_BrowserScreen is the "Reg.Nr." of a screen of 20 purchases, each walking the card,
// and of BM_BrowserScreenOneWalk the same as the browser fills it, one walk for the screen.
#include "BenchMain.h"
#include "CompanyGenerator.h"
#include "KeptBooks.h"

#include "data/DUtils.h"
#include "data/DrCr_Dat.h"
#include "data/GL_Dat.h"
#include "data/Prch_Dat.h"
#include "purchases/Prch_Low.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace purchase_status_bench {

namespace {

constexpr int kScreen = 20;

class SupplierBooks {
public:
    explicit SupplierBooks(int aLines) : lines_(aLines)
    {
        vxbench::openInstallation(dir_.path());
        const vxbench::BooksSize size{.Accounts = 50, .Lines = 0, .Customers = 0, .DebtLines = 0};
        vxbench::generateBooks(size);
        control_ = vxbench::detail::accountCode(size, vxbench::detail::summaries(size));
        for (db_type db : {dbDCHD, dbDCLN, dbACCT, dbGLTH, dbOALN, dbOAHD, dbPCHD, dbPCLN, dbWDED})
            file(db);
        write();
    }

    TVexaBtrieve& file(db_type aDb) { return files_(aDb); }
    int lines() const { return lines_; }
    std::vector<purchase_header_record_type> purchases;

private:
    void write()
    {
        TVexaBtrieve& cards = file(dbDCHD);
        cards.BeginTransaction();
        drcr_header_record_type h{};
        h._Type = 'C';
        h.CtrlAcct.setRaw(control_);
        h.Code.setRaw("TIEK");
        vxbench::detail::insert(cards, &h);
        const int32_t card = cards.Position();
        // One journal entry per purchase of the screen: a debt line's entry is its own.
        auto newEntry = [this] {
            gl_trans_header_record_type entry{};
            entry.Journal.setRaw("PIRK");
            entry.TransNo = 1;
            vxbench::detail::insert(file(dbGLTH), &entry);
            return static_cast<const gl_trans_header_record_type*>(file(dbGLTH).Data())->HeaderNo;
        };
        for (int l = 0; l < lines_; ++l) {
            drcr_line_record_type d{};
            d._Type = 'C';
            d.CtrlAcct = h.CtrlAcct;
            d.Code = h.Code;
            d.LineNo = uint16_t(l % 65000);
            d.Date = IncIntDate(20240101, l * 365 / lines_, 0, 0);
            d.CR = 100000;
            d.Doc.Db = dbPCHD;
            const bool ours = l >= lines_ - kScreen;  // the screen's purchases, at the card's end
            d.Doc.Code.setRaw((ours ? "P-" : "X-") + QByteArray::number(l));
            d.TransNo = ours ? newEntry() : 0;
            d.Date = ours ? 20241231 : d.Date;
            vxbench::detail::insert(file(dbDCLN), &d);
            if (ours) {
                purchase_header_record_type p{};
                p.PrchCode = d.Doc.Code;
                p.From.Code = h.Code;
                p.Date = 20241231;
                p.Status = 'G';
                p.Mode = 'G';
                p.DebtLinkNo = card;
                vxbench::detail::insert(file(dbPCHD), &p);
                purchases.push_back(p);
                for (uint16_t n = 0; n < 3; ++n) {
                    purchase_detail_record_type line{};
                    line.PrchCode = p.PrchCode;
                    line.LineNo = n;
                    line.Quantity = 2;
                    line.PrchPrice = 150;
                    vxbench::detail::insert(file(dbPCLN), &line);
                }
            }
        }
        cards.EndTransaction();
    }

    QTemporaryDir dir_;
    int lines_;
    QByteArray control_;
    vxbench::Files files_;
};

SupplierBooks& booksOf(int aLines)
{
    return vxbench::keptBooks<SupplierBooks>(aLines);
}

void BM_ShowPurchase(benchmark::State& state)
{
    SupplierBooks& books = booksOf(int(state.range(0)));
    const vx::PurchaseLinkFiles files{books.file(dbGLTH), books.file(dbOALN), books.file(dbOAHD),
                                      books.file(dbDCHD), books.file(dbDCLN), books.file(dbACCT)};
    const purchase_header_record_type& p = books.purchases.back();
    TPrchCollection lines(10, 10);
    for (auto _ : state) {
        vx::loadPurchaseLines(books.file(dbPCLN), p.PrchCode, lines);
        const vx::StoredPurchaseTotals totals = vx::storedPurchaseTotals(p, lines, books.file(dbWDED));
        lnk_drcr_type type = drcrVEND;
        const QString text = vx::purchaseLinkText(p, lines, files, type);
        if (!text.contains(QStringLiteral("PIRK #1/")))
            state.SkipWithError("the debt line's entry was not found");
        benchmark::DoNotOptimize(totals);
    }
    state.SetLabel(std::to_string(books.lines()) + " debt lines");
}

void BM_BrowserScreen(benchmark::State& state)
{
    SupplierBooks& books = booksOf(int(state.range(0)));
    for (auto _ : state) {
        int32_t sum = 0;
        for (const purchase_header_record_type& p : books.purchases)
            sum += vx::purchaseRegNo(p, books.file(dbDCHD), books.file(dbDCLN));
        if (sum == 0)
            state.SkipWithError("no journal number found");
        benchmark::DoNotOptimize(sum);
    }
    state.SetLabel(std::to_string(books.lines()) + " debt lines, " + std::to_string(kScreen) + " rows");
}

// As the browser fills a screen: one walk of the card for all its rows.
void BM_BrowserScreenOneWalk(benchmark::State& state)
{
    SupplierBooks& books = booksOf(int(state.range(0)));
    for (auto _ : state) {
        vx::PurchaseRegNos regNos(books.file(dbDCHD), books.file(dbDCLN));
        int32_t sum = 0;
        for (const purchase_header_record_type& p : books.purchases)
            sum += regNos.of(p);
        if (sum == 0)
            state.SkipWithError("no journal number found");
        benchmark::DoNotOptimize(sum);
    }
    state.SetLabel(std::to_string(books.lines()) + " debt lines, " + std::to_string(kScreen) + " rows");
}

BENCHMARK(BM_ShowPurchase)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrowserScreen)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrowserScreenOneWalk)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace purchase_status_bench

VXBENCH_MAIN(vxbench::coreLibraryMain)
