// The purchase save's follow-up questions reaching the registrations themselves: a received
// purchase answered Yes to the journal question opens its proposal, and the entry saved
// there becomes the purchase's link.
#include "purchases/PrchLinkFixture.h"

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
    vxtest::MessageBoxRecorder boxes;
};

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
