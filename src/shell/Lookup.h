#pragma once
// TLookupForm: the base of every record dialog. It builds the navigation panel from the
// buttons a descendant asks for, opens the dialog's data files (one slot per file kind),
// walks the main file ldBtr through the Accept filter, switches between browsing and the
// two editing modes (enabling and colouring the controls by their "Tag" property: 0 data,
// 1 search over the main file, 2 filled by a search in another file, 3 never cleared),
// answers the record dialogs' keyboard map and asks before an edit or a transaction is
// abandoned. Saving and deleting are filled in by the save-and-delete layer above
// (EditSave, Delete). TPookupForm is the base of report and tool dialogs. UI thread only.
#include "data/Comps.h"
#include "data/Vexa_DB.h"
#include "data/Vexa_Dat.h"
#include "shell/AccessGate.h"
#include "shell/CloseQuery.h"
#include "shell/MyForms.h"

#include <QColor>
#include <QPointer>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>

class QFrame;
class QToolButton;
class QWidget;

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

enum ld_mode_type { ldLOOKUP, ldADD, ldEDIT };

namespace vx {

// The key colour of the record dialogs (clCream).
inline const QColor kKeyFieldColor{0xFF, 0xFB, 0xF0};

// A control's tag (0 when it has none); the dialogs keep it in the "Tag" property.
int controlTag(const QObject* control);
void setControlTag(QObject* control, int tag);

// The image-list index a navigation button or an edit button shows (0 search, 4 calculator);
// kept in the "ImageIndex" property; -1 when it has none.
int imageIndex(const QObject* object);

// Explanations added to the hint of a lookup edit for its buttons.
QString searchButtonHint();      // image 0
QString calculatorButtonHint();  // image 4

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
    // The password gate: true when the operation may go on; raises error 1025 when refused.
    bool CheckLicence(access_type i);
    bool CheckDbLicence(db_access_type i);
    // Clicks button b when the form has it and it is enabled.
    void ClickNavButton(TsbName b);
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
    virtual void EditSave();  // filled in by the save layer
    virtual void AddStart();
    virtual void CopyStart();
    virtual void DefaultCopyData() {}
    virtual void Delete();    // filled in by the save layer
    virtual void GetData() { ldError = 0; }
    virtual void SetData() {}
    virtual void LookupStart(int aKeyNum, const QString& aKey);
    virtual bool Accept() { return true; }
    // Keeps the panel inside the form and the form inside the screen.
    virtual void Size();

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
    bool inProgress = false;
    bool ctrlFlag = false;
    bool bAdd = false;
    QWidget* gb = nullptr;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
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
    bool mainFileHasRecords() const;
    enum class Step { First, Last, Next, Prev };
    bool walk(Step start, Step onward);
    bool readRecord(Step step);
    void focusFirstEntry();
    void searchFocusedControl();
    bool calculatorOnFocusedControl();
    void colourControl(QWidget* w, const QColor& c);

    std::map<db_type, std::unique_ptr<TVexaBtrieve>> fBtrs;
    db_set_type fUsedBtrs;
    bool closed_ = false;
    bool controlsBuilt_ = false;
};

// The base of report, export, import and maintenance dialogs: its files are closed and its
// end announced even when it is destroyed without a close.
class TPookupForm : public TLookupForm {
    Q_OBJECT
public:
    using TLookupForm::TLookupForm;
    ~TPookupForm() override;
};
