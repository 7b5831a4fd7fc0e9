// The product card's manual line actions driven through a scripted line editor: issues made
// line by line from the layers first in or last in, the shortage, reservation, cost and
// order refusals shown in information boxes, the partial edit without the order check, the
// deletion of a receipt under issued units and of a linked line, the editor's own refusals,
// and the card's save of the lines made.
#include "stock/Prod_Dlg.h"

#include "ProductCardForm.h"

#include "data/Inv_Dat.h"
#include "data/MyErrors.h"
#include "stock/ProdLine.h"
#include "stock/Prod_Det.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

using vxtest::d1;
using vxtest::d2;
using vxtest::d3;
using vxtest::d4;

// The bit handed to setProductFlag. With it on, a receipt dated before an issue of an ordered card
// is accepted instead of refused, which the receipt test shows for day 2.
constexpr uint8_t kMethodChange = 0x02;

// Each test stores a card and its lines through products, opens it with edit, queues what the line
// editor will do and only then calls the form's line action, because the editor runs inside that
// call. A step is queued with enter or as a lambda on script. Refusals are read back through
// infoTexts, and boxes must be cleared between actions or the texts of an earlier one are compared
// too.
class ProductCardLines : public vxtest::ProductCardFormTest {
protected:
    // Receipts of 10 at 2.00 on day 1 and 10 at 3.00 on day 2, and what the test adds.
    product_header_record_type addLayeredCard(char aMethod, const std::vector<vxtest::StockMove>& aMore = {})
    {
        // The 0 is the card's count of decimals, so units are whole here. Costs are in cents: 200
        // stands for 2.00.
        const product_header_record_type c = products.addCard("2010", "P1", "S1", 0, aMethod);
        products.addLines(c, {{'+', d1, 10, 200}, {'+', d2, 10, 300}});
        // The extra lines go in after both receipts, so an issue passed here already has layers to
        // come from.
        products.addLines(c, aMore);
        return c;
    }
    // The part of an issue line that shows which layer it used up. The default comparison lets a
    // whole sequence of issues be checked at once, order included.
    struct Issued {
        int32_t Units;
        double Cost;
        int32_t LayerDate;
        bool operator==(const Issued&) const = default;
    };
    static std::vector<Issued> issues(const TProductForm* f, int32_t aDate)
    {
        // The form's own list is read, not the file, so unsaved lines count. They keep the list's
        // order, and the expected values must be written in that order.
        std::vector<Issued> out;
        for (const product_line_class_type* l : *f->lnList)
            if (vx::isIssueLine(l->Line) && l->Line.Date == aDate)
                out.push_back({l->Line.Units, l->Line.Cost, l->Line.flDate});
        return out;
    }
    static QString date(int32_t aDate) { return IntDate2Str4(aDate); }
    QString order(const char* aMethod, int32_t aDate)
    {
        // The expected text is built by the program's own exception class, so these tests fix the
        // message number, the date of the blocking issue and the method's name, not the wording.
        return EVexadorException(1128, date(aDate), QString::fromLatin1(aMethod)).message();
    }
};

// Fifteen units never fit one layer of 10, so a single entry must split into two lines. First in
// takes 10 at 2.00 and 5 at 3.00; last in takes 10 at 3.00 and 5 at 2.00.
TEST_F(ProductCardLines, AnIssueTakesTheLayersFirstInOrLastInAndIsSavedWithTheCard)
{
    // Stored before the issue is made, so that the typed number SF-1 can be found among the sales
    // invoices and the line's document can point to that file.
    invoice_header_record_type inv{};
    inv.InvCode.setRaw("SF-1");
    insert(dbINVC, inv);
    struct Case {
        char Method;
        std::vector<Issued> Lines;
    };
    for (const Case& k : {Case{'F', {{10, 200, d1}, {5, 300, d2}}}, Case{'L', {{10, 300, d2}, {5, 200, d1}}}}) {
        SCOPED_TRACE(k.Method);
        // The second pass adds the same card P1 again. Lines left from the first pass would also
        // spoil the counts of 2 and 4 below.
        clearFile(dbPDHD);
        clearFile(dbPDLN);
        const product_header_record_type c = addLayeredCard(k.Method);
        TProductForm* f = edit("P1");
        enter({.Units = "15", .Date = d3, .Doc = "SF-1", .Customer = "PIRK"});
        f->LineTake();
        EXPECT_TRUE(boxes.shown().isEmpty());
        EXPECT_EQ(issues(f, d3), k.Lines);
        for (const product_line_class_type* l : *f->lnList) {
            if (vx::isIssueLine(l->Line)) {
                // Lines made in the form carry a negative number as long as they are unsaved,
                // which keeps them apart from stored ones.
                EXPECT_LT(l->Line.No, 0);
                EXPECT_EQ(l->Line._type, k.Method);
                EXPECT_EQ(l->Line.Doc.Db, dbINVC);  // the number is a sales invoice's
                EXPECT_EQ(l->Line.CustCode.raw(), QByteArray("PIRK"));
            }
        }
        EXPECT_TRUE(f->ChangesPending);
        // Stops the test here when nothing is selected, since the next check uses iSel as an index
        // into the list.
        ASSERT_GE(f->iSel, 0);
        EXPECT_EQ(f->lnList->Line(f->iSel).Units, 5);  // the last line made is selected
        EXPECT_TRUE(products.lines(c).size() == 2u);  // nothing written before the save
        f->EditSave();
        EXPECT_EQ(f->ldMode, ldLOOKUP);
        // The two receipts plus the two lines the issue was split into.
        EXPECT_EQ(products.lines(c).size(), 4u);
        EXPECT_EQ(issues(f, d3), k.Lines);
    }
}

// Three limits are tried: the units not reserved, the stock at the date, and the stock at a named
// cost. The negative balances setting lifts the last one but not the first.
TEST_F(ProductCardLines, AnIssueBeyondTheStockOrTheFreeUnitsOrAtAnUnknownCostIsRefused)
{
    // Of the 10 in stock 4 are reserved, which leaves 6 free. An issue of 7 is therefore refused
    // although the stock alone would cover it.
    products.addLines(products.addCard("2010", "P1", "S1", 0, 'F'), {{'+', d1, 10, 200}, {'U', d3, 4}});
    for (bool negative : {false, true}) {
        SCOPED_TRACE(negative);
        setNegativeBalances(negative);
        TProductForm* f = edit("P1");
        const int32_t lines = f->lnList->Count();
        boxes.clear();
        enter({.Units = "7", .Date = d3});
        f->LineTake();
        EXPECT_EQ(infoTexts(), QStringList{QStringLiteral("Negalima: užsakymas 7 > 10 - rezervuotų 4.")});
        // A refusal must leave no half-made line behind in the list.
        EXPECT_EQ(f->lnList->Count(), lines);
        // Tried only with negative balances off. The date is day 1, before the reservation of day
        // 3, so the 12 asked for meet the stock of 10 and not the free units.
        if (!negative) {
            boxes.clear();
            enter({.Units = "12", .Date = d1});
            f->LineTake();
            EXPECT_EQ(infoTexts(), QStringList{date(d1) + QStringLiteral(" dienai  likutis lygus 10.")});
        }
        f->EditCancel();
    }

    clearFile(dbPDHD);
    clearFile(dbPDLN);
    // On a '-' card the user names the cost instead of having layers picked by date. The layers
    // cost 2.00 and 3.00, so nothing is held at 9,99.
    addLayeredCard('-');
    for (bool negative : {false, true}) {
        SCOPED_TRACE(negative);
        setNegativeBalances(negative);
        TProductForm* f = edit("P1");
        boxes.clear();
        enter({.Units = "2", .Date = d3, .Cost = "9,99"});
        f->LineTake();
        if (negative) {
            EXPECT_TRUE(boxes.shown().isEmpty());
            ASSERT_EQ(issues(f, d3).size(), 1u);
            // With negative balances allowed the typed cost is kept as it is, 999 cents, though no
            // layer has it.
            EXPECT_EQ(issues(f, d3)[0].Cost, 999);
        } else {
            EXPECT_EQ(infoTexts(), QStringList{date(d3) + QStringLiteral(" dienai likutis su kaina 9,99 lygus 0.")});
            EXPECT_TRUE(issues(f, d3).empty());
        }
        // The accepted issue of the second pass has marked the card as changed. The mark is
        // dropped so that the cancel finds nothing to ask about.
        f->ChangesPending = false;
        f->EditCancel();
    }
}

TEST_F(ProductCardLines, AFreeIssueTakesTheExactCostOfTheLayerItNames)
{
    addLayeredCard('-');
    TProductForm* f = edit("P1");
    // A hand-written step instead of enter, because the test also looks at what the editor
    // proposes before anything is typed. The value returned stands for the editor's closing
    // result.
    script.push_back([](TProdLineEditForm& e) {
        EXPECT_EQ(e.elCost->text(), QStringLiteral("2,00"));  // the cost of the first trailing layer
        EXPECT_EQ(e.lVendor->text(), QStringLiteral("Pirkėjas"));
        e.niUnits->setText(QStringLiteral("4"));
        // 3,004 is 300.4 cents, 0.4 away from the layer at 300. The issue must carry 300 exactly,
        // or it would not be matched with its layer's cost.
        e.elCost->setText(QStringLiteral("3,004"));  // within half a shown cent of a layer
        e.F10Click();
        return e.result();
    });
    f->LineTake();
    // The step leaves the date alone, so the issue falls on TodayDate. Its layer date is 0, as a
    // '-' issue is tied to a layer by cost and not by date.
    EXPECT_EQ(issues(f, TodayDate), (std::vector<Issued>{{4, 300, 0}}));
}

TEST_F(ProductCardLines, AReservationBeyondTheStockAtItsDateIsRefused)
{
    const product_header_record_type c = addLayeredCard('F');
    TProductForm* f = edit("P1");
    // Day 1 holds only the first receipt, 10 units. From day 2 both receipts count, 20 in all, so
    // the same 15 pass.
    enter({.Units = "15", .Date = d1});
    f->LineOrder();
    EXPECT_EQ(infoTexts(), QStringList{date(d1) + QStringLiteral(" dienai  likutis lygus 10.")});
    boxes.clear();
    enter({.Units = "15", .Date = d2});
    f->LineOrder();
    EXPECT_TRUE(boxes.shown().isEmpty());
    const int32_t row = lineAt(f, 'U', d2);
    // A negative row means the line was not found, and it must not reach Line below.
    ASSERT_GE(row, 0);
    EXPECT_EQ(f->iSel, row);
    EXPECT_EQ(f->lnList->Line(row).Units, 15);
    // These are the stored lines, not the form's list. Nothing has been saved, so a balance worked
    // out for the check must not have reached the file.
    for (const product_line_record_type& l : products.lines(c))
        EXPECT_EQ(l.OnHandUnits, 0);
}

// A receipt put in front of an issue could change which layers that issue should have used, so on
// a first in card it is refused unless the method change flag is on.
TEST_F(ProductCardLines, AReceiptBeforeAnIssueOfAnOrderedCardIsRefused)
{
    addLayeredCard('F', {{'F', d3, 4, 200}});
    struct Case {
        int32_t Date;
        bool MethodChange;
        bool Accepted;
    };
    // The issue stands on day 3. A receipt on the same day is refused just like one on day 2; day
    // 4 is free; day 2 passes once the flag is set.
    for (const Case& k : {Case{d3, false, false}, Case{d2, false, false}, Case{d4, false, true},
                          Case{d2, true, true}}) {
        SCOPED_TRACE(k.Date);
        // Set on every pass, off as well as on, and before the card is opened, so no case inherits
        // the flag of the one before.
        setProductFlag(kMethodChange, k.MethodChange);
        TProductForm* f = edit("P1");
        const int32_t lines = f->lnList->Count();
        boxes.clear();
        enter({.Units = "3", .Date = k.Date, .Cost = "2,50"});
        f->LinePurchase();
        if (k.Accepted) {
            EXPECT_TRUE(boxes.shown().isEmpty());
            EXPECT_GE(lineAt(f, '+', k.Date), 0);
            // Only growth is asked for, not exactly one more line, so the test does not fix how
            // the form arranges its list after an accepted receipt.
            EXPECT_GT(f->lnList->Count(), lines);
        } else {
            EXPECT_EQ(infoTexts(), QStringList{order("FIFO", d3)});
            EXPECT_EQ(f->lnList->Count(), lines);
            EXPECT_EQ(f->iSel, lineAt(f, 'F', d3));  // the blocking issue is selected
        }
        // Clears the mark an accepted receipt leaves, so the card closes without a question and
        // the next case starts from the stored lines.
        f->ChangesPending = false;
        f->EditCancel();
    }
}

// The issue of day 2 has a later issue on day 3 behind it. Changing it would upset what the later
// one took, so the plain edit is refused and only the partial edit goes through.
TEST_F(ProductCardLines, OnlyThePartialEditSkipsTheOrderCheck)
{
    addLayeredCard('L', {{'L', d2, 2, 300}, {'L', d3, 4, 300}});
    TProductForm* f = edit("P1");
    selectRow(f, lineAt(f, 'L', d2));
    // Queues one editor step that serves both attempts: the refused edit leaves it unused, and the
    // partial edit further down consumes it.
    enter({.Units = "3"});
    f->EditStart();  // "Redaguoti eilutę"
    EXPECT_EQ(infoTexts(), QStringList{order("LIFO", d3)});
    EXPECT_EQ(script.size(), 1u);  // the editor never opened

    boxes.clear();
    // Selected again because a refusal can move the selection to the blocking issue, as the
    // receipt test shows.
    selectRow(f, lineAt(f, 'L', d2));
    f->LineEdit(true);  // "Dalinai redaguoti eilutę"
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(issues(f, d2), (std::vector<Issued>{{3, 300, d2}}));
}

// The check runs after the change and looks at the balance left at the cost: without the receipt
// it is 0 - 6 = -6, and with the receipt cut to 5 it is 5 - 6 = -1. Either way the line must come
// back as it was.
TEST_F(ProductCardLines, AnEditOrADeletionThatLeavesANegativeLayerIsUndone)
{
    products.addLines(products.addCard("2010", "P1", "S1", 0, '-'), {{'+', d1, 10, 200}, {'-', d2, 6, 200}});
    TProductForm* f = edit("P1");
    selectRow(f, lineAt(f, '+', d1));
    f->Delete();  // "Ištrinti eilutę"
    EXPECT_EQ(infoTexts(), QStringList{date(d2) + QStringLiteral(" dienai likutis su kaina 2,00 lygus -6.")});
    EXPECT_GE(lineAt(f, '+', d1), 0);

    boxes.clear();
    selectRow(f, lineAt(f, '+', d1));
    enter({.Units = "5"});  // refused: the editor opens again and is cancelled
    f->LineEdit();
    EXPECT_EQ(infoTexts(), QStringList{date(d2) + QStringLiteral(" dienai likutis su kaina 2,00 lygus -1.")});
    EXPECT_EQ(f->lnList->Line(lineAt(f, '+', d1)).Units, 10);
}

TEST_F(ProductCardLines, DeletingALinkedLineAsksAndTheCancelAsksAboutTheLostLink)
{
    addAccount({.Code = "6010", .Group = 'd'});
    addJournal({.Code = "BZ"});
    const int32_t entry = addEntry({.Journal = "BZ", .Date = d2, .Lines = {{"6010", 4, 0}, {"2010", 0, 4}}});
    const product_header_record_type c = products.addCard("2010", "P1", "S1", 0, 'F');
    products.addLines(c, {{'+', d1, 10, 200}, {'F', d2, 2, 200}});
    // Index 1 is the issue, the second line added. It is a copy, so setting its link changes
    // nothing in the file yet.
    product_line_record_type issue = products.lines(c)[1];
    issue.TransNo = entry;
    TVexaBtrieve& pdln = products.file(dbPDLN);
    product_line_record_type stored{};
    // The read is needed for its side effect: it makes this record the file's current one, and
    // UpdateRecord rewrites the current record. What lands in stored is not used.
    ASSERT_TRUE(products.line(issue.No, stored));
    std::memcpy(pdln.Data(), &issue, sizeof issue);
    pdln.UpdateRecord();

    TProductForm* f = edit("P1");
    selectRow(f, lineAt(f, 'F', d2));
    // Answers must be queued before the action, because the question is asked and answered inside
    // the call. No keeps the line and notes nothing in trnList.
    boxes.queueAnswer(vx::mrNo);
    f->LineDelete();
    ASSERT_EQ(infoTexts().size(), 1);
    EXPECT_EQ(infoTexts()[0], EVexadorException(1131, {}, {}, {}, entry).message() + ". Ar jūs įsitikinęs?");
    EXPECT_GE(lineAt(f, 'F', d2), 0);
    EXPECT_EQ(f->trnList->Count(), 0);

    boxes.clear();
    selectRow(f, lineAt(f, 'F', d2));
    boxes.queueAnswer(vx::mrYes);
    f->LineDelete();
    EXPECT_LT(lineAt(f, 'F', d2), 0);
    // The deleted line is gone from the list, so the lost link survives only as this note, and the
    // cancel below relies on it for its question.
    EXPECT_EQ(f->trnList->Count(), 1);
    EXPECT_TRUE(f->ChangesPending);

    boxes.clear();
    boxes.queueAnswer(2);  // "Grįžti"
    f->EditCancel();
    EXPECT_EQ(infoTexts(), QStringList{QStringLiteral("Bus prarastas ryšys su operacijų registravimo žurnalu. "
                                                      "Išsaugoti?")});
    EXPECT_EQ(f->ldMode, ldEDIT);
    // Deleting the line drops the link only; the journal entry itself stays stored.
    EXPECT_TRUE(headerExists(entry));
}

TEST_F(ProductCardLines, TheEditorRefusesANoughtQuantityAndAClosedPeriod)
{
    addLayeredCard('F');
    TProductForm* f = edit("P1");
    struct Case {
        const char* Units;
        int32_t Date;
        QString Message;
    };
    // One entry for each refusal: a quantity that is a number but not above 0, one that is no
    // number at all, and a valid one dated before the active period begins.
    const std::vector<Case> cases = {
        {"0", d3, QStringLiteral("Kiekis 0 yra ne didesnis nei 0.")},
        {"x", d3, QStringLiteral("Neteisingas skaičius x.")},
        {"2", 20230105,
         QStringLiteral("Data %1 yra už aktyvaus laikotarpio [%2,%3] ribų.")
             .arg(date(20230105), date(20240101), date(20251231))},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Units);
        boxes.clear();
        // Starts at -1 so that the 0 expected later proves the step has run and the editor was
        // still open after F10.
        int result = -1;
        script.push_back([&](TProdLineEditForm& e) {
            EXPECT_EQ(e.windowTitle(), QStringLiteral("Įsigijimas"));
            e.niUnits->setText(QString::fromLatin1(k.Units));
            e.dtDate->setDate(IntDate2DateTime(k.Date));
            e.elCost->setText(QStringLiteral("1,00"));
            e.F10Click();
            // The result is noted first and a cancel is returned afterwards. Without the cancel
            // the refused editor would be opened again with no step left to answer it.
            result = e.result();
            return int(vx::mrCancel);
        });
        f->LinePurchase();
        EXPECT_EQ(result, 0);  // the editor stays open
        EXPECT_EQ(infoTexts(), QStringList{k.Message});
    }
    EXPECT_LT(lineAt(f, '+', d3), 0);
}

// The receipt editor as it opens: the supplier's code and the date it holds are shown whole
// beside their buttons rather than cut to their last characters.
TEST_F(ProductCardLines, RegressTheEditorShowsItsCodeAndDateWhole)
{
    addLayeredCard('F');
    TProductForm* f = edit("P1");
    script.push_back([&](TProdLineEditForm& e) {
        // The edits get their real widths only when the layout has run, so the editor is shown and
        // the events are processed before anything is measured.
        e.show();
        QApplication::processEvents();
        e.elVendor->setText(QStringLiteral("TIEKEJAS10"));
        e.dtDate->setDate(QDate(2024, 12, 31));
        QApplication::processEvents();
        // The date editor is a compound control, so the inner edit that draws the text is the one
        // to measure.
        for (QLineEdit* edit : {static_cast<QLineEdit*>(e.elVendor), static_cast<QLineEdit*>(e.dtDate->GetControl())}) {
            const int room = edit->width() - 32;  // the frame, the margins and the edit's button
            EXPECT_GE(room, edit->fontMetrics().horizontalAdvance(edit->text()))
                << edit->objectName().toStdString() << " " << edit->width();
        }
        return int(vx::mrCancel);
    });
    f->LinePurchase();
}

TEST_F(ProductCardLines, AKitComponentNamesAStoredCard)
{
    // The component is kept at 2 decimals while the kit has none. This tells apart whose decimals
    // the kit line takes: 2 becomes 200.
    products.addCard("2010", "D1", "S1", 2);
    products.addCard("2010", "K1", "S1", 0, 'F', 'T');
    TProductForm* f = edit("K1");
    struct Step {
        const char* Code;
        bool Found;
    };
    for (const Step& k : {Step{"D9", false}, Step{"D1", true}}) {
        boxes.clear();
        script.push_back([k](TProdLineEditForm& e) {
            EXPECT_EQ(e.windowTitle(), QStringLiteral("Komplektacija"));
            e.elCtrlAcct->setText(QStringLiteral("2010"));
            e.elProdCode->setText(QString::fromLatin1(k.Code));
            e.elStore->setText(QStringLiteral("S1"));
            e.niUnits->setText(QStringLiteral("2"));
            e.F10Click();
            // A result of 0 means F10 was refused, and the step then cancels so that LineSet can
            // return. Otherwise the editor's own result is passed on and the line is made.
            return e.result() == 0 ? int(vx::mrCancel) : e.result();
        });
        f->LineSet();
        if (!k.Found) {
            EXPECT_EQ(infoTexts(), QStringList{QStringLiteral("Atsargų kortelės \"2010:D9:S1\" nėra duomenų bazėje.")});
            EXPECT_EQ(f->lnList->Count(), 0);
        }
    }
    ASSERT_EQ(f->lnList->Count(), 1);
    EXPECT_EQ(f->lnList->Line(0).SetUnits, 200);  // at the component's decimals
    EXPECT_EQ(f->lnList->Line(0).SetDecimal, 2);
}

TEST_F(ProductCardLines, WithNegativeBalancesAnIssueBeyondTheLayersIsIssuedInFull)
{
    const product_header_record_type c = products.addCard("2010", "P1", "S1", 0, 'F');
    // The receipt of 7 comes on day 3, after the issue, so it must not help to cover the 5 asked
    // for on day 2.
    products.addLines(c, {{'+', d1, 3, 200}, {'+', d3, 7, 300}});
    setNegativeBalances(true);
    TProductForm* f = edit("P1");
    enter({.Units = "5", .Date = d2});
    f->LineTake();
    EXPECT_TRUE(boxes.shown().isEmpty());
    // The layers at the date hold 3: the rest at the last layer's cost, below zero.
    EXPECT_EQ(issues(f, d2), (std::vector<Issued>{{3, 200, d1}, {2, 200, d2}}));
}

}  // namespace
