#pragma once
// Sales invoices for the stock report tests: a header with its status and stock state and
// its lines of a card, stored in the company's INVC and INLN.
#include "data/Inv_Dat.h"
#include "data/Prod_Dat.h"
#include "support/RunCompany.h"

#include <cstdint>

namespace vxtest {

struct IssueInvoiceLine {
    int32_t Units;
    double Revenue;           // per unit, cents
    double Price = 0;         // per unit, cents; 0 takes the revenue
    double Tax = 0;           // per unit, cents
    char TaxMode = 'P';
    double UnitCost = 0;
    double Density = 0;       // litres: 0 none
};

inline void addIssueInvoice(RunCompany& aCompany, const char* aCode, char aStatus, char aMode, int32_t aDate = 0)
{
    invoice_header_record_type h{};
    h.InvCode.setRaw(aCode);
    h.Status = aStatus;
    h.Mode = aMode;
    h.Date = aDate;
    aCompany.insert(dbINVC, h);
}

inline void addIssueInvoiceLine(RunCompany& aCompany, const char* aCode, uint16_t aLineNo,
                                const product_header_record_type& aCard, const IssueInvoiceLine& aLine)
{
    invoice_detail_record_type l{};
    l.InvCode.setRaw(aCode);
    l.LineNo = aLineNo;
    l.Item.CtrlAcct = aCard.CtrlAcct;
    l.Item.ProdCode = aCard.ProdCode;
    l.Item.Store = aCard.Store;
    l.Item.Decimal = aCard.Decimal;
    l.Item.Units = aLine.Units;
    l.UnitSale.Price = aLine.Price != 0 ? aLine.Price : aLine.Revenue;
    l.UnitSale.Tax.Amnt = aLine.Tax;
    l.UnitSale.Tax.Mode = aLine.TaxMode;
    l.UnitSale.Revenue = aLine.Revenue;
    l.Prch.UnitCost = aLine.UnitCost;
    if (aLine.Density > 0) {
        l.Ltr.Density = aLine.Density;
        l.Ltr.Qty = aLine.Units * 4;
    }
    aCompany.insert(dbINLN, l);
}

}  // namespace vxtest
