// The invoice template the program ships, printed with the program's own values for an
// invoice of two VAT rates: every label keeps its cell beside its value, one address line a
// row, the date with its four-digit year, a VAT row per rate with its taxable value, and the
// PDF read back as a person reads it.
#include "InvValuesFixture.h"

#include "data/DocumentFile.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/GnrlLayout.h"
#include "data/KBL.h"
#include "platform/workbook/PdfExport.h"
#include "shell/Comps.h"
#include "shell/ShippedTemplates.h"

#include <QLabel>
#include <QProcess>
#include <QRegularExpression>

namespace {

using vxtest::InvoiceValuesLine;

// Each test builds the same two-rate invoice through twoRates(), prints it with the shipped
// template and then finds its place by label: rowOf gives the row of a known cell, and the other
// cells are checked at offsets from it. The parties' cards must be in the customer file before an
// invoice is printed, so the constructor stores them. The checks read either the workbook's cells
// or, in the last test, the text of the PDF.
class ShippedInvoiceTemplate : public vxtest::InvoiceValues {
protected:
    ShippedInvoiceTemplate()
    {
        // The two parties share no value, so a seller's cell printed in the buyer's column, or the
        // reverse, cannot pass.
        customer("PARD", "UAB Pardavėjas", "111111", "LT111", "Gedimino pr. 1", "LT-01100 Vilnius", "LT701010");
        customer("PIRK2", "UAB Pirkėjas", "222222", "LT222", "Laisvės al. 5", "LT-44001 Kaunas", "LT803030");
    }
    void customer(const char* aCode, const char* aName, const char* aRegister, const char* aVat,
                  const char* aStreet, const char* aCity, const char* aAccount)
    {
        // Fields not set below stay zeroed. Just two address lines are filled, which is why the
        // parties test expects a blank row between the city and the account.
        customer_record_type c{};
        c.Code.setRaw(aCode);
        c.Name.setText(QString::fromUtf8(aName));
        c._Register.setRaw(aRegister);
        c.newVATRegisterCode.setRaw(aVat);
        c.Location.Address[0].setText(QString::fromUtf8(aStreet));
        c.Location.Address[1].setText(QString::fromUtf8(aCity));
        c.BankAccount.setRaw(aAccount);
        insert(dbCUST, c);
    }
    // Two lines at 9 % (10 × 2,00 and 1 × 5,00) and one at 5 % (4 × 2,50), VAT per unit in cents.
    TInvcPrtForm* twoRates()
    {
        invoice_header_record_type h = header("AB-0012");
        // In this header Customer is the seller and Payee the buyer.
        h.Customer.Code.setRaw("PARD");
        // Repeats the BankAccount of the party's card; the "A. s." row is compared with this same
        // text.
        h.Customer._Account.setRaw("LT701010");
        h.Payee.Code.setRaw("PIRK2");
        h.Payee._Account.setRaw("LT803030");
        // Header amounts are in ten-thousandths while the lines below are in cents: 37,75 is
        // 377500 here, and a price of 2,00 is 200 there.
        h.Amount = 377500;  // 35,00 and 2,75 VAT
        h.Tax.Amnt = 27500;
        return showing(h, {InvoiceValuesLine("", 10, 200, "PVM9", 18), InvoiceValuesLine("", 1, 500, "PVM9", 45),
                           InvoiceValuesLine("", 4, 250, "PVM5", 12.5)});
    }
    // Laid by the program's start.
    static QString shipped() { return GeneralFolder + QStringLiteral("Invoice.xlsx"); }
    // Row of the first cell (1-based) in column aCol whose dump is aCell; 0 when none.
    static int rowOf(const QString& aFile, int aCol, const QString& aCell)
    {
        // Goes from the top, so the first of several equal cells wins. Rows below 60 are not
        // looked at.
        for (int r = 1; r <= 60; ++r)
            if (cell(aFile, r, aCol) == aCell)
                return r;
        // Rows count from 1, so 0 cannot be mistaken for a real row; callers assert on it before
        // using offsets.
        return 0;
    }
};

TEST_F(ShippedInvoiceTemplate, LabelsKeepTheirCellsBesideTheValues)
{
    const QString book = printWorkbook(twoRates(), shipped());
    const int number = rowOf(book, 3, QStringLiteral("'Serija ir Nr."));
    ASSERT_GT(number, 0) << qPrintable(vxtest::dumpWorkbook(book));
    EXPECT_EQ(cell(book, number, 4), QStringLiteral("'AB-0012"));
    EXPECT_TRUE(cell(book, number + 1, 1).startsWith(QStringLiteral("'2024 m. "))) << qPrintable(cell(book, number + 1, 1));

    // Label, seller's value, label, buyer's value on each row of the parties.
    const struct {
        const char* label;
        const char* seller;
        const char* buyer;
    } rows[] = {
        {"Pavadinimas", "UAB Pardavėjas", "UAB Pirkėjas"},
        {"Įmonės kodas", "111111", "222222"},
        {"PVM mokėtojo kodas", "LT111", "LT222"},
        {"Adresas", "Gedimino pr. 1", "Laisvės al. 5"},
        {"", "LT-01100 Vilnius", "LT-44001 Kaunas"},
        {"", "", ""},
        {"A. s.", "LT701010", "LT803030"},
    };
    const int first = rowOf(book, 1, QStringLiteral("'Pavadinimas"));
    ASSERT_GT(first, 0) << qPrintable(vxtest::dumpWorkbook(book));
    for (int i = 0; i < int(std::size(rows)); ++i) {
        SCOPED_TRACE(rows[i].seller);
        // A text cell is dumped with a leading apostrophe and an empty one as an empty string, so
        // an empty expectation must not get the apostrophe.
        const auto quoted = [](const char* aText) { return *aText ? u'\'' + QString::fromUtf8(aText) : QString(); };
        const QString label = quoted(rows[i].label);
        // The rows are checked by offset from "Pavadinimas", so a missing or extra address row
        // would shift the account, expected six rows below it.
        EXPECT_EQ(cell(book, first + i, 1), label);
        EXPECT_EQ(cell(book, first + i, 3), quoted(rows[i].seller));
        EXPECT_EQ(cell(book, first + i, 4), label);
        EXPECT_EQ(cell(book, first + i, 5), quoted(rows[i].buyer));
    }
    EXPECT_GT(rowOf(book, 1, QStringLiteral("'Prekės priėmė:")), 0);
    const int manager = rowOf(book, 1, QStringLiteral("'Sąskaitą išrašė:"));
    ASSERT_GT(manager, 0);
}

TEST_F(ShippedInvoiceTemplate, TheIssuerRowNamesWhoIssuedItAndARoleNamesNoOne)
{
    const struct {
        const char* name;
        const char* manager;
        const char* issuer;
        const char* printed;  // the cell beside "Sąskaitą išrašė:"
    } cases[] = {
        {"the issuer's own name, not the manager's", "Jonas Jonaitis", "Ona Onaitė", "'Ona Onaitė"},
        {"no issuer typed: nobody is named", "Jonas Jonaitis", "", ""},
        {"the manager still the built-in role", "Direktorius", "", ""},
    };
    // One form serves all the cases, so each print has to pick up the names as they are at that
    // moment.
    TInvcPrtForm* f = twoRates();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both names are written in every case, the empty ones too; otherwise "Ona Onaitė" of the
        // first case would still be there in the second.
        vx::setCountedTextAt(DefaultManager, vx::gnrl::ManagerAt, vx::gnrl::ManagerNameMax,
                             String2Kbl(QString::fromUtf8(c.manager)));
        vx::setCountedTextAt(DefaultManager, vx::gnrl::InvoiceIssuerAt, vx::gnrl::ManagerNameMax,
                             String2Kbl(QString::fromUtf8(c.issuer)));
        const QString book = printWorkbook(f, shipped());
        const int issuer = rowOf(book, 1, QStringLiteral("'Sąskaitą išrašė:"));
        ASSERT_GT(issuer, 0) << qPrintable(vxtest::dumpWorkbook(book));
        EXPECT_EQ(cell(book, issuer, 3), QString::fromUtf8(c.printed)) << qPrintable(vxtest::dumpWorkbook(book));
        // The whole book is searched, not just the issuer's cell, so the role may not turn up
        // beside another label either.
        EXPECT_FALSE(vxtest::dumpWorkbook(book).contains(QStringLiteral("Direktorius")));
    }
}

TEST_F(ShippedInvoiceTemplate, EachVatRateHasARowWithItsTaxableValue)
{
    const QString book = printWorkbook(twoRates(), shipped());
    const int vat = rowOf(book, 4, QStringLiteral("'PVM9"));
    ASSERT_GT(vat, 0) << qPrintable(vxtest::dumpWorkbook(book));
    // The rate stands alone: no label before the first rate only.
    EXPECT_EQ(cell(book, vat, 3), cell(book, vat + 1, 3));
    // 9 %: 10 × 2,00 + 5,00 = 25,00 with 1,80 + 0,45 VAT; 5 %: 10,00 with 0,50 VAT.
    EXPECT_EQ(cell(book, vat, 6), QStringLiteral("#25"));
    // 10 × 18 + 1 × 45 = 225 cents. A number is dumped with a leading # and without trailing
    // zeros, so 0,50 appears below as #0.5.
    EXPECT_EQ(cell(book, vat, 7), QStringLiteral("#2.25"));
    EXPECT_EQ(cell(book, vat + 1, 4), QStringLiteral("'PVM5"));
    EXPECT_EQ(cell(book, vat + 1, 6), QStringLiteral("#10"));
    EXPECT_EQ(cell(book, vat + 1, 7), QStringLiteral("#0.5"));
    // The total follows directly after the second rate, so no empty rate row is left between them.
    EXPECT_EQ(cell(book, vat + 2, 6), QStringLiteral("'Iš viso su PVM"));
}

TEST_F(ShippedInvoiceTemplate, ThePdfReadsAsAnInvoiceAndTheDialogSaysWhereItIs)
{
    if (vx::PdfConverterProgram().isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed here, so no conversion can be tried";
    TInvcPrtForm* f = twoRates();
    f->PrintForm(f->Button(bbiADOBE), shipped());
    // The name carries the invoice number given in twoRates(); change both together.
    const QString pdf = DocumentFileName(QStringLiteral("Sąskaita AB-0012"), QStringLiteral("pdf"));
    ASSERT_TRUE(QFile::exists(pdf)) << qPrintable(pdf);
    EXPECT_EQ(f->statusText->text(), QStringLiteral("PDF failas: ") + pdf);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // This is also false when pdftotext cannot be started, so the test then fails; the skip above
    // covers LibreOffice alone.
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString shown = QString::fromUtf8(text.readAllStandardOutput());
    // With -layout the cells of one row stay on one text line, parted by runs of spaces that " +"
    // accepts. The line break and spaces before PVM9 and PVM5 leave no room for a label in front
    // of a rate.
    for (const char* expected : {"Serija ir Nr. +AB-0012", "2024 m\\. ", "Įmonės kodas +111111 +Įmonės kodas +222222",
                                 "PVM mokėtojo kodas +LT111", "Adresas +Gedimino pr\\. 1 +Adresas +Laisvės al\\. 5",
                                 "LT-01100 Vilnius", "\n +PVM9 +25,00 +2,25\n", "\n +PVM5 +10,00 +0,50\n",
                                 "Apmokestinama\\s", "Prekės priėmė:"})
        EXPECT_TRUE(shown.contains(QRegularExpression(QString::fromUtf8(expected))))
            << expected << " not in:\n" << shown.toStdString();
    // Only the seller's address has Vilnius, so a second one would mean the city was printed
    // again, for example joined to the street.
    EXPECT_EQ(shown.count(QStringLiteral("Vilnius")), 1) << "the city once";
}

}  // namespace
