// The walk's sales steps: the company's own card named in its settings as the seller, and
// the sale of part of the stock on an invoice, taken at its FIFO cost, its debt line put
// on the buyer's card from the invoice.
#include "scenario/FirstMonth.h"

#include "debts/DrCr_Dlg.h"
#include "sales/Inv_Form.h"
#include "stock/Prod_Dlg.h"
#include "platform/workbook/PdfExport.h"
#include "shell/ShellOpen.h"
#include "support/WhenWaiting.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QProcess>
#include <QRegularExpression>

namespace scenario {

// The company's own card (with its bank account) and the settings that name it: the seller
// of the invoices.
void FirstMonth::makeOwnCompany()
{
    auto* customers = openFromRibbon<TCustomerForm>(u"Žinynai"_s, QString(), u"Klientai"_s);
    ASSERT_NE(customers, nullptr);
    press(customers, bbiADD);
    typeInto(customers->elCode, u"MANO"_s);
    typeInto(customers->elCustName, u"UAB Bandymas"_s);
    typeInto(customers->elRegister, u"300000000"_s);
    typeInto(customers->eBankAcct, u"LT121000011101001000"_s);
    press(customers, bbiSAVE);
    EXPECT_EQ(customers->ldMode, ldLOOKUP) << boxes.texts().join(u'|').toStdString();
    boxes.clear();
    closeWindow(customers);

    setSettings(vx::company::cpInvoice, {{u"ts305_elCustomer"_s, u"MANO"_s}});
}

// Invoice SF-1 of 18 December to PIRKEJ: 7 units of PREKE at 10,00, issued. The stock goes
// at its FIFO cost (5 × 4,00 and 2 × 6,00 = 32,00), so the card keeps 3 units worth 18,00;
// the debt line of 70,00 is put on the buyer's card from the invoice. Reopened, the invoice,
// the card and the product show it.
void FirstMonth::sellGoods()
{
    auto* invoice = addingIn<TInvcPrtForm>(u"Kasdieniai"_s, u"Dokumentai"_s, u"Sąskaita"_s);
    ASSERT_NE(invoice, nullptr);
    EXPECT_EQ(invoice->elCustomerCode->text().trimmed(), u"MANO"_s);
    EXPECT_EQ(invoice->dtDate->GetControl()->text(), u"2026.12.18"_s);
    typeInto(invoice->cbNO->lineEdit(), u"SF-1"_s);
    typeInto(invoice->elPayeeCode, u"PIRKEJ"_s);
    typeGoodsLine(invoice->sgLines, 0, u"PREKE"_s, u"7"_s, u"10"_s);
    EXPECT_EQ(invoice->sgLines->item(0, 2)->text().trimmed(), u"Preke"_s);
    EXPECT_EQ(invoice->sgLines->item(0, 6)->text().trimmed(), u"70,00"_s);
    EXPECT_EQ(invoice->sgLines->item(0, 5)->text().trimmed(), u"10"_s);
    choose(invoice->gbStatus, u"Išduota"_s);
    shot(invoice, u"invoice"_s);

    boxes.clear();
    boxes.queueAnswer(vx::mrYes);  // "Ar nurašyti atsargas?"
    boxes.queueAnswer(vx::mrYes);  // the debt line on the buyer's card
    boxes.queueAnswer(vx::mrNo);   // no journal entry now
    bool cardSaved = false;
    QPointer<QTimer> poll = vxtest::whenWaiting<TDrCrForm>(*main, *invoice, [&](TDrCrForm& card) {
        EXPECT_EQ(card.elCode->text().trimmed(), u"PIRKEJ"_s);
        shot(&card, u"invoice-debt-line"_s);
        press(&card, bbiSAVE);  // "Išsaugoti eilutę": one step saves the card with its line
        cardSaved = card.ldMode == ldLOOKUP;
    });
    press(invoice, bbiSAVE);
    if (poll)
        poll->stop();
    EXPECT_TRUE(cardSaved) << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(invoice->ldMode, ldLOOKUP) << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(boxes.texts().value(0), u"Ar nurašyti atsargas?"_s) << boxes.texts().join(u'|').toStdString();
    boxes.clear();
    shot(invoice, u"invoice-issued"_s);
    closeWindow(invoice);

    invoice = openFromRibbon<TInvcPrtForm>(u"Kasdieniai"_s, u"Dokumentai"_s, u"Sąskaita"_s);
    ASSERT_NE(invoice, nullptr);
    press(invoice, bbiLAST);
    EXPECT_EQ(invoice->cbNO->currentText().trimmed(), u"SF-1"_s);
    EXPECT_EQ(invoice->sgLines->item(0, 0)->text().trimmed(), u"PREKE"_s);
    EXPECT_EQ(invoice->sgLines->item(0, 4)->text().trimmed(), u"7"_s);
    const QString status = invoice->statusText->text();
    EXPECT_TRUE(status.contains(u"Užregistruota skolose"_s) && status.contains(u"Išduota sandėlyje"_s)) << status.toStdString();
    closeWindow(invoice);

    auto* card = openFromRibbon<TDrCrForm>(u"Kasdieniai"_s, u"Skolos"_s, u"Skolos"_s);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->elCode->text().trimmed(), u"PIRKEJ"_s);
    EXPECT_EQ(card->elBalance->text().trimmed(), u"191,00"_s);
    QStringList lines;
    for (int i = 0; i < card->lbLines->count(); ++i)
        lines << card->lbLines->item(i)->text();
    EXPECT_TRUE(lines.join(u'\n').contains(u"SF-1"_s)) << lines.join(u'\n').toStdString();
    shot(card, u"debt-card-invoiced"_s);
    closeWindow(card);

    QStringList rows;
    checkProduct(u"3"_s, u"18,00"_s, u"product-card-sold"_s, &rows);
    // The invoice's issue lines: 5 of the first lot and 2 of the second, 32,00 in all.
    QStringList issued;
    for (const QString& row : rows) {
        const QStringList cells = row.split(u'|');
        if (cells.size() > 5 && cells[2].trimmed() == u"SF-1"_s)
            issued << cells[3].split(u' ', Qt::SkipEmptyParts).value(1) + u" × "_s + cells[4].trimmed() + u" = "_s + cells[5].trimmed();
    }
    EXPECT_EQ(issued, (QStringList{u"5 × 4,00 = 20,00"_s, u"2 × 6,00 = 12,00"_s}));
}

// Invoice SF-1 turned into a PDF by its button; the file the status line names is read back
// as text, as a person reads it.
void FirstMonth::printInvoice()
{
    ASSERT_FALSE(vx::PdfConverterProgram().isEmpty()) << "no PDF converter: scripts/setup installs it";
    QStringList opened;
    vx::setShellOpener([&](const QString& aFile) {
        opened << aFile;
        return true;
    });
    auto* invoice = openFromRibbon<TInvcPrtForm>(u"Kasdieniai"_s, u"Dokumentai"_s, u"Sąskaita"_s);
    ASSERT_NE(invoice, nullptr);
    press(invoice, bbiLAST);
    ASSERT_EQ(invoice->cbNO->currentText().trimmed(), u"SF-1"_s);
    press(invoice, bbiADOBE);
    vx::setShellOpener({});
    const QString status = invoice->statusText->text();
    shot(invoice, u"invoice-pdf"_s);
    closeWindow(invoice);
    ASSERT_TRUE(status.startsWith(u"PDF failas: "_s)) << status.toStdString() << boxes.texts().join(u'|').toStdString();
    const QString pdf = status.mid(12);
    EXPECT_EQ(opened, QStringList{pdf});
    QProcess text;
    text.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString shown = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* expected : {"Serija ir Nr\\. +SF-1", "2026 m\\. gruodžio mėn\\. 18 d\\.", "Pavadinimas +UAB Bandymas +Pavadinimas +UAB Pirkejas",
                                 "Įmonės kodas +300000000 +Įmonės kodas +111111111", "LT121000011101001000",
                                 "PREKE +Preke +vnt\\. +7,00 +10,00 +70,00", "Septyniasdešimt eurų 00 centų", "Prekės priėmė:"})
        EXPECT_TRUE(shown.contains(QRegularExpression(QString::fromUtf8(expected))))
            << expected << " not in:\n" << shown.toStdString();
}

}  // namespace scenario
