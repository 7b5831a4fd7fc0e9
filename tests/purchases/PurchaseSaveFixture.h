#pragma once
// The purchase save tests' company: the purchase fixture with tax codes, the buyer's own
// store SAVAS (also a customer, as a move's source), product cards without a control
// account so that stored purchase lines reach them, a recorder answering every box, and the
// purchase dialog opened through a descendant that records which registration the save
// asked for instead of opening its form.
#include "purchases/Prch_Dlg.h"

#include "data/Gnrl_Dat.h"
#include "data/Prod_Dat.h"
#include "purchases/PurchaseFixture.h"
#include "stock/CardLines.h"
#include "support/MessageBoxRecorder.h"

#include <QButtonGroup>
#include <QAbstractButton>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace vxtest {

class RecordingPurchaseForm : public TPrchForm {
public:
    using TPrchForm::TPrchForm;
    void LinkedGlTrans() override { linked.push_back("journal"); }
    void LinkedDrCr() override { linked.push_back("debt"); }
    void LinkedOA() override { linked.push_back("person"); }
    std::vector<std::string> linked;
};

class PurchaseSaveFixture : public PurchaseFixture {
protected:
    static constexpr int kPromptBitsAt = 63;
    static constexpr uint8_t kNoFollowUps = 4 | 16 | 32;  // neither the debt nor the journal asked

    void SetUp() override
    {
        customers.addTaxCode("PVM", 'P', {"A0*21%"}, "PVM1");
        changeSettings("DEFAULT PURCHASE", [](QByteArray& r) { std::memcpy(r.data() + 18, "SAVAS\0\0\0\0\0", 10); });
        setPromptBits(kNoFollowUps);
    }
    void setPromptBits(uint8_t aBits)
    {
        changeSettings("DEFAULT PURCHASE", [aBits](QByteArray& r) { r[kPromptBitsAt] = char(aBits); });
    }
    product_header_record_type card(const char* aCode, const char* aStore = "S1", char aMethod = 'F',
                                    uint8_t aDecimal = 0)
    {
        return products.addCard("", aCode, aStore, aDecimal, aMethod);
    }
    // The stored card of a code in a store; a default card when there is none.
    product_header_record_type cardOf(const char* aCode, const char* aStore = "S1")
    {
        product_header_record_type probe = productCard("", aCode, aStore);
        TVexaBtrieve& f = file(dbPDHD);
        if (!vx::findCard(f, probe.CtrlAcct, probe.ProdCode, probe.Store))
            return {};
        return *static_cast<product_header_record_type*>(f.Data());
    }
    std::vector<product_line_record_type> linesOf(const char* aCode, const char* aStore = "S1")
    {
        return products.lines(productCard("", aCode, aStore));
    }
    purchase_header_record_type stored(int32_t aAt)
    {
        TVexaBtrieve& f = file(dbPCHD);
        f.GetDirect(aAt);
        return *static_cast<purchase_header_record_type*>(f.Data());
    }
    std::vector<purchase_detail_record_type> storedLines()
    {
        std::vector<purchase_detail_record_type> out;
        for (const QByteArray& r : records(dbPCLN)) {
            purchase_detail_record_type l{};
            std::memcpy(&l, r.constData(), std::min<std::size_t>(sizeof l, std::size_t(r.size())));
            out.push_back(l);
        }
        std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.LineNo < b.LineNo; });
        return out;
    }
    // Every record of the files a save or delete may write, as one image.
    std::vector<QByteArray> store()
    {
        std::vector<QByteArray> all;
        for (db_type db : {dbPCHD, dbPCLN, dbPDHD, dbPDLN, dbDCLN, dbGLTH, dbCUST})
            for (QByteArray& r : records(db))
                all.push_back(r);
        return all;
    }
    // A purchase P1 of supplier TIEK on 10 March with these lines, shown in the dialog.
    int32_t addPurchaseOf(std::initializer_list<PurchaseLineSpec> aLines, char aStatus = 'P', char aMode = 'P',
                          char aKind = 'P', const char* aCode = "P1", int32_t aDate = 20240310)
    {
        for (const PurchaseLineSpec& l : aLines)
            customers.addPurchaseLine(l);
        return customers.addPurchase({.Code = aCode, .Supplier = "TIEK", .Date = aDate, .Status = aStatus,
                                      .Mode = aMode, .InvType = aKind, .RcptDate = aDate, .Buyer = "SAVAS"});
    }
    RecordingPurchaseForm* showing(int32_t aAt)
    {
        auto* f = open<RecordingPurchaseForm>();
        f->resize(1000, 700);
        f->show();
        EXPECT_TRUE(f->ShowRecordAt(aAt));
        return f;
    }
    static void status(TPrchForm* f, char aStatus)
    {
        static const char kLetters[] = "PGANK";
        f->rgStatus->button(int(std::strchr(kLetters, aStatus) - kLetters))->setChecked(true);
    }
    static void type(TPrchForm* f, int aCol, int aRow, const QString& aText)
    {
        f->sgLines->setCurrentCell(aRow, aCol);
        f->sgLines->setCells(aCol, aRow, aText);
    }
    // Edits the purchase shown to aStatus and saves it with these answers; true when saved.
    bool save(TPrchForm* f, char aStatus, std::initializer_list<int> aAnswers = {})
    {
        if (f->ldMode == ldLOOKUP)
            f->EditStart();
        EXPECT_EQ(f->ldMode, ldEDIT);
        status(f, aStatus);
        f->ChangesPending = true;
        boxes.clear();
        for (int a : aAnswers)
            boxes.queueAnswer(a);
        f->EditSave();
        const bool saved = f->ldMode == ldLOOKUP;
        if (!saved)
            lastRefusal = boxes.texts().join(u'|');
        return saved;
    }

    MessageBoxRecorder boxes;
    QString lastRefusal;  // the boxes of the last save that did not save
};

}  // namespace vxtest
