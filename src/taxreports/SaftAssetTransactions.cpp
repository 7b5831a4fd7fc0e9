/*
 * Turns the period's ledger entries into asset transactions and writes them as XML. Each entry's
 * lines are read and classified together, because whether a line is depreciation or part of a
 * purchase or disposal depends on the other lines of the entry. The lines are then matched to
 * asset cards, and each match goes to a sink as one transaction. The whole walk runs twice with
 * the same reader, first with a sink that counts and then with one that writes, so both passes
 * must come to the same result.
 */
#include "taxreports/SaftAssetTransactions.h"

#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/FAss_Dat.h"
#include "data/GL_Dat.h"
#include "data/MyErrors.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "ledger/CardRecords.h"
#include "ledger/LedgerRun.h"
#include "taxreports/SaftAccounts.h"
#include "taxreports/SaftAssets.h"
#include "taxreports/SaftDocuments.h"
#include "taxreports/SaftLedgerAccounts.h"
#include "taxreports/SaftLedgerWalk.h"
#include "taxreports/SaftRun.h"
#include "taxreports/SaftValues.h"
#include "taxreports/SaftXml.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vx::saft {

namespace {

// GLTH's item of the three description lines.
constexpr uint8_t kAssetEntryDescriptionItem = 7;

// One transaction as the file gives it.
struct AssetTransactionOut {
    // "I" for the debit of a cost line, "NUR" for its credit, "NUS" for depreciation.
    QString Type;
    QString AssetId;
    // The line's own amount for a cost transaction, the card's StartValue for depreciation.
    std::int64_t Costs = 0;
    // Book value before the depreciation of the entry's own month is taken off.
    std::int64_t BookValue = 0;
    std::int64_t Amount = 0;
    // Depreciation leaves this false, which is written as "K".
    bool Debit = false;
    // Filled just for cost transactions, and then only when the entry header names a supplier.
    std::optional<customer_record_type> Supplier;
};

using AssetTransactionSink = std::function<void(const gl_trans_header_record_type&, const AssetTransactionOut&)>;

// A line of the entry with its account's classifier code; empty for a line on no listed
// fixed-asset account.
struct AssetEntryLine {
    trans_detail_record_type Line;
    QString Class;
};

bool blankAssetCode(const code_type& aCode) { return Code2String(aCode).trimmed().isEmpty(); }

// An account the run does not list and one listed with a blank classifier code both come back as
// an empty string, so callers need a single test.
QString assetLineClass(SaftRun& aRun, const code_type& aAccount)
{
    const account_balance_class_type* item = FindSaftAccount(aRun, aAccount);
    return item ? Code2String(item->SaftCode).trimmed() : QString();
}

bool fixedAssetListed(SaftRun& aRun, const code_type& aAccount)
{
    const QString saft = assetLineClass(aRun, aAccount);
    return !saft.isEmpty() && IsFixedAssetAccount(saft);
}

// Whether the cards show that entries on fixed-asset accounts which match no card are to be
// let pass: a card in use, depreciated to nothing, on listed fixed-asset accounts.
bool assetCardProbe(SaftRun& aRun)
{
    // This moves the card file's position, so it must not run inside a loop over the same file.
    // The reader calls it once its own card loops are done.
    TVexaBtrieve& cards = aRun.file(dbFAHD);
    for (bool ok = firstByKey(cards, keys::FAHD::ControlAccountCode); ok; ok = cards.NextRecord()) {
        const fixed_assets_header_record_type card = rec<fixed_assets_header_record_type>(cards);
        if (AssetInUseInPeriod(aRun, card) && card.EndValue == 0 && fixedAssetListed(aRun, card.ControlAccount) &&
            !blankAssetCode(card.CRAccount) && fixedAssetListed(aRun, card.CRAccount))
            return true;
    }
    return false;
}

// The cards in key order whose control account is aAccount; aEach returns false to stop.
void eachAssetCardOn(SaftRun& aRun, const code_type& aAccount,
                     const std::function<bool(const fixed_assets_header_record_type&)>& aEach)
{
    TVexaBtrieve& cards = aRun.file(dbFAHD);
    // Starting from the account with an empty card code lands on the first card of that account.
    // The search returns the next greater key when there is no such card, so the loop also has to
    // stop at the first card of another account. aEach must leave the card file's position alone,
    // because NextRecord goes on from it.
    fixed_assets_header_record_type from{};
    from.ControlAccount = aAccount;
    for (bool ok = findGreaterOrEqual(cards, keys::FAHD::ControlAccountCode, &from, sizeof from.ControlAccount + sizeof from.Code);
         ok; ok = cards.NextRecord()) {
        const fixed_assets_header_record_type card = rec<fixed_assets_header_record_type>(cards);
        if (!sameCode(card.ControlAccount, aAccount) || !aEach(card))
            return;
    }
}

// The card's depreciation of the entry's month: its monthly line, else the line of the
// quarter holding it (a company depreciating by quarters has no monthly lines); 0 for none.
std::int64_t assetMonthDepreciation(SaftRun& aRun, const fixed_assets_header_record_type& aCard, std::int32_t aDate)
{
    TVexaBtrieve& lines = aRun.file(dbFALN);
    // Finds the line of exactly this card, year and month. The search may land on a later month or
    // on another card, so all three are compared again before the amount is used. For a date of
    // 20240315 the key is year 2024 and month 3.
    const auto find = [&](uint16_t aMonth) -> std::int64_t {
        fixed_assets_line_record_type key{};
        key.Code = aCard.Code;
        key.Year = uint16_t(aDate / 10000);
        key.Month = aMonth;
        if (!findGreaterOrEqual(lines, keys::FALN::CodeYearMonth, &key.Code, sizeof key.Code + sizeof key.Year + sizeof key.Month))
            return 0;
        const fixed_assets_line_record_type& line = rec<fixed_assets_line_record_type>(lines);
        if (!sameCode(line.Code, key.Code) || line.Year != key.Year || line.Month != key.Month)
            return 0;
        return line.Depreciation;
    };
    const int month = aDate / 100 % 100;
    const std::int64_t monthly = find(uint16_t(month));
    // A monthly amount of 0 also leads to the quarter's line, since find gives 0 both for a
    // missing line and for one without depreciation.
    return monthly > 0 ? monthly : find(faQuarterlyMonth(month));
}

// Reads one entry at a time and hands its transactions to the sink. The one thing it remembers
// between entries is the answer of the card probe, so one reader should serve the whole run.
class AssetEntryReader {
public:
    explicit AssetEntryReader(SaftRun& aRun) : run_(aRun) {}

    // The entry's transactions; whether it had a line on a fixed-asset account.
    bool read(const gl_trans_header_record_type& aHeader, const AssetTransactionSink& aSink);

private:
    bool costLine(const gl_trans_header_record_type& aHeader, const trans_detail_record_type& aLine,
                  const AssetTransactionSink& aSink);
    int depreciationLine(const gl_trans_header_record_type& aHeader, const trans_detail_record_type& aLine,
                         const AssetTransactionSink& aSink);
    // The probe goes through the cards, so it is put off until an unmatched entry needs it and
    // then done once for both passes.
    bool probe()
    {
        if (!probe_)
            probe_ = assetCardProbe(run_);
        return *probe_;
    }

    SaftRun& run_;
    std::optional<bool> probe_;
};

bool AssetEntryReader::read(const gl_trans_header_record_type& aHeader, const AssetTransactionSink& aSink)
{
    // All lines are gathered before any is judged, since the kind of entry is known only when
    // every class in it has been seen.
    std::vector<AssetEntryLine> lines;
    bool expenseMark = false;
    WalkSaftLines(run_, aHeader.HeaderNo, [&](const trans_detail_record_type& aLine) {
        const QString saft = assetLineClass(run_, aLine.Account);
        expenseMark = expenseMark || saft == QLatin1String("6306") || saft == QLatin1String("6307");
        lines.push_back({aLine, IsFixedAssetAccount(saft) ? saft : QString()});
    });
    // The collection belongs to the run and is used here as scratch space, so it is emptied before
    // filling and again once the entry's kind is known.
    TATransAccountCollection& classes = run_.AssetClasses;
    classes.FreeAll();
    for (const AssetEntryLine& l : lines)
        if (!l.Class.isEmpty())
            (void)classes.Insert(std::make_unique<trans_account_class_type>(trans_account_class_type{l.Class}));
    if (classes.Count() == 0)
        return false;
    // The entry is depreciation only if each of its fixed-asset classes ends in 7 or 8 and the
    // same class ending in 0 is absent. An entry with just 1217 passes. One with 1217 and 1210
    // does not, as the cost account moves too, and its 1217 line then gives no transaction. Taking
    // off the last character is fine because a listed class has at least three.
    bool depreciation = true;
    for (int32_t i = 0; i < classes.Count() && depreciation; ++i) {
        const QString& c = classes.At(i)->AccountClass;
        trans_account_class_type counterpart{c.left(c.size() - 1) + u'0'};
        int32_t at = 0;
        depreciation = (c.endsWith(u'7') || c.endsWith(u'8')) && !classes.Search(&counterpart, at);
    }
    classes.FreeAll();
    // An unmatched depreciation entry is thus left to the card probe below and not refused
    // outright because of its expense line.
    if (depreciation)
        expenseMark = false;

    int written = 0;
    for (const AssetEntryLine& l : lines) {
        if (l.Class.isEmpty())
            continue;
        const QChar last = l.Class.back();
        if (last == u'0') {
            // The first cost line that finds a card settles the entry, so an entry gives at most
            // one acquisition or disposal. A line that finds none leaves the next lines to be
            // tried.
            if (costLine(aHeader, l.Line, aSink)) {
                written = 1;
                break;
            }
        } else if ((last == u'7' || last == u'8') && depreciation) {
            written += depreciationLine(aHeader, l.Line, aSink);
        }
    }
    // Reached with fixed-asset lines but no transaction. An entry with the expense mark is refused
    // without asking the probe. Any other is refused only if the probe finds no card that excuses
    // it, and otherwise still returns true, so the caller counts the entry without a transaction.
    if (written == 0) {
        const QString when = QString::number(aHeader.HeaderNo) + QStringLiteral(" -> Data ") + IntDate2Str4(aHeader.TransDate);
        if (expenseMark)
            throw EVexadorException(1051, QStringLiteral("įrašas - nerasta IT kortelė. Operacija #") + when);
        if (!probe())
            throw EVexadorException(1051, QStringLiteral("įrašas - neatpažinta ORŽ IT operacija #") + when);
    }
    return true;
}

bool AssetEntryReader::costLine(const gl_trans_header_record_type& aHeader, const trans_detail_record_type& aLine,
                                const AssetTransactionSink& aSink)
{
    const int year = aHeader.TransDate / 10000;
    const int month = aHeader.TransDate / 100 % 100;
    const std::int64_t debit = aLine.Bal.Debit;
    const std::int64_t credit = aLine.Bal.Credit;
    std::optional<fixed_assets_header_record_type> matched;
    eachAssetCardOn(run_, aLine.Account, [&](const fixed_assets_header_record_type& aCard) {
        bool match = aCard.StartValue == debit || aCard.StartValue == credit;
        if (!match) {
            // The book value here includes the depreciation of the entry's month. The test for 0
            // keeps a fully depreciated card from matching a line whose credit is 0.
            const std::int64_t book = SaftAssetBookValue(run_, aCard, year, month, true);
            match = book != 0 && credit == book;
        }
        if (match)
            matched = aCard;
        // Returning false on a match ends the walk, so the first matching card in key order wins.
        return !match;
    });
    if (!matched)
        return false;
    AssetTransactionOut out;
    out.Debit = debit > 0;
    out.Type = out.Debit ? QStringLiteral("I") : QStringLiteral("NUR");
    out.AssetId = Code2String(matched->Code);
    out.Costs = out.Amount = out.Debit ? debit : credit;
    // Unlike the matching above, this leaves out the entry's own month. With a base of 100 and 10
    // a month from January, an entry in March is matched against 70 but reported with 80.
    out.BookValue = SaftAssetBookValue(run_, *matched, year, month, false);
    // A blank supplier code is allowed and just leaves Supplier unset. A code that is filled in
    // must exist among the customers, or the run stops.
    if (!blankAssetCode(aHeader.Proprty)) {
        TVexaBtrieve& customers = run_.file(dbCUST);
        if (!vx::findByCode(customers, keys::CUST::Code, aHeader.Proprty.raw()))
            throw EVexadorException(1052, QStringLiteral("ORŽ įraše \"") + QString::number(aHeader.HeaderNo) +
                                              QStringLiteral("\" nurodyto tiekėjo \"") + Code2String(aHeader.Proprty));
        out.Supplier = rec<customer_record_type>(customers);
    }
    aSink(aHeader, out);
    return true;
}

// The cards are those the line's account accumulates the depreciation of, whatever code
// their own account has.
int AssetEntryReader::depreciationLine(const gl_trans_header_record_type& aHeader,
                                       const trans_detail_record_type& aLine, const AssetTransactionSink& aSink)
{
    // The cards are copied out first, so the second loop does not depend on the card file's
    // position. Both ends of the card's StartDate to EndDate range count as in use.
    std::vector<fixed_assets_header_record_type> cards;
    TVexaBtrieve& file = run_.file(dbFAHD);
    for (bool ok = firstByKey(file, keys::FAHD::ControlAccountCode); ok; ok = file.NextRecord()) {
        const fixed_assets_header_record_type& card = rec<fixed_assets_header_record_type>(file);
        if (sameCode(card.CRAccount, aLine.Account) && card.StartDate <= aHeader.TransDate &&
            card.EndDate >= aHeader.TransDate)
            cards.push_back(card);
    }
    const int year = aHeader.TransDate / 10000;
    const int month = aHeader.TransDate / 100 % 100;
    int written = 0;
    for (const fixed_assets_header_record_type& card : cards) {
        // The amount comes from the card's stored depreciation and not from the ledger line, which
        // serves only to pick the cards by account. A card with nothing for the month is passed
        // over and not counted, so the result may be 0.
        const std::int64_t amount = assetMonthDepreciation(run_, card, aHeader.TransDate);
        if (amount <= 0)
            continue;
        AssetTransactionOut out;
        out.Type = QStringLiteral("NUS");
        out.AssetId = Code2String(card.Code);
        out.Costs = card.StartValue;
        out.BookValue = SaftAssetBookValue(run_, card, year, month, false);
        out.Amount = amount;
        aSink(aHeader, out);
        ++written;
    }
    return written;
}

// Every not cancelled entry of the period, posted or not, in date order.
void eachAssetEntry(SaftRun& aRun, const std::function<void(const gl_trans_header_record_type&)>& aEach)
{
    // The walk starts at the first entry dated From or later and stops after To, so both end dates
    // belong to the period.
    gl_trans_header_record_type from{};
    from.TransDate = aRun.Reported.From;
    WalkSaftHeaders(
        aRun, keys::GLTH::TransDate, from,
        [&aRun](const gl_trans_header_record_type& h) { return h.TransDate <= aRun.Reported.To; },
        [&](const gl_trans_header_record_type& h) {
            if (h.Mode != 'P')
                aEach(h);
        });
}

void writeAssetTransaction(SaftRun& aRun, SaftXml& aXml, const gl_trans_header_record_type& aHeader,
                           const AssetTransactionOut& aOut)
{
    QString description;
    Data2String(aRun.file(dbGLTH), &aHeader, kAssetEntryDescriptionItem, description);
    // The entry number serves as both AssetTransactionID and TransactionID, so the transactions of
    // several cards depreciated by one entry share it.
    const QString number = QString::number(aHeader.HeaderNo);
    aXml.start(QStringLiteral("AssetTransaction"));
    aXml.text(QStringLiteral("AssetTransactionID"), number);
    aXml.text(QStringLiteral("AssetID"), aOut.AssetId);
    aXml.text(QStringLiteral("AssetTransactionType"), aOut.Type);
    aXml.optionalText(QStringLiteral("Description"), SaftFlattenText(description));
    aXml.text(QStringLiteral("AssetTransactionDate"), FormatSaftDate(aHeader.TransDate));
    if (aOut.Supplier) {
        aXml.start(QStringLiteral("Supplier"));
        WriteSaftAssetSupplier(aXml, *aOut.Supplier);
        aXml.close();
    }
    aXml.text(QStringLiteral("TransactionID"), number);
    aXml.start(QStringLiteral("AssetTransactionValuations"));
    aXml.start(QStringLiteral("AssetTransactionValuation"));
    aXml.text(QStringLiteral("AssetValuationType"), QStringLiteral("IS"));
    aXml.text(QStringLiteral("AcquisitionAndProductionCostsOnTransaction"), FormatSaftAmount(aOut.Costs));
    aXml.text(QStringLiteral("BookValueOnTransaction"), FormatSaftAmount(aOut.BookValue));
    aXml.text(QStringLiteral("AssetTransactionAmount"), FormatSaftAmount(aOut.Amount));
    aXml.text(QStringLiteral("DebitCreditIndicator"), aOut.Debit ? QStringLiteral("D") : QStringLiteral("K"));
    aXml.close();
    aXml.close();
    aXml.close();
}

}  // namespace

void WriteSaftAssetTransactions(SaftRun& aRun, SaftXml& aXml)
{
    if (!aRun.Types[dtAS])
        return;
    // The count goes before the transactions: a first pass finds them (and every refusal),
    // the second writes them, so that none is kept.
    AssetEntryReader reader(aRun);
    // Entries and transactions differ: one purchase and one depreciation entry covering three
    // cards make 2 entries and 4 transactions. The first number sizes the progress bar, the second
    // goes into the file.
    int entries = 0;
    int transactions = 0;
    eachAssetEntry(aRun, [&](const gl_trans_header_record_type& h) {
        if (reader.read(h, [&](const gl_trans_header_record_type&, const AssetTransactionOut&) { ++transactions; }))
            ++entries;
    });
    // Nothing has been written yet, so a period without transactions leaves no empty element
    // behind.
    if (transactions == 0)
        return;
    aRun.Hooks.startProgress(entries, QStringLiteral("Ilg.turto operacijos->"));
    aXml.start(QStringLiteral("AssetTransactions"));
    aXml.text(QStringLiteral("NumberOfAssetTransactions"), QString::number(transactions));
    eachAssetEntry(aRun, [&](const gl_trans_header_record_type& h) {
        // The step is taken under the same condition that counted the entry in the first pass,
        // which keeps the progress in line with its total.
        if (reader.read(h, [&](const gl_trans_header_record_type& aHeader, const AssetTransactionOut& aOut) {
                writeAssetTransaction(aRun, aXml, aHeader, aOut);
            }))
            aRun.step();
    });
    aXml.close();
    aRun.Hooks.stopProgress();
}

}  // namespace vx::saft
