/*
 * Turns issued and received invoice records into the values of an i.SAF document and streams them
 * as XML. addIssued and addReceived read the partner's card and the document's lines, gather the
 * lines into VAT groups, settle these against the header's amounts and append an invoice, a report
 * row and, for a partner with a card, a master entry. They append after the checks have passed, so
 * a document that raises leaves the collected values as they were. Both write and bytes go through
 * writeTo, which lets finish settle the data type first; documents must therefore be added before
 * output is asked for.
 */
#include "taxreports/iSafWriter.h"

#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/DcmRound.h"
#include "data/FixedPoint.h"
#include "data/Gnrl_Dat.h"
#include "data/Inv_Dat.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/Prch_Dat.h"
#include "data/SysUtils.h"
#include "data/SystemClock.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "data/Wage_Utl.h"
#include "ledger/CardRecords.h"
#include "ledger/TaxCodes.h"
#include "ledger/VatCodes.h"
#include "purchases/PrchLines.h"
#include "purchases/PrchTax.h"
#include "purchases/Prch_Low.h"
#include "sales/Inv_Low.h"
#include "shell/About.h"
#include "taxreports/TaxFileCheck.h"
#include "taxreports/TaxFileHeader.h"
#include "taxreports/TaxFileSettings.h"
#include "taxreports/iSafValues.h"

#include <QBuffer>
#include <QXmlStreamWriter>

#include <cstdlib>
#include <cstring>

// Built from the WDED file and shared by both add methods, so a tax code is looked up through one
// TaxCodes object for the writer's whole life.
struct TiSafWriter::Impl {
    explicit Impl(TVexaBtrieve& aTaxCodes) : Codes(aTaxCodes) {}
    vx::TaxCodes Codes;
};

namespace {

// Stands in for a missing VAT number or name, so that neither element is written empty.
const QString kNoValue = QStringLiteral("ND");

// Tax files round to whole cents with halves away from zero.
int64_t toCents(int64_t aMoney) { return vx::moneyFromDouble(RoundMoney(-2, MoneyRoundingMode, double(aMoney))); }
// Takes the raw product of a rate calculation, so the rounding to cents happens once, on the
// unrounded double. Amounts count in units of 0.0001, which makes a cent 100 units: 12345 (1.2345)
// becomes 12300.
int64_t toCents(double aMoney) { return vx::moneyFromDouble(RoundMoney(-2, MoneyRoundingMode, aMoney)); }

// Changes the separators and nothing else; the order of year, month and day is the one
// IntDate2DotStr gives.
QString isafDate(int32_t aDate) { return IntDate2DotStr(aDate).replace(QLatin1Char('.'), QLatin1Char('-')); }

// The partner's card by code; false when there is none.
bool readCard(TVexaBtrieve& aCustomers, const code_type& aCode, customer_record_type& aCard)
{
    // The card is cleared before the lookup, so a caller that gets false holds an empty card and
    // not the fields of an earlier partner. Both add methods rely on this: they pass the card on
    // to isAdvance whether or not it was found.
    aCard = customer_record_type{};
    if (aCode.isEmpty() || !vx::findByCode(aCustomers, keys::CUST::Code, aCode.raw()))
        return false;
    // The record is copied out of the file's buffer, so the card stays usable whatever the
    // customer file is positioned on next.
    std::memcpy(&aCard, aCustomers.Data(), sizeof aCard);
    return true;
}

// Works for a partner without a card too: the identifier is the document's own code, and the VAT
// number and name become "ND". The registration number and country helpers are told through aFound
// whether the card holds anything.
iSafParty partyOf(const code_type& aCode, const customer_record_type& aCard, bool aFound)
{
    iSafParty p;
    p.Id = Code2String(aCode);
    // Trimming comes before the test for empty, so a VAT number of blanks also turns into "ND".
    p.VatNumber = aFound ? aCard.newVATRegisterCode.text().trimmed() : QString();
    if (p.VatNumber.isEmpty())
        p.VatNumber = kNoValue;
    p.RegNumber = PartnerRegistrationNumber(aCard, aFound);
    p.Country = PartnerCountryCode(aCard, aFound);
    p.Name = aFound ? aCard.Name.text() : QString();
    if (p.Name.isEmpty())
        p.Name = kNoValue;
    return p;
}

// Picks the VS and VK invoice types in place of SF and KS. A partner without a card has an empty
// property here and so gets the ordinary types.
bool isAdvance(const customer_record_type& aCard) { return Code2String(aCard.Proprty) == QLatin1String("ADVNTR"); }

// Starts the summary row with its VAT table at zero; writtenTotals adds the amounts once the
// groups are settled.
iSAFExcel_record reportRow(int32_t aDate, const QString& aNumber, bool aReturned, const iSafParty& aPartner)
{
    iSAFExcel_record row;
    row.Date = aDate;
    row.InvNo = aNumber;
    row.Returned = aReturned;
    row.VATReg = aPartner.VatNumber;
    row.Name = aPartner.Name;
    return row;
}

// The groups' totals as written, each checked against the classifier and summed into the row.
std::vector<iSafTotal> writtenTotals(const TiSAFTaxCollection& aGroups, const QString& aKind, const QString& aNumber,
                                     bool aNegated, vx::TaxCodes& aCodes, iSAFExcel_record& aRow)
{
    std::vector<iSafTotal> totals;
    for (const purchase_tax_class_type* g : aGroups) {
        // No show function is passed on, because the callers run this inside shownOnError, which
        // already shows the message of a failed check. Passing one here would show it twice.
        const iSafVatCode code = CheckISafVatCode(aKind, aNumber, g->iSAF.Tax.Code, aCodes);
        const int64_t sign = aNegated ? -1 : 1;
        // The sign applies to the written total alone. For a returned document with taxable
        // 1000000 and VAT 210000 the file gets -1000000 and -210000, while the row below adds the
        // positive figures.
        totals.push_back({sign * g->iSAF.TaxableAmnt, sign * g->iSAF.Tax.Amnt, code.Code, code.Percent});
        // Index counts from 1 and the table from 0. The amounts are added and not assigned,
        // because two groups with different tax codes can stand for the same classifier entry and
        // then share one cell.
        aRow.VAT[size_t(code.Index - 1)][0] += g->iSAF.TaxableAmnt;
        aRow.VAT[size_t(code.Index - 1)][1] += g->iSAF.Tax.Amnt;
    }
    return totals;
}

// Several groups' VAT made to add up to the document's: a difference of rounding (at most 0.05)
// goes to the group of the largest VAT, a larger one is a document at odds with its lines.
void settleGroupsVat(TiSAFTaxCollection& aGroups, int64_t aDocumentVat, const QString& aDocument)
{
    // The largest group is chosen by absolute VAT, so negative amounts compete on size, and the
    // strict comparison keeps the first of equals. With group VAT of 210000 and 104900 and a
    // document VAT of 315000, the difference of 100 (one cent) goes to the first group, which
    // becomes 210100.
    int64_t sum = 0;
    purchase_tax_class_type* largest = nullptr;
    for (purchase_tax_class_type* g : aGroups) {
        sum += g->iSAF.Tax.Amnt;
        if (!largest || std::llabs(g->iSAF.Tax.Amnt) > std::llabs(largest->iSAF.Tax.Amnt))
            largest = g;
    }
    const int64_t difference = aDocumentVat - sum;
    // An empty collection has no group to take a difference, so it returns here without an error,
    // whatever the document's VAT is.
    if (difference == 0 || !largest)
        return;
    // The limit is inclusive: a difference of exactly 500 units (0.05) is still absorbed, 501
    // raises 1034 with both sums in the message.
    if (std::llabs(difference) > 500)
        throw EVexadorException(1034, QLatin1Char('(') + aDocument + QStringLiteral(", Mokesčiai (") +
                                          Money2Text(aDocumentVat) + QStringLiteral(") <> i.SAF(") + Money2Text(sum) +
                                          QLatin1Char(')'));
    // Only the VAT moves. The group's taxable amount stays as it came from the lines.
    largest->iSAF.Tax.Amnt += difference;
}

// A document's own errors go to the status bar as well before they end the run.
template <typename F>
void shownOnError(const TaxStatusShow& aShow, F&& aStep)
{
    // Catches the program's own exception type and nothing else; other exceptions pass through
    // without a status text.
    try {
        aStep();
    } catch (const EVexadorException& e) {
        // The show function is optional, and calling an empty std::function would throw in place
        // of the document's error.
        if (aShow)
            aShow(e.message());
        // A bare throw passes on the same exception object, so the caller still sees its original
        // type and number.
        throw;
    }
}

}  // namespace

// The tax code file is dereferenced here and the customer file in the body, so both pointers must
// be set before a writer is made. The two line files are first used by the add methods.
TiSafWriter::TiSafWriter(const iSafSelection& aSelection, const iSafFiles& aFiles, const TaxStatusShow& aShow)
    : sel_(aSelection), files_(aFiles), show_(aShow), impl_(std::make_unique<Impl>(*aFiles.TaxCodes))
{
    const QDateTime now = vx::currentDateTime().toLocalTime();
    // The version depends on the local date of the run, not on the period: up to and including 28
    // September 2016 it is the test name, after that the 1.2 one.
    doc_.FileVersion = now.date() <= QDate(2016, 9, 28) ? QStringLiteral("iSAF_TEST") : QStringLiteral("iSAF1.2");
    doc_.FileDateCreated = TaxFileDateCreated();
    // F stands for both sides, P for received alone and S for the rest. This reflects the
    // selection; finish corrects it once it is known which sides have documents.
    doc_.DataType = sel_.Issued && sel_.Received ? QStringLiteral("F") : sel_.Received ? QStringLiteral("P") : QStringLiteral("S");
    doc_.SoftwareCompanyName = TaxFileSoftwareCompanyName();
    doc_.SoftwareVersion = TaxFileSoftwareVersion();
    doc_.RegistrationNumber = OwnTaxRegistrationNumber(*files_.Customers);

    doc_.NumberOfParts = sel_.NumberOfParts;
    doc_.PartNumber = sel_.PartNumber;
    // The header has room for one window. When both sides are included the received one is
    // written, and the issued window does not appear in the file.
    doc_.SelectionStart = sel_.Received ? sel_.ReceivedFrom : sel_.IssuedFrom;
    doc_.SelectionEnd = sel_.Received ? sel_.ReceivedTo : sel_.IssuedTo;
}

// Defined here, where Impl is a complete type; std::unique_ptr cannot destroy the incomplete type
// the header declares.
TiSafWriter::~TiSafWriter() = default;

// Groups the invoice's lines by VAT, then lets the header's VAT overrule the lines' sums, since
// amounts rounded line by line need not add up to it.
void TiSafWriter::addIssued(const invoice_header_record_type& aInvoice)
{
    customer_record_type card{};
    const bool found = readCard(*files_.Customers, aInvoice.Payee.Code, card);
    const iSafParty partner = partyOf(aInvoice.Payee.Code, card, found);
    const QString number = aInvoice.InvCode.text();
    const bool returned = aInvoice.Status == 'G';

    iSafInvoice inv;
    inv.Number = number;
    inv.Partner = partner;
    inv.Date = aInvoice.Date;
    // Two questions choose among four types: a return gives KS or, for an ADVNTR partner, VK; an
    // ordinary invoice gives SF or VS.
    inv.Type = returned ? (isAdvance(card) ? QStringLiteral("VK") : QStringLiteral("KS"))
                        : (isAdvance(card) ? QStringLiteral("VS") : QStringLiteral("SF"));
    iSAFExcel_record row = reportRow(aInvoice.Date, number, returned, partner);

    shownOnError(show_, [&] {
        TiSAFTaxCollection groups;
        vx::forEachInvoiceLine(*files_.InvoiceLines, aInvoice.InvCode, [&](const invoice_detail_record_type& aLine) {
            const auto& sale = aLine.UnitSale;
            // A line counts as taxed when it or the header names a tax code, or when it carries
            // VAT without one. The mode test and a nonzero quantity or price must hold as well,
            // which leaves out lines that are empty in both.
            const bool coded = !sale.Tax.Code.isEmpty() || !aInvoice.Tax.Code.isEmpty() || sale.Tax.Amnt != 0;
            const bool vatMode = sale.Tax.Mode == 'P' || sale.Tax.Mode == 'T';
            if (coded && vatMode && (aLine.Item.Units != 0 || sale.Price != 0)) {
                const double q = Fixed2Float(aLine.Item.Decimal, aLine.Item.Units);
                // In mode 'T' the price includes the VAT, so it is taken off. A price of 121 with
                // no discount and a tax of 21 gives a net of 100 in mode 'T' and 121 in mode 'P'.
                const double net = sale.Price - sale.DiscAmnt - (sale.Tax.Mode == 'T' ? sale.Tax.Amnt : 0);
                // The line's own code goes before the header's, so one invoice can yield several
                // groups.
                const code_type code = sale.Tax.Code.isEmpty() ? aInvoice.Tax.Code : sale.Tax.Code;
                // Price and tax are per unit, so both are multiplied by the quantity first and
                // rounded to cents afterwards, line by line. The small differences this leaves are
                // what the settling below removes.
                groups.Merge(vx::newPurchaseTax(code, sale.Tax.Mode, toCents(CentsFloat2Money(q * sale.Tax.Amnt)),
                                                toCents(CentsFloat2Money(q * net)), impl_->Codes));
            }
            return true;
        });
        // Without a group the invoice would be written with no totals, so it ends the run with
        // 1087 and its number.
        if (groups.Count() == 0)
            throw EVexadorException(1087, QStringLiteral("(sąskaita ") + number + QStringLiteral(") Mokesčiai"));

        // The header's VAT holds: on the one group, or on the one group that carries VAT.
        if (groups.Count() == 1) {
            // With one group the lines decide just the tax code; both amounts come from the
            // header. An amount of 1210000 with VAT of 210000 leaves 1000000 taxable.
            groups.At(0)->iSAF.Tax.Amnt = aInvoice.Tax.Amnt;
            groups.At(0)->iSAF.TaxableAmnt = aInvoice.Amount - aInvoice.Tax.Amnt;
        } else {
            // Remembers the group that carries VAT and adds up the taxable amounts of those that
            // carry none, to tell whether the header's VAT has a single possible place.
            purchase_tax_class_type* taxed = nullptr;
            int taxedCount = 0;
            int64_t untaxed = 0;
            for (purchase_tax_class_type* g : groups) {
                if (g->iSAF.Tax.Amnt != 0) {
                    taxed = g;
                    ++taxedCount;
                } else {
                    untaxed += g->iSAF.TaxableAmnt;
                }
            }
            if (taxedCount == 1) {
                taxed->iSAF.Tax.Amnt = aInvoice.Tax.Amnt;
                // The taxed group gets what remains of the invoice. With an amount of 1710000,
                // untaxed groups of 500000 and VAT of 210000, its taxable amount is 1000000.
                taxed->iSAF.TaxableAmnt = aInvoice.Amount - untaxed - aInvoice.Tax.Amnt;
            } else {
                // Reached with two or more taxed groups and also with none. In the latter case a
                // header VAT within the tolerance lands on the first group.
                settleGroupsVat(groups, aInvoice.Tax.Amnt, QStringLiteral("sąskaita ") + number);
            }
        }
        inv.Totals = writtenTotals(groups, iSafIssuedKind, number, returned, impl_->Codes, row);
    });

    // insert reports whether the code is new, so a customer with many invoices gets one master
    // entry. A partner without a card gets none, but still stands in the invoice itself.
    if (found && customerIds_.insert(Code2String(card.Code)).second)
        doc_.Customers.push_back(partyOf(card.Code, card, true));
    doc_.Sales.push_back(std::move(inv));
    invcRows_.push_back(std::move(row));
}

// Differs from the issued side in that the lines already hold line totals of VAT and taxable
// value, the VAT may be recomputed from the classifier's rate, and the header can add extra VAT.
void TiSafWriter::addReceived(const purchase_header_record_type& aPurchase)
{
    customer_record_type card{};
    const bool found = readCard(*files_.Customers, aPurchase.From.Code, card);
    const iSafParty partner = partyOf(aPurchase.From.Code, card, found);
    const QString number = aPurchase.PrchCode.text();
    const bool returned = aPurchase.Status == 'N';
    // A receipt date of 0 means none was entered; the purchase's own date then serves for both.
    const int32_t received = aPurchase.RcptDate == 0 ? aPurchase.Date : aPurchase.RcptDate;

    iSafInvoice inv;
    inv.Number = number;
    inv.Partner = partner;
    inv.Date = sel_.RegistrationByReceipt ? received : aPurchase.Date;
    inv.RegistrationDate = sel_.RegistrationByReceipt ? aPurchase.Date : received;
    // A return is decided first, then the partner's property, and DS for InvType 'i' comes last.
    // An 'i' purchase that is returned or has an ADVNTR partner therefore does not get DS.
    if (returned)
        inv.Type = isAdvance(card) ? QStringLiteral("VK") : QStringLiteral("KS");
    else
        inv.Type = isAdvance(card) ? QStringLiteral("VS") : aPurchase.InvType == 'i' ? QStringLiteral("DS") : QStringLiteral("SF");
    // Takes the date chosen for the file, so the summary report and the written invoice agree.
    iSAFExcel_record row = reportRow(inv.Date, number, returned, partner);

    shownOnError(show_, [&] {
        const new_money_tax_record_type& head = aPurchase.Tax;
        TPrchCollection lines(8, 8);
        vx::loadPurchaseLines(*files_.PurchaseLines, aPurchase.PrchCode, lines);
        TiSAFTaxCollection groups;
        bool reverseCharge = false;
        bool lastWithoutTax = false;
        static const new_iSAF_record_type kNoTax{};
        for (const purchase_detail_class_type* item : lines) {
            const purchase_detail_record_type& l = item->Line;
            // The tax part is compared byte by byte with a zeroed one: a single nonzero byte, such
            // as a mode without amounts, makes the line count as one with a tax part.
            const bool noTax = std::memcmp(&l.iSAF, &kNoTax, sizeof kNoTax) == 0;
            // Overwritten on each pass, so after the loop it tells about the last line and not
            // about the lines as a whole.
            lastWithoutTax = noTax;
            if (l.iSAF.Tax.Mode == 'r')
                reverseCharge = true;
            const bool coded = !l.iSAF.Tax.Code.isEmpty() || !head.Code.isEmpty() || l.iSAF.Tax.Amnt != 0;
            const bool vatMode = l.iSAF.Tax.Mode == 'P' || l.iSAF.Tax.Mode == 'T';
            // The group is merged with zero amounts just to register the header's code; the
            // header's figures are put on it after the loop if it stays the only group.
            if (noTax && !head.Code.isEmpty())
                groups.Merge(vx::newPurchaseTax(head.Code, head.Mode, 0, 0, impl_->Codes));
            else if (coded && vatMode)
                groups.Merge(vx::newPurchaseTax(l.iSAF.Tax.Code.isEmpty() ? head.Code : l.iSAF.Tax.Code, l.iSAF.Tax.Mode,
                                                l.iSAF.Tax.Amnt, l.iSAF.TaxableAmnt, impl_->Codes));
        }
        // Lines of mode 'r' form no group, being neither 'P' nor 'T'. If nothing else formed one,
        // the error names that mode as the cause, otherwise it is the general 1087.
        if (groups.Count() == 0) {
            if (reverseCharge)
                throw EVexadorException(1143, QStringLiteral("(įsigijimo sąskaita ") + number + QLatin1Char(')'),
                                        QStringLiteral("Mokesčiai skaičiuoti ") +
                                            RemoveTildes(QStringLiteral("T.t. t~r~ečios šalies")));
            throw EVexadorException(1087, QStringLiteral("(įsigijimo sąskaita ") + number + QStringLiteral(") Mokesčiai"));
        }

        // Applied to a base of 0, this gives the extra VAT by itself; further down the same call
        // on the header's VAT gives the two together.
        const int64_t extra = ApplyPaySpec('+', aPurchase.ExtraTax, 0);
        const bool hasExtra = !IsEmptyExtraPayment(aPurchase.ExtraTax);
        const bool fromHeader = lastWithoutTax && groups.Count() == 1;
        if (fromHeader) {
            // Lines without a tax part: the header's VAT with its extra VAT, the rest taxable.
            purchase_tax_class_type* g = groups.At(0);
            // A header VAT of 200000 with an extra of 10000 gives 210000, and an amount of 1210000
            // then leaves 1000000 taxable.
            g->iSAF.Tax.Amnt = head.Amnt + extra;
            g->iSAF.TaxableAmnt = aPurchase.Amount - (head.Amnt + extra);
        } else {
            for (purchase_tax_class_type* g : groups) {
                const QString cls = iSafClassifierCode(g->iSAF.Tax.Code, impl_->Codes.find(g->iSAF.Tax.Code));
                // An index of 0 means the classifier does not list the code. The group is passed
                // over here and the check in writtenTotals raises for it.
                const int index = vx::iSafVatCodeIndex(cls);
                if (index == 0)
                    continue;
                const float rate = iSafVatCodeList[index - 1].Rate;
                // Such groups state no VAT, whatever the lines hold. Other groups with a rate of 0
                // or more get it recomputed from the taxable value: 1000000 at 21 percent gives
                // 210000. When there is extra VAT the header code's group keeps the lines' VAT,
                // and the extra is merged into it below.
                if (rate == -1 || g->iSAFTaxNoProc)
                    g->iSAF.Tax.Amnt = 0;
                else if (rate >= 0 && (!hasExtra || std::memcmp(&g->iSAF.Tax.Code, &head.Code, sizeof head.Code) != 0))
                    g->iSAF.Tax.Amnt = toCents(double(g->iSAF.TaxableAmnt) * rate / 100);
            }
            // The extra VAT joins the header code's group; on lines without a tax part the
            // header's VAT above already holds it.
            if (hasExtra)
                groups.Merge(vx::newPurchaseTax(head.Code, head.Mode, toCents(extra), 0, impl_->Codes));
        }

        if (groups.Count() == 1) {
            purchase_tax_class_type* g = groups.At(0);
            const int64_t withExtra = ApplyPaySpec('+', aPurchase.ExtraTax, head.Amnt);
            // Rounded before the comparison, so fractions of a cent summed from the lines do not
            // use up the tolerance.
            g->iSAF.Tax.Amnt = toCents(g->iSAF.Tax.Amnt);
            const int64_t taxable = aPurchase.Amount - withExtra;
            // Taxable value and VAT are tested separately, 0.05 each. If the header leaves 1000000
            // taxable, lines adding up to 1000400 pass and 1000600 raises 1034.
            if (std::llabs(taxable - g->iSAF.TaxableAmnt) > 500 || std::llabs(withExtra - g->iSAF.Tax.Amnt) > 500)
                throw EVexadorException(1034, QStringLiteral("(įsigijimo sąskaita ") + number +
                                                  QStringLiteral(", Apmokestinama vertė,Mokesčiai (") + Money2Text(taxable) +
                                                  QLatin1Char(';') + Money2Text(withExtra) + QStringLiteral(") <> i.SAF(") +
                                                  Money2Text(g->iSAF.TaxableAmnt) + QLatin1Char(';') +
                                                  Money2Text(g->iSAF.Tax.Amnt) + QLatin1Char(')'));
            // Within the tolerance the header wins, so the written total adds up to the purchase's
            // amount exactly.
            g->iSAF.TaxableAmnt = taxable;
            g->iSAF.Tax.Amnt = withExtra;
        } else {
            // With several groups the VAT alone is compared with the header; their taxable values
            // are written as the lines gave them.
            settleGroupsVat(groups, ApplyPaySpec('+', aPurchase.ExtraTax, head.Amnt),
                            QStringLiteral("įsigijimo sąskaita ") + number);
        }
        // InvType 'i' negates the written totals just as a return does, though the report row
        // marks only the return.
        inv.Totals = writtenTotals(groups, iSafReceivedKind, number, returned || aPurchase.InvType == 'i', impl_->Codes, row);
    });

    // Suppliers have a set of their own, so a partner on both sides of the register is entered in
    // both master lists.
    if (found && supplierIds_.insert(Code2String(card.Code)).second)
        doc_.Suppliers.push_back(partyOf(card.Code, card, true));
    doc_.Purchases.push_back(std::move(inv));
    prchRows_.push_back(std::move(row));
}

// Narrows F to the side that has documents; with both or neither filled it stays F. It does not
// widen a narrowed type again, so adding the other side's first document after an output would
// leave the type too narrow.
void TiSafWriter::finish()
{
    if (sel_.Issued && sel_.Received) {
        if (doc_.Purchases.empty() && !doc_.Sales.empty())
            doc_.DataType = QStringLiteral("S");
        else if (!doc_.Purchases.empty() && doc_.Sales.empty())
            doc_.DataType = QStringLiteral("P");
    }
}

namespace {

// Shared by the master lists and the invoices, whose partner elements differ in the name of the
// identifier alone. The order of the calls is the order in the file.
void writeParty(QXmlStreamWriter& w, const QString& aIdName, const iSafParty& p)
{
    w.writeTextElement(aIdName, p.Id);
    w.writeTextElement(QStringLiteral("VATRegistrationNumber"), p.VatNumber);
    w.writeTextElement(QStringLiteral("RegistrationNumber"), p.RegNumber);
    w.writeTextElement(QStringLiteral("Country"), p.Country);
    w.writeTextElement(QStringLiteral("Name"), p.Name);
}

// The attribute must follow writeEmptyElement at once, while the tag is still open. It takes the
// xsi prefix that writeTo declares on the root element.
void writeNil(QXmlStreamWriter& w, const QString& aName)
{
    w.writeEmptyElement(aName);
    w.writeAttribute(vx::kXsiNamespace, QStringLiteral("nil"), QStringLiteral("true"));
}

void writeMasters(QXmlStreamWriter& w, const QString& aList, const QString& aEntry, const QString& aIdName,
                  const std::vector<iSafParty>& aParties)
{
    // The schema wants at least one entry in a list: a side whose partners have no cards has none.
    if (aParties.empty())
        return;
    w.writeStartElement(aList);
    for (const iSafParty& p : aParties) {
        w.writeStartElement(aEntry);
        writeParty(w, aIdName, p);
        w.writeEndElement();
    }
    w.writeEndElement();
}

}  // namespace

void TiSafWriter::writeTo(QIODevice& aOut, const vx::TaxCheckProgress& aWritten)
{
    // Has to come first: the data type goes out with the header, before any invoice.
    finish();
    QXmlStreamWriter w(&aOut);
    w.setAutoFormatting(false);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("iSAFFile"));
    // Both namespaces are declared right after the root's start tag, so they belong to the root
    // and hold for the elements inside it.
    w.writeDefaultNamespace(iSafNamespace());
    w.writeNamespace(vx::kXsiNamespace, QStringLiteral("xsi"));

    w.writeStartElement(QStringLiteral("Header"));
    w.writeStartElement(QStringLiteral("FileDescription"));
    w.writeTextElement(QStringLiteral("FileVersion"), doc_.FileVersion);
    w.writeTextElement(QStringLiteral("FileDateCreated"), doc_.FileDateCreated);
    w.writeTextElement(QStringLiteral("DataType"), doc_.DataType);
    w.writeTextElement(QStringLiteral("SoftwareCompanyName"), doc_.SoftwareCompanyName);
    w.writeTextElement(QStringLiteral("SoftwareName"), QStringLiteral("Vexador"));
    w.writeTextElement(QStringLiteral("SoftwareVersion"), doc_.SoftwareVersion);
    w.writeTextElement(QStringLiteral("RegistrationNumber"), doc_.RegistrationNumber);
    w.writeTextElement(QStringLiteral("NumberOfParts"), doc_.NumberOfParts);
    w.writeTextElement(QStringLiteral("PartNumber"), doc_.PartNumber);
    w.writeStartElement(QStringLiteral("SelectionCriteria"));
    w.writeTextElement(QStringLiteral("SelectionStartDate"), isafDate(doc_.SelectionStart));
    w.writeTextElement(QStringLiteral("SelectionEndDate"), isafDate(doc_.SelectionEnd));
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();

    // A side included but with nothing written is left out whole.
    const bool sales = sel_.Issued && !doc_.Sales.empty();
    // These two flags steer the master lists, the progress total and the invoice lists alike, so a
    // side cannot appear in one part and be absent from another.
    const bool purchases = sel_.Received && !doc_.Purchases.empty();
    // The element is written even when neither side has an entry to put in it.
    w.writeStartElement(QStringLiteral("MasterFiles"));
    if (sales)
        writeMasters(w, QStringLiteral("Customers"), QStringLiteral("Customer"), QStringLiteral("CustomerID"), doc_.Customers);
    if (purchases)
        writeMasters(w, QStringLiteral("Suppliers"), QStringLiteral("Supplier"), QStringLiteral("SupplierID"), doc_.Suppliers);
    w.writeEndElement();

    const qint64 documents = qint64(purchases ? doc_.Purchases.size() : 0) + qint64(sales ? doc_.Sales.size() : 0);
    qint64 written = 0;
    // One routine serves both sides. aReceived adds the registration date to a purchase and leaves
    // out VATPointDate2, which sales alone carry.
    const auto writeInvoices = [&](const QString& aList, const QString& aInfo, const QString& aIdName,
                                   const std::vector<iSafInvoice>& aInvoices, bool aReceived) {
        w.writeStartElement(aList);
        for (const iSafInvoice& inv : aInvoices) {
            // Reports before the invoice is written, so the counts run from 0 to one less than the
            // total. An exception from the callback leaves the function at this point.
            if (aWritten)
                aWritten(written++, documents);
            w.writeStartElement(QStringLiteral("Invoice"));
            w.writeTextElement(QStringLiteral("InvoiceNo"), inv.Number);
            w.writeStartElement(aInfo);
            writeParty(w, aIdName, inv.Partner);
            w.writeEndElement();
            if (SwapDateAndTypeForTest)
                w.writeTextElement(QStringLiteral("InvoiceType"), inv.Type);
            w.writeTextElement(QStringLiteral("InvoiceDate"), isafDate(inv.Date));
            if (!SwapDateAndTypeForTest)
                w.writeTextElement(QStringLiteral("InvoiceType"), inv.Type);
            w.writeTextElement(QStringLiteral("SpecialTaxation"), QString());
            w.writeTextElement(QStringLiteral("References"), QString());
            writeNil(w, QStringLiteral("VATPointDate"));
            if (aReceived)
                w.writeTextElement(QStringLiteral("RegistrationAccountDate"), isafDate(inv.RegistrationDate));
            w.writeStartElement(QStringLiteral("DocumentTotals"));
            for (const iSafTotal& t : inv.Totals) {
                w.writeStartElement(QStringLiteral("DocumentTotal"));
                w.writeTextElement(QStringLiteral("TaxableValue"), FormatTaxAmount(t.Taxable));
                w.writeTextElement(QStringLiteral("TaxCode"), t.Code);
                // "xsi:nil" is a marker from the code check and not a text for the file: it
                // becomes an empty element with the nil attribute.
                if (t.Percent == QLatin1String("xsi:nil"))
                    writeNil(w, QStringLiteral("TaxPercentage"));
                else
                    w.writeTextElement(QStringLiteral("TaxPercentage"), t.Percent);
                w.writeTextElement(QStringLiteral("Amount"), FormatTaxAmount(t.Vat));
                if (!aReceived)
                    writeNil(w, QStringLiteral("VATPointDate2"));
                w.writeEndElement();
            }
            w.writeEndElement();
            w.writeEndElement();
        }
        w.writeEndElement();
    };
    w.writeStartElement(QStringLiteral("SourceDocuments"));
    // Purchases go before sales here, although customers precede suppliers in the master lists.
    if (purchases)
        writeInvoices(QStringLiteral("PurchaseInvoices"), QStringLiteral("SupplierInfo"), QStringLiteral("SupplierID"),
                      doc_.Purchases, true);
    if (sales)
        writeInvoices(QStringLiteral("SalesInvoices"), QStringLiteral("CustomerInfo"), QStringLiteral("CustomerID"),
                      doc_.Sales, false);
    w.writeEndElement();

    w.writeEndElement();
    w.writeEndDocument();
    // The stream writer remembers a failed write and keeps going, so one test after the last
    // element covers the whole output.
    if (w.hasError())
        throw ETaxFileError(QStringLiteral("Nepavyko įrašyti i.SAF rinkmenos."));
}

void TiSafWriter::write(const QString& aPath, const std::function<void()>& aBeforeCommit,
                        const vx::TaxCheckProgress& aProgress)
{
    // Lives until the write returns, because the lambda below holds a reference to it.
    const vx::TaxFileBar bar(aProgress);
    vx::writeCheckedTaxFile(
        aPath, vx::iSafSchema,
        [&](QIODevice& aOut) { writeTo(aOut, [&](qint64 aDone, qint64 aTotal) { bar.written(aDone, aTotal); }); },
        aBeforeCommit, bar.checking());
}

// Uses the same writeTo as the file, but without progress and without the schema check, so output
// the schema would refuse is returned as it is.
QByteArray TiSafWriter::bytes()
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    writeTo(buffer);
    return out;
}
