/*
 * Turns a delimited text file into records of one data file, inserted inside a single transaction.
 * importTextFile reads the source in blocks and feeds a parser, which hands each record to the
 * take lambda; take fills the target's record buffer, settles the key and inserts. The two key
 * helpers go by the key's description, so one path serves both a key that numbers itself and one
 * that the text must supply. Commit comes last, and an exception on the way leaves it uncalled.
 */
#include "maintenance/FileImpRun.h"

#include "data/Data_Utl.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Vexa_DB.h"
#include "data/Vexa_Dsc.h"
#include "data/lBtrErr.h"
#include "maintenance/ImportSource.h"
#include "maintenance/ImportTextFile.h"
#include "platform/btrieve/btrieve.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

namespace vx {

namespace {

// The size is set by hand: a 32nd entry does not compile until it is raised, while an entry taken
// out without lowering it leaves a last one with a null caption.
constexpr std::array<TextImportTarget, 31> kTextImportTargets{{
    {"Sąskaitų planas", dbACCT, 1, false},
    {"Klientai", dbCUST, 1, false},
    {"Bankai", dbBANK, 1, false},
    {"Žurnalai", dbGLJL, 1, false},
    {"RŽ įrašai", dbGLTH, 1, false},
    {"RŽ įrašų eilutės", dbGLTD, 1, false},
    {"Banko ir kasos dok.", dbMPTH, 1, false},
    {"Ataskaitų formos", dbRPHD, 1, false},
    {"Ataskaitų formų eilutės", dbRPLN, 1, false},
    {"Atsargos", dbPDHD, 2, false},
    {"Atsargų eilutės", dbPDLN, 1, false},
    {"Standart. operacijos", dbTRAN, 1, false},
    {"Ilgalaikis turtas", dbFAHD, 2, false},
    {"Ilgal. turto eilutės", dbFALN, 1, false},
    {"Atskaitingi", dbOAHD, 2, false},
    {"Atskaitingų eilutės", dbOALN, 1, false},
    {"Skolos", dbDCHD, 2, false},
    {"Skolų eilutės", dbDCLN, 1, false},
    {"Printeriai", dbPRNT, 1, false},
    {"Valiutų kursai", dbRATE, 1, false},
    {"Sąskaitos", dbINVC, 1, true},
    {"Sąskaitų eilutės", dbINLN, 1, true},
    {"Užrašai", dbMSG, 1, false},
    {"Darbuotojai", dbPERS, 1, false},
    {"Pareigybės", dbJOB, 1, false},
    {"Išmokos", dbWEXT, 2, false},
    {"Atskaitymai", dbWDED, 2, false},
    {"Avansų žiniaraščiai", dbAVHD, 1, false},
    {"Avansų eilutės", dbAVLN, 1, false},
    {"Atlyginimų žiniaraščiai", dbWPHD, 1, false},
    {"Atlyginimų eilutės", dbWPLN, 1, false},
}};

// Looks at the key's first segment only. KeySegmentIndex counts from 1, with 0 for no segment, and
// ExtendedKey is consulted only when kfEXTTYPE is set.
bool numbersItself(db_type aDb, TKeyNumber aKey)
{
    const int first = KeySegmentIndex(aDb, aKey);
    if (first == 0)
        return false;
    const TKeyDescription& s = DbIndDescr(aDb)[std::size_t(first - 1)].Specs;
    return (s.KeyFlags & kfEXTTYPE) && s.ExtendedKey == ktAUTOINC;
}

// Clears the key's first segment in aRecord: the record manager then gives the next number.
void clearFirstSegment(db_type aDb, TKeyNumber aKey, void* aRecord)
{
    // Call only after numbersItself has said yes: that rules out index 0, which would reach before
    // the array. KeyPosition counts from 1, so a segment at position 5 with length 4 clears bytes
    // 4 to 7.
    const TKeyDescription& s = DbIndDescr(aDb)[std::size_t(KeySegmentIndex(aDb, aKey) - 1)].Specs;
    std::memset(static_cast<char*>(aRecord) + s.KeyPosition - 1, 0, s.KeyLength);
}

}  // namespace

std::span<const TextImportTarget> textImportTargets() { return kTextImportTargets; }

char textImportQuote(const QString& aTyped)
{
    if (aTyped.isEmpty())
        return '\0';
    return String2Kbl(aTyped.left(1)).at(0);
}

TextImportCount importTextFile(const TextImportRequest& aRequest, const RunHooks& aHooks,
                               const std::function<void(qint64 aBytes)>& aAdvance)
{
    const QString& path = aRequest.Path;
    const QString native = QDir::toNativeSeparators(path);
    if (!QFileInfo(path).exists())
        throw EVexadorException(2, native);
    const QString fileName = QFileInfo(path).fileName();

    TVexaBtrieve target(aRequest.Target);
    target.Open();
    ImportSource source(path);
    const TKeyNumber key{aRequest.Key};
    const int keyItem = KeyItemNo(target, key);
    const bool autoNumbered = numbersItself(aRequest.Target, key);
    const DelimitedFieldMap map(*target.DDDPtr, target.RecSize(), keyItem);

    // The bar counts in int: a file of 3 GB gets a maximum of 2,147,483,647.
    aHooks.startProgress(int(std::min<qint64>(source.size(), INT_MAX)), QStringLiteral("minutėlę..."));
    std::unique_ptr<RunTransaction> transaction = aHooks.begin(target);
    TextImportCount count;
    qint64 reported = 0;
    const auto take = [&](const DelimitedRecord& r) {
        // End is an offset in the file, so records ending at 120 and 200 report 120 and 80 bytes.
        // This comes before the blank test, so that blank lines move the bar too.
        if (aAdvance)
            aAdvance(r.End - reported);
        reported = r.End;
        aHooks.checkStop();
        if (r.blank())
            return;
        void* record = target.Data();
        try {
            map.fill(r, record);
        } catch (const EVexadorException& e) {
            throw ETextImportError(e, fileName, r.Line);
        }
        // An empty key is what a self-numbering file needs, so the empty-key test belongs to the
        // other branch alone.
        if (autoNumbered) {
            clearFirstSegment(aRequest.Target, key, record);
        } else {
            TKeyBuff value{};
            Record2Key(aRequest.Target, record, key, value);
            if (IsKeyEmpty(aRequest.Target, key, value)) {
                ++count.Skipped;
                return;
            }
        }
        try {
            target.InsertRecord();
            ++count.Inserted;
        } catch (const EBtrieveException& e) {
            // Only a duplicate can be passed over; any other error leaves the import with the
            // transaction uncommitted.
            if (e.ErrorCode() != vxbtr::kDuplicateKey)
                throw;
            if (!aRequest.SkipDuplicates) {
                QString shown;
                Data2String(target, record, std::uint8_t(keyItem), shown);
                throw ETextImportError(EVexadorException(1053, itemCaption(*target.DDDPtr, keyItem), shown.trimmed()),
                                       fileName, r.Line);
            }
            ++count.Skipped;
        }
    };
    DelimitedTextParser parser(aRequest.Quote, take);
    std::array<char, 64 * 1024> buffer;
    for (qsizetype n; (n = source.read(buffer.data(), qsizetype(buffer.size()))) > 0;)
        parser.feed(buffer.data(), n);
    // Stays ahead of Commit, so that a record handed over at the end of the text still belongs to
    // the transaction.
    parser.finish();
    aHooks.stopProgress();
    transaction->Commit();
    return count;
}

}  // namespace vx
