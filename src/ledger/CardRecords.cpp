/*
 * Holds the record and button handling that card dialogs share. Lookups by code bring the code to
 * its full field width and search a given key, saves let a record's code change, and the button
 * helpers act according to ldMode, so browsing and editing do not disturb each other's buttons.
 */
#include "ledger/CardRecords.h"

#include "data/Fld_Dat.h"
#include "data/KBL.h"
#include "data/TxBtrieve.h"
#include "data/Vexa_DB.h"
#include "data/lBtrErr.h"
#include "data/lBtrieve.h"
#include "shell/Lookup.h"
#include "shell/SaveRefusal.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>
#include <cstring>
#include <vector>

namespace vx {

QByteArray codeKeyBytes(const QByteArray& aCode)
{
    code_type c;
    c.setRaw(aCode);
    return QByteArray(c.Chars, sizeof c.Chars);
}

bool findByCode(TBtrieve& aFile, TKeyNumber aKeyNo, const QByteArray& aCode)
{
    const QByteArray key = codeKeyBytes(aCode);
    aFile.SetKeyNumber(aKeyNo);
    // Cleared first so that no bytes of an earlier, longer key remain behind the code.
    std::memset(aFile.Key(), 0, sizeof(TKeyBuff));
    std::memcpy(aFile.Key(), key.constData(), size_t(key.size()));
    return aFile.FindEqualRecord();
}

// Counts any record with the key, the dialog's own included, so it should be asked only about a
// key that differs from the stored one. Reading into scratch keeps the form's record buffer
// untouched.
bool keyHeldByAnother(TLookupForm& aForm, TKeyNumber aKeyNo, const QByteArray& aKeyBytes)
{
    TxBtrieve& file = *aForm.ldBtr;
    std::vector<uint8_t> scratch(std::size_t(file.RecSize()));
    TKeyBuff key{};
    std::memcpy(key, aKeyBytes.constData(), std::min<std::size_t>(std::size_t(aKeyBytes.size()), sizeof key));
    int32_t ref = 0;
    file.FindRecord(aKeyNo, key, ref, scratch.data());
    // Kept now, because the read below changes the file's status.
    const bool held = file.IsamOK;
    // Back on the dialog's record for its update.
    if (aForm.ldDataRef != 0) {
        TKeyBuff back{};
        int32_t at = aForm.ldDataRef;
        try {
            file.xGetRecord(file.KeyNumber(), back, at, scratch.data());
        } catch (const EBtrieveException& e) {
            // A record no longer at that position is tolerated here; other errors propagate.
            if (e.ErrorCode() != vxbtr::kInvalidAddress)
                throw;
        }
    }
    return held;
}

void saveMovingCode(TLookupForm& aForm)
{
    auto* file = dynamic_cast<TVexaBtrieve*>(aForm.ldBtr);
    if (!file) {
        aForm.TLookupForm::EditSave();
        return;
    }
    // The object has to live until EditSave returns. The qualified call bypasses overrides, so an
    // EditSave override can call this function without recursion.
    const KeyChangeTolerated tolerated(*file);
    aForm.TLookupForm::EditSave();
}

void upperCaseAsTyped(QLineEdit* aEdit)
{
    QObject::connect(aEdit, &QLineEdit::textEdited, aEdit, [aEdit](const QString& t) {
        const QString upper = LtUpperCase(t);
        if (upper != t) {
            const int at = aEdit->cursorPosition();
            aEdit->setText(upper);
            aEdit->setModified(true);  // still typed: setText cleared the flag the change handlers read
            aEdit->setCursorPosition(at);
        }
    });
}

void markCardChanged(TLookupForm& aForm)
{
    if (aForm.ldMode == ldLOOKUP)
        return;
    aForm.ChangesPending = true;
    if (QToolButton* save = aForm.Button(bbiSAVE))
        save->setEnabled(true);
}

void enableSave(TLookupForm& aForm, bool aOn)
{
    if (aForm.ldMode == ldLOOKUP)
        return;
    if (QToolButton* save = aForm.Button(bbiSAVE))
        save->setEnabled(aOn);
}

void enableRecordCommands(TLookupForm& aForm, bool aRecordShown)
{
    if (aForm.ldMode != ldLOOKUP)
        return;
    for (TsbName b : {bbiEDIT, bbiDELETE, bbiCOPY})
        if (QToolButton* button = aForm.Button(b))
            button->setEnabled(aRecordShown);
}

void prefillCopy(TLookupForm& aForm)
{
    if (aForm.ldDataRef != 0)
        aForm.ldBtr->GetDirect(aForm.ldDataRef);
    // Filling the controls can fire handlers that mark the card changed, so the flag and Save are
    // reset afterwards.
    aForm.SetData();
    aForm.ChangesPending = false;
    disableSave(aForm);
}

void checkRadio(QButtonGroup* aGroup, int aId)
{
    if (QAbstractButton* b = aGroup->button(aId)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // briefly; an unknown id thus leaves none selected.
    aGroup->setExclusive(false);
    for (QAbstractButton* b : aGroup->buttons())
        b->setChecked(false);
    aGroup->setExclusive(true);
}

}  // namespace vx
