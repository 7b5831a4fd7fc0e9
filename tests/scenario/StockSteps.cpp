// The walk's stock steps: a product card with two receipts at different costs, entered on
// the card's own receipt editor.
#include "scenario/FirstMonth.h"

#include "stock/ProdLine.h"
#include "stock/Prod_Dlg.h"

#include <QListWidget>

namespace scenario {

// The product PREKE of store SAV under 2040, taken FIFO, received twice: 5 at 4,00 on
// 1 December and 5 at 6,00 on 5 December. Reopened, the card shows both lots and 10 units
// worth 50,00.
void FirstMonth::makeProduct()
{
    auto* card = openFromRibbon<TProductForm>(u"Kasdieniai"_s, u"Turtas"_s, u"Atsargos"_s);
    ASSERT_NE(card, nullptr);
    press(card, bbiADD);
    // Stops here if the card did not enter add mode, since the fields typed below belong to a new
    // card.
    ASSERT_EQ(card->ldMode, ldADD) << boxes.texts().join(u'|').toStdString();
    typeInto(card->elCtrlAcct, u"2040"_s);
    typeInto(card->elProdCode, u"PREKE"_s);
    typeInto(card->elStore, u"SAV"_s);
    typeInto(card->elName, u"Preke"_s);
    typeInto(card->eMeasure, u"vnt."_s);
    typeInto(card->elRevenueAcct, u"5000"_s);
    typeInto(card->elExpenseAcct, u"6000"_s);
    choose(card->rgMethod, u"FIFO"_s);

    // The two costs differ so that later steps can tell FIFO from an average: selling 7 units
    // takes 5 × 4,00 + 2 × 6,00 = 32,00, where the average of 5,00 would give 35,00.
    const struct {
        int32_t date;
        const char* doc;
        const char* units;
        const char* cost;
    } receipts[] = {{20261201, "G-1", "5", "4"}, {20261205, "G-2", "5", "6"}};
    for (const auto& r : receipts) {
        SCOPED_TRACE(r.doc);
        // The first lambda opens the receipt editor and the second fills it in while it is up, so
        // everything typed into the editor has to happen inside the second.
        const bool edited = whenModal<TProdLineEditForm>([&] { press(card, bbiUP); },
                                                         [&](TProdLineEditForm* e) {
                                                             typeInto(e->elVendor, u"TIEKEJ"_s);
                                                             typeInto(e->dtDate->GetControl(), IntDate2Str4(r.date));
                                                             typeInto(e->eDoc, QString::fromLatin1(r.doc));
                                                             typeInto(e->niUnits, QString::fromLatin1(r.units));
                                                             typeInto(e->elCost, QString::fromLatin1(r.cost));
                                                             shot(e, u"product-receipt"_s);
                                                             press(e, bbiCOPY);  // "Vykdyti"
                                                             // An editor still visible after the press did not
                                                             // accept the receipt. The failure is recorded
                                                             // without leaving the lambda, so reject() still
                                                             // closes the editor and the walk can go on.
                                                             if (e->isVisible()) {
                                                                 ADD_FAILURE() << boxes.texts().join(u'|').toStdString();
                                                                 e->reject();
                                                             }
                                                         });
        EXPECT_TRUE(edited);
    }
    // Checked before the save: the units of both receipts, 5 + 5, already count on the open card.
    EXPECT_EQ(card->niOnHandUnits->text().trimmed(), u"10"_s);
    shot(card, u"product-card"_s);
    press(card, bbiSAVE);
    EXPECT_EQ(card->ldMode, ldLOOKUP) << boxes.texts().join(u'|').toStdString();
    boxes.clear();
    closeWindow(card);

    QStringList rows;
    // The value is 5 × 4,00 + 5 × 6,00 = 50,00, read from the reopened card.
    checkProduct(u"10"_s, u"50,00"_s, u"product-card-saved"_s, &rows);
    const QString all = rows.join(u'\n');
    EXPECT_TRUE(all.contains(u"G-1"_s) && all.contains(u"G-2"_s)) << all.toStdString();
}

// The card opened, its first card shown.

void FirstMonth::checkProduct(const QString& aUnits, const QString& aValue, const QString& aShot, QStringList* aRows)
{
    auto* card = openFromRibbon<TProductForm>(u"Kasdieniai"_s, u"Turtas"_s, u"Atsargos"_s);
    // A failure here returns from this helper only; the caller runs on, with nothing added to its
    // rows.
    ASSERT_NE(card, nullptr);
    press(card, bbiFIRST);
    // Guards the figures below, which mean something only if the first card is PREKE's.
    EXPECT_EQ(card->elProdCode->text().trimmed(), u"PREKE"_s);
    EXPECT_EQ(card->niOnHandUnits->text().trimmed(), aUnits);
    EXPECT_EQ(card->asOnHand->text().trimmed(), aValue);
    // A null aRows skips the loop; otherwise the lines are appended to what the list already
    // holds.
    for (int i = 0; aRows && i < card->lbLines->count(); ++i)
        *aRows << card->lbLines->item(i)->text();
    shot(card, aShot);
    closeWindow(card);
}

}  // namespace scenario
