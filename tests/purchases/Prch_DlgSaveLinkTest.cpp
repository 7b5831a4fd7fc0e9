// The purchase save's follow-up questions reaching the registrations themselves: a received
// purchase answered Yes to the journal question opens its proposal, and the entry saved
// there becomes the purchase's link; a new company's purchase answered Yes to the debt
// question puts its line on the supplier's card, and a stored "Atskirai" asks nothing and
// says on the status line why no card takes the debt.
#include "purchases/PrchLinkFixture.h"

#include "debts/DrCr_Dlg.h"
#include "data/Gnrl_Dat.h"
#include "ledger/TGL_Dlg.h"
#include "shell/MessageHook.h"
#include "support/MessageBoxRecorder.h"
#include "support/WhenWaiting.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QToolButton>

namespace {

using vxtest::units;

class PrchSaveLinks : public vxtest::PrchLinkFixture {
protected:
    // The debt mode as a new company has it: no record of its own, the built-in default.
    void forgetDebtMode()
    {
        TVexaBtrieve& gnrl = file(dbGNRL);
        for (bool ok = gnrl.StepFirstRecord(); ok; ok = gnrl.StepNextRecord())
            if (QByteArray(static_cast<const char*>(gnrl.Data())).startsWith("DEFAULT CR MODE")) {
                gnrl.DeleteRecord();
                break;
            }
        LoadGnrlSettings();
    }
    // PS-1 of TIEK, prepared, received in the dialog, its save's answers queued: the stock
    // Yes, the debt aDebt, the journal No.
    TPrchForm* receiving(int aDebt)
    {
        purchase_header_record_type h = prchHeader(units(121), "P21", units(21));
        h.Status = 'P';
        h.Mode = 'P';
        h.RcptDate = h.Date;
        h.SoldTo.Code.setRaw("SAVAS");
        TPrchForm* f = showPurchase(storePurchase(h, {{"P1", 1, 10000, "P21", units(21), units(100)}}));
        f->resize(900, 600);
        f->show();
        f->Button(bbiEDIT)->click();
        f->rgStatus->button(1)->click();  // "Gauta"
        for (int answer : {int(vx::mrYes), aDebt, int(vx::mrNo)})  // stock, debt, journal
            boxes.queueAnswer(answer);
        return f;
    }

    vxtest::MessageBoxRecorder boxes;
};

TEST_F(PrchSaveLinks, RegressANewCompanysPurchaseDebtReachesTheSuppliersCard)
{
    forgetDebtMode();
    TPrchForm* f = receiving(vx::mrYes);
    QString shownDebit;
    bool waited = false;
    QTimer* poll = vxtest::whenWaiting<TDrCrForm>(main_, *f, [&](TDrCrForm& card) {
        waited = true;
        shownDebit = card.ts1_elDebit->text();
        card.Button(bbiSAVE)->click();  // the line page's Save, which saves the card with it
    });
    f->Button(bbiSAVE)->click();
    if (!waited)
        delete poll;
    EXPECT_EQ(f->ldMode, ldLOOKUP) << qPrintable(boxes.texts().join(u'|'));
    ASSERT_TRUE(waited) << "\"Taip\" opened no card: " << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(shownDebit, QStringLiteral("121,00"));
    EXPECT_NE(storedPurchase(f->ldDataRef).DebtLinkNo, 0);

    // The supplier's card opened by itself shows the purchase's line and the debt.
    auto* card = new TDrCrForm(&main_);
    card->ShowBuilt();
    ASSERT_TRUE(card->ShowRecordAt(supplierCard));
    ASSERT_EQ(card->lbLines->count(), 1);
    const QString row = card->lbLines->item(0)->text();
    EXPECT_TRUE(row.contains(QStringLiteral("PS-1")) && row.contains(QStringLiteral("121,00"))) << qPrintable(row);
    EXPECT_EQ(card->elBalance->text().trimmed(), QStringLiteral("121,00"));
    delete card;
}

TEST_F(PrchSaveLinks, AStoredSeparateDebtModeAsksNothingAndSaysWhy)
{
    changeSettings("DEFAULT CR MODE", [](QByteArray& r) { r[vx::gnrl::DrCrModeAt] = char(vx::gnrl::DrCrSeparately); });
    TPrchForm* f = receiving(vx::mrNo);  // the journal's No then answers in the debt's place
    f->Button(bbiSAVE)->click();
    EXPECT_EQ(f->ldMode, ldLOOKUP) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_FALSE(boxes.texts().join(u'|').contains(QStringLiteral("įrašą skolų"))) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(vxtest::newestForm<TDrCrForm>(main_), nullptr);
    EXPECT_EQ(f->Note(), QStringLiteral("Pirkimo skola neužregistruota: skolų nuostata „Debetai/Kreditai“ yra "
                                        "„Atskirai“, o tada pirkimai skolų kortelėse neregistruojami (Paruošimas → "
                                        "Įmonės nuostatos → Skolos)."));
    EXPECT_TRUE(f->StatusBar1->isVisible());
    EXPECT_EQ(storedPurchase(f->ldDataRef).DebtPending, 0) << "no registration is left pending that none can make";
    EXPECT_TRUE(customers.all<drcr_line_record_type>(dbDCLN).empty());
}

TEST_F(PrchSaveLinks, TheJournalQuestionOpensTheProposalAndKeepsTheSavedEntry)
{
    purchase_header_record_type h = prchHeader(units(121), "P21", units(21));
    h.Status = 'P';
    h.Mode = 'P';
    h.RcptDate = h.Date;
    h.SoldTo.Code.setRaw("SAVAS");
    const int32_t at = storePurchase(h, {{"P1", 1, 10000, "P21", units(21), units(100)}});
    TPrchForm* f = showPurchase(at);
    f->EditStart();
    f->rgStatus->button(1)->setChecked(true);  // "Gauta"
    f->ChangesPending = true;
    for (int answer : {vx::mrYes, vx::mrNo, vx::mrYes})  // stock, debt, journal
        boxes.queueAnswer(answer);
    bool opened = false;
    vxtest::whenWaiting<TGLForm>(main_, *f, [&opened](TGLForm& g) {
        opened = true;
        EXPECT_EQ(g.ldMode, ldADD);
        g.Button(bbiSAVE)->click();
    });
    f->EditSave();
    EXPECT_EQ(f->ldMode, ldLOOKUP);
    EXPECT_TRUE(opened);
    // The test company names no purchase accounts, so the proposal also says which to fill.
    ASSERT_EQ(boxes.texts().size(), 4);
    EXPECT_EQ(boxes.texts().mid(0, 3), (QStringList{"Ar užregistruoti atsargas ?",
                                                    "Ar atlikti įrašą skolų \"TIEK\" įmonei kortelėje?",
                                                    "Ar atlikti susietą įrašą Operacijų registravimo žurnale?"}));
    EXPECT_TRUE(boxes.texts().last().startsWith(QStringLiteral("Nežinoma, kurias sąskaitas ar žurnalą naudoti"))) << qPrintable(boxes.texts().last());
    const purchase_header_record_type saved = storedPurchase(at);
    EXPECT_EQ(saved.Mode, 'G');
    EXPECT_NE(saved.TransNo, 0) << "the entry saved from the save's question is the purchase's link";
}

}  // namespace
