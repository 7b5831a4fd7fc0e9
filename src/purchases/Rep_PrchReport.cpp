/*
 * Prints the purchase register from an ordered list of rows. runPurchaseRegister collects the
 * rows, and RegisterReport walks them in one pass or with returned purchases apart, reading the
 * purchase again by its position, testing it, printing it and adding it to the sums. A change of
 * the grouping field closes the group with a subtotal, and the end of a pass prints the total. The
 * sums, the current group and its first row are members shared by these steps and are reset or
 * overwritten as passes and groups begin, so the order of the calls matters.
 */
#include "purchases/Rep_PrchReport.h"

#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/DcmRound.h"
#include "data/Dedu_Dat.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/Prch_Dat.h"
#include "data/TaxMode.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerRun.h"
#include "purchases/RegisterGrids.h"
#include "purchases/Rep_InPcFile.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"

#include <cstring>

namespace rep_prch {

namespace {

// Cell lists here share one layout: 1 date, 2 number or product, 3 register code, 4 supplier or
// quantity, 5 net, 6 VAT, 7 total; cell 0 stays empty except in the rule.
constexpr int kColumns = 8;
const QString kTotal = QStringLiteral("IŠ VISO:");

// The three amounts and the quantity of a group or a pass.
struct Sums {
    // Whole cents, added after each row is rounded: two rows of 10.4 cents make 10 + 10 = 20,
    // where rounding their sum would give 21.
    int64_t Net = 0, Vat = 0, Total = 0;
    double Quantity = 0;

    // Quantity is left out of both tests, so a group whose amounts cancel out counts as zero even
    // when goods remain in its quantity.
    bool zero() const { return Net == 0 && Vat == 0 && Total == 0; }
    bool sameAmounts(const Sums& o) const { return Net == o.Net && Vat == o.Vat && Total == o.Total; }
    void add(const Sums& o)
    {
        Net += o.Net;
        Vat += o.Vat;
        Total += o.Total;
        Quantity += o.Quantity;
    }
};

using Pass = vx::RegisterPass;

// A quantity of a subtotal or total row: a whole number without its decimal, none for 0 as
// the amounts beside it.
QString quantityText(double aQuantity)
{
    if (aQuantity == 0)
        return {};
    QString s = Float2Str(aQuantity);
    // Either decimal sign is accepted, and the sign goes together with its zero: "12,0" becomes
    // "12", while "2,5" is kept.
    if (s.endsWith(QStringLiteral(".0")) || s.endsWith(QStringLiteral(",0")))
        s.chop(2);
    return s;
}

// Keeps references to its arguments, so they must outlive it; it is meant for a single run, as
// count_ is not reset.
class RegisterReport {
public:
    RegisterReport(const PurchaseRegisterFiles& aFiles, const PurchaseRegisterRequest& aRequest,
                   const PurchaseBounds& aBounds, TReportGrids& aGrids, vx::EFormValues* aEForm,
                   const vx::RunHooks& aHooks)
        : files_(aFiles), req_(aRequest), bounds_(aBounds), grids_(aGrids), eform_(aEForm), hooks_(aHooks),
          taxCodes_(aFiles.TaxCodes), body_(aGrids, kColumns)
    {
    }

    int run(const TInvCollection& aRows)
    {
        heads();
        // These two forms keep returned purchases among the others in one pass. The other orders
        // go through returnsApart, and listed() uses the pass value to tell which purchases
        // belong.
        if (req_.Deductible || req_.Sort == psSupplier)
            pass(aRows, Pass::All);
        else
            body_.returnsApart([&](Pass aPass) { pass(aRows, aPass); });
        return count_;
    }

private:
    bool product() const { return req_.Sort == psProduct; }

    QStringList separator() const
    {
        QStringList r = {QStringLiteral("-"),
                         QString(8, QLatin1Char('-')),
                         QString(13, QLatin1Char('-')),
                         QString(13, QLatin1Char('-')),
                         QString(42, QLatin1Char('-')),
                         QString(8, QLatin1Char('-')),
                         QString(7, QLatin1Char('-')),
                         QString(10, QLatin1Char('-'))};
        if (product())
            r[3] = r[4] = QString();
        return r;
    }

    void heads()
    {
        const QStringList captions =
            product() ? QStringList{QString(), QStringLiteral("Data"), QStringLiteral("Prekė"), QString(),
                                    QStringLiteral("Kiekis"), QStringLiteral("Kaina"), QStringLiteral("PVM"),
                                    QStringLiteral("Viso")}
                      : QStringList{QString(), QStringLiteral("Data"), QStringLiteral("Sąskaitos Nr."),
                                    QStringLiteral("PVM kodas"), QStringLiteral("Tiekėjas"),
                                    QStringLiteral("Kaina"), QStringLiteral("PVM"), QStringLiteral("Viso")};
        // The store order passes no captions at all.
        vx::startRegisterGrids(grids_, QStringLiteral("Įsigijimo sąskaitų ataskaita"), req_.FrDate, req_.ToDate,
                               kColumns, {4, 5, 6}, req_.Sort != psStore ? &captions : nullptr, separator());
    }

    // The field of the row that groups it, as stored bytes.
    QByteArray groupOf(const psta_activity_record_type& r) const
    {
        // The codes are taken at their full fixed length, bytes after the text included, so two
        // rows share a group only when the stored fields are identical.
        switch (req_.Sort) {
        case psSupplier: return QByteArray(r.FromCode.Chars, sizeof r.FromCode.Chars);
        case psStore: return QByteArray(r.Store.Chars, sizeof r.Store.Chars);
        case psProduct: return QByteArray(r.ProdCode.Chars, sizeof r.ProdCode.Chars);
        case psProperty: return QByteArray(r.SortCode.Chars, sizeof r.SortCode.Chars);
        case psDate: break;
        }
        return {};
    }
    // The current group at the start of a pass: no supplier, stores and attributes above any.
    QByteArray startGroup() const
    {
        // This value marks that no group has been opened yet. With 0xFF in front, even an empty
        // store, attribute or product code differs from it, so the first row of such a pass opens
        // a group and fills currentRow_.
        switch (req_.Sort) {
        case psSupplier: return QByteArray(int(sizeof(code_type)), '\0');
        case psStore:
        case psProperty: return QByteArray(int(sizeof(code_type)), char(0xFF));
        case psProduct: {
            QByteArray p(int(sizeof(product_code_type)), '\0');
            p[0] = char(0xFF);
            return p;
        }
        case psDate: break;
        }
        return {};
    }

    bool statusListed(const purchase_header_record_type& h) const
    {
        // A status letter not named here is listed whatever the boxes say. Status G is split by
        // Mode: P goes by the cbNot box, anything else by the cbOpen box.
        const auto& s = req_.Status;
        switch (h.Status) {
        case 'P': return s[sbForward];
        case 'G': return h.Mode == 'P' ? s[sbNot] : s[sbOpen];
        case 'A': return s[sbClosed];
        case 'N': return s[sbReturned];
        case 'K': return s[sbMoved];
        default: return true;
        }
    }

    bool findCustomer(const code_type& aCode)
    {
        return vx::findEqual(*files_.Customers, keys::CUST::Code, &aCode, sizeof aCode);
    }
    // Holds what the latest lookup left in the customer file's buffer, so it may be used only
    // after findCustomer has returned true and before the next lookup.
    const customer_record_type& customer() const { return vx::rec<customer_record_type>(*files_.Customers); }

    void pass(const TInvCollection& aRows, Pass aPass)
    {
        // Each pass starts from empty sums and no group, so returned purchases get subtotals and a
        // total of their own.
        group_ = pass_ = last_ = Sums{};
        current_ = startGroup();
        bool started = false;
        const bool grouped = req_.Sort != psDate;
        for (int32_t i = 0; i < aRows.Count(); ++i) {
            hooks_.checkStop();
            const psta_activity_record_type& r = aRows.At(i)->Rec;
            started = true;
            if (grouped) {
                // The group is compared before the purchase is read and tested, so a row that is
                // later left out still closes the group before it. A group without listed rows has
                // zero sums and prints nothing.
                const QByteArray g = groupOf(r);
                if (g != current_) {
                    // The start value is not a real group, so nothing is closed before the first
                    // one. Closing has to come before the two assignments below, because the
                    // subtotal takes its label from currentRow_.
                    if (current_ != startGroup())
                        closeGroup();
                    current_ = g;
                    currentRow_ = r;
                }
            }
            // A row without a purchase position can open a group but has nothing to print.
            if (r.RecPos == 0)
                continue;
            purchase_header_record_type h{};
            TKeyBuff key{};
            // The position is passed through a local because the row itself is const.
            int32_t ref = r.RecPos;
            files_.Purchases->xGetRecord(keys::PCHD::PrchCode, key, ref, &h);
            // A purchase that can no longer be read at its position is skipped and the pass goes
            // on.
            if (!files_.Purchases->IsamOK)
                continue;
            if (!bounds_.dateIn(h.Date) || !bounds_.supplierIn(h.From.Code) || !bounds_.numberIn(bounds_.numberText(*files_.Purchases, h))) {
                // Breaking leaves only the loop: endPass below still prints the sums gathered so
                // far.
                if (req_.Sort == psSupplier ? bounds_.supplierAbove(h.From.Code) : h.Date > req_.ToDate)
                    break;
                continue;
            }
            if (!listed(h, r, aPass))
                continue;
        }
        // The total row appears once the list has held a row, even if the tests then left out
        // every purchase.
        if (started)
            endPass();
    }

    // The tests after the ranges, and the row when they pass.
    bool listed(const purchase_header_record_type& h, const psta_activity_record_type& r, Pass aPass)
    {
        // A zero TransNo is taken as not registered in the ledger.
        if (req_.OnlyGl && h.TransNo == 0)
            return false;
        if (!statusListed(h))
            return false;
        if ((aPass == Pass::NotReturned && h.Status == 'N') || (aPass == Pass::Returned && h.Status != 'N'))
            return false;
        // VAT decides twice. The deductible form needs a known tax code of a sales VAT mode and a
        // VAT other than zero; after that, any purchase with zero VAT is dropped unless "Be PVM"
        // is on. Turning that choice on therefore does not bring purchases without VAT into the
        // deductible form.
        const int64_t vat = purchaseVat(h);
        const deduction_record_type* code = taxCodes_.find(h.Tax.Code);
        if (req_.Deductible && (!code || !salesVatMode(code->Mode) || vat == 0))
            return false;
        if (!req_.WithoutVat && vat == 0)
            return false;
        ++count_;
        const bool card = findCustomer(h.From.Code);
        // The attribute range is tested on the supplier's card, so a purchase whose supplier has
        // no card is not held back by it.
        if (card && !bounds_.attributeIn(customer()))
            return false;

        QStringList cells = body_.blank();
        cells[1] = IntDate2Str4(h.Date);
        cells[2] = h.PrchCode.text();
        QString registerCode, supplier;
        if (!product()) {
            registerCode = card ? vx::customerRegisterCode(customer()) : QString();
            supplier = card ? customer().Name.text() : Code2String(h.From.Code);
        }
        // In supplier order the subtotal carries the code and name, so the rows leave them blank;
        // without sums there is no subtotal, and the rows have to show them.
        if (req_.Sort != psSupplier || req_.WithoutSums) {
            cells[3] = registerCode;
            cells[4] = supplier;
        }
        const bool returned = h.Status == 'N';
        // The last argument is set for a returned purchase under the same condition that makes
        // run() use a single pass; the two conditions must be changed together.
        const PurchaseAmounts a = purchaseAmounts(files_, req_, taxCodes_, h, r,
                                                  returned && (req_.Sort == psSupplier || req_.Deductible));
        // In product order the row shows the product and its quantity in place of the purchase
        // number and supplier.
        if (product()) {
            cells[2] = r.ProdCode.text();
            cells[4] = Float2Str(a.Quantity);
        }
        const Sums rounded{vx::roundedToCents(a.Net), vx::roundedToCents(a.Vat), vx::roundedToCents(a.Total),
                           a.Quantity};
        // An annulled purchase is shown but counts in no sum.
        if (h.Mode != 'a') {
            // Both sums take the same rounded values, which lets endPass recognise a lone group by
            // comparing them.
            group_.add(rounded);
            pass_.add(rounded);
        }
        cells[5] = Money2Text(a.Net);
        cells[6] = Money2Text(a.Vat);
        // A zero amount comes out as empty text; beside a net amount the VAT is written out as
        // 0,00, while a row with zero net keeps the cell blank.
        if (cells[6].isEmpty() && a.Net != 0)
            cells[6] = QStringLiteral("0,00");
        cells[7] = Money2Text(a.Total);
        last_ = rounded;
        // The form wants the supplier on every row, also where the report shows it in the
        // group's subtotal only.
        if (eform_)
            eform_->addRow(h.Date, {cells[1], cells[2], product() ? cells[3] : registerCode,
                                    product() ? cells[4] : supplier, cells[5], cells[6]},
                           returned);
        body_.row(cells);
        return true;
    }

    void closeGroup()
    {
        // The group sum is not cleared here, so without sums it grows along with pass_ and endPass
        // can still use it to decide on the rule.
        if (req_.WithoutSums)
            return;
        if (!group_.zero())
            body_.row(separator());
        // A product or attribute group of one row would only repeat that row, so it gets the rule
        // but no subtotal: one row of 100,00 + 21,00 = 121,00 is enough. The test compares amounts
        // and does not count rows. Stores and suppliers get their subtotal even for a single row.
        const bool oneRowAlone = (product() || req_.Sort == psProperty) && group_.sameAmounts(last_);
        if (!group_.zero() && !oneRowAlone)
            subtotal();
        // Needed also when no subtotal was printed, or the amounts would run into the next group.
        group_ = Sums{};
    }

    void subtotal()
    {
        QStringList cells = body_.blank();
        QString label;
        switch (req_.Sort) {
        case psSupplier:
            // The lookup moves the customer file, which does no harm to the rows, since listed()
            // looks up its supplier afresh. Without a card the label falls back to the quoted
            // code.
            if (findCustomer(currentRow_.FromCode)) {
                cells[3] = vx::customerRegisterCode(customer());
                label = customer().Name.text();
            } else {
                label = LtUpperCase(QStringLiteral("Tiekėjas")) + QStringLiteral(": ") +
                        Quoted(Code2String(currentRow_.FromCode));
            }
            break;
        case psStore:
            label = kTotal + QLatin1Char(' ') + LtUpperCase(QStringLiteral("Sandėlis")) + QLatin1Char(' ') +
                    Quoted(Code2String(currentRow_.Store));
            break;
        case psProperty:
            label = kTotal + QLatin1Char(' ') + LtUpperCase(QStringLiteral("Tiekėjo požymis")) + QLatin1Char(' ') +
                    Quoted(Code2String(currentRow_.SortCode));
            break;
        case psProduct:
        // The date order does not get here, as both callers exclude it; the case completes the
        // switch.
        case psDate: label = kTotal; break;
        }
        // Column 4 holds the quantity in product order, so the label moves one column to the left.
        if (product()) {
            cells[3] = label;
            cells[4] = quantityText(group_.Quantity);
        } else {
            cells[4] = label;
        }
        cells[5] = Money2Text(group_.Net);
        cells[6] = Money2Text(group_.Vat);
        cells[7] = Money2Text(group_.Total);
        body_.row(cells);
        group_ = Sums{};
    }

    void endPass()
    {
        // In date order no group is ever closed, so group_ equals pass_ here and serves only this
        // test.
        if (!group_.zero())
            body_.row(separator());
        // The last group is still open at this point. Its subtotal is left out when it equals the
        // whole pass: a single store of 500,00 prints just the total, while stores of 300,00 and
        // 200,00 print the second subtotal, since 200,00 differs from 500,00.
        if (!req_.WithoutSums && req_.Sort != psDate && !group_.zero() && !group_.sameAmounts(pass_))
            subtotal();
        QStringList cells = body_.blank();
        if (product()) {
            cells[1] = kTotal;
            cells[4] = quantityText(pass_.Quantity);
        } else {
            cells[4] = kTotal;
        }
        cells[5] = Money2Text(pass_.Net);
        cells[6] = Money2Text(pass_.Vat);
        cells[7] = Money2Text(pass_.Total);
        body_.row(cells);
    }

    const PurchaseRegisterFiles& files_;
    const PurchaseRegisterRequest& req_;
    const PurchaseBounds& bounds_;
    TReportGrids& grids_;
    vx::EFormValues* eform_;
    const vx::RunHooks& hooks_;
    TaxCodeCache taxCodes_;
    vx::RegisterBody body_;
    // The open group, the whole pass, and the latest listed row alone, which closeGroup compares
    // with the group.
    Sums group_, pass_, last_;
    QByteArray current_;
    // A copy of the group's first row: when a group is closed, the loop already stands on a row of
    // the next one.
    psta_activity_record_type currentRow_{};
    int count_ = 0;
};

}  // namespace

int runPurchaseRegister(const PurchaseRegisterFiles& aFiles, const PurchaseRegisterRequest& aRequest,
                        TReportGrids& aGrids, vx::EFormValues* aEForm, const vx::RunHooks& aHooks)
{
    const PurchaseBounds bounds(aRequest);
    TInvCollection rows(aFiles.Purchases->RecordCount(), aRequest.Sort);
    collectPurchaseRows(aFiles, aRequest, bounds, rows, aHooks);
    // Returns before the report object exists, so with no rows not even the headings are written
    // to aGrids.
    if (rows.Count() == 0)
        return 0;
    RegisterReport report(aFiles, aRequest, bounds, aGrids, aEForm, aHooks);
    return report.run(rows);
}

}  // namespace rep_prch
