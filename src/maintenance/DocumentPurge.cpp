/*
 * Purges old documents in two phases: one walk along the date key notes which headers go, then the
 * headers and after them their lines are deleted from those notes. A constant record for each
 * document kind supplies the files, keys, offsets and texts, so the same functions serve sales and
 * purchases. The dialog passes its kind, its files and its date both to the count and to the
 * purge, and turns the purge's result into its own outcome.
 */
#include "maintenance/DocumentPurge.h"

#include "data/Data_Utl.h"
#include "data/Fld_Dat.h"
#include "ledger/LedgerRun.h"

#include <QFrame>
#include <QGroupBox>
#include <QFormLayout>
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace vx {

namespace {

constexpr std::size_t kNumberSize = sizeof(long_code_type);
// A line's number follows its own record number.
constexpr std::size_t kNumberInLine = sizeof(std::int32_t);

// The values are positional and must follow the field order of DocumentPurgeKind. Here the date
// lies directly behind the number, so its offset is the number's size alone.
const DocumentPurgeKind kSales{"TInvoicePurgeForm",
                               "Sąskaitų ištrynimas",
                               dbINVC,
                               keys::INVC::Date,
                               kNumberSize,
                               dbINLN,
                               keys::INLN::InvCodeLineNo,
                               1,
                               2,
                               "Sąskaitų",
                               "Sąskaitų ištrynimas",
                               "Sąskaita",
                               "Sąskaitos ištrintos sėkmingai.",
                               "sąskaitų (su eilutėmis)"};
// A purchase header has a code_type between number and date, which moves the date's offset on by
// that size and makes the date item 3 instead of 2.
const DocumentPurgeKind kPurchases{"TPurchasePurgeForm",
                                   "Įsigijimo sąskaitų ištrynimas",
                                   dbPCHD,
                                   keys::PCHD::Date,
                                   kNumberSize + sizeof(code_type),
                                   dbPCLN,
                                   keys::PCLN::PrchCodeLineNo,
                                   1,
                                   3,
                                   "Įsigijimo sąskaitų",
                                   "Įsigijimo sąskaitų ištrynimas",
                                   "Įsigijimo sąskaita",
                                   "Įsigijimo sąskaitos ištrintos sėkmingai.",
                                   "įsigijimo sąskaitų (su eilutėmis)"};

// A header chosen to go: its place in the file and its number.
struct PurgedDocument {
    // Both values are copied out during the walk, since the file's record buffer no longer holds
    // this header when the deleting starts.
    std::int32_t Position = 0;
    std::array<char, kNumberSize> Number{};
};

void purgeLinesOf(const DocumentPurgeKind& aKind, TVexaBtrieve& aLines, const char* aNumber)
{
    // The number followed by line number 0; each line is sought again after the one before went.
    char key[kNumberSize + sizeof(std::uint16_t)] = {};
    std::memcpy(key, aNumber, kNumberSize);
    while (findGreaterOrEqual(aLines, aKind.LineKey, key, sizeof key)) {
        // The seek may land on the next document's line, so the whole number field is compared
        // before anything is deleted.
        if (std::memcmp(static_cast<const char*>(aLines.Data()) + kNumberInLine, aNumber, kNumberSize) != 0)
            break;
        aLines.DeleteRecord();
    }
}

}  // namespace

const DocumentPurgeKind& salesInvoicePurge() { return kSales; }
const DocumentPurgeKind& purchasePurge() { return kPurchases; }

int countDocuments(const DocumentPurgeKind& aKind, TVexaBtrieve& aHeaders, std::int32_t aToDate)
{
    int count = 0;
    TKeyBuff key{};
    for (aHeaders.FirstKey(aKind.DateKey, key); aHeaders.IsamOK; aHeaders.NextKey(aKind.DateKey, key)) {
        std::int32_t date = 0;
        // The date is the first part of the key, so the key buffer is enough. Keys come in date
        // order, so the first date past the limit ends the count.
        std::memcpy(&date, key, sizeof date);
        if (date > aToDate)
            break;
        ++count;
    }
    return count;
}

// Chooses, deletes and commits inside one transaction. An exception leaves without reaching
// Commit; a stop does not, so what was chosen before it is still deleted and committed.
DocumentPurgeCount purgeDocuments(const DocumentPurgeKind& aKind, TVexaBtrieve& aHeaders, TVexaBtrieve& aLines,
                                  std::int32_t aToDate, const RunHooks& aHooks)
{
    DocumentPurgeCount count;
    aHooks.showStatus(QString::fromUtf8(aKind.Status));
    TKeyBuff from{}, to{};
    // Only the date is set in the upper key. The range sizes the progress display and does not
    // limit the walk below.
    std::memcpy(to, &aToDate, sizeof aToDate);
    aHooks.startProgress(RecordsInKeyRange(aHeaders, aKind.DateKey, from, to), QStringLiteral("minutėlę..."));
    const std::unique_ptr<RunTransaction> transaction = aHooks.begin(aHeaders);
    // The invoices are chosen in date order, so that a stop keeps the oldest ones gone; they
    // are deleted afterwards file by file, the headers by their place in the file and the lines
    // by number. Dates follow neither, and deleting in date order would touch the store's pages
    // at random, each many times over, where a long run's changes no longer fit its cache.
    std::vector<PurgedDocument> chosen;
    aHeaders.SetKeyNumber(aKind.DateKey);
    for (bool found = aHeaders.FirstRecord(); found; found = aHeaders.NextRecord()) {
        aHooks.step();
        // Asked before the current header is counted or noted: a stop seen on the third header
        // leaves two chosen.
        if (aHooks.stopRequested && aHooks.stopRequested()) {
            count.Stopped = true;
            break;
        }
        const char* header = static_cast<const char*>(aHeaders.Data());
        std::int32_t date = 0;
        std::memcpy(&date, header + aKind.DateOffset, sizeof date);
        if (date > aToDate)
            break;
        // Counted when chosen, not when deleted. The figure holds because the loop below deletes
        // every chosen header before the commit.
        ++count.Deleted;
        QString number, shown;
        Data2String(aHeaders, header, aKind.NumberItem, number);
        Data2String(aHeaders, header, aKind.DateItem, shown);
        aHooks.showStatus(QStringLiteral("Ištrinam #") + number + QStringLiteral(": ") + shown);
        PurgedDocument& d = chosen.emplace_back();
        d.Position = aHeaders.Position();
        std::memcpy(d.Number.data(), header, kNumberSize);
    }
    std::sort(chosen.begin(), chosen.end(),
              [](const PurgedDocument& a, const PurgedDocument& b) { return a.Position < b.Position; });
    for (const PurgedDocument& d : chosen) {
        aHeaders.GetDirect(d.Position);
        aHeaders.DeleteRecord();
    }
    std::sort(chosen.begin(), chosen.end(),
              [](const PurgedDocument& a, const PurgedDocument& b) { return a.Number < b.Number; });
    // The lines are found by the noted numbers alone, so it does not matter that their headers are
    // already gone.
    for (const PurgedDocument& d : chosen)
        purgeLinesOf(aKind, aLines, d.Number.data());
    transaction->Commit();
    aHooks.stopProgress();
    aHooks.showStatus(QString());
    return count;
}

TDocumentPurgeForm::TDocumentPurgeForm(QWidget* aOwner, const DocumentPurgeKind& aKind)
    : TMaintenanceToolForm(aOwner, {.Name = QString::fromUtf8(aKind.Name),
                                    .Caption = QString::fromUtf8(aKind.Caption),
                                    .Buttons = {bbiCOPY, bbiSAVE, bbiCANCEL},
                                    .Files = {aKind.Headers, aKind.Lines},
                                    .MainFile = aKind.Headers,
                                    .Word = QString::fromUtf8(aKind.Word),
                                    .Right = pwPERIODIC,
                                    .Backup = BackupControl::RadioGroup,
                                    .LookupHints = true,
                                    .RunTitle = QString::fromUtf8(aKind.RunTitle)}),
      kind_(aKind)
{
    // The two bevels, above and below the date.
    for (const bool above : {true, false}) {
        // Row 0 puts the first bevel on top, and -1 appends the second after the rows already
        // there.
        auto* bevel = new QFrame(GroupBox1);
        bevel->setFrameShape(QFrame::HLine);
        bevel->setFrameShadow(QFrame::Sunken);
        Fields->insertRow(above ? 0 : -1, bevel);
    }
    ToolReady(ToolSizing::FixedWidth, true);
}

ToolOutcome TDocumentPurgeForm::RunTool(const RunHooks& aHooks)
{
    const DocumentPurgeCount count = purgeDocuments(kind_, *Btr(kind_.Headers), *Btr(kind_.Lines), toDate, aHooks);
    ToolOutcome outcome;
    if (count.Deleted == 0)
        outcome.NothingMatched << QString::fromUtf8(kind_.Word);
    else
        outcome.Result = QString::fromUtf8(kind_.Success);
    outcome.Removed = count.Deleted;
    return outcome;
}

// Takes the same date and the same inclusive limit as RunTool, so it gives what an unstopped purge
// would delete. Lines are not counted; the noun itself says they go too.
std::optional<RemovalCount> TDocumentPurgeForm::CountRemoved(const RunHooks&)
{
    return RemovalCount{.What = QString::fromUtf8(kind_.Counted),
                        .Count = countDocuments(kind_, *Btr(kind_.Headers), toDate),
                        .AlsoWhat = {},
                        .AlsoCount = 0};
}

}  // namespace vx
