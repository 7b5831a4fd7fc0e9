#pragma once
// The rules of one ledger transaction as the journal-entry form keeps it: numbering per
// journal and open year, validation of what the form shows, the save of header, journal
// counter and lines inside one record-manager transaction, cancel versus delete, and the
// search for documents linked to the transaction. No widgets: the form, documents' batch
// runs and tests drive it alike. A transaction keeps at most 255 lines; a saved line has
// exactly one non-zero amount; two transactions of one journal and year never share a
// number. UI thread only (the money and period routines it uses are).
#include "data/Acct_Dat.h"
#include "data/Collect.h"
#include "data/GL_Dat.h"
#include "data/Vexa_Dat.h"
#include "shell/LookupMode.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class TVexaBtrieve;

// One line of a transaction, as documents propose it and the form keeps it (grid row i is
// item i).
class trans_detail_list_class {
public:
    trans_detail_list_class() : Td{} {}
    explicit trans_detail_list_class(const trans_detail_record_type& aTd) : Td(aTd) {}
    virtual ~trans_detail_list_class() = default;

    trans_detail_record_type Td;
};

enum case_edit_delete_type { edEDIT, edDELETE };

// The document record found linked to the shown transaction.
struct ch_link_record_type {
    TVexaBtrieve* Btr = nullptr;  // the document's file; none when nothing is linked
    int32_t RecNo = 0;            // the record's position
    TKeyNumber KeyNo{0};          // the key whose first segment holds the link; 0 when none
};

// Journal codes into which nothing may be typed here.
inline const QStringList SpecialJournals{QStringLiteral("AR"), QStringLiteral("AP"), QStringLiteral("CH"),
                                          QStringLiteral("BI"), QStringLiteral("PO"), QStringLiteral("IN"),
                                          QStringLiteral("SU")};
// The account documents put on a proposed line they cannot account for.
inline const QString FallbackAccount = QStringLiteral("D");

// Journal kinds.
constexpr char jkGENERAL = 'B';     // "Bendrasis"
constexpr char jkSYSTEM = 'S';      // "Sisteminis"
constexpr char jkADJUSTMENT = 'K';  // "Koregavimų"

constexpr int kGlMaxLines = 255;

namespace vx {

// Debit and credit totals closer than this balance (below one cent).
inline constexpr int64_t kBalanceTolerance = 49;

// The files a transaction touches: chart, journals, headers, lines, and the document files
// that may hold a link to a header.
using GlFileOf = std::function<TVexaBtrieve*(db_type)>;
// The file set of a transaction in link-check order (the form opens these).
const db_set_type& glEntryFiles();

// The files of glEntryFiles, opened on this thread for a caller without a form.
class GlFileSet {
public:
    GlFileSet();
    ~GlFileSet();
    GlFileSet(const GlFileSet&) = delete;
    GlFileSet& operator=(const GlFileSet&) = delete;
    TVexaBtrieve* operator()(db_type db) const;
    GlFileOf fileOf() const;

private:
    std::map<db_type, std::unique_ptr<TVexaBtrieve>> files_;
};

// One grid row as shown: account code, debit and credit texts.
struct GlEntryRow {
    QString Account;
    QString Debit;
    QString Credit;
};

// What the form shows, and the cells validation rewrites (netting).
struct GlEntryInput {
    QString Journal;
    int32_t TransDate = 0;
    QString Proprty;
    QString Description;             // up to three lines of 65 characters
    char Kind = jkGENERAL;           // kind of a journal the save creates
    std::vector<GlEntryRow> Rows;    // at most kGlMaxLines
};

// The grid cell that caused the last validation error.
struct GlErrorCell {
    int Col = -1;
    int Row = -1;
    bool none() const { return Row < 0; }
};

// The money texts of a transaction's totals.
struct GlTotalsText {
    QString Debit;
    QString Credit;
};

class GlEntry {
public:
    explicit GlEntry(GlFileOf aFiles);
    ~GlEntry();
    GlEntry(const GlEntry&) = delete;
    GlEntry& operator=(const GlEntry&) = delete;

    // Back to nothing shown.
    void Clear();
    // A new transaction: today, the default journal, status and mode 'N'.
    void StartAdd();
    // After StartAdd: the lines and texts of the transaction at aDataRef, without numbers.
    void StartCopy(int32_t aDataRef);
    // Takes CurGlTh as loaded (Mode set by the caller): remembers journal, date and year,
    // refills tdList from the stored lines.
    void Load();
    // Reads the header at aDataRef into CurGlTh and loads it; false when it is gone.
    bool LoadAt(int32_t aDataRef);
    // The number the form shows: in add mode the next number of the journal and year
    // (0 when the journal does not exist yet; 1017 for a date outside the open years),
    // else TransNo.
    int32_t ShownNumber() const;
    // The highest header number + 1; 0 for an empty file.
    int32_t NextHeaderNo() const;
    // The first general journal; else the last non-system journal in code order; else empty.
    QByteArray DefaultJournal() const;
    // "PANAIKINTAS", "UŽFIKSUOTAS" or empty.
    QString StatusText() const;

    // Validates aInput into CurGlTh and tdList (netting rewrites the amount cells of
    // aInput); raises EVexadorException with ErrorCell set on the offending cell.
    void GetData(GlEntryInput& aInput);
    // After the header was written: numbering, journal record, lines.
    void SaveInTransaction();
    // GetData, then header and SaveInTransaction in one record-manager transaction; on
    // any failure nothing stays written and the state is as before the save.
    void Save(GlEntryInput& aInput);
    // The lines as the last GetData left them. The save gives stored lines new numbers and
    // forgets the numbers of lines it deletes; when its transaction is rolled back, a retry
    // must start from the lines the store still holds, or it keeps an emptied line and
    // rewrites a line another program got the freed number for.
    void RestoreLinesAfterFailedSave();

    // May the shown transaction be deleted (edited)? Shows 1099 / 1083 as information
    // (false); raises 1120 with chLink set when a document links to it.
    bool EDCheck(case_edit_delete_type ED);
    // Looks for a record of aBtr whose key aKeyNum holds HeaderNo; raises 1120 when found.
    bool EDCheckTransaction(case_edit_delete_type ED, TVexaBtrieve* aBtr, bool flag, const QString& text,
                            uint8_t item, TKeyNumber KeyNum);
    // Deletes or cancels the transaction at DataRef in its own record-manager transaction;
    // clears the link of chLink when set. True when it was deleted for good.
    bool DeleteIt();

    // Totals over the lines with an account, each amount rounded to whole cents.
    static GlTotalsText TotalsText(int64_t aDebit, int64_t aCredit);
    // Whether the second totals row is shown, and its label.
    static bool EquivalentTotalsShown();
    static QString EquivalentLabel();
    // The totals in the other currency (MoneyDisplayRate changed for the formatting only).
    static GlTotalsText EquivalentTotalsText(int64_t aDebit, int64_t aCredit);
    // Cents rounding of a stored or typed amount (mode 1).
    static int64_t RoundedCents(int64_t aAmount);

    // Whether a journal exists, and its record.
    std::optional<gl_journal_record_type> FindJournal(const QByteArray& aCode) const;
    // An account's record by its (upper-case, stored) code.
    std::optional<account_record_type> FindAccount(const QByteArray& aCode) const;

    gl_trans_header_record_type& CurGlTh;  // the header file's record buffer
    TCollection<trans_detail_list_class> tdList;
    code_type oldJournal;
    uint8_t oldYear = 255;
    int32_t oldDate = 0;
    ch_link_record_type chLink;
    ld_mode_type Mode = ldLOOKUP;
    int32_t DataRef = 0;      // position of the header shown; 0 none
    GlErrorCell ErrorCell;
    char NewJournalKind = jkGENERAL;  // kind of a journal the save creates (from GetData)
    // Runs the writes of Save and DeleteIt in one record-manager transaction: commits when
    // the body returns, aborts and passes the failure on when it raises. By default a plain
    // transaction of the ledger files; a form puts its dialog transaction here.
    std::function<void(const std::function<void()>& aBody)> RunInTransaction;

private:
    TVexaBtrieve* file(db_type db) const;
    void reloadLines();
    void releaseOldNumber(uint8_t year);
    void advanceJournal(uint8_t year);
    void writeLines();
    void deleteLinesAndHeader();
    void clearDocumentLink();
    void saveHeaderAndLines();

    GlFileOf files_;
    std::vector<trans_detail_record_type> linesBeforeSave_;  // of RestoreLinesAfterFailedSave
};

// The stored code page image of a code as the form takes it: trimmed on the right,
// upper-cased with the Lithuanian letters.
QByteArray glCode(const QString& aText);
// The date outside the open years refused with 1017.
[[noreturn]] void raiseOutsideOpenYears(int32_t aDate);

}  // namespace vx
