/*
 * Fills fourteen password edits from two stored records and writes back only what the user
 * changed. The constructor puts a mark in each edit whose entry is set, so the edit's modified
 * flag, not its text, tells a change. EditSave copies the two loaded records, lets buildRecords
 * apply the edits to the copies, asks the user, stores the altered copies inside one transaction
 * and only then replaces the loaded ones. Between those steps an empty record stands for one that
 * did not change.
 */
#include "shell/Password.h"

#include "data/Gnrl_Dat.h"
#include "data/Passwords.h"
#include "shell/DialogRegistry.h"
#include "shell/DialogTransaction.h"
#include "shell/MessageHook.h"
#include "shell/MyDlgs.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QToolButton>

namespace {

constexpr int kOperations = 8;
constexpr int kAreas = 6;
static_assert(kOperations + kAreas == TPasswordForm::kEdits);

struct EditFace {
    const char* name;
    const char16_t* caption;
};

// The order is the table index: the first eight rows map to AccessPasswords entries 0 to 7, the
// other six to DbAccessPasswords entries 0 to 5. Moving a row would attach its caption to another
// entry.
const EditFace kEditFaces[TPasswordForm::kEdits] = {
    {"eRead", u"Skaityti"},      {"eAdd", u"Rašyti"},       {"eEdit", u"Redaguoti"},  {"eReport", u"Ataskaitos"},
    {"ePost", u"Perkelti"},      {"ePeriodic", u"Uždaryti"}, {"ePassword", u"Slaptažodžiai"},
    {"eInvStatus", u"Išduoti"},  {"eGl", u"Žurnalai"},      {"eDocs", u"Dokumentai"}, {"eProducts", u"Atsargos"},
    {"eFA", u"Turtas"},          {"eDrCr", u"Skolos"},      {"ePers", u"Personalas"},
};

// What an edit holds while its entry has a password: eight hidden characters, the same
// for every password, so neither the password nor its length shows. It is never stored:
// only edits the user changed are read.
const QString kSetMark = QStringLiteral("********");

// Puts one edit's change into a record; true when the record changed. Retyping the
// password an entry already holds leaves the entry (a new salt is no change).
bool applyEdit(QByteArray& record, int entries, int index, const QLineEdit* edit)
{
    // User input sets this flag and setText clears it, so an untouched mark is not taken for a
    // typed password.
    if (!edit->isModified())
        return false;
    vx::PasswordTable table(record, entries);
    const QString typed = edit->text();
    if (typed.isEmpty()) {
        if (!table.hasPassword(index))
            return false;
        table.setPassword(index, QString());
        return true;
    }
    if (table.hasPassword(index) && table.checkPassword(index, typed))
        return false;
    table.setPassword(index, typed);
    return true;
}

}  // namespace

void RegisterPasswordForm()
{
    registerDialogClass<TPasswordForm>(QStringLiteral("TPasswordForm"), {.SingleInstance = true});
}

TPasswordForm::TPasswordForm(QWidget* aOwner)
    : TLookupForm(aOwner, QStringLiteral("TPasswordForm"), {bbiSAVE, bbiCANCEL})
{
    CheckLicence(pwCONTROL);
    setWindowTitle(QStringLiteral("Slaptažodžiai"));
    auto* box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto* rows = new QFormLayout(box);
    QByteArray* records[2] = {&AccessPasswords, &DbAccessPasswords};
    // Row 7 stays index 7 in AccessPasswords, while row 9 gives index 9 - 8 = 1 in
    // DbAccessPasswords.
    for (int i = 0; i < kEdits; ++i) {
        const bool area = i >= kOperations;
        QByteArray& record = *records[area ? 1 : 0];
        const int index = area ? i - kOperations : i;
        auto* edit = new QLineEdit(box);
        edit->setObjectName(QString::fromLatin1(kEditFaces[i].name));
        edit->setMaxLength(8);
        edit->setEchoMode(QLineEdit::Password);
        if (vx::PasswordTable(record, area ? kAreas : kOperations).hasPassword(index))
            edit->setText(kSetMark);
        edit->setModified(false);
        rows->addRow(QString::fromUtf16(kEditFaces[i].caption), edit);
        edits_[i] = edit;
    }
    resize(300, 14 * 30 + 60);
    ControlsBuilt();
    SetMode(ldEDIT);
    ChangesPending = false;
}

void TPasswordForm::AnyEditChanged(QObject* Sender)
{
    // The password edits are plain edits: every change the user makes counts.
    if (qobject_cast<QLineEdit*>(Sender) && ldMode != ldLOOKUP) {
        ChangesPending = true;
        if (Button(bbiSAVE))
            Button(bbiSAVE)->setEnabled(true);
    }
}

bool TPasswordForm::buildRecords(QByteArray& passwords, QByteArray& dbPasswords)
{
    bool passwordsChanged = false;
    bool dbPasswordsChanged = false;
    // applyEdit stands left of the || so that it runs for each edit; the other way round, the
    // first change would skip the rest.
    for (int i = 0; i < kOperations; ++i)
        passwordsChanged = applyEdit(passwords, kOperations, i, edits_[i]) || passwordsChanged;
    for (int i = 0; i < kAreas; ++i)
        dbPasswordsChanged = applyEdit(dbPasswords, kAreas, i, edits_[kOperations + i]) || dbPasswordsChanged;
    if (!passwordsChanged)
        passwords.clear();
    if (!dbPasswordsChanged)
        dbPasswords.clear();
    return passwordsChanged || dbPasswordsChanged;
}

void TPasswordForm::EditSave()
{
    if (!ChangesPending)
        return;
    // Hides and disables the panel for one scope; the destructor brings it back at the normal end,
    // on the early return after a refusal and when an exception passes through.
    struct PanelOff {
        QWidget* panel;
        explicit PanelOff(QWidget* p) : panel(p)
        {
            if (panel) {
                panel->setEnabled(false);
                panel->hide();
            }
        }
        ~PanelOff()
        {
            if (panel) {
                panel->setEnabled(true);
                panel->show();
            }
        }
    };
    {
        PanelOff off(NavPanel);
        // The loaded records change only once both are stored.
        QByteArray passwords = AccessPasswords;
        QByteArray dbPasswords = DbAccessPasswords;
        if (buildRecords(passwords, dbPasswords)) {
            // Any answer but yes leaves the form open with ChangesPending still true, so the typed
            // texts can be saved later.
            if (ConfirmYesNo(QStringLiteral("Ar jūs įsitikinęs ?")) != vx::mrYes)
                return;
            vx::DialogTransaction::RequireFree(*this);
            vx::DialogTransaction tx(*this);
            if (!passwords.isEmpty())
                PutGnrl(passwords);
            if (!dbPasswords.isEmpty())
                PutGnrl(dbPasswords);
            tx.Commit();
            // An exception from PutGnrl or Commit skips these lines, and the loaded records stay
            // as they were.
            if (!passwords.isEmpty())
                AccessPasswords = passwords;
            if (!dbPasswords.isEmpty())
                DbAccessPasswords = dbPasswords;
        }
    }
    // Also reached without a question when the modified edits left both records as they were, such
    // as after a retyped password. The flag is cleared before close so that no pending change
    // remains to ask about.
    ChangesPending = false;
    close();
}

void TPasswordForm::EditCancel() { close(); }
