// The SAF-T audit file of a year of books. The shared generator (CompanyGenerator.h) makes
// 500 accounts and 3 000, 10 000 and 30 000 journal lines in entries of 2 to 4 lines dated
// over 2024, with a customer and its debt card of 8 lines for every 100 lines; every third
// entry names a customer as its partner; the first half of the year is posted through the
// posting run, the rest stays unposted. Each customer's debit lines are its sales invoices
// and its credit lines the money orders that paid them (every other customer a tenth of each
// invoice alone), and the first two lines of its card fall in December 2023, so that
// invoices of the year before are still open; as
// many suppliers, each with a card of 8 lines on the trade creditors' account: purchases
// and the payment orders of them. Sales invoices and purchases have one to ten lines each,
// all at 21 % VAT. A fixed-asset card for every 100 lines (one in ten bought in 2024 by an
// entry of its own, the rest in use since 2023) with a monthly depreciation line from its
// first month to December 2024, and one depreciation entry a month over all of them. A
// product card for every 100 lines, on one stock account classed as goods for resale, over
// seven stores, with four receipts in December 2023; the first line of each purchase buys
// 10 units and the first line of each sales invoice sells 6 units of a card, the cards in
// turn, each with its stock line of the document's date and number, so that the movements
// of goods write a line per document and every check of them passes (about four purchases
// and four sales a card). Each money order is tied to an entry of its own; as the books'
// accounts of group 'T' are bank accounts of the file, most entries are payments. Each detail account is mapped to a classifier entry
// of its group. Each size is built once; every export is a full file ("F", all six data
// types, the tree view not shown) written with its schema check, in a process of its own so
// that the peak memory (ru_maxrss) is the run's alone. Times are the best of three runs, of two
// at the largest size (longer runs vary less).
// The sections of the later parts of the file add their documents here as they come, in
// proportion to the lines, so that the figures stay those of a whole year of books.
//
//   bench_SaftBench [lines ...]          the table (default: 3000 10000 30000)
//   bench_SaftBench build <folder> <n>   builds a company of n lines
//   bench_SaftBench run <folder>         one export of a built company
//   bench_SaftBench gl [lines ...]       the general-ledger file against `ledger bal` alone
//   bench_SaftBench gl <folder>          one general-ledger file of a built company
#include "BenchMain.h"
#include "ChildRun.h"
#include "CompanyGenerator.h"

#include "data/Data_Utl.h"
#include "data/GnrlLayout.h"
#include "data/KBL.h"
#include "data/Dedu_Dat.h"
#include "data/FAss_Dat.h"
#include "data/Inv_Dat.h"
#include "data/MP_Dat.h"
#include "data/Prch_Dat.h"
#include "data/Prod_Dat.h"
#include "ledger/LedgerRun.h"
#include "ledger/Post.h"
#include "shell/Run.h"
#include "stock/Prod_Det.h"
#include "taxreports/SaftFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace saft_bench {

namespace {

using Clock = std::chrono::steady_clock;

long peakKiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

vxbench::BooksSize sizeOf(int aLines)
{
    vxbench::BooksSize s;
    s.Accounts = 500;
    s.Lines = aLines;
    s.MaxLines = 4;
    s.Customers = aLines / 100;
    s.DebtLines = 8;
    return s;
}

// A classifier detail entry for each of the generator's groups.
const char* saftCodeOf(char aGroup)
{
    switch (aGroup) {
    case 'T': return "271";
    case 'N': return "3011";
    case 'P': return "5000";
    default: return "6000";
    }
}

void putSettingCode(const char* aRecord, int aAt, const QByteArray& aCode)
{
    vxbench::changeSettings(aRecord, aAt + 10,
                            [&](QByteArray& r) { r.replace(aAt, 10, aCode.leftJustified(10, '\0', true)); });
}

// One to ten lines of a document, by its number; aEach gets the line number and its share
// of aNet in whole cents.
template <class Each>
void documentLines(int aNumber, std::int64_t aNet, const Each& aEach)
{
    const int count = 1 + aNumber % 10;
    const std::int64_t share = aNet / count / 100 * 100;
    for (int l = 0; l < count; ++l)
        aEach(l, l + 1 < count ? share : aNet - share * (count - 1));
}

std::int64_t vatOf(std::int64_t aNet) { return (aNet * 21 + 50 * 100) / 10000 * 100; }

// A stock line a document makes on product card Card (see addProductCards).
struct CardMovement {
    int Card;
    char Kind;
    std::int32_t Date;
    std::int32_t Units;
    long_code_type Doc;
    std::uint8_t Db;
};

constexpr std::int32_t kBoughtUnits = 1000;  // 10.00 at two decimals
constexpr std::int32_t kSoldUnits = 600;

QByteArray stockProduct(int aCard) { return QByteArray("P") + QByteArray::number(100000 + aCard); }
QByteArray stockStore(int aCard) { return QByteArray("S") + QByteArray::number(aCard % 7); }

// The customers' debt lines tied to their documents, and the suppliers with theirs. The
// sales invoices and purchases carry the VAT code S21 (21 %) on each of their lines.
void addPartyDocuments(vxbench::Files& aFiles, const vxbench::BooksSize& aSize, const QByteArray& aCreditors,
                       const QByteArray& aStock, std::vector<CardMovement>& aMovements)
{
    const int cards = aSize.Lines / 100;
    int moved = 0;
    TVexaBtrieve& lines = aFiles(dbDCLN);
    TVexaBtrieve& invoices = aFiles(dbINVC);
    TVexaBtrieve& orders = aFiles(dbMPTH);
    TVexaBtrieve& purchases = aFiles(dbPCHD);
    const auto number = [](char aKind, const QByteArray& aParty, int aLine) {
        return aKind + aParty + '-' + QByteArray::number(aLine);
    };
    // An invoice's journal entry: any transaction will do, one of its own each (the key of
    // the invoices' entries takes each number once).
    std::int32_t transNo = 0;
    std::int64_t invoiced = 0;
    for (bool ok = vx::firstByKey(lines, keys::DCLN::No); ok; ok = lines.NextRecord()) {
        drcr_line_record_type& d = vx::rec<drcr_line_record_type>(lines);
        if (d.LineNo <= 2)
            d.Date = 20231201 + d.Date % 28;
        const QByteArray party = d.Code.raw();
        // Every other customer pays a tenth of each invoice: its invoices of 2023 stay open.
        if (d.CR > 0 && party.mid(1).toInt() % 2 == 1)
            d.CR = invoiced / 1000 * 100;
        invoiced = d.DB;
        if (d.DB > 0) {
            invoice_header_record_type inv{};
            inv.InvCode.setRaw(number('S', party, d.LineNo));
            inv.Date = d.Date;
            inv.TransNo = ++transNo;
            inv.Status = 'A';
            inv.Payee.Code = d.Code;
            inv.Customer.Code.setRaw("MES");
            inv.Amount = d.DB;
            inv.Tax.Code.setRaw("S21");
            inv.Tax.Amnt = d.DB - d.DB * 100 / 121 / 100 * 100;
            vxbench::detail::insert(invoices, &inv);
            const int card = cards > 0 ? moved++ % cards : -1;
            documentLines(transNo, d.DB - inv.Tax.Amnt, [&](int aLine, std::int64_t aNet) {
                invoice_detail_record_type line{};
                line.InvCode = inv.InvCode;
                line.LineNo = uint16_t(aLine);
                line.Item.Units = 1;
                line.Item.Name.setRaw("Paslauga");
                double units = 1;
                if (aLine == 0 && card >= 0) {
                    // The first line sells goods of a card.
                    line.Item.Name.setRaw("Preke");
                    line.Item.CtrlAcct.setRaw(aStock);
                    line.Item.ProdCode.setRaw(stockProduct(card));
                    line.Item.Store.setRaw(stockStore(card));
                    line.Item.Measure.setRaw("vnt");
                    line.Item.Decimal = 2;
                    line.Item.Units = kSoldUnits;
                    line.Prch.UnitCost = 150;
                    units = kSoldUnits / 100.0;
                    aMovements.push_back({card, plFIFO_ISSUE, inv.Date, kSoldUnits, inv.InvCode, dbINVC});
                }
                line.UnitSale.Price = double(aNet) / 100.0 / units;
                line.UnitSale.Tax.Mode = 'P';
                line.UnitSale.Tax.Amnt = double(vatOf(aNet)) / 100.0 / units;
                vxbench::detail::insert(aFiles(dbINLN), &line);
            });
            d.Doc.Db = dbINVC;
            d.Doc.Code = inv.InvCode;
        } else {
            mp_trans_header_record_type mp{};
            mp.OrderType = 'P';
            mp.Code.setRaw(number('M', party, d.LineNo));
            mp.Date = d.Date;
            mp.TransNo = ++transNo;
            mp.Payer.Code = d.Code;
            mp.Payer.Amount = d.CR;
            vxbench::detail::insert(orders, &mp);
        }
        lines.UpdateRecord();
    }
    std::mt19937 random(aSize.Seed + 1);
    for (int s = 0; s < aSize.Customers; ++s) {
        const QByteArray code = "T" + QByteArray::number(s + 1);
        customer_record_type c{};
        c.Code.setRaw(code);
        c.Name.setRaw("Tiekejas " + code);
        vxbench::detail::insert(aFiles(dbCUST), &c);
        drcr_header_record_type h{};
        h._Type = 'C';
        h.CtrlAcct.setRaw(aCreditors);
        h.Account.setRaw(aCreditors);
        h.Code.setRaw(code);
        vxbench::detail::insert(aFiles(dbDCHD), &h);
        for (int l = 1; l <= aSize.DebtLines; ++l) {
            drcr_line_record_type d{};
            d._Type = 'C';
            d.CtrlAcct.setRaw(aCreditors);
            d.Code.setRaw(code);
            d.LineNo = uint16_t(l);
            d.Date = 20240101 + int32_t(random() % 12) * 100 + int32_t(random() % 28);
            const std::int64_t amount = std::int64_t(random() % 100000 + 1) * 100;
            if (l % 2 == 1) {
                purchase_header_record_type p{};
                p.PrchCode.setRaw(number('P', code, l));
                p.Date = d.Date;
                p.TransNo = ++transNo;
                p.Status = 'A';
                p.Mode = 'P';
                p.InvType = 'P';
                p.From.Code.setRaw(code);
                p.SoldTo.Code.setRaw("MES");
                p.Tax.Code.setRaw("S21");
                std::int64_t net = 0;
                const int card = cards > 0 ? moved++ % cards : -1;
                documentLines(transNo, amount, [&](int aLine, std::int64_t aNet) {
                    purchase_detail_record_type line{};
                    line.PrchCode = p.PrchCode;
                    line.LineNo = uint16_t(aLine);
                    line.ItemName.setRaw("Paslauga");
                    line.Quantity = 1;
                    double units = 1;
                    if (aLine == 0 && card >= 0) {
                        // The first line buys goods of a card.
                        line.ItemName.setRaw("Preke");
                        line.ItemCtrlAcct.setRaw(aStock);
                        line.ItemProdCode.setRaw(stockProduct(card));
                        line.ItemStore.setRaw(stockStore(card));
                        line.ItemMeasure.setRaw("vnt");
                        line.Decimal = 2;
                        line.Quantity = kBoughtUnits;
                        units = kBoughtUnits / 100.0;
                        aMovements.push_back({card, plRECEIPT, p.Date, kBoughtUnits, p.PrchCode, dbPCHD});
                    }
                    line.PrchPrice = double(aNet) / 100.0 / units;
                    line.UnitCost = line.PrchPrice;
                    line.iSAF.Tax.Mode = 'P';
                    line.iSAF.Tax.Amnt = vatOf(aNet);
                    line.iSAF.TaxableAmnt = aNet;
                    vxbench::detail::insert(aFiles(dbPCLN), &line);
                    net += aNet;
                });
                p.Tax.Amnt = vatOf(net);
                p.Amount = net + p.Tax.Amnt;
                vxbench::detail::insert(purchases, &p);
                d.CR = amount;
                d.Doc.Db = dbPCHD;
                d.Doc.Code = p.PrchCode;
            } else {
                mp_trans_header_record_type mp{};
                mp.OrderType = 'B';
                mp.Code.setRaw(number('M', code, l));
                mp.Date = d.Date;
                mp.TransNo = ++transNo;
                mp.Payee.Code.setRaw(code);
                mp.Payer.Code.setRaw("MES");
                mp.Payer.Amount = amount;
                vxbench::detail::insert(orders, &mp);
                d.DB = amount;
            }
            vxbench::detail::insert(lines, &d);
        }
    }
}

// The asset accounts (cost and accumulated depreciation under the first summary account, the
// depreciation expense under the fourth), the cards and their lines, and the entries of the
// acquisitions and of each month's depreciation.
void addAssetRegister(vxbench::Files& aFiles, const vxbench::BooksSize& aSize, const QByteArray& aCreditors)
{
    const QByteArray cost = "1-IT", accumulated = "1-ITN", expense = "4-ITS";
    for (const auto& [code, parent, group, saft] :
         {std::tuple{cost, "1", 'T', "1210"}, std::tuple{accumulated, "1", 'T', "1217"},
          std::tuple{expense, "4", 'd', "6306"}}) {
        account_record_type a{};
        a.Code.setRaw(code);
        a.Level = '2';
        a.Parent.setRaw(parent);
        a.AccType = 'D';
        a.Group = group;
        a.SAFTAccount.setRaw(saft);
        vxbench::detail::insert(aFiles(dbACCT), &a);
    }
    TVexaBtrieve& headers = aFiles(dbGLTH);
    TVexaBtrieve& lines = aFiles(dbGLTD);
    std::int32_t transNo = 1000000;
    const auto entry = [&](std::int32_t aDate, const QByteArray& aDebit, const QByteArray& aCredit,
                           std::int64_t aAmount, const char* aPartner) {
        gl_trans_header_record_type h{};
        h.Journal.setRaw(vxbench::detail::journalCode(aSize, 0));
        h.TransNo = ++transNo;
        h.TransDate = aDate;
        h.Status = 'N';
        h.Mode = 'N';
        h.Proprty.setRaw(aPartner);
        vxbench::detail::insert(headers, &h);
        const std::int32_t headerNo = vx::rec<gl_trans_header_record_type>(headers).HeaderNo;
        for (bool debit : {true, false}) {
            trans_detail_record_type d{};
            d.HeaderNo = headerNo;
            d.Account.setRaw(debit ? aDebit : aCredit);
            d.Status = 'N';
            (debit ? d.Bal.Debit : d.Bal.Credit) = aAmount;
            vxbench::detail::insert(lines, &d);
        }
    };
    constexpr std::int64_t kMonthly = 100 * 10000;
    std::int64_t monthTotal[12] = {};
    const int cards = aSize.Lines / 100;
    for (int i = 0; i < cards; ++i) {
        fixed_assets_header_record_type c{};
        c.Code.setRaw("IT" + QByteArray::number(i + 1));
        c.ControlAccount.setRaw(cost);
        c.CRAccount.setRaw(accumulated);
        c.DBAccount.setRaw(expense);
        c.ItemName.setRaw("Irenginys " + c.Code.raw());
        c.Mode = 'T';
        c.StartValue = (12000 + i % 7) * 10000LL;
        c.EndValue = 100 * 10000;  // no card depreciated to nothing: an entry no card takes stops the run
        const bool bought = i % 10 == 0;
        const int firstMonth = bought ? i / 10 % 12 + 1 : 1;
        c.PrchDate = c.StartDate = (bought ? 20240000 : 20230000) + firstMonth * 100 + 1;
        c.EndDate = 20321231;
        if (bought)
            c.FromCode.setRaw("T1");
        vxbench::detail::insert(aFiles(dbFAHD), &c);
        if (bought)
            entry(c.PrchDate, cost, aCreditors, c.StartValue, "T1");
        for (int year = bought ? 2024 : 2023; year <= 2024; ++year)
            for (int month = year == 2024 && bought ? firstMonth : 1; month <= 12; ++month) {
                fixed_assets_line_record_type l{};
                l.Code = c.Code;
                l.Year = uint16_t(year);
                l.Month = uint16_t(month);
                l.Depreciation = kMonthly;
                vxbench::detail::insert(aFiles(dbFALN), &l);
                if (year == 2024)
                    monthTotal[month - 1] += kMonthly;
            }
    }
    for (int month = 1; month <= 12; ++month)
        if (monthTotal[month - 1] > 0)
            entry(20240000 + month * 100 + DaysInMonthOf(month, 2024), expense, accumulated, monthTotal[month - 1], "");
}

constexpr int kOpeningLinesPerCard = 4;

// The product cards (see the head of the file): four receipts each before the year, then the
// stock lines of the documents that name it.
void addProductCards(vxbench::Files& aFiles, const vxbench::BooksSize& aSize, const QByteArray& aStock,
                     const std::vector<CardMovement>& aMovements)
{
    TVexaBtrieve& cards = aFiles(dbPDHD);
    TVexaBtrieve& lines = aFiles(dbPDLN);
    static const double costs[] = {150, 162.5, 170, 181.25, 199.99};
    const int count = aSize.Lines / 100;
    std::vector<std::int64_t> onHand(std::size_t(std::max(count, 0)), kOpeningLinesPerCard * kBoughtUnits);
    for (const CardMovement& m : aMovements)
        onHand[std::size_t(m.Card)] += m.Kind == plRECEIPT ? m.Units : -m.Units;
    const auto addLine = [&](int aCard, char aKind, std::int32_t aDate, std::int32_t aUnits, double aCost,
                             const long_code_type& aDoc, std::uint8_t aDb) {
        product_line_record_type l{};
        l.CtrlAcct.setRaw(aStock);
        l.ProdCode.setRaw(stockProduct(aCard));
        l.Store.setRaw(stockStore(aCard));
        l.Date = aDate;
        l.flDate = aDate;
        l._type = aKind;
        l.Units = aUnits;
        l.Cost = aCost;
        l.Doc.Db = aDb;
        l.Doc.Code = aDoc;
        vxbench::detail::insert(lines, &l);
    };
    for (int i = 0; i < count; ++i) {
        product_header_record_type c{};
        c.CtrlAcct.setRaw(aStock);
        c.ProdCode.setRaw(stockProduct(i));
        c.Store.setRaw(stockStore(i));
        c.Name.setRaw(QByteArray("Preke ") + QByteArray::number(i * 7919 % 100003));
        c.ItemMeasure.setRaw(i % 3 ? "vnt" : "kg");
        c.TaxCode.setRaw("S21");
        c.SaleMethod = plFIFO_ISSUE;
        c.Assembly = 'N';
        c.pType = 'P';
        c.Decimal = 2;
        c.OnHandUnits = vx::clampUnits(std::max<std::int64_t>(onHand[std::size_t(i)], 0));
        c.LstPrchDate = 20241001;
        c.LstSaleDate = 20241015;
        vxbench::detail::insert(cards, &c);
        for (int n = 0; n < kOpeningLinesPerCard; ++n)
            addLine(i, plRECEIPT, 20231201 + n * 5, kBoughtUnits, costs[(i + n) % 5], long_code_type{}, 0);
    }
    for (const CardMovement& m : aMovements)
        addLine(m.Card, m.Kind, m.Date, m.Units, costs[m.Card % 5], m.Doc, m.Db);
}

// The entries the general-ledger file lists (the year's, posted or not, cancelled ones left
// out) as a plain-text journal for `ledger`, so that the two read the same entries.
void writeLedgerJournal(vxbench::Files& aFiles, const std::string& aPath)
{
    std::FILE* out = std::fopen(aPath.c_str(), "w");
    if (!out)
        throw std::runtime_error("no journal file " + aPath);
    TVexaBtrieve& headers = aFiles(dbGLTH);
    TVexaBtrieve& lines = aFiles(dbGLTD);
    const auto amount = [](std::int64_t aMoney) {
        const std::int64_t magnitude = aMoney < 0 ? -aMoney : aMoney;
        return std::string(aMoney < 0 ? "-" : "") + std::to_string(magnitude / 10000) + "." +
               std::to_string(10000 + magnitude % 10000).substr(1);
    };
    for (bool ok = vx::firstByKey(headers, keys::GLTH::TransDate); ok; ok = headers.NextRecord()) {
        const gl_trans_header_record_type h = vx::rec<gl_trans_header_record_type>(headers);
        if (h.Mode == 'P' || h.TransDate < 20240101 || h.TransDate > 20241231)
            continue;
        std::fprintf(out, "%04d/%02d/%02d %d\n", h.TransDate / 10000, h.TransDate / 100 % 100, h.TransDate % 100,
                     h.HeaderNo);
        for (bool more = vx::findEqual(lines, keys::GLTD::HeaderNo, &h.HeaderNo, sizeof h.HeaderNo);
             more && vx::rec<trans_detail_record_type>(lines).HeaderNo == h.HeaderNo; more = lines.NextRecord()) {
            const trans_detail_record_type& l = vx::rec<trans_detail_record_type>(lines);
            std::fprintf(out, "    A%s  %s\n", l.Account.raw().constData(), amount(l.Bal.Debit - l.Bal.Credit).c_str());
        }
        std::fputc('\n', out);
    }
    if (std::fclose(out) != 0)
        throw std::runtime_error("journal file not written " + aPath);
}

// The generated books made fit for the file: accounts mapped (the debt cards' control account
// as trade debtors, one more as trade creditors), the own company's card and its finance
// manager, partners on every third entry, a second account on each card, half a year posted.
int build(const std::string& aFolder, int aLines)
{
    vxbench::openInstallation(QString::fromStdString(aFolder));
    const vxbench::BooksSize size = sizeOf(aLines);
    const vxbench::BooksMade made = vxbench::generateBooks(size);
    vxbench::Files files;
    for (db_type db : {dbCUST, dbACCT, dbGLJL, dbGLTH, dbGLTD, dbMPTH, dbPDHD, dbPDLN, dbFAHD, dbFALN, dbOAHD, dbINVC,
                       dbWDED, dbINLN, dbPCHD, dbPCLN, dbDCHD, dbDCLN})
        files(db);
    TVexaBtrieve& accounts = files(dbACCT);
    const QByteArray debtors = vxbench::detail::accountCode(size, vxbench::detail::summaries(size));
    const QByteArray creditors = vxbench::detail::accountCode(size, vxbench::detail::summaries(size) + 1);
    const QByteArray stock = vxbench::detail::accountCode(size, vxbench::detail::summaries(size) + 4);
    accounts.BeginTransaction();
    for (bool ok = vx::firstByKey(accounts, keys::ACCT::Code); ok; ok = accounts.NextRecord()) {
        account_record_type& a = vx::rec<account_record_type>(accounts);
        if (a.AccType != 'D')
            continue;
        const QByteArray code = a.Code.raw();
        a.SAFTAccount.setRaw(code == debtors     ? "2410"
                             : code == creditors ? "4430"
                             : code == stock     ? "2040"
                                                 : saftCodeOf(a.Group));
        if (code == creditors)
            a.Group = 'l';
        accounts.UpdateRecord();
    }
    TVexaBtrieve& cards = files(dbDCHD);
    for (bool ok = vx::firstByKey(cards, keys::DCHD::CtrlAcctCodeType); ok; ok = cards.NextRecord()) {
        drcr_header_record_type& c = vx::rec<drcr_header_record_type>(cards);
        c.Account = c.CtrlAcct;
        cards.UpdateRecord();
    }
    TVexaBtrieve& headers = files(dbGLTH);
    if (size.Customers > 0)
        for (bool ok = vx::firstByKey(headers, keys::GLTH::HeaderNo); ok; ok = headers.NextRecord()) {
            gl_trans_header_record_type& h = vx::rec<gl_trans_header_record_type>(headers);
            if (h.HeaderNo % 3 != 0)
                continue;
            h.Proprty.setRaw("K" + QByteArray::number(h.HeaderNo / 3 % size.Customers + 1));
            headers.UpdateRecord();
        }
    TVexaBtrieve& customers = files(dbCUST);
    customer_record_type own{};
    own.Code.setRaw("MES");
    own.Name.setText(QStringLiteral("UAB „Mūsų įmonė“"));
    own._Register.setText(QStringLiteral("123456789"));
    own.Location.Address[0].setText(QStringLiteral("Gedimino pr. 1"));
    own.Location.Address[1].setText(QStringLiteral("LT-01103 Vilnius"));
    own.Location.Country.setText(QStringLiteral("LT"));
    String2Data(QStringLiteral("852123456"), customers, 9, &own);
    vxbench::detail::insert(customers, &own);
    deduction_record_type vat{};
    vat.Code.setRaw("S21");
    vat.GroupCode.setRaw("PVM1");
    vat.Mode = 'P';
    vat.TaxType = 'P';
    vat.Formulas[0].setRaw("A0*21%");
    vxbench::detail::insert(files(dbWDED), &vat);
    std::vector<CardMovement> movements;
    addPartyDocuments(files, size, creditors, stock, movements);
    addAssetRegister(files, size, creditors);
    addProductCards(files, size, stock, movements);
    accounts.EndTransaction();

    putSettingCode("DEFAULT INVOICE", vx::gnrl::InvoiceCompanyAt, "MES");
    // The documents' lines without a product take the settings' revenue and expense accounts.
    const int summaryCount = vxbench::detail::summaries(size);
    putSettingCode("DEFAULT INVOICE", vx::gnrl::ServiceRevenueAcctAt,
                   vxbench::detail::accountCode(size, summaryCount + 2));
    putSettingCode("DEFAULT PURCHASE", vx::gnrl::PrchServiceExpenseAcctAt,
                   vxbench::detail::accountCode(size, summaryCount + 3));
    vxbench::changeSettings("DEFAULT MANAGER", vx::gnrl::ChiefAccountantAt + 1 + vx::gnrl::ManagerNameMax,
                            [](QByteArray& r) {
                                const QByteArray name = String2Kbl(QStringLiteral("Jonas Jonaitis"));
                                r[vx::gnrl::ChiefAccountantAt] = char(name.size());
                                r.replace(vx::gnrl::ChiefAccountantAt + 1, name.size(), name);
                            });
    TVexaBtrieve settings(dbGNRL);
    settings.Open();
    const vx::PostResult posted = vx::PostTransactions({20240630, true});
    writeLedgerJournal(files, aFolder + "/books.ledger");
    std::printf("%d %d %d\n", made.Transactions, made.Lines, posted.Headers);
    return 0;
}

// A built company opened and its run of the year handed to aWrite with the company's files.
template <class Write>
int withYearRun(const std::string& aFolder, const Write& aWrite)
{
    vxbench::openInstallation(QString::fromStdString(aFolder));
    TVexaBtrieve settings(dbGNRL);
    settings.Open();
    vxbench::Files files;
    vx::saft::SaftRun run([&files](db_type aDb) -> TVexaBtrieve& { return files(aDb); }, vx::saft::SaftChart::Other,
                          {20240101, 20241231}, {20240101, 20241231});
    return aWrite(run, files);
}

int runOnce(const std::string& aFolder)
{
    return withYearRun(aFolder, [&aFolder](vx::saft::SaftRun& run, vxbench::Files& files) {
        const QString path = QString::fromStdString(aFolder) + QStringLiteral("/SAF-T_MES0001.xml");
        // Steps 5 and 6 stand before the customers and the suppliers, 7 after them; 16 to 18
        // before the sales and the purchase invoices, 19 after them and before the payments, 20
        // after those; 8 before the units, 13 after the physical stock.
        Clock::time_point partiesFrom{}, partiesTo{}, goodsFrom{}, goodsTo{}, invoicesFrom{}, invoicesTo{}, paymentsTo{}, assetsFrom{}, assetsTo{},
            transactionsFrom{}, transactionsTo{};
        vx::saft::SaftProgress progress;
        progress.Step = [&](int aStep) {
            if (aStep == 5)
                partiesFrom = Clock::now();
            if (aStep == 7)
                partiesTo = Clock::now();
            if (aStep == 8)
                goodsFrom = Clock::now();
            if (aStep == 13)
                goodsTo = Clock::now();
            if (aStep == 16)
                invoicesFrom = Clock::now();
            if (aStep == 19)
                invoicesTo = Clock::now();
            if (aStep == 20)
                paymentsTo = Clock::now();
            if (aStep == 13)
                assetsFrom = Clock::now();
            if (aStep == 14)
                assetsTo = Clock::now();
            if (aStep == 21)
                transactionsFrom = Clock::now();
        };
        // The section written after step 21 is the asset transactions.
        progress.SectionDone = [&] {
            if (transactionsFrom != Clock::time_point{} && transactionsTo == Clock::time_point{})
                transactionsTo = Clock::now();
        };
        const auto start = Clock::now();
        vx::saft::WriteSaftFile(run, {}, vx::saft::StandardSaftSections(), path, progress, vx::RunHooks{});
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("%.6f %ld %lld %d %d %.6f %d %d %.6f %.6f %.6f %.6f %d %.6f %d %.6f\n", seconds, peakKiB(),
                    static_cast<long long>(QFileInfo(path).size()), run.EntriesCount, run.Accounts.Count(),
                    std::chrono::duration<double>(partiesTo - partiesFrom).count(), run.Customers.Count(),
                    run.Suppliers.Count(), std::chrono::duration<double>(invoicesTo - invoicesFrom).count(),
                    std::chrono::duration<double>(paymentsTo - invoicesTo).count(),
                    std::chrono::duration<double>(assetsTo - assetsFrom).count(),
                    std::chrono::duration<double>(transactionsTo - transactionsFrom).count(), files(dbFAHD).RecordCount(),
                    std::chrono::duration<double>(goodsTo - goodsFrom).count(), files(dbPDHD).RecordCount(),
                    std::chrono::duration<double>(transactionsFrom - paymentsTo).count());
        return 0;
    });
}

// One general-ledger file of a built company: its time, peak memory, size and entries.
int runLedgerFile(const std::string& aFolder)
{
    return withYearRun(aFolder, [&aFolder](vx::saft::SaftRun& run, vxbench::Files&) {
        run.Types.fill(false);
        run.Types[vx::saft::dtGL] = true;
        const QString path = QString::fromStdString(aFolder) + QStringLiteral("/SAF-T_MES0002.xml");
        const auto start = Clock::now();
        vx::saft::WriteSaftFile(run, {.Divided = true, .Type = vx::saft::dtGL}, vx::saft::StandardSaftSections(),
                                path, {}, vx::RunHooks{});
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("%.6f %ld %lld %d\n", seconds, peakKiB(), static_cast<long long>(QFileInfo(path).size()),
                    run.EntriesCount);
        return 0;
    });
}

// `ledger bal` over the same entries, its wall time; a negative time when ledger is missing.
double ledgerBalSeconds(const std::string& aFolder)
{
    QProcess ledger;
    const auto start = Clock::now();
    ledger.start(QStringLiteral("ledger"), {QStringLiteral("-f"), QString::fromStdString(aFolder + "/books.ledger"),
                                            QStringLiteral("bal")});
    if (!ledger.waitForFinished(600000) || ledger.exitStatus() != QProcess::NormalExit || ledger.exitCode() != 0)
        return -1;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Figures {
    int lines = 0;
    int transactions = 0;
    int posted = 0;
    double seconds = 1e30;
    long peakKiB = 0;
    long long bytes = 0;
    int entries = 0;
    int accounts = 0;
    double parties = 1e30;   // the Customers and Suppliers sections
    double invoices = 1e30;  // the SalesInvoices and PurchaseInvoices sections
    double payments = 1e30;
    int customers = 0;
    int suppliers = 0;
    double assets = 1e30;        // the Assets section
    double assetTransactions = 1e30;  // the AssetTransactions section
    int cards = 0;
    double goods = 1e30;  // UOMTable, Products and PhysicalStock
    int products = 0;
    double movements = 1e30;  // MovementOfGoods with its checks
    double ledgerFile = 1e30;  // the general-ledger file alone
    long ledgerFileKiB = 0;
    long long ledgerFileBytes = 0;
    double ledgerBal = 1e30;  // `ledger bal` on the same entries, < 0 without ledger
};

// The general-ledger file and `ledger bal` at one size, the best of aRuns each.
void timeLedgerFile(Figures& aFigures, const std::string& aFolder, int aRuns)
{
    for (int r = 0; r < aRuns; ++r) {
        double seconds = 0;
        long peak = 0;
        int entries = 0;
        if (std::sscanf(vxbench::runChild({"gl", aFolder}).c_str(), "%lf %ld %lld %d", &seconds, &peak,
                        &aFigures.ledgerFileBytes, &entries) != 4)
            throw std::runtime_error("no figures of the general-ledger run");
        aFigures.ledgerFile = std::min(aFigures.ledgerFile, seconds);
        aFigures.ledgerFileKiB = std::max(aFigures.ledgerFileKiB, peak);
        aFigures.ledgerBal = std::min(aFigures.ledgerBal, ledgerBalSeconds(aFolder));
    }
}

void printLedgerFiles(const std::vector<Figures>& aRows)
{
    std::printf("SAF-T general-ledger file against `ledger bal` on the same entries (best of the runs)\n");
    std::printf("%8s %8s %10s %7s %10s %8s %8s %7s %9s\n", "lines", "entries", "GL file s", "ratio", "ledger s",
                "x ledger", "peak MiB", "ratio", "file KiB");
    for (const Figures& f : aRows) {
        const Figures& first = aRows.front();
        std::printf("%8d %8d %10.3f %7.2f %10.3f %8.2f %8.1f %7.2f %9lld\n", f.lines, f.transactions, f.ledgerFile,
                    f.ledgerFile / first.ledgerFile, f.ledgerBal, f.ledgerBal > 0 ? f.ledgerFile / f.ledgerBal : 0.0,
                    double(f.ledgerFileKiB) / 1024.0, double(f.ledgerFileKiB) / double(first.ledgerFileKiB),
                    f.ledgerFileBytes / 1024);
    }
}

// aLedgerOnly: the general-ledger table alone, without the full files.
int table(const std::vector<int>& aSizes, bool aLedgerOnly)
{
    QTemporaryDir root;
    std::vector<Figures> rows;
    for (int lines : aSizes) {
        const std::string folder = root.path().toStdString() + "/L" + std::to_string(lines);
        std::filesystem::create_directories(folder);
        Figures f;
        f.lines = lines;
        const std::string built = vxbench::runChild({"build", folder, std::to_string(lines)});
        if (std::sscanf(built.c_str(), "%d %d %d", &f.transactions, &f.lines, &f.posted) != 3)
            throw std::runtime_error("no figures of the build");
        const int runs = lines == aSizes.back() && aSizes.size() > 1 ? 2 : 3;
        timeLedgerFile(f, folder, runs);
        for (int r = 0; r < (aLedgerOnly ? 0 : runs); ++r) {
            double seconds = 0, parties = 0, invoices = 0, payments = 0, assets = 0, assetTransactions = 0, goods = 0,
                   movements = 0;
            long peak = 0;
            if (std::sscanf(vxbench::runChild({"run", folder}).c_str(), "%lf %ld %lld %d %d %lf %d %d %lf %lf %lf %lf %d %lf %d %lf",
                            &seconds, &peak, &f.bytes, &f.entries, &f.accounts, &parties, &f.customers, &f.suppliers,
                            &invoices, &payments, &assets, &assetTransactions, &f.cards, &goods,
                            &f.products, &movements) != 16)
                throw std::runtime_error("no figures of the run");
            f.invoices = std::min(f.invoices, invoices);
            f.payments = std::min(f.payments, payments);
            f.goods = std::min(f.goods, goods);
            f.movements = std::min(f.movements, movements);
            f.assets = std::min(f.assets, assets);
            f.assetTransactions = std::min(f.assetTransactions, assetTransactions);
            f.seconds = std::min(f.seconds, seconds);
            f.parties = std::min(f.parties, parties);
            f.peakKiB = std::max(f.peakKiB, peak);
        }
        rows.push_back(f);
    }
    printLedgerFiles(rows);
    if (aLedgerOnly)
        return 0;
    std::printf("SAF-T full file of a year: %s\n", vxbench::describe(sizeOf(aSizes.front())).c_str());
    std::printf("%8s %8s %7s %8s %8s %7s %9s %7s %8s %7s %8s %9s %7s %10s %10s %7s %10s %7s %6s %8s %7s %10s %7s %8s %8s %7s %8s %7s\n", "lines", "entries",
                "posted", "accounts", "time s", "ratio", "file KiB", "ratio", "peak MiB", "ratio", "us/line",
                "parties s", "ratio", "cust/supp", "invoices s", "ratio", "payments s", "ratio", "assets", "assets s",
                "ratio", "asset tx s", "ratio", "products", "goods s", "ratio", "moves s", "ratio");
    for (const Figures& f : rows) {
        const Figures& first = rows.front();
        std::printf("%8d %8d %7d %8d %8.3f %7.2f %9lld %7.2f %8.1f %7.2f %8.1f %9.3f %7.2f %5d/%-5d %10.3f %7.2f %10.3f %7.2f %6d %8.3f %7.2f %10.3f %7.2f %8d %8.3f %7.2f %8.3f %7.2f\n",
                    f.lines, f.entries, f.posted, f.accounts, f.seconds, f.seconds / first.seconds, f.bytes / 1024,
                    double(f.bytes) / double(first.bytes), double(f.peakKiB) / 1024.0,
                    double(f.peakKiB) / double(first.peakKiB), f.seconds * 1e6 / f.lines, f.parties,
                    f.parties / first.parties, f.customers, f.suppliers, f.invoices, f.invoices / first.invoices,
                    f.payments, f.payments / first.payments, f.cards, f.assets, f.assets / first.assets,
                    f.assetTransactions, f.assetTransactions / first.assetTransactions, f.products, f.goods,
                    f.goods / first.goods, f.movements, f.movements / first.movements);
    }
    return 0;
}

}  // namespace

int benchMain(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // "gl <folder>": one general-ledger file of a built company; "gl <lines ...>": the
    // general-ledger table alone.
    if (argc == 3 && std::string(argv[1]) == "gl" && !std::isdigit(static_cast<unsigned char>(argv[2][0])))
        return runLedgerFile(argv[2]);
    const bool ledgerOnly = argc > 1 && std::string(argv[1]) == "gl";
    std::vector<char*> args(argv, argv + argc);
    if (ledgerOnly)
        args.erase(args.begin() + 1);
    return vxbench::childRunMain(int(args.size()), args.data(), {3000, 10000, 30000}, build, runOnce,
                                 [ledgerOnly](const std::vector<int>& aSizes) { return table(aSizes, ledgerOnly); });
}

}  // namespace saft_bench

VXBENCH_MAIN(saft_bench::benchMain)
