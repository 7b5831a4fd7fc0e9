/*
 * Walks one kind's headers in ascending period date and deletes sheet by sheet, reporting through
 * the hooks. The date read from the header is the link to the lines file: purgeLinesOf empties
 * that date first, then the header goes. It is kept in a local, since it must outlast the header
 * record to seek the next one.
 */
#include "payroll/SheetPurge.h"

#include "data/Data_Utl.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerRun.h"
#include "shell/Run.h"

#include <QScopeGuard>
#include <cstring>

namespace vx {

namespace {

constexpr TKeyNumber kPurgeHeaderKey{1};

std::int32_t headerPeriod(TVexaBtrieve& aFile)
{
    std::int32_t date = 0;
    std::memcpy(&date, aFile.Data(), sizeof date);
    return date;
}

void purgeLinesOf(const SheetPurgeFiles& aFiles, std::int32_t aPeriodDate)
{
    // Zero is the lowest unsigned line number, so the seek lands on the period's first line.
    const std::uint16_t firstLine = 0;
    char key[sizeof aPeriodDate + sizeof firstLine];
    std::memcpy(key, &aPeriodDate, sizeof aPeriodDate);
    std::memcpy(key + sizeof aPeriodDate, &firstLine, sizeof firstLine);
    // Each line is sought again after the one before it went.
    while (findGreaterOrEqual(aFiles.Lines, aFiles.LineKey, key, sizeof key)) {
        std::int32_t period = 0;
        // The period stands after the four-byte No in a line record.
        std::memcpy(&period, static_cast<const char*>(aFiles.Lines.Data()) + sizeof(std::int32_t), sizeof period);
        if (period != aPeriodDate)
            break;
        aFiles.Lines.DeleteRecord();
    }
}

}  // namespace

SheetPurgeResult purgeSheets(const SheetPurgeFiles& aFiles, std::int32_t aToDate, const QString& aTitle,
                             const RunHooks& aHooks)
{
    SheetPurgeResult result;
    TVexaBtrieve& headers = aFiles.Headers;
    aHooks.showStatus(aTitle);
    TKeyBuff from{}, to{};
    std::memcpy(to, &aToDate, sizeof aToDate);
    aHooks.startProgress(RecordsInKeyRange(headers, kPurgeHeaderKey, from, to), QString());
    // Declared before the transaction, so it runs after the transaction is destroyed, also when an
    // error is thrown.
    const auto tidy = qScopeGuard([&aHooks] {
        aHooks.stopProgress();
        aHooks.showStatus(QString());
    });
    const std::unique_ptr<RunTransaction> transaction = aHooks.begin(headers);
    headers.SetKeyNumber(kPurgeHeaderKey);
    for (bool found = headers.FirstRecord(); found;) {
        aHooks.step();
        if (aHooks.stopRequested && aHooks.stopRequested()) {
            result.Stopped = true;
            // Leaves only the loop: the Commit below still keeps the sheets already deleted.
            break;
        }
        const std::int32_t period = headerPeriod(headers);
        // Headers come in date order, so the first later one ends the run: with dates 100, 130,
        // 160 and aToDate 130, two sheets go.
        if (period > aToDate)
            break;
        ++result.Deleted;
        QString date;
        Data2String(headers, headers.Data(), 1, date);
        aHooks.showStatus(QStringLiteral("Ištrinam #") + date);
        purgeLinesOf(aFiles, period);
        if (findEqual(headers, kPurgeHeaderKey, &period, sizeof period))
            headers.DeleteRecord();
        found = findGreaterOrEqual(headers, kPurgeHeaderKey, &period, sizeof period);
    }
    transaction->Commit();
    return result;
}

}  // namespace vx
