/*
 * Checks the general ledger of one company folder and, where needed, rebuilds it in a fresh store
 * that then takes the old one's place. The check reads the headers along their number key, with
 * their lines, and builds in list_ the journal counters those entries imply, which are then
 * compared with the stored journals. From the outcome run() picks one way: stop, rewrite the
 * journals alone, renumber a whole ledger by date, or copy what can be read of a damaged one. The
 * copy notes the old and new number of each header, and swapLedger() uses that map to move the
 * links of other documents before the exchange. The open tables, list_, the number map and the
 * caller's counts are shared by these steps, so they work only in the order run() calls them.
 */
#include "maintenance/SalvageGeneralLedger.h"

#include "maintenance/SalvageCount.h"
#include "maintenance/SalvageStore.h"

#include "data/BtrFiles.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/GL_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/TxBtrieve.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "data/lBtrErr.h"
#include "ledger/GlEntry.h"
#include "ledger/GlLinkedFiles.h"
#include "shell/Run.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vx {

namespace {

// Year indexes from 0 to 4 have a counter in LastTrans. A higher index means the year is not open,
// and its entries are neither counted, compared for duplicates nor renumbered.
constexpr int kGlOpenYears = 5;

// The number is the first four bytes of the key. It is copied out rather than read through a cast,
// since a key buffer promises no alignment.
int32_t headerNoOfKey(const TKeyBuff& aKey)
{
    int32_t no = 0;
    std::memcpy(&no, aKey, sizeof no);
    return no;
}

// The journal as the lists make it for a code they do not hold yet.
gl_journal_record_type freshJournal(const code_type& aCode)
{
    gl_journal_record_type j;
    std::memset(&j, 0, sizeof j);
    j.Code = aCode;
    j._type = jkGENERAL;
    // Each period starts as 'T', and applyGlEntry() turns to 'N' those in which an entry falls.
    // The counters start at zero, so the first entry renumbered in a year gets 1.
    std::memset(j.Printed, 'T', sizeof j.Printed);
    return j;
}

// An entry of year aYear and period aPeriod counted in its journal; number 0 takes the next.
void applyGlEntry(gl_journal_record_type& aJournal, uint8_t aYear, uint8_t aPeriod, int32_t aTransNo)
{
    if (aYear < kGlOpenYears) {
        const int32_t last = aJournal.LastTrans[aYear];
        // With a last number of 7, a number of 0 gives 8, 5 leaves 7 and 12 gives 12. Taking the
        // larger one makes the result independent of the order in which numbered entries arrive.
        aJournal.LastTrans[aYear] = aTransNo == 0 ? last + 1 : std::max(last, aTransNo);
    }
    // Periods count from 1 while the array counts from 0. Period 0 and periods past the array are
    // skipped, which keeps the write inside Printed.
    if (aPeriod != 0 && aPeriod <= sizeof aJournal.Printed)
        aJournal.Printed[aPeriod - 1] = 'N';
}

// Compares the last numbers alone. A journal that differs only in its kind or its Printed marks
// counts as equal and does not call for a rewrite.
bool sameCounters(const gl_journal_record_type& a, const gl_journal_record_type& b)
{
    return std::memcmp(&a.LastTrans, &b.LastTrans, sizeof a.LastTrans) == 0;
}

char kindOfMissingJournal(const code_type& aCode)
{
    return SpecialJournals.contains(Code2String(aCode)) ? jkSYSTEM : jkGENERAL;
}

// TJournalList: journal records in the order of the journal table's code key.
class TJournalList {
public:
    // Turns a code into the string that orders the journal key, so that the map runs in the
    // table's order. Codes with different bytes but the same sort string share one journal. The
    // result is cached by the raw bytes because the same few codes are asked for again with each
    // entry.
    QByteArray sortOf(const code_type& aCode)
    {
        const QByteArray raw(aCode.Chars, sizeof aCode.Chars);
        auto it = sorts_.find(raw);
        if (it == sorts_.end()) {
            TKeyBuff key{};
            std::memcpy(key, aCode.Chars, sizeof aCode.Chars);
            QByteArray sort;
            Key2SortString(dbGLJL, keys::GLJL::Code, key, sort);
            it = sorts_.emplace(raw, sort).first;
        }
        return it->second;
    }
    // Creates the journal when the code is new, so asking for it already makes the list non-empty.
    // Use find() where a lookup must not add anything.
    gl_journal_record_type& item(const code_type& aCode)
    {
        const QByteArray sort = sortOf(aCode);
        auto it = items_.find(sort);
        if (it == items_.end())
            it = items_.emplace(sort, freshJournal(aCode)).first;
        return it->second;
    }
    // The pointer leads into the map and stays valid while other journals are added, but dies when
    // this one is removed or the list is cleared.
    gl_journal_record_type* find(const code_type& aCode)
    {
        const auto it = items_.find(sortOf(aCode));
        return it == items_.end() ? nullptr : &it->second;
    }
    bool remove(const code_type& aCode) { return items_.erase(sortOf(aCode)) != 0; }
    void clear() { items_.clear(); }
    bool empty() const { return items_.empty(); }
    size_t size() const { return items_.size(); }
    std::map<QByteArray, gl_journal_record_type>& items() { return items_; }

private:
    std::map<QByteArray, gl_journal_record_type> items_;
    std::map<QByteArray, QByteArray> sorts_;
};

// Names of the documents whose link a salvage cuts, for its list.
QString linkedDocumentName(db_type aDb)
{
    switch (aDb) {
    case dbWAYB: return QStringLiteral("Gabenimo važtaraštis");
    case dbDCLN: return QStringLiteral("Skolos eilutė");
    case dbINVC: return QStringLiteral("Sąskaita");
    case dbPCHD: return QStringLiteral("Įsigijimo sąskaita");
    case dbMPTH: return QStringLiteral("Mokėjimo dokumentas");
    case dbPDLN: return QStringLiteral("Atsargų kortelės eilutė");
    case dbFAHD: return QStringLiteral("Ilgalaikio turto kortelė");
    case dbFALN: return QStringLiteral("Ilgalaikio turto kortelės eilutė");
    case dbOALN: return QStringLiteral("Atskaitingo asmens kortelės eilutė");
    case dbAVHD: return QStringLiteral("Avansinis žiniaraštis");
    case dbWPHD: return QStringLiteral("Atlyginimų žiniaraštis");
    default: return QString::fromLatin1(DbFileCode[aDb]);
    }
}

enum class GlCopied { Copied, Dropped, Unreadable };

// One salvage of the ledger with its open tables, its lists and its texts.
class GlSalvage {
public:
    // The hooks and the counts are held by reference and must outlive the object. The counts are
    // filled as the run goes, so after an exception they show how far it came.
    GlSalvage(const QString& aFolder, const GlSalvageHooks& aHooks, GlSalvageCounts& aCounts)
        : folder_(aFolder), hooks_(aHooks), c_(aCounts)
    {
    }

    GlSalvageEnd run()
    {
        headers_ = salvageOpenTable(salvageTableName(folder_, "vexa", dbGLTH));
        // The number key walked apart from the records read by it, so that a read never moves
        // the walk (a damaged key may hold one number twice).
        headerKeys_ = salvageOpenTable(salvageTableName(folder_, "vexa", dbGLTH));
        c_.RegisteredHeaders = headers_->RecordCount();
        if (c_.RegisteredHeaders == 0) {
            hooks_.info(EVexadorException(1020, QStringLiteral("ORŽ įrašai")).message());
            return GlSalvageEnd::Empty;
        }
        OpenOrCreateDataFile(dbGLTD, salvageTableName(folder_, "vexa", dbGLTD), lines_);
        OpenOrCreateDataFile(dbGLJL, salvageTableName(folder_, "vexa", dbGLJL), journals_);
        c_.RegisteredLines = lines_->RecordCount();
        c_.RegisteredJournals = journals_->RecordCount();
        // The buffers take the record size of the opened tables, since the engine writes whole
        // records into them. The typed records are then copied out of them.
        headerBuf_.assign(headers_->RecSize(), 0);
        lineBuf_.assign(lines_->RecSize(), 0);
        journalBuf_.assign(journals_->RecSize(), 0);

        checkHeaders();
        checkJournals();
        // The lines are reached through their headers, so the counts also catch lines that belong
        // to no header. With 100 lines registered and 98 reached, the ledger goes the way of a
        // damaged one even though no read failed.
        const bool clean = !c_.ReadError && c_.HeadersRead == c_.RegisteredHeaders &&
                           c_.LinesRead == c_.RegisteredLines && c_.JournalsRead == c_.RegisteredJournals;
        if (clean && c_.Duplicates) {
            const QString text = QStringLiteral("Žurnaluose yra pasikartojančių įrašų. Ištrinkite juos!");
            hooks_.status(7, text);
            hooks_.info(text);
            return GlSalvageEnd::Duplicates;
        }
        if (clean && c_.JournalDifference) {
            if (!hooks_.confirm(QStringLiteral("Yra neatitikimų Operacijų registravimo žurnaluose. Ar ištaisyti?")))
                return GlSalvageEnd::Declined;
            return RewriteJournals();
        }
        if (clean) {
            const QString text = QStringLiteral("ORŽ įrašai patikrinti - klaidų nerasta.");
            hooks_.status(7, text);
            if (!hooks_.confirm(text + QStringLiteral(" Perrašyti įrašus pagal datą?")))
                return GlSalvageEnd::Declined;
            // The check left the existing last numbers in the list. Renumbering takes the next
            // number from it, so without this a journal that ended at 40 would begin again at 41
            // instead of 1.
            list_.clear();
            c_.Mode = GlCopyMode::ByDate;
            c_.KeptNumbers = false;
            return copy();
        }
        // Emptied so that the new counters come from the entries really copied and not from those
        // the check merely saw.
        list_.clear();
        // Without a hook the headers get new numbers. A hook that returns no value means that the
        // user gave up, and nothing has been written by then.
        std::optional<bool> keep = hooks_.KeepNumbers ? hooks_.KeepNumbers() : std::optional<bool>(false);
        if (!keep)
            return GlSalvageEnd::Declined;
        c_.KeptNumbers = *keep;
        countPhysical();
        countByKey();
        countDirect();
        // The way that reached the most headers wins, and ties fall to the earlier choice.
        // Physical 940, ByKey 900 and Direct 950 give Direct; 900, 940 and 940 give KeyOrder;
        // three equal counts give Physical. The copy itself tells only ByDate from the rest and
        // reads the other three alike, by address.
        if (c_.ByKey < c_.Direct && c_.Physical < c_.Direct)
            c_.Mode = GlCopyMode::Direct;
        else if (c_.Physical < c_.ByKey)
            c_.Mode = GlCopyMode::KeyOrder;
        else
            c_.Mode = GlCopyMode::Physical;
        return copy();
    }

private:
    // A view of headerBuf_, not a copy: the next read into that buffer changes what it shows. Code
    // that goes on reading takes the record by value.
    const gl_trans_header_record_type& header() const
    {
        return *reinterpret_cast<const gl_trans_header_record_type*>(headerBuf_.data());
    }

    void startPass(bool aWithLines)
    {
        salvageStartPass(hooks_, QStringLiteral("ORŽ "), c_.RegisteredHeaders, c_.RegisteredLines, aWithLines);
    }

    // The lines of header aHeaderNo in their key's order; an engine error is raised.
    template <class Each>
    void readLines(int32_t aHeaderNo, Each aEach)
    {
        // Once copy() has gathered the lines by address they come from memory, in the order they
        // were gathered, and the lines table is not touched. A header with no lines gets no call
        // at all.
        if (readable_) {
            const auto own = linesOf_.find(aHeaderNo);
            if (own != linesOf_.end())
                for (const trans_detail_record_type& line : own->second) {
                    hooks_.status(3, QStringLiteral("Skaitom ORŽ įrašų eilutes: ") + QString::number(line.No));
                    aEach(line);
                }
            return;
        }
        TKeyBuff key{};
        std::memcpy(key, &aHeaderNo, sizeof aHeaderNo);
        int32_t ref = 0;
        lines_->SearchRecord(keys::GLTD::HeaderNo, key, ref, lineBuf_.data());
        while (lines_->IsamOK) {
            trans_detail_record_type line;
            std::memcpy(&line, lineBuf_.data(), sizeof line);
            // The key runs on into the lines of the next header, so the first line with another
            // header number ends the walk.
            if (line.HeaderNo != aHeaderNo)
                break;
            hooks_.status(3, QStringLiteral("Skaitom ORŽ įrašų eilutes: ") + QString::number(line.No));
            aEach(line);
            lines_->xNextRecord(keys::GLTD::HeaderNo, key, ref, lineBuf_.data());
        }
    }

    void checkHeaders()
    {
        startPass(true);
        // TTDActivityList: journal, year and number of every entry read.
        std::set<std::tuple<QByteArray, uint8_t, int32_t>> activity;
        int32_t ref = 0;
        const SalvageWalk walk = salvageKeys(*headerKeys_, keys::GLTH::HeaderNo, true, [&](const TKeyBuff& aKey) {
            try {
                TKeyBuff equal;
                // The lookup gets its own copy of the key, so the key the walk stands on stays as
                // it was.
                std::memcpy(equal, aKey, sizeof equal);
                headers_->FindRecord(keys::GLTH::HeaderNo, equal, ref, headerBuf_.data());
                if (!headers_->IsamOK)
                    return SalvageStep::Failed;
                hooks_.step();
                const gl_trans_header_record_type h = header();
                hooks_.status(1, QStringLiteral("Skaitom ORŽ įrašus: ") + QString::number(h.HeaderNo));
                ++c_.HeadersRead;
                hooks_.status(2, salvageRegistered(c_.RegisteredHeaders, ", nuskaityta: ", c_.HeadersRead));
                // The set refuses a second entry with the same journal, year and number. Number 12
                // of one journal may stand once in each open year, but twice in the same year is a
                // duplicate. Journals are told apart by sort string, as in the list.
                const uint8_t year = GlYearIndex(h.TransDate);
                // Numbers of years no longer open are not kept apart by year: they are not compared.
                if (year >= kGlOpenYears || activity.emplace(list_.sortOf(h.Journal), year, h.TransNo).second) {
                    readLines(h.HeaderNo, [&](const trans_detail_record_type&) {
                        ++c_.LinesRead;
                        hooks_.status(4, salvageRegistered(c_.RegisteredLines, ", nuskaityta: ", c_.LinesRead));
                    });
                } else {
                    c_.Duplicates = true;
                    const QString text = EVexadorException(1150, Code2String(h.Journal), {}, {}, h.TransNo).message();
                    hooks_.status(7, text);
                    hooks_.info(text);
                }
                applyGlEntry(list_.item(h.Journal), year, PeriodOfDate(h.TransDate), h.TransNo);
            } catch (const EBtrieveException&) {
                // The error is turned into a failed step here, which leaves it to the walk whether
                // and how to go on past the bad record.
                return SalvageStep::Failed;
            }
            return SalvageStep::Next;
        });
        if (walk != SalvageWalk::Whole)
            c_.ReadError = true;
    }

    // Every journal of the table by code: aEach gets each record read; false when an engine
    // error ended the walk.
    template <class Each>
    bool walkJournals(bool aForward, Each aEach)
    {
        TKeyBuff key{};
        int32_t ref = 0;
        try {
            aForward ? journals_->FirstKey(keys::GLJL::Code, key) : journals_->LastKey(keys::GLJL::Code, key);
            while (journals_->IsamOK) {
                TKeyBuff equal;
                std::memcpy(equal, key, sizeof equal);
                journals_->FindRecord(keys::GLJL::Code, equal, ref, journalBuf_.data());
                // A key that leads to no record ends the walk just as an engine error does, so
                // true means that each key met had its record.
                if (!journals_->IsamOK)
                    return false;
                gl_journal_record_type j;
                std::memcpy(&j, journalBuf_.data(), sizeof j);
                aEach(j);
                aForward ? journals_->NextKey(keys::GLJL::Code, key) : journals_->PrevKey(keys::GLJL::Code, key);
            }
        } catch (const EBtrieveException&) {
            return false;
        }
        return true;
    }

    void checkJournals()
    {
        hooks_.status(5, QStringLiteral("Skaitom Registravimo žurnalus: ..."));
        hooks_.status(6, QStringLiteral("Užregistruota: ") + QString::number(c_.RegisteredJournals));
        // Headers are registered when this runs, so an empty list means that none of them could be
        // counted. The journals then cannot be confirmed and start out as different.
        c_.JournalDifference = list_.empty();
        size_t matched = 0;
        if (!walkJournals(true, [&](const gl_journal_record_type& j) {
                ++c_.JournalsRead;
                hooks_.status(5, QStringLiteral("Skaitom Registravimo žurnalus: ") + Code2String(j.Code));
                hooks_.status(6, salvageRegistered(c_.RegisteredJournals, ", nuskaityta: ", c_.JournalsRead));
                // A journal no entry uses is kept as it is by either rewrite, so it differs in nothing.
                if (const gl_journal_record_type* item = list_.find(j.Code)) {
                    ++matched;
                    if (!sameCounters(*item, j))
                        c_.JournalDifference = true;
                }
            }))
            c_.ReadError = true;
        // Catches journals that entries use but the table lacks. With four journals in the list
        // and three met in the table no counter need differ, yet the fourth is missing.
        if (matched != list_.size())
            c_.JournalDifference = true;
    }

    void countPhysical()
    {
        startPass(false);
        // The physical walk leaves each record in the table's own buffer, so the progress text
        // takes the number from there and not from headerBuf_.
        salvageCountPhysical(*headers_, c_.RegisteredHeaders, c_.Physical, salvageCountShow(hooks_), [this](bool) {
            gl_trans_header_record_type h;
            std::memcpy(&h, headers_->Data(), sizeof h);
            return QStringLiteral("Skaitom ORŽ įrašus nuosekliai: ") + QString::number(h.HeaderNo);
        });
    }

    void countByKey()
    {
        startPass(false);
        salvageCountByKey(
            *headerKeys_, keys::GLTH::HeaderNo, c_.RegisteredHeaders, c_.ByKey, salvageCountShow(hooks_),
            [](bool aForward, const TKeyBuff& aKey) {
                return (aForward ? QStringLiteral("Skaitom ORŽ įrašus nuosekliai pagal raktą: ")
                                 : QStringLiteral("Skaitom ORŽ įrašus nuo galo pagal raktą: ")) +
                       QString::number(headerNoOfKey(aKey));
            },
            [this](const TKeyBuff& aKey) {
                // Only whether the record behind the key can be read matters here, so its address
                // is dropped. A read error still leaves the number in unreadable_ for the list of
                // entries left out.
                int32_t ref = 0;
                return headerNumbered(headerNoOfKey(aKey), ref);
            });
    }

    // The header numbered aNo into the buffer; false when there is none or it cannot be read.
    bool headerNumbered(int32_t aNo, int32_t& aRef)
    {
        TKeyBuff key{};
        std::memcpy(key, &aNo, sizeof aNo);
        try {
            headers_->FindRecord(keys::GLTH::HeaderNo, key, aRef, headerBuf_.data());
            return headers_->IsamOK;
        } catch (const EBtrieveException&) {
            // Only an engine error is noted. A number that is simply not found may never have been
            // used, and direct probing meets such gaps as a matter of course.
            unreadable_.insert(aNo);
            return false;
        }
    }

    // The last header number on the key, 0 when none can be read.
    int32_t lastHeaderNo()
    {
        TKeyBuff key{};
        try {
            headerKeys_->LastKey(keys::GLTH::HeaderNo, key);
        } catch (const EBtrieveException&) {
            return 0;
        }
        return headerKeys_->IsamOK ? headerNoOfKey(key) : 0;
    }

    void countDirect()
    {
        hooks_.startProgress(c_.RegisteredHeaders);
        const int32_t last = lastHeaderNo();
        // Probing each number pays only while the numbers are reasonably dense. With 1000 headers
        // registered, a last number of 1999 is probed and 2000 is not, and then no direct count is
        // added. The 64-bit product keeps the doubling from overflowing.
        if (last <= 0 || int64_t(last) >= int64_t(c_.RegisteredHeaders) * 2)
            return;
        hooks_.step();
        hooks_.status(1, QStringLiteral("Skaitom ORŽ įrašus: ..."));
        hooks_.status(2, QStringLiteral("Užregistruota: ") + QString::number(c_.RegisteredHeaders));
        for (int32_t n = 1; n <= last; ++n) {
            hooks_.status(1, QStringLiteral("Skaitom ORŽ įrašus tiesiogiai: ") + QString::number(n));
            int32_t ref = 0;
            if (headerNumbered(n, ref)) {
                ++c_.Direct;
                hooks_.status(2, salvageRegistered(c_.RegisteredHeaders, ", nuskaityta: ", c_.Direct));
            }
        }
    }

    // Adds one line for the user, made of journal, number, date and reason. The number is the
    // entry's own within its journal, not the header number.
    void leaveOut(const gl_trans_header_record_type& aHeader, const QString& aReason)
    {
        c_.LeftOut << Code2String(aHeader.Journal).trimmed() + QStringLiteral(" #") + QString::number(aHeader.TransNo) +
                          QStringLiteral(" ") + IntDate2Str4(aHeader.TransDate) + QStringLiteral(" - ") + aReason;
    }

    // CopyGlTransaction: the header in the buffer, read at aPosition, with its lines into the
    // new tables. Lines that cannot be read leave it out (raised when aRaiseReads); a record a
    // walk meets again is not copied twice. Write errors are raised.
    GlCopied CopyGlTransaction(int32_t aPosition, bool aRaiseReads)
    {
        // The address is marked before anything is read. A second meeting therefore returns at
        // once, without writing the entry or counting it in its journal again.
        if (!copiedAt_.insert(aPosition).second)
            return GlCopied::Copied;
        const gl_trans_header_record_type h = header();
        hooks_.status(1, QStringLiteral("Skaitom ORŽ įrašus: ") + QString::number(h.HeaderNo));
        details_.clear();
        try {
            readLines(h.HeaderNo, [&](const trans_detail_record_type& aLine) { details_.push_back(aLine); });
        } catch (const EBtrieveException&) {
            if (aRaiseReads)
                throw;
            details_.clear();
            leaveOut(h, QStringLiteral("nepavyko perskaityti eilučių"));
            return GlCopied::Unreadable;
        }
        if (details_.empty()) {
            leaveOut(h, QStringLiteral("nėra eilučių"));
            return GlCopied::Dropped;
        }
        // The check comes before the first write, so an entry goes over whole or not at all.
        // Debits of 60 and 40 pass against a credit of 100 and fail against 99. This holds for a
        // copy by date too, where an unbalanced entry is likewise left out and listed.
        DrCr sum;
        for (const trans_detail_record_type& l : details_)
            sum = AddDrCrRounded(sum, '+', DrCr{l.Bal.Debit, l.Bal.Credit});
        if (sum.Dr != sum.Cr) {
            leaveOut(h, QStringLiteral("debetas nelygus kreditui"));
            return GlCopied::Dropped;
        }

        gl_trans_header_record_type copy = h;
        // A zero in the number field lets the table assign the next number on insert, which is why
        // the record is read back below.
        if (!keepNumbers_)
            copy.HeaderNo = 0;
        const uint8_t year = GlYearIndex(h.TransDate);
        // By date every journal is numbered anew per open year; outside them the number stays.
        const bool renumber = c_.Mode == GlCopyMode::ByDate && year < kGlOpenYears;
        gl_journal_record_type& journal = list_.item(h.Journal);
        // Must run before the number is taken, because it moves the counter on. With a last number
        // of 7 a renumbered entry passes 0, the counter becomes 8, and the entry gets 8.
        applyGlEntry(journal, year, PeriodOfDate(h.TransDate), renumber ? 0 : h.TransNo);
        if (renumber)
            copy.TransNo = journal.LastTrans[year];
        std::memcpy(newHeaders_->Data(), &copy, sizeof copy);
        try {
            newHeaders_->InsertRecord();
        } catch (const EBtrieveException& e) {
            // Only a clash of kept numbers is handled here; any other error is raised. After the
            // first clash the rest of the run takes new numbers, because a number just assigned
            // might equal an old one still to come. Entries copied earlier keep theirs.
            if (e.ErrorCode() != vxbtr::kDuplicateKey || !keepNumbers_)
                throw;
            hooks_.info(e.message());
            keepNumbers_ = false;
            copy.HeaderNo = 0;
            std::memcpy(newHeaders_->Data(), &copy, sizeof copy);
            newHeaders_->InsertRecord();
        }
        if (!newHeaders_->GetDirect(newHeaders_->Position()))
            throw EBtrieveException(newHeaders_->Name(), vxbtr::kInvalidAddress);
        // The number comes from the stored record, since the table may have assigned it. The lines
        // and the links both depend on this value.
        const int32_t newNo = reinterpret_cast<const gl_trans_header_record_type*>(newHeaders_->Data())->HeaderNo;
        // An old number that occurs twice keeps its first mapping, so links to it go to the entry
        // copied first.
        newNumbers_.emplace(h.HeaderNo, newNo);
        ++c_.TransWritten;
        hooks_.status(2, salvageRegistered(c_.RegisteredHeaders, ", užrašyta: ", c_.TransWritten));
        for (trans_detail_record_type& l : details_) {
            // Lines are numbered afresh even when headers keep their numbers. Their tie to the
            // entry is HeaderNo, so they can be written only once the header's number is known.
            l.No = 0;
            l.HeaderNo = newNo;
            std::memcpy(newLines_->Data(), &l, sizeof l);
            newLines_->InsertRecord();
            ++c_.LinesWritten;
            hooks_.status(4, salvageRegistered(c_.RegisteredLines, ", užrašyta: ", c_.LinesWritten));
        }
        details_.clear();
        return GlCopied::Copied;
    }

    // Each readable entry in number order, with its readable lines.
    bool copyReadable(std::vector<SalvageRecord>& aHeaders)
    {
        // Headers were gathered by address, so they are sorted to be written in number order. The
        // sort is stable: of two headers with one number, the one gathered first is copied first
        // and gets the links.
        std::stable_sort(aHeaders.begin(), aHeaders.end(), [](const SalvageRecord& a, const SalvageRecord& b) {
            return reinterpret_cast<const gl_trans_header_record_type*>(a.Record.constData())->HeaderNo <
                   reinterpret_cast<const gl_trans_header_record_type*>(b.Record.constData())->HeaderNo;
        });
        for (const SalvageRecord& r : aHeaders) {
            hooks_.step();
            if (hooks_.stopAsked())
                return true;
            // CopyGlTransaction() takes its header from headerBuf_, so the saved record is put
            // there first. The copy is limited to the smaller of the two sizes.
            std::memcpy(headerBuf_.data(), r.Record.constData(), std::min<size_t>(headerBuf_.size(), size_t(r.Record.size())));
            CopyGlTransaction(r.Address, true);
        }
        return false;
    }

    // Each returns true when a close asked during it stopped the copy.
    bool copyByDate()
    {
        TKeyBuff key{};
        int32_t ref = 0;
        // A ledger found whole is renumbered whole or not at all: any error ends the run.
        headers_->SearchRecord(keys::GLTH::TransDate, key, ref, headerBuf_.data());
        while (headers_->IsamOK) {
            hooks_.step();
            if (hooks_.stopAsked())
                return true;
            CopyGlTransaction(ref, true);
            headers_->xNextRecord(keys::GLTH::TransDate, key, ref, headerBuf_.data());
        }
        return false;
    }

    GlSalvageEnd copy()
    {
        c_.TransWritten = c_.LinesWritten = c_.JournalsWritten = 0;
        // A damaged ledger is read record by record by address, past its damaged pages.
        std::vector<SalvageRecord> readableHeaders;
        if (c_.Mode != GlCopyMode::ByDate) {
            readableHeaders = salvageReadable(*headers_, c_.RegisteredHeaders, c_.HeaderDamage);
            const std::vector<SalvageRecord> lines = salvageReadable(*lines_, c_.RegisteredLines, c_.LineDamage);
            c_.HeadersReadable = int32_t(readableHeaders.size());
            c_.LinesReadable = int32_t(lines.size());
            for (const SalvageRecord& r : lines) {
                trans_detail_record_type l;
                std::memcpy(&l, r.Record.constData(), sizeof l);
                // Grouping by header number replaces the lines' key, which may be damaged. Lines
                // whose header cannot be read stay in this map unasked for and show up in the
                // report as readable but not written.
                linesOf_[l.HeaderNo].push_back(l);
            }
            readable_ = true;
        }
        fresh_ = std::make_unique<SalvageStore>(folder_, std::initializer_list<db_type>{dbGLTH, dbGLTD, dbGLJL});
        newHeaders_ = fresh_->createTable(dbGLTH);
        newLines_ = fresh_->createTable(dbGLTD);
        newJournals_ = fresh_->createTable(dbGLJL);
        keepNumbers_ = c_.KeptNumbers;
        startPass(true);
        bool stopped = false;
        {
            // The new tables filled in one transaction rather than a commit per record; they
            // become the ledger only by the swap, so a failure or a kill meanwhile leaves them
            // behind empty and the data tables as they were.
            TransactionScope filling(*newHeaders_);
            stopped = c_.Mode == GlCopyMode::ByDate ? copyByDate() : copyReadable(readableHeaders);
            // A stopped copy has only some of the entries, so its journals are not worth writing.
            // It is committed all the same, but the store is dropped below without an exchange and
            // the ledger stays as it was.
            if (!stopped)
                writeJournals();
            filling.Commit();
        }
        if (stopped) {
            closeAll();
            fresh_.reset();
            return GlSalvageEnd::Stopped;
        }
        // A number that failed through the key may still have been copied by address, so only
        // those with no new number are listed. For a copy by date the set is empty, since nothing
        // was probed.
        for (int32_t no : unreadable_)
            if (!newNumbers_.contains(no))
                c_.LeftOut << QStringLiteral("#") + QString::number(no) + QStringLiteral(" - nepavyko perskaityti įrašo");
        // Both the old and the new tables are let go before the exchange, which replaces the files
        // they stand for. The map of numbers stays for the links.
        closeAll();
        swapLedger(false);
        return GlSalvageEnd::Swapped;
    }

    // The journals of the copied entries with the kinds the table gave them, and the journals
    // no copied entry uses as they were, so that none starts its numbers again.
    void writeJournals()
    {
        hooks_.status(5, QStringLiteral("Skaitom Registravimo žurnalus: ..."));
        hooks_.status(6, QStringLiteral("Užregistruota: ") + QString::number(c_.RegisteredJournals));
        std::map<QByteArray, gl_journal_record_type> stored;
        const auto keep = [&](const gl_journal_record_type& j) { stored.emplace(list_.sortOf(j.Code), j); };
        // A walk that breaks off is followed by one from the far end, so journals on both sides of
        // a damaged spot are kept. Where the walks overlap, emplace ignores the second record.
        if (!walkJournals(true, keep))
            walkJournals(false, keep);
        std::map<QByteArray, gl_journal_record_type> written = list_.items();
        for (auto& [sort, j] : written) {
            const auto old = stored.find(sort);
            // Only the kind comes from the stored record. The last numbers and the Printed marks
            // are those that the copied entries gave.
            j._type = old != stored.end() ? old->second._type : kindOfMissingJournal(j.Code);
        }
        // Insert adds only codes not yet present. If entries use journals A and B and the table
        // held B and C, then A and B stay as counted and C is taken over as stored.
        written.insert(stored.begin(), stored.end());
        for (const auto& [sort, j] : written) {
            hooks_.status(5, QStringLiteral("Skaitom Registravimo žurnalus: ") + Code2String(j.Code));
            std::memcpy(newJournals_->Data(), &j, sizeof j);
            newJournals_->InsertRecord();
            ++c_.JournalsWritten;
            hooks_.status(6, salvageRegistered(c_.RegisteredJournals, ", užrašyta: ", c_.JournalsWritten));
        }
    }

    GlSalvageEnd RewriteJournals()
    {
        hooks_.startProgress(c_.RegisteredJournals);
        hooks_.status(5, QStringLiteral("Perrašom Operacijų Registravimo žurnalus: ..."));
        fresh_ = std::make_unique<SalvageStore>(folder_, std::initializer_list<db_type>{dbGLJL});
        newJournals_ = fresh_->createTable(dbGLJL);
        c_.JournalsWritten = 0;
        const auto write = [&](const gl_journal_record_type& j) {
            std::memcpy(newJournals_->Data(), &j, sizeof j);
            newJournals_->InsertRecord();
            ++c_.JournalsWritten;
        };
        // The check read the table whole; one that cannot be read again is not half rewritten.
        TKeyBuff key{};
        int32_t ref = 0;
        journals_->FirstKey(keys::GLJL::Code, key);
        while (journals_->IsamOK) {
            TKeyBuff equal;
            std::memcpy(equal, key, sizeof equal);
            journals_->FindRecord(keys::GLJL::Code, equal, ref, journalBuf_.data());
            // The exception leaves before the exchange, so the journals in use remain the old
            // ones.
            if (!journals_->IsamOK)
                throw EBtrieveException(journals_->Name(), vxbtr::kKeyNotFound);
            hooks_.step();
            gl_journal_record_type j;
            std::memcpy(&j, journalBuf_.data(), sizeof j);
            hooks_.status(5, Code2String(j.Code));
            if (const gl_journal_record_type* item = list_.find(j.Code)) {
                // Only the counters are replaced; the kind, the Printed marks and the rest stay as
                // stored. The copy comes before the removal, which ends the life of item. What is
                // left in the list after the walk is exactly the journals that the table lacks.
                std::memcpy(&j.LastTrans, &item->LastTrans, sizeof j.LastTrans);
                list_.remove(j.Code);
            }
            write(j);
            journals_->NextKey(keys::GLJL::Code, key);
        }
        auto& left = list_.items();
        for (auto it = left.rbegin(); it != left.rend(); ++it) {
            gl_journal_record_type j = it->second;
            j._type = kindOfMissingJournal(j.Code);
            if (j._type != jkSYSTEM) {
                // The user is asked for the kind of each missing journal that is not a special
                // one, and without a hook it is general. No answer abandons the whole rewrite,
                // including the journals already written to the fresh store.
                const std::optional<char> kind =
                    hooks_.JournalKind ? hooks_.JournalKind(Code2String(j.Code).trimmed()) : std::optional<char>(jkGENERAL);
                if (!kind) {
                    closeAll();
                    fresh_.reset();
                    return GlSalvageEnd::Abandoned;
                }
                j._type = *kind;
            }
            write(j);
        }
        closeAll();
        swapLedger(true);
        hooks_.status(7, QStringLiteral("Žurnalai perrašyti sėkmingai."));
        return GlSalvageEnd::JournalsRewritten;
    }

    // Releases each table, old and new, and does no harm to those never opened. It must come
    // before the store is dropped or exchanged, as the new tables lie inside that store.
    void closeAll()
    {
        newHeaders_.reset();
        newLines_.reset();
        newJournals_.reset();
        headers_.reset();
        headerKeys_.reset();
        lines_.reset();
        journals_.reset();
    }

    // Every link of aDb's records to an entry: to the entry's new number, or 0 for an entry the
    // salvage left out (or never had), so that no link meets another entry under its number.
    // A file's link key takes each entry once: the links moved are first cleared, then set, so
    // that no new number meets one not yet moved.
    void rewriteLinks(const GlLinkFile& aFile, QStringList& aCut)
    {
        const QString path = salvageTableName(fresh_->folder(), "vexa", aFile.Db);
        if (!btrFileExists(path))
            return;
        // KeySegmentIndex() counts from 1, hence the subtraction. KeyPosition counts from 1 as
        // well, so a field at position 5 begins at byte 4 of the record.
        const TKeyDescription& field = DbIndDescr(aFile.Db)[size_t(KeySegmentIndex(aFile.Db, aFile.Key) - 1)].Specs;
        if (field.KeyLength != sizeof(int32_t))
            return;
        const std::unique_ptr<TxBtrieve> doc = salvageOpenTable(path);
        const auto setLink = [&](int32_t aTo) {
            std::memcpy(static_cast<uint8_t*>(doc->Data()) + field.KeyPosition - 1, &aTo, sizeof aTo);
            doc->UpdateRecord();
        };
        std::vector<std::pair<int32_t, int32_t>> moved;  // position, new number
        // The walk goes by physical position and not along the link key, because changing a link
        // moves its record within that key and would upset the walk.
        for (bool more = doc->StepFirstRecord(); more; more = doc->StepNextRecord()) {
            const auto* record = static_cast<const uint8_t*>(doc->Data());
            int32_t link = 0;
            std::memcpy(&link, record + field.KeyPosition - 1, sizeof link);
            if (link == 0)
                continue;
            const auto it = newNumbers_.find(link);
            const int32_t to = it == newNumbers_.end() ? 0 : it->second;
            if (to == link)
                continue;
            if (to == 0) {
                TKeyBuff key{};
                // The first key serves as the document's name in the list of cut links. It is read
                // from the record before the link is cleared.
                Record2Key(aFile.Db, record, keys::First, key);
                QString text;
                Key2String(aFile.Db, keys::First, key, text);
                aCut << linkedDocumentName(aFile.Db) + QStringLiteral(" ") + text.trimmed() +
                            QStringLiteral(": ORŽ įrašas #") + QString::number(link);
            } else {
                moved.emplace_back(doc->Position(), to);
            }
            // Suppose one document must go from 5 to 6 and another from 6 to 7. Setting the first
            // at once would put two documents on entry 6. Clearing both and then writing 6 and 7
            // avoids the clash, and the noted position finds each record again.
            setLink(0);
        }
        for (const auto& [at, to] : moved) {
            if (!doc->GetDirect(at))
                throw EBtrieveException(doc->Name(), vxbtr::kInvalidAddress);
            setLink(to);
        }
    }

    // The documents' links moved in the fresh store, which then takes the company's place: the
    // old books or the new, whole.
    void swapLedger(bool aJournalsOnly)
    {
        QStringList cut;
        // A rewrite of the journals alone leaves the header numbers as they are, so there is no
        // link to move.
        if (!aJournalsOnly)
            for (const GlLinkFile& f : kGlLinkFiles)
                rewriteLinks(f, cut);
        // The links are already right when the store changes places. The cut links are handed to
        // the caller only after this line, so a failed exchange reports none.
        c_.KeptStore = fresh_->exchange();
        fresh_.reset();
        c_.LinksCut = cut;
    }

    const QString folder_;
    const GlSalvageHooks& hooks_;
    GlSalvageCounts& c_;
    std::unique_ptr<TxBtrieve> headers_, headerKeys_, lines_, journals_, newHeaders_, newLines_, newJournals_;
    std::vector<uint8_t> headerBuf_, lineBuf_, journalBuf_;
    // Filled twice with different meaning: first with the counters of the entries checked, then,
    // after clear(), with those of the entries copied. RewriteJournals() uses the first filling
    // and uses it up.
    TJournalList list_;
    // TDetailList: the lines of the entry being copied.
    std::vector<trans_detail_record_type> details_;
    // Old header number to new, of every entry copied: links are looked up by the old number
    // alone, so none is moved twice.
    std::unordered_map<int32_t, int32_t> newNumbers_;
    // Record addresses in the old header table, not header numbers, as a damaged table may hold
    // one number at two addresses.
    std::unordered_set<int32_t> copiedAt_;
    // Header numbers a key or a probe reached and could not read.
    std::set<int32_t> unreadable_;
    // Starts as the user's choice and turns false at the first number clash, while the choice in
    // the counts stays as given.
    bool keepNumbers_ = false;
    // The lines read by address, by their header's number, when the ledger was damaged.
    bool readable_ = false;
    std::map<int32_t, std::vector<trans_detail_record_type>> linesOf_;
    std::unique_ptr<SalvageStore> fresh_;
};

}  // namespace

uint8_t GlYearIndex(int32_t aDate)
{
    // This one date belongs to slot 0 and is settled before PeriodYearIndex() is asked. The match
    // is exact, so neighbouring dates go the usual way. A BegDate of 0 means there is no start to
    // step back from.
    if (PeriodDates.BegDate != 0 && aDate == IncIntDate(PeriodDates.BegDate, -1, 0, 0))
        return 0;
    return PeriodYearIndex(aDate);
}

GlSalvageEnd SalvageGeneralLedger(const QString& aFolder, const GlSalvageHooks& aHooks, GlSalvageCounts& aCounts)
{
    // Declared first and so released last: the store is held from before the tables are opened
    // until the salvage object has closed them, also when an exception ends the run.
    const ExclusiveStore alone(aFolder);
    GlSalvage salvage(aFolder, aHooks, aCounts);
    return salvage.run();
}

QString glSalvageReport(const GlSalvageCounts& aCounts)
{
    // A copy by date starts from a ledger found whole, so there is no damage to tell of. The text
    // names the kept data, or is empty when there is none.
    if (aCounts.Mode == GlCopyMode::ByDate)
        return aCounts.KeptStore.isEmpty() ? QString()
                                           : QStringLiteral("Ankstesni duomenys palikti faile %1.").arg(aCounts.KeptStore);
    // The difference is the lines that could be read but had no entry to go with. With 500
    // readable and 480 written, 20 lines belonged to a header that was missing or left out.
    return salvageReportOf({aCounts.RegisteredHeaders, aCounts.HeadersReadable, aCounts.TransWritten,
                            aCounts.HeaderDamage.Addresses},
                           {aCounts.RegisteredLines, aCounts.LinesReadable, aCounts.LinesWritten,
                            aCounts.LineDamage.Addresses},
                           aCounts.LinesReadable - aCounts.LinesWritten,
                           QStringLiteral("be perskaityto ar subalansuoto įrašo"), aCounts.KeptStore);
}

// The shares are taken against the counts registered at the start. For journals more can be
// written than were registered, because those missing from the table are added.
QString glSalvageResult(const GlSalvageCounts& aCounts)
{
    return QStringLiteral("Restauravimas užbaigtas. Atstatyta ") + QString::number(aCounts.TransWritten) +
           salvagePercent(aCounts.TransWritten, aCounts.RegisteredHeaders) + QStringLiteral(" ORŽ įrašų, ") +
           QString::number(aCounts.LinesWritten) + salvagePercent(aCounts.LinesWritten, aCounts.RegisteredLines) +
           QStringLiteral(" ORŽ įrašų eilučių, ") + QString::number(aCounts.JournalsWritten) +
           salvagePercent(aCounts.JournalsWritten, aCounts.RegisteredJournals) +
           QStringLiteral(" Registravimo žurnalų");
}

}  // namespace vx
