#pragma once
// The ledger exchange file "GL_TRANS.DBF": a dBase III table of one row per journal entry
// (journal, date, property code, description, a result field and up to 32 line groups of
// account, side and amount) that carries entries between copies of the system. Here: the
// layout with its built-in field table, the check of an existing file, and the export of
// the entries of a date, journal and account range into a new file or appended to one. A
// file is outside input: every offset and count is checked against its size. The export
// writes into a temporary file beside the target and puts it in place only at the end, so
// the target is either the old file or the complete new one. UI thread only.
#include "ledger/LedgerCodePick.h"
#include "shell/RecordPicker.h"
#include "ledger/LedgerRun.h"
#include "ledger/LedgerRunForm.h"
#include "shell/Run.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QFile;
class TDemoDate;
class TLookupEdit;
class TLookupListView;

namespace vx {

inline constexpr char kGlExchangeFileName[] = "GL_TRANS.DBF";
inline constexpr int kGlExchangeGroups = 32;          // line groups of a new file
inline constexpr int kGlExchangeFixedFields = 5;      // JOURNAL, DATE, PROPERTY, DESCRIPTN, RESULT
inline constexpr int kGlExchangeHeaderSize = 3265;    // of a new file
inline constexpr int kGlExchangeRecordSize = 1153;

struct GlExchangeField {
    const char* Name;  // the group fields' "00" is the group number
    char Type;         // 'C' text, 'D' date, 'N' number
    uint8_t Length;
    uint8_t Decimals;
};
// The five fixed fields, then the three fields of a line group.
const std::array<GlExchangeField, kGlExchangeFixedFields>& glExchangeFixedFields();
const std::array<GlExchangeField, 3>& glExchangeGroupFields();

// The header of a new file of aRows rows written on aToday (an integer date), its 101
// descriptors and the descriptors' end mark.
QByteArray newGlExchangeHead(int32_t aRows, int32_t aToday);

// What the header and the descriptors of a file say.
struct GlExchangeLayout {
    int32_t Rows = 0;
    int HeaderSize = 0;
    int RecordSize = 0;
    int Groups = 0;              // line groups, 2 to 32
    std::vector<int> Offsets;    // of every field in a row, by the descriptors' lengths
    std::vector<int> Lengths;
};

// True for a file of this layout; else EVexadorException: 2 (no file), 1102 (384 bytes or
// fewer; fewer than two line groups), 1144 (header size), 1145 (a descriptor, by its
// position), 1146 (record size, file too short for its rows), 5 or 100 (unreadable).
bool ValidateGlExchangeFile(const QString& aFileName);
// The layout of a file that passed the check (the same errors otherwise).
GlExchangeLayout readGlExchangeLayout(const QString& aFileName);

struct GlExportRequest {
    int32_t From = 0;  // integer dates
    int32_t To = 0;
    QString FrJournal, ToJournal;
    QString WithAcct;  // one account's entries only; empty: all
    QString Path;
    bool Append = false;  // to the existing file (checked first), else a new file
};

struct GlExportResult {
    int Written = 0;  // rows this run wrote
    int Rows = 0;     // rows the file holds
};

// Opens the temporary file an export writes (a test's may fail its writes).
using GlExportOpen = std::function<std::unique_ptr<QFile>(const QString& aPath)>;

// Writes the entries of the range (cancelled ones left out), each whole, in date order, as
// they stood when the export began (one read snapshot).
// Raises 1105 for an entry with more lines than the file has groups, 1017 for an amount
// longer than its field, 101 for a failed write, the check's errors for a file to append
// to, 1097 for an append that adds no row, and RunStopped when the hooks ask to stop;
// after any of them the target is as it was.
GlExportResult exportGlTransactions(const LedgerReportFiles& aFiles, const GlExportRequest& aRequest,
                                    int32_t aToday, const RunHooks& aHooks = {}, const GlExportOpen& aOpen = {});

}  // namespace vx

// TTGl2DBFForm ("ORŽ operacijų perdavimas"): the export dialog. Its run (F10) writes the
// entries of the dates, journals and account into the file, asking first whether an
// existing file is appended to or overwritten; "Siųsti" hands the file last written to the
// desktop's mail program. Not created without entries, accounts or journals (1020).
class TTGl2DBFForm : public vx::TLedgerRunForm {
    Q_OBJECT
public:
    explicit TTGl2DBFForm(QWidget* aOwner);

    void F10Click() override;
    void OutlookClick();
    void dtDateChange();
    void sbJournalClick(TLookupEdit* aEdit);
    void sbAcctClick();
    void sbPathClick();
    vx::GlExportRequest Request() const;

    TLookupEdit* elFrJournal = nullptr;
    TLookupEdit* elToJournal = nullptr;
    TLookupEdit* elWithAcct = nullptr;
    TLookupEdit* elPath = nullptr;
    TDemoDate* dtFrDate = nullptr;
    TDemoDate* dtToDate = nullptr;
    TLookupListView* LookupFromJournal = nullptr;
    QPointer<TLookupEdit> Active;
    QString DBFileName;  // the file last written, which the mail attaches

protected:
    bool event(QEvent* e) override;

private:
    vx::RecordPicker journalLookup_{*this, LookupFromJournal};
};
