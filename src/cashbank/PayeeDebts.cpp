/*
 * Turns one customer's debt card lines into signed amounts owed and rows to show. A walk of the
 * file gathers the lines of the card's kind, SetRange prepares the collection, and a second loop
 * values, rounds and totals each line. Lines before the first one numbered 1 go into one opening
 * sum, the later ones get a row each.
 */
#include "cashbank/PayeeDebts.h"

#include "cashbank/MoneyDocEdits.h"
#include "data/Acct_Dat.h"
#include "data/Data_Utl.h"
#include "data/DcmRound.h"
#include "data/Vexa_DB.h"
#include "debts/DebtCardLines.h"
#include "debts/DrCrLines.h"
#include "ledger/LedgerRun.h"

#include <map>
#include <memory>
#include <optional>

namespace vx {

namespace {

constexpr int kDocumentWidth = 20;

// The signed amount a line adds to what the company owes; nullopt for a 'C' line whose
// control account the chart lacks.
std::optional<int64_t> owedValue(const drcr_line_record_type& aLine, const std::function<std::optional<char>(const code_type&)>& aGroup)
{
    const int64_t debit = aLine.DB + aLine.Discount[0] + aLine.Discount[1];
    switch (aLine._Type) {
    case 'C': {
        const std::optional<char> group = aGroup(aLine.CtrlAcct);
        if (!group)
            return std::nullopt;
        const int64_t net = debit - aLine.CR;
        // With no debit and a CR of 100, net is -100: group 'T' makes it 100 owed, another group
        // leaves -100.
        return *group == 'T' ? -net : net;
    }
    case 'D': return debit;
    case 'L': return -debit;
    default: return 0;
    }
}

}  // namespace

PayeeDebts payeeOpenDebts(TVexaBtrieve& aLines, TVexaBtrieve& aAccounts, const drcr_header_record_type& aCard,
                          const std::function<void(const QString& aAccount)>& aMissingAccount)
{
    TDrCrLineCollection lines(1, false, 1);
    drcr_line_record_type probe{};
    probe.Code = aCard.Code;
    // Lines of the customer's other kinds sit between the cards of this kind on the key:
    // they are passed over, not an end of the walk.
    eachLineFrom(aLines, probe, [&](const drcr_line_record_type& l) {
        // The key keeps a customer's lines together, so the first other code ends the walk.
        if (!sameCode(l.Code, aCard.Code))
            return false;
        if (l._Type == aCard._Type) {
            auto item = std::make_unique<drcr_line_class_type>(l);
            item->Line.tmpNo = lines.Count();
            (void)lines.Insert(std::move(item));
        }
        return true;
    });
    lines.SetRange();

    std::map<QByteArray, std::optional<char>> groups;
    auto groupOf = [&](const code_type& aCode) -> std::optional<char> {
        // A missing account is remembered as nullopt, so it is searched once, though each line on
        // it is still reported.
        const auto [it, fresh] = groups.try_emplace(aCode.raw());
        if (fresh) {
            account_record_type a{};
            if (findByCode(&aAccounts, aCode.text(), int(sizeof aCode.Chars), a))
                it->second = a.Group;
        }
        return it->second;
    };

    PayeeDebts out;
    int64_t opening = 0;
    bool open = false;
    for (const drcr_line_class_type* item : lines) {
        const drcr_line_record_type& l = item->Line;
        const std::optional<int64_t> value = owedValue(l, groupOf);
        if (!value && aMissingAccount)
            aMissingAccount(l.CtrlAcct.text());
        // Rounding before adding keeps Total equal to the sum of the rows.
        const int64_t amount = roundedToCents(value.value_or(0));
        out.Total += amount;
        // Once set, open stays set, so later lines get rows whatever their LineNo.
        open = open || l.LineNo == 1;
        if (!open) {
            opening += amount;
            continue;
        }
        PayeeDebtRow row{amount, {}, l.Date, l.Notes.text()};
        DocRef2String(l.Doc, kDocumentWidth, row.Document);
        out.Rows.push_back(row);
    }
    if (opening != 0)
        out.Rows.insert(out.Rows.begin(), PayeeDebtRow{opening, QStringLiteral("LIKUTIS"), 0, {}});
    // A single row already shows the total. An opening of 500 and one open line of 300 give 500,
    // 300 and 800.
    if (out.Total != 0 && out.Rows.size() > 1)
        out.Rows.push_back(PayeeDebtRow{out.Total, QStringLiteral("SKOLA"), 0, {}});
    return out;
}

}  // namespace vx
