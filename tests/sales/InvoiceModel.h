#pragma once
// The sales tests' company: a RunCompany with the customers register and product cards,
// the tax codes the invoice tables use, sale prices kept at two decimals, and an invoice
// model over the company's files in add mode, with its lines built in memory.
#include "data/Globals.h"
#include "sales/Inv_Low.h"
#include "support/CustomerFiles.h"
#include "support/ProductFiles.h"
#include "support/RunCompany.h"

#include <cstdint>
#include <memory>

namespace vxtest {

// A line of the invoice: price in cents per unit, units with their decimals, and the
// litres that replace them when Density is above 0.
struct InvoiceLineSpec {
    double Price;
    int32_t Units = 1;
    uint8_t Decimal = 0;
    double Density = 0;
    int32_t Litres = 0;
    const char* ProdCode = "";  // a card of account "2010", store "S" when not empty
    uint8_t LitreDecimal = 0;
};

class InvoiceCompany : public RunCompanyTest {
protected:
    InvoiceCompany() : customers(*this), products(*this)
    {
        SalePriceDecimals = 2;
        customers.addTaxCode("PVM21", 'P', {"A0*21%"});
        customers.addTaxCode("PVMT", 'T', {"A0*21/121"});
        customers.addTaxCode("PVM9", 'P', {"A0", "A1*9/100"});
        model.ldMode = ldADD;
    }
    ~InvoiceCompany() override { SalePriceDecimals = savedDecimals_; }

    invoice_detail_record_type& addLine(const InvoiceLineSpec& aSpec)
    {
        invoice_detail_record_type l{};
        l.LineNo = uint16_t(model.lnList.Count() + 1);
        l.Item.Name.setText(QStringLiteral("Prekė"));
        l.Item.Units = aSpec.Units;
        l.Item.Decimal = aSpec.Decimal;
        l.Ltr.Density = aSpec.Density;
        l.Ltr.Qty = aSpec.Litres;
        l.Ltr.Decimal = aSpec.LitreDecimal;
        l.UnitSale.Price = aSpec.Price;
        if (*aSpec.ProdCode) {
            l.Item.CtrlAcct.setRaw("2010");
            l.Item.ProdCode.setRaw(aSpec.ProdCode);
            l.Item.Store.setRaw("S");
        }
        model.lnList.Insert(std::make_unique<invoice_detail_class_type>(l));
        return model.lnList.Line(model.lnList.Count() - 1);
    }
    // The control accounts of the debt cards: "2410" of group 'T' (the buyer owes), "4430" of 'K'.
    void addDebtAccounts()
    {
        addAccount({.Code = "2410", .Group = 'T'});
        addAccount({.Code = "4430", .Group = 'K'});
    }
    // A card of account "2010" and store "S" with its own tax code.
    void addTaxedCard(const char* aProdCode, const char* aTaxCode)
    {
        product_header_record_type p = productCard("2010", aProdCode, "S");
        p.TaxCode.setRaw(aTaxCode);
        insert(dbPDHD, p);
    }
    void recalc()
    {
        model.RecalcDiscount();
        model.RecalcTax();
        model.RecalcTotal();
    }

    CustomerFiles customers;
    ProductFiles products;
    vx::InvoiceModel model{[this](db_type aDb) -> TVexaBtrieve& { return file(aDb); }};

private:
    uint8_t savedDecimals_ = SalePriceDecimals;
};

}  // namespace vxtest
