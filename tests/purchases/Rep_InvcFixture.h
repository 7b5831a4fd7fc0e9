/*
 * Builds a small sales ledger in a test company, so that tests of the register know each amount in
 * advance. addStandard writes the customers, accounts, journal entries and product cards, then
 * passes each SalesInvoice with its SalesLine items to add, which turns them into one header
 * record and its detail records. The entries come before the invoices because an invoice header
 * stores the number of its entry. files() and january() then supply the inputs of a register run:
 * the company's files and a request whose ranges fit this ledger. The tests' expected values rest
 * on these figures, so a changed price, date or code has to be followed there.
 */
#pragma once
// The sales register's fixture ledger: buyers ALFA (VAT code, attribute A), BETA and GAMA
// (company codes, attribute B), NEZIN without a card; revenue accounts 5000 and 5010 in
// journal entries of journals PARD and KITA; product cards in stores S1 and S2 (PR9 never
// sold); and invoices of January 2024: issued, paid, without VAT, returned, annulled, a
// waybill, a line in litres, VAT included in the price and a VAT correction, one of
// February. ALFA's debt card has SF-001 paid in January, BETA's SF-002 paid in February.
#include "data/Cust_Dat.h"
#include "data/Inv_Dat.h"
#include "data/Prod_Dat.h"
#include "purchases/Rep_InvcRows.h"
#include "support/CustomerFiles.h"
#include "support/ProductFiles.h"
#include "support/RunCompany.h"

#include <cstring>
#include <vector>

namespace vxtest {

// Specs are filled by position, so a new field belongs at the end. Acct, Product and Store
// together should match a product card: PR2 is carried under 2020 and therefore names it, while
// the others use the default 2010. TaxMode 'T' marks a price that includes VAT.
struct SalesLine {
    const char* Product;
    const char* Store;
    double Price;  // cents per unit
    double Vat;    // cents per unit
    int32_t Units = 1;
    double Cost = 0;
    const char* Acct = "2010";
    char TaxMode = 'P';
    double Density = 0;  // above 0: litres
    int32_t Litres = 0;  // thousandths
};

// The defaults describe an ordinary invoice with VAT and no journal entry. InvType 'n' is the one
// without VAT (SF-003) and 'V' the waybill (VT-006); Mode 'n' is the annulled one (SF-005).
struct SalesInvoice {
    const char* Code;
    const char* Buyer;
    int32_t Date;
    char Status;
    char InvType = 'P';
    char Mode = 'G';
    int32_t TransNo = 0;
    double ExtraVat = 0;  // the VAT correction, units
    std::vector<SalesLine> Lines = {};
    const char* Transporter = "";  // the first additional code
};

class SalesLedger {
public:
    explicit SalesLedger(RunCompany& aCompany) : company_(aCompany), customers_(aCompany), products_(aCompany) {}

    void addStandard()
    {
        customers_.addCustomer({.Code = "ALFA", .Register = "111111", .Proprty = "A", .VatCode = "LT111111111",
                                .Name = "Alfa UAB"});
        customers_.addCustomer({.Code = "BETA", .Register = "222222", .Proprty = "B", .Name = "Beta, UAB"});
        customers_.addCustomer({.Code = "GAMA", .Register = "333333", .Proprty = "B", .Name = "Gama & Co"});
        // The tests use this card as the own company, and its Register is the code expected in the
        // e-form file. It is not a buyer, but its attribute Z ends the attribute range.
        customers_.addCustomer({.Code = "SAVAS", .Register = "100200300", .Proprty = "Z", .Name = "Šilas"});
        customers_.addTaxCode("T21", 'T', {"A0*21%"});
        company_.addAccount({.Code = "5000", .Group = 'P', .Name = "Pardavimai"});
        company_.addAccount({.Code = "5010", .Group = 'P', .Name = "Paslaugos"});
        company_.addAccount({.Code = "2410", .Group = 'T', .Name = "Pirkėjai"});
        // Each entry agrees with its invoice. SF-001 sells 2 x 50.00 = 100 net with 21 VAT, so the
        // buyer owes 121; SF-002 has 120 net and 25.20 VAT, 145.20 in all. The return has the
        // sides swapped: 50 against revenue and 60.50 off the buyer's debt.
        const int32_t e1 = company_.addTransaction("PARD", 20240105, {{"2410", 121, 0}, {"5000", 0, 100}});
        const int32_t e2 = company_.addTransaction("PARD", 20240105, {{"2410", 145.2, 0}, {"5010", 0, 120}});
        const int32_t e3 = company_.addTransaction("KITA", 20240112, {{"5000", 50, 0}, {"2410", 0, 60.5}});
        products_.addCard(productCard("2010", "PR1", "S1"));
        products_.addCard(productCard("2020", "PR2", "S2"));
        products_.addCard(productCard("2010", "PR3", "S1"));
        products_.addCard(productCard("2010", "PR9", "S2"));

        add({"SF-001", "ALFA", 20240105, 'I', 'P', 'G', e1, 0, {{"PR1", "S1", 5000, 1050, 2, 3000}}, "VEZEJAS"});
        add({"SF-002", "BETA", 20240105, 'A', 'P', 'G', e2, 0,
             {{"PR1", "S1", 10000, 2100, 1, 6000}, {"PR2", "S2", 2000, 420, 1, 0, "2020"}}});
        add({"SF-003", "NEZIN", 20240110, 'I', 'n', 'G', 0, 0, {{"PR2", "S2", 1000, 0, 3, 500, "2020"}}});
        add({"GR-004", "ALFA", 20240112, 'G', 'P', 'G', e3, 0, {{"PR1", "S1", 5000, 1050, 1, 3000}}});
        add({"SF-005", "BETA", 20240115, 'I', 'P', 'n', 0, 0, {{"PR1", "S1", 5000, 1050, 1, 3000}}});
        // Two lines of the same product and store, with 1 and 2 units, give one invoice with a
        // repeated product.
        add({"VT-006", "ALFA", 20240115, 'I', 'V', 'G', 0, 0,
             {{"PR1", "S1", 1000, 210, 1, 600}, {"PR1", "S1", 1000, 210, 2, 600}}});
        // 1500 thousandths are 1.5 litres, at a density of 0.8.
        add({"SF-007", "GAMA", 20240120, 'I', 'P', 'G', 0, 0,
             {{"PR3", "S1", 1000, 210, 1, 700, "2010", 'P', 0.8, 1500}}});
        // The price of 121.00 already contains 21.00 of VAT, so the net is 100.00; the correction
        // of 0.05 is kept apart from the lines' VAT.
        add({"SF-008", "GAMA", 20240125, 'I', 'P', 'G', 0, 0.05, {{"PR1", "S1", 12100, 2100, 1, 0, "2010", 'T'}}});
        add({"SF-009", "BETA", 20240201, 'I', 'P', 'G', 0, 0, {{"PR1", "S1", 1000, 210, 1, 600}}});

        // The dates fall on both sides of the month's end: ALFA's 121 is settled on 31 January
        // itself, while BETA's 145.20 is still owed then and is cleared on 5 February.
        customers_.addCard('C', "2410", "ALFA");
        customers_.addLine('C', "2410", "ALFA", 1, 20240105, units(121), 0, {.DocKind = dbINVC, .Doc = "SF-001"});
        customers_.addLine('C', "2410", "ALFA", 2, 20240131, 0, units(121), {});
        customers_.addCard('C', "2410", "BETA");
        customers_.addLine('C', "2410", "BETA", 1, 20240105, RunCompany::money(145.2), 0,
                           {.DocKind = dbINVC, .Doc = "SF-002"});
        customers_.addLine('C', "2410", "BETA", 2, 20240205, 0, RunCompany::money(145.2), {});
    }

    // Writes the header and then the lines, linked by the invoice code, and returns the header's
    // position from the insert. An invoice without lines is allowed and gets a header with zero
    // VAT.
    int32_t add(const SalesInvoice& aSpec)
    {
        invoice_header_record_type h{};
        h.InvCode.setRaw(aSpec.Code);
        h.Payee.Code.setRaw(aSpec.Buyer);
        h.Customer.Code.setRaw(aSpec.Buyer);
        h.Date = aSpec.Date;
        h.Status = aSpec.Status;
        h.InvType = aSpec.InvType;
        h.Mode = aSpec.Mode;
        h.TransNo = aSpec.TransNo;
        h.ExtraTax._Type = wpAMOUNT;
        h.ExtraTax.Amount = RunCompany::money(aSpec.ExtraVat);
        // The terminator is not copied: the record was zeroed above, so the bytes after the code
        // are already zero. The code has to fit into AddCodes.
        std::memcpy(h.AddCodes, aSpec.Transporter, std::strlen(aSpec.Transporter));
        // Line VAT is in cents per unit, the header's in money: SF-001 gives 1050 * 2 / 100 = 21.
        // The sum has to be complete before the header is inserted.
        for (const SalesLine& l : aSpec.Lines)
            h.Tax.Amnt += RunCompany::money(l.Vat * l.Units / 100);
        const int32_t position = company_.insert(dbINVC, h);
        uint16_t no = 0;
        for (const SalesLine& l : aSpec.Lines) {
            invoice_detail_record_type d{};
            d.InvCode.setRaw(aSpec.Code);
            // Line numbers start at 1 in the order of the spec.
            d.LineNo = ++no;
            d.Item.ProdCode.setRaw(l.Product);
            d.Item.Store.setRaw(l.Store);
            d.Item.CtrlAcct.setRaw(l.Acct);
            d.Item.Name.setText(QString::fromLatin1(l.Product));
            d.Item.Units = l.Units;
            d.Ltr.Density = l.Density;
            d.Ltr.Qty = l.Litres;
            // Three decimals match the thousandths in Litres, so a quantity of 1500 reads as 1.5.
            d.Ltr.Decimal = 3;
            d.UnitSale.Price = l.Price;
            d.UnitSale.Tax.Amnt = l.Vat;
            d.UnitSale.Tax.Mode = l.TaxMode;
            d.Prch.UnitCost = l.Cost;
            company_.insert(dbINLN, d);
        }
        return position;
    }

    rep_invc::SalesRegisterFiles files()
    {
        // The list is filled by position, so its order must follow the fields of
        // SalesRegisterFiles. The pointers refer to the company's own files and are valid no
        // longer than the company.
        return {&company_.file(dbINVC), &company_.file(dbINLN), &company_.file(dbCUST), &company_.file(dbWDED),
                &company_.file(dbPDHD), &company_.file(dbACCT), &company_.file(dbGLTH), &company_.file(dbGLTD),
                &company_.file(dbDCHD), &company_.file(dbDCLN)};
    }

    // January 2024 with every range open and the dialog's defaults for aSort.
    static rep_invc::SalesRegisterRequest january(rep_invc::InvcSort aSort)
    {
        rep_invc::SalesRegisterRequest r;
        // The ends are written out, not looked up, so an invoice, store or buyer added to
        // addStandard outside them would be left out until they are widened. Fields not set here
        // keep the request's own initial values.
        r.FrInvoice = QStringLiteral("GR-004");
        r.ToInvoice = QStringLiteral("VT-006");
        r.FrStore = QStringLiteral("S1");
        r.ToStore = QStringLiteral("S2");
        r.FrCustomer = QStringLiteral("ALFA");
        r.ToCustomer = QStringLiteral("NEZIN");
        r.FrPty = QStringLiteral("A");
        r.ToPty = QStringLiteral("Z");
        r.FrDate = 20240101;
        r.ToDate = 20240131;
        r.Sort = aSort;
        return r;
    }

    // Held by reference: the company belongs to the test and has to outlive the ledger.
    RunCompany& company_;
    CustomerFiles customers_;
    ProductFiles products_;
};

}  // namespace vxtest
