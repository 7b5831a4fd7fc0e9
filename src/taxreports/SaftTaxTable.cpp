/*
 * Collects the VAT and profit-tax codes of the register, then writes one entry for each. VAT codes
 * get their percentage and classifier code from CheckSaftVatCode; profit-tax codes are checked
 * against the fixed list and stand as their own classifier code. A code that fails its check
 * raises an exception after the table has been opened.
 */
#include "taxreports/SaftTaxTable.h"

#include "data/Dedu_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerRun.h"
#include "taxreports/SaftDocuments.h"
#include "taxreports/SaftRun.h"
#include "taxreports/SaftXml.h"

#include <vector>

namespace vx::saft {

namespace {

// writeTaxTableEntry treats whatever is not 'P' as profit tax, so a further type let in here needs
// its own branch there.
bool taxTableListed(char aType) { return aType == 'P' || aType == 'l'; }

// The match is exact, including case. The codes gathered on the way serve only the error text.
void checkProfitTaxCode(const QString& aCode)
{
    QString all;
    for (const SaftProfitTaxCode& p : ProfitTaxCodeList) {
        if (aCode == QLatin1String(p.Code))
            return;
        all += QLatin1String(p.Code);
    }
    throw EVexadorException(1122, QStringLiteral("Ne PVM mokesčių kodas \"") + aCode + u'"',
                            u'[' + all + u']');
}

void writeTaxTableEntry(SaftRun& aRun, SaftXml& aXml, const deduction_record_type& aCode)
{
    const bool vat = aCode.TaxType == 'P';
    const QString code = Code2String(aCode.Code);
    aXml.start(QStringLiteral("TaxTableEntry"));
    aXml.text(QStringLiteral("TaxType"), vat ? QStringLiteral("PVM") : QStringLiteral("PM"));
    aXml.text(QStringLiteral("Description"),
              vat ? QStringLiteral("Pridėtinės vertės mokestis") : QStringLiteral("Pelno mokestis"));
    aXml.start(QStringLiteral("TaxCodeDetails"));
    aXml.start(QStringLiteral("TaxCodeDetail"));
    aXml.text(QStringLiteral("TaxCode"), code);
    aXml.text(QStringLiteral("Description"), aCode.Name.text());
    QString classifier = code;
    if (vat) {
        const iSafVatCode checked = CheckSaftVatCode(aRun, aCode.Code, QString(), QString());
        // The percentage here is a marker and not a number, so it becomes a nil element instead of
        // text.
        if (checked.Percent == QLatin1String("xsi:nil"))
            aXml.nil(QStringLiteral("TaxPercentage"));
        else
            aXml.text(QStringLiteral("TaxPercentage"), checked.Percent);
        classifier = checked.Code;
    } else {
        checkProfitTaxCode(code);
        // The schema wants a rate before the country; a profit-tax code claims none.
        aXml.nil(QStringLiteral("TaxPercentage"));
    }
    aXml.text(QStringLiteral("Country"), QStringLiteral("LT"));
    aXml.text(QStringLiteral("STITaxCode"), classifier);
    // Closes the detail, its list and the entry, in that order.
    aXml.close();
    aXml.close();
    aXml.close();
}

}  // namespace

void WriteSaftTaxTable(SaftRun& aRun, SaftXml& aXml)
{
    // The register is small; the codes are taken first because the VAT check reads the same
    // file and moves its position.
    TVexaBtrieve& file = aRun.file(dbWDED);
    // Holds copies, because the reference taken in the loop points into the file's buffer, which
    // the next record replaces.
    std::vector<deduction_record_type> listed;
    for (bool ok = firstByKey(file, keys::WDED::Code); ok; ok = file.NextRecord()) {
        const deduction_record_type& code = rec<deduction_record_type>(file);
        if (taxTableListed(code.TaxType))
            listed.push_back(code);
    }
    // Returns before the element is opened, so no empty TaxTable is left in the file.
    if (listed.empty())
        return;
    aXml.open(QStringLiteral("TaxTable"));
    for (const deduction_record_type& code : listed)
        writeTaxTableEntry(aRun, aXml, code);
    aXml.close();
}

}  // namespace vx::saft
