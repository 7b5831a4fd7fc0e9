#pragma once
// What one audit-file run shares between its sections: the dialog's open files (each read
// through its own wrapper and buffer), the chart choice, the selection and the reported
// period, the work lists the sections fill and read, and the values the header keeps for
// later sections. It lives only while the run does; the routines that read records take it
// explicitly. UI thread only.
#include "data/Acct_Dat.h"
#include "data/Fld_Dat.h"
#include "data/Vexa_DB.h"
#include "ledger/TaxCodes.h"
#include "shell/Run.h"
#include "taxreports/SaftAccounts.h"
#include "taxreports/SaftCollections.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vx::saft {

// The run's open file of a kind: CUST, ACCT, GLJL, GLTH, GLTD, MPTH, PDHD, PDLN, FAHD, FALN,
// OAHD, INVC, WDED, INLN, PCHD, PCLN, DCHD, DCLN.
using SaftFileOf = std::function<TVexaBtrieve&(db_type)>;

// A transaction not posted up to the selection's end, what the account list takes of it.
struct SaftUnpostedHeader {
    std::int32_t HeaderNo = 0;
    std::int32_t TransDate = 0;
    char Mode = 0;
    code_type Journal{};
    code_type Proprty{};
};

// Dates yyyymmdd, both ends included.
struct SaftPeriod {
    std::int32_t From = 0;
    std::int32_t To = 0;
};

// The data types a file may be divided by, in the dialog's order.
enum SaftDataType : uint8_t { dtGL, dtSI, dtPI, dtPA, dtMG, dtAS };
inline constexpr int SaftDataTypeCount = 6;

class SaftRun {
public:
    SaftRun(SaftFileOf aFiles, SaftChart aChart, SaftPeriod aSelection, SaftPeriod aReported)
        : Chart(aChart), Selection(aSelection), Reported(aReported), files_(std::move(aFiles)),
          taxCodes_(files_(dbWDED))
    {
    }
    SaftRun(const SaftRun&) = delete;
    SaftRun& operator=(const SaftRun&) = delete;

    TVexaBtrieve& file(db_type aDb) const { return files_(aDb); }
    // The tax codes met in the run, each read once.
    vx::TaxCodes& taxCodes() { return taxCodes_; }

    const SaftChart Chart;
    const SaftPeriod Selection;  // "Tikrinamas laikotarpis"
    const SaftPeriod Reported;   // "Teikiamas laikotarpis"
    std::array<bool, SaftDataTypeCount> Types{true, true, true, true, true, true};
    // The movement-of-goods mismatches let pass: a document not found, received and issued
    // quantities that differ from the card's.
    std::array<bool, 3> IgnoreMovements{};

    TABalCollection Accounts;
    TACustCollection Customers;
    TACustCollection Suppliers;
    TAUOMCollection Units;
    TAProdCollection Products;
    TAPaymentCollection Payments;
    TATransAccountCollection AssetClasses;

    // Kept from the header for the later sections.
    QString OwnCompanyCode;
    QString CreationTime;  // "T" and hh:mm:ss
    code_type DebtorsAccount{};
    code_type CreditorsAccount{};

    // Kept from the account list for the entries: the not cancelled transactions dated in the
    // selection, posted or not, all journals (whether the ledger is written at all); and the
    // transactions the file lists (the reported period's with lines, system journals left out)
    // with their lines' debits and credits as written.
    std::int32_t EntriesCount = 0;
    std::int32_t ListedEntries = 0;
    std::int64_t EntriesDebit = 0;
    std::int64_t EntriesCredit = 0;

    // The unposted lines up to the selection's end by account (its 10 stored bytes): those
    // before the selection and those in it. Every account added to the list takes them.
    struct Unposted {
        DrCr Opening;
        DrCr Period;
    };
    std::map<std::string, Unposted> UnpostedByAccount;
    // The accounts with a line in a transaction of the selection: listed whatever their balance.
    std::set<std::string> MovedAccounts;

    // The lines of the transactions the file lists, kept by the balances' walk so that the
    // entries need not search for them: per transaction (by HeaderNo) its first line, then the
    // lines in their key order, each account by its index in Codes.
    struct ListedLines {
        std::vector<std::pair<std::int32_t, std::uint32_t>> Transactions;
        std::vector<std::uint32_t> Accounts;
        std::vector<DrCr> Amounts;
        std::vector<code_type> Codes;
    };
    ListedLines Listed;

    // The partner codes the reported period's transactions name, when the balances' walks met
    // all of them (the reported period within the selection), each true when a transaction
    // that is not cancelled names it; nothing otherwise, and the sections walk the headers.
    std::optional<std::map<std::string, bool>> ReportedPartners;

    // What the missing-items check read that the run reads again, kept for the run that follows
    // it on this SaftRun (the dialog's Execute) and let go by the pass that takes it: the trade
    // accounts (when the chart has both), the chart's accounts of the books, the transactions
    // not posted up to the selection's end. A run without the check reads them itself.
    struct CheckReads {
        bool TradeAccounts = false;
        std::optional<std::vector<account_record_type>> BooksAccounts;
        std::optional<std::vector<SaftUnpostedHeader>> Unposted;
    };
    CheckReads Checked;

    // How the run shows its progress and status; WriteSaftFile sets it. ShownDate: the date
    // the status shows (ShowSaftDate), 0 for another text.
    vx::RunHooks Hooks;
    std::int32_t ShownDate = 0;

    // One record of a walk done: the bar moves on and a stop asked is heard, so that a long
    // section ends at once rather than at the file's check.
    void step() const
    {
        Hooks.step();
        Hooks.checkStop();
    }

private:
    SaftFileOf files_;
    vx::TaxCodes taxCodes_;
};

}  // namespace vx::saft
