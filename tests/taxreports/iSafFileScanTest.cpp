// What the i.SAF import dialogs learn from a file before Execute: the folder's XML files, the
// ranges of partner names, invoice numbers and dates, anonymous buyers of a sales file, and a
// purchase file's suppliers checked against their cards.
#include "taxreports/iSafFileScan.h"

#include "data/Gnrl_Dat.h"
#include "data/GnrlLayout.h"
#include "data/MyErrors.h"
#include "taxreports/iSafFixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

iSafReadInvoice scanInvoice(const char* aNumber, const char* aId, const char* aName, int32_t aDate = 20240305,
                            const char* aReg = "")
{
    iSafReadInvoice inv;
    inv.Number = QString::fromUtf8(aNumber);
    inv.Partner.Id = QString::fromUtf8(aId);
    inv.Partner.Name = QString::fromUtf8(aName);
    inv.Partner.RegNumber = QString::fromUtf8(aReg);
    inv.Date = aDate;
    return inv;
}

class iSafFileScanTest : public vxtest::iSafCompany {
protected:
    iSafFileScanTest()
    {
        addParty({"PIRK", "UAB Pirkėjas", "LT200", "300000001"});
        addParty({"TIEK", "UAB Tiekėjas", "LT300", "400000001"});
    }
    void anonymous(char aFlag)
    {
        changeSettings("DEFAULT INVOICE", [aFlag](QByteArray& r) { r[vx::gnrl::AnonymousBuyersAt] = aFlag; });
    }
};

TEST(iSafFileList, XmlFilesOfAnyCaseAndNoFolders)
{
    QTemporaryDir dir;
    EXPECT_TRUE(ListXmlFiles(dir.path()).empty());
    for (const char* name : {"b.xml", "a.XML", "c.Xml", "d.txt", "e.XML.bak"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(name[0] == 'a' ? 3000 : 10, 'x'));
        // The day of the last change, with its year in four digits as every file list shows it.
        ASSERT_TRUE(f.flush());
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2023, 5, 17), QTime(12, 0)), QFileDevice::FileModificationTime));
    }
    QDir(dir.path()).mkdir(QStringLiteral("f.XML"));
    const std::vector<iSafFileRow> rows = ListXmlFiles(dir.path());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Caption, dir.filePath(QStringLiteral("a.XML")));
    EXPECT_EQ(rows[0].SizeKb, 2);
    EXPECT_EQ(rows[1].Caption, dir.filePath(QStringLiteral("b.xml")));
    EXPECT_EQ(rows[2].SizeKb, 0);
    EXPECT_FALSE(rows[0].Date.isEmpty());
    EXPECT_EQ(rows[0].Date, QStringLiteral("2023.05.17"));
}

TEST_F(iSafFileScanTest, RangesByCodeUnitsAndDatesInEitherOrder)
{
    iSafFileContent content;  // no MasterFiles: no partner range, the invoices still count
    content.Sales = {scanInvoice("9", "PIRK", "UAB Pirkėjas", 20170131), scanInvoice("10", "PIRK", "UAB Pirkėjas", 20161201),
                  scanInvoice("", "PIRK", "UAB Pirkėjas", 0)};
    iSafFileRanges r = iSafRangesOf(content, true);
    EXPECT_EQ(r.FrPartner, QString());
    EXPECT_EQ(r.FrInvoice, QStringLiteral("10"));
    EXPECT_EQ(r.ToInvoice, QStringLiteral("9"));
    EXPECT_EQ(r.FrDate, 20161201);
    EXPECT_EQ(r.ToDate, 20170131);
    std::swap(content.Sales[0], content.Sales[1]);
    content.Customers = {{"B", "", "", "", "Zeta", ""}, {"A", "", "", "", "", ""}, {"C", "", "", "", "Alfa", ""}};
    r = iSafRangesOf(content, true);
    EXPECT_EQ(r.FrDate, 20161201);
    EXPECT_EQ(r.ToDate, 20170131);
    EXPECT_EQ(r.FrPartner, QStringLiteral("Alfa"));
    EXPECT_EQ(r.ToPartner, QStringLiteral("Zeta"));
    EXPECT_EQ(iSafRangesOf(content, false).FrInvoice, QString());
}

TEST_F(iSafFileScanTest, AnonymousBuyers)
{
    iSafFileContent content;
    content.Sales = {scanInvoice("1", "PIRK", "UAB Pirkėjas"), scanInvoice("2", "KITAS", "UAB Kitas"),
                  scanInvoice("3", "KITAS", "UAB Kitas")};
    anonymous('N');
    EXPECT_FALSE(iSafAnonymousBuyers(content, file(dbCUST)));
    anonymous('T');
    EXPECT_TRUE(iSafAnonymousBuyers(content, file(dbCUST)));
    anonymous('N');
    const struct {
        const char* name;
        iSafReadInvoice changed;
    } cases[] = {
        {"the first buyer's card names another", scanInvoice("1", "PIRK", "UAB Kitas vardas")},
        {"no buyer code", scanInvoice("1", "", "UAB Pirkėjas")},
        {"no buyer name", scanInvoice("1", "PIRK", "")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        iSafFileContent changed = content;
        changed.Sales[0] = c.changed;
        EXPECT_TRUE(iSafAnonymousBuyers(changed, file(dbCUST)));
    }
    iSafFileContent twoNames = content;
    twoNames.Sales[2].Partner.Name = QStringLiteral("UAB Kitas 2");
    EXPECT_TRUE(iSafAnonymousBuyers(twoNames, file(dbCUST)));
}

TEST_F(iSafFileScanTest, SuppliersAgainstTheirCards)
{
    iSafFileContent content;
    content.Purchases = {scanInvoice("P-1", "TIEK", "UAB Tiekėjas", 20240305, "400000001")};
    EXPECT_FALSE(iSafNewSuppliers(content, file(dbCUST)));
    // A card's code stored with blanks is the file's digits.
    addParty({"TARPAI", "UAB Tarpai", "LT302", "400 000 077"});
    content.Purchases.push_back(scanInvoice("P-9", "TARPAI", "UAB Tarpai", 20240305, "400000077"));
    EXPECT_FALSE(iSafNewSuppliers(content, file(dbCUST)));
    content.Purchases.push_back(scanInvoice("P-2", "NAUJAS", "UAB Naujas"));
    EXPECT_TRUE(iSafNewSuppliers(content, file(dbCUST)));
    try {
        iSafFileContent none = content;
        none.Purchases.push_back(scanInvoice("P-3", "", ""));
        iSafNewSuppliers(none, file(dbCUST));
        ADD_FAILURE() << "passed";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1133);
        EXPECT_EQ(e.message(), QStringLiteral("i.SAF sąskaitai \"P-3\" nenurodytas Tiekėjas"));
    }
    try {
        iSafFileContent nd = content;
        nd.Purchases[0].Partner.RegNumber = QStringLiteral("ND");
        iSafNewSuppliers(nd, file(dbCUST));
        ADD_FAILURE() << "passed";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1160);
        EXPECT_EQ(e.message(),
                  QStringLiteral("i.SAF tiekėjo \"TIEK\" reg.nr.  nelygus ęsamo tiekėjo \"TIEK\" reg.nr. 400000001."));
    }
}

}  // namespace
