#pragma once
// The purchase registrations' company: the standard ledger with stock (2010), VAT (2441) and
// reverse-charge VAT (4492) accounts and the cards' counter account 90, a 21 % tax code on 2441 and a non-payable one of group
// PVM25 on 2441/4492, products P1 and P2 (with revenue and expense accounts) on 2010 in store S, the supplier TIEK with its payable card
// on 4430, and the purchase settings (journal BENDR, services on 6110). Purchases are made
// in memory or stored as the dialog would show them.
#include "data/Dedu_Dat.h"
#include "data/DrCr_Dat.h"
#include "data/Gnrl_Dat.h"
#include "purchases/Prch_Dlg.h"
#include "purchases/PurchaseFixture.h"
#include "support/ProductFiles.h"

#include <cstring>
#include <vector>

namespace vxtest {

struct PrchLinkLine {
    const char* ProdCode;  // "" a service line without a card
    int32_t Quantity;
    double UnitCost;       // cents; also the price
    const char* TaxCode = "P21";
    int64_t Vat = 0;       // money
    int64_t Taxable = 0;
};

class PrchLinkFixture : public PurchaseFixture {
protected:
    explicit PrchLinkFixture(const CompanySetup& aSetup = {}) : PurchaseFixture(aSetup)
    {
        addStandardLedger();
        addAccount({.Code = "2010", .Group = 'T'});
        addAccount({.Code = "2441", .Group = 'T'});
        addAccount({.Code = "4492", .Group = 'l'});
        file(dbCUST);
        putPurchaseCode(32, "BENDR");
        putPurchaseCode(83, "6110");
        // Debts kept on one card per party ("Kartu"), so that purchases reach the cards.
        changeSettings("DEFAULT CR MODE", [](QByteArray& r) { r[18] = 0; });
        customers.addTaxCode("P21", 'P', {"A0*21%"});
        customers.addTaxCode("NP21", 'P', {"A0*21%"}, "PVM25");
        putTaxAccounts("P21", "2441", "");
        putTaxAccounts("NP21", "2441", "4492");
        insert(dbPDHD, productCard("2010", "P1", "S"));
        product_header_record_type p2 = productCard("2010", "P2", "S");
        p2.RevenueAcct.setRaw("5000");
        p2.ExpenseAcct.setRaw("6000");
        insert(dbPDHD, p2);
        supplierCard = customers.addCard('C', "4430", "TIEK", "90");
    }

    void putPurchaseCode(int aAt, const char* aCode) { putCode("DEFAULT PURCHASE", aAt, aCode); }
    void putCode(const char* aRecord, int aAt, const char* aCode)
    {
        changeSettings(aRecord, [aAt, aCode](QByteArray& r) {
            code_type c{};
            c.setRaw(aCode);
            std::memcpy(r.data() + aAt, c.Chars, sizeof c.Chars);
        });
    }
    void putTaxAccounts(const char* aCode, const char* aDebit, const char* aCredit)
    {
        TVexaBtrieve& f = file(dbWDED);
        for (bool ok = f.StepFirstRecord(); ok; ok = f.StepNextRecord()) {
            auto& d = *static_cast<deduction_record_type*>(f.Data());
            if (d.Code.raw() == QByteArray(aCode)) {
                d.DebitAccount.setRaw(aDebit);
                d.Account.setRaw(aCredit);
                f.UpdateRecord();
                return;
            }
        }
    }

    // A received purchase PS-1 of TIEK on 10 June 2024 of aAmount (money).
    static purchase_header_record_type prchHeader(int64_t aAmount, const char* aTaxCode = "P21", int64_t aVat = 0)
    {
        purchase_header_record_type h{};
        h.PrchCode.setRaw("PS-1");
        h.From.Code.setRaw("TIEK");
        h.Date = 20240610;
        h.Status = 'G';
        h.Mode = 'G';
        h.InvType = 'P';
        h.Amount = aAmount;
        h.Tax.Code.setRaw(aTaxCode);
        h.Tax.Mode = 'P';
        h.Tax.Amnt = aVat;
        return h;
    }
    static purchase_detail_record_type prchLine(const PrchLinkLine& aLine)
    {
        purchase_detail_record_type l{};
        l.PrchCode.setRaw("PS-1");
        l.ItemProdCode.setRaw(aLine.ProdCode);
        if (aLine.ProdCode[0]) {
            l.ItemStore.setRaw("S");
            l.ItemCtrlAcct.setRaw("2010");
        }
        l.Quantity = aLine.Quantity;
        l.PrchPrice = aLine.UnitCost;
        l.UnitCost = aLine.UnitCost;
        l.iSAF.Tax.Code.setRaw(aLine.TaxCode);
        l.iSAF.Tax.Mode = aLine.TaxCode[0] ? 'P' : 0;
        l.iSAF.Tax.Amnt = aLine.Vat;
        l.iSAF.TaxableAmnt = aLine.Taxable;
        return l;
    }
    static void fillLines(TPrchCollection& aList, const std::vector<PrchLinkLine>& aLines)
    {
        uint16_t no = 0;
        for (const PrchLinkLine& l : aLines) {
            purchase_detail_record_type r = prchLine(l);
            r.LineNo = ++no;
            static_cast<void>(aList.Insert(std::make_unique<purchase_detail_class_type>(r)));
        }
    }
    // The purchase and its lines stored; returns its position.
    int32_t storePurchase(const purchase_header_record_type& aHeader, const std::vector<PrchLinkLine>& aLines)
    {
        const int32_t at = insert(dbPCHD, aHeader);
        uint16_t no = 0;
        for (const PrchLinkLine& l : aLines) {
            purchase_detail_record_type r = prchLine(l);
            r.PrchCode = aHeader.PrchCode;
            r.LineNo = ++no;
            insert(dbPCLN, r);
        }
        return at;
    }
    purchase_header_record_type storedPurchase(int32_t aAt)
    {
        file(dbPCHD).GetDirect(aAt);
        return *static_cast<const purchase_header_record_type*>(file(dbPCHD).Data());
    }
    // The purchase dialog on the stored purchase at aAt, browsing.
    TPrchForm* showPurchase(int32_t aAt)
    {
        TPrchForm* f = open<TPrchForm>();
        if (!f->ShowRecordAt(aAt))
            ADD_FAILURE() << "no purchase at " << aAt;
        return f;
    }

    int32_t supplierCard = 0;
};

}  // namespace vxtest
