#pragma once
// The money conversion's ledger rounding through one account of equity (group 'N'): every
// unposted entry balanced again on that account after its lines were converted one by one,
// and in the euro changeover one correction entry per account group in journal "EUR" on
// 2014-12-31 that brings each detail account from its converted balance up to the cut-off to
// its old balance times the factor in cents, with the converted openings' imbalance put into
// that account's opening balance. It hangs on the hooks of vx::MoneyConversion and writes
// inside the conversion's transaction. UI thread only.
#include "data/Collect.h"
#include "data/GL_Dat.h"
#include "data/Money.h"
#include "maintenance/FileDenm.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

// One account's debit/credit pair in a correction list.
class trans_detail_class_type {
public:
    trans_detail_class_type(const code_type& aAccount, const vx::DrCr& aPair);
    vx::DrCr pair() const { return {Td.Bal.Debit, Td.Bal.Credit}; }
    void setPair(const vx::DrCr& aPair);

    trans_detail_record_type Td;
    QByteArray SortKey;  // the account's place on the chart's code key
};

// The accounts of one group in the order of the chart's code key, one item per account.
class TDetCollection : public TSortedCollection<trans_detail_class_type> {
public:
    TDetCollection();
    int32_t Compare(const trans_detail_class_type* const& aKey1,
                    const trans_detail_class_type* const& aKey2) const override;
    // The account's item, or null.
    trans_detail_class_type* Find(const code_type& aAccount) const;
    // The account's item, a zero one put in its place when the list had none.
    trans_detail_class_type& Take(const code_type& aAccount);
};

namespace vx {

// Where a balance or difference starts to count: 0.0049 of a unit.
inline constexpr std::int64_t kDenmLedgerThreshold = 49;
// The last day converted in litas.
inline constexpr std::int32_t kEuroCutOff = 20141231;

// The groups in the order their lists and correction entries take, and the balance of a pair
// on a group's normal side.
inline constexpr std::array<char, 7> kDenmGroups{'T', 'l', 'N', 'P', 'd', 'b', 'K'};
int denmGroupIndex(char aGroup);  // -1 outside the seven
std::int64_t denmBalance(char aGroup, const DrCr& aPair);

class DenmLedgerRounding {
public:
    // aAccount: the rounding account's code as typed; empty leaves every entry as converted.
    DenmLedgerRounding(MoneyConversion& aRun, const QString& aAccount);
    DenmLedgerRounding(const DenmLedgerRounding&) = delete;
    DenmLedgerRounding& operator=(const DenmLedgerRounding&) = delete;

    // Sets the conversion's hooks to this object's steps and, in the euro changeover, reads
    // the rounding account (1052 when it is missing).
    void Attach();

    // The steps as the hooks call them.
    void AccountConverted(const account_record_type& aBefore, const account_record_type& aAfter);
    void AccountsConverted();
    void JournalLineConverted(const trans_detail_record_type& aBefore, const trans_detail_record_type& aAfter);
    void RebalanceEntries();
    void CorrectionEntries();

    // The lists as they stand: the balances before (litas) and after the conversion.
    const TDetCollection& Before(int aGroup) const { return *before_[std::size_t(aGroup)]; }
    const TDetCollection& After(int aGroup) const { return *after_[std::size_t(aGroup)]; }
    DrCr Imbalance() const { return imbalance_; }

private:
    account_record_type readAccount(const code_type& aCode, bool aRaise);
    void takeLine(TDetCollection& aList, const code_type& aAccount, const new_balance_record_type& aBal);
    void rebalanceEntry(std::int32_t aHeaderNo, char aStatus);
    void correctGroup(int aGroup);
    void fixOpeningBalance();

    MoneyConversion& run_;
    QByteArray account_;   // the rounding account as stored; empty: none
    code_type accountCode_{};
    std::uint8_t cutOffPeriod_ = 0;
    std::array<std::unique_ptr<TDetCollection>, 7> before_;
    std::array<std::unique_ptr<TDetCollection>, 7> after_;
    DrCr imbalance_;
    std::int32_t lastHeaderNo_ = 0;  // the header of the last line seen, and whether it counts
    bool lastHeaderCaptured_ = false;
};

}  // namespace vx
