#pragma once
// Stored invoices printed through the dialog with the placeholder values the program
// registers: a header and lines made by the test, the template written by the test, the
// cells of the saved workbook read back in the dump's form.
#include "InvPrintFixture.h"

#include "sales/Inv_FormPrint.h"

namespace vxtest {

// A line of units at a price (cents), its VAT per unit in cents; with a product code the
// line names the card 2010/code/S.
inline invoice_detail_record_type InvoiceValuesLine(const char* aProdCode, int32_t aUnits, double aPrice,
                                             const char* aTaxCode = "", double aTax = 0, double aUnitCost = 0)
{
    invoice_detail_record_type l{};
    if (*aProdCode) {
        l.Item.CtrlAcct.setRaw("2010");
        l.Item.ProdCode.setRaw(aProdCode);
        l.Item.Store.setRaw("S");
    }
    l.Item.Name.setText(QStringLiteral("Prekė ") + QString::fromUtf8(aProdCode));
    l.Item.Units = aUnits;
    l.UnitSale.Price = aPrice;
    l.UnitSale.Revenue = aPrice;
    l.UnitSale.Tax.Code.setRaw(aTaxCode);
    l.UnitSale.Tax.Mode = 'P';
    l.UnitSale.Tax.Amnt = aTax;
    l.Prch.UnitCost = aUnitCost;
    return l;
}

// Stored invoices printed with the values the program prints with.
class InvoiceValues : public vxtest::InvoicePrint {
protected:
    InvoiceValues()
    {
        customers.addTaxCode("PVM9", 'P', {"A0*9%"});
        customers.addTaxCode("PVM5", 'P', {"A0*5%"});
    }

    static invoice_header_record_type header(const char* aCode, char aStatus = invsISSUED)
    {
        invoice_header_record_type h{};
        h.InvCode.setRaw(aCode);
        h.Date = 20240310;
        h.Status = aStatus;
        h.Mode = invmNONE;
        h.InvType = invtVAT;
        h.Payee.Code.setRaw("PIRK");
        h.Customer.Code.setRaw("SAVAS");
        return h;
    }
    TInvcPrtForm* showing(const invoice_header_record_type& aHeader, std::vector<invoice_detail_record_type> aLines = {})
    {
        uint16_t no = 0;
        for (invoice_detail_record_type& l : aLines) {
            l.InvCode = aHeader.InvCode;
            l.LineNo = no++;
            insert(dbINLN, l);
        }
        const int32_t at = insert(dbINVC, aHeader);
        TInvcPrtForm* f = open<TInvcPrtForm>();
        f->values = std::make_unique<vx::InvoicePrintValues>();
        EXPECT_TRUE(f->ShowRecordAt(at));
        return f;
    }

    QString print(TInvcPrtForm* aForm, const std::vector<vxtest::TemplateCellSpec>& aCells)
    {
        return printWorkbook(aForm, vxtest::writeInvoiceTemplate(templatePath("forma.xlsx"), aCells));
    }
    static QString cell(const QString& aFile, int aRow, int aCol) { return dumpCell(aFile, aRow, aCol); }
};

}  // namespace vxtest
