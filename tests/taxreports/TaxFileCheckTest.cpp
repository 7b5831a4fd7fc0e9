// The schema check of the tax files: the shipped schemas are the official ones, a valid file
// takes its name, a refused or failed one leaves no file and no temporary file, an older file
// of the name stays, and the refusal names the line and the element as xmllint refuses it too.
#include "taxreports/TaxFileCheck.h"

#include "support/QtPrint.h"
#include "support/SchemaCheck.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <utility>
#include <vector>
#include <stdexcept>

namespace {

// A minimal i.SAF file; aInvoiceNo and aSwap make it invalid where a test wants.
QByteArray isafFile(const QByteArray& aInvoiceNo = "S-1", bool aSwap = false)
{
    const QByteArray date = "<InvoiceDate>2024-03-05</InvoiceDate>";
    const QByteArray type = "<InvoiceType>SF</InvoiceType>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<iSAFFile xmlns=\"http://www.vmi.lt/cms/imas/isaf\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
           "<Header><FileDescription><FileVersion>iSAF1.2</FileVersion>"
           "<FileDateCreated>2024-04-02T10:11:12</FileDateCreated><DataType>S</DataType>"
           "<SoftwareCompanyName>UAB Programa</SoftwareCompanyName><SoftwareName>Vexador</SoftwareName>"
           "<SoftwareVersion>12.220 (2025.01.13)</SoftwareVersion><RegistrationNumber>123456789</RegistrationNumber>"
           "<NumberOfParts>1</NumberOfParts><PartNumber>FIRMA2403111234</PartNumber>"
           "<SelectionCriteria><SelectionStartDate>2024-03-01</SelectionStartDate>"
           "<SelectionEndDate>2024-03-31</SelectionEndDate></SelectionCriteria></FileDescription></Header>\n"
           "<SourceDocuments><SalesInvoices><Invoice><InvoiceNo>" +
           aInvoiceNo +
           "</InvoiceNo>\n<CustomerInfo><CustomerID>PIRK</CustomerID><VATRegistrationNumber>ND</VATRegistrationNumber>"
           "<RegistrationNumber>ND</RegistrationNumber><Country>LT</Country><Name>ND</Name></CustomerInfo>\n" +
           (aSwap ? type + date : date + type) +
           "<SpecialTaxation></SpecialTaxation><References></References><VATPointDate xsi:nil=\"true\"/>"
           "<DocumentTotals><DocumentTotal><TaxableValue>100</TaxableValue><TaxCode>PVM1</TaxCode>"
           "<TaxPercentage>21</TaxPercentage><Amount>21</Amount><VATPointDate2 xsi:nil=\"true\"/></DocumentTotal>"
           "</DocumentTotals></Invoice></SalesInvoices></SourceDocuments></iSAFFile>\n";
}

// The same file with aCount invoices (S-1, S-2, ...), the first numbered aFirst: several
// megabytes, more than the check's queue holds.
QByteArray largeIsafFile(int aCount, const QByteArray& aFirst = "S-1")
{
    const QByteArray one = isafFile();
    const qsizetype from = one.indexOf("<Invoice>");
    const qsizetype to = one.indexOf("</Invoice>") + qsizetype(sizeof "</Invoice>" - 1);
    const QByteArray invoice = one.mid(from, to - from);
    QByteArray bytes = one.left(from);
    for (int i = 1; i <= aCount; ++i)
        bytes += QByteArray(invoice).replace("<InvoiceNo>S-1<", "<InvoiceNo>" + (i == 1 ? aFirst : "S-" + QByteArray::number(i)) + '<');
    return bytes + one.mid(to);
}

// Writes aBytes in small pieces, as a stream writer does.
void writeInPieces(QIODevice& aOut, const QByteArray& aBytes)
{
    for (qsizetype at = 0; at < aBytes.size(); at += 700)
        ASSERT_EQ(aOut.write(aBytes.mid(at, 700)), std::min<qsizetype>(700, aBytes.size() - at));
}

QStringList entries(const QTemporaryDir& aDir)
{
    return QDir(aDir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

QByteArray readAll(const QString& aPath)
{
    QFile f(aPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

void writeBytes(const QString& aPath, const QByteArray& aBytes)
{
    QFile f(aPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(aBytes);
}

}  // namespace

TEST(TaxFileCheckTest, ShippedSchemasAreTheOfficialOnes)
{
    for (const QString& name : {vx::iSafSchema, vx::iVazSchema, vx::SaftSchema}) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray shared = readAll(vxtest::schemaPath(name));
        ASSERT_NE(shared, QByteArray("(none)"));
        EXPECT_TRUE(vx::taxFileSchema(name) == shared);
    }
    EXPECT_THROW(vx::taxFileSchema(QStringLiteral("camt.053.001.02.xsd")), ETaxFileError);
}

TEST(TaxFileCheckTest, ValidFileTakesItsName)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("iSAF_FIRMA.XML"));
    vx::writeCheckedTaxFile(path, vx::iSafSchema, [](QIODevice& aOut) { aOut.write(isafFile()); });
    EXPECT_EQ(readAll(path), isafFile());
    EXPECT_EQ(entries(dir), QStringList{QStringLiteral("iSAF_FIRMA.XML")});
    EXPECT_EQ(vxtest::schemaErrors(path, vx::iSafSchema), QString());
}

TEST(TaxFileCheckTest, RefusedFileLeavesTheOlderOneAndNamesTheFault)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        int line;
        const char* element;
        QByteArray document;
        const char* reason;
    } cases[] = {
        {"element out of order", isafFile("S-1", true), 5, "InvoiceType", "S-1",
         "čia neturi būti; laukta „InvoiceDate“."},
        {"number of 71 characters", isafFile(QByteArray(71, '7')), 3, "InvoiceNo", QByteArray(71, '7'),
         "reikšmė ilgesnė nei leidžiama: 71 ženklų, daugiausia 70."},
        {"not XML at all", "<iSAFFile", 1, "iSAFFile", "", "ne šios schemos šakninis elementas."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("iSAF_FIRMA.XML"));
        writeBytes(path, "older");
        try {
            vx::writeCheckedTaxFile(path, vx::iSafSchema, [&](QIODevice& aOut) { aOut.write(c.bytes); });
            ADD_FAILURE() << "written";
        } catch (const ETaxFileError& e) {
            const QString m = e.message();
            EXPECT_TRUE(m.startsWith(QStringLiteral("Rinkmena ") + QDir::toNativeSeparators(path) +
                                     QStringLiteral(" neatitinka schemos isaf_1_2.xsd (eilutė %1").arg(c.line)))
                << qPrintable(m);
            if (!c.document.isEmpty()) {
                // The reason in Lithuanian, after the invoice it is in: the file has one line per invoice here.
                EXPECT_TRUE(m.contains(QStringLiteral(", elementas %1): dokumentas „%2“: elementas „%1“: ")
                                           .arg(QLatin1String(c.element), QLatin1String(c.document))))
                    << qPrintable(m);
            }
            EXPECT_FALSE(m.contains(QLatin1String("Element"))) << qPrintable(m);
            EXPECT_TRUE(m.endsWith(QString::fromUtf8(c.reason))) << qPrintable(m);
        }
        EXPECT_EQ(readAll(path), QByteArray("older"));
        EXPECT_EQ(entries(dir), QStringList{QStringLiteral("iSAF_FIRMA.XML")});

        // The outside validator refuses the same bytes.
        const QString copy = dir.filePath(QStringLiteral("copy.xml"));
        writeBytes(copy, c.bytes);
        EXPECT_NE(vxtest::schemaErrors(copy, vx::iSafSchema), QString());
    }
}

TEST(TaxFileCheckTest, FailedWriterLeavesNoFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("iSAF_FIRMA.XML"));
    EXPECT_THROW(vx::writeCheckedTaxFile(path, vx::iSafSchema,
                                         [](QIODevice& aOut) {
                                             aOut.write(isafFile().left(200));
                                             throw std::runtime_error("stopped");
                                         }),
                 std::runtime_error);
    EXPECT_TRUE(entries(dir).isEmpty());

    // A folder that does not exist: the temporary file cannot be made.
    const QString nowhere = dir.filePath(QStringLiteral("nera/iSAF_FIRMA.XML"));
    try {
        vx::writeCheckedTaxFile(nowhere, vx::iSafSchema, [](QIODevice& aOut) { aOut.write(isafFile()); });
        ADD_FAILURE() << "written";
    } catch (const ETaxFileError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Nepavyko įrašyti rinkmenos ") +
                                           QDir::toNativeSeparators(nowhere) + QStringLiteral(": ")))
            << qPrintable(e.message());
    }
    EXPECT_TRUE(entries(dir).isEmpty());
}

// A file larger than the check's queue is checked as it is written: whole and in its order, a
// fault near its start refused without the writer waiting for a check that has ended, a writer
// that fails halfway leaving no file.
TEST(TaxFileCheckTest, LargeFilesAreCheckedWholeAsTheyAreWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("iSAF_FIRMA.XML"));
    const QByteArray valid = largeIsafFile(12000);
    ASSERT_GT(valid.size(), 6 * 1024 * 1024);
    vx::writeCheckedTaxFile(path, vx::iSafSchema, [&](QIODevice& aOut) { writeInPieces(aOut, valid); });
    EXPECT_TRUE(readAll(path) == valid);
    EXPECT_EQ(entries(dir), QStringList{QStringLiteral("iSAF_FIRMA.XML")});

    // The last invoice spoiled: only a check that read everything finds it.
    QByteArray spoiling = valid;
    const QByteArray lastSpoiled = spoiling.replace("<InvoiceNo>S-12000<", "<InvoiceNo>" + QByteArray(71, '7') + '<');
    const QByteArray firstSpoiled = largeIsafFile(12000, QByteArray(71, '8'));
    for (const QByteArray* spoiled : {static_cast<const QByteArray*>(&lastSpoiled), &firstSpoiled}) {
        try {
            vx::writeCheckedTaxFile(path, vx::iSafSchema, [&](QIODevice& aOut) { writeInPieces(aOut, *spoiled); });
            ADD_FAILURE() << "written";
        } catch (const ETaxFileError& e) {
            EXPECT_TRUE(e.message().contains(spoiled == &lastSpoiled ? QByteArray(71, '7') : QByteArray(71, '8')))
                << qPrintable(e.message());
        }
        EXPECT_TRUE(readAll(path) == valid);
        EXPECT_EQ(entries(dir), QStringList{QStringLiteral("iSAF_FIRMA.XML")});
    }

    EXPECT_THROW(vx::writeCheckedTaxFile(path, vx::iSafSchema,
                                         [&](QIODevice& aOut) {
                                             writeInPieces(aOut, valid.left(valid.size() / 2));
                                             throw std::runtime_error("stopped");
                                         }),
                 std::runtime_error);
    EXPECT_TRUE(readAll(path) == valid);
    EXPECT_EQ(entries(dir), QStringList{QStringLiteral("iSAF_FIRMA.XML")});
}

// A check that gets through reports the whole file last, whether it went beside the writer (a
// large file) or after it (a small one): the bar that shows it ends full.
TEST(TaxFileCheckTest, TheLastReportOfAWritesCheckIsTheWholeFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("iSAF_FIRMA.XML"));
    for (const QByteArray& file : {largeIsafFile(12000), isafFile()}) {
        SCOPED_TRACE(file.size());
        std::vector<std::pair<qint64, qint64>> reports;
        vx::writeCheckedTaxFile(
            path, vx::iSafSchema, [&](QIODevice& aOut) { writeInPieces(aOut, file); }, {},
            [&reports](qint64 aDone, qint64 aTotal) { reports.emplace_back(aDone, aTotal); });
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.back(), std::make_pair(qint64(file.size()), qint64(file.size())));
        EXPECT_TRUE(readAll(path) == file);
    }
}

// A check is stopped at its next read by what its progress raises: the file's check after a
// few pieces of a large file, and the check of a write, small or large, before it takes its name.
TEST(TaxFileCheckTest, AStopEndsTheCheckAtItsNextRead)
{
    struct Stop {};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("iSAF_FIRMA.XML"));
    const QByteArray large = largeIsafFile(12000);
    writeBytes(path, large);
    qint64 reached = 0;
    int reports = 0;
    EXPECT_THROW(vx::taxFileSchemaFault(path, vx::iSafSchema,
                                        [&](qint64 aDone, qint64 aTotal) {
                                            EXPECT_EQ(aTotal, large.size());
                                            reached = aDone;
                                            if (++reports == 3)
                                                throw Stop{};
                                        }),
                 Stop);
    EXPECT_GT(reached, 0);
    EXPECT_LT(reached, large.size() / 4);
    // Unstopped, the same file is valid and its reports reach its end.
    EXPECT_FALSE(vx::taxFileSchemaFault(path, vx::iSafSchema, [&](qint64 aDone, qint64) { reached = aDone; }));
    EXPECT_EQ(reached, large.size());

    for (const QByteArray* bytes : {&large, static_cast<const QByteArray*>(nullptr)}) {
        const QByteArray file = bytes ? *bytes : isafFile();
        const QString target = dir.filePath(QStringLiteral("stopped.xml"));
        EXPECT_THROW(vx::writeCheckedTaxFile(
                         target, vx::iSafSchema, [&](QIODevice& aOut) { writeInPieces(aOut, file); }, {},
                         [](qint64, qint64) { throw Stop{}; }),
                     Stop);
        EXPECT_FALSE(QFile::exists(target));
        EXPECT_EQ(entries(dir), QStringList{QStringLiteral("iSAF_FIRMA.XML")});
    }
}
