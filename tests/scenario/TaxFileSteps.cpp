// The walk's tax files: i.SAF, i.VAZ and SAF-T written from their dialogs into the folders
// they offer, each read back and checked against the month's figures and its schema, and the
// i.SAF file taken into the second company.
#include "scenario/TaxMaintenance.h"

#include "support/SchemaCheck.h"
#include "taxreports/TaxFileCheck.h"
#include "sales/Inv_Form.h"
#include "taxreports/iSaf2InvoiceForm.h"
#include "taxreports/iSAF_T.h"
#include "taxreports/iSafSendForm.h"
#include "taxreports/iVazSendForm.h"

#include <QStyle>
#include <QTimeEdit>

#include <QDomDocument>

namespace scenario {

// The texts of the elements a path of names leads to ("SalesInvoices/Invoice/InvoiceNo"),
// found under any element of the path's first name, in the file's order.
QStringList TaxMaintenance::xmlTexts(const QString& aXml, const QString& aPath)
{
    QDomDocument doc;
    EXPECT_TRUE(doc.setContent(aXml)) << "not XML";
    const QStringList names = aPath.split(u'/');
    QList<QDomElement> level;
    const QDomNodeList first = doc.elementsByTagName(names.front());
    for (int i = 0; i < first.size(); ++i)
        level << first.at(i).toElement();
    for (qsizetype n = 1; n < names.size(); ++n) {
        QList<QDomElement> next;
        for (const QDomElement& e : level)
            for (QDomElement c = e.firstChildElement(names[n]); !c.isNull(); c = c.nextSiblingElement(names[n]))
                next << c;
        level = next;
    }
    QStringList texts;
    for (const QDomElement& e : level)
        texts << e.text();
    return texts;
}

void TaxMaintenance::expectXml(const QString& aXml, std::span<const XmlTexts> aExpected)
{
    for (const XmlTexts& e : aExpected)
        EXPECT_EQ(xmlTexts(aXml, QString::fromLatin1(e.path)), e.texts) << e.path;
}

// The month's i.SAF: December's VAT documents (from SF-2 and TK-8 on; the first month's
// SF-1 and TK-7 carry no VAT code) written into the file the dialog offers under SPOOL.
void TaxMaintenance::writeISaf()
{
    auto* form = openFromRibbon<TiSAFSendForm>(u"Ataskaitos"_s, u"Dokumentų"_s, u"i.SAF"_s);
    ASSERT_NE(form, nullptr);
    for (TDemoDate* d : {form->dtPrchFrDate, form->dtPrchFrRcptDate, form->dtInvcFrDate})
        typeInto(d->GetControl(), u"2026.12.01"_s);
    for (TDemoDate* d : {form->dtPrchToDate, form->dtPrchToRcptDate, form->dtInvcToDate})
        typeInto(d->GetControl(), u"2026.12.31"_s);
    typeInto(form->elFrInvoice, u"SF-2"_s);
    typeInto(form->elFrPurchase, u"TK-8"_s);
    const QString offered = form->elPath->text();
    EXPECT_EQ(QFileInfo(offered).absolutePath(), QFileInfo(install.spool()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(offered).fileName().startsWith(u"iSAF_MANO2612"_s)) << offered.toStdString();
    shot(form, u"isaf"_s);
    boxes.clear();
    click(form->ExecuteButton());
    shot(form, u"isaf-written"_s);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(form->lStatus->text(),
              u"1 įsigijimo sąskaitų  ir 1 išrašytų sąskaitų  i.SAF duomenys sėkmingai perkelti į failą "_s + offered);
    ASSERT_TRUE(QFileInfo::exists(offered));
    isafFile_ = offered;
    EXPECT_EQ(vxtest::schemaErrors(offered, vx::iSafSchema), QString());
    const QString xml = fileText(offered);
    const XmlTexts expected[] = {
        {"SelectionCriteria/SelectionStartDate", {u"2026-12-01"_s}},
        {"SelectionCriteria/SelectionEndDate", {u"2026-12-31"_s}},
        {"FileDescription/RegistrationNumber", {u"300000000"_s}},
        {"Customers/Customer/CustomerID", {u"PIRKEJ"_s}},
        {"Customers/Customer/RegistrationNumber", {u"111111111"_s}},
        {"Suppliers/Supplier/SupplierID", {u"TIEKEJ"_s}},
        {"SalesInvoices/Invoice/InvoiceNo", {u"SF-2"_s}},
        {"SalesInvoices/Invoice/InvoiceDate", {u"2026-12-18"_s}},
        // 2 × 10,00 and 21 % of it.
        {"SalesInvoices/Invoice/DocumentTotals/DocumentTotal/TaxableValue", {u"20"_s}},
        {"SalesInvoices/Invoice/DocumentTotals/DocumentTotal/TaxCode", {u"PVM1"_s}},
        {"SalesInvoices/Invoice/DocumentTotals/DocumentTotal/TaxPercentage", {u"21"_s}},
        {"SalesInvoices/Invoice/DocumentTotals/DocumentTotal/Amount", {u"4.20"_s}},
        {"PurchaseInvoices/Invoice/InvoiceNo", {u"TK-8"_s}},
        {"PurchaseInvoices/Invoice/RegistrationAccountDate", {u"2026-12-18"_s}},
        // 5 × 8,00 and 21 % of it.
        {"PurchaseInvoices/Invoice/DocumentTotals/DocumentTotal/TaxableValue", {u"40"_s}},
        {"PurchaseInvoices/Invoice/DocumentTotals/DocumentTotal/Amount", {u"8.40"_s}},
    };
    expectXml(xml, expected);
    // The run's summary report, shown after the file: both documents with their VAT.
    const QString report = viewerText(u"isaf-report"_s);
    for (const char* shown : {"SF-2", "TK-8", "4,20", "8,40"})
        EXPECT_TRUE(report.contains(QLatin1String(shown))) << shown << " not in:\n" << report.toStdString();
    closeWindow(form);
}

}  // namespace scenario

namespace scenario {

// The month's i.VAZ: waybill SF-3 written into the file the dialog offers under SPOOL.
void TaxMaintenance::writeIVaz()
{
    auto* form = openFromRibbon<TiVAZSendForm>(u"Ataskaitos"_s, u"Dokumentų"_s, u"i.VAZ"_s);
    ASSERT_NE(form, nullptr);
    typeInto(form->dtInvcFrDate->GetControl(), u"2026.12.01"_s);
    typeInto(form->dtInvcToDate->GetControl(), u"2026.12.31"_s);
    form->rzdtTimeOfDispatch->setTime(QTime(8, 30));
    const QString offered = form->elPath->text();
    EXPECT_EQ(QFileInfo(offered).absolutePath(), QFileInfo(install.spool()).absoluteFilePath());
    shot(form, u"ivaz"_s);
    // The window takes prepared and returned waybills at its opening: the issued one is ticked.
    EXPECT_FALSE(form->cbInvcOpen->isChecked());
    QTest::mouseClick(form->cbInvcOpen, Qt::LeftButton, {}, QPoint(4, form->cbInvcOpen->height() / 2));
    EXPECT_TRUE(form->cbInvcOpen->isChecked());
    boxes.clear();
    click(form->ExecuteButton());
    shot(form, u"ivaz-written"_s);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(form->lStatus->text(), u"1 išrašytų važtaraščių  i.VAZ duomenys sėkmingai perkelti į failą "_s + offered);
    ASSERT_TRUE(QFileInfo::exists(offered));
    EXPECT_EQ(vxtest::schemaErrors(offered, vx::iVazSchema), QString());
    const QString xml = fileText(offered);
    const XmlTexts expected[] = {
        {"FileDescription/CreatorRegistrationNumber", {u"300000000"_s}},
        {"TransportDocument/TransportDocumentUID/LocalTransportDocumentUID", {u"SF-3"_s}},
        {"TransportDocument/LocalTransportDocumentNumber", {u"3"_s}},
        {"TransportDocument/LocalTransportDocumentDate", {u"2026-12-18"_s}},
        {"TransportDocument/TimeOfDispatch", {u"2026-12-18T08:30:00"_s}},
        {"Consignor/RegistrationNumber", {u"300000000"_s}},
        {"Consignee/RegistrationNumber", {u"111111111"_s}},
        {"Consignee/Name", {u"UAB Pirkejas"_s}},
        // The company carries the goods itself in the vehicle of note AUTO.
        {"Transporter/RegistrationNumber", {u"300000000"_s}},
        {"TransportMean/IdentityOfTransportUnits", {u"ABC123"_s}},
        {"TransportMean/MarqueModelTransportUnits", {u"Volvo FH"_s}},
        {"Product/Quantity", {u"1"_s}},
        {"Product/UnitOfMeasure", {u"vnt."_s}},
        {"Product/ProductDescription", {u"Preke"_s}},
    };
    expectXml(xml, expected);
    closeWindow(form);
}

// The year's SAF-T: the first run lists the items the books still lack in one box and writes
// nothing; the company's phone and every account's SAF-T code given in their windows, the
// second run writes the file into the folder the dialog offers, made for it.
void TaxMaintenance::writeSaft()
{
    auto* form = openFromRibbon<TiSAF_TSendForm>(u"Ataskaitos"_s, u"Dokumentų"_s, u"SAF-T"_s);
    ASSERT_NE(form, nullptr);
    const QString offered = form->elPath->text();
    const QString folder = QFileInfo(offered).absolutePath();
    EXPECT_EQ(folder, QDir(install.root()).absoluteFilePath(u"SAF-T"_s));
    EXPECT_FALSE(QFileInfo::exists(folder));
    shot(form, u"saft"_s);
    boxes.clear();
    click(form->RunButton());
    shot(form, u"saft-missing"_s);
    EXPECT_EQ(boxes.texts(), QStringList{u"Prieš sudarant SAF-T rinkmeną reikia užpildyti:\n"
                                         "• <Paruošimas -> Įmonės nuostatos -> Vadovai -> Finansų vadovas (vardas ir "
                                         "pavardė)> laukas turi būti užpildytas.\n"
                                         "• <Įmonė MANO\" -> <tel.> laukas turi būti užpildytas.\n"
                                         "• Sąskaitų plane nerasta SAF-T Pirkėjų skolų sąskaita  nėra duomenų bazėje.\n"
                                         "• Sąskaitų plane nerasta SAF-T Tiekėjų skolų sąskaita  nėra duomenų bazėje.\n"
                                         "• <Sąskaitai \"2410\" nenurodytas SAF-T klasifikatoriaus atitikmuo> laukas turi būti užpildytas.\n"
                                         "• <Sąskaitai \"2710\" nenurodytas SAF-T klasifikatoriaus atitikmuo> laukas turi būti užpildytas.\n"
                                         "• <Sąskaitai \"4492\" nenurodytas SAF-T klasifikatoriaus atitikmuo> laukas turi būti užpildytas.\n"
                                         "• <Sąskaitai \"5000\" nenurodytas SAF-T klasifikatoriaus atitikmuo> laukas turi būti užpildytas."_s});
    EXPECT_EQ(form->StatusText(0), u"SAF-T rinkmena nesudaryta: trūksta duomenų (8)."_s);
    EXPECT_FALSE(QFileInfo::exists(offered));
    boxes.clear();

    // The finance manager's name where the message points: the new company's row still holds
    // its role, "Vyr. buhalteris".
    auto* settings = openFromRibbon<TCompanyForm>(u"Paruošimas"_s, QString(), u"Įmonės nuostatos"_s);
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(showTab(settings->PageControl1, u"Vadovai"_s));
    auto* managers = qobject_cast<QTableWidget*>(settings->Control(vx::company::cpManagers, u"ts1_vlManagers"_s));
    ASSERT_NE(managers, nullptr);
    ASSERT_EQ(managers->item(1, 0)->text(), u"Finansų vadovas"_s);
    EXPECT_EQ(managers->item(1, 1)->text(), u"Vyr. buhalteris"_s);
    typeCell(managers, 1, 1, u"Ona Onaitė"_s);
    shot(settings, u"saft-finance-manager"_s);
    press(settings, bbiSAVE);
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.texts().join(u'|').toStdString();
    closeWindow(settings);

    auto* customers = openFromRibbon<TCustomerForm>(u"Žinynai"_s, QString(), u"Klientai"_s);
    ASSERT_NE(customers, nullptr);
    press(customers, bbiFIRST);
    ASSERT_EQ(customers->elCode->text(), u"MANO"_s);
    press(customers, bbiEDIT);
    typeInto(customers->ePhone, u"852000000"_s);
    press(customers, bbiSAVE);
    EXPECT_EQ(customers->ldMode, ldLOOKUP) << boxes.texts().join(u'|').toStdString();
    closeWindow(customers);
    auto* chart = openFromRibbon<TAcctForm>(u"Paruošimas"_s, QString(), u"Sąskaitų planas"_s);
    ASSERT_NE(chart, nullptr);
    // Each account's SAF-T code, of its group's list.
    const std::pair<QString, QString> codes[] = {{u"2040"_s, u"2040"_s}, {u"2410"_s, u"2410"_s}, {u"2710"_s, u"271"_s},
                                                 {u"4430"_s, u"4430"_s}, {u"4492"_s, u"4492"_s}, {u"5000"_s, u"5000"_s},
                                                 {u"6000"_s, u"6000"_s}};
    for (const auto& [account, saft] : codes) {
        SCOPED_TRACE(account.toStdString());
        QTreeWidgetItem* item = nullptr;
        for (QTreeWidgetItem* i : chart->TreeItems())
            if (vx::acctCaptionCode(i->text(0)) == account)
                item = i;
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(chart->TreeView1->viewport(), Qt::LeftButton, {}, chart->TreeView1->visualItemRect(item).center());
        press(chart, bbiEDIT);
        pickFromList(chart->rzcbSAFTAccount, saft);
        press(chart, bbiSAVE);
        EXPECT_EQ(chart->ldMode, ldLOOKUP) << boxes.texts().join(u'|').toStdString();
    }
    closeWindow(chart);

    // The walk's documents are not posted to the ledger, which the file's invoice sections
    // ask: the file is divided by type, its general ledger part alone ("[GL]", the first).
    choose(form->rzrgDivideByType, u"Taip"_s);
    EXPECT_EQ(form->DataTypes->checkedId(), 0);
    boxes.clear();
    click(form->RunButton());
    shot(form, u"saft-written"_s);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(form->StatusText(0), u"SAF-T duomenų rinkmena sugeneruota sėkmingai"_s);
    ASSERT_TRUE(QFileInfo::exists(offered)) << form->StatusText(0).toStdString();
    EXPECT_EQ(vxtest::schemaErrors(offered, vx::SaftSchema), QString());
    // By hand: the sale's entry (2410 121,00 against 5000 100,00 and 4492 21,00) and the bank's
    // repayment (2710 121,00 against 2410), so the buyers' account closes at nothing.
    const XmlTexts expected[] = {
        {"Header/Company/RegistrationNumber", {u"300000000"_s}},
        {"Header/Company/Contact/ContactPerson/FirstName", {u"Ona"_s}},
        {"Header/Company/Contact/ContactPerson/LastName", {u"Onaitė"_s}},
        {"Header/DataType", {u"GL"_s}},
        {"SelectionCriteria/SelectionStartDate", {u"2026-01-01"_s}},
        {"SelectionCriteria/SelectionEndDate", {u"2026-12-31"_s}},
        {"GeneralLedgerAccounts/Account/AccountID", {u"2410"_s, u"2710"_s, u"4430"_s, u"4492"_s, u"5000"_s}},
        {"GeneralLedgerAccounts/Account/AccountTableID", {u"2410"_s, u"271"_s, u"4430"_s, u"4492"_s, u"5000"_s}},
        {"GeneralLedgerAccounts/Account/ClosingDebitBalance", {u"0.00"_s, u"121.00"_s}},
        {"GeneralLedgerAccounts/Account/ClosingCreditBalance", {u"0.00"_s, u"21.00"_s, u"100.00"_s}},
        {"TaxTable/TaxTableEntry/TaxCodeDetails/TaxCodeDetail/TaxCode", {u"PVM21"_s}},
        {"TaxTable/TaxTableEntry/TaxCodeDetails/TaxCodeDetail/STITaxCode", {u"PVM1"_s}},
        {"GeneralLedgerEntries/NumberOfEntries", {u"2"_s}},
        {"GeneralLedgerEntries/TotalDebit", {u"242.00"_s}},
        {"GeneralLedgerEntries/TotalCredit", {u"242.00"_s}},
        {"Transaction/TransactionDate", {u"2026-12-10"_s, u"2026-12-18"_s}},
    };
    expectXml(fileText(offered), expected);
    closeWindow(form);
}

// The i.SAF file taken into the second company: its own card set up there, the file picked
// in the folder it was written to, the backup confirmed, Execute; the sale is then in its
// invoices with its buyer.
void TaxMaintenance::importISaf()
{
    ASSERT_FALSE(isafFile_.isEmpty());
    addSecondCompany();
    if (HasFatalFailure())
        return;
    makeOwnCompany();
    if (HasFatalFailure())
        return;
    copyIntoSecond();
    if (HasFatalFailure())
        return;
    auto* form = openFromRibbon<TiSAF2InvoiceForm>(u"Atskaitomybė"_s, u"i.SAF įkėlimas"_s, u"Išrašytos sąsk."_s);
    ASSERT_NE(form, nullptr);
    typeInto(form->elPath, QDir::toNativeSeparators(QFileInfo(isafFile_).absolutePath()) + QDir::separator());
    const QList<QTreeWidgetItem*> rows = form->lvFiles->findItems(isafFile_, Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1) << isafFile_.toStdString();
    QTest::mouseClick(form->lvFiles->viewport(), Qt::LeftButton, {}, form->lvFiles->visualItemRect(rows[0]).center());
    QApplication::processEvents();
    // The path loses its start in the name column, never the file's name: the name, its
    // separator and the ellipsis fit the column with the item's margins.
    const int nameWidth = form->lvFiles->fontMetrics().horizontalAdvance(u"…/"_s + QFileInfo(isafFile_).fileName());
    const int margins = 2 * (form->lvFiles->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, form->lvFiles) + 1);
    EXPECT_LE(nameWidth + margins, form->lvFiles->columnWidth(0)) << form->lvFiles->columnWidth(0);
    EXPECT_EQ(rows[0]->toolTip(0), isafFile_);
    EXPECT_FALSE(form->ExecuteButton()->isEnabled());  // no backup confirmed yet
    QTest::mouseClick(form->rbArchiveYes, Qt::LeftButton, {}, QPoint(6, form->rbArchiveYes->height() / 2));
    QApplication::processEvents();
    shot(form, u"isaf-import"_s);
    boxes.clear();
    click(form->ExecuteButton());
    shot(form, u"isaf-imported"_s);
    EXPECT_EQ(form->StatusText(), u"1 išrašytų sąskaitų sėkmingai perkelta iš i.SAF"_s)
        << boxes.texts().join(u'|').toStdString();
    boxes.clear();
    closeWindow(form);

    auto* invoice = openFromRibbon<TInvcPrtForm>(u"Kasdieniai"_s, u"Dokumentai"_s, u"Sąskaita"_s);
    ASSERT_NE(invoice, nullptr);
    press(invoice, bbiLAST);
    EXPECT_EQ(invoice->cbNO->currentText().trimmed(), u"SF-2"_s);
    EXPECT_EQ(invoice->elPayeeCode->text().trimmed(), u"PIRKEJ"_s);
    EXPECT_EQ(invoice->cbTax->currentText().trimmed(), u"PVM21"_s);  // the code of the file's group PVM1
    ASSERT_NE(invoice->sgLines->item(0, 6), nullptr);
    EXPECT_EQ(invoice->sgLines->item(0, 6)->text().trimmed(), u"20,00"_s);  // the file's taxable value
    shot(invoice, u"isaf-imported-invoice"_s);
    closeWindow(invoice);
}

}  // namespace scenario
