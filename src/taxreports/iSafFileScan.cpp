/*
 * Reads a folder's XML files into rows and draws from a parsed i.SAF file what can be known before
 * an import, writing no record. The ranges come from the parsed content alone. The buyer and
 * supplier checks walk one side's invoices in file order and look codes up in the customer
 * records, which moves that file's current record. Both call the step hook before they examine an
 * invoice, so an exception from it ends the check there.
 */
#include "taxreports/iSafFileScan.h"

#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "data/GnrlLayout.h"
#include "data/MyErrors.h"
#include "data/SysUtils.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "ledger/CardRecords.h"
#include "shell/FileList.h"
#include "taxreports/iSafValues.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>
#include <map>

namespace {

// The byte-wise smaller and larger of a range and a text.
void widenRange(QString& aFrom, QString& aTo, const QString& aText)
{
    if (aText.isEmpty())
        return;
    // An empty end means nothing taken yet, so the first text becomes both ends.
    if (aFrom.isEmpty() || aText < aFrom)
        aFrom = aText;
    if (aTo.isEmpty() || aText > aTo)
        aTo = aText;
}

bool isafCard(TVexaBtrieve& aCustomers, const code_type& aCode, customer_record_type& aCard)
{
    if (aCode.isEmpty() || !vx::findByCode(aCustomers, keys::CUST::Code, aCode.raw()))
        return false;
    std::memcpy(&aCard, aCustomers.Data(), sizeof aCard);
    return true;
}

}  // namespace

std::vector<iSafFileRow> ListXmlFiles(const QString& aFolder)
{
    std::vector<iSafFileRow> rows;
    const QDir dir(aFolder);
    // A folder that does not exist gives no entries, hence an empty list.
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files, QDir::Name)) {
        if (!f.fileName().endsWith(QLatin1String(".XML"), Qt::CaseInsensitive))
            continue;
        // The date is packed as year, month, day digits: 5 March 2024 becomes 20240305. The size
        // below is whole kilobytes rounded down, so 1023 bytes show as 0.
        const QDate d = f.lastModified().date();
        rows.push_back({dir.filePath(f.fileName()), vx::fileListDate((d.year() * 100 + d.month()) * 100 + d.day()),
                        f.size() / 1024});
    }
    return rows;
}

iSafFileRanges iSafRangesOf(const iSafFileContent& aFile, bool aSales)
{
    iSafFileRanges r;
    for (const iSafReadParty& p : aSales ? aFile.Customers : aFile.Suppliers)
        widenRange(r.FrPartner, r.ToPartner, p.Name);
    for (const iSafReadInvoice& inv : aSales ? aFile.Sales : aFile.Purchases) {
        // Numbers compare as text: "9" and "10" give a range from "10" to "9".
        widenRange(r.FrInvoice, r.ToInvoice, inv.Number);
        // An absent date must not become the lower end; the invoice's number has already counted.
        if (inv.Date == 0)
            continue;
        if (r.FrDate == 0 || inv.Date < r.FrDate)
            r.FrDate = inv.Date;
        if (r.ToDate == 0 || inv.Date > r.ToDate)
            r.ToDate = inv.Date;
    }
    return r;
}

bool iSafAnonymousBuyers(const iSafFileContent& aFile, TVexaBtrieve& aCustomers, const std::function<void()>& aStep)
{
    // Anything but an 'N' at this place, a too short setting included, answers true before an
    // invoice is looked at.
    if (DefaultInvoice.size() <= vx::gnrl::AnonymousBuyersAt || DefaultInvoice.at(vx::gnrl::AnonymousBuyersAt) != 'N')
        return true;
    std::map<QByteArray, QString> names;  // stored code -> name as the card holds it
    bool first = true;
    for (const iSafReadInvoice& inv : aFile.Sales) {
        if (aStep)
            aStep();
        if (inv.Partner.Id.isEmpty())
            return true;
        const code_type code = String2Code(inv.Partner.Id);
        // Only the first invoice's card is read. Its name goes into the map before the invoice's
        // own, so the comparison below sets the two against each other.
        if (first) {
            customer_record_type card{};
            if (isafCard(aCustomers, code, card))
                names.emplace(code.raw(), card.Name.text());
            first = false;
        }
        if (inv.Partner.Name.isEmpty())
            return true;
        // Cut to the 53 characters a card's name holds, else a longer name would differ from its
        // own card.
        const QString name = inv.Partner.Name.left(53);
        // An existing entry is not replaced: a code seen with "Alfa" and later with "Beta" keeps
        // "Alfa", and the difference answers true.
        const auto [at, added] = names.emplace(code.raw(), name);
        if (!added && at->second != name)
            return true;
    }
    return false;
}

bool iSafNewSuppliers(const iSafFileContent& aFile, TVexaBtrieve& aCustomers, const std::function<void()>& aStep)
{
    bool newSuppliers = false;
    for (const iSafReadInvoice& inv : aFile.Purchases) {
        if (aStep)
            aStep();
        if (inv.Partner.Id.isEmpty())
            throw EVexadorException(1133, QStringLiteral("i.SAF sąskaitai \"") + inv.Number
                                              + QStringLiteral("\" nenurodytas Tiekėjas"));
        const code_type code = String2Code(inv.Partner.Id);
        customer_record_type card{};
        if (!isafCard(aCustomers, code, card)) {
            newSuppliers = true;
            // The walk goes on, as a later invoice may still raise.
            continue;
        }
        // Cut to the card field's 11 characters before comparing.
        QString number = inv.Partner.RegNumber.left(11);
        if (number == QLatin1String("ND") || number == QLatin1String("n/d"))
            number.clear();
        // The card's code may be stored with blanks or dashes; the file writes its digits.
        if (!inv.Partner.RegNumber.isEmpty() && number != card._Register.text()
            && (RegistrationDigits(number).isEmpty()
                || RegistrationDigits(number) != RegistrationDigits(card._Register.text())))
            throw EVexadorException(1160,
                                    QStringLiteral("i.SAF tiekėjo \"") + Code2String(code) + QStringLiteral("\" reg.nr. ")
                                        + number,
                                    QStringLiteral("ęsamo tiekėjo \"") + Code2String(code) + QStringLiteral("\" reg.nr. ")
                                        + card._Register.text());
    }
    return newSuppliers;
}
