/*
 * Writes a synthetic audit file as one stream of XML text, from the opening tag to the closing
 * one, with no tree held in memory. Its values are worked out from loop counters and fixed text,
 * so the same count gives the same bytes on each run. The parts refer to one another by shared
 * arithmetic: entries and invoices pick a customer by the remainder of the entry number over the
 * party count, and lines pick an account from the ledger range written at the top. Changing a
 * range in one section therefore means changing the sections that point into it.
 */
#pragma once
// A year's SAF-T file of aTransactions journal entries in about the shape the writer gives, in aDir,
// for the benchmarks of its tree: the header, 500 ledger accounts, a customer and a supplier for
// every 50 entries, the entries in four journals with two to four lines each, and a sales
// invoice of two lines for every third entry; about 1.5 kB an entry.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace vxbench {

// Works in whole cents, so no floating-point rounding gets into the text. Adding 100 to the
// remainder makes it three digits, and mid(1) drops the leading 1, which keeps a zero in front of
// small cents: 1234 gives 12 and 134, hence 12.34, and 5 gives 0.05. The amount must be zero or
// more, as a negative remainder would break the two digits.
inline QByteArray saftAmount(int aCents)
{
    return QByteArray::number(aCents / 100) + '.' + QByteArray::number(100 + aCents % 100).mid(1);
}

// Month and day use the same add-100-and-cut padding as the amounts. Entry 13 gives month 102 and
// day 114, so 2024-02-14. Days stop at 28, which makes each date valid in February too, and the
// dates repeat after 84 entries.
inline QByteArray saftDate(int aEntry) { return "2024-" + QByteArray::number(101 + aEntry % 12).mid(1) + "-" + QByteArray::number(101 + aEntry % 28).mid(1); }

// Returns the path of the finished file, which lives only as long as aDir, since the temporary
// folder is removed with it. The count is part of the name, so files of different sizes can lie
// side by side in one folder.
inline QString saftBenchFile(const QTemporaryDir& aDir, int aTransactions)
{
    const QString path = aDir.filePath(QStringLiteral("SAF-T_%1.xml").arg(aTransactions));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // The Lithuanian letters go out as the bytes of the literal with no conversion, so this source
    // has to stay in UTF-8 to agree with the XML declaration. MasterFiles and
    // GeneralLedgerAccounts are left open here and closed further down.
    f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AuditFile xmlns=\"https://www.vmi.lt/cms/saf-t\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><Header><AuditFileVersion>2.01</AuditFileVersion>"
            "<AuditFileCountry>LT</AuditFileCountry><AuditFileDateCreated>2025-01-15T10:00:00</AuditFileDateCreated>"
            "<SoftwareCompanyName>Kevrolith</SoftwareCompanyName><SoftwareID>Vexador</SoftwareID><SoftwareVersion>1.4"
            "</SoftwareVersion><Company><RegistrationNumber>123456789</RegistrationNumber><Name>UAB Įmonė</Name>"
            "<Address><City>Vilnius</City><PostalCode>LT-01100</PostalCode><Country>LT</Country></Address><Contact>"
            "<ContactPerson><FirstName>Jonas</FirstName><LastName>Jonaitis</LastName></ContactPerson></Contact>"
            "</Company><DefaultCurrencyCode>EUR</DefaultCurrencyCode><SelectionCriteria><SelectionStartDate>2024-01-01"
            "</SelectionStartDate><SelectionEndDate>2024-12-31</SelectionEndDate></SelectionCriteria>"
            "<TaxAccountingBasis>K</TaxAccountingBasis><TaxEntity>Įmonė</TaxEntity><NumberOfParts>1</NumberOfParts>"
            "<PartNumber>1</PartNumber><DataType>F</DataType></Header><MasterFiles><GeneralLedgerAccounts>");
    // Account codes run from 1000 to 5990 in steps of ten; the entry lines and the invoice lines
    // below draw on this range.
    for (int a = 0; a < 500; ++a)
        f.write("<Account><AccountID>" + QByteArray::number(1000 + a * 10) + "</AccountID><AccountDescription>Sąskaita "
                + QByteArray::number(a) + "</AccountDescription><AccountTableID>" + QByteArray::number(271 + a % 40)
                + "</AccountTableID><AccountTableDescription>Klasifikatoriaus sąskaita</AccountTableDescription>"
                + "<AccountType>" + (a % 2 ? "IS" : "BS") + "</AccountType><OpeningDebitBalance>0.00"
                + "</OpeningDebitBalance><ClosingDebitBalance>" + saftAmount(a * 1234) + "</ClosingDebitBalance></Account>");
    f.write("</GeneralLedgerAccounts>");
    // The extra one keeps at least one party when there are fewer than 50 entries, without which
    // the remainders by parties below would divide by zero. 100 entries give 3 parties.
    const int parties = aTransactions / 50 + 1;
    for (const bool customers : {true, false}) {
        f.write(customers ? "<Customers>" : "<Suppliers>");
        // The first operand is wrapped in QByteArray so that + joins text; two plain literals
        // could not be added. A customer and a supplier of the same index share their name and
        // both registration numbers.
        for (int p = 0; p < parties; ++p)
            f.write(QByteArray(customers ? "<Customer><CustomerID>K" : "<Supplier><SupplierID>T") + QByteArray::number(p)
                    + (customers ? "</CustomerID>" : "</SupplierID>") + "<VATRegistrationNumber>LT"
                    + QByteArray::number(100000000 + p) + "</VATRegistrationNumber><RegistrationNumber>"
                    + QByteArray::number(300000000 + p) + "</RegistrationNumber><Name>Partneris " + QByteArray::number(p)
                    + "</Name><OpeningDebitBalance>0.00</OpeningDebitBalance><ClosingDebitBalance>"
                    + saftAmount(p * 977) + "</ClosingDebitBalance>" + (customers ? "</Customer>" : "</Supplier>"));
        f.write(customers ? "</Customers>" : "</Suppliers>");
    }
    // The count agrees with the journals below, which between them write each entry once.
    f.write("</MasterFiles><GeneralLedgerEntries><NumberOfEntries>" + QByteArray::number(aTransactions)
            + "</NumberOfEntries><TotalDebit>0.00</TotalDebit><TotalCredit>0.00</TotalCredit>");
    const char* journals[] = {"BENDR", "BANKAS", "PARD", "PIRK"};
    for (int j = 0; j < 4; ++j) {
        f.write("<Journal><JournalID>" + QByteArray(journals[j]) + "</JournalID><Description>" + journals[j]
                + "</Description><Type>BZ</Type><Transactions>");
        // Starting at j and stepping by four deals the entries out without gaps or overlaps: of 10
        // entries the first journal gets 0, 4 and 8 and the last gets 3 and 7.
        for (int t = j; t < aTransactions; t += 4) {
            const QByteArray id = QByteArray(journals[j]) + '-' + QByteArray::number(t);
            const QByteArray date = saftDate(t);
            const QByteArray party = "K" + QByteArray::number(t % parties);
            f.write("<Transaction><TransactionID>" + id + "</TransactionID><Period>" + QByteArray::number(1 + t % 12)
                    + "</Period><PeriodYear>2024</PeriodYear><TransactionDate>" + date + "</TransactionDate><Description>"
                    + "Pardavimas pagal sąskaitą S-" + QByteArray::number(t) + "</Description><SystemEntryDate>" + date
                    + "T10:00:00</SystemEntryDate><GLPostingDate>" + date + "</GLPostingDate><CustomerID>" + party
                    + "</CustomerID><SystemID>" + id + "</SystemID><Lines>");
            const int lines = 2 + t % 3;
            for (int l = 0; l < lines; ++l)
                f.write("<Line><RecordID>" + id + '/' + QByteArray::number(l + 1) + "</RecordID><AccountID>"
                        + QByteArray::number(1000 + (t * 7 + l * 13) % 500 * 10) + "</AccountID><CustomerID>" + party
                        + "</CustomerID><Description>Sąskaita " + QByteArray::number((t + l) % 500) + "</Description>"
                        + (l == 0 ? "<DebitAmount>" : "<CreditAmount>") + "<Amount>" + saftAmount(12100 + t % 997)
                        + "</Amount>" + (l == 0 ? "</DebitAmount>" : "</CreditAmount>") + "</Line>");
            f.write("</Lines></Transaction>");
        }
        f.write("</Transactions></Journal>");
    }
    f.write("</GeneralLedgerEntries><SourceDocuments><SalesInvoices>");
    // Invoice t takes the date and customer of entry t, and its number is the one named in that
    // entry's description.
    for (int t = 0; t < aTransactions; t += 3) {
        const QByteArray date = saftDate(t);
        f.write("<Invoice><InvoiceNo>S-" + QByteArray::number(t) + "</InvoiceNo><CustomerInfo><CustomerID>K"
                + QByteArray::number(t % parties) + "</CustomerID><Name>Partneris " + QByteArray::number(t % parties)
                + "</Name></CustomerInfo><InvoiceDate>" + date + "</InvoiceDate><InvoiceType>SF</InvoiceType>"
                + "<SelfBillingIndicator>0</SelfBillingIndicator><SourceID>MES</SourceID><GLPostingDate>" + date
                + "</GLPostingDate><TransactionID>PARD-" + QByteArray::number(t) + "</TransactionID>");
        for (int l = 1; l <= 2; ++l)
            f.write("<InvoiceLine><LineNumber>" + QByteArray::number(l) + "</LineNumber><AccountID>5000</AccountID>"
                    + "<Quantity>1</Quantity><UnitOfMeasure>vnt</UnitOfMeasure><UnitPrice>50.00</UnitPrice>"
                    + "<TaxPointDate>" + date + "</TaxPointDate><Description>Prekė</Description><InvoiceLineAmount>"
                    + "<Amount>50.00</Amount></InvoiceLineAmount><DebitCreditIndicator>K</DebitCreditIndicator>"
                    + "<TaxInformation><TaxType>PVM</TaxType><TaxCode>PVM1</TaxCode><TaxPercentage>21</TaxPercentage>"
                    + "<TaxBase>50.00</TaxBase><TaxAmount><Amount>10.50</Amount></TaxAmount></TaxInformation>"
                    + "</InvoiceLine>");
        // These totals are the sum of exactly two lines of 50.00 net and 10.50 tax, so they must
        // change together with the loop above.
        f.write("<DocumentTotals><TaxPayable>21.00</TaxPayable><NetTotal>100.00</NetTotal><GrossTotal>121.00"
                "</GrossTotal></DocumentTotals></Invoice>");
    }
    f.write("</SalesInvoices></SourceDocuments></AuditFile>\n");
    // Leaving the function destroys f, which flushes and closes it, so the caller can read the
    // whole file by this path.
    return path;
}

}  // namespace vxbench
