// The social-insurance report's dialog as its user works it: the defaults (the groups of the
// settings shown, "SAM" for the dismissed, names first, any pension), the pension code picked
// from the deduction codes of those groups only, the e-form button writing the file of the
// insurer code into the spool folder, 1087 without the company's own customer card and 1097 for
// a range without persons.
#include "payroll/SD34_Dlg.h"

#include "data/DocumentFile.h"
#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/GnrlLayout.h"
#include "data/MyErrors.h"
#include "data/Pers_Dat.h"
#include "data/TaxMode.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/Messages.h"
#include "shell/LookupListView.h"
#include "shell/ShellOpen.h"
#include "shell/ShippedTemplates.h"
#include "shell/TemplateOutput.h"
#include "shell/WrittenFile.h"
#include "platform/workbook/PdfExport.h"
#include "platform/workbook/Workbook.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/SysUtils.h"
#include "shell/mmDropDownPanel.h"
#include "support/CloseWindows.h"
#include "support/SpoolFiles.h"
#include "support/LookupText.h"
#include "support/OpenpyxlDump.h"
#include "support/PayrollFiles.h"
#include "support/PdfPages.h"
#include "support/Screenshots.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

#include <cstring>

namespace {

using vxtest::units;

class SD34Dialog : public vxtest::RunCompanyTest {
protected:
    void SetUp() override
    {
        for (db_type db : {dbWPHD, dbWPLN})
            clearFile(db);
        changeSettings("DEFAULT WAGES2", [](QByteArray& r) {
            std::memcpy(r.data() + vx::gnrl::WagesAddTaxAt, "SODRA\0\0\0\0\0PENS\0\0\0\0\0\0", 20);
        });
        changeSettings("COMPANY", [](QByteArray& r) { std::memcpy(r.data() + vx::gnrl::CompanyInsurerCodeAt, "1234567", 8); });
        payroll.addDeduction({"VSD", tmxFROM_SUM, {"A0*0.1252"}, "SODRA"});
        payroll.addDeduction({"PENS", tmxFROM_SUM, {"A0*0.03"}, "PENS"});
        payroll.addDeduction({"GPM", tmxFROM_SUM, {"A0*0.2"}, "GPM"});
        payroll.addPayCode({"ALG", 'U', units(1000), {"GPM", "VSD"}});
        payroll.addPerson({"P1", "Jonaitis Jonas"});
        sheetOfP1(20240131);
        boxes.clear();
    }
    // A sheet of aDate with P1's line: ALG 1 000,00 and VSD 125,20.
    void sheetOfP1(std::int32_t aDate)
    {
        payroll.addPaySheet(aDate);
        wage_payment_line_record_type l{};
        l.PeriodDate = aDate;
        l.PersonCode.setRaw("P1");
        l.Name.setText(QStringLiteral("Jonaitis Jonas"));
        l.Wages[0]._Type = 'U';
        l.Wages[0].Code.setRaw("ALG");
        l.Wages[0].Amount = units(1000);
        l.Taxes[0].Code.setRaw("VSD");
        l.Taxes[0].Amnt = money(125.2);
        payroll.addPayLine(l);
    }
    void TearDown() override
    {
        vxtest::closeWindows([this](QWidget& w) { return w.parentWidget() == &main_; });
    }
    TSD34Form* open()
    {
        auto* f = new TSD34Form(&main_);
        QCoreApplication::sendPostedEvents(f, WM_AFTERCREATE);
        f->show();
        return f;
    }
    static QStringList column(const TLookupListView* aList, int aColumn) { return vxtest::lookupColumn(aList, aColumn); }

    vxtest::PayrollFiles payroll{*this};
    QWidget main_;
};

TEST_F(SD34Dialog, IsRegisteredForItsAction) { EXPECT_NE(RegisteredDialog(QStringLiteral("TSD34Form")), nullptr); }

TEST_F(SD34Dialog, OpensWithTheGroupsAndTheDefaults)
{
    TSD34Form* f = open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Forma SAM v7"));
    EXPECT_EQ(f->sAddTax[0]->text(), QStringLiteral("SODRA"));
    EXPECT_EQ(f->sAddTax[1]->text(), QStringLiteral("PENS"));
    EXPECT_TRUE(f->sAddTax[0]->isReadOnly());
    EXPECT_TRUE(f->rbFiredSAM->isChecked());
    EXPECT_EQ(f->rgNameAtEnd->checkedId(), 1) << "the card keeps the surname first";
    EXPECT_EQ(f->elPension->text(), QStringLiteral(" "));
    EXPECT_TRUE(f->rbPensionAny->isChecked());
    EXPECT_EQ(f->elFrCode->text(), QStringLiteral("P1"));
    EXPECT_EQ(f->sFrName->text(), QStringLiteral("Jonaitis Jonas"));
    EXPECT_EQ(f->Button(bbiABBY)->toolTip(), QStringLiteral("Abby Form Filler"));
    QCoreApplication::processEvents();
    vxtest::saveShot(*f, QStringLiteral("SD34Form"));

    // The pension browser lists the deduction codes of the two groups only.
    f->elPension->RightButton()->trigger();
    ASSERT_NE(f->LookupDedu, nullptr);
    const QStringList groups = column(f->LookupDedu, 0);
    EXPECT_TRUE(groups.contains(QStringLiteral("PENS")));
    EXPECT_TRUE(groups.contains(QStringLiteral("SODRA")));
    EXPECT_FALSE(groups.contains(QStringLiteral("GPM")));
    f->LookupDedu->selectRow(int(groups.indexOf(QStringLiteral("PENS"))));
    QTest::mouseClick(f->Button(bbiSAVE), Qt::LeftButton);
    EXPECT_EQ(f->LookupDedu, nullptr);
    EXPECT_EQ(f->elPension->text(), QStringLiteral("PENS"));
}

TEST_F(SD34Dialog, TheEFormButtonWritesTheFileOfItsPeriod)
{
    putOwnCompany("SAVAS");
    // The insurer is named by its registration code, not its VAT code; the phone is read up to
    // the field's end, so its zero pairs and the bytes after it add no digits.
    vxtest::CustomerFiles(*this).addCustomer({.Code = "SAVAS", .Register = "302345678", .VatCode = "LT100000000011"});
    changeSettings("COMPANY", [](QByteArray& r) {
        r.replace(vx::gnrl::CompanyPhoneAt, 10, vx::packPhone(QStringLiteral("8500123456"), 10).leftJustified(10, '\0'));
    });
    TSD34Form* f = open();
    QTest::mouseClick(f->Button(bbiABBY), Qt::LeftButton);
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'|'));
    // Named by the declaration and its period: another period's file is not replaced.
    const QString name =
        DocumentFileName(QStringLiteral("SAM ") + IntDate2Str4(f->FrDate()) + u'-' + IntDate2Str4(f->ToDate()), QStringLiteral("ffdata"));
    EXPECT_EQ(vxtest::spoolFiles(), QStringList{QFileInfo(name).fileName()});
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("<Field Name=\"JuridicalPersonCode\">302345678</Field>\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Field Name=\"InsurerPhone\">8500123456</Field>\r\n")));
    // The card's "Pavardė, vardas" split by the default: the surname is the last name.
    EXPECT_TRUE(text.contains(QStringLiteral("<Field Name=\"PersonFirstName_1\">JONAS</Field>\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Field Name=\"PersonLastName_1\">JONAITIS</Field>\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Field Name=\"Apdx2PersonCount\">1</Field>\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Field Name=\"Apdx2PaymentSum\">125,20</Field>\r\n")));
    // Filled in and made on the day the program started.
    EXPECT_TRUE(text.contains(QStringLiteral(" CreatedOn=\"2024-06-15\">"))) << qPrintable(text.left(300));
    EXPECT_TRUE(text.contains(QStringLiteral("<Field Name=\"DocDate\">2024-06-15</Field>\r\n")));
    EXPECT_TRUE(f->GroupBox1->isEnabled());
    EXPECT_TRUE(f->Button(bbiABBY)->isEnabled());
    // The window says where the file went.
    EXPECT_EQ(f->Note(), QStringLiteral("E. formos failas: ") + QDir::toNativeSeparators(file.fileName()));
    EXPECT_TRUE(f->StatusBar1->isVisible());
}

// Declarations of one period over other persons are other documents, each in a file of its
// own; the offered choices add nothing, and the declaration again replaces its own file.
TEST_F(SD34Dialog, DeclarationsOfOtherChoicesWriteFilesOfTheirOwn)
{
    putOwnCompany("SAVAS");
    vxtest::CustomerFiles(*this).addCustomer({.Code = "SAVAS", .Register = "302345678"});
    TSD34Form* f = open();
    const QString period = QStringLiteral("SAM ") + IntDate2Str4(f->FrDate()) + u'-' + IntDate2Str4(f->ToDate());
    const QString offer = DocumentFileName(period, QStringLiteral("ffdata"));
    const struct {
        const char* what;
        std::function<void()> choose;
        QString document;
    } cases[] = {
        {"the offer", [] {}, period},
        {"the dismissed", [&] { f->rbFiredYes->setChecked(true); }, period + QStringLiteral(" Atleistus Taip")},
        {"without the dismissed", [&] { f->rbFiredNo->setChecked(true); }, period + QStringLiteral(" Atleistus Ne")},
    };
    QStringList written;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f->rbFiredSAM->setChecked(true);
        c.choose();
        QTest::mouseClick(f->Button(bbiABBY), Qt::LeftButton);
        const QString name = DocumentFileName(c.document, QStringLiteral("ffdata"));
        EXPECT_TRUE(QFile::exists(name)) << name.toStdString();
        written << QFileInfo(name).fileName();
    }
    written.sort();
    EXPECT_EQ(vxtest::spoolFiles(), written);
    // The names read the other way: the same declaration, which replaces its own file.
    f->rbFiredSAM->setChecked(true);
    f->rgNameAtEnd->button(0)->setChecked(true);
    QFile::remove(offer);
    QTest::mouseClick(f->Button(bbiABBY), Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(offer));
    EXPECT_EQ(vxtest::spoolFiles(), written);
}

TEST_F(SD34Dialog, WithoutTheOwnCardAndWithoutPersons)
{
    TSD34Form* f = open();
    // The insurance groups are shown, not typed: the box says where they are set and the
    // fields take no focus.
    const auto* setAt = f->findChild<QLabel*>(QStringLiteral("lTaxesSetAt"));
    ASSERT_NE(setAt, nullptr);
    EXPECT_EQ(setAt->text(), QStringLiteral("Nustatomi: Paruošimas -> Įmonės nuostatos -> Pradiniai duomenys -> "
                                            "Darbo užmokestis -> SODRA"));
    EXPECT_EQ(f->sAddTax[0]->focusPolicy(), Qt::NoFocus);
    QTest::keyClicks(f->elFrCode, QStringLiteral("9"));
    f->elToCode->setText(QStringLiteral("P99"));
    QTest::mouseClick(f->Button(bbiABBY), Qt::LeftButton);
    // The missing setting is named by where it is set.
    EXPECT_EQ(boxes.texts(),
              (QStringList{QStringLiteral("<Paruošimas -> Įmonės nuostatos -> Pradiniai duomenys -> Sąskaita -> Įmonė> "
                                          "laukas turi būti užpildytas."),
                           EVexadorException(1097).message()}));
}

// The spreadsheet and PDF buttons on the shipped template of the shared folder.
class SD34Workbook : public SD34Dialog {
protected:
    void SetUp() override
    {
        SD34Dialog::SetUp();
        vx::setShellOpener([this](const QString& aFile) {
            opened << aFile;
            return true;
        });
        // P1 in each month of the second quarter; P2 dismissed in May, without lines.
        for (std::int32_t d : {20240430, 20240531, 20240630})
            sheetOfP1(d);
        person_record_type p = vxtest::personRecord({"P2", "Onaitė Ona"});
        p.EndDate = 20240515;
        p.PersonID.setRaw("48001010002");
        insert(dbPERS, p);
    }
    void TearDown() override
    {
        vx::setShellOpener({});
        SD34Dialog::TearDown();
    }
    // The texts of the first sheet by cell name, from the workbook opened.
    QMap<QString, QString> cells()
    {
        QMap<QString, QString> out;
        if (opened.isEmpty())
            return out;
        const QJsonObject all = vxtest::readWithOpenpyxl(opened.last())["cells"].toObject();
        for (auto it = all.begin(); it != all.end(); ++it)
            out[it.key().section(u'!', 1)] = it.value().toObject()["v"].toVariant().toString();
        return out;
    }
    TSD34Form* quarter(std::int32_t aTo)
    {
        TSD34Form* f = open();
        f->dtFrDate->setDate(QDate(2024, 4, 1));
        f->dtToDate->setDate(IntDate2DateTime(aTo));
        f->elToCode->setText(QStringLiteral("P2"));
        return f;
    }

    QStringList opened;
};

TEST_F(SD34Workbook, AQuarterFillsTheTemplateWithEveryPerson)
{
    TSD34Form* f = quarter(20240630);
    QTest::mouseClick(f->Button(bbiEXCEL), Qt::LeftButton);
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'|'));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral(".xlsx")));
    const QMap<QString, QString> c = cells();
    EXPECT_EQ(c.value(QStringLiteral("C2")), QStringLiteral("1234567"));
    EXPECT_EQ(c.value(QStringLiteral("C7")), QStringLiteral("2024"));
    EXPECT_EQ(c.value(QStringLiteral("E7")), QStringLiteral("II-ą"));
    EXPECT_EQ(c.value(QStringLiteral("D7")), QStringLiteral("metų"));
    EXPECT_EQ(c.value(QStringLiteral("F7")), QStringLiteral("ketvirtis"));
    // The rates in force, offered in the dialog.
    EXPECT_TRUE(f->niDraudejui->isVisible());
    EXPECT_EQ(c.value(QStringLiteral("E9")), QStringLiteral("1,77"));
    EXPECT_EQ(c.value(QStringLiteral("G9")), QStringLiteral("19,5"));
    EXPECT_EQ(c.value(QStringLiteral("B12")), QStringLiteral("Jonas Jonaitis"));
    EXPECT_EQ(c.value(QStringLiteral("G12")).toDouble(), 3000);
    EXPECT_NEAR(c.value(QStringLiteral("I12")).toDouble(), 375.6, 1e-9);
    EXPECT_EQ(c.value(QStringLiteral("J12")), QStringLiteral("12,52%"));
    EXPECT_EQ(c.value(QStringLiteral("B13")), QStringLiteral("Ona Onaitė")) << "the dismissed person is listed";
    EXPECT_EQ(c.value(QStringLiteral("D13")), QStringLiteral("48001010002"));
    EXPECT_EQ(c.value(QStringLiteral("J13")), QString()) << "no income, no rate";
    for (auto it = c.begin(); it != c.end(); ++it)
        EXPECT_FALSE(it.value().startsWith(u'@')) << qPrintable(it.key() + u' ' + it.value());
    EXPECT_TRUE(f->Button(bbiEXCEL)->isEnabled());
}

// "Vardas gale: Ne" writes the name as the card keeps it.
TEST_F(SD34Workbook, TwoMonthsGiveTheTwoDatesAndNamesAsKept)
{
    TSD34Form* f = quarter(20240531);
    f->rgNameAtEnd->button(0)->click();
    f->niDraudejui->selectAll();
    QTest::keyClicks(f->niDraudejui, QStringLiteral("2,5"));
    QTest::mouseClick(f->Button(bbiEXCEL), Qt::LeftButton);
    const QMap<QString, QString> c = cells();
    EXPECT_EQ(c.value(QStringLiteral("C7")), QStringLiteral("2024.04.01"));
    EXPECT_EQ(c.value(QStringLiteral("E7")), QStringLiteral("2024.05.31"));
    // Two dates read as a range, not as a year and a quarter.
    EXPECT_EQ(c.value(QStringLiteral("D7")), QStringLiteral("–"));
    EXPECT_EQ(c.value(QStringLiteral("F7")), QString());
    EXPECT_EQ(c.value(QStringLiteral("E9")), QStringLiteral("2,5")) << "the rate as typed";
    EXPECT_EQ(c.value(QStringLiteral("B12")), QStringLiteral("Jonaitis Jonas"));
}

TEST_F(SD34Workbook, ThePdfButtonAndWithoutTheOfficeProgram)
{
    TSD34Form* f = quarter(20240630);
    if (!vx::PdfConverterProgram().isEmpty()) {
        QTest::mouseClick(f->Button(bbiADOBE), Qt::LeftButton);
        // Named by the form and its period: another print-out does not take its file.
        ASSERT_EQ(opened, QStringList{DocumentFileName(QStringLiteral("SAM 2024.04.01-2024.06.30"), QStringLiteral("pdf"))});
        EXPECT_EQ(vxtest::spoolFiles(), QStringList{QFileInfo(opened[0]).fileName()}) << "no working workbook left";
        const QString shown = vxtest::pdfText(opened[0]);
        EXPECT_TRUE(shown.contains(QStringLiteral("Jonas Jonaitis"))) << shown.toStdString();
        // The period with its words, the rates in force, and the payment apart from its rate.
        for (const char* t : {"2024\\s+metų\\s+II-ą\\s+ketvirtis", "draudėjui\\s+1,77\\s+apdraustajam\\s+19,5",
                              "375,60\\s+12,52%"})
            EXPECT_TRUE(shown.contains(QRegularExpression(QString::fromUtf8(t)))) << t << "\n" << shown.toStdString();
        EXPECT_TRUE(vxtest::renderPdfPage(opened[0], 1, vxtest::shotPath(QStringLiteral("sam-workbook.png"))));
        // The window says where the file went, as every writer's window does.
        EXPECT_EQ(f->Note(), WrittenFileNote(TemplateOutputWhat(TemplateOutputKind::Pdf), opened[0]));
    }
    opened.clear();
    const QString workbook = DocumentFileName(QStringLiteral("SAM 2024.04.01-2024.06.30"), QStringLiteral("xlsx"));
    const QString pdf = DocumentFileName(QStringLiteral("SAM 2024.04.01-2024.06.30"), QStringLiteral("pdf"));
    QFile::remove(pdf);
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", empty.path().toUtf8());
    EXPECT_THROW(f->F10Click(TSD34Form::Output::Pdf), vx::EWorkbookError);
    qputenv("PATH", path);
    EXPECT_TRUE(QFile::exists(workbook)) << "the workbook is still written";
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(f->Button(bbiADOBE)->isEnabled());
}

}  // namespace

namespace {

TEST_F(SD34Dialog, ClosingDuringTheCollectionWritesNothing)
{
    QPointer<TSD34Form> f = open();
    bool running = false;
    QTimer::singleShot(0, f, [f, &running] {
        running = f->inProgress;
        f->close();
    });
    QTest::mouseClick(f->Button(bbiABBY), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(running) << "the close came while the rows were collected";
    EXPECT_TRUE(!f || !f->isVisible());
    EXPECT_TRUE(QDir(SpoolFolder).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'|'));
}

}  // namespace
