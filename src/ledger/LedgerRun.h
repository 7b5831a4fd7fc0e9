#pragma once
// What the ledger's long runs (posting, locking, period close, year end) and reports share
// beside the shell's run (shell/Run.h): the closing journal, the files a report reads, small
// keyed reads over the catalogue files and the amounts of a balance line. UI thread only.
#include "data/Fld_Dat.h"
#include "data/Vexa_Dat.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

class TBtrieve;
class TVexaBtrieve;

namespace vx {

// The journal of the year's closing entries.
inline constexpr char kClosingJournal[] = "SU";
// FallbackAccount (ledger/GlEntry.h) as a stored code.
code_type fallbackAccountCode();

// The files a ledger report reads (ACCT, GLJL, GLTH, GLTD).
struct LedgerReportFiles {
    TVexaBtrieve* Accounts = nullptr;
    TVexaBtrieve* Journals = nullptr;
    TVexaBtrieve* Headers = nullptr;
    TVexaBtrieve* Lines = nullptr;
};

// The range an activity report asks for.
struct LedgerRange {
    QString FrAcct, ToAcct;
    QString FrJournal, ToJournal;
    QString FrPty, ToPty;
    QString FirstPty, LastPty;  // the property codes of the first and last header, for the title
    int32_t From = 0;           // integer dates
    int32_t To = 0;
};

// Opens a catalogue file of the open company (created when missing).
std::unique_ptr<TVexaBtrieve> openDataFile(db_type aDb);

// Keyed reads through the file's own buffers: the key buffer gets aLen bytes of aKey
// (zero-filled after), and the file goes by key aKeyNo.
void setKey(TBtrieve& aFile, TKeyNumber aKeyNo, const void* aKey, std::size_t aLen);
bool findEqual(TBtrieve& aFile, TKeyNumber aKeyNo, const void* aKey, std::size_t aLen);
bool findGreaterOrEqual(TBtrieve& aFile, TKeyNumber aKeyNo, const void* aKey, std::size_t aLen);
bool firstByKey(TBtrieve& aFile, TKeyNumber aKeyNo);
inline bool findEqual(TBtrieve& aFile, TKeyNumber aKeyNo, const QByteArray& aKey)
{
    return findEqual(aFile, aKeyNo, aKey.constData(), std::size_t(aKey.size()));
}
inline bool findGreaterOrEqual(TBtrieve& aFile, TKeyNumber aKeyNo, const QByteArray& aKey)
{
    return findGreaterOrEqual(aFile, aKeyNo, aKey.constData(), std::size_t(aKey.size()));
}

// The file's record buffer as its record type.
template <class R>
R& rec(TBtrieve& aFile);

// A code field holding aCode (8-bit text).
code_type codeOf(const char* aCode);
bool sameCode(const code_type& a, const code_type& b);

// The net amount a line adds to an account of group aGroup, on the group's normal side
// (normalSideOfGroup); nothing for a group without one.
int64_t signedLineAmount(char aGroup, const new_balance_record_type& aBal);
// A money amount rounded to whole cents, halves to even.
int64_t roundToCents(int64_t aAmount);

}  // namespace vx

#include "data/lBtrieve.h"

template <class R>
R& vx::rec(TBtrieve& aFile)
{
    return *static_cast<R*>(aFile.Data());
}
