#pragma once
// What the ledger's card dialogs (chart of accounts, tax codes, standard transactions) share:
// finding a record by a code key, and saving a card whose code, the file's unmodifiable key,
// may have changed (the record-dialog base's save with vxbtr::kModifiableKey tolerated, so that the
// record is deleted and inserted anew). UI thread only.
#include "data/Vexa_Dat.h"

#include <QByteArray>

class QButtonGroup;
class QLineEdit;
class TBtrieve;
class TLookupForm;

namespace vx {

// Reads the record whose code key aKeyNo equals aCode (ten bytes, NUL-filled);
// false when there is none.
bool findByCode(TBtrieve& aFile, TKeyNumber aKeyNo, const QByteArray& aCode);
// Whether a record of aForm's main file holds aKeyBytes on key aKeyNo (the rest of the key
// buffer zero), asked for a key the user changed; the file is back on the dialog's record
// for its update afterwards and the record buffer is not touched.
bool keyHeldByAnother(TLookupForm& aForm, TKeyNumber aKeyNo, const QByteArray& aKeyBytes);
// The ten bytes a code key holds for aCode.
QByteArray codeKeyBytes(const QByteArray& aCode);

// The base save of aForm with vxbtr::kModifiableKey tolerated on its main file for the save's length.
void saveMovingCode(TLookupForm& aForm);

// Codes are typed in upper case: the edit turns what is typed into it.
void upperCaseAsTyped(QLineEdit* aEdit);
// A change in add or edit mode: changes pending and Save enabled.
void markCardChanged(TLookupForm& aForm);
// Save on or off while adding or editing; nothing while browsing.
void enableSave(TLookupForm& aForm, bool aOn);
// In browsing mode Edit, Delete and Copy follow whether a record is shown.
void enableRecordCommands(TLookupForm& aForm, bool aRecordShown);
// The prefill of a copy: the current record read again and shown, nothing pending yet.
void prefillCopy(TLookupForm& aForm);
// Checks the radio button aId of aGroup; an id it does not have leaves none checked.
void checkRadio(QButtonGroup* aGroup, int aId);

}  // namespace vx
