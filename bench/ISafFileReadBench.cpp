// Reading an i.SAF file of 1 000, 10 000 and 50 000 invoices (half issued, half received, two
// totals each, 500 partners in MasterFiles) into the imports' compact form. The file is made
// once per size in the shape the writer gives; the peak memory of the process is printed
// beside the time and the file's size (sizes run from the smallest).
#include "BenchMain.h"
#include "taxreports/iSafFileRead.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <sys/resource.h>

namespace i_saf_file_read_bench {

namespace {

double isafReadPeakMiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

QByteArray isafParty(const char* aId, int p)
{
    return "<" + QByteArray(aId) + ">P" + QByteArray::number(10000 + p) + "</" + aId
           + "><VATRegistrationNumber>LT" + QByteArray::number(100000000 + p)
           + "</VATRegistrationNumber><RegistrationNumber>" + QByteArray::number(300000000 + p)
           + "</RegistrationNumber><Country>LT</Country><Name>Partneris " + QByteArray::number(p) + "</Name>";
}

QString isafBenchFile(const QTemporaryDir& aDir, int aInvoices)
{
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
    for (const bool sales : {false, true}) {
        f.write(sales ? "<SalesInvoices>" : "<PurchaseInvoices>");
        for (int i = 0; i < aInvoices / 2; ++i) {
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

void BM_iSafFileRead(benchmark::State& state)
{
    static QTemporaryDir dir;
    static std::map<int, QString> files;
    const int n = int(state.range(0));
    if (!files.count(n))
        files[n] = isafBenchFile(dir, n);
    size_t read = 0;
    for (auto _ : state) {
        const iSafFileContent content = readISafFile(files[n], 1LL << 31);
        read = content.Sales.size() + content.Purchases.size();
        benchmark::DoNotOptimize(read);
    }
    if (read != size_t(n / 2 * 2))
        state.SkipWithError("invoices lost");
    state.counters["peak_MiB"] = isafReadPeakMiB();
    state.SetLabel(std::to_string(n) + " invoices, file " + std::to_string(QFile(files[n]).size() / 1024) + " KiB");
}

BENCHMARK(BM_iSafFileRead)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

}  // namespace i_saf_file_read_bench

VXBENCH_MAIN(vxbench::coreLibraryMain)
