/*
 * Fills the first sheet of a purchase template from the purchase held by the dialog. The run first
 * gathers extent, totals, tax codes and parties, then lets the template filler rewrite old names,
 * fill the header cells and last the line rows. Every cell passes through one function that picks
 * its winning placeholder, turns the number into a typed value and writes it. The steps share
 * state: the VAT rows lengthen the sheet and change the current tax code, so amounts without VAT
 * that are filled after them use the code of the last VAT row.
 */
#include "purchases/PrchPrint.h"

#include "data/DUtils.h"
#include "data/Dedu_Dat.h"
#include "data/Globals.h"
#include "data/GnrlSettings.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/SysUtils.h"
#include "data/TaxMode.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "data/Wage_Utl.h"
#include "ledger/LedgerRun.h"
#include "ledger/PrintParty.h"
#include "ledger/TaxCodes.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "purchases/PrchPrintFields.h"
#include "purchases/PrchTax.h"
#include "purchases/Prch_Low.h"
#include "shell/TemplateFiller.h"
#include "sales/Inv_FormText.h"
#include "stock/CardLines.h"
#include "stock/CardReceipts.h"

#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace vx {

namespace {

// These two numbers have names because they work as a pair: expanding the VAT names also has to
// find the amount cells on the same row.
constexpr int kVatName = 33, kVatAmount = 34;
// Printed in place of a name when a line carries a tax code that the tax code file does not hold;
// the rate is left blank to be filled in by hand.
const QString kUnknownVat = QStringLiteral("PVM(            %)");

// What a placeholder gives its cell.
struct Value {
    // Wrapped is for long texts, here amounts in words and item names, which go through the
    // workbook's wrapping write.
    enum Kind { Text, Number, Wrapped } kind = Text;
    QString text;
    double number = 0;
};

Value text(const QString& t) { return {Value::Text, t, 0}; }
Value number(double x) { return {Value::Number, {}, x}; }
Value wrapped(const QString& t) { return {Value::Wrapped, t, 0}; }

// A decimal text of up to 12 significant digits with the decimal comma.
QString decimalText(double x)
{
    // Twelve significant digits hide binary noise in summed weights: 0.30000000000000004 prints as
    // "0,3".
    return QString::number(x, 'g', 12).replace(u'.', u',');
}

// A quantity total written like a line quantity: decimal comma, no trailing zeros.
QString quantityText(double x)
{
    // Six decimals are written first and then trimmed: 12.5 goes "12.500000", "12.5", "12,5". The
    // trimming of zeros stops at the point, so 100 becomes "100." and then "100", keeping its own
    // zeros.
    QString t = QString::number(x, 'f', 6);
    while (t.endsWith(u'0'))
        t.chop(1);
    if (t.endsWith(u'.'))
        t.chop(1);
    return t.replace(u'.', u',');
}

QString statusName(char aStatus)
{
    // 'P' has no case of its own and takes the default, as does any unknown status;
    // purchaseStatusName differs in giving unknown ones a name of their own.
    switch (aStatus) {
    case 'G': return QStringLiteral("Gauta");
    case 'A': return QStringLiteral("Apmokėta");
    case 'N': return QStringLiteral("Grąžinta");
    case 'K': return QStringLiteral("Įkelta");
    default: return QStringLiteral("Paruošta");
    }
}

// Serves one filling only: it keeps references to the form, the workbook, the progress callback
// and the header record, so it must not outlive the call that made it, and the form's lines must
// stay put meanwhile.
class PurchaseFill {
public:
    PurchaseFill(TPrchFormLow& aForm, TemplateWorkbook& aBook, const TemplateProgress& aProgress)
        : form_(aForm), book_(aBook), progress_(aProgress), h_(aForm.CurPcHd())
    {
    }

    void run();

private:
    // Steps 2 to 6: the extent, the totals, the header tax code, old names, the parties.
    void prepare();
    void linePass(TemplateFiller& aFiller, int aLineRow);
    // A cell holding "@" gets the value of the last placeholder it holds (in number order,
    // on a line row in the line fields' order); none empties it. Outside the line rows a
    // line field keeps the cell for the lines.
    void fillCell(const TagCell& aCell, bool aHeader);
    void write(int aRow, int aCol, const Value& aValue);

    // Returns nothing when the cells have already been written, which is the case for the VAT
    // names.
    std::optional<Value> headerValue(int n, int aRow, int aCol);
    // Reads line_ and linePosition_, so linePass must have set them for the current row.
    Value lineValue(int n);
    void vatRows(int aRow, int aCol);

    // A returned purchase prints with minus signs only if the settings text has 'T' at its flag
    // position. The length is tested first because a shorter settings text has no such position.
    bool negative() const { return h_.Status == 'N' && DefaultPurchase.size() > gnrl::ReturnNegativeAt && DefaultPurchase[gnrl::ReturnNegativeAt] == 'T'; }
    double sign() const { return negative() ? -1 : 1; }
    // Rounds to the decimals set for purchase prices, while wholeCents keeps two whatever that
    // setting is.
    double cents(double aCents) const { return RoundFloatMoney(purchasePriceDecimals(), aCents); }
    double wholeCents(double aCents) const { return RoundFloatMoney(2, aCents); }
    // The header's VAT with its manual correction applied. Both the VAT amount and the amount
    // without VAT take it from here, so the two add up to the purchase amount.
    int64_t taxWithCorrection() const { return ApplyPaySpec('+', h_.ExtraTax, h_.Tax.Amnt); }
    QString words(int64_t aAmount) const;
    // aValue less the VAT the current tax code's formulas give for it when its mode is 'T'.
    double withoutVat(double aCents) const;
    // Gives null when the product file is not there, the line has no product code or no card
    // matches.
    const product_header_record_type* card(const purchase_detail_record_type& aLine);

    TPrchFormLow& form_;
    TemplateWorkbook& book_;
    const TemplateProgress& progress_;
    const purchase_header_record_type& h_;
    std::optional<TaxCodes> codes_;
    const deduction_record_type* current_ = nullptr;  // the tax code record read last
    int R = 0, W = 0;
    // Sums over the non-empty lines: amount, gross weight, net weight and quantity. S stays
    // unrounded here; rounding happens when a field is printed.
    double S = 0, GB = 0, GN = 0, Q = 0;
    PrintParty vendor_, payer_;
    std::map<std::pair<int, int>, bool> vatAmountCells_;  // cells that held the VAT amount placeholder
    const purchase_detail_record_type* line_ = nullptr;
    // The index in the form's list with empty lines counted, so lines at 0 and 2 print as numbers
    // 1 and 3.
    int linePosition_ = 0;
    // Keyed by the address of the line record; an empty value remembers that the search found no
    // card.
    std::map<const void*, std::optional<product_header_record_type>> cards_;
};

void PurchaseFill::run()
{
    // Must come first, as it selects the sheet and sets the R and W that the filler is built with.
    prepare();
    // R goes by reference: the VAT rows grow it below the row being read.
    TemplateFiller filler(book_, purchaseTemplateTags(), R, W, TemplateFiller::Cells::TextsAndResults, progress_);
    // The VAT amount cells are noted now because the header pass replaces their placeholders,
    // after which vatRows could no longer tell which column held them.
    filler.namesToCodes([this](const TagCell& aCell) {
        if (aCell.text.contains(purchaseTemplateTags().code(kVatAmount)))
            vatAmountCells_[{aCell.row, aCell.col}] = true;
    });
    filler.fillHeader([this](const TagCell& aCell) { fillCell(aCell, true); });
    // The last row that holds a line field is the line row.
    if (const LineBlock block = filler.lineBlock())
        linePass(filler, block.last);
}

void PurchaseFill::prepare()
{
    book_.selectSheet(1);
    R = book_.rowCount();
    W = book_.columnCount();
    for (int32_t i = 0; i < form_.lnList->Count(); ++i) {
        const purchase_detail_record_type& l = form_.lnList->At(i)->Line;
        if (IsEmptyPurchaseLine(l))
            continue;
        const double q = purchaseLineQuantity(l);
        S += q * l.PrchPrice;
        Q += q;
        // A line without a card still counts in the amount and the quantity; only its weights are
        // missing from the totals.
        if (const product_header_record_type* c = card(l)) {
            GB += q * c->Customs.WeightBrutto;
            GN += q * c->Weight;
        }
    }
    // Without the tax code file current_ stays null, and the fields that show amounts without VAT
    // print empty.
    if (TVexaBtrieve* wded = form_.Btr(dbWDED)) {
        codes_.emplace(*wded);
        current_ = codes_->find(h_.Tax.Code);
    }
    vendor_ = ReadPrintParty(form_.Btr(dbCUST), form_.Btr(dbBANK), h_.From.Code, &h_.From.BankCode);
    payer_ = ReadPrintParty(form_.Btr(dbCUST), form_.Btr(dbBANK), h_.SoldTo.Code, &h_.SoldTo.BankCode);
}

void PurchaseFill::fillCell(const TagCell& aCell, bool aHeader)
{
    // Only the winner is computed: a lower placeholder of the cell would be overwritten anyway.
    const int winner = aCell.last();
    if (winner == 0) {
        book_.writeText(aCell.row, aCell.col, QString());
        return;
    }
    if (aHeader && purchaseTemplateTags().isLine(winner))
        return;  // kept for the line rows
    const std::optional<Value> v =
        aHeader ? headerValue(winner, aCell.row, aCell.col) : std::optional<Value>(lineValue(winner));
    // An empty result must not be written: it would wipe the first VAT name that vatRows has just
    // put in this very cell.
    if (v)
        write(aCell.row, aCell.col, *v);
}

void PurchaseFill::write(int aRow, int aCol, const Value& aValue)
{
    switch (aValue.kind) {
    case Value::Number: book_.writeNumber(aRow, aCol, aValue.number); break;
    case Value::Wrapped: book_.writeWrappedText(aRow, aCol, aValue.text); break;
    case Value::Text: book_.writeText(aRow, aCol, aValue.text); break;
    }
}

QString PurchaseFill::words(int64_t aAmount) const
{
    // The purchase's own currency decides the words. Without one the home currency is used, except
    // that a home currency given as "€" leaves the code empty for GetCurrencyWords.
    QString code = h_.Currency.text().trimmed();
    if (code.isEmpty()) {
        const QString home = homeCurrencyCode().trimmed();
        if (home != QStringLiteral("€"))
            code = home;
    }
    QString unit, cent;
    GetCurrencyWords(code, Currencies, unit, cent);
    return PrintWordsLt(unit, cent, aAmount);
}

double PurchaseFill::withoutVat(double aCents) const
{
    // current_ must not be null here, so callers test it first. With a price that includes VAT and
    // formulas giving 21 for 121, the result is 100; in other modes the amount comes back
    // unchanged.
    return taxIncluded(current_->Mode) ? aCents - EvalTaxFormulas(current_->Formulas, aCents) : aCents;
}

const product_header_record_type* PurchaseFill::card(const purchase_detail_record_type& aLine)
{
    // The entry is added before the search, so a line whose card is missing is looked up once and
    // not again for each weight field.
    auto [at, added] = cards_.try_emplace(&aLine);
    if (added)
        if (TVexaBtrieve* cards = form_.Btr(dbPDHD);
            cards && !aLine.ItemProdCode.isEmpty() && findCard(*cards, aLine.ItemCtrlAcct, aLine.ItemProdCode, aLine.ItemStore))
            at->second = rec<product_header_record_type>(*cards);
    // The pointer stays good while more lines are added, since a std::map does not move its
    // elements.
    return at->second ? &*at->second : nullptr;
}

std::optional<Value> PurchaseFill::headerValue(int n, int aRow, int aCol)
{
    // Index 0 is the name, 1 the register code, 2 to 4 the address lines, 5 the phone and anything
    // else the fax. The supplier's placeholders 5 to 11 map to 0 to 6; the payer's 16 to 20 map to
    // 2 to 6, as its name and register code have the separate numbers 15 and 50.
    const auto party = [](const PrintParty& p, int k) -> QString {
        switch (k) {
        case 0: return p.Name;
        case 1: return p.Register;
        case 2: case 3: case 4: return p.Address[k - 2];
        case 5: return p.Phone;
        default: return p.Fax;
        }
    };
    const auto secondAddress = [](const PrintParty& p, int k) {
        return p.Found ? p.Card.Address22[k].text().trimmed() : QString();
    };
    QString serial, no;
    switch (n) {
    case 1: return text(h_.PrchCode.text().trimmed());
    case 2: case 60: return text(IntDate2LongStr4(h_.Date));
    case 3: return text(IntDate2Str4(h_.Date));
    case 4: return text(statusName(h_.Status));
    case 5: case 6: case 7: case 8: case 9: case 10: case 11: return text(party(vendor_, n - 5));
    case 12: return text(h_.From._Account.text());
    case 13: return text(vendor_.BankName);
    case 14: return text(Code2String(h_.From.BankCode));
    case 15: return text(payer_.Name);
    case 16: case 17: case 18: case 19: case 20: return text(party(payer_, n - 14));
    case 21: return text(h_.SoldTo._Account.text());
    case 22: return text(payer_.BankName);
    case 23: return text(Code2String(h_.SoldTo.BankCode));
    case 32: return number(sign() * cents(S));
    case kVatName: vatRows(aRow, aCol); return std::nullopt;
    case kVatAmount: return number(sign() * Money2Float(taxWithCorrection()));
    case 35: return number(sign() * Money2Float(h_.Amount));
    case 36: case 48: return wrapped(words(h_.Amount));
    case 37: return text(PayInText(h_.DueDays));
    case 38: return text(managerName(gnrl::ManagerAt).trimmed());
    case 39: return text(managerName(gnrl::ChiefAccountantAt).trimmed());
    // Only the difference the extra payment makes: if it turns a sum of 1000 into 900, the field
    // shows the equivalent of -100.
    case 40: return number(wholeCents(ApplyExtraPaymentFloat('+', h_.ExtraAmnt, S) - S));
    case 41: return text(ExtraPayment2String(h_.ExtraAmnt));
    case 42: return text(IntDate2Str4(IncIntDate(h_.Date, h_.DueDays, 0, 0)));
    case 43: return number(Money2Float(h_.Amount - taxWithCorrection()));
    case 44: return text(Code2String(h_.SoldTo.Code));
    case 45: return number(Money2Float(h_.AmountPayed));
    case 46: return number(Money2Float(h_.Amount - h_.AmountPayed));
    case 47: return wrapped(words(h_.Amount - h_.AmountPayed));
    case 49: return text(IntDate2LongStr4(h_.Date));
    case 50: return text(payer_.Register);
    // With no tax code record the field is left empty rather than showing a figure that looks free
    // of VAT.
    case 53: return current_ ? number(cents(withoutVat(S))) : text({});
    case 55: return text(NowHHMM());
    case 56: {
        if (!current_)
            return text({});
        const double d = ApplyExtraPaymentFloat('+', h_.ExtraAmnt, S) - S;
        return number(wholeCents(withoutVat(d)));
    }
    case 57: return text(Q == 0 ? QString() : quantityText(Q));
    case 61: return text(IntDate2Str4(h_.Date));
    case 62: return text(vendor_.VatCode);
    case 63: return text(payer_.VatCode);
    case 64: case 65: return text(secondAddress(vendor_, n - 64));
    case 67: case 68: return text(secondAddress(payer_, n - 67));
    case 70: return text(vendor_.Found ? vendor_.Card.Customs.Trans.text() : QString());
    case 71: return text(vendor_.Found ? vendor_.Card.Customs.Delivery.text() : QString());
    case 72: return text(vendor_.Found ? vendor_.Card.Customs.Transp.text() : QString());
    case 76: return text(decimalText(GB));
    case 77: return text(decimalText(GN));
    case 78: case 79:
        // One call splits the document number into both parts, and the placeholder number picks
        // the series or the number.
        SplitDocumentNumber(h_.PrchCode.text(), serial, no);
        return text(n == 78 ? serial : no);
    default: return text({});  // 66, 69, 75: always empty
    }
}

Value PurchaseFill::lineValue(int n)
{
    const purchase_detail_record_type& l = *line_;
    const double q = purchaseLineQuantity(l);
    // Only the two weight fields need the product card, so the other fields cost no search.
    const product_header_record_type* c = (n == 73 || n == 74) ? card(l) : nullptr;
    switch (n) {
    case 24: return text(QString::number(linePosition_ + 1));
    case 25: return text(l.ItemProdCode.text());
    case 26: return text(Code2String(l.ItemStore));
    case 27: case 54: return wrapped(l.ItemName.text());
    case 28: return text(l.ItemMeasure.text());
    case 29: return l.Quantity == 0 ? text({}) : number(sign() * q);
    // A line with zero quantity, such as one that carries only text, prints an empty cell instead
    // of 0.
    case 30: return number(cents(l.PrchPrice));
    case 31: return number(cents(q * l.PrchPrice));
    case 51: return current_ ? number(cents(withoutVat(l.PrchPrice))) : text({});
    case 52: return current_ ? number(cents(withoutVat(q * l.PrchPrice))) : text({});
    case 58: case 59: {
        TVexaBtrieve* lines = form_.Btr(dbPDLN);
        // The date and document of the receipt exist only for a returned purchase, where they come
        // from the receipt that its issue from stock is tied to. In any other status both fields
        // are empty.
        if (h_.Status != 'N' || !lines)
            return text({});
        const std::optional<product_line_record_type> receipt = documentIssueReceipt(
            *lines, {l.ItemCtrlAcct, l.ItemProdCode, l.ItemStore}, h_.Date, dbPCHD, h_.PrchCode);
        if (!receipt || receipt->Doc.Code.isEmpty())
            return text({});
        return text(n == 58 ? IntDate2Str4(receipt->Date) : receipt->Doc.Code.text());
    }
    case 73: return text(decimalText(c ? q * c->Customs.WeightBrutto : 0));
    case 74: return text(decimalText(c ? q * c->Weight : 0));
    default: return text({});
    }
}

void PurchaseFill::vatRows(int aRow, int aCol)
{
    TPurchaseTaxCollection items;
    if (codes_) {
        // Gives one item per tax code. The header's VAT correction belongs to the header's code:
        // it is applied to that code's item, or, when no item has the code, a new item is made
        // from the correction applied to zero.
        collectPurchaseTaxes(items, *form_.lnList, h_.Tax, *codes_);
        if (!IsEmptyExtraPayment(h_.ExtraTax)) {
            if (purchase_tax_class_type* own = items.Find(h_.Tax.Code))
                own->iSAF.Tax.Amnt = ApplyPaySpec('+', h_.ExtraTax, own->iSAF.Tax.Amnt);
            else
                items.Merge(newPurchaseTax(h_.Tax.Code, h_.Tax.Mode, ApplyPaySpec('+', h_.ExtraTax, 0), 0, *codes_));
        }
    }
    const auto nameOf = [this](const code_type& aCode) -> QString {
        if (aCode.isEmpty())
            return {};
        // Besides giving the name this moves current_, which withoutVat reads later; for a code
        // not on file it becomes null.
        current_ = codes_->find(aCode);
        return current_ ? current_->Name.text() : kUnknownVat;
    };
    const int count = items.Count();
    if (count == 0) {
        book_.writeText(aRow, aCol, QString());
        return;
    }
    // One code needs no extra rows. Only the name is written here, and the amount cell is filled
    // through its own placeholder with the whole VAT.
    if (count == 1) {
        const code_type& code = items.At(0)->iSAF.Tax.Code;
        QString t;
        if (!code.isEmpty()) {
            t = nameOf(code);
            // An unknown code on a purchase without VAT prints nothing instead of the label with
            // the blank rate.
            if (!current_ && h_.Tax.Amnt == 0)
                t.clear();
        }
        book_.writeText(aRow, aCol, t);
        return;
    }
    // The VAT amount's column on this row, as the template had it.
    int amountCol = 0;
    for (int c = 1; c <= W; ++c)
        if (vatAmountCells_.count({aRow, c}))
            amountCol = c;
    // The row itself serves the first code, so three codes need two copies. The copies are then
    // emptied except in the name and amount columns, or the other texts of the row would be
    // repeated.
    book_.copyRows(aRow, aRow, count - 1);
    for (int i = 1; i < count; ++i)
        for (int c = 1; c <= W; ++c)
            if (c != aCol && c != amountCol)
                book_.writeText(aRow + i, c, QString());
    // The filler holds R by reference, so this lets it reach the rows that were pushed down.
    R += count - 1;
    for (int i = 0; i < count; ++i) {
        const purchase_tax_class_type& item = *items.At(i);
        book_.writeText(aRow + i, aCol, nameOf(item.iSAF.Tax.Code));
        if (amountCol)
            book_.writeNumber(aRow + i, amountCol, Money2Float(item.iSAF.Tax.Amnt));
    }
    // Moved down with the rows below: the VAT amount cells still to be read.
    std::map<std::pair<int, int>, bool> moved;
    // With three codes on row 20, a noted cell on row 25 is now on row 27, while cells on row 20
    // or above keep their place. Without this a later VAT name cell would look for its amount
    // column on the wrong row.
    for (const auto& [cell, held] : vatAmountCells_)
        moved[{cell.first > aRow ? cell.first + count - 1 : cell.first, cell.second}] = held;
    vatAmountCells_ = std::move(moved);
}

void PurchaseFill::linePass(TemplateFiller& aFiller, int aLineRow)
{
    std::vector<std::pair<int, const purchase_detail_record_type*>> lines;
    for (int32_t i = 0; i < form_.lnList->Count(); ++i)
        if (!IsEmptyPurchaseLine(form_.lnList->At(i)->Line))
            lines.emplace_back(i, &form_.lnList->At(i)->Line);
    // Without a line the row's placeholders would print as they stand: they go.
    aFiller.fillLineBlock({aLineRow, aLineRow}, int(lines.size()), [&](int k, const TagCell& aCell) {
        // fillCell takes no line argument, so the current line is handed to lineValue through
        // these members before each cell.
        linePosition_ = lines[size_t(k)].first;
        line_ = lines[size_t(k)].second;
        fillCell(aCell, false);
    });
}

}  // namespace

void fillPurchaseTemplate(TPrchFormLow& aForm, TemplateWorkbook& aBook, const TemplateProgress& aProgress)
{
    // A new object for each call, so no totals, cached cards or tax code carry over from an
    // earlier print.
    PurchaseFill(aForm, aBook, aProgress).run();
}

}  // namespace vx
