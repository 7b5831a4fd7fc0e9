#pragma once
// The purchase tests' company: a RunCompany with the customers register (suppliers, banks,
// tax codes with their VAT groups, purchases and their lines, debt cards), and the purchase
// dialog base opened offscreen as the main window's child, through a test descendant that
// offers every operation and records what the base asked of it.
#include "purchases/Prch_Low.h"

#include "data/Prod_Dat.h"
#include "shell/Comps.h"
#include "shell/Messages.h"
#include "support/CustomerFiles.h"
#include "support/ProductFiles.h"
#include "support/RunCompany.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSettings>
#include <QWidget>
#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace vxtest {

class TestPurchaseForm : public TPrchFormLow {
public:
    explicit TestPurchaseForm(QWidget* aOwner) : TPrchFormLow(aOwner, QStringLiteral("TTestPurchaseForm")) {}

    // The chosen card's code, store and name into the row the browser was opened from.
    void LookupFromProductSetLine() override
    {
        const auto& c = *static_cast<const product_header_record_type*>(Btr(dbPDHD)->Data());
        chosen.push_back(c.ProdCode.text());
        if (oldSel.top() >= 0) {
            sgLines->setCells(0, oldSel.top(), c.ProdCode.text());
            sgLines->setCells(1, oldSel.top(), c.Store.text());
            sgLines->setCells(2, oldSel.top(), c.Name.text());
        }
    }
    void GetDataLine(int aCol, int aRow, const QString& aText) override
    {
        edits.push_back({aCol, aRow, aText});
        TPrchFormLow::GetDataLine(aCol, aRow, aText);
    }
    void LinkedGlTrans() override {}
    void LinkedDrCr() override {}
    void LinkedOA() override {}
    void PrintForm(QObject*, const QString&) override {}
    void SelectLine(int) override {}
    bool Offers(TsbName b) const override { return !withheld.count(b); }
    using TPrchFormLow::openSettings;
    using TPrchFormLow::settingsGroup;

    struct Edit {
        int Col, Row;
        QString Text;
    };
    std::vector<Edit> edits;
    std::vector<QString> chosen;
    std::set<TsbName> withheld;
};

class PurchaseFixture : public RunCompanyTest {
protected:
    explicit PurchaseFixture(const CompanySetup& aSetup = {}) : RunCompanyTest(aSetup), customers(*this), products(*this)
    {
        for (db_type db : {dbPCHD, dbPCLN, dbWDED, dbOAHD, dbOALN, dbGLTH, dbDCHD, dbDCLN, dbACCT, dbPDHD})
            file(db);
        customers.addCustomer({.Code = "TIEK", .Register = "123", .TermsCode = "30", .BankCode = "B1",
                               .BankAccount = "LT01"});
        customers.addCustomer({.Code = "SAVAS", .TermsCode = "14"});
        customers.addBank("B1", "Bankas");
    }
    ~PurchaseFixture() override { delete form_; }

    template <class F = TestPurchaseForm>
    F* open()
    {
        delete form_;
        auto* f = new F(&main_);
        form_ = f;
        QCoreApplication::sendPostedEvents(f, WM_AFTERCREATE);
        return f;
    }
    // A purchase and its lines shown as the browse would show it.
    void show(TPrchFormLow* f, int32_t aPosition) { ASSERT_TRUE(f->ShowRecordAt(aPosition)); }

    CustomerFiles customers;
    ProductFiles products;
    QWidget main_;
    QPointer<QWidget> form_;
};

}  // namespace vxtest
