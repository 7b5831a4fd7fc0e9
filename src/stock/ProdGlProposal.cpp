/*
 * Builds a proposed journal entry from one line of a product card's movements. productLineProposal
 * fills the header and the description, asks productMovementValue for the money of the whole
 * movement and turns it into two lines of equal amount on opposite sides. The receipt test decides
 * the sides, the counter account and the wording. The customer file is repositioned by the search
 * for the partner's name.
 */
#include "stock/ProdGlProposal.h"

#include "data/Cust_Dat.h"
#include "data/FixedPoint.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/Vexa_DB.h"
#include "ledger/CardRecords.h"
#include "ledger/GlEntry.h"
#include "ledger/LedgerRun.h"
#include "stock/Prod_Det.h"

namespace vx {

namespace {


QString productJournal()
{
    code_type code{};
    code.setRaw(DefaultProduct.mid(gnrl::ProductJournalAt, int(sizeof code.Chars)));
    return Kbl2String(code.raw().trimmed());
}

double lineValue(const product_line_record_type& l, uint8_t aDecimal)
{
    return Fixed2Float(aDecimal, l.Units) * l.Cost;
}

// Kind, date, document and description must all agree; quantity and cost are left out because they
// differ between the parts of a split issue.
bool sameMovement(const product_line_record_type& a, const product_line_record_type& b)
{
    return a._type == b._type && a.Date == b.Date && a.Doc.Db == b.Doc.Db && a.Doc.Code.raw() == b.Doc.Code.raw() &&
           a.Descr.raw() == b.Descr.raw();
}

QString orFallback(const QString& aAccount)
{
    const QString a = aAccount.trimmed();
    return a.isEmpty() ? FallbackAccount : a;
}

}  // namespace

// Sums outwards from aIndex and stops on each side at the first line of another movement, so a
// like line further off is not counted. For neighbours worth 20, 30 and 50, asking for the middle
// one gives 30 + 20 + 50 = 100, as does asking for either end. A line worth 0 returns at once
// without looking at its neighbours.
double productMovementValue(const TProdCollection& aLines, int32_t aIndex)
{
    const product_line_record_type& l = aLines.Line(aIndex);
    double value = lineValue(l, aLines.pcDecimal);
    if (value == 0 || isLayerLine(l) || isReservationLine(l))
        return value;
    for (int32_t i = aIndex - 1; i >= 0 && sameMovement(aLines.Line(i), l); --i)
        value += lineValue(aLines.Line(i), aLines.pcDecimal);
    for (int32_t i = aIndex + 1; i < aLines.Count() && sameMovement(aLines.Line(i), l); ++i)
        value += lineValue(aLines.Line(i), aLines.pcDecimal);
    return value;
}

GlProposal productLineProposal(const TProdCollection& aLines, int32_t aIndex, const ProductGlCard& aCard,
                               TxBtrieve& aCustomers)
{
    const product_line_record_type& l = aLines.Line(aIndex);
    const bool receipt = isReceiptLine(l);
    GlProposal p;
    p.Journal = productJournal();
    p.TransDate = l.Date;
    p.Status = 'N';
    p.Mode = 'N';

    QString partner;
    const QByteArray customer = l.CustCode.raw().trimmed();
    // The search must succeed before the name is read, since rec takes the record that the file
    // now holds. With no customer or none found, the partner line stays empty.
    if (!customer.isEmpty() && findByCode(aCustomers, keys::CUST::Code, customer))
        partner = (receipt ? QStringLiteral("Tiekėjas: ") : QStringLiteral("Klientas: ")) +
                  rec<customer_record_type>(aCustomers).Name.text().trimmed();
    QString document = QStringLiteral("Dokumentas: ") + l.Doc.Code.text().trimmed();
    const QString descr = l.Descr.text().trimmed();
    if (!descr.isEmpty())
        document += QStringLiteral(". Aprašymas: ") + descr;
    p.DescriptionLines = {
        ((receipt ? QStringLiteral("Gauta: ") : QStringLiteral("Išduota: ")) + aCard.Name.trimmed())
            .left(vx::kDescriptionLineWidth),
        partner.left(vx::kDescriptionLineWidth),
        document.left(vx::kDescriptionLineWidth),
    };

    // Converted once, after the summing, so debit and credit get the same amount and the entry
    // balances. An issue worth 100 credits the control account with 100 and debits the expense
    // account with 100.
    const int64_t money = CentsFloat2Money(productMovementValue(aLines, aIndex));
    if (money == 0)
        return p;
    GlProposalLine card;
    card.Account = orFallback(aCard.CtrlAcct);
    GlProposalLine counter;
    if (receipt) {
        card.Debit = money;
        counter.Account = FallbackAccount;
        counter.Credit = money;
    } else {
        card.Credit = money;
        counter.Account = orFallback(aCard.ExpenseAcct);
        counter.Debit = money;
    }
    p.Lines = {card, counter};
    return p;
}

}  // namespace vx
