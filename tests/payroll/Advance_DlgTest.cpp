// The advance sheet dialog offscreen: a new sheet from the cards' advance specifications
// after the last advance sheet, on the advance day of the settings; the refusals of a save;
// the Add rules against the last sheets of both kinds; "Paredaguoti" and the plain edit; a
// line removed with the fewest writes; the save and the delete all or nothing under a
// failing write; the print with and without its signature column; the journal entry of the
// advances paid; a line edited through the person card.
#include "payroll/Advance_Dlg.h"

#include "data/DUtils.h"
#include "data/GL_Dat.h"
#include "data/KBL.h"
#include "data/Gnrl_Dat.h"
#include "data/Money.h"
#include "ledger/LedgerRun.h"
#include "ledger/TGL_Dlg.h"
#include "payroll/Advance.h"
#include "payroll/ErrorShade.h"
#include "payroll/Pers_Dlg.h"
#include "payroll/SheetDialog.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/Messages.h"
#include "shell/Report.h"
#include "shell/ReportPreview.h"
#include "shell/Run.h"
#include "shell/mmDropDownPanel.h"
#include "support/BtrieveWrites.h"
#include "support/CloseWindows.h"
#include "support/FaultLoop.h"
#include "support/LookupText.h"
#include "support/PayrollFiles.h"
#include "support/QtPrint.h"
#include "support/WhenWaiting.h"
#include "SheetDeletes.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QFile>
#include <QPrinter>
#include <QScopeGuard>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QListWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstring>

namespace {

using vxtest::units;

class AdvanceSheetForm : public vxtest::RunCompanyTest {
protected:
    void SetUp() override
    {
        addStandardLedger();
        payroll.addStandardPayroll();
        clearFile(dbWPHD);
        clearFile(dbAVHD);
        clearFile(dbAVLN);
        // May's advance paid and May's pay sheet accrued: June is next.
        payroll.addAdvanceSheet(20240515);
        setLastStatus(dbAVHD, 'I');
        payroll.addPaySheet(20240531);
        setLastStatus(dbWPHD, 'I');
        // P1 a fixed 200,00 whatever the wages; P3 30 % of ALG's 1 000,00; P2 none.
        setAdvance("P1", wpAMOUNT, units(200));
        setAdvance("P3", wpPERCENT, 0, 0.30f);
        changeSettings("DEFAULT WAGES", [](QByteArray& r) {
            r[vx::gnrl::WagesAdvanceDayAt] = char(20);
            r.replace(vx::gnrl::WagesJournalAt, 10, QByteArray("BENDR").leftJustified(10, '\0'));
            r.replace(vx::gnrl::WagesAdvanceAccountAt, 10, QByteArray("2410").leftJustified(10, '\0'));
            r.replace(vx::gnrl::WagesSalaryAccountAt, 10, QByteArray("4480").leftJustified(10, '\0'));
        });
        boxes.clear();
    }
    void TearDown() override
    {
        vxtest::closeWindows([this](QWidget& w) { return w.parentWidget() == &main_; });
    }
    void setLastStatus(db_type aDb, char aStatus) { payroll.setLastSheetStatus(aDb, aStatus); }
    void setAdvanceDay(int aDay)
    {
        changeSettings("DEFAULT WAGES", [aDay](QByteArray& r) { r[vx::gnrl::WagesAdvanceDayAt] = char(aDay); });
    }
    void updatePerson(const person_record_type& aPerson)
    {
        payroll.person(aPerson.PersonCode.text().toLatin1().constData());
        std::memcpy(file(dbPERS).Data(), &aPerson, sizeof aPerson);
        file(dbPERS).UpdateRecord();
    }
    void setAdvance(const char* aCode, std::uint8_t aType, std::int64_t aAmount, float aFactor = 0)
    {
        person_record_type p = payroll.person(aCode);
        new_extra_payment_type a{};
        a._Type = aType;
        if (aType == wpAMOUNT)
            a.Amount = aAmount;
        else
            a.Percent = aFactor;  // the factor shares its place
        p.Advance = a;
        updatePerson(p);
    }
    void setBank(const char* aCode, const char* aBank, const char* aAccount)
    {
        person_record_type p = payroll.person(aCode);
        p.BankCode.setText(QString::fromLatin1(aBank));
        p.BankAccount.setText(QString::fromLatin1(aAccount));
        updatePerson(p);
    }
    TAdvanceForm* open()
    {
        auto* f = new TAdvanceForm(&main_);
        QCoreApplication::sendPostedEvents(f, WM_AFTERCREATE);
        f->show();
        return f;
    }
    static QStringList column(const TLookupListView* aList, int aColumn) { return vxtest::lookupColumn(aList, aColumn); }
    static void clickSave(TAdvanceForm& f) { QTest::mouseClick(f.Button(bbiSAVE), Qt::LeftButton); }
    QString lastBox() const { return boxes.texts().isEmpty() ? QString() : boxes.texts().last(); }
    static QStringList codesOf(const std::vector<advance_line_record_type>& aLines)
    {
        QStringList codes;
        for (const auto& l : aLines)
            codes << l.PersonCode.text();
        return codes;
    }
    advance_header_record_type stored(std::int32_t aPeriodDate)
    {
        TVexaBtrieve& avhd = file(dbAVHD);
        if (!vx::findEqual(avhd, keys::AVHD::PeriodDate, &aPeriodDate, sizeof aPeriodDate))
            throw std::logic_error("no such advance sheet");
        return *static_cast<const advance_header_record_type*>(avhd.Data());
    }
    // June's sheet (pay date June 20) saved through the dialog.
    TAdvanceForm* savedJune()
    {
        auto* f = open();
        f->ClickNavButton(bbiADD);
        clickSave(*f);
        EXPECT_EQ(f->ldMode, ldLOOKUP) << qPrintable(boxes.texts().join(u'|'));
        return f;
    }
    int rowOf(TAdvanceForm& f, const char* aCode)
    {
        const auto lines = f.Lines();
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].PersonCode.raw() == QByteArray(aCode))
                return int(i);
        return -1;
    }
    std::int32_t newestHeaderNo()
    {
        std::int32_t no = 0;
        TVexaBtrieve& f = file(dbGLTH);
        for (bool ok = f.StepFirstRecord(); ok; ok = f.StepNextRecord())
            no = std::max(no, static_cast<const gl_trans_header_record_type*>(f.Data())->HeaderNo);
        return no;
    }

    vxtest::PayrollFiles payroll{*this};
    QWidget main_;
};

TEST_F(AdvanceSheetForm, IsRegisteredForItsAction) { EXPECT_NE(RegisteredDialog(QStringLiteral("TAdvanceForm")), nullptr); }

// The advance of each specification kind, read from the cards as they are stored.
TEST_F(AdvanceSheetForm, AdvanceOfEachSpecification)
{
    setAdvance("P2", wpTIMES, 0, 0.5f);
    const struct {
        const char* person;
        std::int64_t amount;
    } cases[] = {
        {"P1", units(200)},     // an amount: the wages of 1 234,56 do not count
        {"P2", units(1500) + 50},  // half of 3 000,01, to the stored unit
        {"P3", units(300)},     // 30 % of 1 000,00
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.person);
        const advance_line_record_type l = vx::computeAdvanceLine(payroll.person(c.person), file(dbWEXT), 20240620);
        EXPECT_EQ(l.Amount, c.amount);
        EXPECT_EQ(l.PeriodDate, 20240620);
        EXPECT_EQ(l.PersonCode.raw(), QByteArray(c.person));
    }
    // Every kind of wage entry counts, a deduction's ('A') too; an unknown code counts nothing.
    person_record_type kinds = vxtest::personRecord({"P7", "Visos rūšys", {{"ALG"}, {"ATSK"}, {"NEDA"}, {"MISSING"}}});
    new_extra_payment_type tenth{};
    tenth._Type = wpPERCENT;
    tenth.Percent = 0.10f;
    kinds.Advance = tenth;
    EXPECT_EQ(vx::computeAdvanceLine(kinds, file(dbWEXT), 20240620).Amount, units(118));
}

TEST_F(AdvanceSheetForm, NewSheetProposedSavedAndFoundAgain)
{
    auto* f = open();
    EXPECT_EQ(f->elPeriod->text(), QStringLiteral("2024.05"));
    ASSERT_TRUE(f->Button(bbiADD)->isEnabled());
    f->ClickNavButton(bbiADD);
    ASSERT_EQ(f->ldMode, ldADD);
    EXPECT_EQ(f->elPeriod->text(), QStringLiteral("2024.06"));
    EXPECT_EQ(f->dtPayDate->Date(), QDate(2024, 6, 20));
    EXPECT_EQ(codesOf(f->Lines()), (QStringList{"P1", "P3"})) << "P2 has no advance";
    ASSERT_EQ(f->lbLines->count(), 2);
    EXPECT_TRUE(f->lbLines->item(0)->text().endsWith(Money2Text(units(200)) + u'|'));
    EXPECT_TRUE(f->sTotal->text().endsWith(Money2Text(units(500)) + u'|')) << qPrintable(f->sTotal->text());
    EXPECT_FALSE(f->Button(bbiALT_EDIT)->isEnabled());
    EXPECT_FALSE(f->Button(bbiREG_GL)->isEnabled());
    clickSave(*f);
    ASSERT_EQ(f->ldMode, ldLOOKUP) << qPrintable(boxes.texts().join(u'|'));
    f->close();
    QCoreApplication::processEvents();

    const advance_header_record_type h = stored(20240620);
    EXPECT_EQ(h.PaymentDate, 20240620);
    EXPECT_EQ(h.Status, 'P');
    EXPECT_EQ(h.TransNo, 0);
    const std::vector<advance_line_record_type> lines = vx::readAdvanceLines(file(dbAVLN), 20240620);
    EXPECT_EQ(codesOf(lines), (QStringList{"P1", "P3"}));
    EXPECT_EQ(lines[1].LineNo, 1);

    auto* g = open();
    EXPECT_EQ(g->elPeriod->text(), QStringLiteral("2024.06"));
    EXPECT_EQ(g->lbLines->count(), 2);
    EXPECT_FALSE(g->Button(bbiADD)->isEnabled()) << "the last advance sheet is only prepared";
    EXPECT_TRUE(g->Button(bbiEDIT)->isEnabled());
    EXPECT_TRUE(g->Button(bbiPRINT)->isEnabled());
}

// The advance day in the month after the last advance sheet: held to the month's end (which
// the save refuses: an advance is paid within its month), or a month later for 15 or less.
TEST_F(AdvanceSheetForm, AdvanceDayGivesThePayAndPeriodDates)
{
    clearFile(dbAVHD);
    clearFile(dbWPHD);
    payroll.addAdvanceSheet(20240315);
    setLastStatus(dbAVHD, 'I');
    setAdvanceDay(31);
    auto* f = open();
    f->ClickNavButton(bbiADD);
    EXPECT_EQ(f->elPeriod->text(), QStringLiteral("2024.04"));
    EXPECT_EQ(f->dtPayDate->Date(), QDate(2024, 4, 30));
    const std::vector<QByteArray> before = records(dbAVHD);
    clickSave(*f);
    EXPECT_EQ(lastBox(), QStringLiteral("Reikšmė %1 už intervalo [%2, %3] ribų.")
                             .arg(IntDate2Str4(20240430), IntDate2Str4(20240401), IntDate2Str4(20240429)));
    EXPECT_EQ(f->ldMode, ldADD);
    EXPECT_EQ(records(dbAVHD), before);
    f->ClickNavButton(bbiCANCEL);

    setAdvanceDay(15);
    f->ClickNavButton(bbiADD);
    EXPECT_EQ(f->dtPayDate->Date(), QDate(2024, 5, 15)) << "paid the next month";
    clickSave(*f);
    ASSERT_EQ(f->ldMode, ldLOOKUP) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(stored(20240415).PaymentDate, 20240515) << "the period date the 15th of the advanced month";
}

TEST_F(AdvanceSheetForm, SaveRefusals)
{
    payroll.addPaySheet(20240630);
    setLastStatus(dbWPHD, 'I');
    auto* f = open();
    f->ClickNavButton(bbiADD);
    ASSERT_EQ(f->ldMode, ldADD);
    const struct {
        const char* period;
        QDate pay;
        QString message;
    } cases[] = {
        {"", QDate(2024, 6, 20), QStringLiteral("<Periodas> laukas turi būti užpildytas.")},
        {"2024.13", QDate(2024, 6, 20), QStringLiteral("Neteisinga data (formatas %1): 2024.13.")},
        {"2024.05", QDate(2024, 6, 15), QStringLiteral("Periodas:2024.05  kartojasi.")},
        {"2024.04", QDate(2024, 6, 20), QStringLiteral("2024.04 yra ne didesnis nei 2024.05.")},  // May's advance
        {"2024.06", QDate(2024, 6, 20), QStringLiteral("2024.06 yra ne didesnis nei 2024.06.")},  // June's pay sheet
    };
    EXPECT_FALSE(f->sPeriod->text().isEmpty()) << "the accounting period of June";
    const std::vector<QByteArray> before = records(dbAVHD);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.period);
        f->elPeriod->setText(QString::fromLatin1(c.period));
        EXPECT_EQ(vx::shadedError(f->elPeriod), QByteArray(c.period) == "2024.13") << "only a month that does not read";
        f->dtPayDate->setDate(c.pay);
        ASSERT_TRUE(f->Button(bbiSAVE)->isEnabled());
        clickSave(*f);
        QString expected = c.message;
        if (expected.contains(QStringLiteral("%1")))
            expected = expected.arg(Kbl2String(vx::dateSettings().datePicture));
        EXPECT_EQ(lastBox(), expected);
        EXPECT_NE(f->ldError, 0) << "the refusal's code is kept";
        EXPECT_EQ(f->ldMode, ldADD);
        EXPECT_EQ(records(dbAVHD), before);
    }
}

// No new advance sheet while the last one or the last pay sheet is still prepared.
TEST_F(AdvanceSheetForm, AddFollowsTheLastSheetsOfBothKinds)
{
    const struct {
        char advance;
        char pay;
        bool add;
    } cases[] = {{'I', 'I', true}, {'P', 'I', false}, {'I', 'P', false}};
    for (const auto& c : cases) {
        SCOPED_TRACE((std::string{c.advance, c.pay}));
        setLastStatus(dbAVHD, c.advance);
        setLastStatus(dbWPHD, c.pay);
        auto* f = open();
        EXPECT_EQ(f->Button(bbiADD)->isEnabled(), c.add);
        f->close();
        QCoreApplication::processEvents();
    }
    clearFile(dbAVHD);
    setLastStatus(dbWPHD, 'I');
    auto* f = open();
    EXPECT_TRUE(f->Button(bbiADD)->isEnabled()) << "the first advance sheet";
    EXPECT_FALSE(f->Button(bbiEDIT)->isEnabled());
    EXPECT_FALSE(f->Button(bbiPRINT)->isEnabled());
}

// "Paredaguoti" shows the lines as stored and the save keeps them so; a plain edit computes
// them again from the cards and offers Save.
TEST_F(AdvanceSheetForm, AltEditKeepsTheStoredLinesAndTheEditComputesThem)
{
    TAdvanceForm* f = savedJune();
    setAdvance("P1", wpAMOUNT, units(250));
    const std::vector<QByteArray> avln = records(dbAVLN);

    QTest::mouseClick(f->Button(bbiALT_EDIT), Qt::LeftButton);
    ASSERT_EQ(f->ldMode, ldEDIT);
    EXPECT_FALSE(f->ChangesPending);
    EXPECT_EQ(f->Lines()[std::size_t(rowOf(*f, "P1"))].Amount, units(200));
    f->rgStatus->button(1)->click();
    clickSave(*f);
    ASSERT_EQ(f->ldMode, ldLOOKUP) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(records(dbAVLN), avln) << "the save does not compute the lines";
    EXPECT_EQ(stored(20240620).Status, 'I');

    setLastStatus(dbAVHD, 'P');
    f->RereadPosition();
    f->SetData();
    f->ClickNavButton(bbiEDIT);
    ASSERT_EQ(f->ldMode, ldEDIT);
    EXPECT_TRUE(f->ChangesPending);
    EXPECT_TRUE(f->Button(bbiSAVE)->isEnabled());
    EXPECT_EQ(f->Lines()[std::size_t(rowOf(*f, "P1"))].Amount, units(250));
}

// Removing a line deletes exactly its record; the others are not written.
TEST_F(AdvanceSheetForm, RemovedLineIsTheOnlyWrite)
{
    setAdvance("P2", wpAMOUNT, units(100));
    TAdvanceForm* f = savedJune();
    f->ClickNavButton(bbiEDIT);
    ASSERT_EQ(f->ldMode, ldEDIT);
    EXPECT_FALSE(f->ChangesPending) << "the cards are as the sheet was saved";
    f->lbLines->setCurrentRow(2);
    EXPECT_EQ(f->Button(bbiDELETE)->toolTip(), QStringLiteral("Ištrinti eilutę"));
    EXPECT_EQ(f->Button(bbiADD)->toolTip(), QStringLiteral("Įterpti eilutę"));
    f->ClickNavButton(bbiDELETE);
    EXPECT_EQ(codesOf(f->Lines()), (QStringList{"P1", "P2"}));
    EXPECT_EQ(f->lbLines->currentRow(), 1) << "the new last line";
    vxtest::BtrieveWrites writes;
    clickSave(*f);
    ASSERT_EQ(f->ldMode, ldLOOKUP) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(writes.deletes(dbAVLN), 1);
    EXPECT_EQ(writes.inserts(dbAVLN), 0);
    EXPECT_EQ(writes.updates(dbAVLN), 0);
    EXPECT_EQ(codesOf(vx::readAdvanceLines(file(dbAVLN), 20240620)), (QStringList{"P1", "P2"}));
}

// A line added through the person browser, which offers only persons not on the sheet.
TEST_F(AdvanceSheetForm, LineAddedFromThePersonBrowser)
{
    TAdvanceForm* f = savedJune();
    setAdvance("P2", wpAMOUNT, units(100));
    f->ClickNavButton(bbiEDIT);
    f->lbLines->setCurrentRow(0);
    f->ClickNavButton(bbiADD);
    ASSERT_NE(f->LookupPerson, nullptr);
    EXPECT_EQ(column(f->LookupPerson, 0), QStringList{"P2"}) << "P1 and P3 are on the sheet";
    f->LookupPerson->selectRow(0);
    f->LookupPersonDblClick();
    EXPECT_EQ(codesOf(f->Lines()), (QStringList{"P1", "P2", "P3"}));
    EXPECT_EQ(f->lbLines->currentRow(), 1);
    EXPECT_EQ(f->Lines()[1].Amount, units(100));
    EXPECT_EQ(f->Lines()[2].LineNo, 2);
    EXPECT_TRUE(f->ChangesPending);
}

// The sheet browser from the typed month: a row a sheet with its dates, status and total;
// the chosen sheet is shown.
TEST_F(AdvanceSheetForm, SheetBrowserShowsTheChosenSheet)
{
    TAdvanceForm* f = savedJune();
    EXPECT_EQ(f->elPeriod->text(), QStringLiteral("2024.06"));
    f->elPeriod->setText(QStringLiteral("2024.04"));
    // The month's search button is back once the save has returned to browsing.
    ASSERT_TRUE(f->elPeriod->RightButton()->isVisible());
    f->elPeriod->RightButton()->trigger();
    ASSERT_NE(f->LookupWages, nullptr);
    const QStringList periods = column(f->LookupWages, 0);
    ASSERT_EQ(periods, (QStringList{IntDate2Str4(20240515), IntDate2Str4(20240620)}));
    EXPECT_EQ(column(f->LookupWages, 1), (QStringList{IntDate2Str4(20240515), IntDate2Str4(20240620)}));
    EXPECT_EQ(column(f->LookupWages, 2), (QStringList{"Išmokėtas", "Paruoštas"}));
    EXPECT_EQ(column(f->LookupWages, 3)[1], Money2Text(units(500)));
    f->LookupWages->selectRow(0);
    f->LookupWagesDblClick();
    EXPECT_EQ(f->LookupWages, nullptr);
    EXPECT_EQ(f->elPeriod->text(), QStringLiteral("2024.05"));
    EXPECT_TRUE(f->Lines().empty()) << "May's sheet has no lines in this company";
}

// A save that inserts, updates and deletes lines leaves AVHD and AVLN as they were whichever
// of its writes fails.
TEST_F(AdvanceSheetForm, SaveAllOrNothing)
{
    setAdvance("P2", wpAMOUNT, units(100));
    TAdvanceForm* f = savedJune();
    payroll.addPerson({"P4", "Naujokas", {{"ALG"}}, 0, 0, "", "6000", "ADM"});  // between P1 and P3 in every order
    setAdvance("P4", wpAMOUNT, units(50));
    std::vector<QByteArray> avhd, avln;
    int saves = 0;
    const int failures = vxtest::faultLoop(
        {"insert", "update", "delete", "commit"},
        [&] {
            bool saved = false;
            try {
                f->ChangesPending = true;
                f->EditSave();
                saved = f->ldMode == ldLOOKUP;
            } catch (const std::exception&) {
            }
            return saved;
        },
        [&] {
            EXPECT_EQ(records(dbAVHD), avhd);
            EXPECT_EQ(records(dbAVLN), avln);
        },
        {.Prepare =
             [&] {
                 avhd = records(dbAVHD);
                 avln = records(dbAVLN);
                 if (f->ldMode != ldLOOKUP)
                     return;  // a failed save keeps the user's sheet
                 // P1 changes, P2 leaves, P4 comes in its place; the status too.
                 setAdvance("P1", wpAMOUNT, units(200) + saves + 1);
                 f->RereadPosition();
                 f->SetData();
                 f->ClickNavButton(bbiEDIT);
                 ASSERT_EQ(f->ldMode, ldEDIT);
                 f->lbLines->setCurrentRow(rowOf(*f, "P2"));
                 f->LineDelete();
                 f->lbLines->setCurrentRow(0);
                 f->ClickNavButton(bbiADD);
                 ASSERT_NE(f->LookupPerson, nullptr);
                 f->LookupPerson->selectRow(int(column(f->LookupPerson, 0).indexOf(QStringLiteral("P4"))));
                 f->LookupPersonDblClick();
                 ASSERT_EQ(codesOf(f->Lines()), (QStringList{"P1", "P4", "P3"}));
                 f->rgStatus->button(1)->click();
             },
         .Completed =
             [&] {
                 ++saves;
                 EXPECT_EQ(stored(20240620).Status, 'I');
                 EXPECT_EQ(codesOf(vx::readAdvanceLines(file(dbAVLN), 20240620)), (QStringList{"P1", "P4", "P3"}));
                 // The sheet as it was for the next kind's run: P4 out, P2 back.
                 std::vector<advance_line_record_type> lines = vx::readAdvanceLines(file(dbAVLN), 20240620);
                 vx::TransactionScope t(file(dbAVLN));
                 setLastStatus(dbAVHD, 'P');
                 std::vector<advance_line_record_type> sheet{lines[0],
                                                             vx::computeAdvanceLine(payroll.person("P2"), file(dbWEXT), 20240620),
                                                             lines[2]};
                 vx::saveAdvanceLines(file(dbAVLN), 20240620, sheet);
                 t.Commit();
             }});
    EXPECT_EQ(saves, 4);
    EXPECT_GE(failures, 4) << "an insert, an update, a delete and the commit failed in turn";
}

// Deleting a sheet takes its lines with it, or nothing when one of its writes fails.
TEST_F(AdvanceSheetForm, DeleteAllOrNothing)
{
    TAdvanceForm* f = savedJune();
    const vxtest::SheetDeletes d = vxtest::deleteSheetUnderFaults(*this, *f, dbAVHD, dbAVLN, keys::AVHD::PeriodDate, 20240620,
                                                                  [&] { return vx::readAdvanceLines(file(dbAVLN), 20240620).empty(); });
    EXPECT_EQ(d.Deletes, 2);
    EXPECT_GE(d.Failures, 3) << "the header's and two lines' deletes, the commit";
}

// The printed list: a column for signatures only while someone is paid in cash.
TEST_F(AdvanceSheetForm, PrintSignsOnlyForCash)
{
    setBank("P1", "BANK1", "LT000000000000000001");
    TAdvanceForm* f = savedJune();
    const auto print = [&] {
        f->setFocus();
        QTest::keyClick(f, Qt::Key_F2);
        TReportForm* viewer = vxtest::newestForm<TReportForm>(main_);
        EXPECT_NE(viewer, nullptr);
        return viewer;
    };
    TReportForm* cash = print();
    ASSERT_NE(cash, nullptr);
    EXPECT_EQ(cash->ReportNo, 1035);
    EXPECT_TRUE(cash->windowTitle().startsWith(QStringLiteral("Išmokėtas avansas 2024.06 ("))) << qPrintable(cash->windowTitle());
    EXPECT_EQ(cash->sgNewPage.ColCount(), 5) << "P3 has no bank";
    EXPECT_EQ(cash->sgNewPage.Cells(4, 3), QStringLiteral("Parašas"));
    EXPECT_EQ(cash->sgNewPage.Cells(1, 0), QStringLiteral("DARBO UŽMOKESČIO AVANSINIS ŽINIARAŠTIS Nr. 2024.06"));
    cash->close();
    QCoreApplication::processEvents();

    setBank("P3", "BANK1", "LT000000000000000003");
    TReportForm* bank = print();
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->sgNewPage.ColCount(), 4);
    bool total = false;
    for (int r = 0; r < bank->sgReportLines.RowCount(); ++r)
        total = total || (bank->sgReportLines.Cells(2, r) == QStringLiteral("IŠ VISO") &&
                          bank->sgReportLines.Cells(3, r) == Money2Text(units(500)));
    EXPECT_TRUE(total);
    EXPECT_TRUE(f->GroupBox1->isEnabled());
}

// The button "Spausdinti" prints the list without a preview; F2 from the keyboard previews it.
TEST_F(AdvanceSheetForm, PrintButtonPrintsAtOnce)
{
    const QString printed = install.root() + QStringLiteral("/advances.pdf");
    vx::setReportPrinterFactory([printed] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(printed);
        return printer;
    });
    const auto reset = qScopeGuard([] { vx::setReportPrinterFactory({}); });
    TAdvanceForm* f = savedJune();
    f->setFocus();
    QTest::keyClick(f, Qt::Key_F2);
    TReportForm* preview = vxtest::newestForm<TReportForm>(main_);
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(preview->PrintPreview1->DirectPrint);
    preview->close();
    QCoreApplication::processEvents();

    ASSERT_EQ(f->Button(bbiPRINT)->toolTip(), QStringLiteral("Spausdinti"));
    QTest::mouseClick(f->Button(bbiPRINT), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(printed) && QFile(printed).size() > 0; }, 60000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return vxtest::newestForm<TReportForm>(main_) == nullptr; }, 60000))
        << "the viewer goes once it has printed";
}

// Ctrl+F10 on a paid sheet: the proposal of the advances paid, its number stored as the
// sheet's link after the save only; pressed again, the stored entry; a cancel leaves the
// sheet as it was.
TEST_F(AdvanceSheetForm, JournalEntryOfTheAdvancesPaid)
{
    // Each half a cent, rounded to the even cent on its own: 500,00, where the sum would be 500,01.
    setAdvance("P1", wpAMOUNT, units(200) + 50);
    setAdvance("P3", wpAMOUNT, units(300) + 50);
    TAdvanceForm* f = savedJune();
    EXPECT_FALSE(f->Button(bbiREG_GL)->isEnabled()) << "a prepared sheet has no entry yet";
    f->ClickNavButton(bbiEDIT);
    f->rgStatus->button(1)->click();
    clickSave(*f);
    ASSERT_EQ(f->ldMode, ldLOOKUP) << qPrintable(boxes.texts().join(u'|'));
    ASSERT_TRUE(f->Button(bbiREG_GL)->isEnabled());

    const std::vector<QByteArray> avhd = records(dbAVHD);
    vxtest::whenWaiting<TGLForm>(main_, *f, [](TGLForm& g) { g.Button(bbiCANCEL)->click(); });
    f->CtrlF10Click();
    EXPECT_TRUE(f->isEnabled());
    EXPECT_EQ(records(dbAVHD), avhd) << "a cancel stores nothing";

    const std::int32_t before = newestHeaderNo();
    vxtest::whenWaiting<TGLForm>(main_, *f, [&](TGLForm& g) {
        EXPECT_EQ(g.ldMode, ldADD);
        EXPECT_EQ(g.eJournal->text(), QStringLiteral("BENDR"));
        EXPECT_EQ(g.CurGlTh().TransDate, 20240620);
        EXPECT_EQ(g.CurGlTh().Description[0].text(), QStringLiteral("Išmokėtas avansas "));
        EXPECT_EQ(g.tdList().Count(), 2);
        EXPECT_EQ(g.Cell(TGLForm::colAccount, 0), QStringLiteral("4480"));
        EXPECT_EQ(g.Cell(TGLForm::colAccount, 1), QStringLiteral("2410"));
        EXPECT_EQ(stored(20240620).TransNo, 0) << "nothing stored while the entry is open";
        g.Button(bbiSAVE)->click();
    });
    f->setFocus();
    QTest::keyClick(f, Qt::Key_F10, Qt::ControlModifier);
    const std::int32_t saved = newestHeaderNo();
    ASSERT_GT(saved, before) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(stored(20240620).TransNo, saved);
    EXPECT_TRUE(f->sRegistered->text().startsWith(QStringLiteral("UŽREGISTRUOTA BENDR #"))) << qPrintable(f->sRegistered->text());
    const std::vector<trans_detail_record_type> lines = this->lines(saved);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Bal.Debit, units(500));
    EXPECT_EQ(lines[1].Bal.Credit, units(500));

    vxtest::whenWaiting<TGLForm>(main_, *f, [saved](TGLForm& g) {
        EXPECT_EQ(g.ldMode, ldEDIT);
        EXPECT_EQ(g.CurGlTh().HeaderNo, saved);
        g.Button(bbiCANCEL)->click();
    });
    f->CtrlF10Click();
    EXPECT_EQ(newestHeaderNo(), saved);
    EXPECT_EQ(stored(20240620).TransNo, saved);
}

// The sheet's entry as a person sees it: the journal-entry form comes up in front of the
// sheet with the keys, and once it is closed the sheet is in front again.
TEST_F(AdvanceSheetForm, RegressTheJournalEntryOpensInFrontOfTheSheetAndGivesTheFrontBack)
{
    const auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    };
    main_.resize(1000, 700);
    main_.show();
    TAdvanceForm* f = savedJune();
    f->ClickNavButton(bbiEDIT);
    f->rgStatus->button(1)->click();
    clickSave(*f);
    ASSERT_EQ(f->ldMode, ldLOOKUP) << qPrintable(boxes.texts().join(u'|'));
    settle();
    ASSERT_EQ(QApplication::activeWindow(), f);

    bool came = false, inFront = false, keysThere = false;
    vxtest::whenWaiting<TGLForm>(main_, *f, [&](TGLForm& g) {
        settle();
        came = true;
        inFront = QApplication::activeWindow() == &g;
        keysThere = g.isAncestorOf(QApplication::focusWidget());
        g.close();  // its close box; the proposal is not kept
    });
    QTest::keyClick(f->focusWidget() ? f->focusWidget() : f, Qt::Key_F10, Qt::ControlModifier);
    ASSERT_TRUE(came) << "no journal-entry form came";
    EXPECT_TRUE(inFront) << "the journal-entry form is not the active window";
    EXPECT_TRUE(keysThere) << "the keys stayed with the sheet";
    settle();
    EXPECT_EQ(QApplication::activeWindow(), f) << "the sheet is not in front again";
    EXPECT_EQ(stored(20240620).TransNo, 0);
}

// The link text: the entry's journal and number, and the sheet's link after "/" when the
// two numbers differ; nothing for no link or a link to an entry that is gone.
TEST_F(AdvanceSheetForm, LinkTextNamesTheEntry)
{
    const auto entry = [this](std::int32_t aHeaderNo, std::int32_t aTransNo) {
        gl_trans_header_record_type h{};
        h.HeaderNo = aHeaderNo;
        h.Journal.setRaw("DU");
        h.TransNo = aTransNo;
        h.TransDate = 20240620;
        h.Status = 'N';
        h.Mode = 'N';
        insert(dbGLTH, h);
    };
    entry(9001, 17);
    entry(9002, 9002);
    const struct {
        std::int32_t link;
        QString text;
    } cases[] = {
        {9001, QStringLiteral("UŽREGISTRUOTA DU #17/9001")},
        {9002, QStringLiteral("UŽREGISTRUOTA DU #9002")},
        {0, QString()},
        {9003, QString()},  // gone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        EXPECT_EQ(vx::sheetLinkText(file(dbGLTH), c.link), c.text);
    }
    // The dialog shows it while browsing only.
    payroll.addAdvanceSheet(20240620, 9001);
    setLastStatus(dbAVHD, 'I');
    auto* f = open();
    EXPECT_EQ(f->sRegistered->text(), QStringLiteral("UŽREGISTRUOTA DU #17/9001"));
}

// A link to an entry that is gone is dropped by the next save.
TEST_F(AdvanceSheetForm, SaveDropsALinkToAnEntryThatIsGone)
{
    TAdvanceForm* f = savedJune();
    stored(20240620);
    static_cast<advance_header_record_type*>(file(dbAVHD).Data())->TransNo = 987654;
    file(dbAVHD).UpdateRecord();
    f->RereadPosition();
    f->SetData();
    f->ClickNavButton(bbiEDIT);
    ASSERT_EQ(f->ldMode, ldEDIT);
    f->ChangesPending = true;
    f->EditSave();
    ASSERT_EQ(f->ldMode, ldLOOKUP) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(stored(20240620).TransNo, 0);
    EXPECT_EQ(stored(20240620).Sume, units(500)) << "the list's total";
}

// A line whose person is gone: the card starts a new person with the line's amount as a
// fixed advance; after its save the line is computed again from it, after a cancel not.
TEST_F(AdvanceSheetForm, LineEditedThroughThePersonCard)
{
    TAdvanceForm* f = savedJune();
    payroll.addAdvanceLine({20240620, "P9", units(123), 2, "Dingęs Asmuo"});
    f->RereadPosition();
    QTest::mouseClick(f->Button(bbiALT_EDIT), Qt::LeftButton);
    ASSERT_EQ(f->ldMode, ldEDIT);
    const int row = rowOf(*f, "P9");
    ASSERT_GE(row, 0);
    f->lbLines->setCurrentRow(row);
    EXPECT_EQ(f->Button(bbiEDIT)->toolTip(), QStringLiteral("Redaguoti eilutę"));
    const advance_line_record_type before = f->Lines()[std::size_t(row)];

    vxtest::whenWaiting<TPersonForm>(main_, *f, [this, f](TPersonForm& card) {
        EXPECT_FALSE(f->isEnabled()) << "the sheet waits";
        EXPECT_TRUE(card.isEnabled());
        EXPECT_EQ(card.PageControl1->currentIndex(), int(TPersonForm::pgPay));
        EXPECT_EQ(card.ldMode, ldADD);
        EXPECT_EQ(card.elCode->text(), QStringLiteral("P9"));
        EXPECT_EQ(card.elPersonName->text(), QStringLiteral("Dingęs Asmuo"));
        EXPECT_EQ(card.eAdvance->text(), Money2Text(units(123)));
        card.eAdvance->setText(Money2Text(units(150)));
        boxes.queueAnswer(vx::mrYes);
        card.ClickNavButton(bbiCANCEL);
    });
    f->ClickNavButton(bbiEDIT);
    EXPECT_TRUE(f->isEnabled());
    EXPECT_EQ(f->Lines()[std::size_t(row)].Amount, units(123)) << "the cancel changed nothing";

    vxtest::whenWaiting<TPersonForm>(main_, *f, [](TPersonForm& card) {
        card.eAdvance->setText(Money2Text(units(150)));
        card.EditSave();
    });
    f->lbLines->setCurrentRow(row);
    f->ClickNavButton(bbiEDIT);
    const advance_line_record_type after = f->Lines()[std::size_t(row)];
    EXPECT_EQ(after.Amount, units(150));
    EXPECT_EQ(after.No, before.No);
    EXPECT_TRUE(f->ChangesPending);
    EXPECT_EQ(payroll.person("P9").Advance._Type, wpAMOUNT);
}

// The program closing while the card is open ends the wait: the card goes, the line stays.
TEST_F(AdvanceSheetForm, ProgramClosingWhileTheCardWaits)
{
    TAdvanceForm* f = savedJune();
    f->ClickNavButton(bbiEDIT);
    const int row = rowOf(*f, "P1");
    f->lbLines->setCurrentRow(row);
    const std::vector<advance_line_record_type> before = f->Lines();
    QPointer<TPersonForm> card;
    vxtest::whenWaiting<TPersonForm>(main_, *f, [&card](TPersonForm& c) {
        card = &c;
        c.eAdvance->setText(Money2Text(units(999)));
        QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection);
    });
    f->ClickNavButton(bbiEDIT);
    EXPECT_TRUE(card.isNull()) << "the card is freed";
    ASSERT_EQ(f->Lines().size(), before.size());
    EXPECT_EQ(std::memcmp(&f->Lines()[std::size_t(row)], &before[std::size_t(row)], sizeof before[0]), 0);
    EXPECT_FALSE(f->GroupBox1->testAttribute(Qt::WA_ForceDisabled)) << "the sheet's group given back";
    EXPECT_EQ(payroll.person("P1").Advance.Amount, units(200)) << "nothing saved";
    f->setEnabled(true);  // the shared wait leaves its window disabled while the program closes
}

}  // namespace
