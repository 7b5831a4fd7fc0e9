// The VAT rows of the invoice template: one row per VAT rate of the lines, in the order the
// rates first appear, each with its tax code's name, the VAT summed over its lines and, in a
// column holding the total without VAT, the taxable value of those lines.
#include "sales/Inv_FormPrint.h"

#include "data/FixedPoint.h"
#include "data/InvLines.h"
#include "data/Money.h"
#include "ledger/TaxCodes.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "sales/Inv_Form.h"
#include "sales/Inv_FormFields.h"

#include <cstring>
#include <vector>

namespace vx {

namespace {

constexpr int kTaxName = 33, kTax = 34, kWithoutTax = 43;
const QString kUnknownRate = QStringLiteral("PVM(            %)");

struct VatRate {
    code_type Code;
    char Mode;
    double Amount;  // cents
    double Base;    // cents: the lines' value after discount, without VAT
};

std::vector<VatRate> vatRates(const TInvCollection& aLines)
{
    std::vector<VatRate> rates;
    for (int32_t i = 0; i < aLines.Count(); ++i) {
        const invoice_detail_record_type& l = aLines.Line(i);
        const auto& tax = l.UnitSale.Tax;
        if (tax.Code.isEmpty())
            continue;
        auto slot = std::find_if(rates.begin(), rates.end(), [&](const VatRate& s) {
            return std::memcmp(s.Code.Chars, tax.Code.Chars, sizeof s.Code.Chars) == 0;
        });
        if (slot == rates.end())
            slot = rates.insert(rates.end(), {tax.Code, tax.Mode, 0, 0});
        const double q = Fixed2Float(l.Item.Decimal, l.Item.Units);
        const auto& sale = l.UnitSale;
        slot->Amount += q * tax.Amnt;
        // A price with the VAT in it ('T') holds the line's VAT, which is no part of its value.
        slot->Base += q * (sale.Price - sale.DiscAmnt - (tax.Mode == 'T' ? tax.Amnt : 0));
    }
    return rates;
}

}  // namespace

void InvoicePrintValues::vatRows(TInvcPrtForm& aForm)
{
    const std::vector<VatRate> rates = vatRates(aForm.lnList);
    TVexaBtrieve* wded = aForm.Btr(dbWDED);
    std::optional<TaxCodes> codes;
    if (wded)
        codes.emplace(*wded);
    const auto name = [&](const VatRate& s) -> std::optional<QString> {
        if (const deduction_record_type* c = codes ? codes->find(s.Code) : nullptr)
            return c->Name.text().trimmed();
        return std::nullopt;
    };
    if (rates.size() < 2) {
        if (!rates.empty())
            aForm.tmpStr = name(rates[0]).value_or(aForm.CurInvc().Tax.Amnt != 0 ? kUnknownRate : QString());
        return;
    }
    TemplateWorkbook& xls = *aForm.Xls;
    const int r = aForm.Row;
    aForm.InsertTemplateRow(r);
    const QString nameCode = InvoiceFieldCode(kTaxName), taxCode = InvoiceFieldCode(kTax),
                  baseCode = InvoiceFieldCode(kWithoutTax);
    int nameCol = 0, amountCol = 0, baseCol = 0;
    for (int c = 1; c <= aForm.C; ++c) {
        const QString text = xls.cellText(r + 1, c);
        if (text.contains(nameCode))
            nameCol = c;
        else if (text.contains(taxCode))
            amountCol = c;
        else if (text.contains(baseCode))
            baseCol = c;
        else if (!text.isEmpty())
            xls.writeText(r + 1, c, QString());
    }
    // Every rate has its row; the added rows follow each other below row r.
    for (size_t k = 3; k <= rates.size(); ++k)
        aForm.InsertTemplateRow(r + int(k) - 2);
    for (size_t k = 0; k < rates.size(); ++k) {
        const int row = r + int(k);
        if (nameCol)
            xls.writeText(row, nameCol, name(rates[k]).value_or(kUnknownRate));
        if (amountCol)
            xls.writeNumber(row, amountCol, RoundFloatMoney(2, rates[k].Amount));
        if (baseCol)
            xls.writeNumber(row, baseCol, RoundFloatMoney(2, rates[k].Base));
    }
    aForm.cellWritten = true;
}

}  // namespace vx
