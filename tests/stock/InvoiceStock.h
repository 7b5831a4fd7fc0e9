#pragma once
// The invoice-wide stock routines' test company: the stock engine's company with a fake
// invoice form that holds the invoice lines, opens the card, line and tax-code files as
// the invoice form does, keeps its inTransaction through vx::DialogTransaction and records
// what the routines asked of the grid and the recalculations.
#include "StockEngine.h"
#include "data/InvLines.h"
#include "data/Utils.h"
#include "data/lBtrErr.h"
#include "shell/DialogTransaction.h"
#include "shell/Lookup.h"
#include "stock/InvoiceStockForm.h"
#include "stock/StockWarnings.h"
#include "support/BtrieveFault.h"
#include "support/PackedField.h"

#include <QStringList>

#include <map>

namespace vxtest {

class FakeInvoice : public TLookupForm, public vx::InvoiceStockForm {
public:
    FakeInvoice() : TLookupForm(nullptr, QStringLiteral("TestInvoiceStock"), {})
    {
        OpenBtrs({dbPDHD, dbPDLN, dbWDED});
    }

    TInvCollection& InvoiceLines() override { return lnList; }
    TVexaBtrieve* Btr(db_type aDb) const override { return TLookupForm::Btr(aDb); }
    bool InTransaction() const override { return inTransaction; }
    void SelectLine(int32_t aRow) override { Calls << QStringLiteral("select %1").arg(aRow); }
    void SetDataLine(int32_t aRow, invoice_detail_class_type& aLine) override
    {
        Calls << QStringLiteral("show %1: %2").arg(aRow).arg(aLine.Line.Item.Units);
    }
    void SetDataLines() override { Calls << QStringLiteral("show all"); }
    void RecalcDiscount() override { Calls << QStringLiteral("discount"); }
    void RecalcTax() override { Calls << QStringLiteral("tax"); }
    void RecalcTotal() override { Calls << QStringLiteral("total"); }
    vx::StockWarnings& Warnings() override { return warnings; }

    // A line of aUnits of the card at aPrice (cents), with a discount and a tax code to lose.
    void addLine(const product_header_record_type& aCard, int32_t aUnits, double aPrice = 500)
    {
        invoice_detail_record_type l{};
        l.No = 100 + lnList.Count();
        l.InvCode.setRaw("S-1");
        l.LineNo = uint16_t(lnList.Count() + 1);
        l.Item.CtrlAcct = aCard.CtrlAcct;
        l.Item.ProdCode = aCard.ProdCode;
        l.Item.Store = aCard.Store;
        l.Item.Decimal = aCard.Decimal;
        l.Item.Units = aUnits;
        l.UnitSale.Price = aPrice;
        l.UnitSale.Revenue = aPrice * 0.9;
        l.UnitSale.DiscTaken._Type = 1;
        l.UnitSale.DiscTaken.Percent = 0.1f;
        l.UnitSale.DiscAmnt = aPrice * 0.1;
        l.UnitSale.Tax.Code.setRaw("PVM21");
        l.UnitSale.Tax.Mode = 'P';
        l.UnitSale.Tax.Amnt = aPrice * 0.189;
        lnList.Insert(std::make_unique<invoice_detail_class_type>(l));
    }
    invoice_detail_record_type& line(int32_t aRow) { return lnList.Line(aRow); }
    // "units@price unit-cost tax-mode discount" of every line.
    QStringList lineTexts() const
    {
        QStringList out;
        for (const invoice_detail_class_type* l : lnList)
            out << QStringLiteral("%1@%2 %3 %4 %5")
                       .arg(l->Line.Item.Units)
                       .arg(l->Line.UnitSale.Price)
                       .arg(l->Line.Prch.UnitCost)
                       .arg(QLatin1Char(l->Line.UnitSale.Tax.Mode ? l->Line.UnitSale.Tax.Mode : '0'))
                       .arg(l->Line.UnitSale.DiscAmnt);
        return out;
    }

    TInvCollection lnList{10, 10};
    vx::StockWarnings warnings;
    QStringList Calls;
};

class InvoiceStockCompany : public StockEngineCompany {
public:
    // A card of this company's key with another store.
    product_header_record_type addStoreCard(const char* aStore, char aMethod = 'F', uint8_t aDecimal = 0,
                                            const char* aCtrlAcct = "2010")
    {
        return products.addCard(aCtrlAcct, "P1", aStore, aDecimal, aMethod);
    }
    product_header_record_type storedCard(const product_header_record_type& aKey)
    {
        TKeyBuff key{};
        std::memcpy(key, &aKey.CtrlAcct, sizeof aKey.CtrlAcct + sizeof aKey.ProdCode + sizeof aKey.Store);
        int32_t ref = 0;
        product_header_record_type out{};
        pdhd().FindRecord(keys::PDHD::CtrlAcctProdCodeStore, key, ref, &out);
        if (!pdhd().IsamOK)
            throw std::logic_error("no such card");
        return out;
    }
    bool hasCard(const char* aCtrlAcct, const char* aStore)
    {
        product_header_record_type k = productCard(aCtrlAcct, "P1", aStore);
        TKeyBuff key{};
        std::memcpy(key, &k.CtrlAcct, sizeof k.CtrlAcct + sizeof k.ProdCode + sizeof k.Store);
        int32_t ref = 0;
        product_header_record_type out{};
        pdhd().FindRecord(keys::PDHD::CtrlAcctProdCodeStore, key, ref, &out);
        return pdhd().IsamOK;
    }
    // A card's stored lines of these kinds as "kind units@cost layer-date customer descr".
    QStringList linesOfCard(const product_header_record_type& aCard, const char* aKinds)
    {
        QStringList out;
        for (const product_line_record_type& l : products.lines(aCard))
            if (std::strchr(aKinds, l._type))
                out << QStringLiteral("%1 %2@%3 %4 %5 %6")
                           .arg(QLatin1Char(l._type))
                           .arg(l.Units)
                           .arg(l.Cost)
                           .arg(l.flDate)
                           .arg(Code2String(l.CustCode), l.Descr.text());
        return out;
    }

    // aCall on a new invoice that aFill fills, in the invoice's transaction, with the N-th
    // write of each kind failing (N = 1, 2, ... until the call completes): the transaction is
    // aborted after each and the store must be as before. Returns the failures.
    int failEachWrite(std::initializer_list<const char*> aKinds, const std::function<void(FakeInvoice&)>& aFill,
                      const std::function<void(FakeInvoice&)>& aCall)
    {
        const std::string before = dump();
        int failures = 0;
        for (const char* kind : aKinds) {
            for (int n = 1;; ++n) {
                SCOPED_TRACE(std::string(kind) + ' ' + std::to_string(n));
                const QByteArray spec = QByteArray(kind) + ':' + QByteArray::number(n) + ":ioerr";
                FakeInvoice f;
                aFill(f);
                bool failed = false;
                {
                    vx::DialogTransaction tx(f);
                    vxtest::BtrieveFault fault(spec.constData());
                    try {
                        aCall(f);
                    } catch (const EBtrieveException&) {
                        failed = true;
                    }
                }
                EXPECT_EQ(dump(), before);
                if (!failed || n >= 20)
                    break;
                ++failures;
            }
        }
        return failures;
    }
};

}  // namespace vxtest
