// The pay sheet dialog offscreen: a new sheet proposed after the last pay and advance sheets
// with its pay-out date and the persons who have amounts, saved, closed and found again; the
// refusals of a save; "Paredaguoti" showing the stored lines and the save computing them
// again; a line removed and the fewest writes; the save all or nothing under a failing
// write; a line edited through the person card, saved or cancelled there.
#include "payroll/PayRoll_Dlg.h"

#include "data/DUtils.h"
#include "data/Gnrl_Utl.h"
#include "data/DocumentFile.h"
#include "data/Gnrl_Dat.h"
#include "data/GnrlLayout.h"
#include "data/KBL.h"
#include "ledger/LedgerRun.h"
#include "data/Money.h"
#include "data/TaxMode.h"
#include "cashbank/KIO_Dlg.h"
#include "data/MP_Dat.h"
#include "payroll/ErrorShade.h"
#include "payroll/PayPrint_Dlg.h"
#include "payroll/Pers_Dlg.h"
#include "payroll/PaySheetLines.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/Messages.h"
#include "shell/Report.h"
#include "shell/ReportPreview.h"
#include "shell/ShellOpen.h"
#include "shell/ShippedTemplates.h"
#include "shell/TemplateOutput.h"
#include "shell/WrittenFile.h"
#include "platform/workbook/PdfExport.h"
#include "data/Globals.h"
#include "support/PackedField.h"
#include "shell/mmDropDownPanel.h"
#include "support/BtrieveWrites.h"
#include "support/CloseWindows.h"
#include "support/SpoolFiles.h"
#include "support/FaultLoop.h"
#include "support/LookupText.h"
#include "support/PayrollFiles.h"
#include "support/ReportPages.h"
#include "support/Screenshots.h"
#include "support/WhenWaiting.h"
#include "SheetDeletes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QPushButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStatusBar>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <set>

namespace {

using vxtest::units;

class PaySheetForm : public vxtest::RunCompanyTest {
protected:
    void SetUp() override
    {
        addAccount({"6000", '1', "", 'D', 'd', "Darbo užmokestis"});
        payroll.addStandardPayroll();
        // May's sheet accrued and June's advance paid out: June is next.
        clearFile(dbWPHD);
        clearFile(dbAVHD);
        payroll.addPaySheet(20240531);
        setStatus(dbWPHD, 'I');
        payroll.addAdvanceSheet(20240615);
        setStatus(dbAVHD, 'I');
        setPayDay(31);
        boxes.clear();
    }
    void TearDown() override
    {
        vxtest::closeWindows([this](QWidget& w) { return w.parentWidget() == &main_; });
    }
    void setStatus(db_type aDb, char aStatus) { payroll.setLastSheetStatus(aDb, aStatus); }
    void setPayDay(int aDay)
    {
        changeSettings("DEFAULT WAGES", [aDay](QByteArray& r) { r[29] = char(aDay); });
    }
    TPayRollForm* open()
    {
        auto* f = new TPayRollForm(&main_);
        QCoreApplication::sendPostedEvents(f, WM_AFTERCREATE);
        f->show();
        return f;
    }
    static void clickSave(TPayRollForm& f) { QTest::mouseClick(f.Button(bbiSAVE), Qt::LeftButton); }
    QString lastBox() const { return boxes.texts().isEmpty() ? QString() : boxes.texts().last(); }
    static QStringList codesOf(const std::vector<wage_payment_line_record_type>& aLines)
    {
        QStringList codes;
        for (const auto& l : aLines)
            codes << l.PersonCode.text();
        return codes;
    }
    // The June sheet saved through the dialog with every person.
    TPayRollForm* savedJune()
    {
        auto* f = open();
        f->ClickNavButton(bbiADD);
        clickSave(*f);
        EXPECT_EQ(f->ldMode, ldLOOKUP) << qPrintable(boxes.texts().join(u'|'));
        return f;
    }

    vxtest::PayrollFiles payroll{*this};
    QWidget main_;
};

TEST_F(PaySheetForm, IsRegisteredForItsAction) { EXPECT_NE(RegisteredDialog(QStringLiteral("TPayRollForm")), nullptr); }

TEST_F(PaySheetForm, NewSheetProposedSavedAndFoundAgain)
{
    payroll.addPerson({"P4", "Be išmokų"});
    auto* f = open();
    EXPECT_EQ(f->elPeriod->text(), QStringLiteral("2024.05"));
    ASSERT_TRUE(f->Button(bbiADD)->isEnabled());
    f->ClickNavButton(bbiADD);
    ASSERT_EQ(f->ldMode, ldADD);
    EXPECT_EQ(f->elPeriod->text(), QStringLiteral("2024.06"));
    EXPECT_EQ(f->dtPayDate->Date(), QDate(2024, 6, 30)) << "day 31 held to June's end";
    EXPECT_EQ(codesOf(f->Lines()), (QStringList{"P1", "P2", "P3"})) << "P4 has no amount";
    EXPECT_EQ(f->lbLines->count(), 3);
    EXPECT_TRUE(f->Lines()[0].Advance == units(300) || f->Lines()[1].Advance == units(300) ||
                f->Lines()[2].Advance == units(300));
    f->elAddTax[0]->setFocus();
    QTest::keyClicks(f->elAddTax[0], QStringLiteral("dsd"));
    EXPECT_FALSE(vx::shadedError(f->elAddTax[0]));
    QCoreApplication::processEvents();
    vxtest::saveShot(*f, QStringLiteral("PayRollForm"));
    clickSave(*f);
    ASSERT_EQ(f->ldMode, ldLOOKUP) << qPrintable(boxes.texts().join(u'|'));
    f->close();
    QCoreApplication::processEvents();

    const std::vector<wage_payment_line_record_type> lines = ReadPayLines(file(dbWPLN), 20240630);
    EXPECT_EQ(lines.size(), 3u);
    TVexaBtrieve& wphd = file(dbWPHD);
    const std::int32_t june = 20240630;
    ASSERT_TRUE(vx::findEqual(wphd, keys::WPHD::PeriodDate, &june, sizeof june));
    const wage_payment_header_record_type h = *static_cast<const wage_payment_header_record_type*>(wphd.Data());
    EXPECT_EQ(h.Status, 'P');
    EXPECT_EQ(h.PaymentDate, 20240630);
    const wage_tax_record_type dsd = h.AddTaxes[0];
    EXPECT_EQ(dsd.Code.raw(), QByteArray("DSD"));
    std::int64_t sum = 0, toPay = 0;
    for (const auto& l : lines) {
        sum += l.AddTaxes[0];
        toPay += NetToPay(l);
    }
    EXPECT_EQ(dsd.Amnt, sum);
    EXPECT_NE(sum, 0);
    EXPECT_EQ(h.AmountToPay, toPay);

    auto* g = open();
    EXPECT_EQ(g->elPeriod->text(), QStringLiteral("2024.06"));
    EXPECT_EQ(g->lbLines->count(), 3);
    EXPECT_EQ(g->elAddTax[0]->text(), QStringLiteral("DSD"));
    EXPECT_FALSE(g->Button(bbiADD)->isEnabled()) << "the last sheet is only prepared";
}

// The grey plus says why in the status line: a prepared advance sheet or pay sheet is the last.
TEST_F(PaySheetForm, APreparedLastSheetIsNamedInTheStatusLine)
{
    setStatus(dbAVHD, 'P');
    TPayRollForm* f = open();
    EXPECT_FALSE(f->Button(bbiADD)->isEnabled());
    EXPECT_EQ(f->Note(), QStringLiteral("Naujo žiniaraščio pradėti negalima: paskutinis avansų žiniaraštis 2024.06.15 "
                                        "dar „Paruoštas“: pažymėkite jį „Išmokėtas“ (Avansai)."));
    EXPECT_TRUE(f->StatusBar1->isVisible());
    // Whole at the window's own size, beside the buttons, the fields ending above it.
    QApplication::processEvents();
    const auto* label = f->StatusBar1->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    vxtest::saveShot(*f, QStringLiteral("pay-sheet-note"));
    EXPECT_EQ(label->text().split(u'\n').join(u' '), f->Note()) << label->text().toStdString();
    const QRect noteArea(label->mapTo(f, QPoint(0, 0)), label->size());
    EXPECT_TRUE(f->rect().contains(noteArea));
    EXPECT_FALSE(noteArea.intersects(f->NavPanel->geometry()));
    for (const QWidget* w : {static_cast<QWidget*>(f->GroupBox1), static_cast<QWidget*>(f->lbLines)})
        EXPECT_FALSE(QRect(w->mapTo(f, QPoint(0, 0)), w->size()).intersects(noteArea)) << w->objectName().toStdString();
    f->close();
    QCoreApplication::processEvents();

    setStatus(dbAVHD, 'I');
    setStatus(dbWPHD, 'P');
    f = open();
    EXPECT_FALSE(f->Button(bbiADD)->isEnabled());
    EXPECT_EQ(f->Note(), QStringLiteral("Naujo žiniaraščio pradėti negalima: paskutinis atlyginimų žiniaraštis 2024.05 "
                                        "dar „Paruoštas“: pažymėkite jį „Priskaičiuotas“."));
    f->close();
    QCoreApplication::processEvents();

    setStatus(dbWPHD, 'I');
    f = open();
    EXPECT_TRUE(f->Button(bbiADD)->isEnabled());
    EXPECT_EQ(f->Note(), QString());
    EXPECT_FALSE(f->StatusBar1->isVisible());
}

TEST_F(PaySheetForm, PayDayOfTenIsInTheNextMonth)
{
    setPayDay(10);
    auto* f = open();
    f->ClickNavButton(bbiADD);
    EXPECT_EQ(f->dtPayDate->Date(), QDate(2024, 7, 10));
}

TEST_F(PaySheetForm, SaveRefusals)
{
    auto* f = open();
    f->ClickNavButton(bbiADD);
    ASSERT_EQ(f->ldMode, ldADD);
    const struct {
        const char* period;
        const char* tax;
        QString message;
    } cases[] = {
        {"2024.05", "", QStringLiteral("Periodas:2024.05  kartojasi.")},
        {"2024.04", "", QStringLiteral("2024.04 yra ne didesnis nei 2024.05.")},
        {"2024.06", "GPM", QStringLiteral("\"GPM\" ne vienas iš Papildomai.")},
        {"2024.06", "NERA", QStringLiteral("Atskaitymo NERA nėra duomenų bazėje.")},
    };
    const std::vector<QByteArray> before = records(dbWPHD);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.period + std::string(" ") + c.tax);
        f->elPeriod->setText(QString::fromLatin1(c.period));
        f->elAddTax[1]->setText(QString::fromLatin1(c.tax));
        if (*c.tax) {
            EXPECT_TRUE(vx::shadedError(f->elAddTax[1]));
            EXPECT_FALSE(f->Button(bbiSAVE)->isEnabled());
        }
        f->rgStatus->button(1)->click();  // any change offers Save again
        ASSERT_TRUE(f->Button(bbiSAVE)->isEnabled());
        clickSave(*f);
        EXPECT_EQ(lastBox(), c.message);
        EXPECT_EQ(f->ldMode, ldADD);
        EXPECT_EQ(records(dbWPHD), before);
    }
}

// "Paredaguoti" shows the lines as stored; the save computes them again from the cards.
TEST_F(PaySheetForm, AltEditShowsStoredLinesAndTheSaveComputesThem)
{
    TPayRollForm* f = savedJune();
    auto p1 = payroll.person("P1");
    p1.PNPD = 0;
    std::memcpy(file(dbPERS).Data(), &p1, sizeof p1);
    file(dbPERS).UpdateRecord();
    const std::vector<wage_payment_line_record_type> stored = ReadPayLines(file(dbWPLN), 20240630);

    QTest::mouseClick(f->Button(bbiALT_EDIT), Qt::LeftButton);
    ASSERT_EQ(f->ldMode, ldEDIT);
    EXPECT_FALSE(f->ChangesPending);
    std::vector<wage_payment_line_record_type> shown = f->Lines();
    for (std::size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(std::memcmp(&shown[i], &stored[i], sizeof shown[i]), 0) << i;
    f->ChangesPending = true;
    f->EditSave();
    ASSERT_EQ(f->ldMode, ldLOOKUP) << qPrintable(boxes.texts().join(u'|'));
    const std::vector<wage_payment_line_record_type> saved = ReadPayLines(file(dbWPLN), 20240630);
    const auto p1Line = std::find_if(saved.begin(), saved.end(),
                                     [](const auto& l) { return l.PersonCode.raw() == QByteArray("P1"); });
    ASSERT_NE(p1Line, saved.end());
    wage_payment_line_record_type expected{};
    ComputePayLine(payroll.person("P1"), payroll.context(20240630), expected);
    EXPECT_EQ(p1Line->Taxes[0].Amnt, expected.Taxes[0].Amnt) << "the income tax without PNPD";

    // A plain edit computes at once and offers Save.
    p1.PNPD = units(100);
    std::memcpy(file(dbPERS).Data(), &p1, sizeof p1);
    file(dbPERS).UpdateRecord();
    f->ClickNavButton(bbiEDIT);
    EXPECT_TRUE(f->ChangesPending);
    EXPECT_TRUE(f->Button(bbiSAVE)->isEnabled());
}

// A line added from the person browser, which offers only the persons not on the sheet.
TEST_F(PaySheetForm, LineAddedFromThePersonBrowser)
{
    TPayRollForm* f = savedJune();
    payroll.addPerson({"P4", "Naujokas", {{"KOMP"}}});
    f->ClickNavButton(bbiEDIT);
    f->lbLines->setCurrentRow(0);
    EXPECT_EQ(f->Button(bbiADD)->toolTip(), QStringLiteral("Įterpti eilutę"));
    f->ClickNavButton(bbiADD);
    ASSERT_NE(f->LookupPerson, nullptr);
    EXPECT_EQ(vxtest::lookupColumn(f->LookupPerson, 0), QStringList{"P4"});
    f->LookupPerson->selectRow(0);
    f->LookupPersonDblClick();
    EXPECT_EQ(f->LookupPerson, nullptr);
    const std::vector<wage_payment_line_record_type> lines = f->Lines();
    ASSERT_EQ(lines.size(), 4u);
    ASSERT_GE(f->iSel, 0);
    EXPECT_EQ(lines[std::size_t(f->iSel)].PersonCode.raw(), QByteArray("P4"));
    EXPECT_EQ(lines[std::size_t(f->iSel)].Wages[0].Amount, units(100));
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].LineNo, i);
    EXPECT_TRUE(f->ChangesPending);
    clickSave(*f);
    ASSERT_EQ(f->ldMode, ldLOOKUP) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(ReadPayLines(file(dbWPLN), 20240630).size(), 4u);
}

// The sheet browser: a row a sheet with its dates, status, totals and first employer tax;
// the chosen sheet is shown.
TEST_F(PaySheetForm, SheetBrowserShowsTheChosenSheet)
{
    auto* f = open();
    f->ClickNavButton(bbiADD);
    QTest::keyClicks(f->elAddTax[0], QStringLiteral("dsd"));
    clickSave(*f);
    ASSERT_EQ(f->ldMode, ldLOOKUP) << qPrintable(boxes.texts().join(u'|'));
    f->elPeriod->setText(QStringLiteral("2024.01"));
    ASSERT_TRUE(f->elPeriod->RightButton()->isVisible()) << "back once the save has returned to browsing";
    f->elPeriod->RightButton()->trigger();
    ASSERT_NE(f->LookupWages, nullptr);
    ASSERT_EQ(vxtest::lookupColumn(f->LookupWages, 0), (QStringList{IntDate2Str4(20240531), IntDate2Str4(20240630)}));
    EXPECT_EQ(vxtest::lookupColumn(f->LookupWages, 2), (QStringList{"PRISKAIČIUOTAS", "Paruoštas"}));
    const wage_payment_header_record_type june = *f->Cur<wage_payment_header_record_type>(dbWPHD);
    EXPECT_EQ(vxtest::lookupColumn(f->LookupWages, 3)[1], Money2Text(june.Sume));
    EXPECT_EQ(vxtest::lookupColumn(f->LookupWages, 4)[1], QStringLiteral("DSD"));
    EXPECT_EQ(vxtest::lookupColumn(f->LookupWages, 5)[1], Money2Text(june.AmountToPay));
    f->LookupWages->selectRow(0);
    f->LookupWagesDblClick();
    EXPECT_EQ(f->LookupWages, nullptr);
    EXPECT_EQ(f->elPeriod->text(), QStringLiteral("2024.05"));
}

// A link to an entry that is gone is dropped by the next save.
TEST_F(PaySheetForm, SaveDropsALinkToAnEntryThatIsGone)
{
    TPayRollForm* f = savedJune();
    TVexaBtrieve& wphd = file(dbWPHD);
    const std::int32_t june = 20240630;
    ASSERT_TRUE(vx::findEqual(wphd, keys::WPHD::PeriodDate, &june, sizeof june));
    static_cast<wage_payment_header_record_type*>(wphd.Data())->TransNo = 987654;
    wphd.UpdateRecord();
    f->RereadPosition();
    f->SetData();
    f->ClickNavButton(bbiEDIT);
    ASSERT_EQ(f->ldMode, ldEDIT);
    f->ChangesPending = true;
    f->EditSave();
    ASSERT_EQ(f->ldMode, ldLOOKUP) << qPrintable(boxes.texts().join(u'|'));
    ASSERT_TRUE(vx::findEqual(wphd, keys::WPHD::PeriodDate, &june, sizeof june));
    EXPECT_EQ(static_cast<const wage_payment_header_record_type*>(wphd.Data())->TransNo, 0);
}

// Removing a line deletes exactly its record; the other lines are not written.
TEST_F(PaySheetForm, RemovedLineIsTheOnlyWrite)
{
    TPayRollForm* f = savedJune();
    f->ClickNavButton(bbiEDIT);
    ASSERT_EQ(f->ldMode, ldEDIT);
    f->lbLines->setCurrentRow(1);
    EXPECT_EQ(f->Button(bbiDELETE)->toolTip(), QStringLiteral("Ištrinti eilutę"));
    const QByteArray gone = f->Lines()[1].PersonCode.raw();
    f->ClickNavButton(bbiDELETE);
    EXPECT_EQ(f->Lines().size(), 2u);
    vxtest::BtrieveWrites writes;
    clickSave(*f);
    ASSERT_EQ(f->ldMode, ldLOOKUP) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(writes.deletes(dbWPLN), 1);
    EXPECT_EQ(writes.inserts(dbWPLN), 0);
    EXPECT_EQ(writes.updates(dbWPLN), 1) << "the third line moved to line 1";
    const QStringList codes = codesOf(ReadPayLines(file(dbWPLN), 20240630));
    EXPECT_EQ(codes.size(), 2);
    EXPECT_FALSE(codes.contains(QString::fromLatin1(gone)));
}

// A save that inserts, updates and deletes lines leaves WPHD, WPLN and AVLN as they were
// whichever of its writes fails.
TEST_F(PaySheetForm, SaveAllOrNothing)
{
    TPayRollForm* f = savedJune();
    payroll.addPerson({"P4", "Naujokas", {{"KOMP"}}});
    std::vector<QByteArray> wphd, wpln, avln;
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
            EXPECT_EQ(records(dbWPHD), wphd);
            EXPECT_EQ(records(dbWPLN), wpln);
            EXPECT_EQ(records(dbAVLN), avln);
        },
        {.Prepare =
             [&] {
                 if (f->ldMode == ldLOOKUP) {
                     f->SetData();
                     f->ClickNavButton(bbiEDIT);
                 }
                 // P3 leaves, P4 comes, the others change with a status and a pay date.
                 const auto lines = f->Lines();
                 for (std::size_t i = 0; i < lines.size(); ++i)
                     if (lines[i].PersonCode.raw() == QByteArray("P3")) {
                         f->lbLines->setCurrentRow(int(i));
                         f->LineDelete();
                     }
                 f->dtPayDate->setDate(QDate(2024, 7, 2 + saves));
                 auto p1 = payroll.person("P1");
                 p1.PNPD += units(1);
                 std::memcpy(file(dbPERS).Data(), &p1, sizeof p1);
                 file(dbPERS).UpdateRecord();
                 wphd = records(dbWPHD);
                 wpln = records(dbWPLN);
                 avln = records(dbAVLN);
             },
         .Completed =
             [&] {
                 ++saves;
                 const QStringList codes = codesOf(ReadPayLines(file(dbWPLN), 20240630));
                 EXPECT_FALSE(codes.contains(QStringLiteral("P3")));
                 // P3 back for the next kind's run.
                 wage_payment_line_record_type l{};
                 ComputePayLine(payroll.person("P3"), payroll.context(20240630), l);
                 payroll.addPayLine(l);
             }});
    EXPECT_EQ(saves, 4);
    EXPECT_GE(failures, 4) << "an insert, an update, a delete and the commit failed in turn";
}

// F2 prints the shown sheet: a viewer of report 1035 titled with its month.
TEST_F(PaySheetForm, PrintOfTheSheet)
{
    TPayRollForm* f = savedJune();
    ASSERT_TRUE(f->Button(bbiPRINT)->isEnabled());
    f->setFocus();
    QTest::keyClick(f, Qt::Key_F2);
    TReportForm* viewer = vxtest::newestForm<TReportForm>(main_);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->ReportNo, 1035);
    EXPECT_TRUE(viewer->windowTitle().startsWith(QStringLiteral("Priskaičiuotas atlyginimas 2024.06 ("))) << qPrintable(viewer->windowTitle());
    bool named = false;
    for (int r = 0; r < viewer->sgNewPage.RowCount(); ++r)
        for (int c = 0; c < viewer->sgNewPage.ColCount(); ++c)
            named = named || viewer->sgNewPage.Cells(c, r) == QStringLiteral("DARBO UŽMOKESČIO ŽINIARAŠTIS Nr. 2024.06");
    EXPECT_TRUE(named);
    EXPECT_TRUE(f->GroupBox1->isEnabled());
}

// Printed as a new user prints it, on the page settings the report starts with and the paper
// turned to landscape in the printer choice, the sheet's columns reach the right margin in the
// font it started with, each as wide as on the portrait page.
TEST_F(PaySheetForm, RegressALandscapeSheetFillsThePageWidth)
{
    TPayRollForm* f = savedJune();
    f->F2Click();
    TReportForm* viewer = vxtest::newestForm<TReportForm>(main_);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(vxtest::waitForReportLayout(*viewer));
    ASSERT_TRUE(viewer->sbSaveDef->isEnabled()) << "no page settings stored: the defaults";
    EXPECT_EQ(viewer->ReportFont().pointSize(), 8);
    EXPECT_TRUE(vxtest::spreadsOverLandscape(*viewer, QStringLiteral("Nr."), QStringLiteral("Išmokėti"),
                                             QStringLiteral("pay-sheet-landscape")));
}

// The sheet's signature row names the company's managers; a role left as the built-in one
// ("Direktorius", "Vyr. buhalteris") is nobody's name and leaves only the line.
TEST_F(PaySheetForm, PrintOfTheSheetNamesTheManagersAndNoRole)
{
    const struct {
        const char* name;
        const char* manager;
        const char* accountant;
    } cases[] = {
        {"names typed", "Jonas Jonaitis", "Ona Onaitė"},
        {"the built-in roles", "Direktorius", "Vyr. buhalteris"},
    };
    TPayRollForm* f = savedJune();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray managers = DefaultManager;
        vx::setCountedTextAt(managers, vx::gnrl::ManagerAt, vx::gnrl::ManagerNameMax, String2Kbl(QString::fromUtf8(c.manager)));
        vx::setCountedTextAt(managers, vx::gnrl::ChiefAccountantAt, vx::gnrl::ManagerNameMax,
                             String2Kbl(QString::fromUtf8(c.accountant)));
        PutGnrl(managers);
        f->F2Click();
        TReportForm* viewer = vxtest::newestForm<TReportForm>(main_);
        ASSERT_NE(viewer, nullptr);
        QStringList signatures;
        for (int r = 0; r < viewer->sgReportLines.RowCount(); ++r)
            for (int col = 1; col < viewer->sgReportLines.ColCount(); ++col)
                if (viewer->sgReportLines.Cells(col, r).endsWith(QStringLiteral(" _____________")))
                    signatures << viewer->sgReportLines.Cells(col, r);
        const bool roles = QByteArray(c.manager) == "Direktorius";
        const QString line = QStringLiteral(" _____________");
        EXPECT_EQ(signatures, (roles ? QStringList{line, line}
                                     : QStringList{QString::fromUtf8(c.manager) + line, QString::fromUtf8(c.accountant) + line}));
        viewer->close();
    }
}

// The choice of print-outs: the last two not offered, each print-out run
// while the choice stays open, the sheet usable again once it goes.
TEST_F(PaySheetForm, PrintChoiceStaysOpen)
{
    TPayRollForm* f = savedJune();
    f->ClickNavButton(bbiALT_PRINT);
    TPayPrintForm* choice = f->findChild<TPayPrintForm*>();
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->rgPrint->checkedId(), 0);
    EXPECT_TRUE(choice->rgPrint->button(TPayPrintForm::piCashOrders)->isEnabled());
    for (int i = 4; i < 6; ++i)
        EXPECT_FALSE(choice->rgPrint->button(i)->isEnabled()) << i;
    EXPECT_FALSE(f->GroupBox1->isEnabled());
    choice->rgPrint->button(TPayPrintForm::piSlips)->click();
    QTest::mouseClick(choice->bbProceed, Qt::LeftButton);
    TReportForm* viewer = vxtest::newestForm<TReportForm>(main_);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->ReportNo, 1034);
    EXPECT_EQ(viewer->sgReportLines.ColCount(), 7) << "three copies by default";
    EXPECT_TRUE(choice->isVisible());
    // Both slip print-outs lay out into pages (their page heads have the body's columns) and
    // their captions keep the space before the period.
    // The settlement slips titled apart from the pay sheet ("Priskaičiuotas atlyginimas"), so that
    // their exported files are their own.
    const std::pair<int, QString> slips[] = {{TPayPrintForm::piSlips, QStringLiteral("Atsiskaitymo lapeliai 2024.06")},
                                             {TPayPrintForm::piPersons, QStringLiteral("Atlyginimų lapeliai 2024.06")}};
    for (const auto& [button, caption] : slips) {
        SCOPED_TRACE(caption.toStdString());
        choice->rgPrint->button(button)->click();
        QTest::mouseClick(choice->bbProceed, Qt::LeftButton);
        TReportForm* shown = vxtest::newestForm<TReportForm>(main_);
        ASSERT_NE(shown, nullptr);
        boxes.clear();
        TWindowMessage render(WM_RENDERREPORT, 0, 0);
        QCoreApplication::sendEvent(shown, &render);
        EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'|'));
        EXPECT_GT(shown->PrintPreview1->TotalPages(), 0);
        EXPECT_TRUE(shown->windowTitle().startsWith(caption)) << qPrintable(shown->windowTitle());
    }
    QTest::mouseClick(choice->bbCancel, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f->GroupBox1->isEnabled());
    EXPECT_TRUE(f->NavPanel->isEnabled());
}

// Deleting a sheet takes its lines with it, or nothing when one of its writes fails.
TEST_F(PaySheetForm, DeleteAllOrNothing)
{
    TPayRollForm* f = savedJune();
    const vxtest::SheetDeletes d = vxtest::deleteSheetUnderFaults(*this, *f, dbWPHD, dbWPLN, keys::WPHD::PeriodDate, 20240630,
                                                                  [&] { return ReadPayLines(file(dbWPLN), 20240630).empty(); });
    EXPECT_EQ(d.Deletes, 2);
    EXPECT_GE(d.Failures, 4) << "the header's and three lines' deletes, the commit";
}

// The wage cash orders from a June sheet of P1 (paid by bank), P2, P3 and P4 (a deduction
// alone: nothing to pay) in the sheet's order, the shipped kio.xlsx in the shared folder, the PDFs in the
// installation's spool folder and every file the program would open recorded. The orders' PDFs are
// named and counted here, never read: the stand-in office writes them (the cash order's own PDF is
// read in the cash orders' print tests).
class WageCashOrders : public PaySheetForm {
protected:
    void SetUp() override
    {
        PaySheetForm::SetUp();
        ASSERT_TRUE(QFile::exists(GeneralFolder + QStringLiteral("kio.xlsx"))) << "laid by the program's start";
        vx::setShellOpener([this](const QString& aFile) {
            opened_ << aFile;
            return true;
        });
        addAccount({"4480", '1', "", 'D', 'l', "Mokėtinas atlyginimas"});
        changeSettings("DEFAULT WAGES", [](QByteArray& r) { r.replace(vx::gnrl::WagesSalaryAccountAt, 4, "4480"); });
        auto p1 = payroll.person("P1");
        p1.BankCode.setRaw("HABA");
        std::memcpy(file(dbPERS).Data(), &p1, sizeof p1);
        file(dbPERS).UpdateRecord();
        auto p2 = payroll.person("P2");
        p2.Notes.setText(QStringLiteral("Kasininkė"));
        std::memcpy(file(dbPERS).Data(), &p2, sizeof p2);
        file(dbPERS).UpdateRecord();
        payroll.addPayCode({"TIKATSK", 'A', units(100), {"BAZE"}});
        payroll.addPerson({"P4", "Tik atskaitymas", {{"TIKATSK"}}});
        file(dbOALN);  // the order form's files all there: every insert of the run is an order's
        sheet_ = savedJune();
        for (const wage_payment_line_record_type& l : sheet_->Lines()) {
            if (l.PersonCode.raw() == QByteArray("P4"))
                ASSERT_LT(NetToPay(l), 1);
            else if (l.PersonCode.raw() != QByteArray("P1"))
                paid_.push_back(l);
        }
        ASSERT_EQ(sheet_->Lines().size(), 4u);
        ASSERT_EQ(paid_.size(), 2u);
        boxes.clear();
    }
    void TearDown() override
    {
        vx::setShellOpener({});
        PaySheetForm::TearDown();
    }
    std::vector<mp_trans_header_record_type> orders()
    {
        std::vector<mp_trans_header_record_type> out;
        TVexaBtrieve& mpth = file(dbMPTH);
        for (bool ok = mpth.StepFirstRecord(); ok; ok = mpth.StepNextRecord())
            out.push_back(*static_cast<const mp_trans_header_record_type*>(mpth.Data()));
        return out;
    }
    // The stored orders are those of the persons paid in cash, in the sheet's order, as far
    // as aCount, each with the fields of its line.
    void expectOrdersOfTheFirst(std::size_t aCount)
    {
        const std::vector<mp_trans_header_record_type> saved = orders();
        ASSERT_EQ(saved.size(), aCount);
        for (std::size_t i = 0; i < aCount; ++i) {
            SCOPED_TRACE(i);
            const mp_trans_header_record_type& o = saved[i];
            EXPECT_EQ(o.OrderType, 'C');
            EXPECT_EQ(o.PersonCode.raw(), paid_[i].PersonCode.raw());
            EXPECT_EQ(o.PersonName.text(), paid_[i].Name.text());
            EXPECT_EQ(vxtest::fieldCopy(o.Payer.Amount), NetToPay(paid_[i]));
            EXPECT_EQ(o.Description[0].text(), QStringLiteral("Darbo užmokestis"));
            EXPECT_EQ(o.DBAccount.raw(), QByteArray("4480"));
            EXPECT_EQ(o.Code2.raw(), o.PersonCode.raw());
            EXPECT_EQ(o._Notes.text(), o.PersonCode.raw() == QByteArray("P2") ? QStringLiteral("Kasininkė") : QString());
        }
    }

    vxtest::FakeOffice office_;
    TPayRollForm* sheet_ = nullptr;
    std::vector<wage_payment_line_record_type> paid_;  // the lines paid in cash, in the sheet's order
    QStringList opened_;

    // A wage order's PDF: named by its kind and number.
    static QString orderPdf(const mp_trans_header_record_type& aOrder)
    {
        return DocumentFileName(QStringLiteral("Kasos išlaidų orderis ") + aOrder.Code.text().trimmed(), QStringLiteral("pdf"));
    }
};

// An order for P2 and for P3, each printed into a PDF named with its number and opened by
// nobody; the order form goes at the end.
TEST_F(WageCashOrders, OneOrderForEachPersonPaidInCashPrintedIntoTheSpool)
{
    EXPECT_EQ(sheet_->PrintKIO(), 2) << qPrintable(boxes.texts().join(u'|'));
    expectOrdersOfTheFirst(2);
    // Each order's PDF named by its kind and number, and no working workbook beside them.
    QStringList pdfs;
    for (const mp_trans_header_record_type& o : orders())
        pdfs << orderPdf(o);
    ASSERT_EQ(pdfs.size(), 2);
    EXPECT_NE(pdfs[0], pdfs[1]);
    QStringList names{QFileInfo(pdfs[0]).fileName(), QFileInfo(pdfs[1]).fileName()};
    names.sort();
    EXPECT_EQ(vxtest::spoolFiles(), names);
    // The order form is gone: the sheet says where the orders went.
    EXPECT_EQ(sheet_->Note(), WrittenFileNote(QStringLiteral("PDF failai (2), paskutinis"), pdfs[1]));
    EXPECT_TRUE(opened_.isEmpty()) << qPrintable(opened_.join(u'|'));
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(vxtest::newestForm<TKIOForm>(main_), nullptr);
    EXPECT_TRUE(sheet_->isEnabled());
}

TEST_F(WageCashOrders, WithoutTheOfficeTheFirstPrintStopsTheRunWithItsOrderKept)
{
    const QTemporaryDir noOffice;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", noOffice.path().toUtf8());
    EXPECT_THROW(sheet_->PrintKIO(), std::exception);
    qputenv("PATH", path);
    expectOrdersOfTheFirst(1);
    EXPECT_TRUE(opened_.isEmpty()) << qPrintable(opened_.join(u'|'));
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(vxtest::newestForm<TKIOForm>(main_), nullptr);
    EXPECT_TRUE(sheet_->isEnabled());
}

// The orders as a user makes them from a saved sheet: "Spausdinti", "Paruošti kasos išlaidų
// orderius", "Vykdyti". Each person paid in cash gets an order at the sheet's payment date (or at
// the day the user takes when that date is outside the open year), saved and printed, and the
// sheet names the printed files; the choice stays open.
TEST_F(WageCashOrders, RegressTheChoicesCashOrdersAreMadeAtThePaymentDate)
{
    TPeriodRange open;
    ASSERT_FALSE(IsOpenPeriodDate(20310101, open));
    const struct {
        const char* name;
        QDate payDate;
        int32_t orderDate;
    } cases[] = {
        {"the sheet's payment date", QDate(2024, 6, 30), 20240630},
        {"outside the open years: the day the user took", QDate(2031, 1, 1), open.Last},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearFile(dbMPTH);
        sheet_->ClickNavButton(bbiEDIT);
        sheet_->dtPayDate->setDate(c.payDate);
        sheet_->ChangesPending = true;
        sheet_->EditSave();
        ASSERT_EQ(sheet_->ldMode, ldLOOKUP) << qPrintable(boxes.texts().join(u'|'));
        boxes.clear();
        boxes.queueAnswer(vx::mrYes);
        sheet_->ClickNavButton(bbiALT_PRINT);
        TPayPrintForm* choice = sheet_->findChild<TPayPrintForm*>();
        ASSERT_NE(choice, nullptr);
        QTest::mouseClick(choice->rgPrint->button(TPayPrintForm::piCashOrders), Qt::LeftButton);
        ASSERT_EQ(choice->rgPrint->checkedId(), TPayPrintForm::piCashOrders);
        QTest::mouseClick(choice->bbProceed, Qt::LeftButton);
        const bool asked = IntDate2DateRaw(c.orderDate) != c.payDate;
        ASSERT_EQ(boxes.texts().size(), asked ? 1 : 0) << qPrintable(boxes.texts().join(u'|'));
        expectOrdersOfTheFirst(2);
        for (const mp_trans_header_record_type& o : orders()) {
            EXPECT_EQ(vxtest::fieldCopy(o.Date), c.orderDate);
            EXPECT_TRUE(QFile::exists(orderPdf(o))) << o.Code.text().toStdString();
        }
        EXPECT_EQ(sheet_->Note(), WrittenFileNote(QStringLiteral("PDF failai (2), paskutinis"), orderPdf(orders()[1])));
        EXPECT_EQ(vxtest::newestForm<TKIOForm>(main_), nullptr);
        EXPECT_TRUE(choice->isVisible());
        QTest::mouseClick(choice->bbCancel, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The orders carry the sheet's payment date; one outside the open year is named with a day
// inside offered: declined, nothing is written; taken, every order carries that day.
TEST_F(WageCashOrders, APaymentDateOutsideTheOpenYearIsNamedAndADayInsideOffered)
{
    sheet_->ClickNavButton(bbiEDIT);
    sheet_->dtPayDate->setDate(QDate(2031, 1, 1));
    sheet_->ChangesPending = true;
    sheet_->EditSave();
    ASSERT_EQ(sheet_->ldMode, ldLOOKUP) << qPrintable(boxes.texts().join(u'|'));
    TPeriodRange open;
    ASSERT_FALSE(IsOpenPeriodDate(20310101, open));
    boxes.clear();
    boxes.queueAnswer(vx::mrNo);
    EXPECT_EQ(sheet_->PrintKIO(), 0);
    ASSERT_EQ(boxes.texts().size(), 1);
    const QString question = boxes.texts()[0];
    EXPECT_TRUE(question.contains(IntDate2Str4(20310101))) << qPrintable(question);
    EXPECT_TRUE(question.contains(IntDate2Str4(open.Last))) << qPrintable(question);
    EXPECT_TRUE(question.endsWith(u'?')) << qPrintable(question);
    EXPECT_TRUE(orders().empty());

    boxes.queueAnswer(vx::mrYes);
    sheet_->PrintKIO();
    ASSERT_FALSE(orders().empty());
    for (const mp_trans_header_record_type& o : orders())
        EXPECT_EQ(vxtest::fieldCopy(o.Date), open.Last);
}

// The order form refusing its save stops the run at that person: the orders before stay,
// none comes after, whichever of the run's inserts fails.
TEST_F(WageCashOrders, ARefusedOrderStopsTheRunAndKeepsThoseBefore)
{
    std::size_t kept = 0;
    std::set<std::size_t> stops;
    vxtest::faultLoop(
        {"insert"},
        [&] {
            try {
                sheet_->PrintKIO();
            } catch (const std::exception&) {
                kept = orders().size();
                stops.insert(kept);
                return false;
            }
            return true;
        },
        [&] {
            expectOrdersOfTheFirst(kept);
            EXPECT_EQ(vxtest::newestForm<TKIOForm>(main_), nullptr);
        },
        {.Prepare = [&] { clearFile(dbMPTH); }, .Limit = 10});
    expectOrdersOfTheFirst(2);
    EXPECT_TRUE(stops.count(0)) << "a refusal at P2";
    EXPECT_TRUE(stops.count(1)) << "a refusal at P3 after P2's order was saved";
}

// A line edited through the person card: computed again after the card's save, as it was
// after its cancel.
TEST_F(PaySheetForm, LineEditedThroughThePersonCard)
{
    TPayRollForm* f = savedJune();
    f->ClickNavButton(bbiEDIT);
    int row = -1;
    const auto lines = f->Lines();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].PersonCode.raw() == QByteArray("P2"))
            row = int(i);
    ASSERT_GE(row, 0);
    f->lbLines->setCurrentRow(row);
    EXPECT_EQ(f->Button(bbiEDIT)->toolTip(), QStringLiteral("Redaguoti eilutę"));
    const wage_payment_line_record_type before = f->Lines()[std::size_t(row)];

    vxtest::whenWaiting<TPersonForm>(main_, *f, [](TPersonForm& card) {
        card.eWageCoeff[0]->setText(QStringLiteral("3000"));
        card.EditSave();
    });
    f->ClickNavButton(bbiEDIT);
    EXPECT_TRUE(f->isEnabled());
    const wage_payment_line_record_type after = f->Lines()[std::size_t(row)];
    EXPECT_EQ(after.Wages[0].Amount, units(4000));
    EXPECT_EQ(after.No, before.No);
    EXPECT_TRUE(f->ChangesPending);

    vxtest::whenWaiting<TPersonForm>(main_, *f, [this](TPersonForm& card) {
        card.eWageCoeff[0]->setText(QStringLiteral("5000"));
        boxes.queueAnswer(vx::mrYes);
        card.ClickNavButton(bbiCANCEL);
    });
    f->lbLines->setCurrentRow(row);
    f->ClickNavButton(bbiEDIT);
    EXPECT_EQ(f->Lines()[std::size_t(row)].Wages[0].Amount, units(4000)) << "the cancel changed nothing";
}

}  // namespace
