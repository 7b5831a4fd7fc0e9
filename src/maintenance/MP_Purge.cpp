/*
 * Deletes bank and cash documents up to a date, by kind, and counts beforehand what would go. The
 * form turns its check boxes into kind letters, where a lone 'A' takes in every kind; counting and
 * purging start from the same letters and date. A purge first makes sure that each kind exists,
 * then opens one transaction and handles the kinds one after another. For each kind it walks the
 * file in date order, collects record positions, and deletes only when the walk is over. A stop
 * request ends the walk but keeps the work done so far.
 */
#include "maintenance/MP_Purge.h"

#include "data/Data_Utl.h"
#include "data/MP_Dat.h"
#include "data/MyErrors.h"
#include "ledger/LedgerRun.h"
#include "shell/DialogRegistry.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace vx {

namespace {

// Existence is looked up by the code key, while counting and purging walk the date key. The kind
// letter is byte 21 in the first and byte 4 in the second.
constexpr TKeyNumber kCodeKey = keys::MPTH::CodeOrderType;
constexpr TKeyNumber kDateKey = keys::MPTH::DateOrderType;
// The kind letter's place in a key of Code (21 bytes) and the kind.
constexpr std::size_t kLetterInCodeKey = sizeof(long_code_type);
// A key of Date holds the date (as the record does), then the kind.
constexpr std::size_t kLetterInDateKey = sizeof(std::int32_t);

// The order matters: the first six entries pair by index with the form's check boxes and with
// kMoneyBoxNames, and 'A' must stay behind them. The texts are UTF-8 and are read with fromUtf8.
const std::array<MoneyDocumentKind, 7> kKinds{{
    {'C', "Kasos išlaidų orderius", "Kasos išlaidų orderio", "Kasos išlaidų orderis",
     "Kasos išlaidų orderiai ištrinti sėkmingai."},
    {'R', "Kasos pajamų orderius", "Kasos pajamų orderio", "Kasos pajamų orderis",
     "Kasos pajamų orderiai ištrinti sėkmingai."},
    {'P', "Pinigų priėmimo kvitus", "Pinigų priėmimo kvito", "Pinigų priėmimo kvitas",
     "Pinigų priėmimo kvitai ištrinti sėkmingai."},
    {'U', "Gautus pinigų priėm.kv.", "Gautų pinigų priėmimo kvito", "Gautas pinigų priėmimo kvitas",
     "Gauti pinigų priėmimo kvitai ištrinti sėkmingai."},
    {'B', "Mokėjimo nurodymus", "Mokėjimo nurodymo", "Mokėjimo nurodymas", "Mokėjimo nurodymai ištrinti sėkmingai."},
    {'D', "Debeto pavedimus", "Debeto pavedimo", "Debeto pavedimas", "Debeto pavedimai ištrinti sėkmingai."},
    {'A', "Banką/kasą", "Banko/kasos", "Bankas/kasa", "Bankas/kasa ištrinti sėkmingai."},
}};

const char* const kMoneyBoxNames[6] = {"cbCashOrders", "cbCashReceipts", "cbPPK", "cbPPP", "cbPaymentOrders",
                                  "cbPaymentReceipts"};

// 'A' as the wanted letter matches any document, whatever letter it carries.
bool ofKind(char aLetter, char aWanted) { return aWanted == 'A' || aLetter == aWanted; }

}  // namespace

const std::array<MoneyDocumentKind, 7>& moneyDocumentKinds() { return kKinds; }

// The reference points into the constant table, so it stays valid. A letter not in the table
// raises.
const MoneyDocumentKind& moneyDocumentKind(char aLetter)
{
    for (const MoneyDocumentKind& k : kKinds)
        if (k.Letter == aLetter)
            return k;
    throw AssertionFailure(QStringLiteral("MP_PURGE -> no kind ") + QLatin1Char(aLetter));
}

// Reads key images only and returns at the first match; a missing kind costs a walk over the whole
// file. Dates play no part, so a kind whose documents are all later than the purge date still
// passes. An empty file raises for any letter.
void requireMoneyDocuments(TVexaBtrieve& aMpth, char aLetter)
{
    TKeyBuff key{};
    for (aMpth.FirstKey(kCodeKey, key); aMpth.IsamOK; aMpth.NextKey(kCodeKey, key))
        if (ofKind(char(key[kLetterInCodeKey]), aLetter))
            return;
    throw EVexadorException(1052, QString::fromUtf8(moneyDocumentKind(aLetter).Word), QString());
}

MoneyPurgeCount purgeMoneyKind(TVexaBtrieve& aMpth, char aLetter, std::int32_t aToDate, const RunHooks& aHooks)
{
    MoneyPurgeCount count;
    // Of every kind the whole record is wanted, so the walk reads records. Of one kind it reads
    // the date key's images alone (they hold the kind) and fetches only the kind's own records
    // by their place, through a second position on the file: a fetch on the walk's own position
    // would start its read-ahead again at every document taken.
    const bool everyKind = aLetter == 'A';
    std::unique_ptr<TVexaBtrieve> byPlace;
    if (!everyKind) {
        // The second position opens the same file with the name, owner and mode of the first.
        byPlace = std::make_unique<TVexaBtrieve>(aMpth.ldDb);
        byPlace->SetName(aMpth.Name());
        byPlace->SetOwnerName(aMpth.Owner());
        byPlace->SetOpenMode(aMpth.OpenMode());
        byPlace->Open();
    }
    TVexaBtrieve& records = everyKind ? aMpth : *byPlace;
    TKeyBuff key{};
    // Hides which walk is in use: both forms move aMpth one document on in date order and answer
    // whether there was one.
    const auto next = [&](bool aFirst) {
        if (everyKind)
            return aFirst ? aMpth.FirstRecord() : aMpth.NextRecord();
        if (aFirst)
            aMpth.FirstKey(kDateKey, key);
        else
            aMpth.NextKey(kDateKey, key);
        return aMpth.IsamOK;
    };
    // Chosen in date order, so that a stop keeps the oldest ones gone, then deleted by their
    // place in the file: in date order the deletes would touch the store's pages at random.
    std::vector<std::int32_t> chosen;
    // FirstRecord and NextRecord follow the key set here; the key walk names its key in each call.
    aMpth.SetKeyNumber(kDateKey);
    for (bool found = next(true); found; found = next(false)) {
        aHooks.step();
        // stopRequested may be empty, so it is tested before it is called. Documents chosen before
        // the stop are still deleted below.
        if (aHooks.stopRequested && aHooks.stopRequested()) {
            count.Stopped = true;
            break;
        }
        std::int32_t date = 0;
        char letter = 0;
        if (everyKind) {
            const auto& doc = rec<mp_trans_header_record_type>(aMpth);
            date = doc.Date;
            letter = doc.OrderType;
        } else {
            std::memcpy(&date, key, sizeof date);
            letter = char(key[kLetterInDateKey]);
        }
        // The walk is in date order, so the first later date ends it and the date itself is
        // included. With aToDate 100 and dates 90, 100, 101, the first two are taken and 101 ends
        // the loop.
        if (date > aToDate)
            break;
        if (!ofKind(letter, aLetter))
            continue;
        // The position belongs to the file, not to the handle, so the second handle can fetch the
        // same document by it.
        const std::int32_t position = aMpth.Position();
        if (!everyKind)
            records.GetDirect(position);
        // Counted when chosen; the deletes follow in this same call.
        ++count.Deleted;
        QString number, shownDate;
        Data2String(records, records.Data(), 2, number);
        Data2String(records, records.Data(), 3, shownDate);
        aHooks.showStatus(QStringLiteral("Ištrinam #") + number + QStringLiteral(": ") + shownDate);
        chosen.push_back(position);
    }
    byPlace.reset();
    // Positions chosen as 40, 8, 24 are deleted as 8, 24, 40.
    std::sort(chosen.begin(), chosen.end());
    for (const std::int32_t position : chosen) {
        // DeleteRecord removes the current record, so each position is made current first.
        aMpth.GetDirect(position);
        aMpth.DeleteRecord();
    }
    return count;
}

// One pass serves all the letters, and a document counts once even if several of them match it, as
// 'A' and 'C' both would for a cash order.
int countMoneyDocuments(TVexaBtrieve& aMpth, const std::vector<char>& aLetters, std::int32_t aToDate)
{
    for (char letter : aLetters)
        requireMoneyDocuments(aMpth, letter);
    int count = 0;
    TKeyBuff key{};
    for (aMpth.FirstKey(kDateKey, key); aMpth.IsamOK; aMpth.NextKey(kDateKey, key)) {
        std::int32_t date = 0;
        std::memcpy(&date, key, sizeof date);
        if (date > aToDate)
            break;
        const char letter = char(key[kLetterInDateKey]);
        if (std::any_of(aLetters.begin(), aLetters.end(), [letter](char aWanted) { return ofKind(letter, aWanted); }))
            ++count;
    }
    return count;
}

std::vector<MoneyPurgeCount> purgeMoneyDocuments(TVexaBtrieve& aMpth, const std::vector<char>& aLetters,
                                                 std::int32_t aToDate, const RunHooks& aHooks)
{
    // All kinds are checked before the transaction begins, so a missing one raises while nothing
    // has been deleted.
    for (char letter : aLetters)
        requireMoneyDocuments(aMpth, letter);
    std::vector<MoneyPurgeCount> counts;
    const std::unique_ptr<RunTransaction> transaction = aHooks.begin(aMpth);
    for (char letter : aLetters) {
        aHooks.showStatus(QString::fromUtf8(moneyDocumentKind(letter).Status));
        TKeyBuff from{}, to{};
        std::memcpy(to, &aToDate, sizeof aToDate);
        // The walk steps once for each document it passes, of whatever kind, so the progress total
        // is taken over all kinds and not just this letter's.
        aHooks.startProgress(RecordsInKeyRange(aMpth, kDateKey, from, to), QString());
        counts.push_back(purgeMoneyKind(aMpth, letter, aToDate, aHooks));
        aHooks.stopProgress();
        aHooks.showStatus(QString());
        // After a stop the remaining kinds are not run and have no entry, so the answer can be
        // shorter than aLetters. Commit is still reached and keeps what was deleted; an exception
        // would pass it by.
        if (counts.back().Stopped)
            break;
    }
    transaction->Commit();
    return counts;
}

}  // namespace vx

namespace {

// Initialising the constant registers the form by name during static initialisation.
const bool mpPurgeFormRegistered =
    registerDialogClass<TMPPurgeForm>(QStringLiteral("TMPPurgeForm"), {.SingleInstance = true});

}  // namespace

TMPPurgeForm::TMPPurgeForm(QWidget* aOwner)
    : TMaintenanceToolForm(aOwner, {.Name = QStringLiteral("TMPPurgeForm"),
                                    .Caption = QStringLiteral("Banko ir kasos dokumentų ištrynimas"),
                                    .Buttons = {bbiCOPY, _bbiEXIT},
                                    .Files = {dbMPTH},
                                    .MainFile = dbMPTH,
                                    .Word = QStringLiteral("Banko/kasos"),
                                    .Right = pwPERIODIC,
                                    .Backup = vx::BackupControl::PictureButtons,
                                    .RunTitle = QStringLiteral("Banko/kasos dokumentų ištrynimas")})
{
    cbCash = new QCheckBox(QString::fromUtf8(vx::moneyDocumentKind('A').Caption), GroupBox1);
    cbCash->setObjectName(QStringLiteral("cbCash"));
    auto* GroupBox3 = new QGroupBox(GroupBox1);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    auto* boxes = new QVBoxLayout(GroupBox3);
    // Box i takes its caption from kind i, the same pairing by which letters() turns the box back
    // into a letter.
    for (std::size_t i = 0; i < cbKinds.size(); ++i) {
        cbKinds[i] = new QCheckBox(QString::fromUtf8(vx::moneyDocumentKinds()[i].Caption), GroupBox3);
        cbKinds[i]->setObjectName(QString::fromLatin1(vx::kMoneyBoxNames[i]));
        boxes->addWidget(cbKinds[i]);
        connect(cbKinds[i], &QCheckBox::clicked, this, [this] { cbCashesClick(); });
    }
    // The handlers hang on clicked, which setChecked does not raise, so the two can set each
    // other's boxes without calling each other.
    connect(cbCash, &QCheckBox::clicked, this, [this] { cbCashClick(); });
    Fields->insertRow(0, cbCash);
    Fields->insertRow(1, GroupBox3);
    cbCash->setChecked(true);
    // Called by hand, because setChecked above raises no click and the kinds' boxes would stay
    // empty.
    cbCashClick();
    ToolReady(vx::ToolSizing::Resizable, false);
}

void TMPPurgeForm::cbCashClick()
{
    // Unticking cbCash leaves the kinds' boxes as they are, ready for single ones to be unticked.
    if (!cbCash->isChecked())
        return;
    for (QCheckBox* c : cbKinds)
        c->setChecked(true);
}

// With all six ticked, unticking one makes the result false and clears cbCash, while the other
// five keep their ticks.
void TMPPurgeForm::cbCashesClick()
{
    bool all = true;
    for (QCheckBox* c : cbKinds)
        all = all && c->isChecked();
    cbCash->setChecked(all);
}

// 'A' stands alone when cbCash is ticked, which makes the run a single walk; otherwise each ticked
// kind is a walk of its own, in table order. With nothing ticked the list is empty.
std::vector<char> TMPPurgeForm::letters() const
{
    std::vector<char> letters;
    if (cbCash->isChecked())
        letters.push_back('A');
    else
        for (std::size_t i = 0; i < cbKinds.size(); ++i)
            if (cbKinds[i]->isChecked())
                letters.push_back(vx::moneyDocumentKinds()[i].Letter);
    return letters;
}

// Uses the same letters and date as RunTool, so the number shown refers to the documents the run
// would take. A kind with no document raises here already.
std::optional<vx::RemovalCount> TMPPurgeForm::CountRemoved(const vx::RunHooks&)
{
    return vx::RemovalCount{.What = QStringLiteral("dokumentų"),
                            .Count = vx::countMoneyDocuments(*Btr(dbMPTH), letters(), toDate),
                            .AlsoWhat = {},
                            .AlsoCount = 0};
}

vx::ToolOutcome TMPPurgeForm::RunTool(const vx::RunHooks& aHooks)
{
    const std::vector<char> letters = this->letters();
    const std::vector<vx::MoneyPurgeCount> counts = vx::purgeMoneyDocuments(*Btr(dbMPTH), letters, toDate, aHooks);
    vx::ToolOutcome outcome;
    int deleted = 0;
    // The loop goes by counts, which a stop can leave shorter than letters; entry i of both is the
    // same kind.
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const vx::MoneyDocumentKind& kind = vx::moneyDocumentKind(letters[i]);
        deleted += counts[i].Deleted;
        // A kind that exists but has nothing up to the date is reported by its word; 'A' is not.
        // With C at 3 and R at 0, Removed becomes 3 and NothingMatched holds the word for R.
        if (counts[i].Deleted == 0 && letters[i] != 'A') {
            outcome.NothingMatched << QString::fromUtf8(kind.Word);
            outcome.Result.clear();
        } else
            outcome.Result = QString::fromUtf8(kind.Success);
    }
    outcome.Removed = deleted;
    return outcome;
}
