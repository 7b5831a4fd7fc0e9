#pragma once
// Which side of the books a debt line stands on and how much it owes, as every debt report
// reads it: a card's side is the group of its control account, and a line's signed amount
// is positive when the customer owes the company, negative when the company owes the
// customer. Only home-currency amounts count. The groups are read from the chart once per
// report; a control account missing from it raises 1052. UI thread only.
#include "data/DrCr_Dat.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>

class TVexaBtrieve;

namespace vx {

// 'T', 'b' and 'd' are the debit-natured groups.
bool isDebitSide(char aGroup);

class DebtAccountGroups {
public:
    // aWhat names the account in error 1052.
    explicit DebtAccountGroups(TVexaBtrieve& aAccounts, const QString& aWhat = QStringLiteral("Sąskaita"))
        : accounts_(aAccounts), what_(aWhat)
    {
    }

    // The group of an account of the chart; 1052 (what, code) when it has none, an empty
    // code included.
    char groupOf(const code_type& aAccount);
    // The same, or none for an account groupOf raises for.
    std::optional<char> groupIfAny(const code_type& aAccount);

    // DB + both discounts - CR, negated for kind 'C' unless the line's control account is
    // of group 'T', kept for kind 'L', negated for kind 'D'; any other kind counts 0.
    // Unrounded.
    int64_t signedAmount(const drcr_line_record_type& aLine);
    // The same brought to whole cents, as every sum takes it.
    int64_t roundedSignedAmount(const drcr_line_record_type& aLine);

private:
    TVexaBtrieve& accounts_;
    QString what_;
    std::map<QByteArray, char> known_;
};

}  // namespace vx
