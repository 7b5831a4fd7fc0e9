/*
 * Writes the audit file's units table, product list and physical stock, each with its own walk
 * over the product cards. Units are gathered in aRun.Units from cards, purchase lines and invoice
 * lines, and written once all three are read. Products come one per card with Assembly 'N', and a
 * revenue account not yet in the run's account list is added to it on the way. Stock is worked out
 * anew for each card that may have held some, by layering its lines up to the period's end and
 * then cutting the list back to the period's start.
 */
#include "taxreports/SaftProducts.h"

#include "data/Acct_Dat.h"
#include "data/FixedPoint.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Prod_Dat.h"
#include "data/SysUtils.h"
#include "ledger/RepBal.h"
#include "ledger/VatCodes.h"
#include "stock/Prod_Det.h"
#include "taxreports/SaftDocuments.h"
#include "taxreports/SaftInvoiceParts.h"
#include "taxreports/SaftLedgerAccounts.h"
#include "taxreports/SaftPeriodScans.h"
#include "taxreports/SaftValues.h"
#include "taxreports/SaftXml.h"
#include "taxreports/iSafVatCode.h"

#include <memory>
#include <vector>

namespace vx::saft {

namespace {

// Stands for an empty unit text, and is put in the units table whatever the data holds.
const QString kVnt = QStringLiteral("VNT");

void addSaftUnit(SaftRun& aRun, const QString& aText)
{
    auto item = std::make_unique<uom_class_type>();
    item->Unit = SaftUnitOfMeasure(aText);
    static_cast<void>(aRun.Units.Insert(std::move(item)));
}

// Every product card in key order, each a copy, under a bar sized by the file's count.
template <class Each>
void eachSaftProductCard(SaftRun& aRun, const QString& aCaption, const Each& aEach)
{
    TVexaBtrieve& cards = aRun.file(dbPDHD);
    // The bar is stopped by the callers, so one that goes on to other files can stop it once,
    // after the last.
    aRun.Hooks.startProgress(cards.RecordCount(), aCaption);
    for (bool ok = firstByKey(cards, keys::PDHD::CtrlAcctProdCodeStore); ok; ok = cards.NextRecord()) {
        aRun.step();
        aEach(product_header_record_type(rec<product_header_record_type>(cards)));
    }
}

QString productCodeText(const product_header_record_type& aCard)
{
    return SaftProductCode(aCard.CtrlAcct, aCard.ProdCode, aCard.Store);
}

QString productQuoted(const product_header_record_type& aCard)
{
    return QStringLiteral("Prekės \"") + aCard.ProdCode.text() + QStringLiteral("\" kortelėje nurodytos sąskaitos \"");
}

// The classifier code of the card's revenue account, the account listed when it is not yet.
QString revenueClass(SaftRun& aRun, const product_header_record_type& aCard)
{
    if (aCard.RevenueAcct.isEmpty())
        return {};
    if (const account_balance_class_type* listed = FindSaftAccount(aRun, aCard.RevenueAcct))
        return Code2String(listed->SaftCode);
    TVexaBtrieve& accounts = aRun.file(dbACCT);
    if (!repbal::findAccount(accounts, aCard.RevenueAcct))
        throw EVexadorException(1052, productQuoted(aCard) + Code2String(aCard.RevenueAcct));
    const account_record_type account = rec<account_record_type>(accounts);
    // Only an account of type 'D' is taken into the list; another type throws 1093, as a missing
    // card throws 1052 above. The class returned is the one the new list entry carries.
    if (account.AccType != 'D')
        throw EVexadorException(1093,
                                QStringLiteral("Prekės \"") + aCard.ProdCode.text() +
                                    QStringLiteral("\" pajamų sąskaita"),
                                QStringLiteral("Detalinė"));
    return Code2String(AddSaftAccount(aRun, account).SaftCode);
}

QString valuationMethod(char aMethod)
{
    switch (aMethod) {
    case '-':
        return QStringLiteral("LAISVAI");
    case 'F':
        return QStringLiteral("FIFO");
    case 'L':
        return QStringLiteral("LIFO");
    default:
        return {};
    }
}

// Whether the card's tax code (its group, when the code has one) is a VAT classifier code.
bool productTaxed(SaftRun& aRun, const product_header_record_type& aCard)
{
    if (aCard.TaxCode.isEmpty())
        return false;
    // An index of 0 or less means the classifier does not have the code, and the product is
    // written without Taxes.
    return iSafVatCodeIndex(iSafClassifierCode(aCard.TaxCode, aRun.taxCodes().find(aCard.TaxCode))) > 0;
}

void writeSaftProduct(SaftRun& aRun, SaftXml& aXml, const product_header_record_type& aCard)
{
    // This can throw, so it stands before the element is begun. The class also decides the kind
    // below: an expense card, or a revenue class of 5001, makes the product PS, anything else PR.
    const QString revenue = revenueClass(aRun, aCard);
    const bool services = IsExpenseProductCard(aRun, aCard) || revenue == QLatin1String("5001");
    const QString unit = SaftUnitOfMeasure(aCard.ItemMeasure.text());
    aXml.start(QStringLiteral("Product"));
    aXml.text(QStringLiteral("ProductCode"), productCodeText(aCard));
    aXml.text(QStringLiteral("GoodsServicesID"), services ? QStringLiteral("PS") : QStringLiteral("PR"));
    aXml.text(QStringLiteral("ProductGroup"), Code2String(aCard.CtrlAcct));
    aXml.text(QStringLiteral("Description"), aCard.Name.text());
    aXml.optionalText(QStringLiteral("ValuationMethod"), valuationMethod(aCard.SaleMethod));
    aXml.text(QStringLiteral("UOMBase"), unit);
    aXml.start(QStringLiteral("UOMS"));
    aXml.start(QStringLiteral("UOM"));
    aXml.text(QStringLiteral("UOMStandard"), unit);
    // The card's one unit serves as both base and standard unit, hence the factor 1.
    aXml.text(QStringLiteral("UOMToUOMBaseConversionFactor"), QStringLiteral("1"));
    aXml.close();
    aXml.close();
    if (productTaxed(aRun, aCard)) {
        aXml.start(QStringLiteral("Taxes"));
        aXml.start(QStringLiteral("Tax"));
        aXml.text(QStringLiteral("TaxType"), QStringLiteral("PVM"));
        // The card's own code is written; the classifier code served only to decide whether to
        // write it.
        aXml.text(QStringLiteral("TaxCode"), Code2String(aCard.TaxCode));
        aXml.close();
        aXml.close();
    }
    aXml.close();
}

bool stockedCard(SaftRun& aRun, const product_header_record_type& aCard)
{
    if (IsExpenseProductCard(aRun, aCard) || aCard.Assembly != 'N')
        return false;
    // The units are fixed point, so with two decimals 1 means 0.01 on hand. A card now empty still
    // counts when it last moved on or after the period's start, even past its end, because it may
    // have held stock during the period.
    return aCard.OnHandUnits >= 1 || aCard.LstPrchDate >= aRun.Reported.From ||
           aCard.LstSaleDate >= aRun.Reported.From;
}

QString productType(const QString& aSaftCode)
{
    if (aSaftCode == QLatin1String("2010"))
        return QStringLiteral("Žaliava");
    // "Nebaigta produkcija" passes the 18 characters the schema allows; the schema's own
    // word for goods in production stands instead.
    if (aSaftCode == QLatin1String("20200"))
        return QStringLiteral("Gaminama prekė");
    if (aSaftCode == QLatin1String("2030"))
        return QStringLiteral("Produkcija");
    if (aSaftCode == QLatin1String("2040"))
        return QStringLiteral("Prekė perparduoti");
    return {};
}

struct SaftStockFigures {
    std::int64_t OpeningUnits = 0;
    double OpeningValue = 0;  // cents
    std::int64_t ClosingUnits = 0;
    double ClosingValue = 0;
};

// The units and value of the layers that end the list: the stock after its last line.
void trailingLayers(const TProdCollection& aList, std::int64_t& aUnits, double& aValue)
{
    aUnits = 0;
    aValue = 0;
    // Walks back from the end and stops at the first line that is no layer. With two decimals,
    // layers of 250 units at cost 400 and 100 units at cost 500 give 350 units and 2.5 * 400 + 1 *
    // 500 = 1500 cents. An empty list gives zeros.
    for (int32_t k = aList.Count() - 1; k >= 0 && isLayerLine(aList.Line(k)); --k) {
        const product_line_record_type& l = aList.Line(k);
        aUnits += l.Units;
        aValue += Fixed2Float(aList.pcDecimal, l.Units) * l.Cost;
    }
}

// The card's lines up to the period's end, read once, layered by the stock engine; the
// closing stock is the layers after the last line, the opening stock the layers after the
// last line before the period.
SaftStockFigures stockFigures(SaftRun& aRun, const product_header_record_type& aCard)
{
    TProdCollection list(50, 50, aCard.Decimal, code_type{}, product_code_type{}, code_type{});
    list.pcDecimal = aCard.Decimal;
    std::vector<std::unique_ptr<product_line_class_type>> read;
    EachSaftCardLine(aRun, aCard, [&](const product_line_record_type& aLine) {
        // Each line is tested on its own, so this filter does not depend on the lines coming in
        // date order.
        if (aLine.Date <= aRun.Reported.To)
            read.push_back(std::make_unique<product_line_class_type>(aLine));
        return true;
    });
    // The order matters: the lines go in, the engine layers them, and only then is the list cut,
    // because trailingLayers needs the layer lines in place.
    list.AddAll(std::move(read));
    list.SetRange();
    list.SetOnHandData();

    SaftStockFigures out;
    // A reservation at the end would hide the layers, as trailingLayers stops at the first line of
    // another sort.
    while (list.Count() > 0 && isReservationLine(list.Line(list.Count() - 1)))
        list.AtFree(list.Count() - 1);
    trailingLayers(list, out.ClosingUnits, out.ClosingValue);
    // The closing figures must be taken before this, since the cut lines are freed. With the lines
    // dated From or later gone from the end, the layers now last are the stock the period began
    // with; if the list is emptied, the opening stock is zero.
    while (list.Count() > 0 && list.Line(list.Count() - 1).Date >= aRun.Reported.From)
        list.AtFree(list.Count() - 1);
    trailingLayers(list, out.OpeningUnits, out.OpeningValue);
    return out;
}

QString stockQuantity(std::uint8_t aDecimal, std::int64_t aUnits)
{
    // The 64-bit sum goes through clampUnits before it is scaled; 350 with two decimals becomes
    // 3.5.
    return FormatSaftQuantity(Fixed2Float(aDecimal, clampUnits(aUnits)));
}

void writeSaftStockEntry(SaftRun& aRun, SaftXml& aXml, const product_header_record_type& aCard)
{
    // The class of the control account decides the product type. productQuoted supplies the
    // opening of an error text that names the card.
    const account_balance_class_type& control =
        ListedSaftAccount(aRun, aCard.CtrlAcct, productQuoted(aCard));
    const SaftStockFigures figures = stockFigures(aRun, aCard);
    const QString unit = SaftUnitOfMeasure(aCard.ItemMeasure.text());
    aXml.start(QStringLiteral("PhysicalStockEntry"));
    aXml.optionalText(QStringLiteral("WarehouseID"), Code2String(aCard.Store));
    aXml.text(QStringLiteral("ProductCode"), productCodeText(aCard));
    aXml.optionalText(QStringLiteral("ProductType"), productType(Code2String(control.SaftCode)));
    aXml.text(QStringLiteral("UOMPhysicalStock"), unit);
    aXml.text(QStringLiteral("UOMToUOMBaseConversionFactor"), QStringLiteral("1"));
    aXml.text(QStringLiteral("OpeningStockQuantity"), stockQuantity(aCard.Decimal, figures.OpeningUnits));
    aXml.text(QStringLiteral("OpeningStockValue"), FormatSaftCents(figures.OpeningValue));
    aXml.text(QStringLiteral("ClosingStockQuantity"), stockQuantity(aCard.Decimal, figures.ClosingUnits));
    aXml.text(QStringLiteral("ClosingStockValue"), FormatSaftCents(figures.ClosingValue));
    aXml.close();
}

}  // namespace

QString SaftUnitOfMeasure(const QString& aText)
{
    const QString unit = LtUpperCase(aText);
    // Upper case makes "kg" and "KG" one unit, both in the table and where products and stock name
    // it.
    return unit.isEmpty() ? kVnt : unit;
}

void WriteSaftUOMTable(SaftRun& aRun, SaftXml& aXml)
{
    addSaftUnit(aRun, kVnt);
    eachSaftProductCard(aRun, QStringLiteral("Prekės->"), [&aRun](const product_header_record_type& aCard) {
        if (aCard.Assembly == 'N')
            addSaftUnit(aRun, aCard.ItemMeasure.text());
    });
    ScanSaftPeriodPurchases(aRun, QStringLiteral("Pirkimai->"), [&aRun](const purchase_header_record_type& aPurchase) {
        if (aPurchase.Mode == 'a')
            return;
        EachSaftPurchaseLine(aRun, aPurchase.PrchCode, [&aRun](const purchase_detail_record_type& aLine) {
            addSaftUnit(aRun, aLine.ItemMeasure.text());
        });
    });
    ScanSaftPeriodInvoices(aRun, QStringLiteral("Pardavimai->"), [&aRun](const invoice_header_record_type& aInvoice) {
        if (aInvoice.Mode == 'n')
            return;
        TVexaBtrieve& lines = aRun.file(dbINLN);
        const long_code_type code = aInvoice.InvCode;
        // The search uses the invoice code alone, without a line number, so it lands on the
        // invoice's first line. Lines of one code stand together in this key, and the first other
        // code ends them.
        for (bool ok = findGreaterOrEqual(lines, keys::INLN::InvCodeLineNo, code.Chars, sizeof code.Chars); ok;
             ok = lines.NextRecord()) {
            const invoice_detail_record_type& line = rec<invoice_detail_record_type>(lines);
            if (line.InvCode.raw() != code.raw())
                break;
            addSaftUnit(aRun, line.Item.Measure.text());
        }
    });
    aRun.Hooks.stopProgress();

    aXml.open(QStringLiteral("UOMTable"));
    for (const uom_class_type* u : aRun.Units) {
        aXml.start(QStringLiteral("UOMTableEntry"));
        aXml.text(QStringLiteral("UnitOfMeasure"), u->Unit);
        // A unit that merely contains VNT, such as "VNT.", is described as Vienetai too; other
        // units serve as their own description.
        aXml.text(QStringLiteral("Description"), u->Unit.contains(kVnt) ? QStringLiteral("Vienetai") : u->Unit);
        aXml.close();
    }
    aXml.close();
    // The run's unit list is empty again after the table is written.
    aRun.Units.FreeAll();
}

void WriteSaftProducts(SaftRun& aRun, SaftXml& aXml)
{
    aXml.open(QStringLiteral("Products"));
    eachSaftProductCard(aRun, QStringLiteral("Prekės->"), [&](const product_header_record_type& aCard) {
        if (aCard.Assembly == 'N')
            writeSaftProduct(aRun, aXml, aCard);
    });
    aXml.close();
    aRun.Hooks.stopProgress();
}

void WriteSaftPhysicalStock(SaftRun& aRun, SaftXml& aXml)
{
    aXml.open(QStringLiteral("PhysicalStock"));
    eachSaftProductCard(aRun, QStringLiteral("Sandėlis->"), [&](const product_header_record_type& aCard) {
        // A card that fails the test gets no entry at all, not one with zeros.
        if (stockedCard(aRun, aCard))
            writeSaftStockEntry(aRun, aXml, aCard);
    });
    aXml.close();
    aRun.Hooks.stopProgress();
}

}  // namespace vx::saft
