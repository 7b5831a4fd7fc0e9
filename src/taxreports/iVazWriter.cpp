/*
 * Builds the i.VAZ XML of a run in two stages: waybills are first computed into one in-memory
 * document, then that document is streamed out. runIVaz walks the invoices by date, lets
 * iVazFilter choose, and passes each chosen header to TiVazWriter::add, which resolves parties,
 * vehicle, addresses and goods from the customer, note and line files. An error in add therefore
 * ends the run before output starts. writeTo reads only the computed document, so write and bytes
 * give the same XML; write adds the schema check and progress.
 */
#include "taxreports/iVazWriter.h"

#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/FixedPoint.h"
#include "data/Inv_Dat.h"
#include "data/Msg_Dat.h"
#include "data/MyErrors.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "ledger/CardRecords.h"
#include "sales/Inv_Low.h"
#include "shell/BesideRun.h"
#include "shell/Run.h"
#include "taxreports/TaxFileCheck.h"
#include "taxreports/TaxFileHeader.h"
#include "taxreports/TaxFileSettings.h"
#include "taxreports/iSafRun.h"
#include "taxreports/iSafValues.h"

#include <QBuffer>
#include <QXmlStreamWriter>

#include <cmath>
#include <cstring>

namespace {

// Takes the place of a party's missing registration number, name or address, so those elements are
// not written empty. A missing contact is left out instead.
const QString kIvazNoValue = QStringLiteral("ND");
const QString kIvazNoteCode = QStringLiteral("Užrašų kodas");

// A line's quantity to the thousandth the schema takes, halves away from zero, worked on the
// stored integer: two decimals at least, the third only when it is not zero, none for a whole
// quantity.
QString ivazQuantity(uint8_t aDecimals, int32_t aUnits)
{
    // Widened to 64 bits so that neither the scaling by up to 1000 nor the sign change can
    // overflow a 32-bit quantity.
    int64_t units = aUnits;
    uint8_t decimals = aDecimals;
    // Each round drops one decimal. 12345 with 4 decimals becomes (12345 + 5) / 10 = 1235, written
    // as 1.235. The 5 takes the sign of the number because integer division cuts toward zero.
    for (; decimals > 3; --decimals)
        units = (units + (units < 0 ? -5 : 5)) / 10;
    // Fewer than three decimals are scaled up, so units counts thousandths from here on: 25 with 1
    // decimal becomes 2500.
    for (; decimals < 3; ++decimals)
        units *= 10;
    const bool negative = units < 0;
    const uint64_t magnitude = negative ? 0 - uint64_t(units) : uint64_t(units);
    QString text = QString::number(magnitude / 1000);
    // The part is padded to three digits, so 2005 gives 2.005 and not 2.5. One trailing zero at
    // most is cut: 2500 gives 2.500, then 2.50.
    if (const uint64_t part = magnitude % 1000; part != 0) {
        text += QLatin1Char('.') + QStringLiteral("%1").arg(part, 3, 10, QLatin1Char('0'));
        if (text.endsWith(QLatin1Char('0')))
            text.chop(1);
    }
    return negative ? QLatin1Char('-') + text : text;
}

// Additional code k (1 to 4) of the invoice; empty when all its bytes are zero.
code_type ivazAddCode(const invoice_header_record_type& aInvoice, int k)
{
    // The codes lie one after another in AddCodes, so k = 3 starts two code lengths in. k is not
    // checked; a value outside 1 to 4 would read beside the codes.
    code_type c{};
    std::memcpy(c.Chars, aInvoice.AddCodes + (k - 1) * sizeof c.Chars, sizeof c.Chars);
    return c;
}

// Compares bytes, not text: a code made of blanks counts as set and is looked up.
bool ivazCodeEmpty(const code_type& aCode)
{
    for (char ch : aCode.Chars)
        if (ch != '\0')
            return false;
    return true;
}

// Only the separators change; the order of the date's parts is the one IntDate2DotStr gives.
QString ivazDate(int32_t aDate) { return IntDate2DotStr(aDate).replace(QLatin1Char('.'), QLatin1Char('-')); }

QString orNoValue(const QString& aText) { return aText.isEmpty() ? kIvazNoValue : aText; }

bool readIvazCard(TVexaBtrieve& aCustomers, const code_type& aCode, customer_record_type& aCard)
{
    // Cleared before the lookup, because add reuses one card for all three parties: a failed
    // lookup must not leave the previous party's data in it.
    aCard = customer_record_type{};
    if (ivazCodeEmpty(aCode) || !vx::findByCode(aCustomers, keys::CUST::Code, aCode.raw()))
        return false;
    std::memcpy(&aCard, aCustomers.Data(), sizeof aCard);
    return true;
}

// Joins the address lines with blanks and trims the result, so a card whose lines are all empty
// yields the no-value mark, just like a card that was not found.
QString cardAddress(const customer_record_type& aCard, bool aFound)
{
    if (!aFound)
        return kIvazNoValue;
    QString address;
    for (const auto& line : aCard.Location.Address)
        address += line.text() + QLatin1Char(' ');
    return orNoValue(address.trimmed());
}

// aCard is read only when aFound is true. Contact stays empty rather than taking the no-value
// mark, since writeIvazParty leaves the element out by that emptiness.
iVazParty ivazParty(const customer_record_type& aCard, bool aFound)
{
    iVazParty p;
    p.RegistrationNumber = aFound ? orNoValue(PartnerRegistrationNumber(aCard, true)) : kIvazNoValue;
    p.Name = aFound ? orNoValue(aCard.Name.text()) : kIvazNoValue;
    p.Address = cardAddress(aCard, aFound);
    p.Contact = aFound ? aCard.Contact.text() : QString();
    return p;
}

// The note of a code; raises 1052 when there is none.
message_record_type readIvazNote(TVexaBtrieve& aNotes, const code_type& aCode)
{
    if (!vx::findByCode(aNotes, keys::MSG::Code, aCode.raw()))
        throw EVexadorException(1052, kIvazNoteCode, Code2String(aCode));
    message_record_type note{};
    std::memcpy(&note, aNotes.Data(), sizeof note);
    return note;
}

// A note's first line as an address: the note's code when set, else the card's address.
QString noteAddress(TVexaBtrieve& aNotes, const code_type& aCode, const QString& aCardAddress, const QString& aWhat)
{
    // Only an unset code falls back to the card, whose address may itself be the no-value mark. A
    // code that is set must lead to a note with a first line, or the waybill is refused.
    if (ivazCodeEmpty(aCode))
        return aCardAddress;
    const QString line = readIvazNote(aNotes, aCode).Description[0].text();
    if (line.isEmpty())
        throw EVexadorException(1087, aWhat);
    return line;
}

// Writes only the inside of a party; the caller opens and closes the element around it. That lets
// the transporter add its vehicle and drivers after these values. The address element's name is a
// parameter because the transporter's differs.
void writeIvazParty(QXmlStreamWriter& w, const iVazParty& aParty, const QString& aAddressName)
{
    w.writeTextElement(QStringLiteral("RegistrationNumber"), aParty.RegistrationNumber);
    w.writeTextElement(QStringLiteral("Name"), aParty.Name);
    w.writeStartElement(aAddressName);
    w.writeTextElement(QStringLiteral("FullAddress"), aParty.Address);
    w.writeEndElement();
    if (!aParty.Contact.isEmpty())
        w.writeTextElement(QStringLiteral("ContactInformation"), aParty.Contact);
}

void writeIvazAddress(QXmlStreamWriter& w, const QString& aOuter, const QString& aInner, const QString& aAddress)
{
    w.writeStartElement(aOuter);
    w.writeStartElement(aInner);
    w.writeTextElement(QStringLiteral("FullAddress"), aAddress);
    w.writeEndElement();
    w.writeEndElement();
}

}  // namespace

// Compares with the plain digits 0 to 9, so digits of other scripts are dropped too. Leading zeros
// stay: "VAZ-0012/3" gives "00123".
QString DigitsOnly(const QString& aText)
{
    QString digits;
    for (QChar c : aText)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    return digits.isEmpty() ? QStringLiteral("0") : digits;
}

// The number and buyer ranges are handed to the i.SAF bounds, so both exports compare them alike.
// The date window is not passed on; SelectWaybill tests it itself.
iVazFilter::iVazFilter(const iVazRequest& aRequest) : request_(aRequest)
{
    iSafRequest ranges;
    ranges.FrInvoice = aRequest.FrInvoice;
    ranges.ToInvoice = aRequest.ToInvoice;
    ranges.FrCustomer = aRequest.FrCustomer;
    ranges.ToCustomer = aRequest.ToCustomer;
    bounds_ = std::make_unique<iSafBounds>(ranges);
}

// Defined here because the header only declares iSafBounds, and unique_ptr needs the complete type
// to delete it.
iVazFilter::~iVazFilter() = default;

bool iVazFilter::SelectWaybill(TVexaBtrieve& aInvoices, const invoice_header_record_type& h) const
{
    const iVazRequest& r = request_;
    if (h.Mode == 'n')
        return false;
    // Both ends of the window are included.
    if (h.Date > r.To || h.Date < r.From)
        return false;
    if (!bounds_->salesIn(aInvoices, h))
        return false;
    // An invoice type not listed here is never a waybill, whatever boxes are ticked.
    switch (h.InvType) {
    case 'P': if (!r.InvcTax) return false; break;
    case 'V': if (!r.InvcWaybill) return false; break;
    case 'n': if (!r.InvcNoTax) return false; break;
    default: return false;
    }
    // The letters stand in the order of iVazStatusBox and InvcStatus, so the three must change
    // together. Status 'G' is at index 2, the ivsReturned box, which is ticked by default.
    static const char kStatuses[] = "PIGAkUNe";
    for (size_t i = 0; i < r.InvcStatus.size(); ++i)
        if (kStatuses[i] == h.Status)
            return r.InvcStatus[i];
    // A status without a box is taken, unlike an unlisted type, which is refused.
    return true;
}

// The file description is computed once here, so an error about the own company comes before any
// invoice is read. aFiles.Customers must be set.
TiVazWriter::TiVazWriter(const iVazFiles& aFiles, const QDate& aDispatchDate, const QTime& aDispatchTime)
    : files_(aFiles)
{
    doc_.FileDateCreated = TaxFileDateCreated();
    doc_.SoftwareCompanyName = TaxFileSoftwareCompanyName();
    doc_.SoftwareVersion = TaxFileSoftwareVersion();
    doc_.CreatorRegistrationNumber = OwnTaxRegistrationNumber(*files_.Customers);
    doc_.DispatchDate = DateTime2IntDate(aDispatchDate);
    // Seconds are cut, not rounded: 09:05:47 becomes 09:05:00. The time must be valid, as an
    // invalid QTime formats to an empty text.
    doc_.DispatchTime = aDispatchTime.toString(QStringLiteral("HH:mm")) + QStringLiteral(":00");
}

QString iVazDocument::timeOfDispatch(const iVazWaybill& aWaybill) const
{
    // With 10 March chosen, a waybill of 12 March leaves on 12 March and one of 8 March on 10
    // March. The time of day is the chosen one in both cases.
    return ivazDate(std::max(DispatchDate, aWaybill.Date)) + QLatin1Char('T') + DispatchTime;
}

// Fills a local waybill and appends it only at the end, so an exception on the way leaves the
// document without a half-filled entry.
void TiVazWriter::add(const invoice_header_record_type& h)
{
    TVexaBtrieve& cust = *files_.Customers;
    iVazWaybill b;
    b.Number = h.InvCode.text();
    b.LocalNumber = DigitsOnly(b.Number);
    b.Date = h.Date;

    customer_record_type card{};
    // A consignor or consignee without a card raises nothing here; its values become the no-value
    // mark.
    const bool consignorFound = readIvazCard(cust, h.Customer.Code, card);
    b.Consignor = ivazParty(card, consignorFound);
    // The place of issue is the consignor's card address, even when a note gives another load
    // address.
    b.Place = b.Consignor.Address;
    const bool consigneeFound = readIvazCard(cust, h.Payee.Code, card);
    b.Consignee = ivazParty(card, consigneeFound);

    // The consignor carries the goods itself when no transporter is named.
    code_type transporter = ivazAddCode(h, 1);
    if (ivazCodeEmpty(transporter))
        transporter = h.Customer.Code;
    if (ivazCodeEmpty(transporter))
        throw EVexadorException(1087, QStringLiteral("Prekių (paslaugų) vežėjas"));
    // The transporter must have a card, unlike the other two parties. When the consignor stands in
    // as transporter, its missing card therefore does end the run.
    if (!readIvazCard(cust, transporter, card))
        throw EVexadorException(1052, QStringLiteral("Vežėjas"), Code2String(transporter));
    b.Transporter = ivazParty(card, true);

    const code_type vehicleCode = ivazAddCode(h, 2);
    if (ivazCodeEmpty(vehicleCode))
        throw EVexadorException(1087, QStringLiteral("Važtaraščio ") + b.Number + QStringLiteral(" Papildoma informacija 2"));
    const message_record_type vehicle = readIvazNote(*files_.Notes, vehicleCode);
    const QString line = vehicle.Description[0].text();
    if (line.isEmpty())
        throw EVexadorException(1087, QStringLiteral("Transporto priemonės valstybinis numeris"));
    // Split at the first blank: "ABC123 Volvo FH" gives the number "ABC123" and the model "Volvo
    // FH". A line without a blank has no model and is refused below.
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    b.VehicleId = blank < 0 ? line : line.left(blank);
    b.VehicleModel = blank < 0 ? QString() : line.mid(blank + 1);
    if (b.VehicleModel.isEmpty())
        throw EVexadorException(1087, QStringLiteral("Važtaraščio ") + b.Number
                                          + QStringLiteral(" Transporto priemonės markė, modelis"));
    // The driver is taken only when the note's second and third lines are both filled. With one
    // alone both fields stay empty, and writeTo then leaves out Drivers.
    if (!vehicle.Description[1].text().isEmpty() && !vehicle.Description[2].text().isEmpty()) {
        b.DriverName = vehicle.Description[1].text();
        b.DriverSurname = vehicle.Description[2].text();
    }

    // Code 4 belongs to loading and code 3 to unloading; each falls back to the address of its own
    // party.
    b.LoadAddress = noteAddress(*files_.Notes, ivazAddCode(h, 4), b.Consignor.Address,
                                QStringLiteral("Pakrovimo vietos adresas"));
    b.UnloadAddress = noteAddress(*files_.Notes, ivazAddCode(h, 3), b.Consignee.Address,
                                  QStringLiteral("Iškrovimo vietos adresas"));

    vx::forEachInvoiceLine(*files_.InvoiceLines, h.InvCode, [&](const invoice_detail_record_type& aLine) {
        // Lines with a zero or negative quantity are skipped.
        if (aLine.Item.Units > 0) {
            iVazProduct p;
            p.LineNumber = int(b.Products.size()) + 1;
            p.Quantity = ivazQuantity(aLine.Item.Decimal, aLine.Item.Units);
            p.Unit = aLine.Item.Measure.text();
            p.Description = aLine.Item.Name.text();
            b.Products.push_back(std::move(p));
        }
        return true;
    });
    // The schema takes no waybill without goods.
    if (b.Products.empty())
        throw EVexadorException(1087, QStringLiteral("Važtaraščio ") + b.Number + QStringLiteral(" prekės"));
    doc_.Waybills.push_back(std::move(b));
}

void TiVazWriter::writeTo(QIODevice& aOut, const vx::TaxCheckProgress& aWritten) const
{
    QXmlStreamWriter w(&aOut);
    // No line breaks or indents are put between the elements.
    w.setAutoFormatting(false);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("iVAZFile"));
    // Called right after the root's start, so the declaration lands on iVAZFile and the unprefixed
    // elements inside belong to that namespace.
    w.writeDefaultNamespace(iVazNamespace());

    w.writeStartElement(QStringLiteral("FileDescription"));
    w.writeTextElement(QStringLiteral("FileVersion"), QStringLiteral("iVAZ1.3.3"));
    w.writeTextElement(QStringLiteral("FileDateCreated"), doc_.FileDateCreated);
    w.writeTextElement(QStringLiteral("SoftwareCompanyName"), doc_.SoftwareCompanyName);
    w.writeTextElement(QStringLiteral("SoftwareName"), QStringLiteral("Vexador"));
    w.writeTextElement(QStringLiteral("SoftwareVersion"), doc_.SoftwareVersion);
    w.writeTextElement(QStringLiteral("CreatorRegistrationNumber"), doc_.CreatorRegistrationNumber);
    w.writeEndElement();

    // Without waybills the container element is left out and the file holds only its description.
    if (!doc_.Waybills.empty()) {
        w.writeStartElement(QStringLiteral("TransportDocuments"));
        qint64 written = 0;
        for (const iVazWaybill& b : doc_.Waybills) {
            // Reported before each waybill, so three waybills give 0, 1 and 2 of 3. An exception
            // from the callback leaves the writing at once. bytes passes no callback, hence the
            // test.
            if (aWritten)
                aWritten(written++, qint64(doc_.Waybills.size()));
            w.writeStartElement(QStringLiteral("TransportDocument"));
            w.writeStartElement(QStringLiteral("TransportDocumentUID"));
            // The number goes out here as the invoice has it; the next number element carries only
            // its digits.
            w.writeTextElement(QStringLiteral("LocalTransportDocumentUID"), b.Number);
            w.writeEndElement();
            w.writeTextElement(QStringLiteral("LocalTransportDocumentNumber"), b.LocalNumber);
            w.writeTextElement(QStringLiteral("LocalTransportDocumentDate"), ivazDate(b.Date));
            w.writeStartElement(QStringLiteral("PlaceOfIssueTransportDocument"));
            w.writeTextElement(QStringLiteral("FullAddress"), b.Place);
            w.writeEndElement();
            w.writeTextElement(QStringLiteral("TimeOfDispatch"), doc_.timeOfDispatch(b));
            w.writeStartElement(QStringLiteral("Consignor"));
            writeIvazParty(w, b.Consignor, QStringLiteral("Address"));
            w.writeEndElement();
            w.writeStartElement(QStringLiteral("Consignee"));
            writeIvazParty(w, b.Consignee, QStringLiteral("Address"));
            w.writeEndElement();
            // Stays open past the party's values, because the vehicle and the drivers belong
            // inside it.
            w.writeStartElement(QStringLiteral("Transporter"));
            writeIvazParty(w, b.Transporter, QStringLiteral("TransporterAddress"));
            w.writeStartElement(QStringLiteral("TransportMeans"));
            w.writeStartElement(QStringLiteral("TransportMean"));
            w.writeTextElement(QStringLiteral("IdentityOfTransportUnits"), b.VehicleId);
            w.writeTextElement(QStringLiteral("MarqueModelTransportUnits"), b.VehicleModel);
            w.writeEndElement();
            w.writeEndElement();
            if (!b.DriverName.isEmpty()) {
                w.writeStartElement(QStringLiteral("Drivers"));
                w.writeStartElement(QStringLiteral("Driver"));
                w.writeTextElement(QStringLiteral("Name"), b.DriverName);
                w.writeTextElement(QStringLiteral("Surname"), b.DriverSurname);
                w.writeEndElement();
                w.writeEndElement();
            }
            w.writeEndElement();
            writeIvazAddress(w, QStringLiteral("ShipFrom"), QStringLiteral("LoadAddress"), b.LoadAddress);
            writeIvazAddress(w, QStringLiteral("ShipTo"), QStringLiteral("UnloadAddress"), b.UnloadAddress);
            w.writeStartElement(QStringLiteral("DeliveryData"));
            w.writeStartElement(QStringLiteral("Products"));
            for (const iVazProduct& p : b.Products) {
                w.writeStartElement(QStringLiteral("Product"));
                w.writeTextElement(QStringLiteral("ProductLineNumber"), QString::number(p.LineNumber));
                w.writeTextElement(QStringLiteral("Quantity"), p.Quantity);
                w.writeTextElement(QStringLiteral("UnitOfMeasure"), p.Unit);
                w.writeTextElement(QStringLiteral("ProductDescription"), p.Description);
                w.writeEndElement();
            }
            w.writeEndElement();
            w.writeEndElement();
            w.writeStartElement(QStringLiteral("ComplementaryTransportInformation"));
            w.writeStartElement(QStringLiteral("PaymentsForDelivery"));
            w.writeStartElement(QStringLiteral("PaymentForDelivery"));
            w.writeTextElement(QStringLiteral("PaymentValue"), QStringLiteral("0"));
            w.writeEndElement();
            w.writeEndElement();
            w.writeEndElement();
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    // QXmlStreamWriter does not throw when the device fails; it keeps the error, so one test at
    // the end covers all the writes above.
    if (w.hasError())
        throw ETaxFileError(QStringLiteral("Nepavyko įrašyti i.VAZ rinkmenos."));
}

void TiVazWriter::write(const QString& aPath, const std::function<void()>& aBeforeCommit,
                        const vx::TaxCheckProgress& aProgress) const
{
    // One bar takes both the waybills written and the progress of the check, so the caller hears
    // of both phases through the single aProgress.
    const vx::TaxFileBar bar(aProgress);
    vx::writeCheckedTaxFile(
        aPath, vx::iVazSchema,
        [&](QIODevice& aOut) { writeTo(aOut, [&](qint64 aDone, qint64 aTotal) { bar.written(aDone, aTotal); }); },
        aBeforeCommit, bar.checking());
}

// The same XML in memory, without the schema check, progress or the step before commit.
QByteArray TiVazWriter::bytes() const
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    writeTo(buffer);
    return out;
}

int runIVaz(const iVazFiles& aFiles, const iVazRequest& aRequest, const QString& aPath, const vx::RunHooks& aHooks)
{
    TiVazWriter writer(aFiles, aRequest.DispatchDate, aRequest.DispatchTime);
    const iVazFilter filter(aRequest);
    TVexaBtrieve& invoices = *aFiles.Invoices;
    invoice_header_record_type h{};
    TKeyBuff start{}, end{};
    // A header with only its date set serves to build the two keys of the window; h is then reused
    // as the buffer for the records read.
    h.Date = aRequest.From;
    Record2Key(dbINVC, &h, keys::INVC::Date, start);
    h.Date = aRequest.To;
    Record2Key(dbINVC, &h, keys::INVC::Date, end);
    // The count of records in the key range only sets the length of the progress; the loop ends by
    // date.
    aHooks.startProgress(RecordsInKeyRange(invoices, keys::INVC::Date, start, end), QStringLiteral("minutėlę..."));
    TKeyBuff key;
    std::memcpy(key, start, sizeof key);
    int32_t ref = 0;
    for (invoices.SearchRecord(keys::INVC::Date, key, ref, &h); invoices.IsamOK;
         invoices.xNextRecord(keys::INVC::Date, key, ref, &h)) {
        aHooks.step();
        // The records come in date order, so the first one after the window ends the walk.
        if (h.Date > aRequest.To)
            break;
        // An error raised by add is not caught here: one faulty waybill ends the whole run, and no
        // file is begun.
        if (filter.SelectWaybill(invoices, h))
            writer.add(h);
    }
    aHooks.stopProgress();
    // The file is written and checked beside the window; a stop before it takes its name leaves none.
    if (!aPath.isEmpty())
        vx::runBesideWork(
            aHooks, {},
            [&](vx::BesideWork& aWork) {
                // The waybills are already computed, so this work reads no data file. The stop is
                // tested once more just before the commit, in addition to the progress reports.
                writer.write(aPath, [&] { aWork.checkStop(); },
                             [&](qint64 aDone, qint64 aTotal) { aWork.report(aDone, aTotal); });
            },
            vx::BesideEnd::StandsOnceDone);
    // The number of waybills collected, which is also returned when the path is empty and no file
    // was written.
    return writer.count();
}

QString iVazDoneText(int aCount, const QString& aPath)
{
    QString text = QString::number(aCount) + QStringLiteral(" išrašytų važtaraščių ")
                   + QStringLiteral(" i.VAZ duomenys sėkmingai perkelti");
    // The file is named only when there is a path, matching a run that wrote one.
    if (!aPath.isEmpty())
        text += QStringLiteral(" į failą ") + aPath;
    return text;
}
