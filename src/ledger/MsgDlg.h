#pragma once
// Notes (vexaMSG): short standard texts under a code with a warning kind, kept by the
// notes window TMsgForm and picked by other dialogs, which put a note's text in front of
// their own. The warning kinds are the letters N, A, S, P, in that order of their names.
// A note's code is unique (key 1). UI thread only.
#include "data/Msg_Dat.h"
#include "shell/Lookup.h"
#include "shell/RecordPicker.h"

#include <QString>
#include <QStringList>

class QRadioButton;
class TLookupEdit;
class TLookupListView;
class TxMemo;
struct TLookupItem;

namespace vx {

// The built-in names of the warning kinds, in the order N, A, S, P.
const QStringList& warningNames();
// The name of a stored warning letter; empty for another letter.
QString warningName(char aLetter);
// The letter of a warning kind's index (0..3), and the index of a letter (-1 for another).
char warningLetter(int aIndex);
int warningIndex(char aLetter);

// A browser row of a note: its code, then the warning name and the text on one line.
void fillNoteRow(const message_record_type& aNote, TLookupItem& aItem);

// A note put in front of a text, a line break between; the note alone when the text is
// empty.
QString noteBeforeText(const QString& aText, const QString& aNote);

}  // namespace vx

class TMsgForm;

namespace vx {

// The notes window in front, started on a new note: the one open among aMainForm's windows,
// else one opened as the main window's notes action opens it. For a picker that has no note
// to offer.
TMsgForm* openNotesForNewNote(QWidget* aMainForm);

}  // namespace vx

// TMsgForm: the notes window ("Užrašai") over vexaMSG as its main file. A changed code is
// saved by delete and insert; deleting a note leaves the codes others hold as they are.
class TMsgForm : public TLookupForm {
    Q_OBJECT
public:
    explicit TMsgForm(QWidget* aOwner);
    ~TMsgForm() override;

    void Clear() override;
    void SetData() override;
    void GetData() override;
    void EditStart() override;
    void AddStart() override;
    void EditSave() override;
    void LookupStart(TKeyNumber aKeyNum, const QString& aKey) override;

    TLookupEdit* eLookupCode = nullptr;
    QRadioButton* trgWarning[4] = {};
    TxMemo* mDescription = nullptr;
    TLookupListView* LookupMsg = nullptr;
    code_type oldCode{};

private:
    message_record_type& record();

    vx::RecordPicker browser_{*this, LookupMsg};
};
