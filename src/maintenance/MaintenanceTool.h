#pragma once
// The frame of the maintenance tools that delete or rewrite a company's old records: one
// modeless dialog per tool with the date "Iki datos", the answer "Atsarginė kopija yra" that
// keeps Execute (the Copy button, F10) off until it is "Taip", and a run on the UI thread
// inside one transaction held as the dialog's own. A run asks the tool's right and passes the
// destructive gate before anything changes; a failure undoes the whole transaction and is
// shown; a close asked during a run stops it between two documents, keeps what was done and
// then closes the window. Also the range test of the tools with code ranges. UI thread only.
#include "shell/Lookup.h"
#include "shell/Run.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

class QFormLayout;
class QGroupBox;
class QLabel;
class QRadioButton;
class QStatusBar;
class TDemoDate;

namespace vx {

// How a tool shows the backup answer: a group of "Ne" and "Taip" (rgCheckArchive), or the two
// answers each with its picture (gbCheckArchive).
enum class BackupControl { RadioGroup, PictureButtons };

// How the dialog may be sized once it is built.
enum class ToolSizing { Resizable, FixedWidth };

struct MaintenanceToolSpec {
    QString Name;        // the class name, for the window's settings
    QString Caption;
    sb_set_type Buttons;
    db_set_type Files;   // opened at creation
    db_type MainFile;    // tested for a first record at creation (1020); dbNONE: none
    QString Word;        // the tool's word in messages 1020 and 1097
    std::optional<access_type> Right;  // asked by Execute before the gate
    BackupControl Backup = BackupControl::RadioGroup;
    bool LookupHints = false;          // Save and Cancel hinted for the range browsers
    QString RunTitle;                  // the caption during a run (+ the main window's); empty: unchanged
};

// What a run reports when it ends neither by an error nor by a close request.
struct ToolOutcome {
    QString Result;              // the status line's text; empty for none
    QStringList NothingMatched;  // words of message 1097, shown one after another
    // The records it removed, told beside the result; none where the result names its own.
    std::optional<int> Removed;
};

// What a run would remove, counted by reading alone before the gate asks.
struct RemovalCount {
    QString What;  // the records' noun in the genitive plural: "sąskaitų"
    int Count = 0;
    // A second kind the run removes beside the first (the cards a clean-up empties), named
    // when any go.
    QString AlsoWhat;
    int AlsoCount = 0;
};

class TMaintenanceToolForm : public TPookupForm {
public:
    // Builds the frame and opens the tool's files; an empty main file raises 1020. The tool
    // then adds its fields and defaults and calls ToolReady.
    TMaintenanceToolForm(QWidget* aOwner, const MaintenanceToolSpec& aSpec);

    // Execute: the right, the gate, then the run.
    void F10Click();
    // The backup answer's click: its colour and Execute follow it.
    void CheckArchiveClick();
    bool BackupConfirmed() const;
    void SetBackupConfirmed(bool aYes);

    // A close asked during a run only stops it; the window closes once the run has ended.
    bool FormCloseQuery() override;

    QToolButton* ExecuteButton() const { return Button(bbiCOPY); }
    // What the gate's question names before it: the company, what the run does to it and,
    // when counted, how many records it removes.
    QString GateText(const std::optional<RemovalCount>& aCount) const;
    // The dialog's own status line (StatusBar1 of the tool; the base's bar shows the progress).
    QString StatusText() const;

    QGroupBox* GroupBox1 = nullptr;
    QFormLayout* Fields = nullptr;
    QStatusBar* StatusLine = nullptr;
    QLabel* lToDate = nullptr;
    TDemoDate* dtToDate = nullptr;
    // The backup control: the group box of either form and its two answers.
    QGroupBox* CheckArchive = nullptr;
    QRadioButton* rbArchiveNo = nullptr;
    QRadioButton* rbArchiveYes = nullptr;
    QLabel* imBackup = nullptr;
    std::int32_t toDate = 0;

    // The default of "Iki datos": the end of the first open year's last period, or today when
    // that year has none.
    static std::int32_t DefaultToDate();

protected:
    // The last steps of creation, after the tool's own defaults: the answer "Ne" and the size.
    void ToolReady(ToolSizing aSizing, bool aPostAfterCreate);
    // The tool's run inside the frame's state; it begins its transaction through the hooks
    // and commits it. Raises to undo it.
    virtual ToolOutcome RunTool(const RunHooks& aHooks) = 0;
    // The records the run would remove as the dialog stands, read without writing; none for a
    // tool whose run does not count them. May raise what the run would raise before it writes.
    // aHooks: the run's progress and a close that stops the count; no status, no transaction.
    virtual std::optional<RemovalCount> CountRemoved(const RunHooks& /*aHooks*/) { return std::nullopt; }
    void SetStatus(const QString& aText);

    const MaintenanceToolSpec spec_;

private:
    RunHooks hooks();
    // The count before the gate, the gate and the backup its third answer asks for; false for
    // "Ne" or a count or backup a close stopped. aCount: what the count found.
    bool passGate(std::optional<RemovalCount>& aCount);
    void CopyStart() override { F10Click(); }
    bool progressShown_ = false;
};

// The range test on sort strings: the ends typed as texts become keys of the tool's main file
// on the key that starts with the field, their sort strings cut to the field's width. A value
// is in the range when from <= value <= to byte by byte, a prefix before the longer string.
struct SortRange {
    QByteArray From;
    QByteArray To;
};
SortRange sortRange(db_type aDb, TKeyNumber aKey, const QString& aFrom, const QString& aTo, int aWidth);
// aValue: the field's sort string (Item2SortString), cut to the range's width here.
bool inSortRange(const SortRange& aRange, QByteArray aValue, int aWidth);
// The widths of a product card's range fields in the stock tools: control account, code, store.
constexpr int kCardAcctSortWidth = 10, kCardCodeSortWidth = 13, kCardStoreSortWidth = 10;

}  // namespace vx
