#pragma once
// The values of the invoice template's placeholders as the invoice dialog prints them:
// the run totals and the three party blocks read once per run, header values from the
// invoice header, line values from the line being printed, the VAT rows, the acquisition
// of the goods and the kit costs from the stock lines. Reads the dialog's open files;
// writes nothing. UI thread only.
#include "data/Cust_Dat.h"
#include "data/Inv_Dat.h"
#include "data/Prod_Dat.h"
#include "ledger/PrintParty.h"
#include "sales/Inv_FormValues.h"

#include <QString>
#include <optional>

namespace vx {

// One party of the invoice as its customer card gives it.
using InvoicePartyBlock = PrintParty;

// An amount text with an optional currency code in front ("USD 12.50"), in home money
// (x 10000) at aDate. Errors 106 (a bad amount) and 1107 (no rate).
std::int64_t CurrencyAmount2Home(TInvcPrtForm& aForm, const QString& aText, std::int32_t aDate);

class InvoicePrintValues : public InvoiceTemplateValues {
public:
    void StartRun(TInvcPrtForm& aForm) override;
    void HeaderValue(TInvcPrtForm& aForm, int n) override;
    void LineValue(TInvcPrtForm& aForm, int n) override;

    // Run totals in cents over the non-empty lines: line sum, discount, included VAT,
    // weight and gross weight; quantity and cost over all lines; sale value at card prices.
    double S = 0, D = 0, VT = 0, W = 0, B = 0, Q = 0, CostTotal = 0, SaleTotal = 0;
    InvoicePartyBlock Seller, Buyer, Transporter;

private:
    bool headerText(TInvcPrtForm& aForm, int n);
    bool headerAmount(TInvcPrtForm& aForm, int n);
    bool headerWords(TInvcPrtForm& aForm, int n);
    bool lineText(TInvcPrtForm& aForm, int n);
    bool lineAmount(TInvcPrtForm& aForm, int n);
    void vatRows(TInvcPrtForm& aForm);
    // The card of the line being printed, read once per line.
    const product_header_record_type* lineCard(TInvcPrtForm& aForm);
    std::optional<double> kitCost(TInvcPrtForm& aForm);
    QString lineAcquisition(TInvcPrtForm& aForm, int n);
    QString productNotes(TInvcPrtForm& aForm);
    std::int64_t exchangeTotal(TInvcPrtForm& aForm);
    std::int64_t payeeDebt(TInvcPrtForm& aForm);

    const void* cardOf_ = nullptr;
    std::optional<product_header_record_type> card_;
};

}  // namespace vx
