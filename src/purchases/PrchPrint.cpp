#include "purchases/PrchPrint.h"

#include "data/DUtils.h"
#include "data/Dedu_Dat.h"
#include "data/Globals.h"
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
#include "sales/Inv_FormText.h"
#include "stock/CardLines.h"
#include "stock/CardReceipts.h"

#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace vx {

namespace {

constexpr int kReturnSignAt = 64;                   // "DEFAULT PURCHASE": 'T' prints a return negative
constexpr int kManagerAt = 18, kAccountantAt = 82;  // "DEFAULT MANAGER"
constexpr int kManagerNameLength = 63;
constexpr int kVatName = 33, kVatAmount = 34;
const QString kUnknownVat = QStringLiteral("PVM(            %)");

// What a placeholder gives its cell.
struct Value {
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
    return QString::number(x, 'g', 12).replace(u'.', u',');
}

// A quantity total written like a line quantity: decimal comma, no trailing zeros.
QString quantityText(double x)
{
    QString t = QString::number(x, 'f', 6);
    while (t.endsWith(u'0'))
        t.chop(1);
    if (t.endsWith(u'.'))
        t.chop(1);
    return t.replace(u'.', u',');
}

QString managerName(int aAt) { return Kbl2String(countedTextAt(DefaultManager, aAt, kManagerNameLength)).trimmed(); }

QString statusName(char aStatus)
{
    switch (aStatus) {
    case 'G': return QStringLiteral("Gauta");
    case 'A': return QStringLiteral("Apmokėta");
    case 'N': return QStringLiteral("Grąžinta");
    case 'K': return QStringLiteral("Įkelta");
    default: return QStringLiteral("Paruošta");
    }
}

class PurchaseFill {
public:
    PurchaseFill(TPrchFormLow& aForm, TemplateWorkbook& aBook, const PrintProgress& aProgress)
        : form_(aForm), book_(aBook), progress_(aProgress), h_(aForm.CurPcHd())
    {
    }

    void run();

private:
    // Steps 2 to 6: the extent, the totals, the header tax code, old names, the parties.
    void prepare();
    // aVisit on every cell of rows 1..R and columns 1..W, counted on the progress bar.
    void eachCell(const std::function<void(int, int)>& aVisit);
    void namesToNumbers();
    void headerPass();
    int lineRow() const;
    void linePass(int aLineRow);
    // A cell holding "@" gets the value of the last of aFields (in their order) that it
    // holds; none empties it. In the header pass a line field keeps the cell for the lines.
    template <class Fields>
    void fillCell(int aRow, int aCol, const Fields& aFields, bool aHighestWins);
    void write(int aRow, int aCol, const Value& aValue);

    std::optional<Value> headerValue(int n, int aRow, int aCol);
    Value lineValue(int n);
    void vatRows(int aRow, int aCol);

    bool negative() const { return h_.Status == 'N' && DefaultPurchase.size() > kReturnSignAt && DefaultPurchase[kReturnSignAt] == 'T'; }
    double sign() const { return negative() ? -1 : 1; }
    double cents(double aCents) const { return RoundFloatMoney(purchasePriceDecimals(), aCents); }
    double wholeCents(double aCents) const { return RoundFloatMoney(2, aCents); }
    int64_t taxWithCorrection() const { return ApplyPaySpec('+', h_.ExtraTax, h_.Tax.Amnt); }
    QString words(int64_t aAmount) const;
    // aValue less the VAT the current tax code's formulas give for it when its mode is 'T'.
    double withoutVat(double aCents) const;
    const product_header_record_type* card(const purchase_detail_record_type& aLine);

    TPrchFormLow& form_;
    TemplateWorkbook& book_;
    const PrintProgress& progress_;
    const purchase_header_record_type& h_;
    std::optional<TaxCodes> codes_;
    const deduction_record_type* current_ = nullptr;  // the tax code record read last
    int R = 0, W = 0;
    double S = 0, GB = 0, GN = 0, Q = 0;
    PrintParty vendor_, payer_;
    std::map<std::pair<int, int>, bool> vatAmountCells_;  // cells that held the VAT amount placeholder
    const purchase_detail_record_type* line_ = nullptr;
    int linePosition_ = 0;
    std::map<const void*, std::optional<product_header_record_type>> cards_;
};

void PurchaseFill::run()
{
    prepare();
    namesToNumbers();
    headerPass();
    const int row = lineRow();
    if (row > 0)
        linePass(row);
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
        if (const product_header_record_type* c = card(l)) {
            GB += q * c->Customs.WeightBrutto;
            GN += q * c->Weight;
        }
    }
    if (TVexaBtrieve* wded = form_.Btr(dbWDED)) {
        codes_.emplace(*wded);
        current_ = codes_->find(h_.Tax.Code);
    }
    vendor_ = ReadPrintParty(form_.Btr(dbCUST), form_.Btr(dbBANK), h_.From.Code, &h_.From.BankCode);
    payer_ = ReadPrintParty(form_.Btr(dbCUST), form_.Btr(dbBANK), h_.SoldTo.Code, &h_.SoldTo.BankCode);
}

void PurchaseFill::eachCell(const std::function<void(int, int)>& aVisit)
{
    // R goes by reference: the VAT rows grow it below the row being read.
    eachTemplateCell(R, W, progress_, aVisit);
}

void PurchaseFill::namesToNumbers()
{
    eachCell([this](int r, int c) {
        const TemplateCell cell = book_.cell(r, c);
        if (cell.kind != TemplateCell::Text || !cell.text.contains(u'@'))
            return;
        for (int n = 1; n <= kPurchaseFieldCount; ++n)
            if (cell.text == u'@' + QString::fromLatin1(PurchaseTemplateCodes[size_t(n - 1)])) {
                book_.writeText(r, c, TemplateFieldName(n));
                break;
            }
        if (book_.cellText(r, c).contains(TemplateFieldName(kVatAmount)))
            vatAmountCells_[{r, c}] = true;
    });
}

void PurchaseFill::headerPass()
{
    static const std::vector<int> all = [] {
        std::vector<int> v;
        for (int n = 1; n <= kPurchaseFieldCount; ++n)
            v.push_back(n);
        return v;
    }();
    eachCell([this](int r, int c) { fillCell(r, c, all, true); });
}

template <class Fields>
void PurchaseFill::fillCell(int aRow, int aCol, const Fields& aFields, bool aHighestWins)
{
    const TemplateCell cell = book_.cell(aRow, aCol);
    if (cell.kind != TemplateCell::Text || !cell.text.contains(u'@'))
        return;
    // Only the winner is computed: a lower placeholder of the cell would be overwritten anyway.
    int winner = 0;
    for (const int n : aFields)
        if (cell.text.contains(TemplateFieldName(n)))
            winner = n;
    if (winner == 0) {
        book_.writeText(aRow, aCol, QString());
        return;
    }
    if (aHighestWins && IsPurchaseLineField(winner))
        return;  // kept for the line rows
    const std::optional<Value> v = aHighestWins ? headerValue(winner, aRow, aCol) : std::optional<Value>(lineValue(winner));
    if (v)
        write(aRow, aCol, *v);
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
    return taxIncluded(current_->Mode) ? aCents - EvalTaxFormulas(current_->Formulas, aCents) : aCents;
}

const product_header_record_type* PurchaseFill::card(const purchase_detail_record_type& aLine)
{
    auto [at, added] = cards_.try_emplace(&aLine);
    if (added)
        if (TVexaBtrieve* cards = form_.Btr(dbPDHD);
            cards && !aLine.ItemProdCode.isEmpty() && findCard(*cards, aLine.ItemCtrlAcct, aLine.ItemProdCode, aLine.ItemStore))
            at->second = rec<product_header_record_type>(*cards);
    return at->second ? &*at->second : nullptr;
}

std::optional<Value> PurchaseFill::headerValue(int n, int aRow, int aCol)
{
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
    case 3: return text(IntDate2Str(h_.Date));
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
    case 38: return text(managerName(kManagerAt));
    case 39: return text(managerName(kAccountantAt));
    case 40: return number(wholeCents(ApplyExtraPaymentFloat('+', h_.ExtraAmnt, S) - S));
    case 41: return text(ExtraPayment2String(h_.ExtraAmnt));
    case 42: return text(IntDate2Str(IncIntDate(h_.Date, h_.DueDays, 0, 0)));
    case 43: return number(Money2Float(h_.Amount - taxWithCorrection()));
    case 44: return text(Code2String(h_.SoldTo.Code));
    case 45: return number(Money2Float(h_.AmountPayed));
    case 46: return number(Money2Float(h_.Amount - h_.AmountPayed));
    case 47: return wrapped(words(h_.Amount - h_.AmountPayed));
    case 49: return text(IntDate2LongStr(h_.Date));
    case 50: return text(payer_.Register);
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
        SplitDocumentNumber(h_.PrchCode.text(), serial, no);
        return text(n == 78 ? serial : no);
    default: return text({});  // 66, 69, 75: always empty
    }
}

Value PurchaseFill::lineValue(int n)
{
    const purchase_detail_record_type& l = *line_;
    const double q = purchaseLineQuantity(l);
    const product_header_record_type* c = (n == 73 || n == 74) ? card(l) : nullptr;
    switch (n) {
    case 24: return text(QString::number(linePosition_ + 1));
    case 25: return text(l.ItemProdCode.text());
    case 26: return text(Code2String(l.ItemStore));
    case 27: case 54: return wrapped(l.ItemName.text());
    case 28: return text(l.ItemMeasure.text());
    case 29: return l.Quantity == 0 ? text({}) : number(sign() * q);
    case 30: return number(cents(l.PrchPrice));
    case 31: return number(cents(q * l.PrchPrice));
    case 51: return current_ ? number(cents(withoutVat(l.PrchPrice))) : text({});
    case 52: return current_ ? number(cents(withoutVat(q * l.PrchPrice))) : text({});
    case 58: case 59: {
        TVexaBtrieve* lines = form_.Btr(dbPDLN);
        if (h_.Status != 'N' || !lines)
            return text({});
        const std::optional<product_line_record_type> receipt = documentIssueReceipt(
            *lines, {l.ItemCtrlAcct, l.ItemProdCode, l.ItemStore}, h_.Date, dbPCHD, h_.PrchCode);
        if (!receipt || receipt->Doc.Code.isEmpty())
            return text({});
        return text(n == 58 ? IntDate2Str(receipt->Date) : receipt->Doc.Code.text());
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
        current_ = codes_->find(aCode);
        return current_ ? current_->Name.text() : kUnknownVat;
    };
    const int count = items.Count();
    if (count == 0) {
        book_.writeText(aRow, aCol, QString());
        return;
    }
    if (count == 1) {
        const code_type& code = items.At(0)->iSAF.Tax.Code;
        QString t;
        if (!code.isEmpty()) {
            t = nameOf(code);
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
    book_.copyRows(aRow, aRow, count - 1);
    for (int i = 1; i < count; ++i)
        for (int c = 1; c <= W; ++c)
            if (c != aCol && c != amountCol)
                book_.writeText(aRow + i, c, QString());
    R += count - 1;
    for (int i = 0; i < count; ++i) {
        const purchase_tax_class_type& item = *items.At(i);
        book_.writeText(aRow + i, aCol, nameOf(item.iSAF.Tax.Code));
        if (amountCol)
            book_.writeNumber(aRow + i, amountCol, Money2Float(item.iSAF.Tax.Amnt));
    }
    // Moved down with the rows below: the VAT amount cells still to be read.
    std::map<std::pair<int, int>, bool> moved;
    for (const auto& [cell, held] : vatAmountCells_)
        moved[{cell.first > aRow ? cell.first + count - 1 : cell.first, cell.second}] = held;
    vatAmountCells_ = std::move(moved);
}

int PurchaseFill::lineRow() const
{
    for (int r = R; r >= 1; --r)
        for (int c = 1; c <= W; ++c) {
            const QString t = book_.cellText(r, c);
            if (!t.contains(u'@'))
                continue;
            for (const int n : PurchaseLineFields)
                if (t.contains(TemplateFieldName(n)))
                    return r;
        }
    return 0;
}

void PurchaseFill::linePass(int aLineRow)
{
    std::vector<std::pair<int, const purchase_detail_record_type*>> lines;
    for (int32_t i = 0; i < form_.lnList->Count(); ++i)
        if (!IsEmptyPurchaseLine(form_.lnList->At(i)->Line))
            lines.emplace_back(i, &form_.lnList->At(i)->Line);
    if (lines.size() > 1)
        book_.copyRows(aLineRow, aLineRow, int(lines.size()) - 1);
    if (lines.empty()) {
        // Without a line the row's placeholders would print as they stand.
        for (int c = 1; c <= W; ++c)
            if (book_.cellText(aLineRow, c).contains(u'@'))
                book_.writeText(aLineRow, c, QString());
        return;
    }
    for (size_t k = 0; k < lines.size(); ++k) {
        linePosition_ = lines[k].first;
        line_ = lines[k].second;
        for (int c = 1; c <= W; ++c)
            fillCell(aLineRow + int(k), c, PurchaseLineFields, false);
    }
}

}  // namespace

void eachTemplateCell(const int& aRows, int aCols, const PrintProgress& aProgress,
                      const std::function<void(int, int)>& aVisit)
{
    if (aProgress.start)
        aProgress.start(aRows * aCols);
    int done = 0;
    for (int r = 1; r <= aRows; ++r)
        for (int c = 1; c <= aCols; ++c) {
            if (aProgress.step)
                aProgress.step(++done);
            aVisit(r, c);
        }
}

void fillPurchaseTemplate(TPrchFormLow& aForm, TemplateWorkbook& aBook, const PrintProgress& aProgress)
{
    PurchaseFill(aForm, aBook, aProgress).run();
}

}  // namespace vx
