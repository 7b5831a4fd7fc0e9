// The buyer's debt check of the invoice model: every line of the buyer's own debt cards,
// matched first in first out, signed by card kind, with the part not yet due taken out by
// the invoice's or the buyer's terms. Key reads of the buyer's cards and lines only: it
// runs on every change of buyer.
#include "sales/Inv_Low.h"

#include "data/Acct_Dat.h"
#include "data/Cust_Dat.h"
#include "data/DcmRound.h"
#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "data/Money.h"
#include "data/Vexa_DB.h"
#include "debts/DebtCardLines.h"
#include "debts/DebtDocs.h"
#include "debts/DrCrLines.h"
#include "ledger/CardRecords.h"
#include "ledger/LedgerRun.h"

#include <cstring>
#include <map>
#include <memory>
#include <optional>

namespace vx {

namespace {

// The whole text as a number of days above 0, else 0.
int termDays(const code_type& aTerms)
{
    bool ok = false;
    const int days = aTerms.text().trimmed().toInt(&ok);
    return ok && days > 0 ? days : 0;
}

// The groups of the control accounts met, each read once; nullopt for one not in the chart.
class AccountGroups {
public:
    explicit AccountGroups(TVexaBtrieve& aAccounts) : accounts_(aAccounts) {}

    std::optional<char> of(const code_type& aCode)
    {
        auto [it, fresh] = known_.try_emplace(aCode.raw());
        if (fresh && findByCode(accounts_, keys::ACCT::Code, aCode.raw()))
            it->second = rec<account_record_type>(accounts_).Group;
        return it->second;
    }

private:
    TVexaBtrieve& accounts_;
    std::map<QByteArray, std::optional<char>> known_;
};

// The line's open amount, signed so that above 0 the buyer owes; the line becomes a plain
// debit of it, its kind 'L' (the buyer owes) or 'D' (the company owes).
int64_t signLine(drcr_line_record_type& aLine, AccountGroups& aGroups)
{
    const int64_t net = drcrLineNet(aLine);
    int64_t q = 0;
    switch (aLine._Type) {
    case 'L': q = net; break;
    case 'D': q = -net; break;
    case 'C': {
        const std::optional<char> group = aGroups.of(aLine.CtrlAcct);
        if (group)
            q = *group == 'T' ? net : -net;
        aLine._Type = group == 'T' ? 'L' : 'D';
        break;
    }
    default: break;
    }
    q = moneyFromDouble(RoundMoney(-2, MoneyRoundingMode, double(q)));
    aLine.DB = q;
    aLine.CR = 0;
    aLine.Discount[0] = aLine.Discount[1] = 0;
    return q;
}

// The invoice file's buffer and position as the form left them, put back however the check ends.
class InvoiceBufferKept {
public:
    explicit InvoiceBufferKept(TVexaBtrieve& aInvoices)
        : invoices_(aInvoices), saved_(static_cast<const char*>(aInvoices.Data()), aInvoices.RecSize())
    {
    }
    ~InvoiceBufferKept() { std::memcpy(invoices_.Data(), saved_.constData(), std::size_t(saved_.size())); }
    InvoiceBufferKept(const InvoiceBufferKept&) = delete;
    InvoiceBufferKept& operator=(const InvoiceBufferKept&) = delete;

private:
    TVexaBtrieve& invoices_;
    QByteArray saved_;
};

}  // namespace

void InvoiceModel::checkDebts(const customer_record_type& aBuyer)
{
    TVexaBtrieve& cards = files_(dbDCHD);
    TVexaBtrieve& lines = files_(dbDCLN);
    TVexaBtrieve& invoices = files_(dbINVC);
    AccountGroups groups(files_(dbACCT));

    TDrCrLineCollection list(64, false, 64);
    list.Duplicates = true;
    TKeyBuff key{};
    std::memcpy(key, aBuyer.Code.Chars, sizeof aBuyer.Code.Chars);
    drcr_header_record_type card{};
    int32_t ref = 0;
    for (cards.SearchRecord(keys::DCHD::CodeCtrlAcctType, key, ref, &card);
         cards.IsamOK && sameCode(card.Code, aBuyer.Code);
         cards.xNextRecord(keys::DCHD::CodeCtrlAcctType, key, ref, &card)) {
        eachCardLine(lines, card, [&](const drcr_line_record_type& aLine) {
            auto item = std::make_unique<drcr_line_class_type>(aLine);
            item->Line.tmpNo = list.Count();
            (void)list.Insert(std::move(item));  // duplicates allowed: always taken
        });
    }
    list.SetRange();

    int64_t total = 0;
    for (drcr_line_class_type* item : list)
        total += signLine(item->Line, groups);
    int64_t overdue = total;

    if (total != 0) {
        InvoiceBufferKept kept(invoices);
        const int buyerDays = termDays(aBuyer.TermsCode);
        bool examined = false;
        for (const drcr_line_class_type* item : list) {
            const drcr_line_record_type& l = item->Line;
            examined = examined || l.LineNo == 1;
            if (!examined || l._Type != 'L')
                continue;
            const int64_t q = l.DB;
            if (!l.Doc.Code.isEmpty() && FindInvoiceOfDoc(invoices, l.Doc)) {
                const auto& inv = rec<invoice_header_record_type>(invoices);
                if (inv.DueDays > 0) {
                    if (IncIntDate(inv.Date, inv.DueDays, 0, 0) > TodayDate)
                        overdue -= q;
                    continue;
                }
            }
            if (q > 0 && buyerDays > 0 && IncIntDate(l.Date, buyerDays, 0, 0) > TodayDate)
                overdue -= q;
        }
        if (ldDataRef != 0)
            invoices.GetDirect(ldDataRef);
    }

    Payed.DropDown = true;
    Payed.Items = {Money2Text(aBuyer.CreditLimit) + u'L', Money2Text(-overdue) + u'!'};
    if (total > 0) {
        Payed.Items << Money2Text(-total) + u'?';
        Payed.Text = Payed.Items.back();
        Payed.Shaded = true;
    } else if (Payed.Text.contains(u'?')) {
        Payed.Text.clear();
    }
}

}  // namespace vx
