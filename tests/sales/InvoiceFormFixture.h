#pragma once
// The invoice dialog's tests: a RunCompany with customers, tax codes, product cards and
// stored invoices with their lines, and the dialog opened offscreen as a child of a main
// window stand-in, its start message run.
#include "sales/Inv_Dlg.h"

#include "data/DocStatus.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/Inv_Dat.h"
#include "shell/Comps.h"
#include "shell/Messages.h"
#include "support/CustomerFiles.h"
#include "support/ProductFiles.h"
#include "support/RunCompany.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

namespace vxtest {

struct InvoiceSpec {
    const char* Code;
    const char* Buyer = "PIRK";
    int32_t Date = 20240310;
    char Status = invsPREPARED;
    char Mode = invmNONE;
    int64_t Amount = 0;
    const char* Transporter = "";
};

// A stored line: the card of account "2010", store "S" when ProdCode is set.
struct InvoiceLineRow {
    const char* ProdCode;
    int32_t Units;
    double Price;         // cents per unit
    double UnitCost = 0;  // cents per unit
    const char* Name = "Prekė";
    const char* Store = "S";
};

class InvoiceForm : public RunCompanyTest {
protected:
    explicit InvoiceForm(const CompanySetup& aSetup = {}) : RunCompanyTest(aSetup), customers(*this), products(*this)
    {
        savedDecimals_ = SalePriceDecimals;
        SalePriceDecimals = 2;
        for (db_type db : {dbINVC, dbINLN, dbWDED, dbGLTH, dbDCHD, dbDCLN, dbACCT, dbPDHD, dbPDLN, dbMSG, dbPCHD})
            file(db);
        customers.addCustomer({.Code = "PIRK", .Register = "300"});
        customers.addCustomer({.Code = "SAVAS"});
        customers.addTaxCode("PVM21", 'P', {"A0*21%"});
        putOwnCompany("SAVAS");
    }
    ~InvoiceForm() override
    {
        delete form_;
        SalePriceDecimals = savedDecimals_;
    }

    int32_t addInvoice(const InvoiceSpec& aSpec, const std::vector<InvoiceLineRow>& aLines = {})
    {
        invoice_header_record_type h{};
        h.InvCode.setRaw(aSpec.Code);
        h.Date = aSpec.Date;
        h.Status = aSpec.Status;
        h.Mode = aSpec.Mode;
        h.InvType = invtVAT;
        h.Payee.Code.setRaw(aSpec.Buyer);
        h.Customer.Code.setRaw("SAVAS");
        h.Amount = aSpec.Amount;
        std::memcpy(h.AddCodes, aSpec.Transporter, std::strlen(aSpec.Transporter));
        uint16_t no = 0;
        for (const InvoiceLineRow& r : aLines) {
            invoice_detail_record_type l{};
            l.InvCode = h.InvCode;
            l.LineNo = no++;
            if (*r.ProdCode) {
                l.Item.CtrlAcct.setRaw("2010");
                l.Item.ProdCode.setRaw(r.ProdCode);
                l.Item.Store.setRaw(r.Store);
                l.decFlag = 1;
            }
            l.Item.Name.setText(QString::fromUtf8(r.Name));
            l.Item.Units = r.Units;
            l.UnitSale.Price = r.Price;
            l.UnitSale.Revenue = r.Price;
            l.Prch.UnitCost = r.UnitCost;
            insert(dbINLN, l);
        }
        return insert(dbINVC, h);
    }

    template <class F = TInvcForm>
    F* open()
    {
        delete form_;
        auto* f = new F(&main_);
        form_ = f;
        QCoreApplication::sendPostedEvents(f, WM_AFTERCREATE);
        return f;
    }
    // An invoice shown as the browse shows it.
    TInvcForm* showing(int32_t aPosition)
    {
        TInvcForm* f = open();
        EXPECT_TRUE(f->ShowRecordAt(aPosition));
        return f;
    }
    // A new invoice of the buyer PIRK in a shown dialog.
    TInvcForm* adding()
    {
        TInvcForm* f = open();
        f->resize(1000, 700);
        f->show();
        f->AddStart();
        EXPECT_EQ(f->ldMode, ldADD);
        f->elPayeeCode->setText(QStringLiteral("PIRK"));
        f->elCustomerCode->setText(QStringLiteral("SAVAS"));
        return f;
    }
    // The typed cell as the grid hands it over.
    static void type(TInvcForm* f, int aCol, int aRow, const QString& aText)
    {
        f->sgLines->setCurrentCell(aRow, aCol);
        f->sgLines->setCells(aCol, aRow, aText);
    }
    static void cancel(TInvcFormLow* f)
    {
        f->ChangesPending = false;
        f->EditCancel();
    }
    static bool enabled(TLookupForm* f, TsbName b) { return f->Button(b) && f->Button(b)->isEnabled(); }
    void setInvoiceByte(int aAt, uint8_t aValue)
    {
        changeSettings("DEFAULT INVOICE", [aAt, aValue](QByteArray& r) {
            if (r.size() <= aAt)
                r.resize(aAt + 1, '\0');
            r[aAt] = char(aValue);
        });
    }

    CustomerFiles customers;
    ProductFiles products;
    QWidget main_;
    QPointer<QWidget> form_;

private:
    uint8_t savedDecimals_ = 2;
};

}  // namespace vxtest
