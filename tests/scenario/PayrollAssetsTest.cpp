// A month of pay and one fixed asset on a fresh installation, walked through the real
// windows as the first month is: the books set up, the payroll's codes, a person, an advance
// paid, the month's pay sheet with its journal entry, its print-outs and reports; then an
// asset with its plan, the depreciation run, its list and prints. Screenshots go under
// build/scenario/<locale>/payroll-assets/.
#include "scenario/PayrollAssets.h"

#include "ledger/Dedu_Dlg.h"
#include "support/PdfPages.h"

namespace scenario {

TEST_F(PayrollAssets, AMonthOfPayAndAnAssetThroughTheirWindows)
{
    for (void (PayrollAssets::*step)() :
         {&PayrollAssets::setUpBooks, &PayrollAssets::makeTaxCodes, &PayrollAssets::makePayCode,
          &PayrollAssets::makePerson, &PayrollAssets::payAdvance, &PayrollAssets::accruePay,
          &PayrollAssets::bookPayEntry, &PayrollAssets::printSlips, &PayrollAssets::makeWageCashOrders,
          &PayrollAssets::readPayrollSummary, &PayrollAssets::makeSamFiles, &PayrollAssets::makeAsset,
          &PayrollAssets::runDepreciation, &PayrollAssets::readAssetList, &PayrollAssets::printAssetTemplates,
          &PayrollAssets::printAcceptanceAct}) {
        (this->*step)();
        if (HasFatalFailure())
            return;
    }
}

// The company of the first month with the accounts of pay and of assets, and the payroll's
// settings: the advance paid out of the same account the net pay is owed on.
void PayrollAssets::setUpBooks()
{
    registerCompany();
    nameCompany();
    setUpPeriods();
    if (HasFatalFailure())
        return;
    addAccounts({{"1220", "Mašinos ir įrengimai", "Turtas"},
                 {"1229", "Mašinų nusidėvėjimas", "Turtas"},
                 {"2720", "Kasa", "Turtas"},
                 {"4470", "Mokėtinas darbo užmokestis", "Skolos"},
                 {"4481", "Mokėtinas GPM", "Skolos"},
                 {"4482", "Mokėtinos Sodros įmokos", "Skolos"},
                 {"6300", "Darbo užmokesčio sąnaudos", "Sąnaudos"},
                 {"6400", "Nusidėvėjimo sąnaudos", "Sąnaudos"}});
    if (HasFatalFailure())
        return;
    setSettings(vx::company::cpWages, {{u"ts312_niAdvanceDay"_s, u"20"_s},
                                       {u"ts312_elJournal"_s, u"BENDR"_s},
                                       {u"ts312_elSalaryAcct"_s, u"4470"_s},
                                       {u"ts312_elAdvanceAcct"_s, u"4470"_s},
                                       {u"ts312_elAddTax1"_s, u"SODRA"_s}});
    if (HasFatalFailure())
        return;
    // The insurer's code and phone on the company's page, its own card with its registration
    // code (and a VAT code, which the social-insurance files must not take for it).
    auto* settings = openFromRibbon<TCompanyForm>(u"Paruošimas"_s, QString(), u"Įmonės nuostatos"_s);
    ASSERT_NE(settings, nullptr);
    typeInto(qobject_cast<QLineEdit*>(settings->Control(vx::company::cpName, u"ts0_eID1"_s)), u"1234567"_s);
    auto* phone = qobject_cast<QLineEdit*>(settings->Control(vx::company::cpName, u"ts0_ePhone"_s));
    ASSERT_NE(phone, nullptr);
    QTest::mouseClick(phone, Qt::LeftButton, {}, QPoint(4, phone->height() / 2));
    phone->setCursorPosition(0);
    typeKeys(phone, u"8500123456"_s);
    shot(settings, u"company-insurer"_s);
    press(settings, bbiSAVE);
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.texts().join(u'|').toStdString();
    closeWindow(settings);
    makeOwnCompany();
}

QString PayrollAssets::readPdf(const QString& aPdf, const QString& aShot, int* aPages)
{
    const int pages = vxtest::pdfPageCount(aPdf);
    ++shotNo_;
    for (int page = 1; page <= std::max(1, pages); ++page) {
        const QString png = QStringLiteral("%1/%2-%3%4.png")
                                .arg(shots_)
                                .arg(shotNo_, 2, 10, QLatin1Char('0'))
                                .arg(aShot, page == 1 ? QString() : QStringLiteral("-page%1").arg(page));
        EXPECT_TRUE(vxtest::renderPdfPage(aPdf, page, png)) << aPdf.toStdString();
    }
    if (aPages)
        *aPages = pages;
    return vxtest::pdfText(aPdf);
}

QString PayrollAssets::noted(const QString& aNote, const QString& aLead)
{
    return aNote.startsWith(aLead) ? aNote.mid(aLead.size()) : QString();
}

PayrollAssets::Viewed PayrollAssets::viewReport(const QString& aShot)
{
    const QList<TReportForm*> viewers = main->findChildren<TReportForm*>();
    EXPECT_FALSE(viewers.isEmpty()) << aShot.toStdString() << ": " << boxes.texts().join(u'|').toStdString();
    if (viewers.isEmpty())
        return {};
    TReportForm* v = viewers.back();
    Viewed seen;
    seen.caption = v->windowTitle();
    seen.text = vxtest::dumpReport(v->Grids);
    shot(v, aShot);
    opened.clear();
    press(v, bbiADOBE);
    seen.pdf = noted(v->Note(), u"PDF failas: "_s);
    EXPECT_FALSE(seen.pdf.isEmpty()) << v->Note().toStdString() << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(opened, QStringList{seen.pdf});
    if (!seen.pdf.isEmpty())
        seen.pdfText = readPdf(seen.pdf, aShot + u"-pdf"_s, &seen.pages);
    closeWindow(v);
    return seen;
}

// The three taxes withheld from pay, each on the sum of the earnings routed to it: income tax
// 20 % (no tax-free amount, to keep the figures plain), pension and health insurance, the
// last two in the social-insurance group the settings name.
void PayrollAssets::makeTaxCodes()
{
    auto* codes = openFromRibbon<TDeduForm>(u"DU"_s, u"Duomenys"_s, u"Atskaitymai"_s);
    ASSERT_NE(codes, nullptr);
    const struct {
        const char* code;
        const char* name;
        const char* formula;
        const char* account;
        const char* group;
    } taxes[] = {{"GPM", "Gyventojų pajamų mokestis", "A0*0.2", "4481", "GPM"},
                 {"VSD", "Valstybinis socialinis draudimas", "A0*0.1252", "4482", "SODRA"},
                 {"PSD", "Privalomasis sveikatos draudimas", "A0*0.0698", "4482", "SODRA"}};
    for (const auto& t : taxes) {
        SCOPED_TRACE(t.code);
        press(codes, bbiADD);
        ASSERT_EQ(codes->ldMode, ldADD) << boxes.texts().join(u'|').toStdString();
        typeInto(codes->eLookupCode, QString::fromLatin1(t.code));
        typeInto(codes->eLookupGroup, QString::fromLatin1(t.group));
        typeInto(codes->eLookupName, QString::fromUtf8(t.name));
        choose(codes->rgMode->button(0)->parentWidget(), u"Nuo sumos"_s);
        typeInto(codes->elLookupCrAcct, QString::fromLatin1(t.account));
        typeCell(codes->veFormulas, 0, 0, QString::fromLatin1(t.formula));
        shot(codes, u"tax-code-"_s + QString::fromLatin1(t.code));
        press(codes, bbiSAVE);
        EXPECT_EQ(codes->ldMode, ldLOOKUP) << boxes.texts().join(u'|').toStdString();
        boxes.clear();
    }
    closeWindow(codes);
    codes = openFromRibbon<TDeduForm>(u"DU"_s, u"Duomenys"_s, u"Atskaitymai"_s);
    ASSERT_NE(codes, nullptr);
    press(codes, bbiLAST);
    EXPECT_EQ(codes->eLookupCode->text(), u"VSD"_s);
    EXPECT_EQ(codes->sCrAccount->text(), u"Mokėtinos Sodros įmokos"_s);
    EXPECT_EQ(codes->veFormulas->item(0, 0)->text(), u"A0*0.1252"_s);
    closeWindow(codes);
}

}  // namespace scenario
