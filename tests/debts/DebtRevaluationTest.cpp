// The revaluation of foreign-currency debts over the standard company's cards: the line a
// card in dollars gets and its header's balance, nothing on a second run at the same rates,
// a rate not dated on the day, the proposal that balances, and failed writes that leave
// every card as it was.
#include "debts/DebtRevaluation.h"

#include "data/DUtils.h"
#include "data/MyErrors.h"
#include "debts/DebtCardFixture.h"
#include "debts/DrCr_Rcr.h"
#include "ledger/GlEntry.h"
#include "shell/mmDropDownPanel.h"
#include "support/BtrieveFault.h"
#include "support/PackedField.h"

#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include <string>

namespace {

using vxtest::units;

class DebtRevaluation : public vxtest::DebtCardFixture {
protected:
    void SetUp() override
    {
        DebtCardFixture::SetUp();
        debts.addRate(20240401, {{"USD", 1.25f}});
        // The cards' stored balances as a save leaves them: the run passes over a card of 0.
        TVexaBtrieve& f = file(dbDCHD);
        for (bool ok = f.StepFirstRecord(); ok; ok = f.StepNextRecord()) {
            auto& h = *static_cast<drcr_header_record_type*>(f.Data());
            TDrCrLineCollection lines(1, false, 1);
            vx::loadCardLines(file(dbDCLN), vx::cardKeyOf(h), lines, file(dbDCLN).RecordCount());
            h.Balance = vx::cardBalance(lines);
            f.UpdateRecord();
        }
    }
    vx::RevaluationResult run(int32_t aDate, bool aRecord = true, bool aPropose = true)
    {
        return vx::revalueDebts(aDate, aRecord, aPropose, {file(dbDCHD), file(dbDCLN), file(dbACCT), file(dbRATE)});
    }
    const drcr_line_record_type* revaluationLine(const char* aAccount, const char* aCode)
    {
        lines_ = stored(aAccount, aCode);
        for (const drcr_line_record_type& l : lines_)
            if (l.Notes.text() == vx::kRevaluationNotes)
                return &l;
        return nullptr;
    }
    std::vector<drcr_line_record_type> lines_;
};

TEST_F(DebtRevaluation, DollarCardGetsItsDifferenceAndItsBalanceFollows)
{
    // 100 USD booked as 92,59 are 99,9972 USD at the card's 1,08 and worth 79,9978 at 1,25.
    const vx::RevaluationResult r = run(20240401);
    EXPECT_TRUE(r.LinesWritten);
    const drcr_line_record_type* l = revaluationLine("2410", "JAV");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(vxtest::fieldCopy(l->Discount[1]), -(units(12) + 5900));
    EXPECT_EQ(vxtest::fieldCopy(l->DB), 0);
    EXPECT_EQ(vxtest::fieldCopy(l->Date), 20240401);
    EXPECT_EQ(l->Cash.Currency.Curr.raw(), QByteArray("USD"));
    EXPECT_EQ(vxtest::fieldCopy(l->Cash.Currency.Rate2015), 0.8f);
    const drcr_header_record_type h = card("2410", "JAV");
    EXPECT_EQ(vxtest::fieldCopy(h.Balance), units(80));
    EXPECT_EQ(vxtest::fieldCopy(h.LastDate), 20240401);
    EXPECT_EQ(revaluationLine("2410", "SKOL"), nullptr) << "home amounts only";

    const std::vector<QByteArray> cards = records(dbDCHD), lines = records(dbDCLN);
    const vx::RevaluationResult again = run(20240401);
    EXPECT_EQ(again.Revalued, 0);
    EXPECT_FALSE(again.LinesWritten);
    EXPECT_TRUE(again.Proposal.Lines.empty());
    EXPECT_EQ(records(dbDCHD), cards);
    EXPECT_EQ(records(dbDCLN), lines);
}

TEST_F(DebtRevaluation, RateNotDatedOnTheDayStopsTheRunWithNothingWritten)
{
    const std::vector<QByteArray> cards = records(dbDCHD), lines = records(dbDCLN);
    try {
        run(20240402);
        ADD_FAILURE() << "revalued";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Valiutos \"USD\" kursas nenustatytas šiai datai: %1.").arg(IntDate2Str(20240402)));
    }
    EXPECT_EQ(records(dbDCHD), cards);
    EXPECT_EQ(records(dbDCLN), lines);
}

TEST_F(DebtRevaluation, ProposalBalancesAgainstTheCollectors)
{
    const vx::RevaluationResult r = run(20240401, false, true);
    EXPECT_FALSE(r.LinesWritten);
    EXPECT_EQ(revaluationLine("2410", "JAV"), nullptr);
    int64_t debit = 0, credit = 0;
    bool collectors = false, control = false;
    for (const vx::GlProposalLine& l : r.Proposal.Lines) {
        debit += l.Debit;
        credit += l.Credit;
        collectors = collectors || (l.Account == FallbackAccount && l.Debit == units(12) + 5900);
        control = control || (l.Account == QStringLiteral("2410") && l.Credit == units(12) + 5900);
    }
    EXPECT_EQ(debit, credit);
    EXPECT_TRUE(collectors) << "the debtor's loss is debited to the collector";
    EXPECT_TRUE(control);
    EXPECT_EQ(r.Proposal.TransDate, 20240401);
    EXPECT_EQ(r.Proposal.Description, vx::kRevaluationNotes + QStringLiteral(" ") + IntDate2Str(20240401));
}

TEST_F(DebtRevaluation, FailedWriteLeavesEveryCardAsItWas)
{
    // Two cards differ (the dollars, and the supplier's discount kept in Discount[1]): a line
    // and a header each, then the commit.
    const std::vector<QByteArray> cards = records(dbDCHD), lines = records(dbDCLN);
    for (const char* spec : {"insert:1:ioerr", "update:1:ioerr", "insert:2:ioerr", "update:2:ioerr", "commit:1:ioerr"}) {
        SCOPED_TRACE(spec);
        try {
            vxtest::BtrieveFault fault(spec);
            run(20240401);
            ADD_FAILURE() << "revalued";
        } catch (const std::exception&) {
        }
        EXPECT_EQ(records(dbDCHD), cards);
        EXPECT_EQ(records(dbDCLN), lines);
    }
    EXPECT_EQ(run(20240401).Revalued, 2);
    EXPECT_NE(records(dbDCLN), lines);
}

TEST_F(DebtRevaluation, DialogRunsOnlyInCurrencyModeAndNotWithBothAnswersNo)
{
    auto* f = new TCurrencyRecurringForm(&main_);
    EXPECT_FALSE(f->RunButton()->isEnabled()) << "outside currency mode";
    delete f;
    vxtest::CreditSettings credit;
    credit.CurrencyMode = true;
    putCredit(credit);
    f = new TCurrencyRecurringForm(&main_);
    EXPECT_TRUE(f->RunButton()->isEnabled());
    vx::TLedgerRunForm::SetAnswer(f->rgRec, false);
    EXPECT_TRUE(f->RunButton()->isEnabled());
    vx::TLedgerRunForm::SetAnswer(f->rgTrans, false);
    EXPECT_FALSE(f->RunButton()->isEnabled());
    vx::TLedgerRunForm::SetAnswer(f->rgRec, true);
    EXPECT_TRUE(f->RunButton()->isEnabled());
    delete f;
}

TEST_F(DebtRevaluation, DialogWritesTheLinesAndOpenCardsShowThem)
{
    vxtest::CreditSettings credit;
    credit.CurrencyMode = true;
    putCredit(credit);
    TDrCrForm* card = open();
    show(card, "2410", "JAV");
    const int32_t shown = card->lnList->Count();
    auto* f = new TCurrencyRecurringForm(&main_);
    QCoreApplication::sendPostedEvents(f, WM_AFTERCREATE);
    f->dtToDate->SetDate(QDate(2024, 4, 1));
    f->dtToDateChange();
    vx::TLedgerRunForm::SetAnswer(f->rgTrans, false);
    f->F10Click();
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(f->StatusText()->text(), QStringLiteral("VALIUTINĖS SKOLOS PERSKAIČIUOTOS SĖKMINGAI"));
    EXPECT_EQ(card->lnList->Count(), shown + 1);
    EXPECT_NE(revaluationLine("2410", "JAV"), nullptr);
    f->F10Click();
    EXPECT_EQ(f->StatusText()->text(), QStringLiteral("VALIUTINIŲ SKOLŲ PERSKAIČIUOTI NEBEREIKIA"));
    delete f;
    delete card;
}

}  // namespace
