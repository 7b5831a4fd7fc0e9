// The accounting periods form driven offscreen over a company made from the template.
#include "ledger/Periods.h"

#include "data/Acct_Dat.h"
#include "data/DUtils.h"
#include "data/GL_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/Vexa_DB.h"
#include "ledger/CompanyFixture.h"
#include "ledger/PeriodLayout.h"
#include "shell/NumInput.h"
#include "data/lBtrErr.h"
#include "support/BtrieveFault.h"
#include "support/Captions.h"
#include "support/MessageBoxRecorder.h"
#include "support/QtPrint.h"
#include "support/PackedField.h"

#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Opens the real form over a fresh company and drives it through its buttons and fields. Message
// boxes are recorded and answered from a queue, so a test must queue an answer before the click
// that asks.
class PeriodFormTest : public vxtest::CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        // Points the user's settings at a temporary folder, so that window settings of whoever
        // runs the tests stay out of it.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        LoadGnrlSettings();
    }
    // Builds the form directly through CreateForm() instead of waiting for the posted message that
    // does it in the program.
    std::unique_ptr<TPeriodForm> open()
    {
        auto form = std::make_unique<TPeriodForm>(nullptr);
        // The unique_ptr owns the form. If closing deleted it as well, it would be freed twice,
        // and a test could not look at it after the exit button.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->CreateForm();
        form->show();
        return form;
    }
    // Returns the end dates as shown, which are in PerBegDate despite its name. Rows that are
    // hidden are left out, so the size is the number of periods in use.
    static QStringList ends(const TPeriodForm& form)
    {
        QStringList out;
        for (const auto& r : form.Rows)
            if (!r.PerBegDate->isHidden())
                out << r.PerBegDate->text();
        return out;
    }
    period_dates_record_type stored()
    {
        period_dates_record_type p{};
        GetGnrl("PERIOD_DATES", sizeof p, &p);
        return p;
    }
    static void typeYear(TPeriodForm& form, int year)
    {
        form.eBegDate->setText(QString::number(year));
        // setText() does not emit textEdited, the signal for typing by the user, so it is sent by
        // hand.
        emit form.eBegDate->textEdited(form.eBegDate->text());
    }

    QTemporaryDir settingsDir;
    vxtest::MessageBoxRecorder boxes;
};

}  // namespace

TEST_F(PeriodFormTest, NewCompanySetsItsFirstYearUpAndSavesIt)
{
    auto form = open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Laikotarpiai"));
    EXPECT_TRUE(form->SettingUp());
    EXPECT_EQ(form->Button(bbiSAVE)->toolTip(), QStringLiteral("Vykdyti"));
    EXPECT_TRUE(form->eBegDate->isEnabled());
    EXPECT_EQ(form->eBegDate->text(), QStringLiteral("2026"));
    EXPECT_FALSE(form->Rows[0].PerName->isEnabled());
    EXPECT_FALSE(form->Button(bbiPREV)->isEnabled());
    // The two arrow buttons are labelled with the year they lead to.
    EXPECT_EQ(form->Button(bbiNEXT)->text(), QStringLiteral("2027"));

    typeYear(*form, 2024);
    // The month ends follow the typed year at once, before anything is saved: 2024 already gives
    // 29 February.
    EXPECT_EQ(ends(*form).value(1), IntDate2Str4(20240229));
    EXPECT_EQ(ends(*form).size(), 12);
    // One button has two roles. While the first year is being set up it carries that out, and
    // afterwards the same button saves.
    form->Button(bbiSAVE)->click();  // "Vykdyti"
    EXPECT_FALSE(form->SettingUp());
    EXPECT_EQ(form->Button(bbiSAVE)->toolTip(), QStringLiteral("Išsaugoti"));
    EXPECT_FALSE(form->eBegDate->isEnabled());
    EXPECT_TRUE(form->Rows[0].PerName->isEnabled());
    form->Rows[0].PerName->setText(QStringLiteral("Sausis 24"));
    emit form->Rows[0].PerName->textEdited(form->Rows[0].PerName->text());
    form->Button(bbiSAVE)->click();  // "Išsaugoti"
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.texts().join(u'|').toStdString();
    const period_dates_record_type p = stored();
    EXPECT_EQ(vxtest::fieldCopy(p.BegDate), 20240101);
    EXPECT_EQ(vxtest::fieldCopy(p.YearPeriods[0][1].EndDate), 20240229);
    EXPECT_EQ(p.YearPeriods[0][11].EndDate, 20241231);
    EXPECT_EQ(p.YearPeriods[0][0].Name.text(), QStringLiteral("Sausis 24"));
    EXPECT_EQ(vxtest::fieldCopy(PeriodDates.BegDate), 20240101);
}

TEST_F(PeriodFormTest, CompanyWithoutAFirstYearOpensQuietlyAndAsksForItAtSetUp)
{
    period_dates_record_type none{};
    // Replaces the stored record with one that has no first year. The settings are then loaded
    // again, so that memory matches the file before the form opens.
    EmptyGnrlRecord("PERIOD_DATES", sizeof none, &none);
    PutGnrl(sizeof none, &none);
    LoadGnrlSettings();
    ASSERT_EQ(vxtest::fieldCopy(PeriodDates.BegDate), 0);
    // Opened as the main window opens it: shown first, built by its posted message.
    TPeriodForm form(nullptr);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.show();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.texts().join(u'|').toStdString();
    EXPECT_TRUE(form.eBegDate->text().isEmpty());
    form.eBegDate->setFocus();
    form.Button(bbiSAVE)->setFocus(Qt::TabFocusReason);  // leaving the empty year says nothing
    QApplication::processEvents();
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.texts().join(u'|').toStdString();

    // Without a typed year the button is disabled and a click would do nothing, so it is enabled
    // by hand to reach the check of the empty field.
    form.Button(bbiSAVE)->setEnabled(true);
    form.Button(bbiSAVE)->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("<Pradžios data> laukas turi būti užpildytas.")});
    EXPECT_TRUE(form.SettingUp());
    // The refused set-up has written nothing.
    EXPECT_EQ(vxtest::fieldCopy(stored().BegDate), 0);
}

TEST_F(PeriodFormTest, SetUpStoresTheMonthsAndLeavesNothingPending)
{
    auto form = open();
    typeYear(*form, 2025);
    form->Button(bbiSAVE)->click();  // "Vykdyti"
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.texts().join(u'|').toStdString();
    // Carrying out the set-up also stores the record, without a second click to save.
    EXPECT_EQ(vxtest::fieldCopy(stored().BegDate), 20250101);
    EXPECT_EQ(stored().YearPeriods[0][11].EndDate, 20251231);
    EXPECT_FALSE(form->ChangesPending);
    EXPECT_FALSE(form->Button(bbiSAVE)->isEnabled());
    // With nothing pending the form closes without asking about unsaved changes.
    form->Button(_bbiEXIT)->click();  // "Baigti"
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.texts().join(u'|').toStdString();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(PeriodFormTest, SetUpOutsideTheYearsShowsTheRangeError)
{
    auto form = open();
    typeYear(*form, 1979);
    form->Button(bbiSAVE)->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Reikšmė 1979 už intervalo [1980, 2079] ribų.")});
    // After the error the form is still in set-up, so the user can type another year.
    EXPECT_TRUE(form->SettingUp());
}

TEST_F(PeriodFormTest, NextYearIsOpenedOnlyWhenTheUserAgrees)
{
    auto form = open();
    EXPECT_FALSE(form->Button(bbiSAVE)->isEnabled());  // nothing to set up before a year is typed
    typeYear(*form, 2026);
    form->Button(bbiSAVE)->click();  // "Vykdyti"
    boxes.queueAnswer(vx::mrNo);
    form->Button(bbiNEXT)->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Pradėti 2027 metus")});
    // A No leaves both the shown year and the number of following years as they were.
    EXPECT_EQ(form->Layout().currYear, 0);
    EXPECT_EQ(form->Layout().Copy.NextYears, 0);

    boxes.queueAnswer(vx::mrYes);
    form->Button(bbiNEXT)->click();
    EXPECT_EQ(form->Layout().currYear, 1);
    // Numbering continues from the first year, so the second one starts at 13.
    EXPECT_EQ(form->Rows[0].PerNo->text(), QStringLiteral("13"));
    // 2027 is not a leap year, so February ends on the 28th.
    EXPECT_EQ(ends(*form).value(1), IntDate2Str4(20270228));
    // A following year's statuses cannot be switched here.
    EXPECT_EQ(form->Rows[0].PerStatus->checkedId(), 3);
    EXPECT_FALSE(form->Rows[0].PerStatus->button(0)->isEnabled());
    EXPECT_TRUE(form->Button(bbiPREV)->isEnabled());
    EXPECT_EQ(form->Button(bbiPREV)->text(), QStringLiteral("2026"));
    // Opens three more years, one confirmation each, up to the limit of the first year and four
    // following ones. The button for the next year is then disabled.
    for (int year = 2; year <= 4; ++year) {
        boxes.queueAnswer(vx::mrYes);
        form->Button(bbiNEXT)->click();
    }
    EXPECT_EQ(form->Layout().currYear, 4);
    EXPECT_FALSE(form->Button(bbiNEXT)->isEnabled());
    form->Button(bbiPREV)->click();
    EXPECT_EQ(form->Layout().currYear, 3);
    form->Button(bbiSAVE)->click();
    // Saving stores all five years, 5 × 12 = 60 periods, although the form has gone back to the
    // fourth.
    EXPECT_EQ(stored().NPeriods, 60);
    EXPECT_EQ(stored().NextYears, 4);
}

TEST_F(PeriodFormTest, CountsTheJournalTransactionsOfEachPeriod)
{
    {
        TVexaBtrieve glth(dbGLTH);
        glth.Open();
        // Two transactions fall on the last day of January and one on the first of February, so a
        // wrong period boundary would change the counts 2, 1 and 0.
        for (int32_t date : {20260131, 20260131, 20260201}) {
            gl_trans_header_record_type h{};
            h.TransDate = date;
            h.Status = 'N';
            std::memcpy(glth.Data(), &h, sizeof h);
            glth.InsertRecord();
        }
        // The file is closed before the form opens and reads the journal itself.
        glth.Close();
    }
    auto form = open();
    // Counts are padded on the left to five characters, so "    2" is four spaces and the digit.
    EXPECT_EQ(form->Rows[0].PerNTrans->text(), QStringLiteral("    2"));
    EXPECT_EQ(form->Rows[1].PerNTrans->text(), QStringLiteral("    1"));
    EXPECT_EQ(form->Rows[2].PerNTrans->text(), QStringLiteral("    0"));
    EXPECT_TRUE(form->SettingUp());  // nothing posted yet
}

// A bare count of transactions says nothing without its heading.
TEST_F(PeriodFormTest, TheCountColumnHasItsHeading)
{
    auto form = open();
    // Lets pending show and layout events run before the heading is looked up.
    QApplication::processEvents();
    EXPECT_EQ(vx::test::headingAbove(form->Rows[0].PerNTrans), QStringLiteral("Operacijų"));
}

TEST_F(PeriodFormTest, BadFebruaryEndIsShownOnceAtOpening)
{
    // The wrong date goes into the loaded record, which is the one the form checks at opening.
    PeriodDates.YearPeriods[0][1].EndDate = 20260229;  // 2026 is no leap year
    auto form = open();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Neteisinga data (formatas yyyymmdd): 20260229.")});
    // Opening also corrects the date in the loaded record, which is why the second opening below
    // shows no message.
    EXPECT_EQ(vxtest::fieldCopy(PeriodDates.YearPeriods[0][1].EndDate), 20260228);
    form.reset();
    boxes.clear();
    auto again = open();
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(PeriodFormTest, PostedTransactionLocksTheFirstYear)
{
    {
        TVexaBtrieve glth(dbGLTH);
        glth.Open();
        gl_trans_header_record_type h{};
        h.TransDate = 20260110;
        // Status 'I' marks the transaction as posted. With 'N', as in the test of the counts, the
        // form would still offer the set-up.
        h.Status = 'I';
        std::memcpy(glth.Data(), &h, sizeof h);
        glth.InsertRecord();
        glth.Close();
    }
    auto form = open();
    EXPECT_FALSE(form->SettingUp());
    EXPECT_FALSE(form->eBegDate->isEnabled());
    EXPECT_EQ(form->Button(bbiSAVE)->toolTip(), QStringLiteral("Išsaugoti"));
    EXPECT_TRUE(form->Rows[0].PerName->isEnabled());
}

TEST_F(PeriodFormTest, FailedSaveLeavesTheStoredRecord)
{
    auto form = open();
    typeYear(*form, 2026);
    form->Button(bbiSAVE)->click();  // "Vykdyti"
    form->Button(bbiSAVE)->click();
    const period_dates_record_type before = stored();
    // The text is set without textEdited, so F10Click has to take it from the field itself.
    form->Rows[0].PerName->setText(QStringLiteral("Pakeistas"));
    for (const char* fault : {"update:1:ioerr", "commit:1:ioerr"}) {
        SCOPED_TRACE(fault);
        // Declared inside the loop, so each fault ends with its pass and the save after the loop
        // meets none.
        vxtest::BtrieveFault failing(fault);
        EXPECT_THROW(form->F10Click(), EBtrieveException);
        const period_dates_record_type after = stored();
        EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0);
        // A failed save must also end its transaction, or the next attempt would start inside the
        // old one.
        EXPECT_FALSE(form->inTransaction);
    }
    // The typed name survived both failures, so saving again is enough to store it.
    form->F10Click();
    EXPECT_EQ(stored().YearPeriods[0][0].Name.text(), QStringLiteral("Pakeistas"));
}

TEST_F(PeriodFormTest, OnlyOpenAndActivePeriodsOfTheFirstYearSwitch)
{
    // The statuses are changed in the loaded record before opening, because the form takes its
    // working copy from there. Setting the year up keeps them.
    PeriodDates.YearPeriods[0][0].Status = psFINISHED;
    PeriodDates.YearPeriods[0][1].Status = psACTIVE;
    auto form = open();
    typeYear(*form, 2026);
    form->Button(bbiSAVE)->click();  // "Vykdyti"
    const auto& closed = form->Rows[0].PerStatus;
    EXPECT_EQ(closed->checkedId(), 2);
    // A closed period offers no choice at all, not even the status it already has.
    for (int item = 0; item < 4; ++item)
        EXPECT_FALSE(closed->button(item)->isEnabled()) << item;
    const auto& active = form->Rows[1].PerStatus;
    EXPECT_EQ(active->checkedId(), 1);
    EXPECT_TRUE(active->button(0)->isEnabled());
    // An active period can go back to open, but it cannot be marked closed from this form.
    EXPECT_FALSE(active->button(2)->isEnabled());
    active->button(0)->click();  // "Atviras"
    form->Button(bbiSAVE)->click();
    EXPECT_EQ(stored().YearPeriods[0][1].Status, 'v');
    // Saving the switched period leaves the closed one next to it as it was.
    EXPECT_EQ(stored().YearPeriods[0][0].Status, psFINISHED);
}
