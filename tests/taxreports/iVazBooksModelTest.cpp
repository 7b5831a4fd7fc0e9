// The i.VAZ run over random waybills, read from outside: each seed lays out waybills of every
// kind and status around the window, with and without a transporter, vehicle notes whose
// number fills the schema's ten characters (or passes it), drivers and addresses of the
// notes' and the cards' full lengths, Lithuanian letters and XML's own characters in every
// text, numbers without digits, quantities at a thousandth and at the record's limit, lines
// that do not count. The real run writes the file; it is checked with xmllint, then a model
// script beside this test reads it against the waybills. A refused run must leave no file and
// name what the model refuses.
#include "taxreports/iVazWriter.h"

#include "data/DUtils.h"
#include "data/Msg_Dat.h"
#include "shell/Run.h"
#include "taxreports/TaxFileModelCases.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <cstring>

#ifndef VX_IVAZ_WAYBILLS_MODEL
#error "VX_IVAZ_WAYBILLS_MODEL names the model script"
#endif

// Named: the test programs are built as unity files.
namespace ivazbooks {
namespace {

// Both ends of the window go into the request, and addWaybills also uses them as waybill dates.
// With the day before and the day after among its dates, every edge can be hit, so a change here
// has to be carried into kDates and into the 240131 of the output name.
constexpr int32_t kFrom = 20240101, kTo = 20240131;

// Code, Vat and Register are stored with setRaw, the remaining texts through QString::fromUtf8 and
// setText. Keep the first three plain ASCII, so that the record's bytes and the model's JSON mean
// the same characters.
struct Card {
    const char* Code;
    const char* Name;
    const char* Vat;
    const char* Register;
    std::array<const char*, 3> Address;
    const char* Contact;
};

// The model is given these literals themselves, not what the record kept of them. A text that its
// field could not hold whole would therefore make the two sides disagree without any error in the
// writer.
const Card kCards[] = {
    {"SIUNT", "UAB „Siuntėjas & Ko“", "LT200000002", "300000002", {"Gedimino pr. 1", "Vilnius", ""}, "Petras <8 600>"},
    {"PIRK", "Pirkėjas \"Ąžuolas\" <UAB>", "", "LT-300 003", {"Laisvės al. 5", "", "Kaunas"}, ""},
    {"VEZ", "UAB Vežėjas", "LV40000000001", "", {"", "", ""}, ""},
    // Every text as long as the card holds.
    {"ILGAS", "Ilgas vardas su ĄČĘĖĮŠŲŪŽ ąčęėįšųūž ir <&>'\" ženklai.", "LT999999999999", "123456789012",
     {"Ąžuolų g. 1234567890123456789012345678 &", "Čiurlionio <g.> 123456789012345678901234", "Šiauliai 'LT' 12345678901234567890123456"},
     "Jonas Ąžuolaitis <&> 123456789"},
};
// No entry in kCards or kNotes has this code, so it stands for a missing card or a missing note
// wherever it is drawn: as party, carrier, vehicle or place.
constexpr const char* kNoCard = "NERA";

struct Note {
    const char* Code;
    std::array<const char*, 3> Lines;
};

// The first word of a vehicle note is its number. AUTO10 starts with ABCDEFGHIJ, exactly ten
// characters, and AUTO11 with one more, so the pair sits on both sides of the limit. IKR and PAKR
// are drawn as places instead.
const Note kNotes[] = {
    {"AUTO", {"ABC123 Volvo FH16", "Jonas", "Jonaitis"}},
    {"AUTO2", {"ĄČĘ-12 Mercedes-Benz <Actros> & \"Co\"", "Ona", ""}},
    {"AUTO10",
     {"ABCDEFGHIJ Scania R <&> ąčęėįšųūž ĄČĘĖĮŠŲŪŽ 123456789012345678901",
      "Vardenis Ąžuolas <&> '1' 1234567890123456789012345678901234567890",
      "Pavardenis Čiurlionis \"2\" 123456789012345678901234567890123456789"}},
    {"IKR", {"Sandėlio g. 7, Klaipėda", "", ""}},
    {"PAKR", {"Pramonės g. 3 <B&C> \"Šilas\", LT-12345 Vilnius, 123456789012345678", "", ""}},
    // Each of these ends the run.
    {"AUTO11", {"ABCDEFGHIJK MAN", "", ""}},
    {"VIENAS", {"ABC123", "", ""}},
    {"TUSCIA", {"", "", ""}},
};

// All choices of a seed come from one object, one after the other. Adding, dropping or moving a
// draw shifts those that follow it, so a known seed then gives different books.
class Waybills : public vxtest::SeededChoices {
public:
    using SeededChoices::SeededChoices;
    // A rare fault among the usual choices.
    template <std::size_t N, std::size_t M>
    const char* code(const char* const (&aUsual)[N], const char* const (&aFaulty)[M], double aFaults = 0.03)
    {
        // The fault is drawn first, then the code from the list it selects. With the default of
        // 0.03 about three codes in a hundred are faulty, which leaves enough runs that succeed to
        // compare whole files.
        return chance(aFaults) ? oneOf(aFaulty) : oneOf(aUsual);
    }
};

class iVazBooksModel : public vxtest::TaxFileModelCompany {
protected:
    // Fills the files and the model's copy side by side. The cards and notes are the same for all
    // seeds, so they are inserted once here and runSeed clears just the waybills.
    iVazBooksModel()
    {
        // MES goes to the model's parties alone; this constructor inserts no customer record for
        // it, unlike the cards below.
        parties_.append(QJsonObject{{"code", "MES"},
                                    {"name", "UAB Mes"},
                                    {"vat", "LT100000001"},
                                    {"register", "123456789"},
                                    {"address", QJsonArray{"", "", ""}},
                                    {"contact", ""}});
        for (const Card& c : kCards) {
            customer_record_type r{};
            r.Code.setRaw(c.Code);
            r.Name.setText(QString::fromUtf8(c.Name));
            r.newVATRegisterCode.setRaw(c.Vat);
            r._Register.setRaw(c.Register);
            QJsonArray lines;
            for (std::size_t i = 0; i < 3; ++i) {
                r.Location.Address[i].setText(QString::fromUtf8(c.Address[i]));
                lines.append(QString::fromUtf8(c.Address[i]));
            }
            r.Contact.setText(QString::fromUtf8(c.Contact));
            insert(dbCUST, r);
            parties_.append(QJsonObject{{"code", c.Code},
                                        {"name", QString::fromUtf8(c.Name)},
                                        {"vat", c.Vat},
                                        {"register", c.Register},
                                        {"address", lines},
                                        {"contact", QString::fromUtf8(c.Contact)}});
        }
        // The three description lines are copied one to one, empty ones too, so the model sees
        // each line at the index where the record has it.
        for (const Note& n : kNotes) {
            message_record_type m{};
            m.Code.setRaw(n.Code);
            m.Warning = 'N';
            QJsonArray lines;
            for (std::size_t i = 0; i < 3; ++i) {
                m.Description[i].setText(QString::fromUtf8(n.Lines[i]));
                lines.append(QString::fromUtf8(n.Lines[i]));
            }
            insert(dbMSG, m);
            notes_.append(QJsonObject{{"code", n.Code}, {"lines", lines}});
        }
    }

    // JSON has no character type, and a bare char would be promoted to int and land there as a
    // number. The one-letter string keeps statuses and kinds readable for the script.
    static QString letter(char aChar) { return QString(QLatin1Char(aChar)); }

    // Inserts each waybill with its lines and returns the same waybills as JSON. Nothing is
    // filtered here: those outside the window or of an unwanted kind are returned as well, since
    // leaving them out is what the model has to work out by itself.
    QJsonArray addWaybills(Waybills& aWaybills, unsigned aSeed)
    {
        static const int32_t kDates[] = {20231231, kFrom, 20240115, 20240120, kTo, 20240201};
        // An entry listed twice is drawn twice as often. ILGAS, the card with the longest texts,
        // has two of the six places here, and the lists below are weighted the same way.
        static const char* const kParties[] = {"SIUNT", "PIRK", "VEZ", "ILGAS", "ILGAS", kNoCard};
        static const char* const kConsignors[] = {"SIUNT", "PIRK", "ILGAS", "ILGAS", "SIUNT", "PIRK", "VEZ", "VEZ", "PIRK", kNoCard};
        static const char* const kCarriers[] = {"", "", "VEZ", "SIUNT", "ILGAS"};
        static const char* const kVehicles[] = {"AUTO", "AUTO2", "AUTO10"};
        static const char* const kPlaces[] = {"", "", "IKR", "PAKR"};
        static const char* const kBadVehicles[] = {"", "AUTO11", "VIENAS", "TUSCIA", kNoCard};
        static const char* const kBadPlaces[] = {"TUSCIA", kNoCard};
        static const char* const kBadCarriers[] = {kNoCard};
        static const char* const kMeasures[] = {"kg", "vnt.", "t", "pakuotė(-ės)"};
        static const char* const kNames[] = {"Obuoliai", "Dėžės <A&B> \"Ūla\"",
                                             "Prekė su ąčęėįšųūž ĄČĘĖĮŠŲŪŽ <&>'\" ir 123456789012345"};
        // Whole, tenths, a thousandth, a fourth decimal rounded, the record's largest; none.
        static const std::pair<int32_t, uint8_t> kUnits[] = {{1, 0},    {25, 1},         {1125, 3},
                                                             {11255, 4}, {2147483647, 0}, {2147483647, 3},
                                                             {999, 2},  {0, 0},          {-2, 0}};
        QJsonArray out;
        const int count = 2 + aWaybills.pick(5);
        for (int i = 0; i < count; ++i) {
            invoice_header_record_type h{};
            // Three shapes of number: one without digits, one padded to twenty characters, one
            // plain. For seed 12 and i = 3 the padded one is VZ12-3 followed by fourteen sevens.
            // Since i is part of every shape, numbers stay unique within a run, which the lines
            // need to find their header.
            const QString number = aWaybills.chance(0.15)   ? QStringLiteral("VZ-BE-NUMERIO-%1").arg(QChar(u'A' + i))
                                   : aWaybills.chance(0.15) ? QStringLiteral("VZ%1-%2").arg(aSeed).arg(i).leftJustified(20, u'7')
                                                            : QStringLiteral("VZ-%1-%2").arg(aSeed).arg(i);
            h.InvCode.setText(number);
            const char* consignor = aWaybills.chance(0.03) ? "" : aWaybills.oneOf(kConsignors);
            h.Customer.Code.setRaw(consignor);
            h.Payee.Code.setRaw(aWaybills.oneOf(kParties));
            h.Date = aWaybills.oneOf(kDates);
            h.Status = aWaybills.letterOf("PIGAkUNeX");
            h.Mode = aWaybills.chance(0.1) ? 'n' : 'I';
            h.InvType = aWaybills.letterOf("VVVVPnK");
            // Carrier, vehicle and the two places, in the order of their slots in AddCodes. A
            // braced list is evaluated from left to right, so the draws keep their order with
            // every compiler; as arguments of an ordinary call they would not.
            const std::array<const char*, 4> codes = {aWaybills.code(kCarriers, kBadCarriers),
                                                      aWaybills.code(kVehicles, kBadVehicles, 0.08),
                                                      aWaybills.code(kPlaces, kBadPlaces),
                                                      aWaybills.code(kPlaces, kBadPlaces)};
            QJsonArray codeTexts;
            for (std::size_t k = 0; k < 4; ++k) {
                // Each slot is ten bytes, so the vehicle starts at 10 and the last place at 30.
                // The header was value-initialised, which leaves zeros behind a shorter code; a
                // code longer than ten would run into the next slot.
                std::memcpy(h.AddCodes + 10 * k, codes[k], std::strlen(codes[k]));
                codeTexts.append(codes[k]);
            }
            insert(dbINVC, h);
            QJsonArray lines;
            const int lineCount = aWaybills.chance(0.05) ? 0 : 1 + aWaybills.pick(4);
            for (int n = 0; n < lineCount; ++n) {
                // The quantity is the units shifted by the decimals: 1125 with 3 is 1.125, and
                // 2147483647 with 3 is 2147483.647.
                const auto [units, decimal] = aWaybills.oneOf(kUnits);
                invoice_detail_record_type l{};
                l.InvCode = h.InvCode;
                l.LineNo = uint16_t(n + 1);
                l.Item.ProdCode.setRaw("PREKE");
                l.Item.Units = units;
                l.Item.Decimal = decimal;
                // Now and then a line without a unit or a name, which refuses the file.
                l.Item.Measure.setText(QString::fromUtf8(aWaybills.chance(0.02) ? "" : aWaybills.oneOf(kMeasures)));
                l.Item.Name.setText(QString::fromUtf8(aWaybills.chance(0.02) ? "" : aWaybills.oneOf(kNames)));
                insert(dbINLN, l);
                // Measure and name are read back from the record, so the model compares with what
                // was really stored.
                lines.append(QJsonObject{{"units", units},
                                         {"decimal", decimal},
                                         {"measure", l.Item.Measure.text()},
                                         {"name", l.Item.Name.text()}});
            }
            out.append(QJsonObject{{"number", number},
                                   {"date", int(h.Date)},
                                   {"status", letter(h.Status)},
                                   {"mode", letter(h.Mode)},
                                   {"kind", letter(h.InvType)},
                                   {"consignor", QLatin1String(consignor)},
                                   {"buyer", h.Payee.Code.text()},
                                   {"codes", codeTexts},
                                   {"lines", lines}});
        }
        return out;
    }

    // Empties the waybill files first, because all seeds share one fixture and leftovers of the
    // seed before would reach the writer but not the model. Then it draws the books and the
    // request, runs the writer and returns everything the script needs to judge the result.
    QJsonObject runSeed(unsigned aSeed)
    {
        for (db_type db : {dbINVC, dbINLN})
            clearFile(db);
        Waybills waybills(aSeed);
        const QJsonArray written = addWaybills(waybills, aSeed);
        iVazRequest r;
        r.From = kFrom;
        r.To = kTo;
        // Twenty and ten Z's sort after every number and code used here, so the upper ends of the
        // ranges exclude nothing and the dates, kinds and statuses decide.
        r.ToInvoice = QString(20, QLatin1Char('Z'));
        r.ToCustomer = QString(10, QLatin1Char('Z'));
        r.InvcTax = waybills.chance(0.4);
        r.InvcWaybill = !waybills.chance(0.1);
        r.InvcNoTax = waybills.chance(0.4);
        QJsonArray status;
        // The reference writes each flag into the request while the same value goes to the JSON,
        // so the script finds a status at the index the writer uses.
        for (bool& b : r.InvcStatus) {
            b = waybills.chance(0.75);
            status.append(b);
        }
        // After the window's waybills, or in its middle, before some of them.
        r.DispatchDate = waybills.chance(0.5) ? QDate(2024, 2, 1) : QDate(2024, 1, 15);
        r.DispatchTime = QTime(waybills.pick(24), waybills.pick(60));
        // The name the dialog would form from the identifier 2401310123; the writer is called
        // directly here, so the test has to supply it.
        const QString path = install.spool() + QStringLiteral("/iVAZ_240131_123.XML");
        const QJsonObject outcome = vxtest::fileOutcome(
            [&] { runIVaz({&file(dbINVC), &file(dbINLN), &file(dbCUST), &file(dbMSG)}, r, path, vx::RunHooks{}); },
            path, QStringLiteral("ivaz_1_3_3.xsd"), kept(aSeed));
        return QJsonObject{{"seed", int(aSeed)},
                           {"books", vxtest::taxFileBooks(
                                         QJsonObject{{"parties", parties_}, {"notes", notes_}, {"waybills", written}})},
                           {"request",
                            QJsonObject{{"from", kFrom},
                                        {"to", kTo},
                                        {"tax", r.InvcTax},
                                        {"waybill", r.InvcWaybill},
                                        {"noTax", r.InvcNoTax},
                                        {"status", status},
                                        {"dispatchDate", DateTime2IntDate(r.DispatchDate)},
                                        {"dispatchTime", r.DispatchTime.toString(QStringLiteral("HH:mm"))}}},
                           {"outcome", outcome}};
    }

    // The model's side of the customer and message files, filled once in the constructor and
    // repeated in the books of every seed.
    QJsonArray parties_, notes_;
};

}  // namespace

// Each seed's result carries its books, its request and its outcome together, so the script can
// work out the expected file, or the refusal, without access to the data files.
TEST_F(iVazBooksModel, RandomWaybillsAgreeWithTheModel)
{
    expectModelAgrees([&](unsigned aSeed) { return runSeed(aSeed); }, QStringLiteral(VX_IVAZ_WAYBILLS_MODEL));
}

}  // namespace ivazbooks
