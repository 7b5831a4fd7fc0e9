// Printing of report forms over a small fixture ledger: the account values by period, the two
// period groups and "Kaupiamoji", formulas in cents and as percentages, the actions on the
// variables, "<>0", summary accounts, date alignment, the journal range, the year start,
// rounding, the refusals (1123, formula errors) and the dialog's run into the viewer.
#include "ledger/RepGenPr.h"
#include "ledger/RepGenPrForm.h"

#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "data/MCParser.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/Messages.h"
#include "shell/Report.h"
#include "shell/mmDropDownPanel.h"
#include "support/ReportDump.h"
#include "support/ReportForms.h"
#include "support/RunCompany.h"
#include "support/ViewerFiles.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QToolButton>
#include <gtest/gtest.h>
#include <functional>

namespace {

using namespace vxtest;

// Fixture with a ledger small enough to work out by hand. A test stores a form with addReportForm,
// calls run() with a request, and reads the printed cells through body() or straight from grids.
// The amounts in the tests all come from the five entries and the one opening made in the
// constructor.
class ReportFormPrintTest : public RunCompanyTest {
protected:
    ReportFormPrintTest()
    {
        addAccount({"2", '1', "", 'm', 'T', "Trumpalaikis turtas"});
        addAccount({"27", '2', "2", 'm', 'T', "Pinigai"});
        // The last value is the account's opening balance in ten-thousandths, so 500 * 10000
        // stands for 500,00. It belongs to 2710 alone; the summary account 27 above it has no
        // opening of its own.
        addAccount({"2710", '3', "27", 'D', 'T', "Bankas", 0, 500 * 10000});
        addAccount({"2711", '3', "27", 'D', 'T', "Kasa"});
        addAccount({"2712", '3', "27", 'D', 'T', "Kita"});
        addAccount({"4430", '1', "", 'D', 'l', "Tiekėjai"});
        addAccount({"5000", '1', "", 'D', 'P', "Pardavimai"});
        addJournal({"BENDR"});
        addJournal({"KASA"});
        addEntry({"BENDR", 20240110, {{"2710", 1000, 0}, {"5000", 0, 1000}}});
        addEntry({"KASA", 20240215, {{"2711", 200, 0}, {"5000", 0, 200}}});
        // The order matters: the January and February entries are posted here, while those added
        // afterwards stay unposted. The tests rely on having both kinds, since posted amounts are
        // taken by period and unposted ones line by line.
        post(20240229);
        addEntry({"BENDR", 20240305, {{"2710", 300, 0}, {"4430", 0, 300}}});
        addEntry({"KASA", 20240410, {{"2711", 50, 0}, {"5000", 0, 50}}});
        addEntry({"BENDR", 20240501, {{"2712", 1234.56, 0}, {"4430", 0, 1234.56}}});
    }

    // The pointers are given by position, so their order must match the members of
    // ReportFormFiles.
    vx::ReportFormFiles files()
    {
        return {&file(dbRPHD), &file(dbRPLN), &file(dbACCT), &file(dbGLTH), &file(dbGLTD)};
    }
    // By default the span runs from 1 March to 15 June 2024, which covers the three unposted
    // entries, and the journal range takes in both journals. The options not set here keep the
    // defaults of the request.
    vx::ReportFormRequest request(const char* aCode, int32_t aFrom = 20240301, int32_t aTo = 20240615)
    {
        vx::ReportFormRequest r;
        r.Code = QString::fromLatin1(aCode);
        r.From = aFrom;
        r.To = aTo;
        r.FrJournal = QStringLiteral("BENDR");
        r.ToJournal = QStringLiteral("KASA");
        return r;
    }
    vx::ReportFormResult run(const vx::ReportFormRequest& aRequest)
    {
        // Grids and notices are emptied first, so after a second run() they hold nothing of the
        // first. Rows wanted from an earlier run must be copied before the next.
        grids = TReportGrids{};
        notices.clear();
        vx::PreviewContext title;
        title.CompanyLines = {QStringLiteral("UAB Bandymas")};
        // Date and time are fixed, so the printed title doesn't depend on the clock.
        title.Today = 20240615;
        title.Time = QStringLiteral("12:00");
        // Notices reach the caller through the callback, which collects them here in place of
        // showing a message box. Errors come as exceptions and leave run() without a result.
        return vx::runReportForm(files(), PeriodDates, aRequest, title, grids, {},
                                 [this](const QString& aText) { notices << aText; });
    }
    // The body rows as cells (the marker column left out).
    std::vector<QStringList> body() const
    {
        std::vector<QStringList> rows;
        for (int r = 0; r < grids.sgReportLines.RowCount(); ++r) {
            QStringList cells;
            for (int c = 1; c < grids.sgReportLines.ColCount(); ++c)
                cells << grids.sgReportLines.Cells(c, r);
            rows.push_back(cells);
        }
        return rows;
    }
    // Formats an expected amount with Money2FitStr, so the tests state plain numbers and don't
    // repeat the money format.
    static QString m(double aUnits) { return Money2FitStr(false, RunCompany::money(aUnits)); }

    TReportGrids grids;
    QStringList notices;
};

TEST_F(ReportFormPrintTest, OnePeriodAccountLinesPrintByTheirPeriod)
{
    addReportForm(*this, reportHeader({.Code = "F1"}),
                  {accountLine("2710", "Nenurodyta", proYES, ppoBOTH, "+"), variableLine(varA, "A po jos"),
                   accountLine("2710", "Pradžia", proYES, ppoBEGINNING),
                   accountLine("2710", "Apyvarta", proYES, ppoTHIS),
                   accountLine("2710", "Pabaiga", proYES, ppoENDING),
                   accountLine("27", "Pinigai", proYES, ppoENDING)});
    const vx::ReportFormResult r = run(request("F1"));
    EXPECT_TRUE(notices.isEmpty()) << qPrintable(notices.join('|'));
    const auto rows = body();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], (QStringList{"Nenurodyta", m(0)}));
    EXPECT_EQ(rows[1], (QStringList{"A po jos", m(0)}));
    // The opening 500 and the posted 1000 of January make 1500. The unposted 300 of March is the
    // turnover, and together they give the ending 1800.
    EXPECT_EQ(rows[2], (QStringList{"Pradžia", m(1500)}));
    EXPECT_EQ(rows[3], (QStringList{"Apyvarta", m(300)}));
    EXPECT_EQ(rows[4], (QStringList{"Pabaiga", m(1800)}));
    // The summary's posted 1 200 (the opening of 2710 is its own) and unposted 300 + 50 + 1 234,56.
    EXPECT_EQ(rows[5], (QStringList{"Pinigai", m(2784.56)}));
    // The unposted lines of the span count as listed: 6 form lines and the 6 lines of 3 entries.
    EXPECT_EQ(r.Count, 6 + 6);
    EXPECT_EQ(grids.sgTitle.Cells(0, 0), QStringLiteral("mCenter"));
    EXPECT_EQ(grids.sgTitle.Cells(1, 0), QStringLiteral("UAB Bandymas"));
    EXPECT_EQ(grids.sgNewPage.Cells(0, 0), QStringLiteral("mCenter"));
    // Row 1 of the page heading carries the span of the run, here in a single cell because the
    // form has one period group.
    EXPECT_EQ(grids.sgNewPage.Cells(1, 1), QStringLiteral("NUO2024.03.01    IKI2024.06.15"));
    EXPECT_EQ(grids.sgHeader.Cells(0, 0), QStringLiteral("TEXT"));
    EXPECT_EQ(grids.sgHeader.Cells(1, 0), QStringLiteral("mRight"));
}

TEST_F(ReportFormPrintTest, TwoPeriodsByKaupiamoji)
{
    addReportForm(*this, reportHeader({.Code = "F2", .NCols = 1, .NPeriods = 2}),
                  {accountLine("2710", "Bankas", proYES, ppoBOTH, "+"), variableLine(varA, "A")});
    vx::ReportFormRequest q = request("F2");
    run(q);
    auto rows = body();
    // With Kaupiamoji on, the first group holds the balance at the to-date, 1500 + 300 = 1800, and
    // the second the balance at the from-date, 1500. The variable keeps a separate value for each
    // group.
    ASSERT_EQ(rows.size(), 2u);
    // Columns: description, first group, second group.
    EXPECT_EQ(rows[0], (QStringList{"Bankas", m(1800), m(1500)}));
    EXPECT_EQ(rows[1], (QStringList{"A", m(1800), m(1500)}));
    // The to-date over the first group, the from-date over the second.
    EXPECT_EQ(grids.sgNewPage.Cells(2, 1), QStringLiteral("2024.06.15"));
    EXPECT_EQ(grids.sgNewPage.Cells(3, 1), QStringLiteral("2024.03.01"));

    q.Cumulative = false;
    run(q);
    rows = body();
    // With the option off the first group shows the turnover of the span, 300, and the second the
    // ending balance, 1800.
    EXPECT_EQ(rows[0], (QStringList{"Bankas", m(300), m(1800)}));
}

TEST_F(ReportFormPrintTest, FormulasWorkInCents)
{
    addReportForm(*this, reportHeader({.Code = "F3"}),
                  {accountLine("2710", "", proNO, ppoBOTH), formulaLine("2500", "", proNO, ppoMONEY, "+"),
                   formulaLine("20000", "", proNO, ppoMONEY, ".+"), formulaLine("A/B", "Procentais", proYES, ppoPC),
                   formulaLine("a/b", "Pinigais", proYES, ppoMONEY), formulaLine(" A+100 ", "Su 1,00", proYES),
                   variableLine(varB, "B dvigubas", proYES, "0+"), variableLine(varA, "A po jo"),
                   variableLine(varC, "C nulis", proNON_ZERO)});
    const vx::ReportFormResult r = run(request("F3"));
    const auto rows = body();
    ASSERT_EQ(rows.size(), 5u);
    // 2500 / 20000 is 0,125, printed as 12,50% by the percentage line. The money line next to it
    // takes the same quotient as 0,125 cents, which prints as zero; it also shows that variable
    // names may be in lower case.
    EXPECT_EQ(rows[0], (QStringList{"Procentais", "12,50%"}));
    EXPECT_EQ(rows[1], (QStringList{"Pinigais", m(0)}));
    // 2500 + 100 cents make 26,00. The blanks around the formula are ignored.
    EXPECT_EQ(rows[2], (QStringList{"Su 1,00", m(26)}));
    // The actions run before the line prints: "0+" clears A and adds B to itself, so B shows
    // 400,00 and the next line finds A at zero.
    EXPECT_EQ(rows[3], (QStringList{"B dvigubas", m(400)}));
    EXPECT_EQ(rows[4], (QStringList{"A po jo", m(0)}));
    // Every line not set to "Ne" counts, the "<>0" line that printed nothing too.
    EXPECT_EQ(r.Count, 6 + 6);
}

TEST_F(ReportFormPrintTest, FormulaErrorsEndTheRun)
{
    // The records are copied before the runs so the end of the test can show that even failed runs
    // changed nothing in the ledger.
    const auto accounts = records(dbACCT);
    const auto headers = records(dbGLTH);
    const auto lines = records(dbGLTD);
    for (const char* formula : {"A/0", "A+*"}) {
        SCOPED_TRACE(formula);
        // Both rounds store a form under the same code, so the form of the round before has to go
        // first.
        clearFile(dbRPHD);
        clearFile(dbRPLN);
        addReportForm(*this, reportHeader({.Code = "KLAIDA"}),
                      {accountLine("2710", ""), formulaLine(formula, "")});
        try {
            run(request("KLAIDA"));
            ADD_FAILURE() << "no error";
        } catch (const EVexadorException& e) {
            EXPECT_TRUE(e.ErrorCode() == 1033 || e.ErrorCode() == 1034) << e.ErrorCode();
        }
        // The formula cells outlive a single run, so values left after an error could leak into
        // the formulas of the next form.
        EXPECT_FALSE(vx::formulaCell(1, 0).has_value());  // the cells were cleared
    }
    // A run only reads.
    EXPECT_EQ(records(dbACCT), accounts);
    EXPECT_EQ(records(dbGLTH), headers);
    EXPECT_EQ(records(dbGLTD), lines);
}

TEST_F(ReportFormPrintTest, DatesJournalsYearStartAndRounding)
{
    addReportForm(*this, reportHeader({.Code = "F4"}),
                  {accountLine("2711", "Kasa", proYES, ppoENDING), accountLine("2712", "Kita", proYES, ppoENDING),
                   accountLine("2710", "Pradžia", proYES, ppoBEGINNING)});
    // A from-date inside a posted period moves to its first day.
    vx::ReportFormResult r = run(request("F4", 20240210));
    // February is a posted period, so the run starts on its first day. The caller gets the date
    // used back in the result; the to-date stays as it was asked.
    EXPECT_EQ(r.From, 20240201);
    EXPECT_EQ(r.To, 20240615);

    // Unposted lines of KASA are left out; its posted amounts count.
    vx::ReportFormRequest q = request("F4");
    // The range is now BENDR alone. Kasa loses the unposted 50 of April but keeps the 200 posted
    // from February, because the journal range doesn't apply to posted amounts.
    q.ToJournal = QStringLiteral("BENDR");
    run(q);
    EXPECT_EQ(body()[0], (QStringList{"Kasa", m(200)}));

    q = request("F4");
    q.Round = true;
    run(q);
    // 1234,56 is rounded to whole units, giving 1235.
    EXPECT_EQ(body()[1], (QStringList{"Kita", m(1235)}));

    // From 2025 the year start leaves out 2024's periods and lines but keeps the opening.
    q = request("F4", 20250301, 20250615);
    run(q);
    // The opening 500, the posted 1000 and the unposted 300 of March 2024 all lie before March
    // 2025, which makes 1800. With the year start on, just the 500 of the opening is left.
    EXPECT_EQ(body()[2], (QStringList{"Pradžia", m(1800)}));
    q.YearStart = true;
    run(q);
    EXPECT_EQ(body()[2], (QStringList{"Pradžia", m(500)}));
}

TEST_F(ReportFormPrintTest, AFormWithoutAccountLinesIs1123)
{
    addReportForm(*this, reportHeader({.Code = "TEKSTAS"}), {descriptionLine("Tik tekstas")});
    const vx::ReportFormResult r = run(request("TEKSTAS"));
    // A form without an account line ends with a notice and a count of 0, while an unknown code
    // raises an exception. A caller has to deal with both.
    EXPECT_EQ(notices, QStringList{QStringLiteral("Ataskaitoje TEKSTAS nėra nei vienos eilutės su sąskaita.")});
    EXPECT_EQ(r.Count, 0);
    try {
        run(request("NERA"));
        ADD_FAILURE() << "no error";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Formos NERA nėra duomenų bazėje."));
    }
}

TEST_F(ReportFormPrintTest, TheDialogRunsIntoTheViewerAndWritesTheMovedDateBack)
{
    addReportForm(*this, reportHeader({.Code = "F5", .Title = "Forma"}), {accountLine("2710", "Bankas")});
    addReportForm(*this, reportHeader({.Code = "TEKSTAS"}), {descriptionLine("Tik tekstas")});
    EXPECT_NE(RegisteredDialog(QStringLiteral("TRepGenPrintForm")), nullptr);
    QWidget main;
    auto* form = new TRepGenPrintForm(&main);
    EXPECT_EQ(form->elFormCode->placeholderText(), QStringLiteral("Formos trumpas pavadinimas (kodas)"));
    EXPECT_EQ(form->elFrJournal->text(), QStringLiteral("BENDR"));
    EXPECT_EQ(form->elToJournal->text(), QStringLiteral("KASA"));
    // The run stays disabled until the code names a form that exists; typing F5 then fills in the
    // title and enables the button.
    EXPECT_FALSE(form->RunButton()->isEnabled());
    form->elFormCode->setText(QStringLiteral("F5"));
    EXPECT_EQ(form->sFormName->text(), QStringLiteral("Forma"));
    EXPECT_TRUE(form->RunButton()->isEnabled());
    form->dtFrDate->SetDate(QDate(2024, 2, 10));
    form->F10Click();
    // The viewer shows a report from 1 February, so the dialog must show that date too and not the
    // 10th that was typed.
    EXPECT_EQ(form->dtFrDate->Date(), QDate(2024, 2, 1));
    TReportForm* viewer = nullptr;
    for (QObject* child : main.children())
        if (auto* v = qobject_cast<TReportForm*>(child))
            viewer = v;
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->ReportNo, vx::kReportFormsReport);
    // The viewer is removed here because the loop further down expects no viewer at all under
    // main.
    delete viewer;

    // A failed run shows its error, frees its viewer and gives the options back.
    addReportForm(*this, reportHeader({.Code = "KLAIDA"}), {accountLine("2710", ""), formulaLine("A/0", "")});
    boxes.clear();
    form->elFormCode->setText(QStringLiteral("KLAIDA"));
    form->F10Click();
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].startsWith(QStringLiteral("Matematinė klaida"))) << qPrintable(boxes.texts()[0]);
    EXPECT_TRUE(form->GroupBox1Enabled());
    for (QObject* child : main.children())
        EXPECT_EQ(qobject_cast<TReportForm*>(child), nullptr);

    boxes.clear();
    form->elFormCode->setText(QStringLiteral("TEKSTAS"));
    form->F10Click();
    // Two boxes are expected in this order: the notice about the missing account line, then the
    // general message for a run that found nothing.
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("Ataskaitoje TEKSTAS nėra nei vienos eilutės su sąskaita."),
                                          EVexadorException(1097).message()}));
    delete form;

    // The journals are cleared after the first form is gone. The next constructor raises the
    // error, so the delete in front of it isn't reached.
    clearFile(dbGLJL);
    try {
        delete new TRepGenPrintForm(&main);
        ADD_FAILURE() << "made without a journal";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nėra nei vieno žurnalo įrašo."));
    }
}

// The title holds the company and the print stamps: the form, the period, the journals and the
// options of a run name its file, so two runs of other forms or choices never share one.
TEST_F(ReportFormPrintTest, EveryRunOfOtherChoicesWritesAFileOfItsOwn)
{
    addReportForm(*this, reportHeader({.Code = "F5", .Title = "Forma"}), {accountLine("2710", "Bankas")});
    addReportForm(*this, reportHeader({.Code = "F6", .Title = "Kita forma"}), {accountLine("2711", "Kasa")});
    vxtest::ViewerFiles files;
    QWidget main;
    auto* form = new TRepGenPrintForm(&main);
    files.expectOwnFiles(
        [&](const std::function<void()>& aChoose) {
            // Every option is put back to the same start before aChoose changes one of them, so
            // each run differs from the first in one choice and its file name must show that
            // choice.
            form->elFormCode->setText(QStringLiteral("F5"));
            form->dtFrDate->SetDate(QDate(2024, 3, 1));
            form->dtToDate->SetDate(QDate(2024, 6, 15));
            form->elFrJournal->setText(QStringLiteral("BENDR"));
            form->elToJournal->setText(QStringLiteral("KASA"));
            form->rgThis->button(0)->setChecked(true);
            form->rgRound->button(0)->setChecked(true);
            aChoose();
            form->F10Click();
            return files.exportedFrom(main);
        },
        {
            {"form F5", [] {}},
            {"form F6", [&] { form->elFormCode->setText(QStringLiteral("F6")); }},
            {"from April", [&] { form->dtFrDate->SetDate(QDate(2024, 4, 1)); }},
            {"the general journal", [&] { form->elToJournal->setText(QStringLiteral("BENDR")); }},
            {"rounded", [&] { form->rgRound->button(1)->setChecked(true); }},
        });
    delete form;
}

// The form edit lists the forms with their titles, the journal edits the journals with
// their kind and last numbers: a pick fills the edit that asked, and a chosen form enables
// the run.
TEST_F(ReportFormPrintTest, TheFormAndJournalListsFillTheirEdits)
{
    addReportForm(*this, reportHeader({.Code = "F5", .Title = "Forma"}), {accountLine("2710", "Bankas")});
    addReportForm(*this, reportHeader({.Code = "G7", .Title = "Kita forma"}), {accountLine("2711", "Kasa")});
    QWidget main;
    auto* form = new TRepGenPrintForm(&main);
    form->resize(474, 360);
    form->show();
    // Reads one row of a lookup list as text. A negative row gives the column headings, so the
    // same helper serves both checks.
    const auto cells = [](const TLookupListView* aList, int aRow) {
        QStringList out;
        for (int c = 0; c < aList->model()->columnCount(); ++c)
            out << (aRow < 0 ? aList->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole)
                             : aList->model()->index(aRow, c).data())
                       .toString();
        return out;
    };
    ASSERT_TRUE(form->elFormCode->RightButton()->isVisible());
    // The text typed before opening doesn't narrow the list: F5 is still its first row although
    // the edit holds "G".
    form->elFormCode->setText(QStringLiteral("G"));
    form->elFormCode->RightButton()->trigger();
    ASSERT_NE(form->LookupForm, nullptr);
    EXPECT_EQ(cells(form->LookupForm, -1), (QStringList{"Vardas", "Pavadinimas"}));
    EXPECT_EQ(cells(form->LookupForm, 0), (QStringList{"F5", "Forma"}));
    EXPECT_EQ(cells(form->LookupForm, 1), (QStringList{"G7", "Kita forma"}));
    form->LookupForm->selectRow(1);
    // The handlers of the list are called directly, in place of a double click. A pick closes the
    // list and sets its pointer to null, which is also the sign that another may be opened.
    form->LookupFormDblClick();
    EXPECT_EQ(form->LookupForm, nullptr);
    EXPECT_EQ(form->elFormCode->text(), QStringLiteral("G7"));
    EXPECT_EQ(form->sFormName->text(), QStringLiteral("Kita forma"));
    EXPECT_TRUE(form->RunButton()->isEnabled());

    // Cleared first so that the text found after the pick must have come from the list. The list
    // belongs to whichever journal edit opened it, though both edits share the member
    // LookupFromJournal.
    form->elToJournal->clear();
    form->elToJournal->RightButton()->trigger();
    ASSERT_NE(form->LookupFromJournal, nullptr);
    // Just the first three headings are compared; the columns after them are left open.
    EXPECT_EQ(cells(form->LookupFromJournal, -1).mid(0, 3), (QStringList{"Žurnalas", "@", "2024"}));
    form->LookupFromJournal->selectRow(0);
    form->LookupFromJournalDblClick();
    EXPECT_EQ(form->LookupFromJournal, nullptr);
    EXPECT_EQ(form->elToJournal->text(), QStringLiteral("BENDR"));
    EXPECT_EQ(form->elFrJournal->text(), QStringLiteral("BENDR"));
    form->elFrJournal->RightButton()->trigger();
    ASSERT_NE(form->LookupFromJournal, nullptr);
    // Closing the list by cancel must leave the text of the edit as it was.
    form->LookupFromJournalCancelClick();
    EXPECT_EQ(form->elFrJournal->text(), QStringLiteral("BENDR"));
    delete form;
}

}  // namespace
