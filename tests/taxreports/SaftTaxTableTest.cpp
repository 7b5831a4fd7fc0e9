// The audit file's tax table: which tax codes it lists and how, the profit-tax codes it
// accepts, and the data types whose files carry it.
#include "SaftFileFixture.h"

#include "data/Dedu_Dat.h"
#include "data/MyErrors.h"
#include "ledger/LedgerRun.h"
#include "taxreports/TaxFileCheck.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace vx::saft;
using vxtest::childNames;
using vxtest::elementAt;

namespace {

// Stores a few tax codes, writes a whole audit file and checks the tax table found in it. addCode
// inserts a bare record of any tax type, beside the VAT codes that addVatCode makes; tableOf
// writes the file and returns its TaxTable element, null when there is none; refusal writes it for
// the error text alone. Codes must be in the books before either is called, since the table is
// built anew with each write.
class SaftTaxTableBooks : public vxtest::SaftFileCompany {
public:
    // Sets only code, name and type, the rest staying zero. Type 'l' is listed as profit tax,
    // while 'O' and '\0' are left out of the table.
    void addCode(const char* aCode, char aType, const char* aName = "Kodas")
    {
        deduction_record_type d{};
        d.Code.setRaw(aCode);
        d.Name.setText(QString::fromUtf8(aName));
        d.TaxType = aType;
        insert(dbWDED, d);
    }

    QDomElement tableOf(const SaftHeaderChoice& aChoice = {})
    {
        // Without this, a table read back could be that of an earlier call in the same test.
        QFile::remove(path());
        write(StandardSaftSections(), aChoice);
        doc_ = written();
        return elementAt(doc_.documentElement(), QStringLiteral("MasterFiles/TaxTable"));
    }

    // Unlike tableOf it removes no earlier file, so a test that expects an empty folder afterwards
    // must not have written one before.
    QString refusal()
    {
        try {
            write(StandardSaftSections());
            return {};
        } catch (const EVexadorException& e) {
            return QString::number(e.ErrorCode()) + u' ' + e.message();
        }
    }

    QDomDocument doc_;
};

}  // namespace

TEST_F(SaftTaxTableBooks, ListsTheVatAndProfitTaxCodesInCodeOrder)
{
    addCode("KITAS", 'O');
    EXPECT_TRUE(tableOf().isNull());  // only codes of another type: no table

    // S21 and T21 share the classifier's PVM1 and still get an entry each: the table goes by the
    // company's own codes.
    addVatCode("S21", "PVM1", "A0*21%");
    addVatCode("T21", "PVM1", "A0*21%");
    addVatCode("ANY", "PVM5", "");  // the classifier states no rate
    addCode("PM13", 'l', "Pelno mokestis 2,5 %");
    addCode("NONE", '\0');

    const QDomElement table = tableOf();
    QStringList codes;
    for (QDomElement e = table.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        codes << elementAt(e, QStringLiteral("TaxCodeDetails/TaxCodeDetail/TaxCode")).text();
    // Added as S21, T21, ANY, PM13 but expected sorted by code; KITAS and NONE are missing because
    // of their types.
    EXPECT_EQ(codes, QString("ANY PM13 S21 T21").split(u' '));

    struct Expected {
        int Entry;
        const char* TaxType;
        const char* Description;
        const char* Percent;  // nullptr: nil
        // For a VAT code this is the classifier's code, for a profit-tax code the code itself.
        const char* Sti;
    };
    const Expected cases[] = {
        {0, "PVM", "Pridėtinės vertės mokestis", nullptr, "PVM5"},
        {1, "PM", "Pelno mokestis", nullptr, "PM13"},
        {2, "PVM", "Pridėtinės vertės mokestis", "21", "PVM1"},
        {3, "PVM", "Pridėtinės vertės mokestis", "21", "PVM1"},
    };
    // Moves in step with k, so each row is compared with the entry at its own place in the code
    // order.
    QDomElement entry = table.firstChildElement();
    for (int k = 0; k < int(std::size(cases)); ++k, entry = entry.nextSiblingElement()) {
        const Expected& c = cases[k];
        // Ends the test at a missing entry instead of comparing the fields of a null element.
        ASSERT_FALSE(entry.isNull()) << k;
        EXPECT_EQ(childNames(entry), QString("TaxType Description TaxCodeDetails").split(u' '));
        EXPECT_EQ(elementAt(entry, QStringLiteral("TaxType")).text(), QString::fromUtf8(c.TaxType)) << k;
        EXPECT_EQ(elementAt(entry, QStringLiteral("Description")).text(), QString::fromUtf8(c.Description)) << k;
        const QDomElement detail = elementAt(entry, QStringLiteral("TaxCodeDetails/TaxCodeDetail"));
        // All five are expected in each entry, so a code without a rate keeps its TaxPercentage
        // element.
        EXPECT_EQ(childNames(detail), QString("TaxCode Description TaxPercentage Country STITaxCode").split(u' '));
        const QDomElement percent = elementAt(detail, QStringLiteral("TaxPercentage"));
        if (c.Percent) {
            EXPECT_EQ(percent.text(), QLatin1String(c.Percent)) << k;
            EXPECT_FALSE(percent.hasAttributeNS(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"),
                                                QStringLiteral("nil")));
        } else {
            // No rate is stated as an empty element with xsi:nil set to true, which differs from a
            // rate of 0.
            EXPECT_EQ(percent.text(), QString()) << k;
            EXPECT_EQ(percent.attributeNS(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"),
                                          QStringLiteral("nil")),
                      QStringLiteral("true"))
                << k;
        }
        EXPECT_EQ(elementAt(detail, QStringLiteral("Country")).text(), QStringLiteral("LT"));
        EXPECT_EQ(elementAt(detail, QStringLiteral("STITaxCode")).text(), QLatin1String(c.Sti)) << k;
    }
    // PM13 is the second entry. Its detail carries the record's own name, while the Description
    // one level up names the tax as a whole.
    EXPECT_EQ(elementAt(table.firstChildElement().nextSiblingElement(),
                        QStringLiteral("TaxCodeDetails/TaxCodeDetail/Description"))
                  .text(),
              QString::fromUtf8("Pelno mokestis 2,5 %"));
}

TEST_F(SaftTaxTableBooks, RefusesAProfitTaxCodeOutsideTheClassifierAndAFaultyVatCode)
{
    // The type is right, but PM16 is not among the seven codes that the message lists.
    addCode("PM16", 'l');
    EXPECT_EQ(refusal(), QString::fromUtf8("1122 Ne PVM mokesčių kodas \"PM16\" ne vienas iš "
                                           "[PM10PM11PM12PM13PM14PM15PM100]."));
    EXPECT_TRUE(folderFiles().isEmpty()) << folderFiles().join(u' ').toStdString();

    // PM16 has to go first, or its refusal would come up again in place of the VAT code's. It is
    // the one code this test has added so far, so the first record by key is the right one.
    TVexaBtrieve& f = file(dbWDED);
    ASSERT_TRUE(vx::firstByKey(f, keys::WDED::Code));
    f.DeleteRecord();
    addVatCode("S21", "PVM1", "A0*9%");  // the formula states another rate than the group's
    // Only the error code is compared here, not the wording after it.
    EXPECT_TRUE(refusal().startsWith(QStringLiteral("1160 "))) << refusal().toStdString();
    EXPECT_TRUE(folderFiles().isEmpty()) << folderFiles().join(u' ').toStdString();
}

TEST_F(SaftTaxTableBooks, GoesIntoTheFilesOfTheLedgerInvoicesAndGoodsOnly)
{
    // With one code to list, a missing table can only be due to the data type and not to an empty
    // one.
    addVatCode("S21", "PVM1", "A0*21%");
    for (const auto& [type, carried] : {std::pair{dtGL, true}, std::pair{dtSI, true}, std::pair{dtPI, true},
                                        std::pair{dtMG, true}, std::pair{dtPA, false}, std::pair{dtAS, false}}) {
        // A fresh choice for each type, so nothing carries over; tableOf likewise drops the file
        // of the type before.
        SaftHeaderChoice choice;
        choice.Divided = true;
        choice.Type = type;
        EXPECT_EQ(!tableOf(choice).isNull(), carried) << int(type);
    }
}
