/*
 * Carries out the salvage of one pair of header and line tables and holds the walking, reading and
 * reporting helpers behind it. SalvageHeaderLineFiles takes the store alone and hands over to
 * PairSalvage::run, which checks, asks, counts, reads the records into memory, closes the old
 * tables and only then builds the new store. A header and its lines are tied by bytes alone: the
 * header's key must equal the first prefix_ bytes of the line key. The walks turn engine errors of
 * their own steps into a SalvageWalk result. The figures gather in one SalvageCounts, which the
 * report functions turn into text.
 */
#include "maintenance/SalvageHeaderLine.h"

#include "data/BtrFiles.h"
#include "data/Data_Utl.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/TxBtrieve.h"
#include "data/Vexa_DB.h"
#include "data/lBtrErr.h"
#include "maintenance/SalvageCount.h"
#include "maintenance/SalvageStore.h"
#include "shell/Run.h"

#include <QLocale>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

namespace vx {

void SalvageHooks::status(int aLine, const QString& aText) const
{
    if (Status)
        Status(aLine, aText);
}

void SalvageHooks::info(const QString& aText) const
{
    if (Info)
        Info(aText);
}

bool SalvageHooks::confirm(const QString& aQuestion) const { return !Confirm || Confirm(aQuestion); }

void SalvageHooks::startProgress(int aMaximum) const
{
    if (ProgressStart)
        ProgressStart(aMaximum);
}

void SalvageHooks::step() const
{
    if (ProgressStep)
        ProgressStep();
}

bool SalvageHooks::stopAsked() const { return StopRequested && StopRequested(); }

std::unique_ptr<TxBtrieve> salvageOpenTable(const QString& aPath)
{
    auto file = std::make_unique<TxBtrieve>();
    file->SetName(String2Kbl(aPath));
    file->SetUseChunkOperation(false);
    file->Open();
    return file;
}

namespace {

// One pair's salvage with its open tables and its texts.
class PairSalvage {
public:
    // The pair, the hooks and the counts are kept as references, so they must outlive the object;
    // only the folder is copied. prefix_ is the length of the header's key, and every match of a
    // line to its header rests on it.
    PairSalvage(const QString& aFolder, const SalvagePair& aPair, const SalvageHooks& aHooks, SalvageCounts& aCounts)
        : folder_(aFolder), pair_(aPair), hooks_(aHooks), c_(aCounts),
          prefix_(KeyLength(aPair.Header, aPair.HeaderKey))
    {
    }

    SalvageEnd run()
    {
        header_ = salvageOpenTable(salvageTableName(folder_, "vexa", pair_.Header));
        c_.RegisteredHeaders = header_->RecordCount();
        // With no registered header the run ends before the line table is opened, so
        // RegisteredLines stays as the caller gave it.
        if (c_.RegisteredHeaders == 0) {
            hooks_.info(EVexadorException(1020, pair_.Name).message());
            return SalvageEnd::Empty;
        }
        line_ = salvageOpenTable(salvageTableName(folder_, "vexa", pair_.Line));
        c_.RegisteredLines = line_->RecordCount();
        // FindRecord and SearchRecord write a whole record into these buffers, so they must have
        // the record size before check() runs.
        headerRecord_.resize(header_->RecSize());
        lineRecord_.resize(line_->RecSize());

        check();
        // A read error counts as a difference by itself, and so does either figure: 50 of 50
        // headers but 119 of 120 lines still asks the question about a mismatch.
        const bool differ = c_.ReadError || c_.HeadersRead != c_.RegisteredHeaders || c_.LinesRead != c_.RegisteredLines;
        const QString question =
            differ ? QStringLiteral("Nuskaitytų įrašų skaičius nesutampa su užregistruotu. Ar restauruoti duomenų bazę?")
                   : QStringLiteral("Įrašai patikrinti - klaidų nerasta. ") + QStringLiteral("Perrašyti duomenų bazę?");
        if (hooks_.Confirm && !hooks_.Confirm(question))
            return SalvageEnd::Declined;

        // Both counts and KeyOrder only go into the figures: copyReadable writes in address order
        // whichever count is higher.
        countPhysical();
        countByKey();
        c_.KeyOrder = c_.ByKey > c_.Physical;

        // Every record the store can still read, each by its address: a damaged page costs
        // only its own records, where a walk would end there.
        const std::vector<SalvageRecord> headers = salvageReadable(*header_, c_.RegisteredHeaders, c_.HeaderDamage);
        const std::vector<SalvageRecord> lines = salvageReadable(*line_, c_.RegisteredLines, c_.LineDamage);
        c_.HeadersReadable = int32_t(headers.size());
        c_.LinesReadable = int32_t(lines.size());
        // From here on the copy works from the two vectors in memory. The old tables are closed
        // now because exchange() needs every file of the company's store closed.
        header_.reset();
        line_.reset();
        SalvageStore fresh(folder_, {pair_.Header, pair_.Line});
        newHeader_ = fresh.createTable(pair_.Header);
        newLine_ = fresh.createTable(pair_.Line);
        startPass(true);
        // The outcome is held until both new tables are closed, since the work folder is either
        // exchanged or removed next, and neither may meet an open file. On a stop, fresh goes out
        // of scope without exchange() and the company stays as it was.
        const bool stopped = copyReadable(headers, lines);
        newHeader_.reset();
        newLine_.reset();
        if (stopped)
            return SalvageEnd::Stopped;
        c_.KeptStore = fresh.exchange();
        return SalvageEnd::Swapped;
    }

private:

    QString keyText(db_type aDb, TKeyNumber aKey, const TKeyBuff& aBuf) const
    {
        QString text;
        Key2String(aDb, aKey, aBuf, text);
        return text.trimmed();
    }

    void startPass(bool aWithLines)
    {
        salvageStartPass(hooks_, QString(), c_.RegisteredHeaders, c_.RegisteredLines, aWithLines);
    }

    // The search value of a header's lines: the first bytes of its key, the rest zero.
    void lineSearch(const TKeyBuff& aHeaderKey, TKeyBuff& aSearch) const
    {
        // Zero bytes after the prefix make the search begin at the lowest place a line of this
        // header can have, whatever the rest of the line key holds.
        std::memset(aSearch, 0, sizeof aSearch);
        std::memcpy(aSearch, aHeaderKey, size_t(prefix_));
    }
    bool ownLine(const TKeyBuff& aLineKey, const TKeyBuff& aSearch) const
    {
        // Only the prefix is compared; the remaining bytes tell the lines of one header apart and
        // differ from line to line.
        return std::memcmp(aLineKey, aSearch, size_t(prefix_)) == 0;
    }

    // Reads the lines of the header whose key is in aHeaderKey; aEach gets each one.
    void walkLines(const TKeyBuff& aHeaderKey, const std::function<void()>& aEach)
    {
        // The search value stays untouched in its own buffer while key moves on with each record,
        // so ownLine can tell where the next header's lines begin. A header without lines ends the
        // loop at once. Engine errors are not caught here: they reach the catch in check().
        TKeyBuff search;
        lineSearch(aHeaderKey, search);
        TKeyBuff key;
        std::memcpy(key, search, sizeof key);
        int32_t ref = 0;
        line_->SearchRecord(pair_.LineKey, key, ref, lineRecord_.data());
        while (line_->IsamOK && ownLine(key, search)) {
            hooks_.status(3, QStringLiteral("Skaitom įrašų eilutes: ") + keyText(pair_.Line, pair_.LineKey, key));
            aEach();
            line_->xNextRecord(pair_.LineKey, key, ref, lineRecord_.data());
        }
    }

    void check()
    {
        startPass(true);
        int32_t ref = 0;
        const SalvageWalk walk = salvageKeys(*header_, pair_.HeaderKey, true, [&](const TKeyBuff& aKey) {
            TKeyBuff key;
            // The walk hands its key over as const, while FindRecord takes a buffer it may write
            // to, hence the copy.
            std::memcpy(key, aKey, sizeof key);
            try {
                header_->FindRecord(pair_.HeaderKey, key, ref, headerRecord_.data());
                hooks_.step();
                hooks_.status(1, QStringLiteral("Skaitom įrašus: ") + keyText(pair_.Header, pair_.HeaderKey, key));
                ++c_.HeadersRead;
                hooks_.status(2, salvageRegistered(c_.RegisteredHeaders, ", nuskaityta: ", c_.HeadersRead));
                walkLines(key, [&] {
                    ++c_.LinesRead;
                    hooks_.status(4, salvageRegistered(c_.RegisteredLines, ", nuskaityta: ", c_.LinesRead));
                });
            } catch (const EBtrieveException&) {
                // One unreadable header or line ends the whole check, not just that header. What
                // was counted up to then stays, so the figures show how far the walk came.
                return SalvageStep::Failed;
            }
            return SalvageStep::Next;
        });
        // The check never returns SalvageStep::Stopped, so any result but Whole means an engine
        // error here.
        if (walk != SalvageWalk::Whole)
            c_.ReadError = true;
    }

    void countPhysical()
    {
        startPass(false);
        const SalvageCountShow show = salvageCountShow(hooks_);
        // A physical step yields a record but no key, so the key shown in the status line is built
        // from the record in the table's buffer.
        salvageCountPhysical(*header_, c_.RegisteredHeaders, c_.Physical, show, [this](bool aForward) {
            TKeyBuff key{};
            Record2Key(pair_.Header, header_->Data(), pair_.HeaderKey, key);
            return (aForward ? QStringLiteral("Skaitom įrašus nuosekliai: ") : QStringLiteral("Skaitom įrašus nuo galo: ")) +
                   keyText(pair_.Header, pair_.HeaderKey, key);
        });
    }

    void countByKey()
    {
        startPass(false);
        salvageCountByKey(
            *header_, pair_.HeaderKey, c_.RegisteredHeaders, c_.ByKey, salvageCountShow(hooks_),
            [this](bool aForward, const TKeyBuff& aKey) {
                return (aForward ? QStringLiteral("Skaitom įrašus nuosekliai pagal raktą: ")
                                 : QStringLiteral("Skaitom įrašus nuo galo pagal raktą: ")) +
                       keyText(pair_.Header, pair_.HeaderKey, aKey);
            },
            [this](const TKeyBuff& aKey) {
                // An unreadable header is no header the key leads to.
                try {
                    // FindRecord gets a copy, as in check(), so that the key of the walk stays as
                    // it was read.
                    TKeyBuff equal;
                    std::memcpy(equal, aKey, sizeof equal);
                    int32_t ref = 0;
                    header_->FindRecord(pair_.HeaderKey, equal, ref, headerRecord_.data());
                    return header_->IsamOK;
                } catch (const EBtrieveException&) {
                    return false;
                }
            });
    }

    // The readable headers in address order, each with the readable lines whose line key
    // begins with its key, in address order; lines of no readable header are counted.
    bool copyReadable(const std::vector<SalvageRecord>& aHeaders, const std::vector<SalvageRecord>& aLines)
    {
        // Groups the lines by the first prefix_ bytes of their key, so each header finds its own
        // by one lookup instead of a pass over all lines. The map holds pointers into aLines,
        // which must not change while the map is in use. Lines are added in address order and keep
        // it within each group.
        std::map<QByteArray, std::vector<const QByteArray*>> byHeader;
        for (const SalvageRecord& l : aLines) {
            // The buffer is zeroed first, so no byte of it is left undefined when the prefix is
            // taken from it.
            TKeyBuff key{};
            Record2Key(pair_.Line, l.Record.constData(), pair_.LineKey, key);
            byHeader[QByteArray(reinterpret_cast<const char*>(key), prefix_)].push_back(&l.Record);
        }
        // The first index of the line table decides whether lines are numbered by the engine. Only
        // a key that is both of an extended type and an autoincrement has its field cleared below.
        const TKeyDescription number = DbIndDescr(pair_.Line)[0].Specs;
        const bool autoNumber = (number.KeyFlags & kfEXTTYPE) && number.ExtendedKey == ktAUTOINC;
        int32_t withHeader = 0;
        for (const SalvageRecord& h : aHeaders) {
            hooks_.step();
            // A stop is looked at between headers only, so a header once begun gets all its lines
            // before the copy can end.
            if (hooks_.stopAsked())
                return true;
            TKeyBuff key{};
            Record2Key(pair_.Header, h.Record.constData(), pair_.HeaderKey, key);
            hooks_.status(1, QStringLiteral("Skaitom įrašus: ") + keyText(pair_.Header, pair_.HeaderKey, key));
            // The copy takes the old record's length, so the new table's buffer must hold at least
            // as much; both tables are of the same kind.
            std::memcpy(newHeader_->Data(), h.Record.constData(), size_t(h.Record.size()));
            newHeader_->InsertRecord();
            ++c_.HeadersWritten;
            hooks_.status(2, salvageRegistered(c_.RegisteredHeaders, ", užrašyta: ", c_.HeadersWritten));
            const auto own = byHeader.find(QByteArray(reinterpret_cast<const char*>(key), prefix_));
            // A header without readable lines is still kept, as it was inserted before this
            // lookup.
            if (own == byHeader.end())
                continue;
            for (const QByteArray* line : own->second) {
                QByteArray l = *line;
                // Btrieve gives the next number to an autoincrement field that is zero on insert,
                // while a kept old number could clash. Key positions count from 1, so a key at
                // position 5 with length 4 clears bytes 4 to 7. The change is made in a copy; the
                // record in aLines stays whole.
                if (autoNumber)
                    std::memset(l.data() + number.KeyPosition - 1, 0, number.KeyLength);
                std::memcpy(newLine_->Data(), l.constData(), size_t(l.size()));
                newLine_->InsertRecord();
                ++c_.LinesWritten;
                ++withHeader;
                hooks_.status(4, salvageRegistered(c_.RegisteredLines, ", užrašyta: ", c_.LinesWritten));
            }
        }
        // Readable lines that no header claimed: with 10 lines read and 7 written under their
        // headers, 3 are reported as left out.
        c_.LinesWithoutHeader = int32_t(aLines.size()) - withHeader;
        return false;
    }

    const QString folder_;
    const SalvagePair& pair_;
    const SalvageHooks& hooks_;
    SalvageCounts& c_;
    const int prefix_;
    std::unique_ptr<TxBtrieve> header_, line_, newHeader_, newLine_;
    std::vector<uint8_t> headerRecord_, lineRecord_;
};

}  // namespace

// An empty table gives Whole without a call of aEach. Only the engine's own steps are guarded: an
// exception thrown by aEach passes through to the caller.
SalvageWalk salvageSteps(TxBtrieve& aFile, bool aForward, const std::function<SalvageStep()>& aEach)
{
    bool more = false;
    try {
        more = aForward ? aFile.StepFirstRecord() : aFile.StepLastRecord();
    } catch (const EBtrieveException&) {
        return SalvageWalk::Failed;
    }
    while (more) {
        // Next alone goes on. The two other answers end the walk before another step is taken and
        // keep the difference between a stop and a failure.
        if (const SalvageStep step = aEach(); step != SalvageStep::Next)
            return step == SalvageStep::Stopped ? SalvageWalk::Stopped : SalvageWalk::Failed;
        try {
            more = aForward ? aFile.StepNextRecord() : aFile.StepPrevRecord();
        } catch (const EBtrieveException&) {
            return SalvageWalk::Failed;
        }
    }
    return SalvageWalk::Whole;
}

bool salvageCountSteps(TxBtrieve& aFile, bool aForward, int32_t aRegistered, int32_t& aPhysical,
                       const std::function<void()>& aShow)
{
    // Kept in 64 bits, since 16 times a large count does not fit in 32. With 10 registered records
    // the limit is 160: the 161st sets aPhysical to 0 and fails the walk. aPhysical is not cleared
    // at the start, so it goes on from the caller's value.
    const int64_t guard = int64_t(aRegistered) * 16;
    return salvageSteps(aFile, aForward, [&] {
               ++aPhysical;
               aShow();
               if (aPhysical > guard) {
                   aPhysical = 0;
                   return SalvageStep::Failed;
               }
               return SalvageStep::Next;
           }) == SalvageWalk::Whole;
}

// Works in two passes: the first steps from both ends merely to learn the highest address, the
// second asks for each address from 1 by itself. A step walk that breaks off therefore lowers the
// bound at worst; it does not decide which records are read.
std::vector<SalvageRecord> salvageReadable(TxBtrieve& aFile, int32_t aRegistered, SalvageDamage& aDamage)
{
    int32_t highest = 0;
    // A chain that comes round again is left as the counts leave it.
    const int64_t guard = 16 * int64_t(std::max<int32_t>(aRegistered, 1));
    // The backward walk begins at the physical end, so it can give a high address even when the
    // forward one breaks off early. The results of both walks are ignored on purpose: whatever
    // they reached counts.
    for (const bool forward : {true, false}) {
        int64_t steps = 0;
        salvageSteps(aFile, forward, [&] {
            highest = std::max(highest, aFile.Position());
            return ++steps > guard ? SalvageStep::Failed : SalvageStep::Next;
        });
    }
    // The margin covers records past the last one reached: a highest address of 40 with 100
    // registered records tries 1 to 140. The sum is made in 64 bits and the loop is held to the
    // 32-bit range that GetDirect takes.
    const int64_t last = int64_t(highest) + std::max<int32_t>(aRegistered, 0);
    std::vector<SalvageRecord> out;
    for (int64_t at = 1; at <= last && at <= std::numeric_limits<int32_t>::max(); ++at) {
        try {
            if (aFile.GetDirect(int32_t(at)))
                out.push_back({int32_t(at), QByteArray(static_cast<const char*>(aFile.Data()), aFile.RecSize())});
        } catch (const EBtrieveException& e) {
            // An invalid address is a place with no record and is no damage. The other errors are
            // counted raw here and cut down after the loop: with 100 registered, 90 read and 110
            // such answers, 10 remain.
            if (e.ErrorCode() != vxbtr::kInvalidAddress)
                ++aDamage.Addresses;
        }
    }
    // A damaged last page answers for every address past the table's end as well: what the
    // store could not read is never more than the records it holds and did not give.
    aDamage.Addresses = int32_t(std::min<int64_t>(aDamage.Addresses, std::max<int64_t>(0, int64_t(aRegistered) - int64_t(out.size()))));
    aDamage.Highest = int32_t(std::min<int64_t>(last, std::numeric_limits<int32_t>::max()));
    return out;
}

// The same loop as salvageSteps, except that the end shows in IsamOK after each key operation and
// not in a returned value. A table with no keys gives Whole at once.
SalvageWalk salvageKeys(TxBtrieve& aFile, TKeyNumber aKey, bool aForward,
                        const std::function<SalvageStep(const TKeyBuff& aValue)>& aEach)
{
    TKeyBuff key{};
    try {
        aForward ? aFile.FirstKey(aKey, key) : aFile.LastKey(aKey, key);
    } catch (const EBtrieveException&) {
        return SalvageWalk::Failed;
    }
    while (aFile.IsamOK) {
        if (const SalvageStep step = aEach(key); step != SalvageStep::Next)
            return step == SalvageStep::Stopped ? SalvageWalk::Stopped : SalvageWalk::Failed;
        try {
            aForward ? aFile.NextKey(aKey, key) : aFile.PrevKey(aKey, key);
        } catch (const EBtrieveException&) {
            return SalvageWalk::Failed;
        }
    }
    return SalvageWalk::Whole;
}

// A pair works only if its LineKey begins with the same bytes as its HeaderKey, because lines are
// found and matched by that prefix; a new entry must keep to this. The list is built once and
// stays for the program's life, so references to its entries remain valid.
const QList<SalvagePair>& SalvagePairs()
{
    static const QList<SalvagePair> pairs = {
        {QStringLiteral("Sąskaitos"), dbINVC, TKeyNumber{1}, dbINLN, TKeyNumber{2}},
        {QStringLiteral("Ataskaitų formos"), dbRPHD, TKeyNumber{1}, dbRPLN, TKeyNumber{2}},
        {QStringLiteral("Įsigijimai"), dbPCHD, TKeyNumber{1}, dbPCLN, TKeyNumber{2}},
        {QStringLiteral("Atsargos"), dbPDHD, TKeyNumber{1}, dbPDLN, TKeyNumber{2}},
        {QStringLiteral("Ilgalaikis turtas"), dbFAHD, TKeyNumber{2}, dbFALN, TKeyNumber{2}},
        {QStringLiteral("Skolos"), dbDCHD, TKeyNumber{2}, dbDCLN, TKeyNumber{2}},
        {QStringLiteral("Atsiskaitymai"), dbOAHD, TKeyNumber{2}, dbOALN, TKeyNumber{2}},
        {QStringLiteral("Avansiniai žiniaraščiai"), dbAVHD, TKeyNumber{1}, dbAVLN, TKeyNumber{3}},
        {QStringLiteral("Atlyginimai"), dbWPHD, TKeyNumber{1}, dbWPLN, TKeyNumber{3}},
    };
    return pairs;
}

// Nothing is put between the folder and the name, so aFolder must already end with its separator.
QString salvageTableName(const QString& aFolder, const char* aPrefix, db_type aDb)
{
    return aFolder + QLatin1String(aPrefix) + QLatin1String(DbFileCode[aDb]) + QStringLiteral(".DB");
}

SalvageEnd SalvageHeaderLineFiles(const QString& aFolder, const SalvagePair& aPair, const SalvageHooks& aHooks,
                                  SalvageCounts& aCounts)
{
    // Declared before the salvage so that it is released last, after the tables that PairSalvage
    // still holds are closed, on an exception too.
    const ExclusiveStore alone(aFolder);
    PairSalvage salvage(aFolder, aPair, aHooks, aCounts);
    return salvage.run();
}

QString salvageResult(const SalvageCounts& aCounts)
{
    return QStringLiteral("Restauravimas užbaigtas. Atstatyta ") + QString::number(aCounts.HeadersWritten) +
           salvagePercent(aCounts.HeadersWritten, aCounts.RegisteredHeaders) + QStringLiteral(" įrašų, ") +
           QString::number(aCounts.LinesWritten) + salvagePercent(aCounts.LinesWritten, aCounts.RegisteredLines) +
           QStringLiteral(" įrašų eilučių, ");
}

// The first two sentences are always there; the rest appear only with something to tell. The
// damage sentence gives both figures as soon as either is above zero, so one of them may read 0.
QString salvageReportOf(const SalvageTally& aHeaders, const SalvageTally& aLines, int32_t aLeftOut,
                        const QString& aLeftOutWhy, const QString& aKeptStore)
{
    QStringList out;
    out << QStringLiteral("Perskaityta įrašų: %1 iš %2 užregistruotų, eilučių: %3 iš %4.")
               .arg(aHeaders.Readable)
               .arg(aHeaders.Registered)
               .arg(aLines.Readable)
               .arg(aLines.Registered);
    out << QStringLiteral("Išsaugota įrašų: %1, eilučių: %2.").arg(aHeaders.Written).arg(aLines.Written);
    if (aHeaders.Damaged + aLines.Damaged > 0)
        out << QStringLiteral("Pažeistose vietose neperskaityta įrašų: %1, eilučių: %2.")
                   .arg(aHeaders.Damaged)
                   .arg(aLines.Damaged);
    if (aLeftOut > 0)
        out << QStringLiteral("Neišsaugota eilučių %1: %2.").arg(aLeftOutWhy).arg(aLeftOut);
    if (!aKeptStore.isEmpty())
        out << QStringLiteral("Ankstesni duomenys palikti faile %1.").arg(aKeptStore);
    return out.join(u'\n');
}

QString salvageReport(const SalvageCounts& aCounts)
{
    // The tallies are filled by position: registered, readable, written, damaged. A changed order
    // in SalvageTally would swap figures without an error.
    return salvageReportOf({aCounts.RegisteredHeaders, aCounts.HeadersReadable, aCounts.HeadersWritten,
                            aCounts.HeaderDamage.Addresses},
                           {aCounts.RegisteredLines, aCounts.LinesReadable, aCounts.LinesWritten,
                            aCounts.LineDamage.Addresses},
                           aCounts.LinesWithoutHeader, QStringLiteral("be perskaityto įrašo"), aCounts.KeptStore);
}

QString salvagePercent(int32_t aWritten, int32_t aRegistered)
{
    // The test for zero also keeps the division below from a zero divisor. Otherwise 3 written of
    // 4 gives 75 with two decimals, in the separator of the user's locale.
    if (aWritten == aRegistered || aRegistered == 0)
        return {};
    return QStringLiteral(" (") + QLocale().toString(double(aWritten) / aRegistered * 100.0, 'f', 2) +
           QStringLiteral("%)");
}

}  // namespace vx
