/*
 * Works out the ledger entry proposed for a purchase: debit and credit lines for stock, cost,
 * supplier and VAT, with the settings found missing. A builder first gathers the VAT per tax code
 * and four running sums, then the posting steps turn these and the line costs into proposal lines,
 * and a last pass puts each amount on its proper side. A separate function finds the ledger entry
 * already tied to the purchase, through the header or its debt card. The data files are searched
 * by key on the way, so their current records change.
 */
#include "purchases/PrchGlProposal.h"

#include "data/Acct_Dat.h"
#include "data/Cust_Dat.h"
#include "data/Data_Utl.h"
#include "data/DcmRound.h"
#include "data/DrCr_Dat.h"
#include "data/GnrlSettings.h"
#include "data/Gnrl_Dat.h"
#include "data/OnAcc_Dat.h"
#include "data/Prod_Dat.h"
#include "data/TaxMode.h"
#include "data/Vexa_DB.h"
#include "data/Wage_Utl.h"
#include "ledger/CardRecords.h"
#include "ledger/GlEntry.h"
#include "ledger/LedgerRun.h"
#include "ledger/TaxCodes.h"
#include "purchases/PrchTax.h"
#include "purchases/Prch_Low.h"
#include "sales/Inv_Low.h"

#include <utility>
#include <vector>

namespace vx {

namespace {

const QString kPurchasePage = QStringLiteral("Įsigijimo sąskaita");

QString purchaseSetting(int aAt) { return settingCode(DefaultPurchase, aAt); }
QString invoiceSetting(int aAt) { return settingCode(DefaultInvoice, aAt); }

// Keeps a proposal line from having no account: methods below may answer an empty text and rely on
// this.
QString orFallback(const QString& aAccount)
{
    const QString a = aAccount.trimmed();
    return a.isEmpty() ? FallbackAccount : a;
}
QString textOf(const code_type& aCode) { return aCode.text().trimmed(); }

// Cents (fractions allowed) as money at whole cents.
int64_t centsAsMoney(double aCents) { return moneyFromDouble(RoundMoney(-2, MoneyRoundingMode, aCents * 100.0)); }

// The debt card at DebtLinkNo and its line of this purchase; false when either is missing.
bool linkedDebtLine(const purchase_header_record_type& aHeader, const PurchaseGlFiles& aFiles,
                    drcr_header_record_type& aCard, drcr_line_record_type& aLine)
{
    if (!readDebtCardAt(aFiles.DebtCards, aHeader.DebtLinkNo))
        return false;
    // The card is copied out before the line search, which is given the same card file and could
    // change its current record.
    aCard = rec<drcr_header_record_type>(aFiles.DebtCards);
    return findPurchaseDebtLine(aHeader, aFiles.DebtCards, aFiles.DebtLines, aLine);
}

// Serves one build: the sums, the taxes and the lines are not cleared, so a second build would
// start from the leftovers of the first. It keeps references to the header, the lines and the
// files, which must outlive it.
class Builder {
public:
    Builder(const purchase_header_record_type& aHeader, const TPrchCollection& aLines, const PurchaseGlFiles& aFiles)
        : h_(aHeader), lines_(aLines), files_(aFiles), codes_(aFiles.TaxCodes)
    {
    }

    PurchaseGlResult build(bool aCross)
    {
        PurchaseGlResult r;
        // The order matters. The taxes give the sums that cost and supplier subtract, stock finds
        // the revenue and expense accounts that cost uses, and finish must see all the lines.
        header(r.Proposal, aCross);
        taxes();
        stock();
        cost();
        supplier(r.StaleDebtLink);
        vat();
        finish();
        r.Proposal.Lines = std::move(out_);
        r.Proposal.MissingSettings = missing_;
        return r;
    }

private:
    // The reference holds only until the next add, which may move the vector's contents.
    GlProposalLine& add(const QString& aAccount, int64_t aDebit, int64_t aCredit)
    {
        out_.push_back({orFallback(aAccount), aDebit, aCredit});
        return out_.back();
    }

    void header(GlProposal& p, bool aCross)
    {
        p.Journal = notedSetting(purchaseSetting(gnrl::PurchaseJournalAt), kPurchasePage, QStringLiteral("Žurnalas"), missing_);
        p.TransDate = h_.Date;
        p.Status = 'N';
        p.Mode = 'N';
        p.Proprty = textOf(h_.From.Code);
        // Without a supplier code the description lines stay unset; the journal, date and modes
        // above are set in either case.
        if (h_.From.Code.isEmpty())
            return;
        QString name;
        if (findByCode(files_.Customers, keys::CUST::Code, h_.From.Code.raw()))
            name = rec<customer_record_type>(files_.Customers).Name.text().trimmed();
        p.DescriptionLines = {(QStringLiteral("Sąskaita Nr. ") + h_.PrchCode.text().trimmed()).left(65),
                              (QStringLiteral("Tiekėjas: ") + (name.isEmpty() ? textOf(h_.From.Code) : name)).left(65),
                              aCross ? QStringLiteral("Tarpusavio užskaita") : QString()};
    }

    // The sums of the VAT by its kind, and the items per tax code.
    void addVat(char aMode, bool aNonPayable, int64_t aVat)
    {
        // VAT goes to either the included or the added sum, and only added VAT can count as
        // non-payable. Third-country VAT is counted once more in its own sum, so that cost and
        // supplier can take it out again.
        if (taxIncluded(aMode)) {
            included_ += aVat;
        } else {
            added_ += aVat;
            if (aNonPayable)
                nonPayable_ += aVat;
        }
        if (taxOfThirdCountry(aMode))
            thirdCountry_ += aVat;
    }

    void taxes()
    {
        for (const purchase_detail_class_type* item : lines_) {
            if (!purchaseLineTaxed(item->Line, h_.Tax.Code))
                continue;
            std::unique_ptr<purchase_tax_class_type> t = purchaseLineTax(item->Line, h_.Tax, codes_);
            addVat(t->iSAF.Tax.Mode, t->Flag96, t->iSAF.Tax.Amnt);
            taxes_.Merge(std::move(t));
        }
        if (taxes_.Count() == 1) {
            // One code: the header's VAT, as rounded on the whole, is the VAT.
            purchase_tax_class_type& only = *taxes_.At(0);
            only.iSAF.Tax.Amnt = h_.Tax.Amnt;
            // The sums are cleared before the header's VAT is counted, or the lines' VAT would
            // count twice: lines of 33, 33 and 33 with a header of 100 must end at 100, not 199.
            included_ = added_ = nonPayable_ = thirdCountry_ = 0;
            addVat(only.iSAF.Tax.Mode, only.Flag96, only.iSAF.Tax.Amnt);
        }
        if (!IsEmptyExtraPayment(h_.ExtraTax)) {
            // The header's tax code may have no taxed line; then a new item is merged, holding the
            // extra tax applied to zero.
            if (purchase_tax_class_type* present = taxes_.Find(h_.Tax.Code))
                present->iSAF.Tax.Amnt = ApplyPaySpec('+', h_.ExtraTax, present->iSAF.Tax.Amnt);
            else
                taxes_.Merge(newPurchaseTax(h_.Tax.Code, h_.Tax.Mode, ApplyPaySpec('+', h_.ExtraTax, 0), 0, codes_));
            int64_t& sum = taxIncluded(h_.Tax.Mode) ? included_ : added_;
            sum = ApplyPaySpec('+', h_.ExtraTax, sum);
            if (taxOfThirdCountry(h_.Tax.Mode))
                thirdCountry_ = ApplyPaySpec('+', h_.ExtraTax, thirdCountry_);
        }
        const QString debit = purchaseSetting(gnrl::PrchTaxDebitAcctAt);
        const QString credit = invoiceSetting(gnrl::TaxCreditAcctAt);
        // Only empty accounts are filled from the settings, so a setting nobody needs is not noted
        // as missing. After this loop vat finds both accounts set on every item.
        for (purchase_tax_class_type* t : taxes_) {
            if (t->DbAccount.isEmpty())
                t->DbAccount.setText(
                    orFallback(notedSetting(debit, kPurchasePage, QStringLiteral("Mokesčių debetas"), missing_)));
            if (t->CrAccount.isEmpty())
                t->CrAccount.setText(
                    orFallback(notedSetting(credit, QStringLiteral("Sąskaita"), QStringLiteral("Mokesčių kreditas"), missing_)));
        }
    }

    // The card of a line; false when there is none.
    bool card(const purchase_detail_record_type& aLine, product_header_record_type& aCard)
    {
        // A line without a product code has no card, and stock then posts it to the service
        // expense account. Otherwise product, store and control account must all match.
        if (aLine.ItemProdCode.isEmpty())
            return false;
        product_header_record_type probe{};
        probe.ProdCode = aLine.ItemProdCode;
        probe.Store = aLine.ItemStore;
        probe.CtrlAcct = aLine.ItemCtrlAcct;
        TKeyBuff key{};
        Record2Key(dbPDHD, &probe, keys::PDHD::ProdCodeStoreCtrlAcct, key);
        if (!findEqual(files_.Products, keys::PDHD::ProdCodeStoreCtrlAcct, key, sizeof key))
            return false;
        aCard = rec<product_header_record_type>(files_.Products);
        return true;
    }

    static double costOf(const purchase_detail_record_type& aLine)
    {
        return purchaseLineQuantity(aLine) * aLine.UnitCost;
    }

    // Gathers the line costs into one debit per account: costs of 10 and 5 on the same account
    // become one line of 15. When several cards name a revenue or expense account, the last one
    // met stays for cost.
    void stock()
    {
        for (const purchase_detail_class_type* item : lines_) {
            const int64_t value = centsAsMoney(costOf(item->Line));
            if (value == 0)
                continue;
            product_header_record_type c{};
            QString account;
            if (card(item->Line, c)) {
                account = textOf(c.CtrlAcct);
                if (!c.RevenueAcct.isEmpty())
                    revenue_ = textOf(c.RevenueAcct);
                if (!c.ExpenseAcct.isEmpty())
                    expense_ = textOf(c.ExpenseAcct);
            } else {
                account = notedSetting(purchaseSetting(gnrl::PrchServiceExpenseAcctAt), kPurchasePage,
                                       QStringLiteral("Paslaugų sąnaudos"), missing_);
            }
            // The fallback is applied before the search, not left to add, so that lines without an
            // account meet in one proposal line.
            account = orFallback(account);
            GlProposalLine* line = nullptr;
            for (GlProposalLine& l : out_)
                if (l.Account == account)
                    line = &l;
            if (!line)
                line = &add(account, 0, 0);
            line->Debit += value;
        }
    }

    void cost()
    {
        double total = 0;
        for (const purchase_detail_class_type* item : lines_)
            total += costOf(item->Line);
        // The total is rounded once, while stock rounds each line, so the two can differ by cents.
        const int64_t t = centsAsMoney(total);
        // For this type the cost is credited to the expense account and the revenue account is
        // debited with the cost plus the header's extra amount. No difference is posted.
        if (h_.InvType == 'i') {
            const QString expense = expense_.isEmpty() ? purchaseSetting(gnrl::PrchServiceExpenseAcctAt) : expense_;
            const QString revenue = revenue_.isEmpty() ? invoiceSetting(gnrl::ServiceRevenueAcctAt) : revenue_;
            add(expense, 0, t);
            add(revenue, ApplyPaySpec('+', h_.ExtraAmnt, t), 0);
            return;
        }
        // What the header's amount holds beyond cost and VAT goes to the fallback account. With an
        // amount of 121, a cost of 100 and added VAT of 20 the difference is 1; it is entered as a
        // credit of -1, which finish makes a debit of 1.
        const int64_t difference = h_.Amount - (included_ + added_ - thirdCountry_ + t);
        if (difference != 0)
            add(FallbackAccount, 0, -difference);
    }

    // A debt link whose card cannot be read is reported as stale and treated as absent. Then a
    // link to an accountable person alone leads to that person's account, and a debt link alone to
    // the linked card. With both or neither, the supplier's own debt cards decide. An empty answer
    // becomes the fallback account in add.
    QString supplierAccount(bool& aStale)
    {
        int32_t debtLink = h_.DebtLinkNo;
        if (debtLink != 0 && !readDebtCardAt(files_.DebtCards, debtLink)) {
            aStale = true;
            debtLink = 0;
        }
        if (h_.oaLinkNo != 0 && debtLink == 0) {
            return personAccount();
        } else if (debtLink != 0 && h_.oaLinkNo == 0) {
            drcr_header_record_type c{};
            drcr_line_record_type l{};
            if (!linkedDebtLine(h_, files_, c, l))
                return {};
            // A line with a debit or discount takes the card's control account, and one with only
            // a credit takes the card's other account.
            if (l.DB + l.Discount[0] != 0)
                return textOf(c.CtrlAcct);
            return l.CR != 0 ? textOf(c.Account) : QString();
        }
        CustomerDebtCards cards;
        // Without a debt card the account comes from the settings, chosen by the type of the
        // purchase.
        if (!FindCustomerDebtCards(h_.From.Code, files_.DebtCards, files_.Accounts, cards) || cards.Count == 0)
            return h_.InvType == 'i'
                       ? notedSetting(invoiceSetting(gnrl::CreditSalesAcctAt), QStringLiteral("Sąskaita"),
                                      QStringLiteral("Pardavimai skolon"), missing_)
                       : notedSetting(purchaseSetting(gnrl::SupplierAcctAt), kPurchasePage, QStringLiteral("Pinigai/skola"),
                                      missing_);
        // The first card of type C with the wanted class wins; cards of other kinds are passed
        // over.
        const char wanted = h_.InvType == 'i' ? 'L' : 'D';
        for (int i = 0; i < cards.Count; ++i)
            if (cards.Cards[std::size_t(i)].Type == 'C' && cards.Cards[std::size_t(i)].Class == wanted)
                return textOf(cards.Cards[std::size_t(i)].CtrlAcct);
        return {};
    }

    // The control account of the accountable person whose line this purchase is.
    QString personAccount()
    {
        if (!findEqual(files_.OnAccLines, keys::OALN::No, &h_.oaLinkNo, sizeof h_.oaLinkNo))
            return {};
        const auto& l = rec<on_account_line_record_type>(files_.OnAccLines);
        // The linked line must name this very purchase, by file and number; otherwise the link
        // leads elsewhere and no account is answered.
        if (l.Doc.Db != dbPCHD || l.Doc.Code.raw() != h_.PrchCode.raw())
            return {};
        const person_code_type person = l.PersonCode;
        if (!findEqual(files_.OnAccCards, keys::OAHD::PersonCode, person.Chars, sizeof person.Chars))
            return {};
        return textOf(rec<on_account_header_record_type>(files_.OnAccCards).ControlAcct);
    }

    // Third-country and non-payable VAT are not owed to the supplier. With an amount of 121 that
    // includes 21 of non-payable VAT the supplier is credited 100, and vat posts the 21 as both
    // debit and credit.
    void supplier(bool& aStale) { add(supplierAccount(aStale), 0, h_.Amount - thirdCountry_ - nonPayable_); }

    void vat()
    {
        for (const purchase_tax_class_type* t : taxes_) {
            const int64_t v = t->iSAF.Tax.Amnt;
            if (v == 0)
                continue;  // a line of nothing only stands in the user's way
            if (taxOfThirdCountry(t->iSAF.Tax.Mode))
                add(textOf(t->DbAccount), 0, v);
            else
                add(textOf(t->DbAccount), v, 0);
            if (t->Flag96)
                add(textOf(t->CrAccount), 0, v);
        }
    }

    // With status N the sides are swapped first. Then a negative amount moves to the other side
    // with its sign changed, so a debit of -5 becomes a credit of 5 and no side stays negative.
    void finish()
    {
        for (GlProposalLine& l : out_) {
            if (h_.Status == 'N')
                std::swap(l.Debit, l.Credit);
            if (l.Debit < 0) {
                l.Credit -= l.Debit;
                l.Debit = 0;
            }
            if (l.Credit < 0) {
                l.Debit -= l.Credit;
                l.Credit = 0;
            }
        }
    }

    const purchase_header_record_type& h_;
    QStringList missing_;
    const TPrchCollection& lines_;
    const PurchaseGlFiles& files_;
    TaxCodes codes_;
    TPurchaseTaxCollection taxes_;
    int64_t included_ = 0, added_ = 0, nonPayable_ = 0, thirdCountry_ = 0;
    QString revenue_, expense_;
    std::vector<GlProposalLine> out_;
};

}  // namespace

// The header's own entry number wins; the debt line's is taken only when the header has none. A
// header of 0 and a line of 57 give 57, a header of 12 gives 12. aCross is set from the group of
// the debt card's control account, and stays false when the card or account is not found.
int32_t purchaseLinkedEntry(const purchase_header_record_type& aHeader, const PurchaseGlFiles& aFiles, bool& aCross)
{
    aCross = false;
    int32_t entry = aHeader.TransNo;
    if (aHeader.DebtLinkNo == 0 || !readDebtCardAt(aFiles.DebtCards, aHeader.DebtLinkNo))
        return entry;
    const drcr_header_record_type card = rec<drcr_header_record_type>(aFiles.DebtCards);
    if (findByCode(aFiles.Accounts, keys::ACCT::Code, card.CtrlAcct.raw())) {
        const char group = rec<account_record_type>(aFiles.Accounts).Group;
        aCross = group == 'T' || group == 'b';
    }
    drcr_line_record_type line{};
    if (entry == 0 && findPurchaseDebtLine(aHeader, aFiles.DebtCards, aFiles.DebtLines, line) && line.TransNo > 0)
        entry = line.TransNo;
    return entry;
}

PurchaseGlResult purchaseGlProposal(const purchase_header_record_type& aHeader, const TPrchCollection& aLines,
                                    const PurchaseGlFiles& aFiles, bool aCross)
{
    return Builder(aHeader, aLines, aFiles).build(aCross);
}

}  // namespace vx
