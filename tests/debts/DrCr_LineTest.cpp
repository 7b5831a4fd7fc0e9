// The debt card's line page offscreen: what a new repayment proposes, what a cancel leaves,
// what a save stores (the document kind of a retyped number, the closing cent, the amounts
// of a currency line at its rate and the card's exchange difference), the captions by the
// card's side and the amounts that are not amounts; lines saved on the page and left to the
// card's save, kept by the default answer of the question that would drop them.
#include "debts/DrCr_Dlg.h"

#include "data/DUtils.h"
#include "data/DcmRound.h"
#include "data/MyErrors.h"
#include "data/Utils.h"
#include "debts/DebtCardFixture.h"
#include "debts/DrCrLines.h"
#include "shell/Comps.h"
#include "shell/Messages.h"
#include "shell/mmDropDownPanel.h"
#include "support/PackedField.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using vxtest::units;

// Helpers shared by the line page's tests. They set the widgets and then call the form's handlers
// directly, so most of these tests need no visible window and check with isHidden, which, unlike
// isVisible, does not depend on the window being shown.
class DebtLinePage : public vxtest::DebtCardFixture {
protected:
    // The card opened for editing.
    TDrCrForm* editing(const char* aAccount, const char* aCode)
    {
        TDrCrForm* f = open();
        show(f, aAccount, aCode);
        f->EditStart();
        // EXPECT and not ASSERT, because a fatal assertion can stand only in a function that
        // returns void.
        EXPECT_EQ(f->ldMode, ldEDIT);
        return f;
    }
    void choose(TDrCrForm* f, const char* aDoc)
    {
        const int32_t at = indexOfDoc(f, aDoc);
        // This stops choose but not the test that called it; the calling test runs on with
        // whatever line was selected before.
        ASSERT_GE(at, 0) << aDoc;
        f->lbLines->setCurrentRow(at);
        f->lbLinesClick();
    }
    // Copies of the lines' raw bytes in list order. Comparing two of them catches a change in any
    // field, even one no test names, and a line that came back to another place.
    static std::vector<QByteArray> lineImages(const TDrCrForm* f)
    {
        std::vector<QByteArray> out;
        for (const drcr_line_class_type* item : *f->lnList)
            out.emplace_back(reinterpret_cast<const char*>(&item->Line), int(sizeof item->Line));
        return out;
    }
    static void onDate(TDrCrForm* f, int32_t aDate)
    {
        f->ts1_dtDate->setDate(IntDate2DateTime(aDate));
        // The handler is called explicitly so that the page takes the date over at once; the rate
        // shown and the exchange difference depend on it.
        f->ts1_dtDateChange();
    }
    static void inCurrency(TDrCrForm* f, const char* aCode)
    {
        // findText gives -1 for a code that is not offered, which leaves the box with no choice,
        // so a test must use one of the currencies its SetUp put in.
        f->ts1_cbCurrency->setCurrentIndex(f->ts1_cbCurrency->findText(QString::fromLatin1(aCode)));
        f->ts1_cbCurrencyChange(true);
    }
    // The line saved last from the page: the selection after the save.
    static const drcr_line_record_type& savedLine(const TDrCrForm* f)
    {
        EXPECT_GE(f->iSel, 0);
        // A reference into the list, not a copy: read it before the line is opened on the page
        // again, which takes it off the list, and before the form is deleted.
        return f->lnList->At(f->iSel)->Line;
    }
};

// SAVAS owes 70 + 50 = 120, so a repayment starts with 120,00 in the credit field. TIEK has a
// credit of 40 and owes nothing, so the field stays empty and the amount 0.
TEST_F(DebtLinePage, RepaymentProposesWhatIsOwedAndNothingOnACredit)
{
    debts.addCard('C', "2410", "SAVAS", "90");
    debts.addLine('C', "2410", "SAVAS", 1, 20240301, units(70), 0);
    debts.addLine('C', "2410", "SAVAS", 2, 20240302, units(50), 0);
    debts.addCard('C', "2410", "TIEK", "90");
    debts.addLine('C', "2410", "TIEK", 1, 20240301, 0, units(40));
    const struct {
        const char* code;
        QString proposed;
        int64_t credit;
    } cases[] = {{"SAVAS", QStringLiteral("120,00"), units(120)}, {"TIEK", QString(), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        TDrCrForm* f = editing("2410", c.code);
        f->LineReturned();
        ASSERT_NE(f->emp, nullptr);
        EXPECT_EQ(f->ts1_elCredit->text(), c.proposed);
        // The proposal is already in the line being edited, not just in the field, so it can be
        // saved without typing.
        EXPECT_EQ(vxtest::fieldCopy(f->emp->Line.CR), c.credit);
        EXPECT_TRUE(f->ts1_elDebit->isHidden()) << "a repayment shows only the credit and the discount";
        EXPECT_FALSE(f->ts1_elDiscount->isHidden());
        EXPECT_FALSE(f->gbLines->isEnabled()) << "the rest of the card waits for the line";
        EXPECT_TRUE(f->Button(bbiSAVE)->isEnabled());
        delete f;
    }
}

// Two cancels: of an existing line, through the form's EditCancel, and of a new one, through
// LineCancel. Either must leave the list byte for byte as it was and the card without pending
// changes.
TEST_F(DebtLinePage, CancelLeavesAnEditedLineAsItWasAndANewLineNowhere)
{
    TDrCrForm* f = editing("2410", "SKOL");
    const std::vector<QByteArray> before = lineImages(f);
    choose(f, "MP-2");
    EXPECT_TRUE(f->Button(bbiEDIT)->isEnabled());
    f->EditStart();  // Edit is the line's while the card is edited
    ASSERT_NE(f->emp, nullptr);
    EXPECT_EQ(f->lnList->Count(), 2) << "the line is off the list while it is on the page";
    EXPECT_EQ(f->ts1_elCredit->text(), QStringLiteral("120,00"));
    EXPECT_FALSE(f->Button(bbiSAVE)->isEnabled()) << "nothing changed yet";
    f->ts1_elCredit->setText(QStringLiteral("99,00"));
    // With a line on the page the form's cancel ends the line alone, so the card stays in ldEDIT.
    // The line has to go back to the place it was taken from, which the comparison of the images
    // checks.
    f->EditCancel();
    EXPECT_EQ(f->emp, nullptr);
    EXPECT_EQ(f->ldMode, ldEDIT);
    EXPECT_EQ(lineImages(f), before);
    EXPECT_FALSE(f->ChangesPending);
    EXPECT_EQ(f->lnList->At(f->iSel)->Line.Doc.Code.raw(), QByteArray("MP-2")) << "the line stays chosen";

    f->LineTaken();
    ASSERT_NE(f->emp, nullptr);
    f->ts1_elDebit->setText(QStringLiteral("15,00"));
    f->LineCancel();
    EXPECT_EQ(f->emp, nullptr);
    EXPECT_EQ(lineImages(f), before);
    EXPECT_FALSE(f->ChangesPending);
    EXPECT_TRUE(f->pgLine->isHidden());
    EXPECT_TRUE(f->gbLines->isEnabled());
    delete f;
}

// The same number typed again keeps dbINVC, while SF-22 is no longer the chosen document, so the
// kind becomes 0. The debit of 100 must survive in both cases.
TEST_F(DebtLinePage, RetypedDocumentNumberNoLongerNamesADocumentKind)
{
    const struct {
        const char* number;
        uint8_t kind;
    } cases[] = {{"SF-2", dbINVC}, {"SF-22", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        TDrCrForm* f = editing("2410", "SKOL");
        choose(f, "SF-2");
        f->LineEdit();
        f->ts1_eDocNo->setText(QString::fromLatin1(c.number));
        // The new note gives both cases a change to save, since the first retypes the number it
        // already had.
        f->ts1_eNotes->setText(QStringLiteral("Patikslinta"));
        f->LineSave();
        EXPECT_EQ(f->emp, nullptr);
        const drcr_line_record_type& l = savedLine(f);
        EXPECT_EQ(l.Doc.Code.raw(), QByteArray(c.number));
        EXPECT_EQ(l.Doc.Db, c.kind);
        EXPECT_EQ(l.Notes.text(), QStringLiteral("Patikslinta"));
        EXPECT_EQ(vxtest::fieldCopy(l.DB), units(100));
        EXPECT_TRUE(f->ChangesPending);
        EXPECT_TRUE(f->Button(bbiSAVE)->isEnabled());
        delete f;
    }
}

TEST_F(DebtLinePage, NumberOfANewLineIsCutToTwentyCharacters)
{
    TDrCrForm* f = editing("2410", "SKOL");
    f->LineTaken();
    // 24 characters, of which the first 20 are kept: SF- and 17 digits.
    f->ts1_eDocNo->setText(QStringLiteral("SF-123456789012345678901"));
    f->ts1_elDebit->setText(QStringLiteral("5,00"));
    f->LineSave();
    const drcr_line_record_type& l = savedLine(f);
    EXPECT_EQ(l.Doc.Code.raw(), QByteArray("SF-12345678901234567"));
    // Index 20 follows the last kept character and must hold the terminator, so a full field still
    // ends properly.
    EXPECT_EQ(l.Doc.Code.Chars[20], '\0');
    delete f;
}

// A change message makes the form refresh itself, and the refresh must not give the buttons the
// state they have when no line is on the page: a second line could then be started over the first.
TEST_F(DebtLinePage, RefreshWhileALineIsOnThePageKeepsThePagesButtons)
{
    TDrCrForm* f = editing("2410", "SKOL");
    f->LineTaken();
    TWindowMessage changed(WM_DBCHANGED, dbCUST, 0);  // another dialog saved a customer
    // sendEvent delivers the message before it returns, so the buttons can be checked at once.
    QCoreApplication::sendEvent(f, &changed);
    EXPECT_FALSE(f->Button(bbiUP)->isEnabled());
    EXPECT_FALSE(f->Button(bbiMINUS)->isEnabled());
    EXPECT_TRUE(f->Button(bbiSAVE)->isEnabled()) << "the new line can still be saved";
    delete f;
}

TEST_F(DebtLinePage, CaptionsAndAmountLabelsFollowTheCardsSide)
{
    // The captions are compared exactly, and several end in a space that others lack: the tab of
    // an edited line reads with a trailing space, that of a new one without.
    const struct {
        const char* account;
        const char* code;
        QString edit, taken, returned, debit, credit;
    } cases[] = {
        {"2410", "SKOL", QStringLiteral("Skola įmonei "), QStringLiteral("Skola įmonei"),
         QStringLiteral("Skolos įmonei grąžin"), QStringLiteral("Debetas"), QStringLiteral("Kreditas ")},
        {"4430", "TIEK", QStringLiteral("Įmonės skola "), QStringLiteral("Įmonės skola"),
         QStringLiteral("Įmonės skolos grąžin"), QStringLiteral("Kreditas "), QStringLiteral("Debetas")},
        // The "other" groups are debts too: their sheet was captioned "??".
        {"2490", "PIRK", QStringLiteral("Skola įmonei "), QStringLiteral("Skola įmonei"),
         QStringLiteral("Skolos įmonei grąžin"), QStringLiteral("Debetas"), QStringLiteral("Kreditas ")},
        {"4490", "PIRK", QStringLiteral("Įmonės skola "), QStringLiteral("Įmonės skola"),
         QStringLiteral("Įmonės skolos grąžin"), QStringLiteral("Debetas"), QStringLiteral("Kreditas ")},
    };
    // The two accounts, their cards and one line each must exist before a form is opened on them;
    // the line is there because the loop selects row 0 and edits it.
    addAccount({"2490", '1', "", 'D', 'b', "Kiti debetai"});
    addAccount({"4490", '1', "", 'D', 'K', "Kiti kreditai"});
    for (const char* account : {"2490", "4490"}) {
        debts.addCard('C', account, "PIRK");
        debts.addLine('C', account, "PIRK", 1, 20240110, units(5), 0);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account);
        TDrCrForm* f = editing(c.account, c.code);
        f->lbLines->setCurrentRow(0);
        f->lbLinesClick();
        // Edit, take and return are opened in turn on the same card, each cancelled before the
        // next, so the fields one of them hides must be hidden or shown afresh by the following
        // one.
        f->LineEdit();
        EXPECT_EQ(f->pgLine->tabText(0), c.edit);
        EXPECT_EQ(f->ts1_lDebit->text(), c.debit);
        EXPECT_EQ(f->ts1_lCredit->text(), c.credit);
        EXPECT_FALSE(f->ts1_elDebit->isHidden());
        EXPECT_FALSE(f->ts1_elCredit->isHidden());
        f->LineCancel();
        f->LineTaken();
        EXPECT_EQ(f->pgLine->tabText(0), c.taken);
        EXPECT_TRUE(f->ts1_elCredit->isHidden());
        EXPECT_TRUE(f->ts1_elDiscount->isHidden());
        f->LineCancel();
        f->LineReturned();
        EXPECT_EQ(f->pgLine->tabText(0), c.returned);
        f->LineCancel();
        delete f;
    }
}

TEST_F(DebtLinePage, BalanceWithinHalfACentOfZeroIsClosedExactly)
{
    // The card owes 30,00; a repayment of 29,995 leaves 0,005, one of 29,9949 leaves 0,0051.
    const struct {
        const char* typed;
        // In ten-thousandths: 29,9949 is 299949 and stays as typed, because the 0,0051 left is
        // more than half a cent. The third case overpays by 0,005 and is brought down to 30 in the
        // same way as the first is brought up.
        int64_t stored;  // the repayment
    } cases[] = {{"29,995", units(30)}, {"29,9949", 299949}, {"30,005", units(30)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TDrCrForm* f = editing("2410", "SKOL");
        f->LineReturned();
        f->ts1_elCredit->setText(QString::fromLatin1(c.typed));
        f->LineSave();
        const drcr_line_record_type& l = savedLine(f);
        EXPECT_EQ(vx::drcrLineNet(l), -c.stored) << "the list re-splits what a line moves, never its net";
        delete f;
    }
}

// A repayment of 25 with a discount of 5 moves the debt by 30, the whole balance of SKOL. The
// discount is stored with a minus sign, as the credit side of the net, while the page shows it
// without the sign.
TEST_F(DebtLinePage, DiscountOfARepaymentLowersTheDebt)
{
    TDrCrForm* f = editing("2410", "SKOL");
    f->LineReturned();
    f->ts1_elCredit->setText(QStringLiteral("25,00"));
    f->ts1_elDiscount->setText(QStringLiteral("5,00"));
    f->LineSave();
    const drcr_line_record_type& l = savedLine(f);
    EXPECT_EQ(vx::drcrLineNet(l), -units(30));
    EXPECT_EQ(vxtest::fieldCopy(l.Discount[0]), -units(5));
    // l is not read after this call, which takes the line off the list and puts it on the page.
    f->LineEdit();
    EXPECT_EQ(f->ts1_elDiscount->text(), QStringLiteral("5,00")) << "the page shows the magnitude";
    f->LineCancel();
    delete f;
}

// The bad text must be found before the line is touched: the message quotes it, the page stays
// open with the focus on the field, and the list keeps its bytes.
TEST_F(DebtLinePage, TextThatIsNotAnAmountIsNamedAndChangesNothing)
{
    TDrCrForm* f = editing("2410", "SKOL");
    f->show();
    const std::vector<QByteArray> before = lineImages(f);
    f->LineReturned();
    f->ts1_elCredit->setText(QStringLiteral("12,3x"));
    f->LineSave();
    EXPECT_EQ(boxes.texts(), QStringList{EVexadorException(1086, QStringLiteral("12,3x")).message()});
    ASSERT_NE(f->emp, nullptr) << "the page stays open";
    EXPECT_EQ(f->focusWidget(), f->ts1_elCredit);
    // Still the 30,00 that the page proposed, since the text that could not be read was not
    // written into the line.
    EXPECT_EQ(vxtest::fieldCopy(f->emp->Line.CR), units(30));
    EXPECT_EQ(lineImages(f), before);
    f->LineCancel();
    EXPECT_FALSE(f->ChangesPending);
    delete f;
}

TEST_F(DebtLinePage, DeletedLineHandsItsJournalEntryToTheSave)
{
    // The entry that SF-1 is linked to. Deleting the line on the page does not delete the entry
    // yet; its number waits on trnList for the card's save.
    const int32_t sale = entries()[2].HeaderNo;
    TDrCrForm* f = editing("2410", "PIRK");
    choose(f, "SF-1");
    f->Delete();  // Delete is the line's while the card is edited
    EXPECT_EQ(f->ldMode, ldEDIT);
    EXPECT_EQ(f->lnList->Count(), 1);
    EXPECT_EQ(f->trnList->Of(dctrDELETED), std::vector<int32_t>{sale});
    EXPECT_TRUE(f->ChangesPending);
    EXPECT_EQ(f->iSel, 0) << "the row at the same place, else the last";
    choose(f, "MP-1");
    // The last line goes, so no row is left to select and iSel becomes -1.
    f->LineDelete();
    EXPECT_EQ(f->lnList->Count(), 0);
    EXPECT_EQ(f->iSel, -1);
    delete f;
}

class DebtLinePageInCurrency : public DebtLinePage {
protected:
    // The base fixture is set up first, because the settings, rates and card below are added to
    // what it prepares. All of it must be in place before a test opens the form.
    void SetUp() override
    {
        DebtLinePage::SetUp();
        putCurrencies(QStringLiteral("EUR"),
                      {QStringLiteral("USD"), QStringLiteral("GBP"), QStringLiteral("PLN"), QStringLiteral("CHF")});
        vxtest::CreditSettings credit;
        credit.CurrencyMode = true;
        putCredit(credit);
        // Only USD has rates, one from 2016-03-01 and one from 2024-04-01. The tests use CHF as
        // the currency that has none.
        debts.addRate(20160301, {{"USD", 1.10f}});
        debts.addRate(20240401, {{"USD", 1.25f}});
        // A card without lines: nothing is owed on it, so no repayment is proposed and there is no
        // exchange difference.
        debts.addCard('C', "2410", "SAVAS", "90");
    }
};

// The settings give EUR as the home currency, then USD, GBP, PLN and CHF. The box lists them
// backwards, so the home currency is the last item and has to be chosen by its code, not by index
// 0.
TEST_F(DebtLinePageInCurrency, CurrenciesAreOfferedLastToFirstWithTheHomeOneChosen)
{
    TDrCrForm* f = editing("2410", "SAVAS");
    f->LineTaken();
    QStringList offered;
    for (int i = 0; i < f->ts1_cbCurrency->count(); ++i)
        offered << f->ts1_cbCurrency->itemText(i);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("CHF"), QStringLiteral("PLN"), QStringLiteral("GBP"),
                                    QStringLiteral("USD"), QStringLiteral("EUR")}));
    EXPECT_EQ(f->ts1_cbCurrency->currentText(), QStringLiteral("EUR"));
    EXPECT_FALSE(f->ts1_cbCurrency->isHidden());
    delete f;
}

TEST_F(DebtLinePageInCurrency, PaymentInDollarsIsStoredAtTheRateFilesFigure)
{
    TDrCrForm* f = editing("2410", "SAVAS");
    f->LineReturned();
    // The date comes first and the currency after it, so the rate is looked up for 2016-03-01, the
    // very day of the first rate.
    onDate(f, 20160301);
    inCurrency(f, "USD");
    EXPECT_EQ(f->ts1_sRateDate->text(), IntDate2Str(20160301));
    EXPECT_EQ(f->ts1_sRate->text(), Float2Str6(1.10f));
    f->ts1_elCredit->setText(QStringLiteral("100,00"));
    f->LineSave();
    const drcr_line_record_type& l = savedLine(f);
    EXPECT_EQ(l.Cash.Currency.Curr.raw(), QByteArray("USD"));
    // Exact equality is right here although it is a float: the rate is copied from the rate file
    // with no arithmetic on it.
    EXPECT_EQ(vxtest::fieldCopy(l.Cash.Currency.Rate2015), 1.10f);
    EXPECT_EQ(vxtest::fieldCopy(l.Cash.CR), units(100));
    // 100 / 1.10 = 90.90909, rounded to four decimals 90.9091, which is 909091 ten-thousandths.
    // Cash keeps the amount in dollars, CR the one in the home currency.
    EXPECT_EQ(vxtest::fieldCopy(l.CR), 909091);
    EXPECT_EQ(vxtest::fieldCopy(l.Discount[1]), 0);
    delete f;
}

// A missing rate leaves the page's rate fields empty and is stored as 1, so both the currency
// amount and the home amount are 50.
TEST_F(DebtLinePageInCurrency, CurrencyWithoutARateCountsUnconverted)
{
    TDrCrForm* f = editing("2410", "SAVAS");
    f->LineTaken();
    onDate(f, 20240315);
    inCurrency(f, "CHF");
    EXPECT_TRUE(f->ts1_sRateDate->text().isEmpty());
    EXPECT_TRUE(f->ts1_sRate->text().isEmpty());
    EXPECT_TRUE(f->ts1_aeRc->text().isEmpty());
    f->ts1_elDebit->setText(QStringLiteral("50,00"));
    f->LineSave();
    const drcr_line_record_type& l = savedLine(f);
    EXPECT_EQ(l.Cash.Currency.Curr.raw(), QByteArray("CHF"));
    EXPECT_EQ(vxtest::fieldCopy(l.Cash.Currency.Rate2015), 1.0f);
    EXPECT_EQ(vxtest::fieldCopy(l.DB), units(50));
    EXPECT_EQ(vxtest::fieldCopy(l.Cash.DB), units(50));
    delete f;
}

TEST_F(DebtLinePageInCurrency, LineTakesOverTheCardsExchangeDifference)
{
    // 100 USD booked as 92,59 are worth 80,00 at 1,25 on 2024-04-01: 12,59 of difference.
    TDrCrForm* f = editing("2410", "JAV");
    // 92,59 - 80,00 = 12,59, written as 12 units and 5900 ten-thousandths. The second check takes
    // a day before the card's lines, where there is nothing to revalue.
    EXPECT_EQ(f->RevaluationAt(20240401), units(12) + 5900);
    EXPECT_EQ(f->RevaluationAt(20240229), 0) << "no line dated yet";
    f->LineReturned();
    // There is no rate for 2024-04-10 itself, so the latest earlier one applies, 1,25 from
    // 2024-04-01.
    onDate(f, 20240410);
    inCurrency(f, "USD");
    EXPECT_EQ(f->ts1_aeRc->text(), QStringLiteral("12,59"));
    f->ts1_elCredit->setText(QStringLiteral("50,00"));
    f->LineSave();
    const drcr_line_record_type& l = savedLine(f);
    // 50 / 1,25 = 40 in the home currency, a credit, hence the minus. The difference is kept apart
    // in Discount[1], also with a minus, because it lowers the debt.
    EXPECT_EQ(l.DB - l.CR, -units(40));
    EXPECT_EQ(vxtest::fieldCopy(l.Discount[1]), -(units(12) + 5900));
    delete f;
}

// The home currency is recognised by an empty code and a rate of 1; a stored EUR would make the
// line look like a currency line.
TEST_F(DebtLinePageInCurrency, HomeCurrencyLineIsStoredWithoutACode)
{
    TDrCrForm* f = editing("2410", "SAVAS");
    f->LineTaken();
    onDate(f, 20240315);
    f->ts1_elDebit->setText(QStringLiteral("20,00"));
    f->LineSave();
    const drcr_line_record_type& l = savedLine(f);
    EXPECT_TRUE(l.Cash.Currency.Curr.raw().isEmpty());
    EXPECT_EQ(vxtest::fieldCopy(l.Cash.Currency.Rate2015), 1.0f);
    EXPECT_EQ(vxtest::fieldCopy(l.DB), units(20));
    delete f;
}

}  // namespace

namespace {

// The card as a person works it in its window: a line typed on the page and saved there, the
// card then closed or cancelled and its question answered by Enter; the card read back.
class DebtLinesLeftUnsaved : public DebtLinePage {
protected:
    TDrCrForm* shownCard()
    {
        TDrCrForm* f = open();
        f->resize(820, 640);
        f->show();
        // Lets the layout and the pending events run, so that sizes and visibility are final
        // before a test clicks or measures.
        QApplication::processEvents();
        return f;
    }
    // Works through real clicks and key strokes, so the signals between the widgets and the form
    // take part, unlike in the tests that call the handlers. The fields are cleared first, because
    // typed keys are added to the text already there.
    void typeLine(TDrCrForm* f, const char* aDoc, const char* aDebit)
    {
        f->Button(bbiUP)->click();  // "Skolos padidėjimas"
        ASSERT_NE(f->emp, nullptr);
        f->ts1_eDocNo->clear();
        QTest::keyClicks(f->ts1_eDocNo, QString::fromLatin1(aDoc));
        f->ts1_elDebit->clear();
        QTest::keyClicks(f->ts1_elDebit, QString::fromLatin1(aDebit));
        f->Button(bbiSAVE)->click();  // "Išsaugoti eilutę"
        EXPECT_EQ(f->emp, nullptr) << qPrintable(boxes.texts().join(u'|'));
    }
    // A closed card frees itself on its next turn of the event loop.
    static void deleteLater(TDrCrForm* f)
    {
        // Delivering the deferred deletion normally frees the form and turns the pointer null, and
        // deleting null does nothing. If the form has not freed itself, it is deleted here, so
        // neither a leak nor a second deletion can happen.
        const QPointer<TDrCrForm> alive = f;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete alive.data();
    }
    static QStringList rows(const TDrCrForm* f)
    {
        QStringList out;
        for (int i = 0; i < f->lbLines->count(); ++i)
            out << f->lbLines->item(i)->text();
        return out;
    }
    // Both texts must stand in the same row; the document in one line and the amount in another do
    // not count.
    static bool listed(const TDrCrForm* f, const char* aDoc, const char* aAmount)
    {
        for (const QString& row : rows(f))
            if (row.contains(QString::fromLatin1(aDoc)) && row.contains(QString::fromLatin1(aAmount)))
                return true;
        return false;
    }
    bool stored(const char* aAccount, const char* aCode, const char* aDoc, int64_t aDebit)
    {
        // This overload hides the fixture's stored, so the call has to name its class. Document
        // and debit must both match the stored line.
        for (const drcr_line_record_type& l : DebtCardFixture::stored(aAccount, aCode))
            if (l.Doc.Code.raw() == aDoc && l.DB == aDebit)
                return true;
        return false;
    }
};

TEST_F(DebtLinesLeftUnsaved, RegressALineSavedOnThePageOutlivesTheClosesDefaultAnswer)
{
    TDrCrForm* f = shownCard();
    show(f, "2410", "PIRK");
    f->Button(bbiEDIT)->click();
    ASSERT_EQ(f->ldMode, ldEDIT);
    typeLine(f, "A-3", "10,00");
    EXPECT_TRUE(listed(f, "A-3", "10,00")) << qPrintable(rows(f).join(u'\n'));
    // PIRK's balance was 200 before the line, so the new 10 shows in the header's balance even
    // though the card is not saved yet.
    EXPECT_EQ(f->elBalance->text().trimmed(), QStringLiteral("210,00"));
    // The card says its lines wait for its own save, whole and on the screen at this size.
    EXPECT_EQ(f->lLinesNote->text(), TDrCrForm::UnsavedLinesNote());
    EXPECT_TRUE(f->lLinesNote->isVisible());
    // The label's corner is translated into the form's coordinates, so a note pushed over the
    // window's edge by the layout would fail the next check.
    const QRect note(f->lLinesNote->mapTo(f, QPoint()), f->lLinesNote->size());
    EXPECT_TRUE(f->rect().contains(note)) << "the note lies inside the window";
    EXPECT_GE(f->lLinesNote->height(), f->lLinesNote->heightForWidth(f->lLinesNote->width()))
        << "the note is not cut";
    f->grab().save(QStringLiteral("/tmp/debt-card-unsaved-line.png"));

    {
        // Enter goes to whichever button is the default, so the box itself decides the answer. The
        // helper works within this block only, and its record of texts and buttons is read before
        // it ends.
        vxtest::MessageBoxRecorder::EnterOnRealBoxes enter(boxes);
        f->close();
        EXPECT_EQ(enter.texts(), QStringList{QStringLiteral(
                                     "Skolos: Pakeitimai bus neišsaugoti. Kortelės eilutė „A-3“ dar neišsaugota.")});
        EXPECT_EQ(enter.pressed(), QStringList{QStringLiteral("&Išsaugoti")});
    }
    EXPECT_TRUE(stored("2410", "PIRK", "A-3", units(10)));
    EXPECT_FALSE(f->isVisible()) << "the close went on once the card was saved";
    // The form closed and so deletes itself, which is why the helper is used here; the second form
    // below was not closed and is deleted directly.
    deleteLater(f);

    // A new form reads the card again, so the line and the balance seen now come from the files.
    f = shownCard();
    show(f, "2410", "PIRK");
    EXPECT_TRUE(listed(f, "A-3", "10,00")) << qPrintable(rows(f).join(u'\n'));
    EXPECT_EQ(f->elBalance->text().trimmed(), QStringLiteral("210,00"));
    delete f;
}

TEST_F(DebtLinesLeftUnsaved, RegressANewCardsTwoLinesOutliveItsCancelsDefaultAnswer)
{
    TDrCrForm* f = shownCard();
    f->Button(bbiADD)->click();
    ASSERT_EQ(f->ldMode, ldADD);
    // The header is typed before the lines and must be sound, since the default answer saves the
    // whole new card and a refused header would keep it in ldADD.
    QTest::keyClicks(f->elCtrlAcct, QStringLiteral("4430"));
    QTest::keyClicks(f->elCode, QStringLiteral("PIRK"));
    QTest::keyClicks(f->elAccount, QStringLiteral("2410"));
    typeLine(f, "A-3", "10,00");
    typeLine(f, "A-4", "5,00");
    {
        vxtest::MessageBoxRecorder::EnterOnRealBoxes enter(boxes);
        f->Button(bbiCANCEL)->click();  // the card's "Neišsaugoti"
        // With two lines the question uses the plural and names both, in the order they were
        // entered.
        EXPECT_EQ(enter.texts(), QStringList{QStringLiteral("Skolos: Pakeitimai bus neišsaugoti. Kortelės eilutės "
                                                            "„A-3“, „A-4“ dar neišsaugotos.")});
    }
    // A cancel, unlike a close, leaves the form open after the save and back in ldLOOKUP, so it is
    // deleted directly.
    EXPECT_EQ(f->ldMode, ldLOOKUP) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_TRUE(stored("4430", "PIRK", "A-3", units(10)));
    EXPECT_TRUE(stored("4430", "PIRK", "A-4", units(5)));
    delete f;

    f = shownCard();
    show(f, "4430", "PIRK");
    EXPECT_TRUE(listed(f, "A-3", "10,00") && listed(f, "A-4", "5,00")) << qPrintable(rows(f).join(u'\n'));
    delete f;
}

// Only the button that says so drops the lines: "Neišsaugoti" on the question leaves the
// card as it was stored; "Grįžti" keeps the line in the card being edited.
TEST_F(DebtLinesLeftUnsaved, TheQuestionsOtherAnswersDropOrKeepEditing)
{
    TDrCrForm* f = shownCard();
    show(f, "2410", "PIRK");
    f->Button(bbiEDIT)->click();
    typeLine(f, "A-3", "10,00");
    // Cleared so that the two questions below are the first and second in the recorder's list.
    boxes.clear();
    boxes.queueAnswer(vx::mrCancel);  // "Grįžti"
    f->close();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->ldMode, ldEDIT);
    EXPECT_TRUE(listed(f, "A-3", "10,00"));
    // mrYes agrees to lose the changes, so it is the answer that drops the line; saving has its
    // own button, mrSave, which stands first in the list checked below.
    boxes.queueAnswer(vx::mrYes);  // "Neišsaugoti"
    f->close();
    EXPECT_FALSE(f->isVisible());
    EXPECT_FALSE(stored("2410", "PIRK", "A-3", units(10)));
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[0].buttons, (QList<int>{vx::mrSave, vx::mrYes, vx::mrCancel}));
    deleteLater(f);
}

}  // namespace
