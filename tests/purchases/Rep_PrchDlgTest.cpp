// The purchase register dialog: its defaults from the files, the sort key's effects on the
// statuses and the store range, the date check, the lookups, the empty files (1020), the
// report right, the run into the viewer (1047, 1068, 1097) and the FR0671 file it writes
// from the e-form button, with the own company's code or message 1087.
#include "purchases/Rep_Prch.h"

#include "EFormFileCheck.h"
#include "Rep_PrchFixture.h"
#include "data/Globals.h"
#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Passwords.h"
#include "shell/AccessGate.h"
#include "shell/Comps.h"
#include "shell/LookupListView.h"
#include "shell/Report.h"
#include "shell/mmDropDownPanel.h"
#include "support/FixedClock.h"
#include "support/LoadedCompany.h"
#include "support/MessageBoxRecorder.h"
#include "support/ViewerFiles.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QHeaderView>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

#include <memory>

namespace {

// The tests drive the real dialog over a standard purchase ledger, calling its handlers directly
// and then looking at its controls, the viewers opened under main, the recorded message boxes and
// the written file. Settings such as ownCompany() are changed before open(). The members depend on
// their order: the ledger is built on the company, and main, declared last, is destroyed first, so
// viewers left under it go before the company does. The clock holds the day at 5 February 2024,
// which the expected fill date relies on.
class PrchRegisterDialogTest : public ::testing::Test {
protected:
    void SetUp() override { ledger.addStandard(); }

    std::unique_ptr<TReportPurchasesForm> open()
    {
        auto f = std::make_unique<TReportPurchasesForm>(&main);
        // Delivers what the constructor has queued for the form, so the tests see the dialog after
        // that work and not before it. The form has main as its parent but is owned by the
        // pointer; being destroyed first, it takes itself off main's list.
        QCoreApplication::sendPostedEvents(f.get());
        return f;
    }
    QList<TReportForm*> viewers() const { return main.findChildren<TReportForm*>(); }
    void clearViewers()
    {
        // The viewers are deleted at once and not through deleteLater, so a following check for
        // one viewer counts just the new run's.
        qDeleteAll(viewers());
    }
    void ownCompany(const char* aCode)
    {
        company.changeSettings("DEFAULT PURCHASE", [&](QByteArray& r) {
            QByteArray code(10, '\0');
            // The code fills a field of 10 bytes padded with zeros: "SAVAS" gives 5 letters and 5
            // zeros, which replace bytes 18 to 27 of the record. aCode must not exceed 10 bytes,
            // or the field would grow and push the rest of the record along.
            code.replace(0, int(qstrlen(aCode)), aCode);
            r.replace(18, 10, code);
        });
    }
    static void january(TReportPurchasesForm& f)
    {
        f.dtFrDate->setDate(QDate(2024, 1, 1));
        f.dtToDate->setDate(QDate(2024, 1, 31));
        // The date handler is called by hand after both dates are set, so the pair is checked as a
        // whole.
        f.dtDateChange();
    }
    QString outputFile() const { return CompanyFolder + QStringLiteral("FR0671.FFDATA"); }

    vxtest::FixedClock clock{QDate(2024, 2, 5)};
    vxtest::LoadedCompany company;
    vxtest::MessageBoxRecorder boxes;
    vxtest::RegisterLedger ledger{company};
    QWidget main;
};

TEST_F(PrchRegisterDialogTest, DefaultsComeFromTheFirstAndLastRecords)
{
    auto f = open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Įsigijimo sąskaitų ataskaita"));
    EXPECT_EQ(f->elfrCustomer->text(), QStringLiteral("ALFA"));
    EXPECT_EQ(f->elToCustomer->text(), QStringLiteral("NEZIN"));
    EXPECT_EQ(f->elFrInvoice->text(), QStringLiteral("GR-004"));
    EXPECT_EQ(f->elToInvoice->text(), QStringLiteral("PS-011"));
    EXPECT_EQ(f->dtFrDate->Date(), QDate(2023, 12, 31));
    EXPECT_EQ(f->dtToDate->Date(), QDate(2024, 2, 5));
    EXPECT_EQ(f->elFrStore->text(), QStringLiteral("S1"));
    EXPECT_EQ(f->elToStore->text(), QStringLiteral("S2"));
    EXPECT_FALSE(f->elFrStore->isEnabled());
    // SAVAS has no attribute: the first is empty and the edit shows its hint.
    EXPECT_EQ(f->elFrPty->text(), QString());
    EXPECT_EQ(f->elFrPty->placeholderText(), QStringLiteral("Nuo požymio"));
    EXPECT_EQ(f->elToPty->text(), QStringLiteral("B"));
    EXPECT_EQ(f->eToFile->text(), CompanyFolder + QStringLiteral("FR0671"));
    EXPECT_EQ(f->sToFile->text(), QStringLiteral(".ffdata"));
    for (QCheckBox* c : {f->cbForward, f->cbOpen, f->cbReturned, f->cbClosed, f->cbMoved, f->cbNot})
        EXPECT_TRUE(c->isChecked()) << c->text().toStdString();
    for (QButtonGroup* g : {f->rgSort, f->rgTax, f->rgForm, f->rgGl, f->rgWOSum})
        EXPECT_EQ(g->checkedId(), 0);
    EXPECT_EQ(f->PreviewButton()->toolTip(), QStringLiteral("Peržiūrėti (+Ctrl - iš karto spausdinti)"));
    EXPECT_EQ(f->EFormButton()->toolTip(), QStringLiteral("Abby Form Filler"));
}

TEST_F(PrchRegisterDialogTest, EmptyFilesRefuseTheDialog)
{
    company.clearFile(dbPCHD);
    // The constructor itself throws, and a try block is used because the message has to be
    // compared, not just the type. ADD_FAILURE reports the case where the dialog opens after all.
    try {
        open();
        ADD_FAILURE() << "created";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.message(), EVexadorException(1020, QStringLiteral("Įsigijimo sąskaitos")).message());
    }
    // One purchase is put back so that the check of the purchase file passes and the empty
    // customer file is what stops the dialog.
    ledger.add({"PS-1", "ALFA", 20240105, 'G', 'G', 121, 21});
    company.clearFile(dbCUST);
    try {
        open();
        ADD_FAILURE() << "created";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.message(), EVexadorException(1020, QStringLiteral("Kliento")).message());
    }
}

TEST_F(PrchRegisterDialogTest, SortKeySetsStatusesAndStoreRange)
{
    auto f = open();
    // click() emits the clicked signal, so the dialog's own reaction to the sort key runs. Store
    // turns off three of the six statuses and opens the store range.
    f->rgSort->button(rep_prch::psStore)->click();
    EXPECT_FALSE(f->cbForward->isChecked());
    EXPECT_TRUE(f->cbOpen->isChecked());
    EXPECT_TRUE(f->cbReturned->isChecked());
    EXPECT_TRUE(f->cbClosed->isChecked());
    EXPECT_FALSE(f->cbMoved->isChecked());
    EXPECT_FALSE(f->cbNot->isChecked());
    EXPECT_TRUE(f->elFrStore->isEnabled());
    // The previous texts stay: they span every store.
    EXPECT_EQ(f->elFrStore->text(), QStringLiteral("S1"));
    // The changed bound shows the difference between the next two keys: product keeps S2, while
    // supplier puts S1 back, locks the range and checks the statuses again.
    f->elFrStore->setText(QStringLiteral("S2"));
    f->rgSort->button(rep_prch::psProduct)->click();
    EXPECT_EQ(f->elFrStore->text(), QStringLiteral("S2"));
    EXPECT_FALSE(f->EFormButton()->isEnabled());
    f->rgSort->button(rep_prch::psSupplier)->click();
    EXPECT_EQ(f->elFrStore->text(), QStringLiteral("S1"));
    EXPECT_FALSE(f->elToStore->isEnabled());
    EXPECT_TRUE(f->cbForward->isChecked());
    EXPECT_TRUE(f->cbNot->isChecked());
    EXPECT_TRUE(f->EFormButton()->isEnabled());
}

TEST_F(PrchRegisterDialogTest, DatesTheWrongWayRoundDisableTheRun)
{
    auto f = open();
    f->dtFrDate->setDate(QDate(2024, 2, 1));
    f->dtToDate->setDate(QDate(2024, 1, 1));
    f->dtDateChange();
    // Just the from date takes the error colour, but both ways of running are disabled until the
    // dates are in order again.
    EXPECT_EQ(f->dtFrDate->Color(), kDateErrorColor);
    EXPECT_NE(f->dtToDate->Color(), kDateErrorColor);
    EXPECT_FALSE(f->PreviewButton()->isEnabled());
    EXPECT_FALSE(f->EFormButton()->isEnabled());
    january(*f);
    EXPECT_NE(f->dtFrDate->Color(), kDateErrorColor);
    EXPECT_TRUE(f->PreviewButton()->isEnabled());
    EXPECT_TRUE(f->EFormButton()->isEnabled());
}

TEST_F(PrchRegisterDialogTest, LookupsShowTheirColumnsAndReturnTheirItem)
{
    auto f = open();
    // The form has to be shown at a real size and its events processed, or the column widths
    // compared below would not have been laid out.
    f->resize(800, 600);
    f->show();
    QCoreApplication::processEvents();
    // The control passed in decides both the order of the list and where the pick goes: the
    // supplier edit gives a list led by the supplier, the date button one led by the date.
    f->sbInvoiceClick(f->elToCustomer);
    ASSERT_TRUE(f->LookupFromInvoice->browsing());
    const auto* model = f->LookupFromInvoice->model();
    QStringList captions;
    for (int c = 0; c < model->columnCount(); ++c)
        captions << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(captions, (QStringList{"Tiekėjas", "Data", "Nr.", "Turinys"}));
    // Widths share the client width by the weights 112, 80, 160, 184.
    const int w0 = f->LookupFromInvoice->columnWidth(0), w2 = f->LookupFromInvoice->columnWidth(2);
    EXPECT_NEAR(double(w2) / w0, 160.0 / 112.0, 0.05);
    EXPECT_EQ(model->index(0, 3).data().toString(), QStringLiteral("PR1"));
    f->LookupFromInvoice->selectRow(0);
    const QString picked = model->index(0, 0).data().toString();
    EXPECT_FALSE(picked.isEmpty());
    // The edit is emptied first, so the text found after the double click can have come from the
    // pick alone.
    f->elToCustomer->clear();
    f->LookupFromInvoiceDblClick();
    EXPECT_FALSE(f->LookupFromInvoice->browsing());
    EXPECT_EQ(f->elToCustomer->text(), picked);

    // From the date shown, on the date key; the pick is the purchase's date.
    f->dtToDate->setDate(QDate(2024, 1, 20));
    f->sbInvoiceClick(f->sbToDate);
    ASSERT_TRUE(f->LookupFromInvoice->browsing());
    EXPECT_EQ(f->LookupFromInvoice->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Data"));
    // The second row is taken because it must differ from the 20 January set before; otherwise an
    // unchanged date edit would pass as a pick.
    f->LookupFromInvoice->selectRow(1);
    const QString date = f->LookupFromInvoice->model()->index(1, 0).data().toString();
    f->LookupFromInvoiceDblClick();
    EXPECT_EQ(IntDate2Str(DateTime2IntDate(f->dtToDate->Date())), date);
    EXPECT_NE(f->dtToDate->Date(), QDate(2024, 1, 20));

    f->sbPropertyClick(f->elToPty);
    ASSERT_TRUE(f->LookupFromCustomer->browsing());
    EXPECT_EQ(f->LookupFromCustomer->model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Pavadinimas"));
    f->LookupFromCustomerCancelClick();
    EXPECT_FALSE(f->LookupFromCustomer->browsing());
    EXPECT_EQ(f->elToPty->text(), QStringLiteral("B"));
}

TEST_F(PrchRegisterDialogTest, RunsIntoTheViewerUnderItsReportNumber)
{
    // With the own company set, message 1087 does not come up, so the list of boxes further down
    // holds the one message of the empty period.
    ownCompany("SAVAS");
    auto f = open();
    january(*f);
    f->F10Click(false);
    ASSERT_EQ(viewers().size(), 1);
    EXPECT_EQ(viewers().front()->ReportNo, 1047);
    EXPECT_TRUE(viewers().front()->windowTitle().startsWith(QStringLiteral("Įsigijimo sąskaitų ataskaita (")));
    clearViewers();
    f->rgForm->button(1)->setChecked(true);
    f->F10Click(false);
    ASSERT_EQ(viewers().size(), 1);
    EXPECT_EQ(viewers().front()->ReportNo, 1068);
    clearViewers();
    EXPECT_FALSE(QFile::exists(outputFile()));

    // March has no purchases, so even a run with the e-form asked for ends in message 1097 with no
    // viewer and no file. The group box must be enabled again, or the dialog could not be used
    // after an empty run.
    f->dtFrDate->setDate(QDate(2024, 3, 1));
    f->dtToDate->setDate(QDate(2024, 3, 31));
    f->F10Click(true);
    EXPECT_EQ(boxes.texts(), QStringList{EVexadorException(1097).message()});
    EXPECT_TRUE(viewers().isEmpty());
    EXPECT_FALSE(QFile::exists(outputFile()));
    EXPECT_TRUE(f->GroupBox1->isEnabled());
}

// The title states the register and its dates: the ranges, statuses and options of a run name
// its file, so two runs of other choices never share one.
TEST_F(PrchRegisterDialogTest, EveryRunOfOtherChoicesWritesAFileOfItsOwn)
{
    ownCompany("SAVAS");
    vxtest::ViewerFiles files;
    auto f = open();
    // The party texts are kept because one of the choices overwrites the upper one, and the same
    // dialog serves each run.
    const QString frParty = f->elfrCustomer->text(), toParty = f->elToCustomer->text();
    files.expectOwnFiles(
        [&](const std::function<void()>& aChoose) {
            january(*f);
            f->elfrCustomer->setText(frParty);
            f->elToCustomer->setText(toParty);
            for (QButtonGroup* g : {f->rgSort, f->rgTax, f->rgForm, f->rgGl, f->rgWOSum})
                g->button(0)->setChecked(true);
            // setChecked() emits no clicked signal, so the sort key's effects are applied by hand.
            // This comes before aChoose(), as it could otherwise undo a choice such as an
            // unchecked status.
            f->rgSortClick();
            aChoose();
            f->F10Click(false);
            return files.exportedFrom(main);
        },
        {
            {"January", [] {}},
            {"from supplier ALFA alone", [&] { f->elToCustomer->setText(QStringLiteral("ALFA")); }},
            {"without the closed ones", [&] { f->cbClosed->setChecked(false); }},
            {"the deductible form", [&] { f->rgForm->button(1)->setChecked(true); }},
        });
}

TEST_F(PrchRegisterDialogTest, ARefusedReportRightRunsNothing)
{
    auto f = open();
    january(*f);
    vx::PasswordTable(AccessPasswords, kAccessTypeCount).setPassword(pwREPORT, QStringLiteral("ATA"));
    AccessState[pwREPORT] = kAskPasswordOnFirstUse;
    // The prompt returns no value, as when the user cancels, so the right is refused and F10Click
    // has to throw.
    vx::setPasswordPrompt([](const QString&, QWidget*) { return std::optional<QString>(); });
    EXPECT_THROW(f->F10Click(true), EVexadorException);
    // The prompt, the access state and the password are global and outlive this test, so they are
    // put back before the checks. EXPECT_THROW lets the test go on after a failure, so these lines
    // still run.
    vx::setPasswordPrompt({});
    AccessState[pwREPORT] = kAskPasswordOnFirstUse;
    vx::PasswordTable(AccessPasswords, kAccessTypeCount).setPassword(pwREPORT, QString());
    EXPECT_TRUE(viewers().isEmpty());
    EXPECT_FALSE(QFile::exists(outputFile()));
    EXPECT_FALSE(f->inProgress);
}

TEST_F(PrchRegisterDialogTest, TheEFormButtonWritesTheFR0671File)
{
    ownCompany("SAVAS");
    company.putCompanyName(QStringLiteral("UAB „Šilas“ & partneriai"));
    // A day-first date picture changes nothing in the file's dates.
    company.changeSettings("DEFAULT PICTURES", [](QByteArray& r) {
        // The picture is changed before the dialog opens; the file must still write year, month
        // and day, as in 2024-01-05.
        vx::setCountedTextAt(r, vx::gnrl::DatePictureAt, 8, QByteArray("DD.MM.YY"));
    });
    auto f = open();
    january(*f);
    f->F10Click(true);
    ASSERT_EQ(viewers().size(), 1);
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'|'));
    ASSERT_TRUE(QFile::exists(outputFile()));
    EXPECT_TRUE(vxtest::eformFileSound(outputFile()));
    const QStringList l = vxtest::eformLines(outputFile());
    EXPECT_EQ(vxtest::eformAttr(l, QStringLiteral("Pages"), QStringLiteral("Count")), QStringLiteral("3"));
    EXPECT_EQ(vxtest::eformField(l, 1, QStringLiteral("E1")), QStringLiteral("LT"));
    EXPECT_EQ(vxtest::eformField(l, 1, QStringLiteral("B_MM_PVM")), QStringLiteral("100200300"));
    // The name is written in capitals and its ampersand escaped for the XML, so a plain comparison
    // with the stored name would fail.
    EXPECT_EQ(vxtest::eformField(l, 1, QStringLiteral("B_MM_Pavad")), QStringLiteral("UAB „ŠILAS“ &amp; PARTNERIAI"));
    EXPECT_EQ(vxtest::eformField(l, 1, QStringLiteral("B_UzpildData")), QStringLiteral("2024-02-05"));
    EXPECT_EQ(vxtest::eformField(l, 1, QStringLiteral("B_ML_Nuo")), QStringLiteral("2024-01-01"));
    EXPECT_EQ(vxtest::eformField(l, 2, QStringLiteral("P8-1")), QStringLiteral("2024-01-05"));
    EXPECT_EQ(vxtest::eformField(l, 2, QStringLiteral("P9-2")), QStringLiteral("PS-002"));
    EXPECT_EQ(vxtest::eformField(l, 2, QStringLiteral("P13-4")), QStringLiteral("GAMA &amp; CO"));
    // Page 2 takes four rows, so the fourth on page 3 is 4 + 4 = 8. That row is a return and its
    // price stays negative in the file.
    EXPECT_EQ(vxtest::eformField(l, 3, QStringLiteral("P7-4")), QStringLiteral("8"));
    EXPECT_EQ(vxtest::eformField(l, 3, QStringLiteral("P10-4")), QStringLiteral("-20,00"));
}

TEST_F(PrchRegisterDialogTest, WithoutTheOwnCompanyTheFileHasNoCode)
{
    auto f = open();
    january(*f);
    f->F10Click(true);
    // A missing own company is reported but does not stop the run: the viewer opens and the file
    // is written with an empty code.
    EXPECT_EQ(boxes.texts(), QStringList{EVexadorException(1087, QStringLiteral("Įmonę")).message()});
    ASSERT_EQ(viewers().size(), 1);
    const QStringList l = vxtest::eformLines(outputFile());
    EXPECT_EQ(vxtest::eformField(l, 1, QStringLiteral("B_MM_PVM")), QString());
    EXPECT_TRUE(vxtest::eformFileSound(outputFile()));
}

}  // namespace
