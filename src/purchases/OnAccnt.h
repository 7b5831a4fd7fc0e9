#pragma once
// TOnAccountForm, the small modal dialog "Atskaitingas" in which the user names the
// accountable person (an employee of PERS) who paid for a purchase: a code and a name typed,
// or picked in the person browser of either edit. "Vykdyti" ends it with mrOk and the two
// texts as typed (the code is not looked up), cut to the stored lengths; "Grįžti" with
// mrCancel. Writes nothing. UI thread only.
#include "data/Fld_Dat.h"
#include "shell/Lookup.h"
#include "shell/RecordPicker.h"

#include <QPointer>

class TLookupEdit;
class TLookupListView;
struct TLookupItem;

class TOnAccountForm : public TLookupForm {
    Q_OBJECT
public:
    explicit TOnAccountForm(QWidget* aOwner);
    ~TOnAccountForm() override;

    void SetMode(ld_mode_type aMode) override;
    // "Vykdyti" (bbiCOPY) and "Grįžti" (bbiCANCEL).
    void CopyStart() override { F10Click(); }
    void EditCancel() override { EscClick(); }
    void F10Click();
    void EscClick();

    // The person browser of an edit: K1 for elCode, K4 for elName, from the edit's text.
    void sbCodeClick(TLookupEdit* aEdit);
    void LookupFromPersonSetData(TLookupItem& aItem) const;
    // The row's person into both edits (both emptied when it is gone), the browser closed.
    void LookupFromPersonDblClick();
    void LookupFromPersonEnd();

    person_code_type PersCode{};  // after mrOk
    name_type PersName{};
    int persKeyNo = 1;

    TLookupEdit* elCode = nullptr;
    TLookupEdit* elName = nullptr;
    TLookupListView* LookupFromPerson = nullptr;
    vx::RecordPicker personPicker_{*this, LookupFromPerson};

private:
    QWidget* fields_ = nullptr;
};
