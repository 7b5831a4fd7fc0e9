/*
 * Fills a RunCompany's files with a small set of purchases and hands those files to the purchase
 * register under test. addStandard writes suppliers, tax codes and product cards first, then
 * passes each RegisterPurchase to add, which splits it into one header record and numbered detail
 * records joined by the purchase code. files returns pointers into the same company, so what was
 * added before a report runs is what it reads, and january builds the request that most expected
 * reports start from.
 */
#pragma once
// The purchase register's fixture ledger: suppliers with cards (ALFA with a VAT code, BETA
// and GAMA with company codes only, attributes A and B) and one without (NEZIN), the own
// company SAVAS, tax codes of every mode, product cards (PR0 exempt), and purchases of
// January 2024 in every status and stock state, a return, an annulled purchase, one with VAT
// only as a correction, one without VAT and one whose lines stop at an empty line.
#include "data/Cust_Dat.h"
#include "data/Dedu_Dat.h"
#include "data/Prch_Dat.h"
#include "data/Prod_Dat.h"
#include "purchases/Rep_PrchRows.h"
#include "support/CustomerFiles.h"
#include "support/ProductFiles.h"
#include "support/RunCompany.h"

#include <vector>

namespace vxtest {

struct RegisterLine {
    const char* Product;  // "" with "" store: the line that ends the lines
    const char* Store;
    double Cost;          // cents per unit
    int32_t Quantity = 1;
    const char* Acct = "2010";
};

// Amount includes the VAT and is in units, while line costs are in cents: 121 with 21 VAT goes
// with one line of 10000. Nothing checks that they agree.
struct RegisterPurchase {
    const char* Code;
    const char* Supplier;
    int32_t Date;
    char Status;
    char Mode;
    double Amount;  // units
    double Vat;
    const char* TaxCode = "P21";
    double ExtraVat = 0;  // the VAT correction
    // Zero marks a purchase that is not in the ledger: OnlyGl drops PS-003, which has 0, and keeps
    // PS-001, which has 5.
    int32_t TransNo = 1;
    std::vector<RegisterLine> Lines = {};
};

class RegisterLedger {
public:
    explicit RegisterLedger(RunCompany& aCompany) : company_(aCompany), customers_(aCompany), products_(aCompany) {}

    // The tests spell out these rows and their sums, so changing a January purchase here moves
    // every expected total it enters.
    void addStandard()
    {
        customers_.addCustomer({.Code = "ALFA", .Register = "111111", .Proprty = "A", .VatCode = "LT111111111",
                                .Name = "Alfa UAB"});
        customers_.addCustomer({.Code = "BETA", .Register = "222222", .Proprty = "B", .Name = "Beta, UAB"});
        customers_.addCustomer({.Code = "GAMA", .Register = "333333", .Proprty = "B", .Name = "Gama & Co"});
        customers_.addCustomer({.Code = "SAVAS", .VatCode = "LTLT100200300", .Name = "Šilas"});
        customers_.addTaxCode("P21", 'P', {"A0*21%"});
        customers_.addTaxCode("T21", 'T', {"A0*21%"});
        // No standard purchase uses this code; ProductSharesOfOnePurchase takes it for a mode
        // other than 'P' and 'T'.
        customers_.addTaxCode("R21", 'r', {"A0*21%"});
        customers_.addTaxCode("P0", 'P', {"0"});
        card("2010", "PR1", "S1", "P21");
        card("2010", "PR0", "S1", "P0");
        card("2010", "PR2", "S2", "P21");

        add({"PS-001", "ALFA", 20240105, 'G', 'G', 121, 21, "P21", 0, 5, {{"PR1", "S1", 10000}}});
        add({"PS-002", "BETA", 20240110, 'A', 'G', 242, 42, "P21", 0, 6, {{"PR1", "S1", 10000}, {"PR2", "S2", 10000}}});
        add({"PS-003", "NEZIN", 20240112, 'P', 'P', 60.5, 10.5, "P21", 0, 0, {{"PR2", "S2", 5000}}});
        add({"GR-004", "ALFA", 20240115, 'N', 'N', 24.2, 4.2, "P21", 0, 7, {{"PR1", "S1", 2000}}});
        add({"PS-005", "GAMA", 20240118, 'G', 'P', 12.1, 2.1, "P21", 0, 8, {{"PR1", "S1", 1000}}});
        add({"PS-006", "BETA", 20240120, 'K', 'G', 100, 0, "", 0, 9, {{"PR0", "S1", 10000}}});
        add({"PS-007", "GAMA", 20240122, 'G', 'a', 36.3, 6.3, "P21", 0, 10, {{"PR1", "S1", 3000}}});
        // The header VAT is zero and the whole 10.5 is the correction: 50 + 50 + 10.5 = 110.5,
        // with PR0's half exempt.
        add({"PS-008", "ALFA", 20240125, 'G', 'G', 110.5, 0, "P21", 10.5, 11,
             {{"PR1", "S1", 5000}, {"PR0", "S1", 5000}}});
        // The number lies within january's invoice range, so it is the date that keeps this
        // purchase and the next one out.
        add({"PS-009", "ALFA", 20240205, 'G', 'G', 12.1, 2.1, "P21", 0, 12, {{"PR1", "S1", 1000}}});
        add({"PS-010", "BETA", 20231231, 'G', 'G', 12.1, 2.1, "P21", 0, 13, {{"PR1", "S1", 1000}}});
        // PR2 stands after the empty line, so this purchase must show up in neither store S2 nor
        // product PR2.
        add({"PS-011", "GAMA", 20240128, 'G', 'G', 121, 21, "T21", 0, 14,
             {{"PR1", "S1", 10000}, {"", "", 0, 0, ""}, {"PR2", "S2", 5000}}});
    }

    void card(const char* aAcct, const char* aCode, const char* aStore, const char* aTaxCode)
    {
        product_header_record_type c = productCard(aAcct, aCode, aStore);
        c.TaxCode.setRaw(aTaxCode);
        products_.addCard(c);
    }

    int32_t add(const RegisterPurchase& aSpec)
    {
        purchase_header_record_type p{};
        p.PrchCode.setRaw(aSpec.Code);
        p.From.Code.setRaw(aSpec.Supplier);
        p.Date = aSpec.Date;
        p.Status = aSpec.Status;
        p.Mode = aSpec.Mode;
        p.InvType = 'P';
        p.TransNo = aSpec.TransNo;
        p.Amount = RunCompany::money(aSpec.Amount);
        p.Tax.Code.setRaw(aSpec.TaxCode);
        p.Tax.Amnt = RunCompany::money(aSpec.Vat);
        p.ExtraTax._Type = wpAMOUNT;
        p.ExtraTax.Amount = RunCompany::money(aSpec.ExtraVat);
        const int32_t position = company_.insert(dbPCHD, p);
        uint16_t no = 0;
        for (const RegisterLine& l : aSpec.Lines) {
            purchase_detail_record_type d{};
            d.PrchCode.setRaw(aSpec.Code);
            // Numbers start at 1 and follow the order of the spec, so an empty line stays between
            // the lines it separates.
            d.LineNo = ++no;
            d.ItemProdCode.setRaw(l.Product);
            d.ItemStore.setRaw(l.Store);
            d.ItemCtrlAcct.setRaw(l.Acct);
            d.ItemName.setText(QString::fromLatin1(l.Product));
            d.Quantity = l.Quantity;
            d.UnitCost = l.Cost;
            d.PrchPrice = l.Cost;
            company_.insert(dbPCLN, d);
        }
        return position;
    }

    rep_prch::PurchaseRegisterFiles files()
    {
        return {&company_.file(dbPCHD), &company_.file(dbPCLN), &company_.file(dbCUST), &company_.file(dbWDED),
                &company_.file(dbPDHD)};
    }

    // The whole of January 2024 and every range open.
    static rep_prch::PurchaseRegisterRequest january(rep_prch::PrchSort aSort)
    {
        // Both ends of a range are inclusive: GR-004 and PS-011 themselves are listed. A purchase
        // numbered above PS-011 needs a higher ToInvoice.
        rep_prch::PurchaseRegisterRequest r;
        r.FrInvoice = QStringLiteral("GR-004");
        r.ToInvoice = QStringLiteral("PS-011");
        r.FrStore = QStringLiteral("S1");
        r.ToStore = QStringLiteral("S2");
        r.FrCustomer = QStringLiteral("ALFA");
        r.ToCustomer = QStringLiteral("NEZIN");
        r.FrPty = QString();
        r.ToPty = QStringLiteral("B");
        r.FrDate = 20240101;
        r.ToDate = 20240131;
        r.Sort = aSort;
        return r;
    }

    // Held by reference, so the company must outlive the ledger.
    RunCompany& company_;
    CustomerFiles customers_;
    ProductFiles products_;
};

}  // namespace vxtest
