/*
 * Writes the asset cards as the file's Assets section and supplies the book value and supplier
 * parts that the asset transactions share. Cards are walked in control account order, and those
 * outside the period are left out. For each one written, the stored depreciation lines are taken
 * off the card's base value to give the book values at both ends of the period. A missing account
 * or supplier, a date too early, or negative depreciation stops the run with an error that names
 * the card.
 */
#include "taxreports/SaftAssets.h"

#include "assets/FAssDepreciation.h"
#include "assets/FAssStoredRows.h"
#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/DocStatus.h"
#include "data/MyErrors.h"
#include "data/SysUtils.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "ledger/CardRecords.h"
#include "ledger/LedgerRun.h"
#include "taxreports/SaftDocuments.h"
#include "taxreports/SaftLedgerAccounts.h"
#include "taxreports/SaftParty.h"
#include "taxreports/SaftRun.h"
#include "taxreports/SaftValues.h"
#include "taxreports/SaftXml.h"

namespace vx::saft {

namespace {

// Dates are yyyymmdd integers, so a plain comparison works, and a date left at 0 falls below the
// limit and is refused.
constexpr std::int32_t kEarliestAssetDate = 19000101;

QString assetQuoted(const QString& aText) { return u'"' + aText + u'"'; }

QString assetNamed(const fixed_assets_header_record_type& aCard)
{
    return QStringLiteral("Ilgalaikio turto ") + assetQuoted(Code2String(aCard.Code));
}

void checkAssetDate(SaftRun& aRun, const fixed_assets_header_record_type& aCard, std::int32_t aDate,
                    const QString& aWhat)
{
    if (aDate < kEarliestAssetDate)
        throw EVexadorException(1017, assetNamed(aCard) + aWhat, IntDate2Str4(kEarliestAssetDate),
                                IntDate2Str4(aRun.Reported.To));
}

// The listed code of a card's account; 1052 when the list lacks it.
QString assetAccountId(SaftRun& aRun, const fixed_assets_header_record_type& aCard, const code_type& aAccount)
{
    const account_balance_class_type* item = FindSaftAccount(aRun, aAccount);
    if (!item)
        throw EVexadorException(1052, assetNamed(aCard) + QStringLiteral(" kortelėje nurodytos sąskaitos \"") +
                                          Code2String(aAccount));
    return Code2String(item->Code);
}

// The card's book values at the period's ends and the first day it was depreciated on.
struct AssetValuation {
    // The value depreciation is taken from: the revaluation if there is one, else the start value.
    std::int64_t Base = 0;
    // Base less the depreciation of the months before the period.
    std::int64_t BookBegin = 0;
    // BookBegin less the depreciation of the period's own months.
    std::int64_t BookEnd = 0;
    // A yyyymmdd date. It is the first of a month when taken from a monthly line, else the card's
    // StartDate.
    std::int32_t DeprStart = 0;
};

// Takes each line off the values it belongs to. With a base of 1200, five lines of 100 before the
// period and three within it, BookBegin is 700 and BookEnd 400. Lines after the period change
// neither value.
AssetValuation valueAsset(SaftRun& aRun, const fixed_assets_header_record_type& aCard)
{
    AssetValuation v;
    v.Base = v.BookBegin = v.BookEnd = SaftAssetBase(aCard);
    const std::int32_t first = IntDate2MonthIndex(aRun.Reported.From);
    const std::int32_t last = IntDate2MonthIndex(aRun.Reported.To);
    // A monthly line left over from before the company went quarterly is no depreciation.
    const bool quarterly = QuarterlyDepreciation();
    for (const fixed_assets_line_record_type& line : StoredAssetLines(aRun.file(dbFALN), aCard.Code)) {
        const std::int64_t d = line.Depreciation;
        // Refused before any line is skipped, so a negative amount stops the run even on a line
        // that would not count.
        if (d < 0)
            throw EVexadorException(1051, assetNamed(aCard) + QStringLiteral(" kortelėje ") +
                                              QString::number(line.Year) + u'.' + QString::number(line.Month) +
                                              QStringLiteral(" nusidėvėjimas ") + Money2Text(d));
        std::int32_t m = 0;
        // A quarterly line counts by its month index but does not set DeprStart, so a card with
        // only such lines falls back to StartDate below.
        if (faQuarterlyLine(line)) {
            m = faLineMonthIndex(line);
        } else if (quarterly) {
            continue;
        } else {
            m = faLineMonthIndex(line);
            if (v.DeprStart == 0 && d > 0)
                v.DeprStart = line.Year * 10000 + line.Month * 100 + 1;
        }
        if (m < first) {
            v.BookBegin -= d;
            v.BookEnd -= d;
        } else if (m <= last) {
            v.BookEnd -= d;
        }
    }
    if (v.DeprStart == 0)
        v.DeprStart = aCard.StartDate;
    return v;
}

void writeAssetValuation(SaftRun& aRun, SaftXml& aXml, const fixed_assets_header_record_type& aCard,
                         const QString& aAccountId)
{
    const AssetValuation v = valueAsset(aRun, aCard);
    aXml.start(QStringLiteral("Valuations"));
    aXml.start(QStringLiteral("Valuation"));
    aXml.text(QStringLiteral("AssetValuationType"), aCard.Revaluation > 0 ? QStringLiteral("PV") : QStringLiteral("IS"));
    aXml.text(QStringLiteral("AccountID"), aAccountId);
    // One figure serves both Begin and End. With a StartValue of 1000, a Revaluation of 1500 and
    // 200 depreciated before the period, BookBegin is 1300, above 1000, so 1500 is written.
    const QString costs = FormatSaftAmount(v.BookBegin > aCard.StartValue ? aCard.Revaluation : aCard.StartValue);
    aXml.text(QStringLiteral("AcquisitionAndProductionCostsBegin"), costs);
    aXml.text(QStringLiteral("AcquisitionAndProductionCostsEnd"), costs);
    // Whether the life is whole years counts from the first depreciated month; the life
    // written counts from the start of use.
    const std::int32_t end = IntDate2MonthIndex(aCard.EndDate);
    // Both end months count, hence the 1. With use from January 2020, first depreciation in
    // February 2020 and the end in January 2025, the test below sees 60 months and picks years,
    // and the life of 61 months is written as 61 / 12 = 5.
    const std::int32_t life = end - IntDate2MonthIndex(aCard.StartDate) + 1;
    if ((end - IntDate2MonthIndex(v.DeprStart) + 1) % 12 == 0)
        aXml.text(QStringLiteral("AssetLifeYear"), QString::number(life / 12));
    else
        aXml.text(QStringLiteral("AssetLifeMonth"), QString::number(life));
    // Only a revaluation below the start value is an impairment: 1000 revalued to 800 gives 200.
    if (aCard.Revaluation > 0 && aCard.Revaluation < aCard.StartValue) {
        aXml.start(QStringLiteral("ImpairmentOfAssets"));
        aXml.start(QStringLiteral("ImpairmentOfAsset"));
        aXml.text(QStringLiteral("ImpairmentOfAssets"), FormatSaftAmount(aCard.StartValue - aCard.Revaluation));
        aXml.close();
        aXml.close();
    }
    aXml.text(QStringLiteral("BookValueBegin"), FormatSaftAmount(v.BookBegin));
    // The period's depreciation is written as a difference and must not come out negative.
    // valueAsset keeps to the same rule by refusing negative lines.
    if (v.BookBegin < v.BookEnd)
        throw EVexadorException(1051, assetNamed(aCard) +
                                          QStringLiteral(" kortelėje nusidėvėjimas už teikiamą periodą ") +
                                          Money2Text(v.BookBegin) + QStringLiteral(" < ") + Money2Text(v.BookEnd));
    aXml.text(QStringLiteral("DepreciationForPeriod"), FormatSaftAmount(v.BookBegin - v.BookEnd));
    // A card without this account leaves the element out, while a filled code missing from the
    // run's list raises 1052.
    if (!Code2String(aCard.CRAccount).trimmed().isEmpty())
        aXml.text(QStringLiteral("AccountID2"), assetAccountId(aRun, aCard, aCard.CRAccount));
    // Counts from the base to the end of the period, so it includes the depreciation of the period
    // itself.
    aXml.text(QStringLiteral("AccumulatedDepreciation"), FormatSaftAmount(v.Base - v.BookEnd));
    aXml.text(QStringLiteral("BookValueEnd"), FormatSaftAmount(v.BookEnd));
    aXml.close();
    aXml.close();
    checkAssetDate(aRun, aCard, v.DeprStart, QStringLiteral(" nusidėvėjimo data"));
    aXml.text(QStringLiteral("DepreciationDate"), FormatSaftDate(v.DeprStart));
}

void writeAsset(SaftRun& aRun, SaftXml& aXml, const fixed_assets_header_record_type& aCard)
{
    // Looked up before the element is started, and passed on so that the valuation names the same
    // account.
    const QString accountId = assetAccountId(aRun, aCard, aCard.ControlAccount);
    aXml.start(QStringLiteral("Asset"));
    aXml.text(QStringLiteral("AssetID"), Code2String(aCard.Code));
    aXml.text(QStringLiteral("AccountID"), accountId);
    aXml.text(QStringLiteral("Description"), aCard.ItemName.text());
    if (!Code2String(aCard.FromCode).trimmed().isEmpty()) {
        TVexaBtrieve& customers = aRun.file(dbCUST);
        if (!vx::findByCode(customers, keys::CUST::Code, aCard.FromCode.raw()))
            throw EVexadorException(1052, assetNamed(aCard) + QStringLiteral(" kortelėje nurodyto tiekėjo \"") +
                                              Code2String(aCard.FromCode));
        const customer_record_type supplier = rec<customer_record_type>(customers);
        aXml.start(QStringLiteral("Suppliers"));
        aXml.start(QStringLiteral("Supplier"));
        WriteSaftAssetSupplier(aXml, supplier);
        aXml.close();
        aXml.close();
    }
    aXml.text(QStringLiteral("DateOfAcquisition"), FormatSaftDate(aCard.PrchDate));
    // Checked before the valuation, which counts the life in months from this date and may use it
    // as the first depreciation date.
    checkAssetDate(aRun, aCard, aCard.StartDate, QStringLiteral(" ekspl. pradžios data"));
    aXml.text(QStringLiteral("StartUpDate"), FormatSaftDate(aCard.StartDate));
    writeAssetValuation(aRun, aXml, aCard, accountId);
    aXml.close();
}

}  // namespace

std::int64_t SaftAssetBase(const fixed_assets_header_record_type& aCard)
{
    return aCard.Revaluation != 0 ? aCard.Revaluation : aCard.StartValue;
}

// aThrough decides whether the given month's own line is taken off too. With a base of 100 and 10
// a month from January, March gives 70 with it and 80 without. The break at the first later line
// relies on the lines coming in year and month order.
std::int64_t SaftAssetBookValue(SaftRun& aRun, const fixed_assets_header_record_type& aCard, int aYear, int aMonth,
                                bool aThrough)
{
    std::int64_t value = SaftAssetBase(aCard);
    for (const fixed_assets_line_record_type& line : StoredAssetLines(aRun.file(dbFALN), aCard.Code)) {
        if (line.Year > aYear || (line.Year == aYear && (aThrough ? line.Month > aMonth : line.Month >= aMonth)))
            break;
        value -= line.Depreciation;
    }
    return value;
}

// Writes just the contents; the caller starts and closes the Supplier element around them.
void WriteSaftAssetSupplier(SaftXml& aXml, const customer_record_type& aCard)
{
    const QString country = SaftCountryCode(aCard, true);
    aXml.text(QStringLiteral("SupplierName"), aCard.Name.text());
    aXml.text(QStringLiteral("SupplierID"), Code2String(aCard.Code));
    WriteSaftAddress(aXml, QStringLiteral("PostalAddress"), aCard, country);
}

void WriteSaftAssets(SaftRun& aRun, SaftXml& aXml)
{
    TVexaBtrieve& cards = aRun.file(dbFAHD);
    if (!aRun.Types[dtAS] || cards.RecordCount() == 0)
        return;
    aRun.Hooks.startProgress(cards.RecordCount(), QStringLiteral("Ilgalaikis turtas->"));
    aXml.open(QStringLiteral("Assets"));
    for (bool ok = firstByKey(cards, keys::FAHD::ControlAccountCode); ok; ok = cards.NextRecord()) {
        // Stepped before any card is skipped, because the progress total is the count of all
        // cards.
        aRun.step();
        const fixed_assets_header_record_type card = rec<fixed_assets_header_record_type>(cards);
        if (card.PrchDate > aRun.Reported.To)
            continue;
        checkAssetDate(aRun, card, card.PrchDate, QStringLiteral(" įsigijimo data"));
        // A card bought within the period is written whatever its use. An older one must have been
        // in use during the period; if not, it is passed over when its mode is finished or not in
        // use, and any other mode is an error.
        if (card.PrchDate < aRun.Reported.From && !AssetInUseInPeriod(aRun, card)) {
            if (card.Mode == faUSE_FINISHED || card.Mode == faUSE_NOT_IN_USE)
                continue;
            throw EVexadorException(1122, assetNamed(card) + QStringLiteral(" Naudojimas"),
                                    QStringLiteral("[Taip, *Taip, Ne, Baigta]"));
        }
        writeAsset(aRun, aXml, card);
    }
    aXml.close();
    aRun.Hooks.stopProgress();
}

}  // namespace vx::saft
