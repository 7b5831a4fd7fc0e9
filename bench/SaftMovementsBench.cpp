// The audit file's movements of goods of a year: 2 000, 5 000 and 10 000 documents, half
// purchases and half sales invoices dated over 2024, each with one to five lines of 200
// products (one stock account, two stores), so that each card is named by a hundred
// documents and more; every tenth purchase is a return and every tenth invoice a returned
// sale. Each document has its GL transaction, and each line its stock line on the card with
// the document's number, so that every check passes: the first pass (the count and each
// document against its cards), the writing walk and the card check are timed apart, from
// the progress captions of the section, and the section's peak memory (ru_maxrss) is that
// of a process of its own. Times are the best of three runs; the section is written to
// /dev/null.
//
//   bench_SaftMovementsBench [documents ...]   the table (default: 5000 10000 20000)
//   bench_SaftMovementsBench build <folder> <n>
//   bench_SaftMovementsBench run <folder>
#include "BenchMain.h"
#include "ChildRun.h"
#include "CompanyGenerator.h"

#include "data/Inv_Dat.h"
#include "data/Prch_Dat.h"
#include "data/Prod_Dat.h"
#include "ledger/LedgerRun.h"
#include "shell/Run.h"
#include "stock/Prod_Det.h"
#include "taxreports/SaftMovementOfGoods.h"
#include "taxreports/SaftRun.h"
#include "taxreports/SaftXml.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace saft_movements_bench {

namespace {

constexpr int kRuns = 3;
constexpr int kProducts = 200;
// The account, product code and store together name a card, so this one code has to go into the
// chart, the document lines, the card lines and the cards alike.
constexpr const char* kStock = "2040";
using Clock = std::chrono::steady_clock;

// On Linux ru_maxrss is in KiB and is a high-water mark that never falls during a process. A
// second run in the same process would inherit the peak of the first.
long peakKiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

QByteArray productCode(int aIndex) { return "P" + QByteArray::number(1000 + aIndex); }
// The store follows from the product's index, even to S1 and odd to S2, so a product has one card
// only. Code and store must be asked for with the same index, or a line would point to a card that
// is not there.
QByteArray storeCode(int aIndex) { return aIndex % 2 ? "S2" : "S1"; }

// The build role of the child process: fills the folder with books and prints two counts, which
// table() reads back from its output.
int build(const std::string& aFolder, int aDocuments)
{
    vxbench::openInstallation(QString::fromStdString(aFolder));
    vxbench::Files files;
    TVexaBtrieve& accounts = files(dbACCT);
    // This transaction stays open over all the inserts below and ends after the last card.
    accounts.BeginTransaction();
    account_record_type stock = vxbench::detail::detailAccount(kStock, 'T');
    stock.SAFTAccount.setRaw(kStock);
    vxbench::detail::insert(accounts, &stock);

    // Running stock balance of each product, kept by cardLine and read when the cards themselves
    // are written at the end.
    std::vector<int> units(kProducts, 0);
    TVexaBtrieve& cardLines = files(dbPDLN);
    // Adds the card's side of one document line and moves the balance with it: a receipt adds its
    // units and another kind takes them off, so a receipt of 12 and an issue of 5 leave 7.
    const auto cardLine = [&](int aProduct, char aKind, std::int32_t aDate, std::int32_t aUnits,
                              const long_code_type& aDoc, std::uint8_t aDb) {
        product_line_record_type l{};
        l.CtrlAcct.setRaw(kStock);
        l.ProdCode.setRaw(productCode(aProduct));
        l.Store.setRaw(storeCode(aProduct));
        l.Date = aDate;
        l.flDate = aDate;
        l._type = aKind;
        l.Units = aUnits;
        l.Cost = 150;
        // The file and code of the document tie the card line back to it, so both must be those of
        // the header the line belongs to.
        l.Doc.Db = aDb;
        l.Doc.Code = aDoc;
        vxbench::detail::insert(cardLines, &l);
        units[std::size_t(aProduct)] += aKind == plRECEIPT ? aUnits : -aUnits;
    };
    // The fixed seed gives the same sequence on each build, and plain remainders keep it from
    // depending on the library's distributions. One more draw anywhere in the loop shifts all the
    // values after it and makes new timings hard to compare with old ones.
    std::mt19937 random(20240101);
    TVexaBtrieve& headers = files(dbGLTH);
    // Inserts a transaction header and returns its number. HeaderNo is not set here but read back
    // from the file's current record, so it has to be taken right after the insert. The caller
    // stores it in its document as TransNo.
    const auto entry = [&](std::int32_t aDate) {
        gl_trans_header_record_type h{};
        h.Journal.setRaw("BZ");
        h.TransDate = aDate;
        h.Status = 'N';
        h.Mode = 'N';
        vxbench::detail::insert(headers, &h);
        return std::int32_t{vx::rec<gl_trans_header_record_type>(headers).HeaderNo};
    };
    for (int d = 0; d < aDocuments; ++d) {
        // Dates are decimal yyyymmdd numbers, so a month is worth 100: month draw 2 and day draw
        // 14 give 20240315. The day draw ends at 27, so the day never passes 28.
        const std::int32_t date = 20240101 + std::int32_t(random() % 12) * 100 + std::int32_t(random() % 28);
        const int lines = 1 + int(random() % 5);
        // Even numbers become purchases and odd ones invoices, which splits the documents in half.
        if (d % 2 == 0) {
            purchase_header_record_type p{};
            p.PrchCode.setRaw("P-" + QByteArray::number(d));
            p.Date = date;
            p.TransNo = entry(date);
            // Purchases have even numbers only, so every twentieth document is every tenth
            // purchase: 0, 20, 40 and so on.
            p.Status = d % 20 == 0 ? 'N' : 'A';
            p.Mode = 'P';
            p.InvType = 'P';
            p.From.Code.setRaw("TIEK");
            p.SoldTo.Code.setRaw("MES");
            vxbench::detail::insert(files(dbPCHD), &p);
            for (int l = 0; l < lines; ++l) {
                // The product is drawn anew for each line, so a document may name the same card
                // more than once.
                const int product = int(random() % kProducts);
                purchase_detail_record_type line{};
                line.PrchCode = p.PrchCode;
                line.LineNo = uint16_t(l);
                line.ItemCtrlAcct.setRaw(kStock);
                line.ItemProdCode.setRaw(productCode(product));
                line.ItemStore.setRaw(storeCode(product));
                line.ItemMeasure.setRaw("vnt");
                line.Quantity = 1 + int(random() % 20);
                line.UnitCost = 150;
                vxbench::detail::insert(files(dbPCLN), &line);
                // A returned purchase leaves the stock, so it is an issue on the card. The kind is
                // chosen from the status just stored, which keeps header and card in step, and
                // quantity, date and code are handed over unchanged for the checks to match.
                cardLine(product, p.Status == 'N' ? plFIFO_ISSUE : plRECEIPT, date, line.Quantity, p.PrchCode, dbPCHD);
            }
        } else {
            invoice_header_record_type inv{};
            inv.InvCode.setRaw("S-" + QByteArray::number(d));
            inv.Date = date;
            inv.TransNo = entry(date);
            // Invoices have odd numbers, hence the remainder of 1: documents 1, 21, 41 and so on
            // are returned sales, whose goods come back to the card as receipts.
            inv.Status = d % 20 == 1 ? 'G' : 'A';
            inv.Mode = 'P';
            inv.InvType = 'P';
            inv.Payee.Code.setRaw("PIRK");
            inv.Customer.Code.setRaw("MES");
            vxbench::detail::insert(files(dbINVC), &inv);
            for (int l = 0; l < lines; ++l) {
                const int product = int(random() % kProducts);
                invoice_detail_record_type line{};
                line.InvCode = inv.InvCode;
                line.LineNo = uint16_t(l);
                line.Item.CtrlAcct.setRaw(kStock);
                line.Item.ProdCode.setRaw(productCode(product));
                line.Item.Store.setRaw(storeCode(product));
                line.Item.Measure.setRaw("vnt");
                // A sale line takes at most 10 units where a purchase line brings up to 20, so
                // stock tends to grow over the year.
                line.Item.Units = 1 + int(random() % 10);
                line.Prch.UnitCost = 150;
                vxbench::detail::insert(files(dbINLN), &line);
                cardLine(product, inv.Status == 'G' ? plRECEIPT : plFIFO_ISSUE, date, line.Item.Units, inv.InvCode,
                         dbINVC);
            }
        }
    }
    // The cards come last because their stock on hand is known only when all the documents have
    // been through cardLine.
    for (int i = 0; i < kProducts; ++i) {
        product_header_record_type c{};
        c.CtrlAcct.setRaw(kStock);
        c.ProdCode.setRaw(productCode(i));
        c.Store.setRaw(storeCode(i));
        c.ItemMeasure.setRaw("vnt");
        c.SaleMethod = plFIFO_ISSUE;
        c.Assembly = 'N';
        c.pType = 'P';
        // The draws do not stop a product from being issued more than it was received; such a
        // balance is stored as zero.
        c.OnHandUnits = std::max(units[std::size_t(i)], 0);
        c.LstPrchDate = 20241201;
        c.LstSaleDate = 20241201;
        vxbench::detail::insert(files(dbPDHD), &c);
    }
    accounts.EndTransaction();
    // Document lines first, then card lines, in the order table() scans them. In a fresh folder
    // the two are equal, as each document line adds one card line.
    std::printf("%lld %lld\n", static_cast<long long>(files(dbPCLN).RecordCount() + files(dbINLN).RecordCount()),
                static_cast<long long>(files(dbPDLN).RecordCount()));
    return 0;
}

// The run role of the child process: writes the section once over books already built and prints
// one line of six figures.
int runOnce(const std::string& aFolder)
{
    vxbench::openInstallation(QString::fromStdString(aFolder));
    TVexaBtrieve settings(dbGNRL);
    settings.Open();
    vxbench::Files files;
    // The lambda refers to files, which is declared first and so outlives the run. Both periods
    // cover the whole of 2024, the year in which all the documents are dated.
    vx::saft::SaftRun run([&files](db_type aDb) -> TVexaBtrieve& { return files(aDb); }, vx::saft::SaftChart::Other,
                          {20240101, 20241231}, {20240101, 20241231});
    // The walk starts its bar with "Prekės->", the card check with "Sandėlis->".
    Clock::time_point walkFrom{}, cardsFrom{};
    int movementLines = 0;
    // The captions serve as the borders between the timed parts and are compared letter for
    // letter. The maximum of the walk's bar is kept as the number of lines written. If a caption
    // changes in the section, its time stays unset and the check below stops the run.
    run.Hooks.progressStart = [&](int aMaximum, const QString& aTitle) {
        if (aTitle == QStringLiteral("Prekės->")) {
            walkFrom = Clock::now();
            movementLines = aMaximum;
        }
        if (aTitle == QStringLiteral("Sandėlis->"))
            cardsFrom = Clock::now();
    };
    QFile sink(QStringLiteral("/dev/null"));
    if (!sink.open(QIODevice::WriteOnly))
        throw std::runtime_error("no /dev/null");
    vx::saft::SaftXml xml(sink);
    // The clock starts once the books and the sink are open, so their opening is not measured. The
    // flush comes before the end time, so output still buffered is counted.
    const auto start = Clock::now();
    vx::saft::WriteSaftMovementOfGoods(run, xml);
    xml.flush();
    const auto end = Clock::now();
    // A default time point means that the caption was never seen. Without this check the
    // difference would be taken from the clock's epoch and give a meaningless time.
    if (walkFrom == Clock::time_point{} || cardsFrom == Clock::time_point{})
        throw std::runtime_error("the section wrote no movements or made no card check");
    const auto seconds = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double>(b - a).count();
    };
    // The order is that of the scan in table(): total, first pass, walk, card check, peak, lines.
    // The three parts share their borders, so they add up to the total: a walk from 0.4 s and
    // cards from 1.0 s in a run of 1.3 s give 0.4, 0.6 and 0.3.
    std::printf("%.6f %.6f %.6f %.6f %ld %d\n", seconds(start, end), seconds(start, walkFrom),
                seconds(walkFrom, cardsFrom), seconds(cardsFrom, end), peakKiB(), movementLines);
    return 0;
}

struct Figures {
    int documents = 0;
    long long documentLines = 0;
    long long cardLines = 0;
    int movementLines = 0;
    // The times start far above a real one, so the first run replaces them through std::min. The
    // peak starts at zero since it is kept by std::max, which reports the worst run beside the
    // best times.
    double total = 1e30;
    double firstPass = 1e30;  // the count and each document against its cards
    double walk = 1e30;
    double cards = 1e30;      // every card against its documents
    long peakKiB = 0;
};

// The parent's role: builds each size once in a folder of its own, measures it in fresh child
// processes and prints the table when all sizes are done. The folders go with root when it
// returns.
int table(const std::vector<int>& aSizes)
{
    QTemporaryDir root;
    std::vector<Figures> rows;
    for (int documents : aSizes) {
        const std::string folder = root.path().toStdString() + "/D" + std::to_string(documents);
        std::filesystem::create_directories(folder);
        Figures f;
        f.documents = documents;
        // Fewer than two numbers read means that the child did not print its figures, and the
        // table stops instead of showing zeros.
        if (std::sscanf(vxbench::runChild({"build", folder, std::to_string(documents)}).c_str(), "%lld %lld",
                        &f.documentLines, &f.cardLines) != 2)
            throw std::runtime_error("no figures of the build");
        for (int r = 0; r < kRuns; ++r) {
            double total = 0, first = 0, walk = 0, cards = 0;
            long peak = 0;
            if (std::sscanf(vxbench::runChild({"run", folder}).c_str(), "%lf %lf %lf %lf %ld %d", &total, &first, &walk,
                            &cards, &peak, &f.movementLines) != 6)
                throw std::runtime_error("no figures of the run");
            f.total = std::min(f.total, total);
            f.firstPass = std::min(f.firstPass, first);
            f.walk = std::min(f.walk, walk);
            f.cards = std::min(f.cards, cards);
            f.peakKiB = std::max(f.peakKiB, peak);
        }
        rows.push_back(f);
    }
    std::printf("SAF-T movements of goods of a year over %d products (best of %d)\n", kProducts, kRuns);
    std::printf("%9s %9s %10s %9s %8s %7s %10s %7s %8s %7s %8s %7s %8s %7s %8s\n", "documents", "doc lines",
                "card lines", "written", "total s", "ratio", "1st pass s", "ratio", "walk s", "ratio", "cards s",
                "ratio", "peak MiB", "ratio", "us/line");
    // The ratios are taken against the first size, so the list must not be empty and should begin
    // with the smallest. From 2000 to 5000 documents, a ratio near 2.5 means that the time grows
    // in step with the books.
    const Figures& first = rows.front();
    // The last column spreads the total over the document lines: 0.06 s over 6000 lines is 10
    // microseconds a line.
    for (const Figures& f : rows)
        std::printf("%9d %9lld %10lld %9d %8.3f %7.2f %10.3f %7.2f %8.3f %7.2f %8.3f %7.2f %8.1f %7.2f %8.1f\n",
                    f.documents, f.documentLines, f.cardLines, f.movementLines, f.total, f.total / first.total,
                    f.firstPass, f.firstPass / first.firstPass, f.walk, f.walk / first.walk, f.cards,
                    f.cards / first.cards, double(f.peakKiB) / 1024.0, double(f.peakKiB) / double(first.peakKiB),
                    f.total * 1e6 / double(f.documentLines));
    return 0;
}

}  // namespace

// The three functions are handed over as the roles of one program, so the parent and its children
// are the same executable. The sizes rise, as the ratios of the table expect.
int benchMain(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return vxbench::childRunMain(argc, argv, {2000, 5000, 10000}, build, runOnce, table);
}

}  // namespace saft_movements_bench

VXBENCH_MAIN(saft_movements_bench::benchMain)
