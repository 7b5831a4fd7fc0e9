// The i.VAZ waybill file without its dialog: which invoices are waybills of the file, every
// element of a waybill from its cards and notes, the file checked by the schema, each error
// of a waybill ending the run with no file, and a failed read anywhere leaving none.
#include "taxreports/iVazWriter.h"

#include "data/Msg_Dat.h"
#include "data/MyErrors.h"
#include "shell/Run.h"
#include "support/FaultLoop.h"
#include "support/SchemaCheck.h"
#include "taxreports/TaxFileCheck.h"
#include "taxreports/iSafFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Dates are yyyymmdd numbers, so they compare in calendar order; both ends belong to the window,
// and the cases below use 20231231 and 20240201 as the nearest days outside it.
constexpr int32_t kIvazFrom = 20240101, kIvazTo = 20240131;

// Holds the cards and notes the tests share; a test adds its own invoice headers and lines, then
// either goes through runIVaz or drives TiVazWriter directly.
class iVazWriterTest : public vxtest::iSafCompany {
protected:
    // The texts are chosen for their gaps as much as their content: PIRK has no contact, VEZ no
    // address, VIENAS no blank to split a number from a model, TUSCIA no text at all. Filling one
    // of them changes what the tests expect. A party has to be added before setAddress, which
    // looks its card up.
    iVazWriterTest()
    {
        addParty({"SIUNT", "UAB Siuntėjas", "LT200000002", "300000002"});
        setAddress("SIUNT", {"Gedimino pr. 1", "Vilnius", ""}, "Petras 8 600 00000");
        addParty({"PIRK", "UAB Pirkėjas", "", "300000003"});
        setAddress("PIRK", {"Laisvės al. 5", "", "Kaunas"}, "");
        addParty({"VEZ", "UAB Vežėjas", "", "300000004"});
        addNote("AUTO", "ABC123 XY 500", "Jonas", "Jonaitis");
        addNote("AUTO2", "KLM456 Volvo", "Ona", "");
        addNote("VIENAS", "ABC123", "", "");
        addNote("TUSCIA", "", "", "");
        addNote("IKR", "Sandėlio g. 7, Klaipėda", "", "");
        addNote("PAKR", "Pramonės g. 3, Vilnius", "", "");
    }

    // Adds address and contact to a card that addParty has already inserted. A failed ASSERT_TRUE
    // leaves only this helper, so the calling test carries on with the failure recorded.
    void setAddress(const char* aCode, const std::array<const char*, 3>& aLines, const char* aContact)
    {
        TVexaBtrieve& cust = file(dbCUST);
        TKeyBuff key{};
        // The key starts all zero, so the code is followed by zeros up to the key's full length.
        std::memcpy(key, aCode, std::strlen(aCode));
        int32_t ref = 0;
        customer_record_type c{};
        cust.SearchRecord(keys::CUST::Code, key, ref, &c);
        ASSERT_TRUE(cust.IsamOK);
        for (int i = 0; i < 3; ++i)
            c.Location.Address[i].setText(QString::fromUtf8(aLines[size_t(i)]));
        c.Contact.setText(QString::fromUtf8(aContact));
        // UpdateRecord takes no record, so the changed copy has to be put into the file's own
        // buffer first. The search before it finds the card that is to be replaced.
        std::memcpy(cust.Data(), &c, sizeof c);
        cust.UpdateRecord();
        ASSERT_TRUE(cust.IsamOK);
    }

    void addNote(const char* aCode, const char* aLine1, const char* aLine2, const char* aLine3)
    {
        message_record_type m{};
        m.Code.setRaw(aCode);
        m.Warning = 'N';
        m.Description[0].setText(QString::fromUtf8(aLine1));
        m.Description[1].setText(QString::fromUtf8(aLine2));
        m.Description[2].setText(QString::fromUtf8(aLine3));
        insert(dbMSG, m);
    }

    // AddCodes: transporter, vehicle note, unload note, load note.
    invoice_header_record_type waybill(const char* aNumber, const char* aConsignor, const char* aBuyer,
                                       std::array<const char*, 4> aCodes, int32_t aDate = 20240115)
    {
        invoice_header_record_type h{};
        h.InvCode.setRaw(aNumber);
        h.Customer.Code.setRaw(aConsignor);
        h.Payee.Code.setRaw(aBuyer);
        h.Date = aDate;
        // Status, mode and kind together pass the filter of an unchanged january() request, so a
        // test that wants a waybill left out has to alter a field or the request.
        h.Status = 'P';
        h.Mode = 'I';
        h.InvType = 'V';
        // Each code has a slot of ten bytes: the unload note, k = 2, starts at byte 20. The rest
        // of a slot stays zero from the initialisation, and a code longer than ten characters
        // would run into the next slot.
        for (int k = 0; k < 4; ++k)
            std::memcpy(h.AddCodes + 10 * k, aCodes[size_t(k)], std::strlen(aCodes[size_t(k)]));
        return h;
    }
    invoice_header_record_type addWaybill(const invoice_header_record_type& h)
    {
        insert(dbINVC, h);
        return h;
    }
    // The quantity is aUnits with aDecimal digits after the point, so 25 with 1 means 2.5. The
    // product code is the same for all lines because the tests tell them apart by name, measure
    // and quantity.
    void addLine(const char* aNumber, uint16_t aLineNo, int32_t aUnits, uint8_t aDecimal, const char* aMeasure,
                 const char* aName)
    {
        invoice_detail_record_type l{};
        l.InvCode.setRaw(aNumber);
        l.LineNo = aLineNo;
        l.Item.ProdCode.setRaw("PREKE");
        l.Item.Units = aUnits;
        l.Item.Decimal = aDecimal;
        l.Item.Measure.setText(QString::fromUtf8(aMeasure));
        l.Item.Name.setText(QString::fromUtf8(aName));
        insert(dbINLN, l);
    }

    iVazFiles ivazFiles() { return {&file(dbINVC), &file(dbINLN), &file(dbCUST), &file(dbMSG)}; }
    // A request that takes the waybills of this fixture dated in January. The upper limits are
    // filled with Z to sort after the codes used here, and the dispatch date lies after the
    // window, so no January waybill's own date can replace it.
    static iVazRequest january()
    {
        iVazRequest r;
        r.From = kIvazFrom;
        r.To = kIvazTo;
        r.ToInvoice = QString(20, QLatin1Char('Z'));
        r.ToCustomer = QString(10, QLatin1Char('Z'));
        r.DispatchDate = QDate(2024, 2, 1);
        r.DispatchTime = QTime(0, 0);
        return r;
    }
    QString out() const { return install.spool() + QStringLiteral("/iVAZ_240131_123.XML"); }
    // Hidden files are listed too, so a leftover temporary file with a leading dot would also fail
    // the tests that want an empty spool.
    QStringList spoolFiles() const { return QDir(install.spool()).entryList(QDir::Files | QDir::Hidden); }

    // Runs over January into out(), checks the file with xmllint and answers its document.
    QDomDocument ranFile(int aExpected, const iVazRequest& aRequest = january())
    {
        EXPECT_EQ(runIVaz(ivazFiles(), aRequest, out(), {}), aExpected);
        const QString errors = vxtest::schemaErrors(out(), vx::iVazSchema);
        EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
        QFile f(out());
        QDomDocument doc;
        // The second argument turns namespace processing on; without it namespaceURI() of the root
        // would be empty in the test that compares it.
        if (!f.open(QIODevice::ReadOnly) || !doc.setContent(&f, true))
            ADD_FAILURE() << "the written file is not XML";
        return doc;
    }
    // The texts of the children named aName of the waybill's element aParent.
    static QStringList childTexts(const QDomElement& aDoc, const QString& aParent, const QString& aName)
    {
        QStringList out;
        // Only the first aParent is searched, but through all its descendants, not just its direct
        // children. Asking Transporter for Name therefore gives the driver's name as well. A
        // missing parent gives an empty list, just like a missing child.
        const QDomNodeList nodes = aDoc.elementsByTagName(aParent).at(0).toElement().elementsByTagName(aName);
        for (int i = 0; i < nodes.size(); ++i)
            out << nodes.at(i).toElement().text();
        return out;
    }
    static QDomElement transportDocument(const QDomDocument& aDoc, int aIndex)
    {
        return aDoc.elementsByTagName(QStringLiteral("TransportDocument")).at(aIndex).toElement();
    }
};

TEST(iVazDigitsOnly, KeepsTheDigitsInTheirOrder)
{
    // The result stays text, so the leading zeros of 0012 survive, and an input without digits
    // gives "0" rather than an empty string.
    const std::pair<const char*, const char*> cases[] = {
        {"VZ-0012", "0012"}, {"A1B2C3", "123"}, {"VZ", "0"}, {"", "0"}, {"2024/07", "202407"}};
    for (const auto& [in, want] : cases)
        EXPECT_EQ(DigitsOnly(QString::fromUtf8(in)), QString::fromUtf8(want)) << in;
}

TEST_F(iVazWriterTest, SelectsByModeWindowRangesKindAndStatus)
{
    struct Case {
        const char* name;
        // Changes the header, the request or both, starting from a pair that is taken, so a
        // refusal comes from that change alone.
        std::function<void(invoice_header_record_type&, iVazRequest&)> change;
        bool taken;
    };
    const Case cases[] = {
        {"a prepared waybill", [](auto&, auto&) {}, true},
        {"annulled", [](auto& h, auto&) { h.Mode = 'n'; }, false},
        {"before the window", [](auto& h, auto&) { h.Date = 20231231; }, false},
        {"after the window", [](auto& h, auto&) { h.Date = 20240201; }, false},
        {"last day of the window", [](auto& h, auto&) { h.Date = kIvazTo; }, true},
        {"number below the range", [](auto&, auto& r) { r.FrInvoice = QStringLiteral("VZ-5"); }, false},
        {"buyer above the range", [](auto&, auto& r) { r.ToCustomer = QStringLiteral("PA"); }, false},
        {"kind K never, even with every box", [](auto& h, auto& r) { h.InvType = 'K'; r.InvcTax = r.InvcNoTax = true; }, false},
        {"kind P without PVM", [](auto& h, auto&) { h.InvType = 'P'; }, false},
        {"kind P with PVM", [](auto& h, auto& r) { h.InvType = 'P'; r.InvcTax = true; }, true},
        {"kind n with ne PVM", [](auto& h, auto& r) { h.InvType = 'n'; r.InvcNoTax = true; }, true},
        {"kind V without Važtar.", [](auto&, auto& r) { r.InvcWaybill = false; r.InvcTax = true; }, false},
        {"issued, its box unchecked", [](auto& h, auto&) { h.Status = 'I'; }, false},
        {"issued, its box checked", [](auto& h, auto& r) { h.Status = 'I'; r.InvcStatus[ivsOpen] = true; }, true},
        {"returned by default", [](auto& h, auto&) { h.Status = 'G'; }, true},
        {"written off, unchecked", [](auto& h, auto&) { h.Status = 'N'; }, false},
        {"a status without a box", [](auto& h, auto&) { h.Status = 'X'; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The header goes straight to the filter and is never inserted. Header and request are
        // built anew for each case, so no change carries over to the next.
        invoice_header_record_type h = waybill("VZ-0012", "SIUNT", "PIRK", {"", "AUTO", "", ""});
        iVazRequest r = january();
        c.change(h, r);
        EXPECT_EQ(iVazFilter(r).SelectWaybill(file(dbINVC), h), c.taken);
    }
}

TEST_F(iVazWriterTest, WaybillsFromTheirCardsAndNotes)
{
    // Transporter, vehicle with drivers, unload and load notes.
    addWaybill(waybill("VZ-0012", "SIUNT", "PIRK", {"VEZ", "AUTO", "IKR", "PAKR"}, 20240110));
    addLine("VZ-0012", 1, 25, 1, "kg", "Obuoliai");
    addLine("VZ-0012", 2, 0, 0, "vnt", "Nulinis");
    addLine("VZ-0012", 3, 3, 0, "vnt", "Dėžės");
    addLine("VZ-0012", 4, -2, 0, "vnt", "Grąžintos");
    // No transporter: the consignor carries; a driver without a surname; addresses of the cards.
    addWaybill(waybill("VZ-0013", "SIUNT", "PIRK", {"", "AUTO2", "", ""}, 20240120));
    addLine("VZ-0013", 1, 1500, 3, "t", "Smėlis");
    // The third decimal is kept; a fourth is rounded into it.
    addLine("VZ-0013", 2, 1125, 3, "t", "Žvyras");
    // 11255 with four decimals is 1.1255, written as 1.126. At least two decimals are written, so
    // 12 with one decimal becomes 1.20, while 1.125 keeps its third.
    addLine("VZ-0013", 3, 11255, 4, "t", "Molis");
    addLine("VZ-0013", 4, 12, 1, "t", "Durpės");
    // A buyer without a card.
    addWaybill(waybill("VZ-0014", "SIUNT", "NERA", {"VEZ", "AUTO", "", ""}, 20240125));
    addLine("VZ-0014", 1, 1, 0, "vnt", "Spinta");

    const QDomDocument doc = ranFile(3);
    EXPECT_EQ(vxtest::elementTexts(doc, QStringLiteral("CreatorRegistrationNumber")), QStringList{"123456789"});
    EXPECT_EQ(vxtest::elementTexts(doc, QStringLiteral("FileVersion")), QStringList{"iVAZ1.3.3"});
    EXPECT_EQ(vxtest::elementTexts(doc, QStringLiteral("LocalTransportDocumentUID")),
              (QStringList{"VZ-0012", "VZ-0013", "VZ-0014"}));
    // The number is the UID reduced to its digits, as DigitsOnly does: VZ-0012 gives 0012.
    EXPECT_EQ(vxtest::elementTexts(doc, QStringLiteral("LocalTransportDocumentNumber")),
              (QStringList{"0012", "0013", "0014"}));
    EXPECT_EQ(vxtest::elementTexts(doc, QStringLiteral("LocalTransportDocumentDate")),
              (QStringList{"2024-01-10", "2024-01-20", "2024-01-25"}));
    // The chosen 1 February is later than all three waybill dates, so it stands for each of them.
    EXPECT_EQ(vxtest::elementTexts(doc, QStringLiteral("TimeOfDispatch")),
              (QStringList{"2024-02-01T00:00:00", "2024-02-01T00:00:00", "2024-02-01T00:00:00"}));

    const QDomElement first = transportDocument(doc, 0), second = transportDocument(doc, 1),
                      third = transportDocument(doc, 2);
    // The three address lines are joined by blanks. An empty last line leaves no trailing blank,
    // but an empty middle one, as on PIRK's card, leaves two blanks between street and town.
    EXPECT_EQ(childTexts(first, "PlaceOfIssueTransportDocument", "FullAddress"), QStringList{"Gedimino pr. 1 Vilnius"});
    EXPECT_EQ(childTexts(first, "Consignor", "RegistrationNumber"), QStringList{"300000002"});
    EXPECT_EQ(childTexts(first, "Consignor", "ContactInformation"), QStringList{"Petras 8 600 00000"});
    EXPECT_EQ(childTexts(first, "Consignee", "FullAddress"), QStringList{"Laisvės al. 5  Kaunas"});
    // A missing contact leaves its element out, whereas a missing address, as on VEZ's card, is
    // written as ND.
    EXPECT_TRUE(childTexts(first, "Consignee", "ContactInformation").isEmpty());
    // The second name is the driver's, found because the Drivers element lies inside Transporter.
    EXPECT_EQ(childTexts(first, "Transporter", "Name"), (QStringList{"UAB Vežėjas", "Jonas"}));
    EXPECT_EQ(childTexts(first, "Transporter", "FullAddress"), QStringList{"ND"});
    // The vehicle line is split at its first blank: "ABC123 XY 500" gives the number ABC123 and
    // the model "XY 500", whose own blank is kept.
    EXPECT_EQ(childTexts(first, "Transporter", "IdentityOfTransportUnits"), QStringList{"ABC123"});
    EXPECT_EQ(childTexts(first, "Transporter", "MarqueModelTransportUnits"), QStringList{"XY 500"});
    EXPECT_EQ(childTexts(first, "Drivers", "Surname"), QStringList{"Jonaitis"});
    EXPECT_EQ(childTexts(first, "LoadAddress", "FullAddress"), QStringList{"Pramonės g. 3, Vilnius"});
    EXPECT_EQ(childTexts(first, "UnloadAddress", "FullAddress"), QStringList{"Sandėlio g. 7, Klaipėda"});
    EXPECT_EQ(childTexts(first, "Products", "ProductLineNumber"), (QStringList{"1", "2"}));
    EXPECT_EQ(childTexts(first, "Products", "Quantity"), (QStringList{"2.50", "3"}));
    EXPECT_EQ(childTexts(first, "Products", "UnitOfMeasure"), (QStringList{"kg", "vnt"}));
    EXPECT_EQ(childTexts(first, "Products", "ProductDescription"), (QStringList{"Obuoliai", "Dėžės"}));
    EXPECT_EQ(childTexts(first, "PaymentForDelivery", "PaymentValue"), QStringList{"0"});

    // With the transporter slot empty, the name and registration number come from the consignor's
    // card.
    EXPECT_EQ(childTexts(second, "Transporter", "Name"), QStringList{"UAB Siuntėjas"});
    EXPECT_EQ(childTexts(second, "Transporter", "RegistrationNumber"), QStringList{"300000002"});
    EXPECT_EQ(childTexts(second, "Transporter", "IdentityOfTransportUnits"), QStringList{"KLM456"});
    // AUTO2 names a driver, Ona, but no surname, and then the whole Drivers element is left out.
    EXPECT_TRUE(second.elementsByTagName(QStringLiteral("Drivers")).isEmpty());
    // With no load or unload note, loading is at the consignor's address and unloading at the
    // buyer's.
    EXPECT_EQ(childTexts(second, "LoadAddress", "FullAddress"), QStringList{"Gedimino pr. 1 Vilnius"});
    EXPECT_EQ(childTexts(second, "UnloadAddress", "FullAddress"), QStringList{"Laisvės al. 5  Kaunas"});
    EXPECT_EQ(childTexts(second, "Products", "Quantity"), (QStringList{"1.50", "1.125", "1.126", "1.20"}));

    // NERA has no card, which is no error for a buyer: number, name and address become ND, and so
    // does the unload address that would have come from the card. A transporter without a card
    // ends the run instead.
    EXPECT_EQ(childTexts(third, "Consignee", "RegistrationNumber"), QStringList{"ND"});
    EXPECT_EQ(childTexts(third, "Consignee", "Name"), QStringList{"ND"});
    EXPECT_EQ(childTexts(third, "Consignee", "FullAddress"), QStringList{"ND"});
    EXPECT_TRUE(childTexts(third, "Consignee", "ContactInformation").isEmpty());
    EXPECT_EQ(childTexts(third, "UnloadAddress", "FullAddress"), QStringList{"ND"});
}

TEST_F(iVazWriterTest, AProductOrVehicleWithoutItsRequiredTextIsRefusedNamingIt)
{
    // The schema's transport document wants each product's unit and name and the vehicle's
    // number, and the records give nothing to write instead: a vehicle line that starts with a
    // blank has no number.
    addNote("TARPAS", " Volvo FH16", "", "");
    const struct {
        const char* measure;
        const char* name;
        const char* vehicle;
        const char* element;
    } cases[] = {{"", "Transporto paslauga", "AUTO", "UnitOfMeasure"},
                 {"vnt", "", "AUTO", "ProductDescription"},
                 {"vnt", "Spinta", "TARPAS", "IdentityOfTransportUnits"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        // Each case uses the number VZ-0020 again, so the header and lines of the case before have
        // to go first.
        clearFile(dbINVC);
        clearFile(dbINLN);
        addWaybill(waybill("VZ-0020", "SIUNT", "PIRK", {"VEZ", c.vehicle, "", ""}));
        // A complete line comes first, so in the two product cases the refusal has to come from
        // the second line.
        addLine("VZ-0020", 1, 1, 0, "kg", "Obuoliai");
        addLine("VZ-0020", 2, 2, 0, c.measure, c.name);
        try {
            runIVaz(ivazFiles(), january(), out(), {});
            ADD_FAILURE() << "written";
        } catch (const ETaxFileError& e) {
            // The message must name both the waybill and the element, so that the user can find
            // the record to correct.
            EXPECT_TRUE(e.message().contains(QStringLiteral("dokumentas „VZ-0020“: elementas „") +
                                             QLatin1String(c.element) + QStringLiteral("“")))
                << qPrintable(e.message());
        }
        EXPECT_TRUE(spoolFiles().isEmpty()) << qPrintable(spoolFiles().join(' '));
    }
}

// Goods leave on the waybill's day at the earliest: a dispatch date chosen before a waybill's
// own date gives way to it, one after it stands.
TEST_F(iVazWriterTest, AWaybillDatedAfterTheDispatchDateLeavesOnItsOwnDay)
{
    addWaybill(waybill("VZ-0012", "SIUNT", "PIRK", {"", "AUTO", "", ""}, 20240110));
    addLine("VZ-0012", 1, 1, 0, "vnt", "Spinta");
    addWaybill(waybill("VZ-0013", "SIUNT", "PIRK", {"", "AUTO", "", ""}, 20240120));
    addLine("VZ-0013", 1, 1, 0, "vnt", "Stalas");
    iVazRequest r = january();
    // The later of the two dates is used for each waybill: 15 January against the 10th stays the
    // 15th, against the 20th becomes the 20th. The time of 9:45 applies in both cases.
    r.DispatchDate = QDate(2024, 1, 15);
    r.DispatchTime = QTime(9, 45);
    const QDomDocument doc = ranFile(2, r);
    EXPECT_EQ(vxtest::elementTexts(doc, QStringLiteral("TimeOfDispatch")),
              (QStringList{"2024-01-15T09:45:00", "2024-01-20T09:45:00"}));
}

TEST_F(iVazWriterTest, WithoutAWaybillTheDescriptionAloneIsWritten)
{
    // Dated 1 March, outside the window, so the invoice file is not empty and yet nothing is
    // selected. The run answers 0 and still writes a file that passes the schema.
    addWaybill(waybill("VZ-0099", "SIUNT", "PIRK", {"", "AUTO", "", ""}, 20240301));
    addLine("VZ-0099", 1, 1, 0, "vnt", "Spinta");
    const QDomDocument doc = ranFile(0);
    EXPECT_TRUE(vxtest::hasElement(doc, QStringLiteral("FileDescription")));
    EXPECT_FALSE(vxtest::hasElement(doc, QStringLiteral("TransportDocuments")));
    EXPECT_EQ(doc.documentElement().namespaceURI(), QStringLiteral("http://www.vmi.lt/cms/imas/ivaz"));
}

TEST_F(iVazWriterTest, EachErrorOfAWaybillEndsTheRunWithNoFile)
{
    struct Case {
        const char* name;
        // In the order of waybill(): transporter, vehicle note, unload note, load note.
        std::array<const char*, 4> codes;
        const char* consignor;
        int code;
        const char* text;
    };
    // Two error codes are told apart: 1087 when a needed value is empty or cannot be split out,
    // 1052 when a code is given but has no record. The texts check which value or code the message
    // names.
    const Case cases[] = {
        {"no transporter nor consignor", {"", "AUTO", "", ""}, "", 1087, "<Prekių (paslaugų) vežėjas>"},
        {"transporter without a card", {"DINGO", "AUTO", "", ""}, "SIUNT", 1052, "Vežėjas DINGO nėra"},
        {"no vehicle note code", {"VEZ", "", "", ""}, "SIUNT", 1087, "<Važtaraščio VZ-0001 Papildoma informacija 2>"},
        {"vehicle note missing", {"VEZ", "NERA", "", ""}, "SIUNT", 1052, "Užrašų kodas NERA nėra"},
        {"vehicle line empty", {"VEZ", "TUSCIA", "", ""}, "SIUNT", 1087, "<Transporto priemonės valstybinis numeris>"},
        {"vehicle without a blank", {"VEZ", "VIENAS", "", ""}, "SIUNT", 1087,
         "<Važtaraščio VZ-0001 Transporto priemonės markė, modelis>"},
        {"unload note missing", {"VEZ", "AUTO", "NERA", ""}, "SIUNT", 1052, "Užrašų kodas NERA nėra"},
        {"unload line empty", {"VEZ", "AUTO", "TUSCIA", ""}, "SIUNT", 1087, "<Iškrovimo vietos adresas>"},
        {"load note missing", {"VEZ", "AUTO", "", "NERA"}, "SIUNT", 1052, "Užrašų kodas NERA nėra"},
        {"load line empty", {"VEZ", "AUTO", "", "TUSCIA"}, "SIUNT", 1087, "<Pakrovimo vietos adresas>"},
    };
    // A valid waybill before the faulty one: nothing of the run is written either.
    addWaybill(waybill("VZ-0000", "SIUNT", "PIRK", {"VEZ", "AUTO", "", ""}, 20240105));
    addLine("VZ-0000", 1, 1, 0, "vnt", "Spinta");
    // The line of VZ-0001 is added once and serves all the cases; only its header is inserted and
    // deleted in the loop.
    addLine("VZ-0001", 1, 1, 0, "vnt", "Spinta");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        addWaybill(waybill("VZ-0001", c.consignor, "PIRK", c.codes));
        try {
            runIVaz(ivazFiles(), january(), out(), {});
            ADD_FAILURE() << "written";
        } catch (const EVexadorException& e) {
            EXPECT_EQ(e.ErrorCode(), c.code);
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.text))) << qPrintable(e.message());
        }
        EXPECT_TRUE(spoolFiles().isEmpty()) << qPrintable(spoolFiles().join(' '));
        // Removes the faulty header so that the next case can insert VZ-0001 again and meets its
        // own error, not this one. The search has to find the record before DeleteRecord, which is
        // given no key.
        TVexaBtrieve& invc = file(dbINVC);
        TKeyBuff key{};
        std::memcpy(key, "VZ-0001", 7);
        int32_t ref = 0;
        invoice_header_record_type h{};
        invc.SearchRecord(keys::INVC::InvCode, key, ref, &h);
        ASSERT_TRUE(invc.IsamOK);
        invc.DeleteRecord();
        ASSERT_TRUE(invc.IsamOK);
    }
}

TEST_F(iVazWriterTest, AWaybillWithoutGoodsAndTheOwnCardAreRefused)
{
    addWaybill(waybill("VZ-0001", "SIUNT", "PIRK", {"VEZ", "AUTO", "", ""}));
    // Its only line has zero units and is left out, so the waybill ends up with no goods, which is
    // refused with 1087.
    addLine("VZ-0001", 1, 0, 0, "vnt", "Nulinis");
    try {
        runIVaz(ivazFiles(), january(), out(), {});
        ADD_FAILURE() << "written";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1087);
        EXPECT_TRUE(e.message().contains(QStringLiteral("<Važtaraščio VZ-0001 prekės>"))) << qPrintable(e.message());
    }
    EXPECT_TRUE(spoolFiles().isEmpty());

    // An own card whose code has no digits, then no own card at all.
    putOwnCompany("PIRK2");
    addParty({"PIRK2", "UAB Be kodo", "", "ABC"});
    try {
        // The own card is read when the writer is made, so both faults show in the constructor,
        // before any waybill is added.
        TiVazWriter w(ivazFiles(), QDate(2024, 2, 1), QTime(8, 0));
        ADD_FAILURE() << "made";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1087);
        EXPECT_TRUE(e.message().contains(QStringLiteral("Kliento PIRK2 įmonės kodas"))) << qPrintable(e.message());
    }
    // No card has this code, so the error is 1052, a missing record, and not the 1087 of a card
    // without a usable company code.
    putOwnCompany("NIEKAS");
    try {
        TiVazWriter w(ivazFiles(), QDate(2024, 2, 1), QTime(8, 0));
        ADD_FAILURE() << "made";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1052);
    }
}

TEST_F(iVazWriterTest, TheSchemaRefusesASpoiltWaybillNamingItsElement)
{
    addWaybill(waybill("VZ-0001", "SIUNT", "PIRK", {"VEZ", "AUTO", "", ""}));
    addLine("VZ-0001", 1, 1, 0, "vnt", "Spinta");
    TiVazWriter w(ivazFiles(), QDate(2024, 2, 1), QTime(8, 30));
    // The header is read from the raw bytes of the stored record. The pointer goes into a result
    // of records() that is not kept, so it may be used only within this statement.
    w.add(*reinterpret_cast<const invoice_header_record_type*>(records(dbINVC).at(0).constData()));
    w.write(out());
    EXPECT_EQ(vxtest::schemaErrors(out(), vx::iVazSchema), QString());
    // The first write succeeded; its file is removed so that the empty spool at the end proves the
    // second write left nothing.
    QFile::remove(out());
    // The schema allows ten characters of a vehicle's number.
    w.document().Waybills[0].VehicleId = QStringLiteral("ABCDEFGHIJK");
    try {
        w.write(out());
        ADD_FAILURE() << "written";
    } catch (const ETaxFileError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("(eilutė 1, elementas IdentityOfTransportUnits)")))
            << qPrintable(e.message());
    }
    EXPECT_TRUE(spoolFiles().isEmpty()) << qPrintable(spoolFiles().join(' '));
}

// A read failing anywhere in the run (own card, the scan, cards, notes, lines) leaves no file.
TEST_F(iVazWriterTest, AFailedReadAnywhereLeavesNoFile)
{
    // The two waybills take different paths: the first reads a transporter card and all three
    // notes, the second falls back to the consignor and looks for a buyer card that does not
    // exist.
    addWaybill(waybill("VZ-0001", "SIUNT", "PIRK", {"VEZ", "AUTO", "IKR", "PAKR"}));
    addLine("VZ-0001", 1, 1, 0, "vnt", "Spinta");
    addWaybill(waybill("VZ-0002", "SIUNT", "NERA", {"", "AUTO2", "", ""}));
    addLine("VZ-0002", 1, 2, 0, "vnt", "Stalas");
    const int failed = vxtest::faultLoop(
        {"read"},
        [&] {
            // The answer tells the loop whether the run completed. Only vx::Error counts as a
            // failed read; an exception of another type would escape from here.
            try {
                EXPECT_EQ(runIVaz(ivazFiles(), january(), out(), {}), 2);
                return true;
            } catch (const vx::Error&) {
                return false;
            }
        },
        [&] { EXPECT_TRUE(spoolFiles().isEmpty()) << qPrintable(spoolFiles().join(' ')); });
    // Makes sure that faults really struck, and more than a few of them; a loop in which nothing
    // failed would otherwise pass. The file checked next is the one a completed run left behind.
    EXPECT_GT(failed, 5);
    EXPECT_EQ(vxtest::schemaErrors(out(), vx::iVazSchema), QString());
}

// The write tells its progress before each waybill, the check's after the write, up to the
// whole; a stop the progress raises in the check leaves the older file.
TEST_F(iVazWriterTest, TheWriteAndItsCheckShowTheirProgressAndStop)
{
    for (const char* n : {"VZ-0001", "VZ-0002", "VZ-0003", "VZ-0004"}) {
        addWaybill(waybill(n, "SIUNT", "PIRK", {"VEZ", "AUTO", "", ""}));
        addLine(n, 1, 1, 0, "vnt", "Spinta");
    }
    TiVazWriter w(ivazFiles(), QDate(2024, 2, 1), QTime(8, 30));
    for (const QByteArray& r : records(dbINVC))
        w.add(*reinterpret_cast<const invoice_header_record_type*>(r.constData()));
    ASSERT_EQ(w.count(), 4);
    // Progress runs to 1000, of which the write has the first 900 and the check the rest. With
    // four waybills the report before waybill k, counted from 0, is 900 * k / 4: 0, 225, 450, 675.
    std::vector<qint64> reports;
    w.write(out(), {}, [&](qint64 aDone, qint64 aTotal) {
        EXPECT_EQ(aTotal, 1000);
        reports.push_back(aDone);
    });
    // An ASSERT, because the lines below take the first four reports and index the fifth, which
    // must exist.
    ASSERT_GE(reports.size(), 6u);
    EXPECT_EQ(std::vector<qint64>(reports.begin(), reports.begin() + 4), (std::vector<qint64>{0, 225, 450, 675}));
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    EXPECT_GE(reports[4], 900);
    EXPECT_EQ(reports.back(), 1000);

    // A type of its own, unrelated to the program's errors, so the test also shows that write()
    // lets a foreign exception through unchanged.
    struct Stop {};
    EXPECT_THROW(w.write(out(), {},
                         [](qint64 aDone, qint64) {
                             // Reports below 900 belong to the write, so the throw comes once the
                             // waybills are written and the new file has not yet replaced the old
                             // one.
                             if (aDone >= 900)
                                 throw Stop{};
                         }),
                 Stop);
    // Exactly one file is left, the one from the first write, with no temporary file beside it.
    EXPECT_EQ(spoolFiles(), QStringList{QFileInfo(out()).fileName()});
    EXPECT_EQ(vxtest::schemaErrors(out(), vx::iVazSchema), QString());
}

}  // namespace
