// A new user's first month on a fresh installation, walked through the real windows as a
// person would: ribbon clicks open each window, keys and clicks fill it, and what a step
// saved is checked by closing its window and opening it again, reading only what the
// windows show. The same walk runs under the C, English and Lithuanian locales (the ctest
// entries set LANG and LC_ALL). Every window is grabbed into build/scenario/<locale>/ for
// a person to look at; the pictures are not compared. This file holds the walk and its
// first steps (the company, its periods, chart, parties and the sale's journal entry).
#include "scenario/FirstMonth.h"

#include "shell/LookupListView.h"

namespace scenario {

TEST_F(FirstMonth, AFreshCompanyIsSetUpBookedAndReportedThroughItsWindows)
{
    for (void (FirstMonth::*step)() :
         {&FirstMonth::registerCompany, &FirstMonth::nameCompany, &FirstMonth::setUpPeriods, &FirstMonth::makeChart,
          &FirstMonth::makeParties, &FirstMonth::bookSaleEntry, &FirstMonth::postEntries, &FirstMonth::readBalances,
          &FirstMonth::readTrialBalanceAndSheet, &FirstMonth::makeProduct, &FirstMonth::makeDebtCard,
          &FirstMonth::readAgeing, &FirstMonth::makeOwnCompany, &FirstMonth::sellGoods,
          &FirstMonth::printInvoice, &FirstMonth::buyGoods, &FirstMonth::takeCash,
          &FirstMonth::payAndExport, &FirstMonth::importStatement, &FirstMonth::addSecondCompany,
          &FirstMonth::openDamagedCompany, &FirstMonth::openReadOnlyCompany,
          &FirstMonth::startWithDamagedRegister}) {
        (this->*step)();
        if (HasFatalFailure())
            return;
    }
}

// The company registered in its folder at the first start, and the main window on it.
void FirstMonth::registerCompany()
{
    const QString folder = install.root() + u"/ManoImone"_s;
    std::unique_ptr<QTimer> poll = std::make_unique<QTimer>();
    poll->setInterval(5);
    bool registered = false;
    QObject::connect(poll.get(), &QTimer::timeout, [&] {
        auto* form = dynamic_cast<TOpfForm*>(QApplication::activeModalWidget());
        if (!form)
            return;
        poll->stop();
        registered = true;
        press(form, bbiADD);
        typeInto(form->elName, u"MANO"_s);
        typeInto(form->ePath, folder);
        press(form, bbiSAVE);
        shot(form, u"company-register"_s);
        press(form, bbiSAVE);  // "Pasirinkti"
    });
    poll->start();
    ASSERT_TRUE(vx::runStartUp(*main, true));
    poll.reset();
    ASSERT_TRUE(registered);
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(main->windowTitle(), u"Nauja įmonė"_s);
    main->show();
    shot(main.get(), u"main-window"_s);
}

// The company's name, typed on its settings page and saved; reopened it is there.
void FirstMonth::nameCompany()
{
    auto* settings = openFromRibbon<TCompanyForm>(u"Paruošimas"_s, QString(), u"Įmonės nuostatos"_s);
    ASSERT_NE(settings, nullptr);
    auto* name = qobject_cast<QLineEdit*>(settings->Control(vx::company::cpName, u"ts0_eName"_s));
    typeInto(name, u"UAB Bandymas"_s);
    EXPECT_TRUE(settings->Button(bbiSAVE)->isEnabled());
    press(settings, bbiSAVE);
    shot(settings, u"company-settings"_s);
    closeWindow(settings);
    settings = openFromRibbon<TCompanyForm>(u"Paruošimas"_s, QString(), u"Įmonės nuostatos"_s);
    ASSERT_NE(settings, nullptr);
    name = qobject_cast<QLineEdit*>(settings->Control(vx::company::cpName, u"ts0_eName"_s));
    EXPECT_EQ(name->text(), u"UAB Bandymas"_s);
    closeWindow(settings);
    EXPECT_EQ(main->windowTitle(), u"UAB Bandymas"_s);
}

// The year's periods, set up from its first year and saved.
void FirstMonth::setUpPeriods()
{
    auto* periods = openFromRibbon<TPeriodForm>(u"Paruošimas"_s, QString(), u"Laikotarpiai"_s);
    ASSERT_NE(periods, nullptr);
    typeInto(periods->eBegDate, u"2026"_s);
    press(periods, bbiSAVE);  // "Vykdyti" sets the year up and stores it
    EXPECT_FALSE(periods->SettingUp()) << boxes.texts().join(u'|').toStdString();
    if (periods->Button(bbiSAVE)->isEnabled())
        press(periods, bbiSAVE);  // "Išsaugoti"
    shot(periods, u"periods"_s);
    closeWindow(periods);
    periods = openFromRibbon<TPeriodForm>(u"Paruošimas"_s, QString(), u"Laikotarpiai"_s);
    ASSERT_NE(periods, nullptr);
    // Without accounts yet the year may still be set up again; its months are stored.
    EXPECT_EQ(periods->Rows[11].PerBegDate->text(), u"2026.12.31"_s);
    closeWindow(periods);
}

// Detail accounts typed into the chart, each saved in the group chosen for it.
void FirstMonth::addAccounts(const std::vector<ChartAccount>& aAccounts)
{
    auto* chart = openFromRibbon<TAcctForm>(u"Paruošimas"_s, QString(), u"Sąskaitų planas"_s);
    ASSERT_NE(chart, nullptr);
    for (const ChartAccount& a : aAccounts) {
        SCOPED_TRACE(a.code);
        press(chart, bbiADD);
        typeInto(chart->eCode, QString::fromLatin1(a.code));
        typeInto(chart->eName, QString::fromUtf8(a.name));
        choose(chart->gbType, vx::acctTypeName('D'));
        choose(chart->gbGroup, QString::fromUtf8(a.group));
        press(chart, bbiSAVE);
        EXPECT_EQ(chart->ldMode, ldLOOKUP) << boxes.texts().join(u'|').toStdString();
        boxes.clear();
    }
    shot(chart, u"chart"_s);
    closeWindow(chart);
}

// The chart: seven detail accounts of their groups.
void FirstMonth::makeChart()
{
    const std::vector<ChartAccount> accounts = {
        {"2040", "Prekes", "Turtas"},        {"2410", "Pirkejai", "Turtas"},    {"2710", "Bankas", "Turtas"},
        {"4430", "Tiekejai", "Skolos"},      {"4492", "Moketinas PVM", "Skolos"}, {"5000", "Pardavimai", "Pajamos"},
        {"6000", "Savikaina", "Sąnaudos"},
    };
    addAccounts(accounts);
    if (HasFatalFailure())
        return;
    auto* chart = openFromRibbon<TAcctForm>(u"Paruošimas"_s, QString(), u"Sąskaitų planas"_s);
    ASSERT_NE(chart, nullptr);
    QStringList shown;
    for (QTreeWidgetItem* item : chart->TreeItems())
        shown << vx::acctCaptionCode(item->text(0));
    EXPECT_EQ(shown, (QStringList{u"2040"_s, u"2410"_s, u"2710"_s, u"4430"_s, u"4492"_s, u"5000"_s, u"6000"_s}));
    // Each account, clicked in the tree, shows the group it was given.
    for (const auto& a : accounts) {
        SCOPED_TRACE(a.code);
        QTreeWidgetItem* item = nullptr;
        for (QTreeWidgetItem* i : chart->TreeItems())
            if (vx::acctCaptionCode(i->text(0)) == QLatin1String(a.code))
                item = i;
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(chart->TreeView1->viewport(), Qt::LeftButton, {},
                          chart->TreeView1->visualItemRect(item).center());
        QApplication::processEvents();
        QString group;
        for (QRadioButton* r : chart->gbGroup->findChildren<QRadioButton*>())
            if (r->isChecked())
                group = r->text().remove(u'&');
        EXPECT_EQ(group, QString::fromUtf8(a.group));
    }
    closeWindow(chart);
}

// A customer and a supplier.
void FirstMonth::makeParties()
{
    auto* customers = openFromRibbon<TCustomerForm>(u"Žinynai"_s, QString(), u"Klientai"_s);
    ASSERT_NE(customers, nullptr);
    const struct {
        const char* code;
        const char* name;
        const char* registration;
        const char* account;
    } parties[] = {{"PIRKEJ", "UAB Pirkejas", "111111111", "LT307300010000000001"},
                   {"TIEKEJ", "UAB Tiekejas", "222222222", "LT037300010000000002"}};
    for (const auto& p : parties) {
        SCOPED_TRACE(p.code);
        press(customers, bbiADD);
        typeInto(customers->elCode, QString::fromLatin1(p.code));
        typeInto(customers->elCustName, QString::fromLatin1(p.name));
        typeInto(customers->elRegister, QString::fromLatin1(p.registration));
        // The account mistyped first: one digit off, refused with what is wrong.
        QString mistyped = QString::fromLatin1(p.account);
        mistyped[mistyped.size() - 1] = mistyped.back() == u'9' ? u'0' : QChar(mistyped.back().unicode() + 1);
        typeInto(customers->eBankAcct, mistyped);
        boxes.clear();
        press(customers, bbiSAVE);
        EXPECT_EQ(customers->ldMode, ldADD);
        EXPECT_EQ(boxes.texts(), QStringList{u"Sąskaita \""_s + mistyped +
                                             u"\" nėra teisingas IBAN numeris: nesutampa kontroliniai skaitmenys (3 "
                                             "ir 4 ženklai). Patikrinkite numerį pagal banko dokumentą."_s});
        boxes.clear();
        typeInto(customers->eBankAcct, QString::fromLatin1(p.account));
        press(customers, bbiSAVE);
        EXPECT_EQ(customers->ldMode, ldLOOKUP) << boxes.texts().join(u'|').toStdString();
        boxes.clear();
    }
    shot(customers, u"customers"_s);
    closeWindow(customers);
    customers = openFromRibbon<TCustomerForm>(u"Žinynai"_s, QString(), u"Klientai"_s);
    ASSERT_NE(customers, nullptr);
    press(customers, bbiFIRST);
    EXPECT_EQ(customers->elCode->text(), u"PIRKEJ"_s);
    EXPECT_EQ(customers->elCustName->text(), u"UAB Pirkejas"_s);
    EXPECT_EQ(customers->eBankAcct->text(), u"LT307300010000000001"_s);
    press(customers, bbiNEXT);
    EXPECT_EQ(customers->elCode->text(), u"TIEKEJ"_s);
    closeWindow(customers);
}

// The sale's entry: D 2410 121,00 / K 5000 100,00 / K 4492 21,00.
void FirstMonth::bookSaleEntry()
{
    auto* entry = openFromRibbon<TGLForm>(u"Kasdieniai"_s, u"Operacijų"_s, u"Registravimas"_s);
    ASSERT_NE(entry, nullptr);
    press(entry, bbiADD);
    // The proposed date is on the screen before the field is touched.
    EXPECT_EQ(TMyDateTimePicker::readDate(entry->dtDate->displayText()), QDate(2026, 12, 18)) << entry->dtDate->displayText().toStdString();
    shot(entry, u"journal-entry-new"_s);
    // The journals' list asked for from the new entry, on a company that has none yet.
    entry->eJournal->RightButton()->trigger();
    ASSERT_TRUE(entry->Lookup);
    QApplication::processEvents();
    EXPECT_TRUE(entry->Lookup->isVisible());
    shot(entry, u"journal-list"_s);
    QTest::keyClick(entry->Lookup, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(entry->Lookup);
    EXPECT_EQ(entry->ldMode, ldADD);
    typeInto(entry->eJournal, u"BENDR"_s);
    typeInto(entry->dtDate, IntDate2Str4(20261210));
    const struct {
        const char* account;
        int col;
        const char* amount;
    } lines[] = {{"2410", TGLForm::colDebit, "121"}, {"5000", TGLForm::colCredit, "100"},
                 {"4492", TGLForm::colCredit, "21"}};
    for (int row = 0; row < 3; ++row) {
        typeCell(entry->sgTrans, row, TGLForm::colAccount, QString::fromLatin1(lines[row].account));
        typeCell(entry->sgTrans, row, lines[row].col, QString::fromLatin1(lines[row].amount));
    }
    EXPECT_EQ(entry->lTotalDebit->text(), u"121,00"_s);
    EXPECT_EQ(entry->lTotalCredit->text(), u"121,00"_s);
    shot(entry, u"journal-entry"_s);
    press(entry, bbiSAVE);
    EXPECT_EQ(entry->ldMode, ldLOOKUP) << boxes.texts().join(u'|').toStdString();
    const QString entryNo = entry->lNumber->text();
    closeWindow(entry);
    entry = openFromRibbon<TGLForm>(u"Kasdieniai"_s, u"Operacijų"_s, u"Registravimas"_s);
    ASSERT_NE(entry, nullptr);
    press(entry, bbiLAST);
    EXPECT_EQ(entry->eJournal->text(), u"BENDR"_s);
    EXPECT_EQ(entry->lNumber->text(), entryNo);
    EXPECT_EQ(entry->Cell(TGLForm::colAccount, 0), u"2410"_s);
    EXPECT_EQ(entry->Cell(TGLForm::colDebit, 0), u"121,00"_s);
    EXPECT_EQ(entry->Cell(TGLForm::colCredit, 2), u"21,00"_s);
    closeWindow(entry);
}

}  // namespace scenario
