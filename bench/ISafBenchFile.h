/*
 * Writes a synthetic tax file by joining strings, with no database and no XML library, so it costs
 * little next to the reading it serves. isafBenchFile puts the pieces out in document order: the
 * header, the two partner lists, then the purchase and the sales invoices. isafParty gives the
 * partner fragment for both the lists and the invoices, so an invoice's partner always matches its
 * master entry. Everything derives from the running index, so the same count gives the same bytes.
 */
#pragma once
// An i.SAF file of aInvoices invoices (half issued, half received, two totals each, 500 partners
// in MasterFiles) in the shape the writer gives, in aDir, for the benchmarks of its readers:
// about 900 bytes an invoice.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace vxbench {

// The caller adds the enclosing element; aId names only the id element inside it. The large bases
// keep the digit count fixed: partner 3 becomes P10003, LT100000003 and 300000003.
inline QByteArray isafParty(const char* aId, int p)
{
    return "<" + QByteArray(aId) + ">P" + QByteArray::number(10000 + p) + "</" + aId
           + "><VATRegistrationNumber>LT" + QByteArray::number(100000000 + p)
           + "</VATRegistrationNumber><RegistrationNumber>" + QByteArray::number(300000000 + p)
           + "</RegistrationNumber><Country>LT</Country><Name>Partneris " + QByteArray::number(p) + "</Name>";
}

inline QString isafBenchFile(const QTemporaryDir& aDir, int aInvoices)
{
    // The count is in the name, so files of several sizes can share one folder.
    const QString path = aDir.filePath(QStringLiteral("iSAF_%1.XML").arg(aInvoices));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?><iSAFFile xmlns=\"http://www.vmi.lt/cms/imas/isaf\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><Header><FileDescription><FileVersion>iSAF1.2"
            "</FileVersion></FileDescription></Header><MasterFiles><Customers>");
    for (int p = 0; p < 500; ++p)
        f.write("<Customer>" + isafParty("CustomerID", p) + "</Customer>");
    f.write("</Customers><Suppliers>");
    for (int p = 0; p < 500; ++p)
        f.write("<Supplier>" + isafParty("SupplierID", p) + "</Supplier>");
    f.write("</Suppliers></MasterFiles><SourceDocuments>");
    // Received invoices come first, because false precedes true in the list.
    for (const bool sales : {false, true}) {
        f.write(sales ? "<SalesInvoices>" : "<PurchaseInvoices>");
        // Each side gets half, rounded down, so an odd count loses one: 5 gives 2 and 2.
        for (int i = 0; i < aInvoices / 2; ++i) {
            // Runs from 10 to 28, so the day has two digits without padding and exists in March.
            const QByteArray day = QByteArray::number(10 + i % 19);
            f.write("<Invoice><InvoiceNo>" + QByteArray(sales ? "SF-" : "PF-") + QByteArray::number(1000000 + i)
                    + "</InvoiceNo>" + (sales ? "<CustomerInfo>" : "<SupplierInfo>")
                    + isafParty(sales ? "CustomerID" : "SupplierID", i % 500) + (sales ? "</CustomerInfo>" : "</SupplierInfo>")
                    + "<InvoiceDate>2024-03-" + day + "</InvoiceDate><InvoiceType>SF</InvoiceType><SpecialTaxation/>"
                    + "<References/><VATPointDate xsi:nil=\"true\"/>"
                    + (sales ? "" : "<RegistrationAccountDate>2024-03-" + day + "</RegistrationAccountDate>")
                    + "<DocumentTotals><DocumentTotal><TaxableValue>100.50</TaxableValue><TaxCode>PVM1</TaxCode>"
                    + "<TaxPercentage>21</TaxPercentage><Amount>21.11</Amount></DocumentTotal><DocumentTotal>"
                    + "<TaxableValue>50</TaxableValue><TaxCode>PVM12</TaxCode><TaxPercentage>0</TaxPercentage>"
                    + "<Amount>0</Amount></DocumentTotal></DocumentTotals></Invoice>");
        }
        f.write(sales ? "</SalesInvoices>" : "</PurchaseInvoices>");
    }
    f.write("</SourceDocuments></iSAFFile>");
    return path;
}

}  // namespace vxbench
