#pragma once
// What the journal-like ledger reports share: range bounds on the sort images of the codes
// (so that they follow the index's collation), the keyed walk over the GL headers in the
// chosen order up to the end of its range, a header's lines with their accounts, and the
// rows of a header. UI thread only: the walks move the cursors of the files given.
#include "data/Fld_Dat.h"
#include "data/GL_Dat.h"
#include "data/Money.h"
#include "data/lBtrType.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

class TStringGrid;
class TVexaBtrieve;
struct TReportGrids;

namespace vx {

struct LedgerReportFiles;
struct LedgerCodeRange;
enum class JournalOrder;

QString dashes(int aCount);
// The text of a transaction's mode: cancelled or reversing, empty for any other.
QString glModeText(char aMode);
// aLabel followed by as many dashes as aWidth exceeds its length.
QString paddedLabel(const QString& aLabel, int aWidth);
code_type codeOfText(const QString& aText);
// The first and the last detail account of the chart (1020 when it has none).
LedgerCodeRange detailAccountRange(TVexaBtrieve& aAccounts);

// Both bounds included; an empty text is the lowest image.
struct LedgerBounds {
    QByteArray From, To;
    bool holds(const QByteArray& aImage) const { return aImage >= From && aImage <= To; }
};
LedgerBounds journalBounds(const QString& aFrom, const QString& aTo);
LedgerBounds propertyBounds(const QString& aFrom, const QString& aTo);
// Whether a property range leaves out some of the file's own first..last.
bool propertyNarrowed(const QString& aFrom, const QString& aTo, const QString& aFirst, const QString& aLast);

// The headers of GLTH in an order from its start (the from-journal, or the from-date for
// the date order) while the key is not past the range's end (every date of the to-journal).
class HeaderScan {
public:
    HeaderScan(TVexaBtrieve& aHeaders, JournalOrder aOrder, const code_type& aFromJournal,
               const code_type& aToJournal, int32_t aFromDate, int32_t aToDate);
    bool first();
    bool next();
    // RecordsInKeyRange of the range, for the progress bar.
    int estimate() const;

private:
    bool inRange() const;

    TVexaBtrieve& headers_;
    TKeyNumber key_;
    bool byDate_;
    TKeyBuff from_{}, to_{};
    QByteArray toJournal_;
    int32_t toDate_;
};

struct LedgerLine {
    QString Code;
    QString Name;
    QByteArray Image;  // the account code's sort image
    char Group = 0;
    char Status = 0;
    DrCr Amount;
};

// A header's lines in GLTD key order, each with its account; a missing account raises 1052
// with aWhat and the code. Accounts are read once per build.
class LineReader {
public:
    explicit LineReader(const LedgerReportFiles& aFiles);
    std::vector<LedgerLine> of(int32_t aHeaderNo, const QString& aWhat);

private:
    struct Account {
        QString Name;
        char Group;
    };
    TVexaBtrieve& accounts_;
    TVexaBtrieve& lines_;
    std::map<QByteArray, Account> known_;
};

// Empties the page header and the body for aColumns columns, the first the markers', appends
// aPageHeader to the page header and marks the title, page header and body used.
void startReportGrids(TReportGrids& aGrids, int aColumns, const std::vector<QStringList>& aPageHeader);
// startReportGrids, and the column declarations too (column 2 typed as text).
void startJournalGrids(TReportGrids& aGrids, int aColumns, const std::vector<QStringList>& aPageHeader);

// The header row ("mBeg", journal, entry / header number, date, the first description
// line, then aTail from column 5) and one row per further non-empty description line.
void appendHeaderRows(TStringGrid& aBody, const gl_trans_header_record_type& aHeader, const QStringList& aTail);

}  // namespace vx
