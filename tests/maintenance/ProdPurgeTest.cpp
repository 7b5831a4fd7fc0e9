// The stock balance clean-up and the correction of negative stock balances over a few cards:
// the lines up to the date become one receipt per remaining layer with the card's figures
// unchanged, receipts equal to a layer and reservations stay, empty cards go on request, a
// card that receipts alone cannot show is skipped and named; short issues get their correction
// receipts and keep what the engine does not compute; every failing write undoes either run.
#include "maintenance/ProdNeg.h"
#include "maintenance/ProdNegRun.h"
#include "maintenance/ProdPurg.h"

#include "data/DUtils.h"
#include "data/MyErrors.h"
#include "data/Vexa_DB.h"
#include "maintenance/ToolRuns.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/Messages.h"
#include "shell/mmDropDownPanel.h"
#include "stock/CardLines.h"
#include "stock/Prod_Det.h"
#include "support/ProductFiles.h"

#include <QCoreApplication>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace prod_purge_test {

using vxtest::StockMove;

// A card's stored lines as "kind date units cost descr", in key order.
QStringList shownLines(vxtest::ProductFiles& aFiles, const product_header_record_type& aCard)
{
    // Kit lines never have their description read, since that field is asked for the other kinds
    // alone. Trimming drops the blank that an empty description leaves at the end, so a plain
    // receipt reads "+ 20240301 3 300".
    QStringList out;
    for (const product_line_record_type& l : aFiles.lines(aCard))
        out << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(QLatin1Char(l._type))
                   .arg(l.Date)
                   .arg(l.Units)
                   .arg(l.Cost)
                   .arg(l._type == plKIT ? QString() : l.Descr.text())
                   .trimmed();
    return out;
}

// Both dialogs are children of main_ and sit behind QPointers, so a dialog that has already
// destroyed itself reads as null and deleting it in TearDown does nothing. The dialogs go there
// while the company and its tables still stand, before the fixture's members are destroyed.
class StockTools : public vxtest::RunCompanyTest {
protected:
    void TearDown() override
    {
        delete purge.data();
        delete rebuild.data();
    }

    product_header_record_type card(const char* aCode, const std::vector<StockMove>& aMoves, const char* aStore = "S1")
    {
        return files.addBalancedCard(aCode, aMoves, aStore);
    }
    // Steps through the whole card table and returns a copy, because the record buffer is reused
    // by the next step. When no card matches, the test is marked failed and a zeroed record comes
    // back, so the caller's later comparisons still run.
    product_header_record_type stored(const product_header_record_type& aCard)
    {
        TVexaBtrieve& f = file(dbPDHD);
        for (bool ok = f.StepFirstRecord(); ok; ok = f.StepNextRecord()) {
            const auto& c = *static_cast<const product_header_record_type*>(f.Data());
            // Compares the bytes ahead of Name, which identify the card. The figures behind them
            // may have changed since aCard was made, so a comparison of the whole record would
            // miss a card that a run has updated.
            if (std::memcmp(&c, &aCard, offsetof(product_header_record_type, Name)) == 0)
                return c;
        }
        ADD_FAILURE() << "no card " << aCard.ProdCode.raw().toStdString();
        return {};
    }
    // Same match as stored(), but a missing card is an ordinary answer here and does not fail the
    // test.
    bool exists(const product_header_record_type& aCard)
    {
        for (const QByteArray& r : records(dbPDHD))
            if (std::memcmp(r.constData(), &aCard, offsetof(product_header_record_type, Name)) == 0)
                return true;
        return false;
    }
    // files.line has to leave the table standing on the wanted record: the change is made in the
    // table's own buffer and UpdateRecord writes that back, while l merely receives the lookup. A
    // failed lookup ends this function, not the calling test.
    void setLine(int32_t aNo, const std::function<void(product_line_record_type&)>& aChange)
    {
        product_line_record_type l{};
        ASSERT_TRUE(files.line(aNo, l));
        TVexaBtrieve& f = file(dbPDLN);
        aChange(*static_cast<product_line_record_type*>(f.Data()));
        f.UpdateRecord();
    }

    // Overwrites the pointer without deleting what it held, so a caller that wants a fresh dialog
    // deletes the old one first. The window flag makes the dialog a window of its own; as a plain
    // child of main_, which is not shown, it would stay invisible.
    template <class F>
    F& open(QPointer<F>& aForm)
    {
        aForm = new F(&main_);
        aForm->setWindowFlag(Qt::Window);
        // Delivers the posted after-create message at once, so the work the form does on it is
        // finished before a test reads or sets a field.
        QCoreApplication::sendPostedEvents(aForm, WM_AFTERCREATE);
        aForm->show();
        return *aForm;
    }
    static void execute(vx::TMaintenanceToolForm& f)
    {
        // Answers the backup question only when it is not yet confirmed, so the helper also serves
        // a second run on the same dialog. The click lands 6 pixels from the left edge, on the
        // button's mark, as the middle of a wide radio button can lie outside its clickable part.
        if (!f.BackupConfirmed())
            QTest::mouseClick(f.rbArchiveYes, Qt::LeftButton, {}, QPoint(6, f.rbArchiveYes->height() / 2));
        ASSERT_TRUE(f.ExecuteButton()->isEnabled());
        QTest::mouseClick(f.ExecuteButton(), Qt::LeftButton);
    }
    // Reuses a dialog that is already open, so code ranges typed by the test before the call stay
    // in force; otherwise it opens one with its starting ranges.
    void runPurge(int32_t aDate, bool aDelete)
    {
        TProdPurgeForm& f = purge ? *purge : open(purge);
        f.dtToDate->setDate(IntDate2DateTime(aDate));
        (aDelete ? f.rbDelYes : f.rbDelNo)->setChecked(true);
        execute(f);
    }
    QStringList shown() const { return vxtest::shownBesideGate(boxes); }

    QWidget main_;
    vxtest::ProductFiles files{*this};
    QPointer<TProdPurgeForm> purge;
    QPointer<TRebuildNegativeProductsForm> rebuild;
};

TEST_F(StockTools, CleanUpLeavesOneReceiptPerLayerAndTheCardsFigures)
{
    // Up to 20240229 ten units come in and four go out, leaving 6 at 200 under the receipt's date.
    // The receipt of March lies after the date and stays, so the card holds 6 + 3 = 9 units worth
    // 1200 + 900 = 2100.
    const auto fifo = card("A1", {{'+', 20240110, 10, 200}, {'F', 20240120, 4, 200}, {'+', 20240301, 3, 300}});
    const auto kept = card("B1", {{'+', 20240105, 5, 100}, {'U', 20240115, 2, 100}});
    const int32_t keptNo = files.lines(kept).front().No;
    // The issue of 8 uses up the first receipt, so the remaining layer is the second receipt. Its
    // description, set through setLine, tells it from the first.
    const auto described = card("C1", {{'+', 20240110, 8, 150}, {'F', 20240111, 8, 150}, {'+', 20240112, 2, 150}});
    setLine(files.lines(described).back().No, [](product_line_record_type& l) { l.Descr.setText(QStringLiteral("Likęs")); });
    // Two in and three out leave minus one unit, which no receipt can show, so this card must be
    // skipped with its lines as they were. The card below is skipped as well, once a kit line is
    // added to it.
    const auto negative = card("D1", {{'+', 20240110, 2, 100}, {'F', 20240111, 3, 100}});
    const auto kit = card("E1", {{'+', 20240110, 2, 100}});
    files.addKitLine(kit, 20240110, {"2010", "A1", "S1", 1});
    const QStringList negativeBefore = shownLines(files, negative);

    runPurge(20240229, false);
    EXPECT_EQ(shownLines(files, fifo), (QStringList{"+ 20240110 6 200 LIKUTIS", "+ 20240301 3 300"}));
    EXPECT_EQ(stored(fifo).OnHandUnits, 9);
    EXPECT_NEAR(stored(fifo).OnHand, 2100, 1e-9);
    // A receipt equal to its layer is the same record; the reservation stays.
    ASSERT_EQ(files.lines(kept).size(), 2u);
    EXPECT_EQ(files.lines(kept).front().No, keptNo);
    EXPECT_EQ(shownLines(files, kept), (QStringList{"+ 20240105 5 100", "U 20240115 2 100"}));
    // The layer keeps the description and date of the receipt it remains of.
    EXPECT_EQ(shownLines(files, described), (QStringList{"+ 20240112 2 150 Likęs"}));
    EXPECT_EQ(shownLines(files, negative), negativeBefore);
    EXPECT_EQ(files.lines(kit).size(), 2u);
    // The cards made here carry no purchase and sale dates: the three processed get them.
    EXPECT_EQ(purge->StatusText(), QStringLiteral("ATSARGŲ IŠVALYMAS SĖKMINGAI ATLIKTAS: -4 *3 +1"))
        << qPrintable(purge->StatusText());
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Praleistos atsargų kortelės: ") +
                                   vx::cardText(negative.CtrlAcct, negative.ProdCode, negative.Store) +
                                   QStringLiteral(", ") + vx::cardText(kit.CtrlAcct, kit.ProdCode, kit.Store)});
}

TEST_F(StockTools, CleanUpDeletesEmptyCardsOnlyWhenAskedAndKeepsToTheCodeRange)
{
    // Three cases: a card without lines, one whose lines up to the date net to nothing, and one
    // that nets up to the date but has a receipt after it.
    const auto empty = card("A1", {});
    const auto netted = card("B1", {{'+', 20240110, 4, 100}, {'F', 20240111, 4, 100}});
    const auto later = card("C1", {{'+', 20240110, 4, 100}, {'F', 20240111, 4, 100}, {'+', 20240401, 1, 100}});

    open(purge);
    // The upper code still stands at the last card, C1, so a range starting at "Z" holds no card.
    // The run ends normally, with no counts in its text and B1's lines in place.
    purge->elFrCode->setText(QStringLiteral("Z"));
    runPurge(20240229, true);
    EXPECT_EQ(purge->StatusText(), QStringLiteral("ATSARGŲ IŠVALYMAS SĖKMINGAI ATLIKTAS:"));
    EXPECT_EQ(files.lines(netted).size(), 2u);

    purge->elFrCode->setText(QStringLiteral("A1"));
    // Without the deletion B1 loses both lines, as 4 in and 4 out leave no layer, yet its card
    // stays beside the empty A1.
    runPurge(20240229, false);
    EXPECT_TRUE(exists(empty));
    EXPECT_TRUE(exists(netted));
    EXPECT_TRUE(files.lines(netted).empty());
    EXPECT_EQ(shownLines(files, later), (QStringList{"+ 20240401 1 100"}));

    // Both cards have no lines by now and go. C1 stays because of its receipt of April, although
    // it had nothing left up to the date.
    runPurge(20240229, true);
    EXPECT_FALSE(exists(empty));
    EXPECT_FALSE(exists(netted));
    EXPECT_TRUE(exists(later));
}

TEST_F(StockTools, CleanUpRangesStartAtTheFirstAndLastCardsAndBrowseTheCards)
{
    card("B2", {}, "S2");
    card("A7", {}, "S9");
    TProdPurgeForm& f = open(purge);
    EXPECT_NE(RegisteredDialog(f.objectName()), nullptr);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Atsargų likučių išvalymas"));
    // The ends are found for account, store and code separately: the stores run S2 to S9 and the
    // codes A7 to B2, although the card with the lowest code is in the highest store.
    EXPECT_EQ((QStringList{f.elFrCtrlAcct->text(), f.elToCtrlAcct->text(), f.elFrStore->text(), f.elToStore->text(),
                           f.elFrCode->text(), f.elToCode->text()}),
              (QStringList{"2010", "2010", "S2", "S9", "A7", "B2"}));
    EXPECT_TRUE(f.rbDelNo->isChecked());
    EXPECT_GE(f.minimumWidth(), 420);
    EXPECT_GE(f.minimumHeight(), 270);

    // No card has store S3, so the browse list opens on the next one present, S9, and saving puts
    // that into the field. The save button works while the list is open and is disabled again once
    // it closes.
    f.elFrStore->setText(QStringLiteral("S3"));
    f.sbProductClick(f.elFrStore);
    ASSERT_NE(f.LookupFromProduct, nullptr);
    EXPECT_EQ(f.LookupFromProduct->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Sandėlis"));
    ASSERT_TRUE(f.Button(bbiSAVE)->isEnabled());
    QTest::mouseClick(f.Button(bbiSAVE), Qt::LeftButton);
    EXPECT_EQ(f.LookupFromProduct, nullptr);
    EXPECT_EQ(f.elFrStore->text(), QStringLiteral("S9"));
    EXPECT_FALSE(f.Button(bbiSAVE)->isEnabled());

    // With no cards there are no first and last values to start the ranges from, so the
    // constructor throws error 1020 naming the card table. The dialog is built directly here,
    // since open() would not get past its construction.
    clearFile(dbPDHD);
    try {
        TProdPurgeForm none(&main_);
        ADD_FAILURE() << "made over an empty card file";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.message(), EVexadorException(1020, QStringLiteral("Atsargų kortelės")).message());
    }
}

TEST_F(StockTools, CleanUpKeepsEveryCardsUnitsAndValue)
{
    std::vector<product_header_record_type> cards;
    // Makes twelve repeatable cards of twenty days. A day brings a receipt while fewer than 3
    // units are on hand, or when d * 7 + i does not divide by 3. For i = 0, day 1 receives 6 at
    // 125, day 2 receives 5 at 150 and day 3 issues 4 at 175, leaving 7.
    for (int i = 0; i < 12; ++i) {
        std::vector<StockMove> moves;
        int64_t onHand = 0;
        for (int d = 1; d <= 20; ++d) {
            const bool in = onHand < 3 || (d * 7 + i) % 3 != 0;
            const int32_t units = 1 + (d * 5 + i) % 6;
            if (in) {
                moves.push_back({'+', 20240100 + d, units, 100.0 + (d % 4) * 25});
                onHand += units;
            } else {
                // The issue is capped at the units on hand, so a card never goes negative and is
                // not skipped for that reason.
                moves.push_back({'-', 20240100 + d, int32_t(std::min<int64_t>(units, onHand)), 100.0 + (d % 4) * 25});
                onHand -= moves.back().Units;
            }
        }
        // Free issues taken from the layer of their own cost only.
        cards.push_back(card(("K" + std::to_string(i)).c_str(), moves));
    }
    // The cards' figures are taken before the run, because they are what both the rewritten lines
    // and the stored cards are compared with afterwards.
    std::vector<std::pair<int32_t, double>> before;
    for (const auto& c : cards)
        before.emplace_back(stored(c).OnHandUnits, stored(c).OnHand);
    // The date falls inside the twenty days, so lines before it are condensed while those of days
    // 13 to 20 have to fit on behind them.
    runPurge(20240112, false);
    for (std::size_t i = 0; i < cards.size(); ++i) {
        int64_t units = 0;
        double value = 0;
        for (const product_line_record_type& l : files.lines(cards[i])) {
            // These cards hold receipts and '-' issues alone, so a line that is not a receipt
            // counts as going out. Values are compared within a small tolerance because they are
            // sums of doubles.
            const int sign = l._type == '+' ? 1 : -1;
            units += sign * l.Units;
            value += sign * l.Units * l.Cost;
        }
        EXPECT_EQ(units, before[i].first) << i;
        EXPECT_NEAR(value, before[i].second, 1e-6) << i;
        EXPECT_EQ(stored(cards[i]).OnHandUnits, before[i].first) << i;
    }
}

TEST_F(StockTools, CorrectionCoversShortIssuesAndKeepsWhatTheEngineDoesNotCompute)
{
    // The card is made with its issue of 8 alone, and the receipt of 5 is inserted afterwards, to
    // give it a description and a TransNo that the run must carry over unchanged. The issue is
    // then 3 units short.
    const auto shortCard = card("A1", {{'F', 20240120, 8, 123.456}});
    product_line_record_type bought = vxtest::stockLine(shortCard, {'+', 20240110, 5, 123.456});
    bought.Descr.setText(QStringLiteral("Pirkimas"));
    bought.TransNo = 77;
    insert(dbPDLN, bought);
    const auto twoShort = card("B1", {{'F', 20240110, 2, 100}, {'F', 20240111, 3, 100}, {'U', 20240112, 1, 100}});
    // Goes negative on the 10th but is covered by the receipt of the next day, ending at plus one.
    // Such a card gets no correction, and its records must stay the same down to their numbers.
    const auto healed = card("C1", {{'F', 20240110, 2, 100}, {'+', 20240111, 3, 100}});
    const QStringList healedBefore = shownLines(files, healed);
    const int32_t healedNo = files.lines(healed).front().No;

    TRebuildNegativeProductsForm& f = open(rebuild);
    EXPECT_NE(RegisteredDialog(f.objectName()), nullptr);
    execute(f);
    EXPECT_EQ(shown(), QStringList{});
    const QString correction = vx::negativeStockCorrectionDoc().Code.text();
    EXPECT_EQ(correction, QStringLiteral("Atsargų neigiamo lik"));
    const auto a = files.lines(shortCard);
    ASSERT_EQ(a.size(), 4u);
    // The shortage of 3 becomes a receipt on the issue's own date and at its cost, placed ahead of
    // it. The issue is split by the layers it draws on, 5 from the purchase and 3 from the
    // correction, so the card ends at 5 + 3 - 8 = 0.
    EXPECT_EQ(shownLines(files, shortCard),
              (QStringList{"+ 20240110 5 123.456 Pirkimas", "+ 20240120 3 123.456", "F 20240120 5 123.456",
                           "F 20240120 3 123.456"}));
    EXPECT_EQ(a[0].TransNo, 77);
    EXPECT_EQ(a[1].Doc.Db, 0);
    EXPECT_EQ(a[1].Doc.Code.text(), correction);
    EXPECT_EQ(stored(shortCard).OnHandUnits, 0);

    // Each short issue gets a receipt on its own date, not one receipt of 5 for the card. The 'U'
    // line gets none and stays last.
    EXPECT_EQ(shownLines(files, twoShort), (QStringList{"+ 20240110 2 100", "F 20240110 2 100", "+ 20240111 3 100",
                                                        "F 20240111 3 100", "U 20240112 1 100"}));
    EXPECT_EQ(shownLines(files, healed), healedBefore);
    EXPECT_EQ(files.lines(healed).front().No, healedNo);
    EXPECT_EQ(f.StatusText(), QStringLiteral("Restauravimas užbaigtas. Atstatyta "));
    // A finished run takes back the backup answer, which disables Execute until it is given again;
    // execute() does that for the second run below.
    EXPECT_FALSE(f.BackupConfirmed());
    EXPECT_FALSE(f.ExecuteButton()->isEnabled());

    // Nothing negative any more: nothing written, the same final text.
    const std::string before = vxtest::companyDump(*this);
    execute(f);
    EXPECT_EQ(vxtest::companyDump(*this), before);
    EXPECT_EQ(f.StatusText(), QStringLiteral("Restauravimas užbaigtas. Atstatyta "));
}

TEST_F(StockTools, CorrectionRunsToItsEndThroughACloseAndNeedsItsMovements)
{
    for (const char* code : {"A1", "B1", "C1"})
        card(code, {{'+', 20240110, 1, 100}, {'F', 20240111, 2, 100}});
    TRebuildNegativeProductsForm& f = open(rebuild);
    // An accepted close would now destroy the dialog and turn the QPointer null, which is how the
    // test tells a refused close from an accepted one.
    f.setAttribute(Qt::WA_DeleteOnClose, true);
    bool asked = false;
    std::function<void()> watch;
    // Queues itself again until the status shows a card being checked, so the close arrives in the
    // middle of the run, when the run lets events through. The dialog is the timers' context, so
    // none fires after it is gone.
    watch = [&] {
        if (!rebuild)
            return;
        if (rebuild->StatusText().startsWith(QStringLiteral("Tikrinam atsargų kortelę: "))) {
            asked = true;
            rebuild->close();
        } else {
            QTimer::singleShot(0, rebuild, watch);
        }
    };
    QTimer::singleShot(0, rebuild, watch);
    execute(f);
    // Carries out any deletion a close has scheduled. Without this a dialog about to be destroyed
    // would still look alive to the check below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(asked);
    ASSERT_TRUE(rebuild) << "the close was refused";
    EXPECT_EQ(rebuild->StatusText(), QStringLiteral("Restauravimas užbaigtas. Atstatyta "));
    // The receipt, its correction, and the issue taken from each of the two.
    for (const char* code : {"A1", "B1", "C1"})
        EXPECT_EQ(files.lines(vxtest::productCard("2010", code, "S1")).size(), 4u) << code;

    // The cards remain but their movements are gone, so the run stops with error 1020 naming the
    // movement table. The boxes are cleared first so that this message is the one compared.
    clearFile(dbPDLN);
    boxes.clear();
    execute(*rebuild);
    EXPECT_EQ(shown(), QStringList{EVexadorException(1020, QStringLiteral("Atsargų kortelės judėjimo")).message()});
}

TEST_F(StockTools, AFailingWriteUndoesEitherRun)
{
    // Rebuilds the same books for every round. With aNegative C1 issues 8 against 5 received and
    // D1 has issues alone, which gives the correction cards to mend; otherwise C1 keeps 3 units.
    const auto books = [&](bool aNegative) {
        clearFile(dbPDHD);
        clearFile(dbPDLN);
        card("A1", {{'+', 20240110, 10, 200}, {'F', 20240120, 4, 200}, {'+', 20240301, 3, 300}});
        card("B1", {});
        card("C1", {{'+', 20240110, 5, 200}, {'F', 20240120, aNegative ? 8 : 2, 200}, {'U', 20240121, 1, 200}});
        if (aNegative)
            card("D1", {{'-', 20240110, 1, 50}, {'-', 20240111, 2, 60}});
    };
    const int purgeFailures = vxtest::toolFaultLoop(
        *this,
        [&] {
            // The old dialog goes before the tables under it are emptied, and again before open(),
            // which would otherwise lose track of it.
            delete purge.data();
            books(false);
        },
        [&] {
            delete purge.data();
            return &open(purge);
        },
        [&](vx::TMaintenanceToolForm&) { runPurge(20240229, true); },
        [&] { EXPECT_TRUE(purge->StatusText().startsWith(QStringLiteral("ATSARGŲ IŠVALYMAS"))); });
    // Asks for at least five failed writes, so that a loop in which hardly anything failed does
    // not pass as proof that runs are undone.
    EXPECT_GT(purgeFailures, 4);
    const int rebuildFailures = vxtest::toolFaultLoop(
        *this,
        [&] {
            delete rebuild.data();
            books(true);
        },
        [&] {
            delete rebuild.data();
            return &open(rebuild);
        },
        [&](vx::TMaintenanceToolForm& f) { execute(f); },
        [&] { EXPECT_EQ(rebuild->StatusText(), QStringLiteral("Restauravimas užbaigtas. Atstatyta ")); });
    EXPECT_GT(rebuildFailures, 4);
}

// The question names the lines the run then removes: A1's receipt and issue up to the date
// become one remaining layer, B1's receipt equals its layer and stays, C1's netted pair goes,
// the skipped D1 keeps its lines; when asked, C1 and the empty E1 go too; "Ne" keeps them all.
TEST_F(StockTools, CleanUpsQuestionCountsWhatTheRunThenRemovesAndNoKeepsThem)
{
    // The line count is 4 in every case, A1's two and C1's two, because empty cards have no lines
    // of their own. The card count is named only when deletion is asked, for C1 and E1.
    const struct {
        bool deleteEmpty;
        int answer;
        const char* counts;
        std::size_t cardsGone;
    } cases[] = {{false, vx::mrNo, " Bus ištrinta eilučių: 4.", 0},
                 {false, vx::mrYes, " Bus ištrinta eilučių: 4.", 0},
                 {true, vx::mrNo, " Bus ištrinta eilučių: 4. Bus ištrinta kortelių: 2.", 0},
                 {true, vx::mrYes, " Bus ištrinta eilučių: 4. Bus ištrinta kortelių: 2.", 2}};
    for (const auto& c : cases) {
        const int answer = c.answer;
        delete purge.data();
        clearFile(dbPDHD);
        clearFile(dbPDLN);
        card("A1", {{'+', 20240110, 10, 200}, {'F', 20240120, 4, 200}, {'+', 20240301, 3, 300}});
        card("B1", {{'+', 20240105, 5, 100}, {'U', 20240115, 2, 100}});
        card("C1", {{'+', 20240110, 4, 100}, {'F', 20240111, 4, 100}});
        card("D1", {{'+', 20240110, 2, 100}, {'F', 20240111, 3, 100}});
        card("E1", {});
        const std::vector<QByteArray> cards = records(dbPDHD);
        const std::vector<QByteArray> before = records(dbPDLN);
        std::vector<QByteArray> whileAsked;
        // The first box is the question; the skipped card's is shown after the run.
        boxes.whileShown = [&] {
            if (whileAsked.empty())
                whileAsked = records(dbPDLN);
        };
        boxes.clear();
        boxes.queueAnswer(answer);
        runPurge(20240229, c.deleteEmpty);
        // The handler refers to locals of this round, so it is taken off before they go out of
        // scope.
        boxes.whileShown = nullptr;
        EXPECT_EQ(boxes.texts().value(0), vxtest::countedGate(QStringLiteral("Atsargų likučių išvalymas"), 20240229,
                                                              QString::fromUtf8(c.counts)));
        EXPECT_EQ(whileAsked, before);
        EXPECT_EQ(records(dbPDHD).size(), cards.size() - c.cardsGone) << c.counts;
        const std::vector<QByteArray> after = records(dbPDLN);
        if (answer == vx::mrNo) {
            EXPECT_EQ(after, before);
            EXPECT_EQ(records(dbPDHD), cards);
            continue;
        }
        // Counts former records with no identical one afterwards. A1's new receipt of 6 is not
        // among the former ones and does not disturb the count, which must equal both the number
        // asked about and the "-4" in the status.
        int gone = 0;
        for (const QByteArray& r : before)
            gone += std::find(after.begin(), after.end(), r) == after.end();
        EXPECT_EQ(gone, 4);
        EXPECT_TRUE(purge->StatusText().contains(QStringLiteral(" -4 "))) << qPrintable(purge->StatusText());
    }
}

}  // namespace prod_purge_test
