/*
 * Compares the journals' stored counters with the entry headers and writes the repairs chosen.
 * JournalCheckRows reads both files into rows, which the caller shows, has ticked and asks about;
 * RepairJournals then takes those same rows with the ticks and answers beside them, matched by
 * index. The numbers written are the ones gathered at reading time, so an entry added in between
 * is not reflected in them. Beginning and committing the transaction is left to the caller.
 */
#include "maintenance/JournalCheck.h"

#include "data/GL_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"

#include <QStringList>

#include <cstring>
#include <map>

namespace vx {

namespace {

QString joined(const std::array<int32_t, 5>& aValues)
{
    QStringList parts;
    for (int32_t v : aValues)
        parts << QString::number(v);
    return parts.join(u'+');
}

// The journal of aCode in aJournals' record buffer; false when it is gone.
bool findJournal(TVexaBtrieve& aJournals, const code_type& aCode)
{
    aJournals.SetKeyNumber(TKeyNumber{1});
    // The whole key buffer is zeroed first, so that no bytes of an earlier search remain behind
    // the code.
    std::memset(aJournals.Key(), 0, sizeof(TKeyBuff));
    std::memcpy(aJournals.Key(), &aCode, sizeof aCode);
    return aJournals.FindEqualRecord();
}

}  // namespace

QString JournalCheckRow::CodeText() const { return Code2String(Code); }

QString JournalCheckRow::PerYear() const
{
    // Summed in 64 bits, since five 32-bit counters together can pass the 32-bit range.
    int64_t sum = 0;
    for (int32_t v : Stored)
        sum += v;
    return QString::number(sum) + QStringLiteral(" = ") + joined(Stored);
}

QString JournalCheckRow::MaxText() const { return joined(Max); }

// With entries, one differing year is enough: Stored 7,5,0,0,0 against Max 7,6,0,0,0 may be
// ticked, equal arrays may not.
bool JournalCheckRow::MayTick() const { return Entries != 0 ? Stored != Max : Kind != 'S'; }

std::vector<JournalCheckRow> JournalCheckRows(TVexaBtrieve& aJournals, TVexaBtrieve& aHeaders,
                                              const std::function<void()>& aStep)
{
    std::vector<JournalCheckRow> rows;
    std::map<QByteArray, size_t> byCode;
    aJournals.SetKeyNumber(TKeyNumber{1});
    for (bool more = aJournals.FirstRecord(); more; more = aJournals.NextRecord()) {
        if (aStep)
            aStep();
        gl_journal_record_type j;
        std::memcpy(&j, aJournals.Data(), sizeof j);
        JournalCheckRow r;
        r.Code = j.Code;
        std::memcpy(r.Stored.data(), &j.LastTrans, sizeof j.LastTrans);
        r.Kind = j._type;
        // The map keeps an index and not a pointer, because push_back may move the rows.
        byCode[QByteArray(reinterpret_cast<const char*>(&j.Code), sizeof j.Code)] = rows.size();
        rows.push_back(r);
    }
    aHeaders.SetKeyNumber(TKeyNumber{1});
    for (bool more = aHeaders.FirstRecord(); more; more = aHeaders.NextRecord()) {
        if (aStep)
            aStep();
        gl_trans_header_record_type h;
        std::memcpy(&h, aHeaders.Data(), sizeof h);
        // The code compared byte for byte, as stored.
        const auto it = byCode.find(QByteArray(reinterpret_cast<const char*>(&h.Journal), sizeof h.Journal));
        // An entry whose journal code matches no row is counted nowhere.
        if (it == byCode.end())
            continue;
        JournalCheckRow& r = rows[it->second];
        ++r.Entries;
        // Entries has already gone up here, so an entry outside the five years still keeps its
        // journal from being deleted, though it leaves Max alone.
        const uint8_t year = PeriodYearIndex(h.TransDate);
        if (year < r.Max.size() && h.TransNo > r.Max[year])
            r.Max[year] = h.TransNo;
    }
    return rows;
}

QString journalDeletionQuestion(const JournalCheckRow& aRow)
{
    return QStringLiteral("Žurnalas") + QStringLiteral(" ") + aRow.CodeText() + QStringLiteral(" bus ištrintas") +
           QStringLiteral(". ") + QStringLiteral("Ar Jūs įsitikinęs?");
}

// aTicked and aDelete must be as long as aRows. MayTick is not asked here, so the ticks must
// already obey it.
std::vector<JournalRepair> RepairJournals(TVexaBtrieve& aJournals, const std::vector<JournalCheckRow>& aRows,
                                          const std::vector<bool>& aTicked, const std::vector<bool>& aDelete)
{
    std::vector<JournalRepair> done(aRows.size(), JournalRepair::None);
    for (size_t i = 0; i < aRows.size(); ++i) {
        if (!aTicked[i])
            continue;
        const JournalCheckRow& r = aRows[i];
        if (r.Entries != 0) {
            if (!findJournal(aJournals, r.Code))
                continue;
            // The record is read again by its code, so the other fields go back as the file has
            // them now and only LastTrans is replaced.
            gl_journal_record_type j;
            std::memcpy(&j, aJournals.Data(), sizeof j);
            std::memcpy(&j.LastTrans, r.Max.data(), sizeof j.LastTrans);
            std::memcpy(aJournals.Data(), &j, sizeof j);
            aJournals.UpdateRecord();
            done[i] = JournalRepair::Corrected;
        } else if (aDelete[i]) {
            if (!findJournal(aJournals, r.Code))
                continue;
            aJournals.DeleteRecord();
            done[i] = JournalRepair::Deleted;
        }
    }
    return done;
}

}  // namespace vx
