// The report-form editor offscreen over fixture forms: the save by difference (what it
// writes and what it leaves), line insert and edit, a re-coded and a copied form, the print
// items by the number of columns, the account page's period, the kept splitter and a failed
// save that leaves the store as it was.
#include "ledger/RepGenerForm.h"

#include "data/MyErrors.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/Messages.h"
#include "shell/NumInput.h"
#include "support/BtrieveFault.h"
#include "support/QtPrint.h"
#include "support/ReportForms.h"
#include "support/RunCompany.h"
#include "support/Screenshots.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

using namespace vxtest;

// Each test adds any further forms it needs first and then opens the editor, so the form reads a
// store that is already complete. The form is a child of main and is reached through its own
// members and widgets, as a user or the main window would.
class RepGeneratorFormTest : public RunCompanyTest {
protected:
    // The group account 27 goes in before its two sub-accounts, and the form BAL gets four lines.
    // The tests count these lines from 0: 0 is the heading TURTAS, 1 is account 2710, 2 is account
    // 2711 and 3 is variable A.
    RepGeneratorFormTest()
    {
        addAccount({"27", '1', "", 'm', 'T', "Pinigai"});
        addAccount({"2710", '2', "27", 'D', 'T', "Bankas"});
        addAccount({"2711", '2', "27", 'D', 'T', "Kasa"});
        addReportForm(*this, reportHeader({.Code = "BAL", .Title = "Balansas"}),
                      {descriptionLine("TURTAS"), accountLine("2710", "Bankas", proYES, ppoENDING, "+"),
                       accountLine("2711", "Kasa", proYES, ppoENDING, "+"), variableLine(varA, "Iš viso")});
    }
    // The body runs before the members and the base go, so the form is deleted while its parent
    // widget and the company files still exist. Deleting null does nothing when a test opened no
    // form.
    ~RepGeneratorFormTest() override { delete form; }

    // Can be called again within one test: the earlier form is deleted, so pointers to its widgets
    // must not be used afterwards.
    TRepGeneratorForm* open()
    {
        delete form;
        form = new TRepGeneratorForm(&main);
        // Delivers the after-create message at once and to this form only, so the form is built
        // when open() returns, without running the event loop.
        QCoreApplication::sendPostedEvents(form, WM_AFTERCREATE);
        return form;
    }
    void select(int aLine) { form->lbLines->setCurrentRow(vx::kLineListHeaderRows + aLine); }
    // Selecting everything first makes the keys replace the old text. Real key clicks are used
    // because QLineEdit::setText() does not emit textEdited, so a handler on that signal would not
    // run.
    void type(QLineEdit* aEdit, const QString& aText)
    {
        aEdit->selectAll();
        QTest::keyClicks(aEdit, aText);
    }
    // Saves the whole form and expects silence and a return to ldLOOKUP. It must not be called
    // while a line is still being edited, since EditSave() then closes only that line and the mode
    // stays ldEDIT.
    void save()
    {
        form->EditSave();
        EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
        EXPECT_EQ(form->ldMode, ldLOOKUP);
    }
    // The record numbers as a set, so that a test can ask whether a number was in use anywhere in
    // the form and not just at one position.
    static std::set<int32_t> numbers(const std::vector<report_line_record_type>& aLines)
    {
        std::set<int32_t> out;
        for (const auto& l : aLines)
            out.insert(l.No);
        return out;
    }

    QWidget main;
    TRepGeneratorForm* form = nullptr;
};

TEST_F(RepGeneratorFormTest, IsRegisteredAndShowsTheFirstForm)
{
    EXPECT_NE(RegisteredDialog(QStringLiteral("TRepGeneratorForm")), nullptr);
    open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Ataskaitų formų generatorius"));
    EXPECT_EQ(form->elFormCode->text(), QStringLiteral("BAL"));
    EXPECT_EQ(form->elFormCode->placeholderText(), QStringLiteral("Formos trumpas pavadinimas (kodas)"));
    EXPECT_EQ(form->sFormName->text(), QStringLiteral("Balansas"));
    EXPECT_EQ(form->LineList.Count(), 4);
    // Four heading rows and the four lines of BAL.
    EXPECT_EQ(form->lbLines->count(), 8);
    EXPECT_FALSE(form->pgLine->isEnabled());
    QStringList tabs;
    for (int i = 0; i < form->pgLine->count(); ++i)
        tabs << form->pgLine->tabText(i);
    // The order counts, not just the texts: other tests compare the tab index with constants such
    // as pgACCOUNT, so a moved tab would need its constant moved too.
    EXPECT_EQ(tabs, (QStringList{"Tuščia", "Kintamasis", "Naujas psl.", "Sąskaita", "Išraiška", "Kartoti",
                                 "Pabraukti", "Aprašymas"}));
}

// The code's list stands in the report's place: a pick shows the chosen form, a cancel the
// form shown before.
TEST_F(RepGeneratorFormTest, TheFormListShowsThePickedForm)
{
    addReportForm(*this, reportHeader({.Code = "PEL", .Title = "Pelnas"}), {descriptionLine("PAJAMOS")});
    open();
    ASSERT_EQ(form->elFormCode->text(), QStringLiteral("BAL"));
    // Puts a code in the edit, opens the list from it and lets pending events run before looking.
    // The result is null when no list opened, which the callers check before using it.
    const auto openList = [this](const QString& aFrom) {
        form->elFormCode->setText(aFrom);
        form->sbFormClick();
        QCoreApplication::processEvents();
        EXPECT_TRUE(form->gbReport->isHidden());
        return form->LookupForm;
    };

    ASSERT_NE(openList(QStringLiteral("BAL")), nullptr);
    ASSERT_EQ(form->LookupForm->RecList().size(), 2u);
    // Row 1 is the second form, PEL. The form's own save button then acts as the pick, and
    // LookupForm is null once the list has closed.
    form->LookupForm->selectRow(1);
    form->Button(bbiSAVE)->click();
    EXPECT_EQ(form->LookupForm, nullptr);
    EXPECT_FALSE(form->gbReport->isHidden());
    EXPECT_EQ(form->elFormCode->text(), QStringLiteral("PEL"));
    EXPECT_EQ(form->sFormName->text(), QStringLiteral("Pelnas"));
    EXPECT_EQ(form->LineList.Count(), 1);

    // The edit now says BAL although PEL is the form shown. After the cancel it must say PEL
    // again, which proves that the code comes back from the shown form and not from the text left
    // in the edit.
    ASSERT_NE(openList(QStringLiteral("BAL")), nullptr);
    form->Button(bbiCANCEL)->click();
    EXPECT_EQ(form->LookupForm, nullptr);
    EXPECT_EQ(form->elFormCode->text(), QStringLiteral("PEL"));
    EXPECT_EQ(form->ldMode, ldLOOKUP);
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
}

TEST_F(RepGeneratorFormTest, SavingWithoutChangesLeavesEveryLine)
{
    open();
    const auto before = allReportLines(*this);
    form->EditStart();
    form->ChangesPending = true;  // the header is written again, the lines are not
    save();
    const auto after = allReportLines(*this);
    ASSERT_EQ(after.size(), before.size());
    // The comparison covers the whole record with its number. A line deleted and inserted again
    // with the same content would get another number and fail here.
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(std::memcmp(&after[i], &before[i], sizeof after[i]), 0) << "line " << i;
}

TEST_F(RepGeneratorFormTest, AnEditedLineIsInsertedAnewWithANewNumber)
{
    open();
    const auto before = reportLines(*this, "BAL");
    form->EditStart();
    select(2);
    form->LineEdit();
    // The checks below read the account page, which means something only once the line has really
    // been opened for editing.
    ASSERT_TRUE(form->lineEditing());
    EXPECT_EQ(form->pgLine->currentIndex(), int(TRepGeneratorForm::pgACCOUNT));
    EXPECT_EQ(form->acc_elNo->text(), QStringLiteral("2711"));
    type(form->acc_eDescr, QStringLiteral("Kasos likutis"));
    EXPECT_TRUE(form->Button(bbiSAVE)->isEnabled());
    // EditSave() works on two levels. With a line open it takes over that line and leaves the form
    // in ldEDIT; the next call, made by save(), stores the form.
    form->EditSave();  // the line
    EXPECT_FALSE(form->lineEditing());
    EXPECT_EQ(form->ldMode, ldEDIT);
    save();  // the form

    const auto after = reportLines(*this, "BAL");
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[2].aDescr.text(), QStringLiteral("Kasos likutis"));
    EXPECT_EQ(after[2].Period, ppoENDING);  // kept: the choice was left as it was
    // The number must be new to the whole form, so the edited line may not take over the number of
    // a neighbour either.
    EXPECT_EQ(numbers(before).count(after[2].No), 0u);
    // The untouched lines keep their numbers, which shows that the save left their records alone.
    for (int i : {0, 1, 3})
        EXPECT_EQ(after[std::size_t(i)].No, before[std::size_t(i)].No) << "line " << i;
}

TEST_F(RepGeneratorFormTest, InsertingBeforeTheFirstLineRenumbersEveryLine)
{
    open();
    const auto before = reportLines(*this, "BAL");
    form->EditStart();
    select(0);
    ASSERT_TRUE(form->Button(bbiUP)->isEnabled());
    form->Button(bbiUP)->click();
    // The new line takes the place of the selected one, so the current row stays on the first line
    // row while the old first line moves down.
    EXPECT_EQ(form->lbLines->currentRow(), vx::kLineListHeaderRows);
    EXPECT_EQ(form->LineList.At(0)->Line.LType, ltEMPTY);
    save();

    const auto after = reportLines(*this, "BAL");
    ASSERT_EQ(after.size(), 5u);
    // LineNo must run from 0 without gaps, here 0 to 4, because every old line has moved by one.
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].LineNo, i);
    EXPECT_EQ(after[0].LType, ltEMPTY);
    for (std::size_t i = 1; i < after.size(); ++i) {
        // The moved lines as they were, one place further on.
        report_line_record_type moved = after[i], was = before[i - 1];
        // Number and position are evened out before the byte comparison, since both may differ
        // after the move. For i = 1 this sets the stored second line against the old first one,
        // TURTAS.
        moved.No = was.No = 0;
        moved.LineNo = was.LineNo;
        EXPECT_EQ(std::memcmp(&moved, &was, sizeof moved), 0) << "line " << i;
    }
}

TEST_F(RepGeneratorFormTest, ANewCodeMovesEveryLine)
{
    open();
    form->EditStart();
    // Lower case on purpose: the edit turns typed letters into capitals, so bal2 is shown and
    // stored as BAL2.
    type(form->elFormCode, QStringLiteral("bal2"));
    EXPECT_EQ(form->elFormCode->text(), QStringLiteral("BAL2"));
    save();
    // Lines belong to a form by its code, so none may stay behind under BAL. The single header
    // below shows that the form was renamed and not added a second time.
    EXPECT_TRUE(reportLines(*this, "BAL").empty());
    EXPECT_EQ(reportLines(*this, "BAL2").size(), 4u);
    const auto headers = reportHeaders(*this);
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers[0].Code.raw(), QByteArray("BAL2"));
    EXPECT_EQ(headers[0].Title.text(), QStringLiteral("Balansas"));
}

TEST_F(RepGeneratorFormTest, ACopyNeedsACodeOfItsOwn)
{
    open();
    // The copy starts with the code of its original. Save is therefore enabled at once but refused
    // as a duplicate, and the form stays in ldADD so that another code can be typed.
    form->CopyStart();
    ASSERT_EQ(form->ldMode, ldADD);
    EXPECT_TRUE(form->Button(bbiSAVE)->isEnabled());
    EXPECT_FALSE(form->Button(bbiCOPY)->isEnabled());
    form->EditSave();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Kodas \"BAL\"  kartojasi.")});
    EXPECT_EQ(form->ldMode, ldADD);
    // save() expects no messages at all, so the refusal just checked has to be removed first.
    boxes.clear();

    type(form->elFormCode, QStringLiteral("KOPIJA"));
    save();
    const auto original = reportLines(*this, "BAL");
    const auto copy = reportLines(*this, "KOPIJA");
    ASSERT_EQ(copy.size(), original.size());
    for (std::size_t i = 0; i < copy.size(); ++i) {
        // A copied line is a record of its own and must not share the number of its original.
        EXPECT_NE(copy[i].No, original[i].No);
        // Equal from LineNo on, the owning code aside.
        report_line_record_type a = copy[i], b = original[i];
        a.No = b.No = 0;
        a.Code = b.Code;
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "line " << i;
    }
    EXPECT_EQ(reportHeaders(*this).size(), 2u);
}

TEST_F(RepGeneratorFormTest, AnEmptyCodeIsRefused)
{
    open();
    form->AddStart();
    // Nothing has been typed, so the test itself marks the form as changed before it tries to
    // save.
    form->ChangesPending = true;
    form->EditSave();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("<Kodas> laukas turi būti užpildytas.")});
    EXPECT_EQ(form->ldMode, ldADD);
    EXPECT_EQ(reportHeaders(*this).size(), 1u);
}

TEST_F(RepGeneratorFormTest, TwoColumnsOfferNeAndTheFirstTwoColumns)
{
    addReportForm(*this, reportHeader({.Code = "A2", .NCols = 2}),
                  {variableLine(varB, "Trečias", pro3), variableLine(varB, "Antras", pro2)});
    open();
    // The edit is emptied without keys and the code is then typed, which makes the form load A2 in
    // place of the first form.
    form->elFormCode->setText(QString());
    type(form->elFormCode, QStringLiteral("A2"));
    ASSERT_EQ(form->LineList.Count(), 2);
    // Position 44 is the separator after the 10-character data column, its bar and the
    // 33-character description. It turns into a question mark when the print option does not suit
    // the form, here column 3 of two.
    EXPECT_EQ(form->lbLines->item(4)->text().mid(44, 1), QStringLiteral("?"));
    EXPECT_EQ(form->lbLines->item(5)->text().mid(44, 1), QStringLiteral("|"));

    form->EditStart();
    select(1);
    form->LineEdit();
    // Only enabled buttons are collected, because the group also holds choices that are not
    // allowed for this form.
    QStringList offered;
    for (QAbstractButton* b : form->var_rgPrint->buttons())
        if (b->isEnabled())
            offered << b->text();
    EXPECT_EQ(offered, (QStringList{"Ne", "1", "2"}));
    EXPECT_EQ(form->var_rgPrint->checkedId(), 4);  // "2"
    form->LineCancel();
    EXPECT_FALSE(form->lineEditing());
    EXPECT_FALSE(form->pgLine->isEnabled());
}

TEST_F(RepGeneratorFormTest, AFormWithoutLinesOffersOnlyInsertAfter)
{
    open();
    form->AddStart();
    type(form->elFormCode, QStringLiteral("NAUJA"));
    // Row 1 is a heading row, so no line is selected. Inserting before, editing and deleting need
    // a line and stay disabled, while inserting after must work or an empty form could never get
    // its first line.
    form->lbLines->setCurrentRow(1);
    EXPECT_TRUE(form->Button(bbiDOWN)->isEnabled());
    for (TsbName b : {bbiUP, bbiEDIT, bbiDELETE})
        EXPECT_FALSE(form->Button(b)->isEnabled()) << b;
    form->Button(bbiDOWN)->click();
    ASSERT_EQ(form->LineList.Count(), 1);
    EXPECT_EQ(form->lbLines->currentRow(), vx::kLineListHeaderRows);
    EXPECT_EQ(form->lbLines->item(4)->text(),
              QStringLiteral("Tuščia    |                                 |        |   |   |   |   |   |  "));
    for (TsbName b : {bbiUP, bbiEDIT, bbiDELETE, bbiDOWN})
        EXPECT_TRUE(form->Button(b)->isEnabled()) << b;

    // The new line becomes an account line of the beginning balance.
    form->LineEdit();
    form->pgLine->setCurrentIndex(TRepGeneratorForm::pgACCOUNT);
    type(form->acc_elNo, QStringLiteral("2710"));
    // Typing a known account number fills the description with the account's name.
    EXPECT_EQ(form->acc_eDescr->text(), QStringLiteral("Bankas"));
    form->acc_rgPeriod->button(ppoBEGINNING)->click();
    // The edit is cleared so that the single key is its whole content. Index 1 belongs to variable
    // B and ends up in ActionOnVars[1].
    form->acc_eVars[1]->setText(QString());
    QTest::keyClicks(form->acc_eVars[1], QStringLiteral("-"));
    form->EditSave();
    // The row is written again as soon as the line is taken over, before the form is stored. Pr is
    // the tag of the beginning balance.
    EXPECT_TRUE(form->lbLines->item(4)->text().contains(QStringLiteral("<Pr>")))
        << qPrintable(form->lbLines->item(4)->text());
    save();
    const auto stored = reportLines(*this, "NAUJA");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].LType, ltACCOUNT);
    EXPECT_EQ(stored[0].aNo.raw(), QByteArray("2710"));
    EXPECT_EQ(stored[0].Period, ppoBEGINNING);
    EXPECT_EQ(stored[0].ActionOnVars[1], '-');
    // A variable without an action is stored as a zero byte, not as a blank.
    EXPECT_EQ(stored[0].ActionOnVars[0], '\0');
}

TEST_F(RepGeneratorFormTest, AnUnknownAccountTurnsTheEditRedAndHoldsSave)
{
    open();
    form->EditStart();
    select(1);
    form->LineEdit();
    // The number 9999 is not among the fixture's accounts. Save must stay disabled until a known
    // number replaces it, and the description then follows the new account.
    type(form->acc_elNo, QStringLiteral("9999"));
    EXPECT_EQ(form->acc_elNo->palette().color(QPalette::Base), QColor(0xFA, 0xE0, 0xE0));
    EXPECT_FALSE(form->Button(bbiSAVE)->isEnabled());
    type(form->acc_elNo, QStringLiteral("2711"));
    EXPECT_TRUE(form->Button(bbiSAVE)->isEnabled());
    EXPECT_EQ(form->acc_eDescr->text(), QStringLiteral("Kasa"));
}

TEST_F(RepGeneratorFormTest, DeletingAFormDeletesItsLines)
{
    addReportForm(*this, reportHeader({.Code = "KITA"}), {descriptionLine("Kita")});
    open();
    // The answer has to be queued before Delete(), which asks its question during the call.
    boxes.queueAnswer(vx::mrYes);
    form->Delete();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Įrašas bus ištrintas. Ar Jūs įsitikinęs?")});
    EXPECT_TRUE(reportLines(*this, "BAL").empty());
    // The second form shows that the deletion goes by code and spares the lines of others.
    EXPECT_EQ(reportLines(*this, "KITA").size(), 1u);
}

TEST_F(RepGeneratorFormTest, AFailedSaveLeavesTheStoredFormAsItWas)
{
    open();
    // Raw copies of both files, taken before any save, serve as the expected state after each
    // failure and as the source for putting the files back.
    const auto headers = records(dbRPHD);
    const auto lines = records(dbRPLN);
    for (const char* kind : {"insert", "delete", "update", "commit"}) {
        // Fails the first operation of the kind, then the second and so on, until a save gets
        // through because it has fewer than n of them. Each possible point of failure is thus
        // tried once per kind.
        for (int n = 1;; ++n) {
            SCOPED_TRACE(std::string(kind) + ":" + std::to_string(n));
            open();
            form->EditStart();
            // A new code together with a line inserted at the top changes every line, which gives
            // the save many operations to fail in.
            type(form->elFormCode, QStringLiteral("BAL3"));
            select(0);
            form->Button(bbiUP)->click();
            boxes.clear();
            bool failed = false;
            {
                // The fault lasts only for this block, so reading the files and restoring them
                // afterwards is not disturbed.
                BtrieveFault fault((std::string(kind) + ":" + std::to_string(n) + ":ioerr").c_str());
                try {
                    form->EditSave();
                } catch (const std::exception&) {
                    failed = true;
                }
            }
            if (!failed) {
                EXPECT_EQ(reportLines(*this, "BAL3").size(), 5u);
                // Put the form back for the next kind.
                clearFile(dbRPHD);
                clearFile(dbRPLN);
                for (const QByteArray& r : headers)
                    insertRecord(dbRPHD, r.constData());
                for (const QByteArray& r : lines)
                    insertRecord(dbRPLN, r.constData());
                break;
            }
            EXPECT_EQ(records(dbRPHD), headers);
            EXPECT_EQ(records(dbRPLN), lines);
            EXPECT_EQ(form->LineList.Count(), 5);  // the user's lines stay for another try
            // Stops the test if saves keep failing, since the loop has no other upper limit.
            ASSERT_LT(n, 40);
        }
    }
}

TEST_F(RepGeneratorFormTest, TheSplitterPlaceSurvivesReopening)
{
    // As the main window does: shown first, built on its after-create message.
    const auto shown = [this] {
        delete form;
        form = new TRepGeneratorForm(&main);
        // The size is set and the form shown before it is built, so the splitter has real widths
        // to divide.
        form->resize(900, 640);
        form->show();
        QCoreApplication::sendPostedEvents(form, WM_AFTERCREATE);
        return form->Splitter1;
    };
    QSplitter* splitter = shown();
    const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
    ASSERT_GT(total, 300);
    splitter->setSizes({300, total - 300});
    // QSplitter::setSizes() does not emit splitterMoved, so the test sends the signal that a drag
    // with the mouse would cause.
    emit splitter->splitterMoved(300, 1);
    // The first splitter was deleted with its form, so the pointer must be taken anew before it is
    // read.
    splitter = shown();
    EXPECT_EQ(splitter->sizes().value(0), 300);
}

TEST_F(RepGeneratorFormTest, Screenshot)
{
    standardReportForms(*this);
    // Built here and not through open(), because the form needs its size and must be visible
    // before the after-create message.
    form = new TRepGeneratorForm(&main);
    form->resize(1100, 720);
    form->show();
    QCoreApplication::sendPostedEvents(form, WM_AFTERCREATE);
    form->Splitter1->setSizes({620, 460});
    form->elFormCode->setText(QString());
    type(form->elFormCode, QStringLiteral("VISOS"));
    form->EditStart();
    select(1);
    // Lets pending layout and paint events run, so the picture shows the selected line and the
    // edit state.
    QCoreApplication::processEvents();
    vxtest::saveShot(*form, QStringLiteral("report-form-editor"));
}

}  // namespace
