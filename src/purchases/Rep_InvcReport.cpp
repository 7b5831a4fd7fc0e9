/*
 * Prints the sales register by walking rows that are already in sort order and breaking on each
 * change of group. runSalesRegister has collectSalesRows fill the collection, lets keepOpenDebts
 * thin it where the debt filter applies, and hands it to SalesReport::run. There pass rereads each
 * invoice by its record position, listed filters it, writes its line and adds it to the running
 * sums, and a changed group key brings in closeGroup. These methods share the sums, the current
 * row and the counters, so the order of closing, clearing and moving on matters.
 */
#include "purchases/Rep_InvcReport.h"

#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/FixedPoint.h"
#include "data/Globals.h"
#include "data/Inv_Dat.h"
#include "data/KBL.h"
#include "data/SysUtils.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerRun.h"
#include "purchases/RegisterGrids.h"
#include "purchases/Rep_InPcFile.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"

#include <cstring>

namespace rep_invc {

namespace {

const QString kTotal = QStringLiteral("IŠ VISO:");
const QString kSideRule = QStringLiteral("--------");

struct Sums {
    double Revenue = 0, Vat = 0, Total = 0, Cost = 0, Quantity = 0, Net = 0;

    // Cost and quantity are left out here and in sameAmounts, so a group that has a cost but no
    // net, VAT or total counts as nothing.
    bool zero() const { return Net == 0 && Vat == 0 && Total == 0; }
    bool sameAmounts(const Sums& o) const { return Net == o.Net && Vat == o.Vat && Total == o.Total; }
    void add(const Sums& o)
    {
        Revenue += o.Revenue;
        Vat += o.Vat;
        Total += o.Total;
        Cost += o.Cost;
        Quantity += o.Quantity;
        Net += o.Net;
    }
};

using Pass = vx::RegisterPass;

// Profit as a fraction of cost: revenue 150 on cost 100 gives 0.5, and so does a return of -150 on
// -100. Without a cost there is no division: a revenue other than zero gives 1, none gives 0.
double percentOf(double aRevenue, double aCost)
{
    if (aCost != 0)
        return (aRevenue - aCost) / aCost;
    return aRevenue != 0 ? 1 : 0;
}

// One object serves one run: found_ is not cleared between passes. The files, request, bounds,
// grids and hooks are held by reference and must outlive it.
class SalesReport {
public:
    // Eight columns are fixed, the name column and seven from columnList. Cost, profit and percent
    // add one each and the transporter four, so with all of them on there are 15.
    SalesReport(const SalesRegisterFiles& aFiles, const SalesRegisterRequest& aRequest, const SalesBounds& aBounds,
                TReportGrids& aGrids, vx::EFormValues* aEForm, const vx::RunHooks& aHooks)
        : files_(aFiles), req_(aRequest), bounds_(aBounds), grids_(aGrids), eform_(aEForm), hooks_(aHooks),
          columns_(8 + (aRequest.PrintCost ? 1 : 0) + (aRequest.PrintProfit ? 1 : 0) + (aRequest.PrintPc ? 1 : 0) +
                   (aRequest.PrintTransporter ? 4 : 0)),
          body_(aGrids, columns_)
    {
    }

    int run(const TInvCollection& aRows)
    {
        heads();
        const InvcSort s = req_.Sort;
        // Under these keys returns are printed apart and keep their positive amounts. Under
        // isBuyer and isPropertyAccount they stand among the other invoices with the sign turned.
        // Under the remaining keys passAdmits leaves them out of the single pass.
        const bool twoPasses = req_.Status[sbReturned] &&
                               (s == isDate || s == isStore || s == isRevenue || s == isDays || s == isProperty ||
                                s == isJournal);
        if (twoPasses)
            body_.returnsApart([&](Pass aPass) { pass(aRows, aPass); });
        else
            pass(aRows, Pass::All);
        return found_;
    }

private:
    bool sortIs(std::initializer_list<InvcSort> aKeys) const
    {
        for (InvcSort k : aKeys)
            if (req_.Sort == k)
                return true;
        return false;
    }
    bool product() const { return req_.Sort == isProduct; }

    // The columns after the name: caption and dashes.
    struct Column {
        QString Caption;
        int Dashes;
    };
    // Must give columns_ - 1 entries, in the order in which amounts fills the cells. A column
    // added here needs the same change in the constructor's count and in amounts.
    QList<Column> columnList() const
    {
        QList<Column> c = {{QStringLiteral("Data"), 8},      {QStringLiteral("Sąskaitos Nr."), 13},
                           {QStringLiteral("PVM kodas"), 13}, {QStringLiteral("Pirkėjas"), 42},
                           {QStringLiteral("Kaina"), 8},     {QStringLiteral("PVM"), 7}};
        if (req_.PrintCost)
            c << Column{QStringLiteral("Savikaina"), 8};
        c << Column{QStringLiteral("Viso"), 10};
        if (req_.PrintProfit)
            c << Column{QStringLiteral("Pelnas"), 8};
        if (req_.PrintPc)
            c << Column{QStringLiteral("Pelnas (%)"), 8};
        if (req_.PrintTransporter) {
            c << Column{QStringLiteral("Vežėjas"), 10};
            for (int i = 0; i < 3; ++i)
                c << Column{QString(), 10};
        }
        return c;
    }

    QStringList dashRow() const
    {
        QStringList r = {QStringLiteral("-")};
        for (const Column& c : columnList())
            r << QString(c.Dashes, QLatin1Char('-'));
        // Under the product key columns 3 and 4 hold no text in the invoice lines, subtotals or
        // total, so they get no dashes either.
        if (product())
            r[3] = r[4] = QString();
        if (req_.Sort == isBuyer && req_.OnlySums)
            r[2] = QString();
        return r;
    }

    void heads()
    {
        std::vector<int> numbers;
        // Column 5 is the first amount; the number columns run from there to the last one, the
        // transporter's four included.
        for (int c = 5; c < columns_; ++c)
            numbers.push_back(c);
        QStringList captions = {QString()};
        for (const Column& c : columnList())
            captions << c.Caption;
        if (product()) {
            captions[2] = QStringLiteral("Prekė");
            captions[3] = captions[4] = QString();
            captions[5] = QStringLiteral("Kiekis");
        }
        if (req_.Sort == isBuyer && req_.OnlySums)
            captions[2] = QString();
        // With only sums there are captions just for buyers and products; the other keys start
        // without them.
        const bool withHead = !req_.OnlySums || sortIs({isBuyer, isProduct});
        vx::startRegisterGrids(grids_, QStringLiteral("Sąskaitų ataskaita"), req_.FrDate, req_.ToDate, columns_,
                               numbers, withHead ? &captions : nullptr, dashRow());
    }

    // What of the row groups it under the sort key.
    QByteArray groupOf(const psta_activity_record_type& r) const
    {
        const auto bytes = [](const auto& f) { return QByteArray(reinterpret_cast<const char*>(&f), int(sizeof f)); };
        switch (req_.Sort) {
        case isBuyer: return bytes(r.PayeeCode);
        // The buyer is part of the key, so the same account under two buyers makes two groups.
        case isPropertyAccount: return bytes(r.PayeeCode) + bytes(r.SortCode);
        case isStore: return bytes(r.Store);
        case isRevenue:
        case isProperty:
        case isAccount:
        case isJournal: return bytes(r.SortCode);
        case isProduct: return bytes(r.ProdCode);
        case isDays: return bytes(r.Date);
        case isDate:
        // pass asks for no group under these two keys, so closeGroup is not reached for them.
        case isNumber: break;
        }
        return {};
    }

    bool statusListed(char aStatus) const
    {
        const auto& s = req_.Status;
        switch (aStatus) {
        case 'P': return s[sbForward];
        case 'I': return s[sbOpen];
        case 'G': return s[sbReturned];
        case 'A': return s[sbClosed];
        case 'k': return s[sbMoved];
        case 'U': return s[sbOrdered];
        case 'N': return s[sbWrittenOff];
        case 'e': return s[sbMovedWithPrice];
        // A status not named above is listed whatever the request says.
        default: return true;
        }
    }
    bool kindListed(const invoice_header_record_type& h) const
    {
        switch (h.InvType) {
        case 'P': return req_.KindTax;
        case 'V': return req_.KindWaybill;
        case 'n': return req_.KindNoTax;
        // Other types are judged by the header's tax amount: zero puts the invoice with those
        // without tax, anything else with the tax invoices.
        default: return h.Tax.Amnt != 0 ? req_.KindTax : req_.KindNoTax;
        }
    }
    bool passAdmits(char aStatus, Pass aPass) const
    {
        switch (aPass) {
        case Pass::NotReturned: return aStatus != 'G';
        case Pass::Returned: return aStatus == 'G';
        case Pass::All: return aStatus != 'G' || sortIs({isBuyer, isPropertyAccount});
        }
        return true;
    }

    bool findCustomer(const code_type& aCode)
    {
        return vx::findEqual(*files_.Customers, keys::CUST::Code, &aCode, sizeof aCode);
    }
    // Reads the Customers buffer, so it is valid only after findCustomer returned true and until
    // the next search in that file.
    const customer_record_type& customer() const { return vx::rec<customer_record_type>(*files_.Customers); }

    // Columns 5 and on: the amounts of s.
    void amounts(QStringList& aCells, const Sums& s, bool aQuantity, bool aTrimPercent) const
    {
        // The cells follow columnList. With cost, profit and percent on, cost lands in 7, total in
        // 8, profit in 9 and percent in 10; without cost the total moves up to 7.
        int c = 5;
        aCells[c++] = aQuantity ? Float2Str(s.Quantity) : Float2MoneyStr(2, s.Revenue);
        aCells[c++] = Float2MoneyStr(2, s.Vat);
        if (req_.PrintCost)
            aCells[c++] = Float2MoneyStr(PurchasePriceDecimals, s.Cost);
        aCells[c++] = Float2MoneyStr(2, s.Total);
        if (req_.PrintProfit)
            aCells[c++] = Float2MoneyStr(PurchasePriceDecimals, s.Revenue - s.Cost);
        if (req_.PrintPc) {
            const QString pc = Percent2Str(percentOf(s.Revenue, s.Cost));
            aCells[c++] = aTrimPercent ? pc.trimmed() : pc;
        }
    }

    void pass(const TInvCollection& aRows, Pass aPass)
    {
        group_ = side_ = grand_ = last_ = Sums{};
        // The group key of an earlier pass is still in current_; this flag keeps the first row
        // from being compared with it.
        opened_ = false;
        written_ = 0;
        dateCount_ = 0;
        for (int32_t i = 0; i < aRows.Count(); ++i) {
            hooks_.checkStop();
            const psta_activity_record_type& r = aRows.At(i)->Rec;
            // The date's sum is closed before currentDate_ moves on, because its label is the date
            // that has just ended.
            if (req_.Sort == isProperty && opened_ && r.Date != currentDate_)
                closeDate(IntDate2Str4(currentDate_));
            currentDate_ = r.Date;
            // Groups follow the collected rows, before listed has filtered them, so a group can
            // close with nothing written in it. subtotalDue decides what is shown then.
            if (req_.Sort != isDate && req_.Sort != isNumber) {
                const QByteArray g = groupOf(r);
                // closeGroup labels the subtotal from currentRow_, which still holds the last row
                // of the ending group. Storing r first would print the new group's code under the
                // old sums.
                if (opened_ && g != current_)
                    closeGroup(r);
                current_ = g;
                currentRow_ = r;
            }
            opened_ = true;
            // A product's own row has no invoice behind it. By now it has opened its group, which
            // is what lets an unsold product appear among the sums.
            if (r.RecPos == 0)
                continue;
            invoice_header_record_type h{};
            TKeyBuff key{};
            int32_t ref = r.RecPos;
            files_.Invoices->xGetRecord(keys::INVC::InvCode, key, ref, &h);
            if (!files_.Invoices->IsamOK)
                continue;
            // The ranges are tested again on the invoice as it reads now, not on the values copied
            // while collecting.
            if (!bounds_.dateIn(h.Date) || !bounds_.buyerIn(h.Payee.Code) ||
                !bounds_.numberIn(bounds_.numberText(*files_.Invoices, h)))
                continue;
            listed(h, r, aPass);
        }
        if (written_ > 0)
            endPass();
    }

    void listed(const invoice_header_record_type& h, const psta_activity_record_type& r, Pass aPass)
    {
        if (req_.OnlyGl && h.TransNo == 0)
            return;
        if (!statusListed(h.Status) || !passAdmits(h.Status, aPass))
            return;
        const bool annulled = h.Mode == 'n';
        // A live invoice needs DelNo and an annulled one DelYes; with both off nothing passes.
        if (!(req_.DelNo || annulled) || !(req_.DelYes || !annulled))
            return;
        if (!kindListed(h))
            return;
        // Counted before the buyer's attributes are tested, so found_ can exceed written_. It
        // counts rows: an invoice listed under two stores counts twice.
        ++found_;
        ++dateCount_;
        const bool card = findCustomer(h.Payee.Code);
        // Without a customer card the attribute test is skipped; the invoice stays, and the
        // buyer's code stands in for the name.
        if (card && !bounds_.attributeIn(customer()))
            return;
        ++written_;

        QStringList cells = body_.blank();
        cells[1] = IntDate2Str4(h.Date);
        cells[2] = h.InvCode.text();
        const QString registerCode = card ? vx::customerRegisterCode(customer()) : QString();
        const QString buyer = card ? customer().Name.text() : h.Payee.Code.text();
        if (!sortIs({isBuyer, isPropertyAccount}) && !product()) {
            cells[3] = registerCode;
            cells[4] = buyer;
        }
        const bool returned = h.Status == 'G';
        // An annulled invoice gets a line with blank amounts and touches no sum, last_ included.
        if (!annulled) {
            const SalesAmounts a = salesAmounts(files_, req_, h, r, returned && sortIs({isBuyer, isPropertyAccount}));
            const Sums s{a.Revenue, a.Vat, a.Total, a.Cost, a.Quantity, a.net()};
            group_.add(s);
            side_.add(s);
            grand_.add(s);
            last_ = s;
            amounts(cells, s, false, true);
            if (req_.PrintTransporter) {
                const int at = columns_ - 4;
                for (int k = 0; k < 4; ++k) {
                    // The four codes lie back to back, ten bytes each, so k = 2 starts at byte 20.
                    // A shorter code ends at its first zero byte; a full one has none, and the
                    // fixed length ends it.
                    QByteArray code(reinterpret_cast<const char*>(h.AddCodes) + 10 * k, 10);
                    if (const qsizetype end = code.indexOf('\0'); end >= 0)
                        code.truncate(end);
                    cells[at + k] = Kbl2String(code).trimmed();
                }
            }
        }
        // The sums are complete by now. With only sums the method leaves here, so the tax form
        // receives no rows in that mode.
        if (req_.OnlySums)
            return;
        // Every row of the tax form names its buyer, also where the report shows the buyer
        // in the group's subtotal only.
        if (eform_)
            eform_->addRow(h.Date, {cells[1], cells[2], registerCode, buyer, cells[5], cells[6]}, returned);
        body_.row(cells);
    }

    // "Požymį": the invoices of one date.
    void closeDate(const QString& aLabel)
    {
        // A date with a single invoice gets no sum, which would only repeat its line. The sum and
        // the count are cleared in either case, or the next date would inherit them.
        if (dateCount_ > 1 && !side_.zero()) {
            QStringList cells = body_.blank();
            cells[4] = aLabel == kSideRule ? aLabel : QStringLiteral("Viso: ") + aLabel;
            amounts(cells, side_, false, false);
            body_.row(cells);
        }
        side_ = Sums{};
        dateCount_ = 0;
    }

    // aNext is the row that opens the next group; it serves only to see whether the buyer changes
    // along with the account.
    void closeGroup(const psta_activity_record_type& aNext)
    {
        const InvcSort s = req_.Sort;
        if (!req_.OnlySums && (!sortIs({isRevenue, isDays}) || !group_.zero()))
            body_.row(dashRow());
        if (subtotalDue())
            subtotal();
        // Needed for a group whose subtotal was not due; subtotal clears the others itself.
        group_ = Sums{};
        if (s == isPropertyAccount && !sameCode(aNext.PayeeCode, currentRow_.PayeeCode))
            closeBuyer();
    }

    // Whether the closing group gets its subtotal. Buyers and stores always do, also with
    // nothing written; for the other keys a group of nothing or of just the last invoice
    // would only repeat it.
    bool subtotalDue() const
    {
        const InvcSort s = req_.Sort;
        if (s == isDays && group_.zero())
            return false;
        // With only sums an unsold product still shows, with zero figures, while under the other
        // keys a group without amounts is dropped.
        if (req_.OnlySums)
            return s == isProduct || !group_.zero();
        // A group of one invoice with net 100, VAT 21 and total 121 equals last_ and gets no
        // subtotal by the final test. The exact comparison works because adding one invoice to
        // zero changes no digit.
        return sortIs({isBuyer, isStore}) || (s == isRevenue && group_.Net != 0) ||
               (!group_.zero() && !group_.sameAmounts(last_));
    }

    // Writes the buyer's total over all the accounts, which side_ has gathered across the groups.
    // It must follow the last account's subtotal.
    void closeBuyer()
    {
        if (!side_.zero()) {
            QStringList cells = body_.blank();
            cells[4] = kSideRule;
            amounts(cells, side_, false, false);
            body_.row(cells);
        }
        side_ = Sums{};
    }

    static bool sameCode(const code_type& a, const code_type& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

    QString buyerName(const code_type& aCode, bool aCapitalLabel)
    {
        if (findCustomer(aCode))
            return customer().Name.text();
        return aCapitalLabel ? LtUpperCase(QStringLiteral("Pirkėjas")) + QStringLiteral(": ") + Quoted(aCode.text())
                             : aCode.text();
    }

    // Works on currentRow_ and group_, so it must run before either moves on. It empties group_ at
    // the end; decisions that depend on the group have to be taken before the call.
    void subtotal()
    {
        QStringList cells = body_.blank();
        const psta_activity_record_type& r = currentRow_;
        const auto labelled = [&](const QString& aWhat, const code_type& aCode) {
            cells[4] = kTotal + QLatin1Char(' ') + LtUpperCase(aWhat) + QLatin1Char(' ') + Quoted(aCode.text());
        };
        switch (req_.Sort) {
        case isBuyer:
            if (req_.OnlySums)
                cells[1] = kTotal;
            else
                cells[2] = QStringLiteral("Viso: ");
            cells[3] = findCustomer(r.PayeeCode) ? vx::customerRegisterCode(customer()) : QString();
            cells[4] = buyerName(r.PayeeCode, true);
            break;
        case isStore: labelled(QStringLiteral("Sandėlis"), r.Store); break;
        case isRevenue: labelled(QStringLiteral("Pajamų sąskaita"), r.SortCode); break;
        case isProperty: labelled(QStringLiteral("Pirkėjo požymis"), r.SortCode); break;
        case isJournal: labelled(QStringLiteral("Žurnalas"), r.SortCode); break;
        case isDays: cells[4] = kTotal; break;
        case isAccount:
        case isPropertyAccount:
        case isProduct:
            cells[1] = kTotal;
            cells[2] = product() ? r.ProdCode.text() : r.SortCode.text();
            if (req_.Sort == isPropertyAccount) {
                cells[3] = findCustomer(r.PayeeCode) ? vx::customerRegisterCode(customer()) : QString();
                cells[4] = buyerName(r.PayeeCode, false);
            }
            break;
        case isDate:
        case isNumber: break;
        }
        amounts(cells, group_, product(), false);
        body_.row(cells);
        group_ = Sums{};
    }

    void endPass()
    {
        const InvcSort s = req_.Sort;
        if (s == isProperty)
            closeDate(kSideRule);
        if (!req_.OnlySums && (s != isDays || !group_.zero()))
            body_.row(dashRow());
        // A single group's subtotal would repeat the total.
        const bool last = s == isRevenue || (s != isDate && s != isNumber && subtotalDue() &&
                                             (req_.OnlySums || !group_.sameAmounts(grand_)));
        // When the only group comes to the same amounts as the grand total, its subtotal is
        // skipped, except under the revenue key or with only sums.
        if (last)
            subtotal();
        if (s == isPropertyAccount)
            closeBuyer();
        // Without the buyer's subtotal the rule above already parts the total.
        if (req_.OnlySums || (s == isBuyer && last))
            body_.row(dashRow());
        QStringList cells = body_.blank();
        cells[product() ? 1 : 4] = kTotal;
        amounts(cells, grand_, product(), false);
        body_.row(cells);
    }

    const SalesRegisterFiles& files_;
    const SalesRegisterRequest& req_;
    const SalesBounds& bounds_;
    TReportGrids& grids_;
    vx::EFormValues* eform_;
    const vx::RunHooks& hooks_;
    // Must stay declared before body_, which is built from it: members are initialised in the
    // order of their declaration.
    int columns_;
    vx::RegisterBody body_;
    // side_ gathers a level beside the group: a date under isProperty, a buyer under
    // isPropertyAccount. Other keys add to it but do not print it. last_ is the latest invoice
    // that had amounts.
    Sums group_, side_, grand_, last_;
    QByteArray current_;
    psta_activity_record_type currentRow_{};
    bool opened_ = false;
    int32_t currentDate_ = 0;
    int dateCount_ = 0;
    int written_ = 0;
    int found_ = 0;
};

}  // namespace

int runSalesRegister(const SalesRegisterFiles& aFiles, const SalesRegisterRequest& aRequest, TReportGrids& aGrids,
                     vx::EFormValues* aEForm, const vx::RunHooks& aHooks)
{
    const SalesBounds bounds(aRequest);
    TInvCollection rows(aFiles.Invoices->RecordCount(), aRequest.Sort);
    collectSalesRows(aFiles, aRequest, bounds, rows, aHooks);
    // Removes rows from the finished collection, so it has to run between collecting and
    // reporting. Under other sort keys OnlyDebts changes nothing here.
    if (aRequest.OnlyDebts && aRequest.Sort == isRevenue)
        keepOpenDebts(aFiles, aRequest, rows, aHooks);
    // With nothing collected the grids stay untouched, without even a title.
    if (rows.Count() == 0)
        return 0;
    SalesReport report(aFiles, aRequest, bounds, aGrids, aEForm, aHooks);
    return report.run(rows);
}

}  // namespace rep_invc
