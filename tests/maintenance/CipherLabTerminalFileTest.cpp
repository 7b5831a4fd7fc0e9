// The terminal's data file as outside input: a line without its number or barcode refuses the
// whole file with its file name and line number, an unreadable quantity leaves its number out
// of the lists saying so, a line of neither kind lists nothing, a file over its bound is refused
// unread; trimming, empty and missing fields, extra fields, the kind from
// the number's first letter, one number under both kinds, Windows-1257 text. The barcode
// index of a store: kits, cards without a barcode and other stores left out, a repeated
// barcode answered with both cards and the first kept, a scan wider than the field.
#include "maintenance/CipherLabTerminalFile.h"

#include "data/MyErrors.h"
#include "support/ProductFiles.h"
#include "support/RunCompany.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using vx::CipherRow;

TEST(CipherLabTerminalFile, BadLinesRefuseTheWholeFile)
{
    const QByteArray good = "P1, 4770001 ,2,1.50,P\r\n";
    struct Case {
        const char* line;
        const char* fault;
    } cases[] = {
        {"P1,,2,1.50,P", "nenurodytas barkodas"},
        {" ,4770001,2,1.50,P", "nenurodytas dokumento numeris"},
        {"", "nenurodytas dokumento numeris"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        try {
            vx::parseCipherTerminal(QStringLiteral("TERM1.DAT"), good + c.line + "\r\n" + good);
            ADD_FAILURE() << "the file was taken";
        } catch (const vx::ECipherLabFileError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Failas TERM1.DAT, eilutė 2: ") + QString::fromUtf8(c.fault));
        }
    }
    try {
        vx::parseCipherTerminal(QStringLiteral("T.DAT"), "I1,4770001,1,," + QByteArray(256, 'x') + "\n");
        ADD_FAILURE() << "a field over 255 characters was taken";
    } catch (const vx::ECipherLabFileError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Failas T.DAT, eilutė 1: 5-as laukas ilgesnis nei 255 simbolių"));
    }
    // 255 characters in a field are still read.
    EXPECT_EQ(vx::parseCipherTerminal(QStringLiteral("T.DAT"), "I1,4770001,1,," + QByteArray(255, 'x'))
                  .Rows.size(), 1u);
}

TEST(CipherLabTerminalFile, AnUnreadableQuantityLeavesItsNumberOutAndALineOfNeitherKindListsNone)
{
    const QByteArray bytes = "P1,4770001,2,1.50,P\r\n"
                             "P1,4770001,du,1.50,P\r\n"          // P1 cannot be built whole
                             "I1,4770001,1.2.3,1,X\r\n"           // neither kind: I1 by its number
                             "I1,4770001,99999999999,1,I\r\n"
                             "X1,4770001,2,1.50,Z\r\n"            // neither kind: no document
                             "I2,4770002,3,1,I\r\n"
                             "P3,4770002,1,1,P\r\n"
                             "I2,4770001,dar,1,P\n";             // I2 under both kinds
    const vx::CipherTerminalData d = vx::parseCipherTerminal(QStringLiteral("TERM1.DAT"), bytes);
    EXPECT_EQ(d.Rows.size(), 8u) << "every line shown";
    EXPECT_EQ(d.Rows[4], (CipherRow{"X1", "4770001", "2", "1.50", "Z"}));
    EXPECT_EQ(d.Purchases, QStringList{"P3"});
    EXPECT_TRUE(d.Invoices.isEmpty());
    const auto fault = [](int aLine, const char* aQuantity, const char* aNumber) {
        return QStringLiteral("Failas TERM1.DAT, eilutė %1: neteisingas kiekis \"%2\" (3-as laukas „Kiekis“), "
                              "dokumentas „%3“ neįkeliamas")
            .arg(aLine)
            .arg(QString::fromUtf8(aQuantity), QString::fromUtf8(aNumber));
    };
    EXPECT_EQ(d.LeftOut, (QStringList{fault(2, "du", "P1"), fault(3, "1.2.3", "I1"), fault(4, "99999999999", "I1"),
                                      fault(8, "dar", "I2")}));
    // A line of neither kind still goes into the document of its number.
    const vx::CipherTerminalData x = vx::parseCipherTerminal(QStringLiteral("T.DAT"), "P5,1,1,1,P\nP5,2,1,1,Z\n");
    EXPECT_EQ(x.Purchases, QStringList{"P5"});
    EXPECT_TRUE(x.LeftOut.isEmpty());
}

TEST(CipherLabTerminalFile, AFileOverItsBoundIsRefusedBeforeItIsRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TERM1.DAT"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("P1,4770001,2,1.50,P\r\n");
    file.close();
    EXPECT_EQ(vx::readCipherTerminalFile(path).Rows.size(), 1u);
    ASSERT_TRUE(QFile::resize(path, vx::kCipherMaxFileBytes + 1));  // sparse: nothing written
    try {
        vx::readCipherTerminalFile(path);
        ADD_FAILURE() << "the file was read";
    } catch (const vx::ECipherLabFileError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Failas ") + path + QStringLiteral(": failas didesnis nei 20 MB."));
    }
}

TEST(CipherLabTerminalFile, FieldsKindsAndDocumentLists)
{
    const QByteArray bytes = "  p-7 , 111 , 1,5 , EUR 2.10 \r\n"  // kind from the number: receipt
                             "i-9,222,3\r\n"                          // missing fields, issue by letter
                             "P-7,333,1,,,extra,fields\r\n"           // more than five fields
                             "X-1,444,2,1,i\r\n"                      // the column's kind wins
                             "p-7,555,4,,I\n"                        // one number under both kinds
                             "\xd0" "ALT,666,1,,p\r\n";             // Š in Windows-1257
    const vx::CipherTerminalData d = vx::parseCipherTerminal(QStringLiteral("TERM.DAT"), bytes);
    ASSERT_EQ(d.Rows.size(), 6u);
    EXPECT_EQ(d.Rows[0], (CipherRow{"p-7", "111", "1", "5", "EUR 2.10"}));  // "1,5" is split: the file's rule
    EXPECT_EQ(d.Rows[1], (CipherRow{"i-9", "222", "3", "", ""}));
    EXPECT_EQ(d.Rows[2], (CipherRow{"P-7", "333", "1", "", ""}));
    EXPECT_EQ(d.Rows[5][0], QStringLiteral("ŠALT"));
    EXPECT_EQ(d.Purchases, (QStringList{"p-7", "P-7", "ŠALT"}));
    EXPECT_EQ(d.Invoices, (QStringList{"i-9", "X-1", "p-7"}));
}

TEST(CipherLabTerminalFile, UnreadableFileIsRefused)
{
    QTemporaryDir dir;
    try {
        vx::readCipherTerminalFile(dir.filePath(QStringLiteral("TERM0.DAT")));
        ADD_FAILURE() << "a missing file was read";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 2);
    }
}

TEST(CipherLabIndex, OneCardPerBarcodeOfTheStore)
{
    vxtest::RunCompany company;
    company.addAccount({.Code = "2010", .Name = "Prekės"});
    company.addAccount({.Code = "2020", .Name = "Kitos"});
    vxtest::ProductFiles products{company};
    const auto card = [&](const char* aAcct, const char* aCode, const char* aStore, const char* aBar, char aKit = 'N') {
        product_header_record_type c = vxtest::productCard(aAcct, aCode, aStore, 0, 'F', aKit);
        c.BarCode.setRaw(aBar);
        products.addCard(c);
    };
    card("2010", "A1", "S1", "111");
    card("2020", "A0", "S1", "111");  // first in the store key: product code, then account
    card("2010", "A2", "S1", "");
    card("2010", "A3", "S1", "333", 'T');
    card("2010", "A4", "S2", "444");
    card("2010", "A5", "S1", "1234567890123456");
    code_type store;
    store.setRaw("S1");
    TCipherCollection index(10);
    const QStringList repeats = index.Fill(products.file(dbPDHD), store);
    EXPECT_EQ(repeats, QStringList{QStringLiteral("Barkodas \"111\" : \"A1:2010\" ir \"A0:2020\"")});
    EXPECT_EQ(index.Count(), 2);
    ASSERT_NE(index.Find(QStringLiteral("111")), nullptr);
    EXPECT_EQ(index.Find(QStringLiteral("111"))->ProdCode.text(), QStringLiteral("A0"));
    EXPECT_EQ(index.Find(QStringLiteral("333")), nullptr);
    EXPECT_EQ(index.Find(QStringLiteral("444")), nullptr);
    EXPECT_EQ(index.Find(QStringLiteral("11")), nullptr);
    EXPECT_NE(index.Find(QStringLiteral("1234567890123456")), nullptr);
    EXPECT_EQ(index.Find(QStringLiteral("12345678901234567")), nullptr);
    // A second fill starts empty.
    store.setRaw("S2");
    EXPECT_TRUE(index.Fill(products.file(dbPDHD), store).isEmpty());
    EXPECT_EQ(index.Count(), 1);
}

}  // namespace
