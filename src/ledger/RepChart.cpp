/*
 * Builds and prints a chart of accounts, with balances at a date or narrowed to the accounts that
 * other records name. chartDefaults proposes a range and date, buildChart turns a request into
 * rows, and fillChart writes the rows into the report grids. ChartBuild makes the account rows
 * first, because the later passes look rows up by account: unposted lines are added and rolled up,
 * balances are finished, and a used-only run then drops the rows without a reference. fillChart
 * decides about the balance column from the request again, so both calls need the same one.
 */
#include "ledger/RepChart.h"

#include "data/Acct_Dat.h"
#include "data/Adv_Dat.h"
#include "data/Bank_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/Dedu_Dat.h"
#include "data/DrCr_Dat.h"
#include "data/FAss_Dat.h"
#include "data/GL_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/Inv_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/OnAcc_Dat.h"
#include "data/Pers_Dat.h"
#include "data/Prch_Dat.h"
#include "data/Prod_Dat.h"
#include "data/Tran_Dat.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "data/Wage_Dat.h"
#include "ledger/AccountBalance.h"
#include "ledger/LedgerReportRows.h"
#include "ledger/LedgerRun.h"
#include "shell/ReportLayout.h"
#include "shell/StringGrid.h"

#include <QSet>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

namespace vx {

namespace {

using namespace repbal;

// The item number Data2String gets in fillChart for the summary account column.
constexpr uint8_t kAcctParentItem = 4;

// Gives the code in two forms: aKey, in the file's key format, for positioning and range counts,
// and the returned sort image, which can be compared byte by byte. An empty image as the upper
// bound is treated by the build as "no upper limit".
QByteArray chartKeyImage(const QString& aText, TKeyBuff& aKey)
{
    String2Key(dbACCT, keys::ACCT::Code, aText, aKey);
    QByteArray image;
    Key2SortString(dbACCT, keys::ACCT::Code, aKey, image);
    return image;
}

using Count = std::function<void(const code_type&)>;

// A file whose records name accounts, and how to find them in one record.
struct UsedFile {
    db_type Db;
    // Calls aCount for the account codes of one record; null for the settings entry, which is not
    // scanned record by record.
    void (*Fields)(const void* aRecord, const Count& aCount);
};

// Nothing checks the type: R must be the record type of the file whose buffer is passed, which the
// pairing in kUsedFiles has to guarantee.
template <class R>
const R& as(const void* aRecord)
{
    return *static_cast<const R*>(aRecord);
}

// Worked through in this order by ChartBuild::used(). A field left out here makes an account count
// as unused if nothing else names it, so a new account field in one of these records, or a new
// file with accounts, belongs in this table.
const UsedFile kUsedFiles[] = {
    {dbAVLN, [](const void* r, const Count& c) { c(as<advance_line_record_type>(r).ControlAcct); }},
    {dbBANK, [](const void* r, const Count& c) { c(as<bank_record_type>(r).CtrlAcct); }},
    {dbDCHD, [](const void* r, const Count& c) { c(as<drcr_header_record_type>(r).CtrlAcct); }},
    {dbDCLN, [](const void* r, const Count& c) { c(as<drcr_line_record_type>(r).CtrlAcct); }},
    {dbFAHD,
     [](const void* r, const Count& c) {
         const auto& a = as<fixed_assets_header_record_type>(r);
         c(a.ControlAccount);
         c(a.DBAccount);
         c(a.CRAccount);
     }},
    {dbGLTD, [](const void* r, const Count& c) { c(as<trans_detail_record_type>(r).Account); }},
    {dbGNRL, nullptr},  // the settings accounts
    {dbINLN, [](const void* r, const Count& c) { c(as<invoice_detail_record_type>(r).Item.CtrlAcct); }},
    {dbOAHD,
     [](const void* r, const Count& c) {
         const auto& a = as<on_account_header_record_type>(r);
         for (const code_type* code : {&a.ControlAcct, &a.DBAccount, &a.CRAccount, &a.DBAccount2, &a.CRAccount2})
             c(*code);
     }},
    {dbPCLN, [](const void* r, const Count& c) { c(as<purchase_detail_record_type>(r).ItemCtrlAcct); }},
    {dbPDHD,
     [](const void* r, const Count& c) {
         const auto& a = as<product_header_record_type>(r);
         c(a.CtrlAcct);
         c(a.RevenueAcct);
         c(a.ExpenseAcct);
     }},
    {dbPDLN,
     [](const void* r, const Count& c) {
         const auto& a = as<product_line_record_type>(r);
         c(a.CtrlAcct);
         if (a._type == 'S')
             c(a.SetCtrlAcct);
     }},
    {dbPERS, [](const void* r, const Count& c) { c(as<person_record_type>(r).ControlAcct); }},
    {dbTRAN,
     [](const void* r, const Count& c) {
         for (const auto& line : as<trans_record_type>(r).Accounts)
             c(line.Account);
     }},
    {dbWDED,
     [](const void* r, const Count& c) {
         const auto& a = as<deduction_record_type>(r);
         c(a.Account);
         c(a.DebitAccount);
     }},
    {dbWEXT, [](const void* r, const Count& c) { c(as<extra_payment_record_type>(r).Account); }},
    {dbWPLN, [](const void* r, const Count& c) { c(as<wage_payment_line_record_type>(r).ControlAcct); }},
};

// The accounts the loaded settings records name, each once.
QSet<QByteArray> settingsAccounts()
{
    // These offsets are computed, one for each k below SpecialAccountCount, so the list has to be
    // ready before the table below takes it.
    std::vector<int> special;
    for (int k = 0; k < gnrl::SpecialAccountCount; ++k)
        special.push_back(gnrl::nthAt(gnrl::SpecialAccountsAt, gnrl::CodeSize, k));
    // Pairs each settings record with the byte offsets at which it holds account codes.
    const struct {
        const QByteArray* Record;
        std::vector<int> Offsets;
    } named[] = {
        {&DefaultMP, {gnrl::MpBankAccountAt}},
        {&DefaultInvoice,
         {gnrl::CreditSalesAcctAt, gnrl::TaxDebitAcctAt, gnrl::TaxCreditAcctAt, gnrl::CashSalesAcctAt,
          gnrl::ServiceRevenueAcctAt}},
        {&DefaultProduct, {gnrl::CostOfSalesAcctAt}},
        {&DefaultWages,
         {gnrl::WagesAdvanceAccountAt, gnrl::WagesSalaryAccountAt, gnrl::WagesAccount3At, gnrl::WagesAccount4At}},
        {&DefaultPurchase, {gnrl::SupplierAcctAt, gnrl::PrchTaxDebitAcctAt, gnrl::PrchServiceExpenseAcctAt}},
        {&DefaultFA, {gnrl::FaAccount1At, gnrl::FaAccount2At}},
        {&SpecialAccounts, special},
        {&DefaultCashOrd, {gnrl::CashOrdCashAccountAt}},
        {&DefaultReceipt, {gnrl::ReceiptCashAccountAt, gnrl::ReceiptVoucherAccountAt}},
    };

    // A set, so an account named by several settings records comes out once and later adds a
    // single use.
    QSet<QByteArray> codes;
    // An offset whose code would reach past the end of the record is skipped, so a record that is
    // empty or shorter contributes just the codes it fully holds.
    for (const auto& n : named)
        for (int at : n.Offsets)
            if (n.Record->size() >= at + int(sizeof(code_type::Chars)))
                codes.insert(n.Record->mid(at, sizeof(code_type::Chars)));
    return codes;
}

// One build, meant for a single run(): it keeps references to the files, request and hooks, which
// must outlive it, and run() moves the result out.
class ChartBuild {
public:
    // A balance needs both the tick and a date above 0. The posted amounts span period 1 up to the
    // period found for the balance date, so they accumulate from the start and not from the date's
    // own period.
    ChartBuild(const TrialBalanceFiles& aFiles, const period_dates_record_type& aPeriods, const ChartRequest& aRequest,
          const ChartHooks& aHooks)
        : files_(aFiles), request_(aRequest), hooks_(aHooks), balance_(aRequest.Balance && aRequest.BalDate > 0),
          posted_{1, postedPeriods(aPeriods, aRequest.BalDate, aRequest.BalDate).To}
    {
    }

    // The order matters. Rows must exist before lines() looks them up, the roll-up must be done
    // before the balances are finished, and used() comes last because it deletes rows.
    Chart run()
    {
        chart_.Rows = std::make_unique<TABalCollection>();
        range_.From = chartKeyImage(request_.FrAcct, from_);
        range_.To = chartKeyImage(request_.ToAcct, to_);
        // Without an upper account the key is filled with the highest bytes, so the record counts
        // for the progress reach to the end of the file. to_ serves those counts alone; the scans
        // themselves stop by range_.
        if (range_.To.isEmpty())
            std::memset(to_, 0xFF, sizeof to_);
        accounts();
        if (balance_)
            lines();
        // Taken grows only in lines(), so without a balance, or with no unposted line up to the
        // date, there is nothing to roll up. A used-only run holds detail accounts alone and has
        // no summary rows to fill.
        if (chart_.Taken > 0 && !request_.Used)
            summaries();
        if (balance_)
            for (int32_t i = 0; i < chart_.Rows->Count(); ++i) {
                account_balance_class_type& row = *chart_.Rows->At(i);
                FinishBalanceRow(row, BalanceForm::DebitCredit);
                NetDrCr(row.Current);
            }
        if (request_.Used)
            used();
        // The member is moved explicitly: Chart owns its rows through a unique_ptr and cannot be
        // copied.
        return std::move(chart_);
    }

private:
    // Asks for a stop before reporting progress, so a cancelled run ends at the next record.
    void step()
    {
        hooks_.Run.checkStop();
        hooks_.Run.step();
    }

    void accounts()
    {
        TVexaBtrieve& acct = *files_.Accounts;
        hooks_.Run.startProgress(RecordsInKeyRange(acct, keys::ACCT::Code, from_, to_), QStringLiteral("minutėlę..."));
        acct.SetKeyNumber(keys::ACCT::Code);
        // The find below starts from the file's own key buffer, so the lower bound is copied there
        // after the key number is chosen.
        std::memcpy(acct.Key(), from_, sizeof from_);
        for (bool found = acct.FindGreaterOrEqualRecord(); found; found = acct.NextRecord()) {
            step();
            const auto& a = rec<account_record_type>(acct);
            // Records come in account order, so the first one outside the range ends the scan.
            if (!range_.contains(accountSortKey(a.Code)))
                break;
            // Summary accounts never get a row in a used-only run.
            if (request_.Used && a.AccType != 'D')
                continue;
            account_balance_class_type* row = chart_.Rows->Add(rowOfAccount(a, posted_));
            // A row with zFlag set starts with one use, so used() keeps it even if no scanned
            // record names the account.
            if (row->zFlag)
                ++uses_[row];
        }
    }

    // Adds the unposted lines up to the balance date to the rows, walking the lines in account
    // order and fetching the header of each for its mode and date.
    void lines()
    {
        TVexaBtrieve& gltd = *files_.Lines;
        TVexaBtrieve& glth = *files_.Headers;
        hooks_.Run.startProgress(RecordsInKeyRange(gltd, keys::GLTD::Account, from_, to_), QStringLiteral("minutėlę..."));
        const BalanceVariant variant = trialBalanceVariant();
        gl_trans_header_record_type header{};
        bool haveHeader = false;
        for (bool found = findGreaterOrEqual(gltd, keys::GLTD::Account, from_, sizeof from_); found;
             found = gltd.NextRecord()) {
            step();
            const auto line = rec<trans_detail_record_type>(gltd);
            // No test for the lower bound is needed, as the scan starts there; an empty upper
            // image lets it run to the end of the file.
            if (!range_.To.isEmpty() && accountSortKey(line.Account) > range_.To)
                break;
            // The last header is kept, so neighbouring lines of one entry cost a single lookup:
            // headers 7, 7, 9 lead to two. haveHeader covers the first line, whose number could
            // otherwise match the zeroed header.
            if (!haveHeader || line.HeaderNo != header.HeaderNo) {
                if (!findEqual(glth, keys::GLTH::HeaderNo, &line.HeaderNo, sizeof line.HeaderNo))
                    throw EVexadorException(1052, QStringLiteral("Įrašo #"), QString::number(line.HeaderNo));
                header = rec<gl_trans_header_record_type>(glth);
                haveHeader = true;
            }
            // Tested before the row is looked up, so a line on an unknown account raises an error
            // only if it would count in the balance.
            if (line.Status != 'N' || header.Mode != 'N' || header.TransDate > request_.BalDate)
                continue;
            ++chart_.Taken;
            account_balance_class_type* row = chart_.Rows->Find(line.Account);
            if (!row)
                throw EVexadorException(1052, QStringLiteral("sąskaitos"), Code2String(line.Account));
            // Every taken line counts into the balance's movement: there is no from-date.
            PlaceLine(*row, DrCr{line.Bal.Debit, line.Bal.Credit}, header.TransDate,
                      std::numeric_limits<int32_t>::min(), variant);
        }
    }

    // Completes the rows above the listed accounts first and rolls up afterwards, since an amount
    // can only be added to a summary row that exists.
    void summaries()
    {
        BalanceVariant variant = trialBalanceVariant();
        // The Loop hook is optional, and calling an empty std::function would throw, hence the
        // wrapper with its test.
        variant.LoopNotice = [this](const QString& aCode) {
            if (hooks_.Loop)
                hooks_.Loop(aCode);
        };
        hooks_.Run.startProgress(9 * chart_.Rows->Count(), QStringLiteral("minutėlę..."));
        auto stepped = [this] { step(); };
        CompleteAncestorRows(*chart_.Rows, *files_.Accounts, posted_, variant, stepped);
        RollUpUnposted(*chart_.Rows, stepped);
    }

    // Codes without a row are ignored: accounts outside the range, summary accounts and empty
    // fields all end here, so the readers in kUsedFiles need not filter.
    void count(const code_type& aCode)
    {
        if (account_balance_class_type* row = chart_.Rows->Find(aCode))
            ++uses_[row];
    }

    // Each file read once in physical order, opened only for its scan.
    void used()
    {
        const Count counter = [this](const code_type& aCode) { count(aCode); };
        for (const UsedFile& f : kUsedFiles) {
            // Has to be handled before the scan below, because this entry has no Fields function
            // to call.
            if (f.Db == dbGNRL) {
                for (const QByteArray& raw : settingsAccounts()) {
                    code_type code{};
                    // settingsAccounts() cuts each code to exactly this size, so the copy stays
                    // within both buffers.
                    std::memcpy(code.Chars, raw.constData(), sizeof code.Chars);
                    count(code);
                }
                continue;
            }
            // Holds a file opened for this scan and releases it at the end of the pass; the ledger
            // lines are already open and are read through the caller's object.
            std::unique_ptr<TVexaBtrieve> own;
            TVexaBtrieve* file = files_.Lines;
            if (f.Db != dbGLTD) {
                own = std::make_unique<TVexaBtrieve>(f.Db);
                own->Open();
                file = own.get();
            }
            hooks_.Run.startProgress(file->RecordCount(), QStringLiteral("db") + QLatin1String(DbFileCode[f.Db]) +
                                                              QStringLiteral(": ") + QStringLiteral("minutėlę..."));
            for (bool found = file->StepFirstRecord(); found; found = file->StepNextRecord()) {
                hooks_.Run.step();
                f.Fields(file->Data(), counter);
            }
        }
        // Runs backwards so that a deletion does not shift the rows still to be checked. With uses
        // 1, 0, 0 the rows at 2 and then 1 go and row 0 stays. The lookup creates a 0 for a row
        // that was never counted.
        for (int32_t i = chart_.Rows->Count() - 1; i >= 0; --i)
            if (uses_[chart_.Rows->At(i)] == 0)
                chart_.Rows->AtFree(i);
    }

    const TrialBalanceFiles& files_;
    const ChartRequest& request_;
    const ChartHooks& hooks_;
    const bool balance_;
    const PostedPeriods posted_;
    Chart chart_;
    AccountBounds range_;
    TKeyBuff from_{};
    TKeyBuff to_{};
    // Keyed by row address, so a row must not be replaced by another object between accounts() and
    // used().
    std::unordered_map<const account_balance_class_type*, int> uses_;
};

QString groupText(char aGroup)
{
    // Case matters: 'l', 'd' and 'b' are lower case, the other groups upper case. An unknown
    // letter prints as a question mark and does not stop the report.
    switch (aGroup) {
    case 'T': return QStringLiteral("Turtas");
    case 'l': return QStringLiteral("Skolos");
    case 'N': return QStringLiteral("Nuosavybė");
    case 'P': return QStringLiteral("Pajamos");
    case 'd': return QStringLiteral("Sąnaudos");
    case 'b': return QStringLiteral("Kiti Db");
    case 'K': return QStringLiteral("Kiti Kred");
    default: return QStringLiteral("?");
    }
}

}  // namespace

ChartRequest chartDefaults(const TrialBalanceFiles& aFiles, int32_t aToday)
{
    ChartRequest r;
    TKeyBuff key{};
    aFiles.Accounts->FirstKey(keys::ACCT::Code, key);
    // FirstKey leaves this false when there is no account to start from, and then no range can be
    // offered.
    if (!aFiles.Accounts->IsamOK)
        throw EVexadorException(1020, QStringLiteral("sąskaitų plano"));
    Key2String(dbACCT, keys::ACCT::Code, key, r.FrAcct);
    aFiles.Accounts->LastKey(keys::ACCT::Code, key);
    Key2String(dbACCT, keys::ACCT::Code, key, r.ToAcct);
    r.BalDate = aToday;
    TVexaBtrieve& glth = *aFiles.Headers;
    // In date order the last record carries the latest date, whatever its status; with no entries
    // the date stays at aToday.
    glth.SetKeyNumber(keys::GLTH::TransDate);
    if (glth.LastRecord())
        r.BalDate = rec<gl_trans_header_record_type>(glth).TransDate;
    return r;
}

Chart buildChart(const TrialBalanceFiles& aFiles, const period_dates_record_type& aPeriods,
                 const ChartRequest& aRequest, const ChartHooks& aHooks)
{
    return ChartBuild(aFiles, aPeriods, aRequest, aHooks).run();
}

int fillChart(const Chart& aChart, const ChartRequest& aRequest, TVexaBtrieve& aAccounts, TReportGrids& aGrids,
              const RunHooks& aHooks)
{
    constexpr int kCols = 9;
    TStringGrid& title = aGrids.sgTitle;
    title.setColCount(1);
    title.appendRow({LtUpperCase(QStringLiteral("Sąskaitų planas"))});
    title.appendRow({QString()});
    TStringGrid& types = aGrids.sgHeader;
    types.clear();
    types.setColCount(kCols);
    types.setRowCount(1);
    for (int c : {0, 1, 6})
        types.setCell(c, 0, QStringLiteral("TEXT"));
    TStringGrid& page = aGrids.sgNewPage;
    TStringGrid& body = aGrids.sgReportLines;
    for (TStringGrid* g : {&page, &body}) {
        g->setColCount(kCols);
        g->FixedCols = 1;
        // Makes sure the fixed first row exists before lines are appended to the grid.
        if (g->RowCount() == 0)
            g->setRowCount(1);
    }
    // The same condition as in ChartBuild, so the column gets its heading exactly when balances
    // were built.
    const bool balance = aRequest.Balance && aRequest.BalDate > 0;
    // The headings take two lines, with "Sąsk." over "klasė" and "Ly-" over "gis"; the third line
    // rules the columns off.
    page.appendRow({QString(), QString(), QString(), QString(), QStringLiteral("Sąsk."), QStringLiteral("Ly-")});
    page.appendRow({QString(), QStringLiteral("Sąskaita"), QStringLiteral("SAF-T"), QStringLiteral("Pavadinimas"),
                    QStringLiteral("klasė"), QStringLiteral("gis"), QStringLiteral("Tipas"), QStringLiteral("Suminė"),
                    balance ? QStringLiteral("Balansas") : QString()});
    page.appendRow({QString(), dashes(10), dashes(10), dashes(48), dashes(8), dashes(3), dashes(8), dashes(10),
                    balance ? dashes(9) : QString()});
    aGrids.Used[0] = aGrids.Used[1] = aGrids.Used[2] = aGrids.Used[3] = true;

    // Levels are compared as characters, so just the first one of the entry counts; an empty entry
    // means '9'.
    const QByteArray level = aRequest.ToLevel.trimmed().toLatin1();
    const char toLevel = level.isEmpty() ? '9' : level[0];
    aHooks.startProgress(aChart.Rows->Count(), QStringLiteral("minutėlę..."));
    int printed = 0;
    for (int32_t i = 0; i < aChart.Rows->Count(); ++i) {
        aHooks.checkStop();
        aHooks.step();
        const account_balance_class_type& row = *aChart.Rows->At(i);
        // The rows keep balances, while the texts come from the account record, so each account is
        // read again; one deleted since the build raises 1052.
        if (!findAccount(aAccounts, row.Account))
            throw EVexadorException(1052, QStringLiteral("sąskaitos"), Code2String(row.Account));
        const auto a = rec<account_record_type>(aAccounts);
        // The level hides rows here and not in the build: with '2' an account of level '3' is not
        // printed, but its amounts are already in the summary accounts above it.
        if (a.Level > toLevel)
            continue;
        QStringList cells(kCols, QString());
        Data2String(aAccounts, &a, vx::acctCode, cells[1]);
        cells[2] = Code2String(a.SAFTAccount);
        Data2String(aAccounts, &a, vx::acctName, cells[3]);
        cells[4] = groupText(a.Group);
        cells[5] = QString(QLatin1Char(a.Level));
        cells[6] = a.AccType == 'D' ? QStringLiteral("Detalinė") : QStringLiteral("Suminė");
        Data2String(aAccounts, &a, kAcctParentItem, cells[7]);
        // Debit positive, credit negative, whatever the group.
        cells[8] = Money2Text(row.Current.Dr - row.Current.Cr);
        for (QString& c : cells)
            c = c.trimmed();
        body.appendRow(cells);
        ++printed;
    }
    return printed;
}

}  // namespace vx
