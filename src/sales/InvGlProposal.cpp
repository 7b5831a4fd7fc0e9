/*
 * Builds a proposed ledger entry for a sales invoice from its header, its lines and the debt,
 * product, customer and tax code files. Builder gathers debit and credit lines in out_ in a fixed
 * order: receivable, revenue, VAT with its correction, cost with stock, closing entries. The steps
 * share state, so the order matters. revenue leaves the below-cost amount in shortfall_ for
 * finish, vat leaves its sums in vat_ for correction to adjust and write out, and finish works on
 * the lines gathered before it.
 */
#include "sales/InvGlProposal.h"

#include "data/Cust_Dat.h"
#include "data/Data_Utl.h"
#include "data/DcmRound.h"
#include "data/DocStatus.h"
#include "data/DrCr_Dat.h"
#include "data/FixedPoint.h"
#include "data/GnrlSettings.h"
#include "data/Gnrl_Dat.h"
#include "data/InvLines.h"
#include "data/Prod_Dat.h"
#include "data/TaxMode.h"
#include "data/Vexa_DB.h"
#include "data/Wage_Utl.h"
#include "debts/DebtCardLines.h"
#include "ledger/CardRecords.h"
#include "ledger/GlEntry.h"
#include "ledger/LedgerRun.h"
#include "ledger/TaxCodes.h"
#include "sales/Inv_Low.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace vx {

namespace {

// A group's line while its amounts are summed: cents (revenue, expense, stock) or money.
template <typename Amount>
struct SumLine {
    QString Account;
    Amount Debit{};
    Amount Credit{};
};

// Lines merged by account, FallbackAccount never.
template <typename Amount>
class Merged {
public:
    // New accounts go to the end, so lines keep the order in which accounts first appear, while
    // each request for FallbackAccount opens another line. The reference holds until the next call
    // of at, because the vector may move its elements.
    SumLine<Amount>& at(const QString& aAccount)
    {
        if (aAccount != FallbackAccount)
            for (SumLine<Amount>& l : lines_)
                if (l.Account == aAccount)
                    return l;
        lines_.push_back({aAccount});
        return lines_.back();
    }
    // FallbackAccount gives nullptr even when such lines are held, as several may exist and none
    // of them is the right one to change.
    SumLine<Amount>* find(const QString& aAccount)
    {
        if (aAccount != FallbackAccount)
            for (SumLine<Amount>& l : lines_)
                if (l.Account == aAccount)
                    return &l;
        return nullptr;
    }
    const std::vector<SumLine<Amount>>& lines() const { return lines_; }

private:
    std::vector<SumLine<Amount>> lines_;
};

// Cents (fractions allowed) into money at whole cents, halves away from zero.
int64_t centsToMoney(double aCents)
{
    // Callers sum fractions of a cent first and round here: 0.4 and 0.4 make 0.8, which becomes 1
    // cent, whereas rounded one by one both would vanish.
    return moneyFromDouble(RoundMoney(-2, MoneyRoundingMode, double(CentsFloat2Money(aCents))));
}

int64_t roundedMoney(int64_t aAmount) { return moneyFromDouble(RoundMoney(-2, MoneyRoundingMode, double(aAmount))); }

QString accountOr(const code_type& aCode, const QString& aElse)
{
    // A code made of blanks counts as empty, so it also gives way to aElse.
    const QString code = aCode.text().trimmed();
    return code.isEmpty() ? aElse : code;
}

const QString kInvoicePage = QStringLiteral("Sąskaita");

QString orFallback(const QString& aAccount) { return aAccount.trimmed().isEmpty() ? FallbackAccount : aAccount; }

// Units is an integer scaled by Decimal: 1250 with Decimal 2 is 12.5.
double quantityOf(const invoice_detail_record_type& aLine)
{
    return double(aLine.Item.Units) / std::pow(10.0, aLine.Item.Decimal);
}

bool sameCodeText(const code_type& a, const code_type& b) { return a.raw() == b.raw(); }

class Builder {
public:
    // The builder keeps references to its arguments, so they must outlive it; invoiceGlProposal
    // creates and uses it within one expression.
    Builder(const invoice_header_record_type& aInv, const TInvCollection& aLines, const InvoiceGlFiles& aFiles)
        : inv_(aInv), lines_(aLines), files_(aFiles), codes_(aFiles.TaxCodes)
    {
    }

    GlProposal build()
    {
        GlProposal p;
        header(p);
        // Set before the posting steps, as vat, correction and finish read it. It is held across
        // later codes_.find calls, so it depends on TaxCodes leaving its found records in place. A
        // nullptr means that no tax code was found for the header.
        headerCode_ = codes_.find(inv_.Tax.Code);
        if (inv_.Status != invsWRITTEN_OFF && inv_.Status != invsMOVED)
            receivable();
        revenue();
        if (inv_.Tax.Amnt != 0 && inv_.Status != invsREPRICED)
            vat();
        // Runs even when vat was skipped, because ExtraTax can bring VAT to an invoice whose own
        // VAT is 0.
        correction();
        cost();
        finish();
        p.Lines = std::move(out_);
        p.MissingSettings = missing_;
        return p;
    }

private:
    void add(const QString& aAccount, int64_t aDebit, int64_t aCredit)
    {
        out_.push_back({orFallback(aAccount), aDebit, aCredit});
    }
    // A signed amount on its side: a negative debit is a credit.
    void addDebit(const QString& aAccount, int64_t aAmount)
    {
        if (aAmount >= 0)
            add(aAccount, aAmount, 0);
        else
            add(aAccount, 0, -aAmount);
    }
    void addCredit(const QString& aAccount, int64_t aAmount)
    {
        if (aAmount >= 0)
            add(aAccount, 0, aAmount);
        else
            add(aAccount, -aAmount, 0);
    }
    void flushCents(const Merged<double>& aGroup)
    {
        for (const SumLine<double>& l : aGroup.lines())
            add(l.Account, centsToMoney(l.Debit), centsToMoney(l.Credit));
    }

    void header(GlProposal& p)
    {
        p.Journal = notedSetting(settingCode(DefaultInvoice, gnrl::InvoiceJournalAt), kInvoicePage, QStringLiteral("Žurnalas"), missing_);
        p.TransDate = inv_.Date;
        p.Status = 'N';
        p.Mode = 'N';
        p.Proprty = inv_.Payee.Code.text();
        QString first = QStringLiteral("Sąskaita Nr. ") + inv_.InvCode.text().trimmed();
        if (inv_.Status == invsRETURNED)
            first += QStringLiteral(". Grąžinimas.");
        QString second;
        if (inv_.Status == invsWRITTEN_OFF) {
            second = QStringLiteral("Nurašyta sunaudotos atsargos.");
        } else if (!inv_.Payee.Code.isEmpty()) {
            QString name;
            // A payee without a customer card, or with a blank name on it, is shown by code, so
            // the text after the label is not left empty.
            if (findByCode(files_.Customers, keys::CUST::Code, inv_.Payee.Code.raw()))
                name = rec<customer_record_type>(files_.Customers).Name.text().trimmed();
            second = QStringLiteral("Pirkėjas: ") + (name.isEmpty() ? inv_.Payee.Code.text().trimmed() : name);
        }
        p.DescriptionLines = {first.left(65), second.left(65), QString()};
    }

    bool nonPayable(const deduction_record_type* aCode) const { return aCode && IsNonPayableTaxGroup(aCode->GroupCode); }

    // The invoice's own debt line on the buyer's receivable card.
    bool debtLine(drcr_header_record_type& aCard, drcr_line_record_type& aLine)
    {
        // No receivable card, a card that cannot be read and a card without a line for this
        // invoice all give false. In the last case aCard is already filled, so the caller has to
        // test the result and not the card.
        CustomerDebtCards cards;
        if (!FindCustomerDebtCards(inv_.Payee.Code, files_.DebtCards, files_.Accounts, cards) || cards.CreditL == 0)
            return false;
        if (!readDebtCardAt(files_.DebtCards, cards.CreditL))
            return false;
        aCard = rec<drcr_header_record_type>(files_.DebtCards);
        bool found = false;
        eachCardLine(files_.DebtLines, aCard, [&](const drcr_line_record_type& l) {
            // The callback has no way to end the walk, so found keeps the first matching line and
            // lets later ones pass.
            if (!found && l.Doc.Db == dbINVC && l.Doc.Code.raw() == inv_.InvCode.raw()) {
                aLine = l;
                found = true;
            }
        });
        return found;
    }

    void receivable()
    {
        drcr_header_record_type card{};
        drcr_line_record_type line{};
        const bool found = debtLine(card, line);
        const QString control = card.CtrlAcct.text().trimmed();
        if (found && inv_.Status != invsRETURNED) {
            // The discounts are added back to the debit: a line with DB 95 and discounts of 3 and
            // 2 posts 100 to the control account.
            const int64_t k = roundedMoney(line.DB + line.Discount[0] + line.Discount[1]);
            if (k != 0)
                addDebit(control, k);
            if (line.CR != 0)
                addCredit(card.Account.text().trimmed(), line.CR);
        } else if (found) {
            // A return is entered here in the direction of a sale; finish swaps the sides later.
            add(control, inv_.Amount, 0);
        }
        // A paid invoice posts its payable amount to the cash account even when a debt line was
        // found. Without a debt line the credit sales account takes it, except for a repricing,
        // which then has no line for the buyer at all.
        if (inv_.Status == invsPAID || (!found && inv_.Status != invsREPRICED)) {
            const bool cash = inv_.Status == invsPAID;
            const QString account =
                notedSetting(settingCode(DefaultInvoice, cash ? gnrl::CashSalesAcctAt : gnrl::CreditSalesAcctAt), kInvoicePage,
                             cash ? QStringLiteral("Pardavimai už grynus") : QStringLiteral("Pardavimai skolon"), missing_);
            add(account, invoicePayable(inv_, inv_.Amount, files_.TaxCodes), 0);
        }
    }

    // The card of a line; false when there is none.
    bool card(const invoice_detail_record_type& aLine, product_header_record_type& aCard)
    {
        product_header_record_type probe{};
        probe.ProdCode = aLine.Item.ProdCode;
        probe.Store = aLine.Item.Store;
        probe.CtrlAcct = aLine.Item.CtrlAcct;
        TKeyBuff key{};
        Record2Key(dbPDHD, &probe, keys::PDHD::ProdCodeStoreCtrlAcct, key);
        if (!findEqual(files_.Products, keys::PDHD::ProdCodeStoreCtrlAcct, key, sizeof key))
            return false;
        // Copied out, because the lookup for the next invoice line replaces the record in the
        // file's buffer.
        aCard = rec<product_header_record_type>(files_.Products);
        return true;
    }

    void revenue()
    {
        const bool repriced = inv_.Status == invsREPRICED;
        const bool taxDebit = !settingCode(DefaultInvoice, gnrl::TaxDebitAcctAt).isEmpty();
        Merged<double> group;
        for (const invoice_detail_class_type* item : lines_) {
            const invoice_detail_record_type& l = item->Line;
            if (l.UnitSale.Price == 0)
                continue;
            product_header_record_type c{};
            const bool hasCard = card(l, c);
            QString account;
            // A repricing debits the card's stock account at the sale price, while cost credits
            // the same account at the unit cost. Ten units with a price of 12 and a cost of 10
            // give a debit of 120 and a credit of 100.
            if (repriced)
                account = hasCard ? c.CtrlAcct.text().trimmed() : QString();
            else
                account = hasCard ? c.RevenueAcct.text().trimmed()
                                  : notedSetting(settingCode(DefaultInvoice, gnrl::ServiceRevenueAcctAt), kInvoicePage,
                                                 QStringLiteral("Paslaugų pajamos"), missing_);
            // A blank account becomes FallbackAccount before the lookup, so lines without an
            // account stay apart instead of merging under an empty name.
            SumLine<double>& sum = group.at(orFallback(account));
            double m = l.UnitSale.Price - l.UnitSale.DiscAmnt;
            const bool included = taxIncluded(l.UnitSale.Tax.Mode);
            // With a VAT debit account set, revenue carries the VAT and vat takes it back through
            // that account; without one, revenue is net. A price of 121 with 21 included gives 121
            // or 100, and a price of 100 with 21 on top gives the same pair.
            if (!included && taxDebit)
                m += l.UnitSale.Tax.Amnt;
            else if (included && !taxDebit)
                m -= l.UnitSale.Tax.Amnt;
            const double q = quantityOf(l);
            (repriced ? sum.Debit : sum.Credit) += q * m;
            // Three units with a revenue of 80 each against a unit cost of 100 add -60. Lines sold
            // above cost add nothing, so a gain on one line does not hide a loss on another.
            if (hasCard && l.UnitSale.Revenue < l.Prch.UnitCost)
                shortfall_ += q * (l.UnitSale.Revenue - l.Prch.UnitCost);
        }
        flushCents(group);
    }

    void vat()
    {
        const QString taxDebit = settingCode(DefaultInvoice, gnrl::TaxDebitAcctAt);
        const QString taxCredit = settingCode(DefaultInvoice, gnrl::TaxCreditAcctAt);
        // The negated amount turns to the other side in addCredit: a VAT of 21 ends up as a debit
        // of 21.
        if (headerCode_ && !taxDebit.isEmpty())
            addCredit(taxDebit, -inv_.Tax.Amnt);  // the VAT the revenue carried, taken back
        for (const invoice_detail_class_type* item : lines_) {
            const invoice_detail_record_type& l = item->Line;
            if (l.UnitSale.Tax.Amnt == 0)
                continue;
            const deduction_record_type* code = codes_.find(l.UnitSale.Tax.Code);
            // VAT of a non-payable group gets no credit line; invoicePayable applies the same
            // group test to the invoice's own code.
            if (nonPayable(code))
                continue;
            QString account = taxCredit;
            // Lines under the invoice's own code use the common VAT credit account. A line with
            // another known code uses that code's account, or the common one when the code names
            // none.
            if (!sameCodeText(l.UnitSale.Tax.Code, inv_.Tax.Code) && code)
                account = accountOr(code->Account, taxCredit);
            // Called for what it notes in missing_; the returned account is not used.
            notedSetting(account, kInvoicePage, QStringLiteral("Mokesčių kreditas"), missing_);
            // VAT is rounded line by line before it is summed, unlike revenue, which is rounded
            // once per account.
            vat_.at(orFallback(account)).Credit += centsToMoney(quantityOf(l) * l.UnitSale.Tax.Amnt);
        }
    }

    void correction()
    {
        if (!IsEmptyExtraPayment(inv_.ExtraTax)) {
            const QString taxCredit = settingCode(DefaultInvoice, gnrl::TaxCreditAcctAt);
            const QString account = orFallback(headerCode_ ? accountOr(headerCode_->Account, taxCredit) : taxCredit);
            // The correction is applied to the sum held for the account, so a percentage acts on
            // the VAT itself, and a correction adding 1 turns 21 into 22. With no such line it is
            // applied to 0 and kept as a line of its own.
            if (SumLine<int64_t>* line = vat_.find(account))
                line->Credit = roundedMoney(ApplyPaySpec('+', inv_.ExtraTax, line->Credit));
            else
                extra_.push_back({account, 0, roundedMoney(ApplyPaySpec('+', inv_.ExtraTax, 0))});
        }
        // VAT lines are written here and not in vat, so they go out with the corrected amount.
        // These loops have to run without a correction too, or the VAT would be missing from the
        // entry.
        for (const SumLine<int64_t>& l : vat_.lines())
            add(l.Account, l.Debit, l.Credit);
        for (const SumLine<int64_t>& l : extra_)
            add(l.Account, l.Debit, l.Credit);
    }

    // A kit card whose cost the components carry (or the production makes).
    bool kitSkipped(const product_header_record_type& aCard) const
    {
        if (aCard.Assembly != 'T')
            return false;
        const bool expand = byteAt(DefaultInvoice, gnrl::AsmExpandAt) == 'T';
        const bool production = byteAt(DefaultInvoice, gnrl::ProductionAt) == 'T';
        // With production off, expansion alone decides, whatever the invoice's status. With
        // production on, expansion has no say and the kit is skipped in a write-off only.
        return (expand && !production) || (production && inv_.Status == invsWRITTEN_OFF);
    }

    void cost()
    {
        const char s = inv_.Status;
        const bool onFallback = s == invsMOVED || (s == invsWRITTEN_OFF && inv_.Tax.Amnt != 0);
        if (onFallback) {
            double total = 0;
            for (const invoice_detail_class_type* item : lines_)
                total += quantityOf(item->Line) * item->Line.Prch.UnitCost;
            // One debit takes the place of the expense lines: a cost of 100 with a VAT of 21 gives
            // 121. In a write-off, finish adds the credit for the VAT part.
            add(FallbackAccount, centsToMoney(total) + inv_.Tax.Amnt, 0);
        }
        // Expense (not for the cases above, nor a repricing) and stock, from the lines with a
        // cost whose card is there.
        const bool expenses = !onFallback && s != invsREPRICED;
        Merged<double> expense, stock;
        for (const invoice_detail_class_type* item : lines_) {
            const invoice_detail_record_type& l = item->Line;
            product_header_record_type c{};
            // The card supplies the accounts, so a line without one is passed over. The order of
            // the tests matters: card fills c, which kitSkipped then reads.
            if (l.Prch.UnitCost == 0 || !card(l, c) || kitSkipped(c))
                continue;
            const double amount = quantityOf(l) * l.Prch.UnitCost;
            if (expenses) {
                // The account is sought on the card, then in the purchase settings, then in the
                // product settings. The last one alone is noted when missing, so gaps in the first
                // two go unreported.
                QString account = c.ExpenseAcct.text().trimmed();
                if (account.isEmpty())
                    account = settingCode(DefaultPurchase, gnrl::PrchServiceExpenseAcctAt);
                if (account.isEmpty())
                    account = notedSetting(settingCode(DefaultProduct, gnrl::CostOfSalesAcctAt),
                                           QStringLiteral("Atsargos"), QStringLiteral("Savikainos sąskaita"), missing_);
                expense.at(orFallback(account)).Debit += amount;
            }
            stock.at(orFallback(c.CtrlAcct.text().trimmed())).Credit += amount;
        }
        flushCents(expense);
        flushCents(stock);
    }

    void finish()
    {
        const char s = inv_.Status;
        const QString purchaseTaxDebit = settingCode(DefaultPurchase, gnrl::PrchTaxDebitAcctAt);
        // The counterpart of the VAT that cost put into its fallback debit. Without a purchase VAT
        // debit account it goes to the sales VAT credit account.
        if (s == invsWRITTEN_OFF && inv_.Tax.Amnt != 0)
            add(purchaseTaxDebit.isEmpty() ? settingCode(DefaultInvoice, gnrl::TaxCreditAcctAt) : purchaseTaxDebit, 0,
                inv_.Tax.Amnt);
        // The earlier steps build a return like a sale, and the swap turns a receivable debit of
        // 121 into a credit of 121. A step that posts in sale direction has to come before this.
        if (s == invsRETURNED)
            for (GlProposalLine& l : out_)
                std::swap(l.Debit, l.Credit);
        // The difference is taken over every line gathered so far. A debit of 120 and a credit of
        // 100 leave 20, which goes to the fallback account as a credit.
        if (s == invsREPRICED) {
            int64_t balance = 0;
            for (const GlProposalLine& l : out_)
                balance += l.Debit - l.Credit;
            if (balance != 0)
                add(FallbackAccount, 0, balance);
        }
        if (shortfall_ < -1) {
            // The VAT of the shortfall by the invoice's own tax code.
            double tax = shortfall_;
            if (headerCode_) {
                if (taxIncluded(headerCode_->Mode)) {
                    const double f = EvalTaxFormulas(headerCode_->Formulas, 1000000);
                    // For included VAT the formulas give the part held in a gross amount, so a
                    // trial on 1000000 is turned into a rate on the net. If f is 200000, the rate
                    // is 200000 / 800000 = 0.25, and a shortfall of -100 gives -25.
                    tax = shortfall_ * f / (1000000 - f);
                } else {
                    tax = EvalTaxFormulas(headerCode_->Formulas, shortfall_);
                }
            }
            // The shortfall is below 0, so a negative tax passes through addDebit and is posted as
            // a credit.
            addDebit(purchaseTaxDebit, centsToMoney(tax));
        }
    }

    const invoice_header_record_type& inv_;
    QStringList missing_;
    const TInvCollection& lines_;
    const InvoiceGlFiles& files_;
    TaxCodes codes_;
    const deduction_record_type* headerCode_ = nullptr;
    Merged<int64_t> vat_;
    // Correction amounts that found no VAT line to join; written after the lines of vat_.
    std::vector<SumLine<int64_t>> extra_;
    double shortfall_ = 0;  // cents, below 0 when lines were sold below cost
    std::vector<GlProposalLine> out_;
};

}  // namespace

// For a non-payable tax group the VAT comes off: 121 with a VAT of 21 gives 100. With another
// group or an unknown code aAmount comes back unchanged. The codes are looked up afresh, so the
// function works without a Builder.
int64_t invoicePayable(const invoice_header_record_type& aInv, int64_t aAmount, TVexaBtrieve& aTaxCodes)
{
    TaxCodes codes(aTaxCodes);
    const deduction_record_type* code = codes.find(aInv.Tax.Code);
    return code && IsNonPayableTaxGroup(code->GroupCode) ? aAmount - aInv.Tax.Amnt : aAmount;
}

GlProposal invoiceGlProposal(const invoice_header_record_type& aInv, const TInvCollection& aLines,
                             const InvoiceGlFiles& aFiles)
{
    return Builder(aInv, aLines, aFiles).build();
}

}  // namespace vx
