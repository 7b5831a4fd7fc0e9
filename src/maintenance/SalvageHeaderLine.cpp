#include "maintenance/SalvageHeaderLine.h"

#include "data/BtrFiles.h"
#include "data/Comps.h"
#include "data/Data_Utl.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Vexa_DB.h"
#include "data/lBtrErr.h"
#include "shell/Run.h"

#include <QLocale>

#include <cstring>
#include <vector>

namespace vx {

namespace {

// The lines of the header being copied, each a private copy of its record.
class TLineList {
public:
    void add(const void* aRecord, int aLength) { lines_.emplace_back(static_cast<const char*>(aRecord), aLength); }
    void clear() { lines_.clear(); }
    std::vector<QByteArray>::iterator begin() { return lines_.begin(); }
    std::vector<QByteArray>::iterator end() { return lines_.end(); }

private:
    std::vector<QByteArray> lines_;
};

std::unique_ptr<TxBtrieve> openTable(const QString& aPath)
{
    auto file = std::make_unique<TxBtrieve>();
    file->SetName(String2Kbl(aPath));
    file->SetUseChunkOperation(false);
    file->Open();
    return file;
}

void dropOrRaise(const QString& aPath)
{
    if (!btrFileExists(aPath))
        return;
    try {
        btrDeleteFile(aPath);
    } catch (const EBtrieveException& e) {
        throw EVexadorException(1157, aPath, {}, {}, e.ErrorCode());
    } catch (const EVexadorException& e) {
        throw EVexadorException(1157, aPath, {}, {}, e.ErrorCode());
    }
}

// One pair's salvage with its open tables and its texts.
class PairSalvage {
public:
    PairSalvage(const QString& aFolder, const SalvagePair& aPair, const SalvageHooks& aHooks, SalvageCounts& aCounts)
        : folder_(aFolder), pair_(aPair), hooks_(aHooks), c_(aCounts),
          prefix_(KeyLength(aPair.Header, aPair.HeaderKey))
    {
    }

    SalvageEnd run()
    {
        header_ = openTable(salvageTableName(folder_, "vexa", pair_.Header));
        c_.RegisteredHeaders = header_->RecordCount();
        if (c_.RegisteredHeaders == 0) {
            info(EVexadorException(1020, pair_.Name).message());
            return SalvageEnd::Empty;
        }
        line_ = openTable(salvageTableName(folder_, "vexa", pair_.Line));
        c_.RegisteredLines = line_->RecordCount();
        headerRecord_.resize(header_->RecSize());
        lineRecord_.resize(line_->RecSize());

        check();
        const bool differ = c_.ReadError || c_.HeadersRead != c_.RegisteredHeaders || c_.LinesRead != c_.RegisteredLines;
        const QString question =
            differ ? QStringLiteral("Nuskaitytų įrašų skaičius nesutampa su užregistruotu. Ar restauruoti duomenų bazę?")
                   : QStringLiteral("Įrašai patikrinti - klaidų nerasta. ") + QStringLiteral("Perrašyti duomenų bazę?");
        if (hooks_.Confirm && !hooks_.Confirm(question))
            return SalvageEnd::Declined;

        countPhysical();
        countByKey();
        c_.KeyOrder = c_.ByKey > c_.Physical;

        newHeader_ = CreateRebuildTarget(folder_, pair_.Header);
        newLine_ = CreateRebuildTarget(folder_, pair_.Line);
        startPass(true);
        const bool stopped = c_.KeyOrder ? copyByKey() : copyPhysical();
        newHeader_.reset();
        newLine_.reset();
        header_.reset();
        line_.reset();
        if (stopped)
            return SalvageEnd::Stopped;
        SwapRebuiltFile(folder_, pair_.Header, pair_.Line);
        return SalvageEnd::Swapped;
    }

private:
    void status(int aLine, const QString& aText) const
    {
        if (hooks_.Status)
            hooks_.Status(aLine, aText);
    }
    void info(const QString& aText) const
    {
        if (hooks_.Info)
            hooks_.Info(aText);
    }
    void step() const
    {
        if (hooks_.ProgressStep)
            hooks_.ProgressStep();
    }
    bool stopAsked() const { return hooks_.StopRequested && hooks_.StopRequested(); }

    QString keyText(db_type aDb, TKeyNumber aKey, const TKeyBuff& aBuf) const
    {
        QString text;
        Key2String(aDb, aKey, aBuf, text);
        return text.trimmed();
    }
    QString registered(int32_t aRegistered, const char* aWhat, int32_t aCount) const
    {
        return QStringLiteral("Užregistruota: ") + QString::number(aRegistered) + QString::fromUtf8(aWhat) +
               QString::number(aCount);
    }

    void startPass(bool aWithLines)
    {
        if (hooks_.ProgressStart)
            hooks_.ProgressStart(c_.RegisteredHeaders);
        status(1, QStringLiteral("Skaitom įrašus: ..."));
        status(2, QStringLiteral("Užregistruota: ") + QString::number(c_.RegisteredHeaders));
        if (aWithLines) {
            status(3, QStringLiteral("Skaitom įrašų eilutes: ..."));
            status(4, QStringLiteral("Užregistruota: ") + QString::number(c_.RegisteredLines));
        }
    }

    // The search value of a header's lines: the first bytes of its key, the rest zero.
    void lineSearch(const TKeyBuff& aHeaderKey, TKeyBuff& aSearch) const
    {
        std::memset(aSearch, 0, sizeof aSearch);
        std::memcpy(aSearch, aHeaderKey, size_t(prefix_));
    }
    bool ownLine(const TKeyBuff& aLineKey, const TKeyBuff& aSearch) const
    {
        return std::memcmp(aLineKey, aSearch, size_t(prefix_)) == 0;
    }

    // Reads the lines of the header whose key is in aHeaderKey; aEach gets each one.
    void walkLines(const TKeyBuff& aHeaderKey, const std::function<void()>& aEach)
    {
        TKeyBuff search;
        lineSearch(aHeaderKey, search);
        TKeyBuff key;
        std::memcpy(key, search, sizeof key);
        int32_t ref = 0;
        line_->SearchRecord(pair_.LineKey, key, ref, lineRecord_.data());
        while (line_->IsamOK && ownLine(key, search)) {
            status(3, QStringLiteral("Skaitom įrašų eilutes: ") + keyText(pair_.Line, pair_.LineKey, key));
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
            std::memcpy(key, aKey, sizeof key);
            try {
                header_->FindRecord(pair_.HeaderKey, key, ref, headerRecord_.data());
                step();
                status(1, QStringLiteral("Skaitom įrašus: ") + keyText(pair_.Header, pair_.HeaderKey, key));
                ++c_.HeadersRead;
                status(2, registered(c_.RegisteredHeaders, ", nuskaityta: ", c_.HeadersRead));
                walkLines(key, [&] {
                    ++c_.LinesRead;
                    status(4, registered(c_.RegisteredLines, ", nuskaityta: ", c_.LinesRead));
                });
            } catch (const EBtrieveException&) {
                return SalvageStep::Failed;
            }
            return SalvageStep::Next;
        });
        if (walk != SalvageWalk::Whole)
            c_.ReadError = true;
    }

    // One direction of the physical count; false when it ended on an error or the guard.
    bool stepCount(bool aForward)
    {
        const char* text = aForward ? "Skaitom įrašus nuosekliai: " : "Skaitom įrašus nuo galo: ";
        return salvageCountSteps(*header_, aForward, c_.RegisteredHeaders, c_.Physical, [&] {
            step();
            TKeyBuff key{};
            Record2Key(pair_.Header, header_->Data(), pair_.HeaderKey, key);
            status(1, QString::fromUtf8(text) + keyText(pair_.Header, pair_.HeaderKey, key));
            status(2, registered(c_.RegisteredHeaders, ", nuskaityta: ", c_.Physical));
        });
    }

    void countPhysical()
    {
        startPass(false);
        if (!stepCount(true))
            stepCount(false);
    }

    bool keyCount(bool aForward)
    {
        const char* text = aForward ? "Skaitom įrašus nuosekliai pagal raktą: " : "Skaitom įrašus nuo galo pagal raktą: ";
        int32_t ref = 0;
        return salvageKeys(*header_, pair_.HeaderKey, aForward, [&](const TKeyBuff& aKey) {
                   step();
                   status(1, QString::fromUtf8(text) + keyText(pair_.Header, pair_.HeaderKey, aKey));
                   try {
                       TKeyBuff equal;
                       std::memcpy(equal, aKey, sizeof equal);
                       header_->FindRecord(pair_.HeaderKey, equal, ref, headerRecord_.data());
                       if (header_->IsamOK) {
                           ++c_.ByKey;
                           status(2, registered(c_.RegisteredHeaders, ", nuskaityta: ", c_.ByKey));
                       }
                   } catch (const EBtrieveException&) {
                   }
                   return SalvageStep::Next;
               }) == SalvageWalk::Whole;
    }

    void countByKey()
    {
        startPass(false);
        if (!keyCount(true))
            keyCount(false);
    }

    // The header in headerRecord_ with its lines into the new tables; a header whose lines
    // cannot be read is left out and listed.
    void copyHeader(const TKeyBuff& aKey)
    {
        const QString text = keyText(pair_.Header, pair_.HeaderKey, aKey);
        status(1, QStringLiteral("Skaitom įrašus: ") + text);
        lines_.clear();
        try {
            walkLines(aKey, [&] { lines_.add(lineRecord_.data(), int(lineRecord_.size())); });
        } catch (const EBtrieveException&) {
            lines_.clear();
            c_.LeftOut << text + QStringLiteral(" - nepavyko perskaityti eilučių");
            return;
        }
        std::memcpy(newHeader_->Data(), headerRecord_.data(), headerRecord_.size());
        newHeader_->InsertRecord();
        ++c_.HeadersWritten;
        status(2, registered(c_.RegisteredHeaders, ", užrašyta: ", c_.HeadersWritten));
        const TKeyDescription number = DbIndDescr(pair_.Line)[0].Specs;
        const bool autoNumber = (number.KeyFlags & kfEXTTYPE) && number.ExtendedKey == ktAUTOINC;
        for (QByteArray& l : lines_) {
            if (autoNumber)
                std::memset(l.data() + number.KeyPosition - 1, 0, number.KeyLength);
            std::memcpy(newLine_->Data(), l.constData(), size_t(l.size()));
            newLine_->InsertRecord();
            ++c_.LinesWritten;
            status(4, registered(c_.RegisteredLines, ", užrašyta: ", c_.LinesWritten));
        }
        lines_.clear();
    }

    // One direction of the copy by key.
    SalvageWalk copyKeys(bool aForward)
    {
        int32_t ref = 0;
        return salvageKeys(*header_, pair_.HeaderKey, aForward, [&](const TKeyBuff& aKey) {
            step();
            if (stopAsked())
                return SalvageStep::Stopped;
            try {
                TKeyBuff equal;
                std::memcpy(equal, aKey, sizeof equal);
                header_->FindRecord(pair_.HeaderKey, equal, ref, headerRecord_.data());
                if (header_->IsamOK)
                    copyHeader(aKey);
                else
                    c_.LeftOut << keyText(pair_.Header, pair_.HeaderKey, aKey) +
                                      QStringLiteral(" - nepavyko perskaityti įrašo");
            } catch (const Error& e) {
                c_.LeftOut << keyText(pair_.Header, pair_.HeaderKey, aKey) + QStringLiteral(" - ") + e.message();
                if (aForward)
                    info(e.message());
                return SalvageStep::Failed;
            }
            return SalvageStep::Next;
        });
    }

    bool copyByKey()
    {
        SalvageWalk walk = copyKeys(true);
        if (walk == SalvageWalk::Failed)
            walk = copyKeys(false);
        return walk == SalvageWalk::Stopped;
    }

    // One direction of the copy in physical order; an error writing a record ends the run.
    SalvageWalk copySteps(bool aForward)
    {
        return salvageSteps(*header_, aForward, [&] {
            step();
            if (stopAsked())
                return SalvageStep::Stopped;
            std::memcpy(headerRecord_.data(), header_->Data(), headerRecord_.size());
            TKeyBuff key{};
            Record2Key(pair_.Header, headerRecord_.data(), pair_.HeaderKey, key);
            copyHeader(key);
            return SalvageStep::Next;
        });
    }

    bool copyPhysical()
    {
        SalvageWalk walk = copySteps(true);
        if (walk == SalvageWalk::Failed)
            walk = copySteps(false);
        return walk == SalvageWalk::Stopped;
    }

    const QString folder_;
    const SalvagePair& pair_;
    const SalvageHooks& hooks_;
    SalvageCounts& c_;
    const int prefix_;
    std::unique_ptr<TxBtrieve> header_, line_, newHeader_, newLine_;
    std::vector<uint8_t> headerRecord_, lineRecord_;
    TLineList lines_;
};

}  // namespace

SalvageWalk salvageSteps(TxBtrieve& aFile, bool aForward, const std::function<SalvageStep()>& aEach)
{
    bool more = false;
    try {
        more = aForward ? aFile.StepFirstRecord() : aFile.StepLastRecord();
    } catch (const EBtrieveException&) {
        return SalvageWalk::Failed;
    }
    while (more) {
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

QString salvageTableName(const QString& aFolder, const char* aPrefix, db_type aDb)
{
    return aFolder + QLatin1String(aPrefix) + QLatin1String(DbFileCode[aDb]) + QStringLiteral(".DB");
}

std::unique_ptr<TxBtrieve> CreateRebuildTarget(const QString& aFolder, db_type aDb)
{
    const QString path = salvageTableName(aFolder, "new", aDb);
    dropOrRaise(path);
    auto file = std::make_unique<TxBtrieve>();
    file->SetName(String2Kbl(path));
    file->SetUseChunkOperation(false);
    const QByteArray spec = dataFileCreateBuffer(aDb);
    file->CreateTable(spec.constData(), uint32_t(spec.size()));
    file->Open();
    return file;
}

void SwapRebuiltFile(const QString& aFolder, db_type aHeader, db_type aLine)
{
    TBtrieve client;
    // A table of the store open before the transaction begins, so that it covers the store.
    const std::unique_ptr<TxBtrieve> anchor = openTable(salvageTableName(aFolder, "vexa", aHeader));
    TransactionScope transaction(client);
    anchor->Close();
    swapRebuiltTables(aFolder, {aHeader, aLine});
    transaction.Commit();
}

void swapRebuiltTables(const QString& aFolder, std::initializer_list<db_type> aDbs)
{
    for (db_type db : aDbs)
        dropOrRaise(salvageTableName(aFolder, "old", db));
    for (db_type db : aDbs) {
        btrRenameFile(salvageTableName(aFolder, "vexa", db), salvageTableName(aFolder, "old", db));
        btrRenameFile(salvageTableName(aFolder, "new", db), salvageTableName(aFolder, "vexa", db));
    }
}

SalvageEnd SalvageHeaderLineFiles(const QString& aFolder, const SalvagePair& aPair, const SalvageHooks& aHooks,
                                  SalvageCounts& aCounts)
{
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

QString salvagePercent(int32_t aWritten, int32_t aRegistered)
{
    if (aWritten == aRegistered || aRegistered == 0)
        return {};
    return QStringLiteral(" (") + QLocale().toString(double(aWritten) / aRegistered * 100.0, 'f', 2) +
           QStringLiteral("%)");
}

}  // namespace vx
