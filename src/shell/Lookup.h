#pragma once
// TLookupForm: the base of every record dialog. It builds the navigation panel from the
// buttons a descendant asks for, opens the dialog's data files (one slot per file kind),
// walks the main file ldBtr through the Accept filter, switches between browsing and the
// two editing modes (enabling and colouring the controls by their "Tag" property, a
// vx::ControlTag: data, search over the main file, filled by a search in another file, fixed),
// answers the record dialogs' keyboard map and asks before an edit or a transaction is
// abandoned; it saves and deletes in one record-manager transaction and tells the other
// forms of its owner (WM_DBCHANGED, WM_DBCANCELED, WM_DBCLOSED). Only one dialog at a time
// may have a transaction open. TPookupForm is the base of report and tool dialogs.
// UI thread only. Its member functions sit in units by concern: Lookup.cpp (life, files,
// rights, closing), LookupButtons, LookupNavigation, LookupMode, LookupKeys, LookupSave,
// LookupLink and LookupStatusBar.
//
// How a record dialog uses the save and delete layer:
//   - GetData reads the controls into the main record buffer; raise EVexadorException (or
//     set ldError) to refuse the save: nothing is written, the dialog stays in its mode.
//   - EditSave (Save button, Ctrl+Enter) begins the transaction, inserts (ldADD) or updates
//     (ldEDIT) the main record, runs EditSaveInTransaction, commits and sends WM_DBCHANGED.
//     Write lines, links and balances in EditSaveInTransaction with the dialog's other
//     wrappers: they share the transaction. A failure anywhere rolls everything back, the
//     stored record is re-read and the dialog stays in edit mode with its changes.
//     A key field that may change: include vxbtr::kModifiableKey in IsamIgnore of the main file for
//     the length of the save (the record is then deleted and inserted anew).
//   - Delete (Delete button) asks, deletes the current record, runs DeleteInTransaction
//     (delete lines, undo links), commits, sends WM_DBCHANGED and moves to a neighbour.
//   - Other writes of a dialog (postings, runs) go through a vx::DialogTransaction
//     (shell/DialogTransaction.h).
//   - WMDbChanged: override to refresh more than the base does; call the base.
//   - SaveLink stores or removes the ledger transaction number in the current record.
#include "data/TxBtrieve.h"
#include "data/Fld_Dat.h"
#include "data/VxError.h"
#include "data/Vexa_DB.h"
#include "data/Vexa_Dat.h"
#include "shell/AccessGate.h"
#include "shell/CloseQuery.h"
#include "shell/LookupMode.h"
#include "shell/MyForms.h"

#include <QColor>
#include <QPointer>
#include <QSize>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QStatusBar;
class QToolButton;
class QWidget;
class TAnimationThread;
class TLookupEdit;
class TLookupForm;
class TLookupListView;
class TWindowMessage;

// The navigation buttons, in panel order.
enum TsbName : std::uint8_t {
    bbiSTOP, bbiFIRST, bbiPREV, bbiLOOKUP, bbiADD, bbiCHILD, bbiCOPY, bbiUP, bbiEDIT, bbiALT_EDIT,
    bbiWEB, bbiORDER, bbiDOWN, bbiMINUS, bbiSAVE, bbiREG_GL, bbiDEL_REG_GL, bbiDR_CR, bbiON_ACC, bbiDELETE,
    bbiNEXT, bbiLAST, bbiSEND, bbiVIADA, bbiPRINT, bbiALT_PRINT, bbiWORD, bbiTABLE, bbiEXCEL, bbiEXCEL_FORM,
    bbiABBY, bbiOUTLOOK, bbiADOBE, bbiPDF, bbiCHART, bbiPRCHK, bbiCANCEL, _bbiEXIT
};
inline constexpr int TsbName_count = _bbiEXIT + 1;

// A set of TsbName, as a descendant names the buttons it wants.
struct sb_set_type {
    std::uint64_t Bits = 0;

    constexpr sb_set_type() = default;
    constexpr sb_set_type(std::initializer_list<TsbName> members)
    {
        for (TsbName b : members)
            Bits |= std::uint64_t(1) << b;
    }
    constexpr bool contains(TsbName b) const { return (Bits >> b) & 1u; }
    constexpr bool empty() const { return Bits == 0; }
};

namespace vx {

// The key colour of the record dialogs (clCream).
inline const QColor kKeyFieldColor{0xFF, 0xFB, 0xF0};

// A control's tag (0 when it has none; a ControlTag on a dialog's controls); the dialogs keep
// it in the "Tag" property.
int controlTag(const QObject* control);
void setControlTag(QObject* control, int tag);

// The image-list index a navigation button or an edit button shows (0 search, 4 calculator);
// kept in the "ImageIndex" property; -1 when it has none.
int imageIndex(const QObject* object);

// Explanations added to the hint of a lookup edit for its buttons.
QString searchButtonHint();      // image 0
QString calculatorButtonHint();  // image 4

// The edit's search button (F5 too) runs aClick; its hint tells of it once the dialog's
// controls are built.
void onSearch(TLookupEdit* aEdit, const std::function<void()>& aClick);

}  // namespace vx

class TLookupForm : public TOKForm, public TCloseQuery {
    Q_OBJECT
public:
    // aUsedBtns: the buttons of the panel; empty makes a dialog without one. A refused read
    // password closes the open company and the dialog is not created; aReadChecked false
    // exempts the one dialog that must stay reachable then (the register of companies).
    TLookupForm(QWidget* aOwner, const QString& name, sb_set_type aUsedBtns, bool aReadChecked = true);
    ~TLookupForm() override;

    // A descendant calls this once its controls exist (the first showing does it at the
    // latest): change events, hints of the lookup edits, the group box.
    void ControlsBuilt();
    // What a field of at most aMax characters tells: its limit, and that more is not taken.
    static QString LengthLimitNotice(int aMax);
    // An edit of the form turned a typed character away at its limit: the status line says
    // so, naming the field, until the field is left.
    void SayTurnedAway(QLineEdit* aEdit);

    // The image index and hint of each button.
    static int ButtonImage(TsbName b);
    static QString ButtonHint(TsbName b);

    // Opens the kinds of aUsedBtrs not yet open, in db_type order; a failure closes every
    // file of the dialog and continues to the caller.
    void OpenBtrs(const db_set_type& aUsedBtrs);
    void CloseBtrs();
    // The file of a kind opened by OpenBtrs, or none.
    TVexaBtrieve* Btr(db_type db) const;
    // The record buffer of a kind's file, as its record type.
    template <class R>
    R* Cur(db_type db) const
    {
        TVexaBtrieve* f = Btr(db);
        return f ? static_cast<R*>(f->Data()) : nullptr;
    }
    const db_set_type& UsedBtrs() const { return fUsedBtrs; }

    void RereadPosition();
    // Makes the record at aPosition (a record browser's pick) the dialog's record and shows
    // it; false, the dialog's record unchanged, when there is none at aPosition.
    bool ShowRecordAt(int32_t aPosition);
    // The password gate: true when the operation may go on; raises error 1025 when refused.
    bool CheckLicence(access_type i);
    bool CheckDbLicence(db_access_type i);
    // Clicks button b when the form has it and it is enabled; answers whether it did.
    bool ClickNavButton(TsbName b);

    // A record browser in place of the dialog's fields: SaveButtonsAndSize keeps every
    // button's state and hint (and disables it) and the form's size; SetLookupButtons
    // makes Save "Pasirinkti" (the list's double-click), Cancel "Grįžti" (the list's
    // cancel, which it must have), Prev "Prieš" (pages the list up) and enables Exit;
    // RestoreButtonsAndSize puts everything back.
    void SaveButtonsAndSize();
    void SetLookupButtons(TLookupListView* llvDb);
    void RestoreButtonsAndSize();

    // Focuses a control (a date edit's picker for a TDemoDate); false when it cannot.
    virtual bool SetFocusedControl(QWidget* Control);

    // Posts WM_AFTERCREATE to the dialog: CreateForm runs once the window exists. A
    // document dialog names its data area: its password is asked first, and a refusal
    // raises error 1025 before anything is posted.
    void PostAfterCreate();
    void PostAfterCreate(db_access_type aArea);
    // Shows the dialog and delivers at once what it posted to itself while it was made: its
    // build (WM_AFTERCREATE), or the close that a refused password queued. A caller that
    // drives the dialog right after showing it needs this rather than a pass of the event
    // loop, which also runs whatever else is queued first and so may not get to the dialog.
    void ShowBuilt();
    QToolButton* Button(TsbName b) const { return sBtns[b]; }

    // The overridable operations of every record dialog.
    virtual void AnyEditChanged(QObject* Sender);
    virtual void CreateForm();
    bool FormCloseQuery() override;
    virtual void Clear();
    virtual void SetNavButtons();
    virtual void SetMode(ld_mode_type aMode);
    virtual bool FirstItem();
    virtual bool NextItem();
    virtual bool PrevItem();
    virtual void LastItem();
    virtual void EditStart();
    virtual void EditCancel();
    // Writes the dialog's record (see the header comment); nothing without ChangesPending.
    virtual void EditSave();
    // What the user confirmed inside the dialog that only its own save stores (a card's lines
    // saved on its line page), as a sentence that names it; empty when nothing is. The
    // question that would drop it (a close, a cancel) offers the save first, as its default.
    virtual QString UnsavedEntries() const { return {}; }
    // Whether the last cancel saved instead, the user's answer to that question.
    bool SavedOnCancel() const { return savedOnCancel_; }
    // Runs inside the save transaction after the main record was written.
    virtual void EditSaveInTransaction() {}
    virtual void AddStart();
    virtual void CopyStart();
    virtual void DefaultCopyData() {}
    // Deletes the current record after asking (browsing mode, the edit right).
    virtual void Delete();
    // Runs inside the delete transaction after the main record was deleted. A hook that
    // ends or aborts the transaction itself clears inTransaction.
    virtual void DeleteInTransaction() {}
    // Moves to the next accepted record after a delete, else the previous one, else empty.
    virtual void NextAfterDelete();
    // Whether the current record still exists (Deleted); Modified is never set. The
    // record buffer is not touched.
    virtual void CheckModified(bool& Deleted, bool& Modified);
    virtual void GetData() { ldError = 0; }
    virtual void SetData() {}
    virtual void LookupStart(TKeyNumber aKeyNum, const QString& aKey);
    virtual bool Accept() { return true; }
    // Keeps the panel inside the form and the form inside the screen.
    virtual void Size();

    // Stores links in the current record of the main file and writes it when one changed:
    // item ThNo (of the file's field description) := TransNo, item DhNo := DcHdRecNo and,
    // with CoNo 29, the code at byte 249, and item MkNo := Mark (a mark the link ends, in the
    // same write). A number held by another record is taken over after asking. Nothing is
    // written for a record another user deleted.
    void SaveLink(int ThNo, int32_t TransNo, int DhNo, int32_t DcHdRecNo, int CoNo, const code_type& Code,
                  int MkNo = 0, int32_t Mark = 0);

    // The progress bar of a long task on the UI thread; the navigation panel is hidden
    // while it runs. aMax 0 changes nothing on the screen.
    void ProgressStart(const QString& aTitle, int aMax);
    void ProgressStartAnimated(const QString& aTitle);
    void ProgressStep(int aStep);
    void ProgressStop();
    // A line of words in the status line beside the buttons (where a written file went, why
    // the buttons are grey) until the next note or progress; an empty text takes it away.
    void ShowNote(const QString& aText);
    QString Note() const;
    // What lies above the bar left of the buttons holds no fields (a viewer's page list): a
    // note longer than the rows beside the panel may take a few rows over it.
    bool NoteOverContent = false;

    // The main file's kind as the refresh messages name it (dbGNRL for the settings file).
    db_type MainFileKind() const;
    // Sends a message synchronously to every form of the owner in its order (to this
    // dialog alone when it has no owner); lParam is the dialog's tag.
    void SendToForms(int message, std::intptr_t wParam, bool includeSelf);

    // The blink phase of the Add button and whether this dialog owns the blink timer now.
    bool AddBlinking() const;
    void BlinkAddButton();

    QFrame* NavPanel = nullptr;
    std::array<QToolButton*, TsbName_count> sBtns{};
    sb_set_type UsedBtns;
    TxBtrieve* ldBtr = nullptr;
    ld_mode_type ldMode = ldLOOKUP;
    int32_t ldError = 0;
    int32_t ldDataRef = 0;
    bool ChangesPending = false;
    bool inTransaction = false;
    // An unseen form driven by a batch: a refusal of GetData is raised to the caller
    // (EVexadorException), never shown in a box.
    bool RaiseRefusals = false;
    bool inProgress = false;
    bool ctrlFlag = false;
    bool bAdd = false;
    QWidget* gb = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QProgressBar* fPB = nullptr;
    TKeyBuff tmpKey{};

protected:
    // The refresh after another dialog's (or this one's) save or delete.
    virtual void WMDbChanged(const TWindowMessage& m);
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    // A filled field entered by Tab, click or shortcut gets its text selected.
    void selectOnEntry(QObject* watched, Qt::FocusReason reason);
    bool refusesPaste(QObject* watched, QEvent* e);
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

    // The key map; true when the key was consumed.
    virtual bool FormKeyDown(QKeyEvent* e);
    // True when the close may go on (false only stops a running task).
    virtual bool FormClose();
    void AssignAllEvents();

private:
    void buildNavPanel();
    void wireButton(TsbName b, QToolButton* button);
    void baseClick(TsbName b);
    bool mainFileHasRecords() const;
    enum class Step { First, Last, Next, Prev };
    bool walk(Step start, Step onward);
    // A walk of a move button: the position kept when none is found, the buttons set after it.
    bool moveBy(Step start, Step onward);
    bool readRecord(Step step);
    void focusFirstEntry();
    void searchFocusedControl();
    bool calculatorOnFocusedControl();
    void colourControl(QWidget* w, const QColor& c);
    struct ModeLook;
    bool setModeButtons(const ModeLook& look);
    void blinkAddButtonWhen(bool blink);
    void setControlMode(QWidget* w, const ModeLook& look);
    void setLookupEditMode(TLookupEdit* le, int tag, const ModeLook& look);
    void buildStatusBar();
    void placeNote();
    // The question before pending changes are dropped: true to drop them; false keeps the
    // dialog as it is, or saved it when the user chose the save (SavedOnCancel then).
    bool dropPendingChanges();
    bool savedOnCancel_ = false;
    // Whether aWidget was put into the form's own layout (then the layout places it).
    bool laidOut(const QWidget* aWidget) const;
    // A laid-out form's fields end aHeight above its bottom (at least its own margin's), so that
    // a note of that height beside the buttons covers none of them; 0 gives the margin back.
    void keepNoteRows(int aHeight);
    void writeMainRecord();
    void replaceMainRecord();
    void rereadAfterFailure();
    void showConflict();
    bool takeOverLink(int ThNo, int32_t TransNo, int CoNo);
    class BusyScope;

    std::map<db_type, std::unique_ptr<TVexaBtrieve>> fBtrs;
    db_set_type fUsedBtrs;
    bool closed_ = false;
    bool controlsBuilt_ = false;
    bool oNavEnabled = false;
    bool oNavVisible = false;
    bool cursorSet_ = false;
    bool progressOn_ = false;  // between ProgressStart and ProgressStop
    QLabel* statusTitle_ = nullptr;
    QString note_;
    int noteBaseBottom_ = -1;  // the layout's own bottom margin while a note takes rows above it
    std::unique_ptr<TAnimationThread> ani;

    struct SavedButton {
        bool saved = false;
        bool enabled = false;
        QString hint;
    };
    std::array<SavedButton, TsbName_count> savedButtons_{};
    std::array<std::function<void()>, TsbName_count> lookupClick_{};
    QSize savedSize_;
    QSize savedMinimum_;
    QSize savedMaximum_;
};

// The base of report, export, import and maintenance dialogs: its files are closed and its
// end announced even when it is destroyed without a close.
class TPookupForm : public TLookupForm {
    Q_OBJECT
public:
    using TLookupForm::TLookupForm;
    ~TPookupForm() override;
};
