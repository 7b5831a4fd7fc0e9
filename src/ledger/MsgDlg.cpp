/*
 * Keeps the card of notes and the helpers that turn a note's warning letter and text into what is
 * shown. The form works on the record buffer of its MSG file: SetData() copies it to the controls
 * and remembers the code in oldCode, GetData() checks the code and copies the controls back, and
 * EditSave() shows the saved note again. The lookup list reads its rows through the same buffer,
 * so it starts only in lookup mode.
 */
#include "ledger/MsgDlg.h"

#include "data/KBL.h"
#include "data/MyErrors.h"
#include "ledger/GlEntry.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/RecordBrowser.h"
#include "shell/RegisterInFront.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstring>

namespace vx {

namespace {
// The position ties a letter to its name in warningNames() and its button in trgWarning, so the
// three must keep one order: 'S' is index 2, "Sąlyginis".
constexpr char kLetters[] = {'N', 'A', 'S', 'P'};
}  // namespace

const QStringList& warningNames()
{
    static const QStringList names{QStringLiteral("Ne"), QStringLiteral("Apie klientą"), QStringLiteral("Sąlyginis"),
                                   QStringLiteral("Prieš darbą")};
    return names;
}

QString warningName(char aLetter)
{
    const int i = warningIndex(aLetter);
    return i < 0 ? QString() : warningNames()[i];
}

char warningLetter(int aIndex) { return aIndex >= 0 && aIndex < 4 ? kLetters[aIndex] : '\0'; }

int warningIndex(char aLetter)
{
    for (int i = 0; i < 4; ++i)
        if (kLetters[i] == aLetter)
            return i;
    return -1;
}

// Empty lines are left out before joining, so "a", "", "b" shows as "a b" without a double space.
// An unknown letter gives an empty warning.
void fillNoteRow(const message_record_type& aNote, TLookupItem& aItem)
{
    QStringList lines;
    for (const auto& line : aNote.Description)
        if (!line.isEmpty())
            lines << line.text();
    aItem.Caption = aNote.Code.text();
    aItem.SubItems = {warningName(aNote.Warning), lines.join(QLatin1Char(' '))};
}

QString noteBeforeText(const QString& aText, const QString& aNote)
{
    // An empty text takes the note alone, so no line break is left at its end.
    if (aText.isEmpty())
        return aNote;
    return aNote + QLatin1Char('\n') + aText;
}

TMsgForm* openNotesForNewNote(QWidget* aMainForm)
{
    TMsgForm* notes = registerInFront<TMsgForm>(aMainForm, QStringLiteral("Msg"));
    if (!notes)
        return nullptr;
    // A form already open may be in the middle of an add or an edit; it is then only brought back
    // as it stands, and its entry is kept.
    if (notes->ldMode == ldLOOKUP)
        notes->ClickNavButton(bbiADD);
    return notes;
}

}  // namespace vx

TMsgForm::TMsgForm(QWidget* aOwner)
    : TLookupForm(aOwner, QStringLiteral("TMsgForm"),
                  {bbiFIRST, bbiPREV, bbiADD, bbiEDIT, bbiSAVE, bbiDELETE, bbiNEXT, bbiLAST, bbiCANCEL, _bbiEXIT})
{
    setWindowTitle(QStringLiteral("Užrašai"));
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto* v = new QVBoxLayout(box);
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(new QLabel(QStringLiteral("Vardas"), box));
    eLookupCode = new TLookupEdit(box);
    eLookupCode->setObjectName(QStringLiteral("eLookupCode"));
    eLookupCode->setMaxLength(10);
    vx::setControlTag(eLookupCode, vx::tagSearch);
    eLookupCode->searchOnRight();
    codeRow->addWidget(eLookupCode);
    codeRow->addStretch();
    v->addLayout(codeRow);
    auto* warnings = new QGroupBox(QStringLiteral("Pranešimas"), box);
    auto* w = new QHBoxLayout(warnings);
    auto* group = new QButtonGroup(warnings);
    for (int i = 0; i < 4; ++i) {
        trgWarning[i] = new QRadioButton(vx::warningNames()[i], warnings);
        group->addButton(trgWarning[i], i);
        w->addWidget(trgWarning[i]);
        // clicked comes from the user alone, while setChecked() in SetData() and AddStart() does
        // not raise it, so showing a note does not mark it as changed.
        connect(trgWarning[i], &QRadioButton::clicked, this, [this] {
            if (ldMode == ldLOOKUP)
                return;
            ChangesPending = true;
            if (sBtns[bbiSAVE])
                sBtns[bbiSAVE]->setEnabled(true);
        });
    }
    v->addWidget(warnings);
    mDescription = new TxMemo(box);
    mDescription->setObjectName(QStringLiteral("mDescription"));
    mDescription->NLines = 3;
    mDescription->NSymbs = 65;
    v->addWidget(mDescription, 1);
    ControlsBuilt();
    // The file must be open before ldBtr is set, and ldBtr set before SetData(), which reads the
    // record through it.
    OpenBtrs(db_set_type{dbMSG});
    ldBtr = Btr(dbMSG);
    eLookupCode->fBtr = Btr(dbMSG);
    connect(eLookupCode->RightButton(), &QAction::triggered, this,
            [this] { LookupStart(keys::MSG::Code, eLookupCode->text().left(10)); });
    resize(520, 260);
    SetMode(ldLOOKUP);
    SetNavButtons();
    Clear();
    SetData();
}

TMsgForm::~TMsgForm() = default;

message_record_type& TMsgForm::record() { return *static_cast<message_record_type*>(ldBtr->Data()); }

void TMsgForm::Clear()
{
    TLookupForm::Clear();
    oldCode.clear();
}

void TMsgForm::SetData()
{
    const message_record_type& m = record();
    oldCode = m.Code;
    eLookupCode->setText(m.Code.text());
    eLookupCode->setModified(false);
    QStringList lines;
    for (const auto& line : m.Description)
        lines << line.text();
    // Only empty lines at the end go: "a", "", "" becomes "a", while "a", "", "b" keeps its gap.
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    {
        // Filling the memo would otherwise signal a change as if the user had typed.
        const QSignalBlocker block(mDescription);
        mDescription->setPlainText(lines.join(QLatin1Char('\n')));
    }
    if (const int i = vx::warningIndex(m.Warning); i >= 0)
        trgWarning[i]->setChecked(true);
    if (ldMode == ldLOOKUP) {
        // An empty code means that no note is shown, so there is nothing to edit or delete.
        const bool editable = !m.Code.isEmpty();
        for (TsbName b : {bbiEDIT, bbiDELETE})
            if (sBtns[b])
                sBtns[b]->setEnabled(editable);
    }
}

void TMsgForm::AddStart()
{
    TLookupForm::AddStart();
    trgWarning[0]->setChecked(true);
    eLookupCode->setFocus();
}

void TMsgForm::EditStart()
{
    TLookupForm::EditStart();
    mDescription->setFocus();
}

void TMsgForm::GetData()
{
    TLookupForm::GetData();
    message_record_type& m = record();
    // Converted to the stored 8-bit form before the cut, so the limit of 10 counts bytes as the
    // key does.
    const QByteArray code = vx::glCode(eLookupCode->text().trimmed()).left(10);
    if (code.isEmpty()) {
        ldError = 1087;
        throw EVexadorException(1087, QStringLiteral("Kodas"));
    }
    // A code left as it was would find the note itself and be reported as taken, so only a changed
    // one is looked up.
    if (code != oldCode.raw()) {
        // The check reads into a scratch record and leaves the cursor on the edited note.
        message_record_type other{};
        code_type key;
        key.setRaw(code);
        TKeyBuff keyBuf{};
        std::memcpy(keyBuf, key.Chars, sizeof key.Chars);
        int32_t ref = 0;
        ldBtr->FindRecord(keys::MSG::Code, keyBuf, ref, &other);
        // Kept now, because GetDirect() below is another operation on the same file and would
        // replace the result.
        const bool taken = ldBtr->IsamOK;
        if (ldMode == ldEDIT && ldDataRef != 0) {
            // GetDirect() reads the stored note over the record buffer, so the buffer is copied
            // first and put back after the cursor has returned.
            const message_record_type shown = m;
            ldBtr->GetDirect(ldDataRef);
            m = shown;
        }
        if (taken) {
            ldError = 1094;
            throw EVexadorException(1094, QStringLiteral("Kodas"), QLatin1Char('"') + Kbl2String(code) + QLatin1Char('"'));
        }
    }
    m.Code.setRaw(code);
    const QStringList lines = mDescription->toPlainText().split(QLatin1Char('\n'));
    // A line missing from the memo clears its field, so a shortened text leaves nothing of the old
    // one.
    for (int i = 0; i < 3; ++i)
        m.Description[i].setText(i < lines.size() ? lines[i] : QString());
    for (int i = 0; i < 4; ++i)
        if (trgWarning[i]->isChecked())
            m.Warning = vx::warningLetter(i);
}

void TMsgForm::EditSave()
{
    {
        // The code is a key and may change in an edit; the inner block ends this allowance with
        // the save, before SetData().
        const vx::KeyChangeTolerated tolerated(*static_cast<TVexaBtrieve*>(ldBtr));
        TLookupForm::EditSave();
    }
    // Back in lookup mode the save is done, and SetData() takes the new code into oldCode and sets
    // Edit and Delete.
    if (ldMode == ldLOOKUP)
        SetData();
}

void TMsgForm::LookupStart(TKeyNumber aKeyNum, const QString& aKey)
{
    // Each row is filled from record(), the buffer that holds the note being entered in the other
    // modes, so browsing then would overwrite it.
    if (ldMode != ldLOOKUP)
        return;
    const auto row = [this](const void*, TLookupItem& item) { vx::fillNoteRow(record(), item); };
    // The list stands in the text's place.
    browser_.Start(vx::inPlaceOf(mDescription), "LookupMsg",
                   vx::cardBrowseRequest(*this, aKeyNum, aKey,
                                         {{QStringLiteral("Vardas"), QStringLiteral("Pranešimas"),
                                           QStringLiteral("Turinys")},
                                          {86, 75, 400},
                                          row}));
}

namespace {
// Initialised at program start, which registers the class by name before any dialog is asked for.
const bool msgFormRegistered =
    registerDialogClass<TMsgForm>(QStringLiteral("TMsgForm"), {.SingleInstance = true, .ShowAtOnce = true});
}  // namespace
