/*
 * Clears the lines of on-account cards up to a date and can leave one line with the balance in
 * their place; the cards themselves stay. The form gathers the ranges and the answers, and its
 * purge method hands them to purgeOnAccountCards, which does the work. That function runs twice
 * for one command: first for CountRemoved, reading only, then for RunTool, deleting inside a
 * transaction. Using one routine for both keeps the number announced and the lines removed under
 * the same tests. While it deletes, ShowLines redraws the grid for each card, and after the commit
 * the other forms on the same file are told to refresh.
 */
#include "maintenance/OnAccPur.h"

#include "maintenance/CleanUpRanges.h"

#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/OnAcc_Dat.h"
#include "data/Vexa_DB.h"
#include "debts/OnAccLines.h"
#include "ledger/LedgerRun.h"
#include "shell/Comps.h"
#include "shell/LookupListView.h"
#include "shell/DialogRegistry.h"
#include "shell/Messages.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cstring>

namespace vx {

namespace {

// Each width serves twice: it limits the characters taken from a typed range end and the bytes of
// the sort strings that are compared.
constexpr int kOnAccAcctWidth = 10;
constexpr int kOnAccCodeWidth = 11;

const QString kOnAccCardText = QStringLiteral("Atsiskaitymų su atskaitingais asmenimis kortelė");

// Compares the whole field rather than its text, the same bytes that onAccLinesUpTo copies into
// its search key.
bool sameOnAccPerson(const person_code_type& a, const person_code_type& b)
{
    return std::memcmp(a.Chars, b.Chars, sizeof a.Chars) == 0;
}

// The person's lines up to the date, by their No.
std::vector<on_account_line_record_type> onAccLinesUpTo(TxBtrieve& aOaln, const person_code_type& aPerson,
                                                   std::int32_t aToDate)
{
    // The lines are copied out before anything is deleted, so deleting through the same file
    // object cannot upset this walk.
    std::vector<on_account_line_record_type> out;
    TKeyBuff key{};
    // Only the person's part of the key is filled; the rest stays zero, so the search begins ahead
    // of the person's numbered lines.
    std::memcpy(key, aPerson.Chars, sizeof aPerson.Chars);
    int32_t ref = 0;
    on_account_line_record_type line{};
    // The order is by line number, not by date, so a line dated later is passed over and the walk
    // goes on until another person's line or the end of the file.
    for (aOaln.SearchRecord(keys::OALN::PersonCodeLineNo, key, ref, &line);
         aOaln.IsamOK && sameOnAccPerson(line.PersonCode, aPerson);
         aOaln.xNextRecord(keys::OALN::PersonCodeLineNo, key, ref, &line))
        if (line.Date <= aToDate)
            out.push_back(line);
    return out;
}

}  // namespace

// With aCountOnly the same cards and lines are visited and counted, but no transaction is begun
// and nothing is deleted or inserted. An exception leaves before Commit is reached.
OnAccountPurgeCount purgeOnAccountCards(TxBtrieve& aOahd, TxBtrieve& aOaln, const OnAccountPurgeRange& aRange,
                                        std::int32_t aToDate, bool aBalanceOnly, const RunHooks& aHooks,
                                        const std::function<void(const on_account_header_record_type&)>& aShowLines,
                                        bool aCountOnly)
{
    const SortRange codes = sortRange(dbOAHD, keys::OAHD::PersonCode, aRange.FromCode.left(kOnAccCodeWidth),
                                      aRange.ToCode.left(kOnAccCodeWidth), kOnAccCodeWidth);
    const SortRange accounts = sortRange(dbOAHD, keys::OAHD::ControlAcctPersonCode, aRange.FromAcct.left(kOnAccAcctWidth),
                                         aRange.ToAcct.left(kOnAccAcctWidth), kOnAccAcctWidth);
    // The same code ends once more as plain keys: the lower one starts the walk, and both give the
    // number of records for the progress bar.
    TKeyBuff from{}, to{};
    String2Key(dbOAHD, keys::OAHD::PersonCode, aRange.FromCode.left(kOnAccCodeWidth), from);
    String2Key(dbOAHD, keys::OAHD::PersonCode, aRange.ToCode.left(kOnAccCodeWidth), to);

    OnAccountPurgeCount count;
    aHooks.showStatus(QStringLiteral("Skolos "));
    aHooks.startProgress(RecordsInKeyRange(aOahd, keys::OAHD::PersonCode, from, to), QString());
    const std::unique_ptr<RunTransaction> transaction = aCountOnly ? nullptr : aHooks.begin(aOahd);
    TKeyBuff key{};
    std::memcpy(key, from, sizeof key);
    int32_t ref = 0;
    on_account_header_record_type card{};
    for (aOahd.SearchRecord(keys::OAHD::PersonCode, key, ref, &card); aOahd.IsamOK;
         aOahd.xNextRecord(keys::OAHD::PersonCode, key, ref, &card)) {
        aHooks.step();
        // Asked before the current card is touched, so a stop falls between two cards. The break
        // still leads to the Commit below, which keeps the cards already done.
        if (aHooks.stopRequested && aHooks.stopRequested()) {
            count.Stopped = true;
            break;
        }
        const QString code = card.PersonCode.text();
        aHooks.showStatus(kOnAccCardText + u' ' + code);
        const QByteArray codeSort =
            leadSortString(dbOAHD, keys::OAHD::PersonCode, card.PersonCode.Chars, sizeof card.PersonCode.Chars, kOnAccCodeWidth);
        const QByteArray acctSort = leadSortString(dbOAHD, keys::OAHD::ControlAcctPersonCode, card.ControlAcct.Chars,
                                             sizeof card.ControlAcct.Chars, kOnAccAcctWidth);
        // The account is not part of the walk's order, so a card outside the account range is
        // merely skipped.
        if (codeSort < codes.From || !inSortRange(accounts, acctSort, kOnAccAcctWidth))
            continue;
        // Cards come in code order, so one past the upper end means that no later card can match.
        if (codeSort > codes.To)
            break;
        const std::vector<on_account_line_record_type> lines = onAccLinesUpTo(aOaln, card.PersonCode, aToDate);
        // Adds rounded amounts, so the balance line written below carries the rounded total and
        // not the sum of the raw amounts.
        int64_t sum = 0;
        for (const on_account_line_record_type& l : lines) {
            sum += onAccRounded(l.Amount);
            aHooks.showStatus(kOnAccCardText + u' ' + code + u' ' + Money2Text(sum));
        }
        // The card is shown twice, here with its lines as they were and again after the deletion.
        if (aShowLines)
            aShowLines(card);
        // Lines of 500 and -500 settle to 0 and go in either mode. Lines of 500 and -300 leave
        // 200: they stay as they are unless aBalanceOnly is set, and then a single line of 200
        // replaces them.
        if (sum == 0 || aBalanceOnly) {
            for (const on_account_line_record_type& l : lines) {
                // DeleteRecord works on the current record, so each line is first found again by
                // its No. A line that is not found is neither deleted nor counted, and the
                // counting pass makes the same lookup.
                if (!findEqual(aOaln, keys::OALN::No, &l.No, sizeof l.No))
                    continue;
                if (!aCountOnly)
                    aOaln.DeleteRecord();
                ++count.LinesDeleted;
            }
            if (!aCountOnly && aBalanceOnly && sum != 0) {
                auto& balance = rec<on_account_line_record_type>(aOaln);
                // The file's record buffer was last used for the deleted lines, so it is cleared
                // before the new line is filled in; otherwise their other fields would be carried
                // over.
                balance = on_account_line_record_type{};
                balance.PersonCode = card.PersonCode;
                balance.LineNo = 1;
                balance.Date = aToDate;
                balance.Amount = sum;
                aOaln.InsertRecord();
            }
            if (aShowLines)
                aShowLines(card);
        }
        // Counts each card inside both ranges, also one without lines or one left alone because of
        // its balance. Zero therefore means that the ranges matched no card.
        ++count.Processed;
    }
    aHooks.stopProgress();
    aHooks.showStatus(QString());
    // Reached after a full walk and after a stop alike; the counting pass has no transaction to
    // commit.
    if (transaction)
        transaction->Commit();
    return count;
}

// Reaches only the forms that share the sender's parent, have a file attached and use aDb as their
// main file. A sender without a parent notifies nobody.
void notifyMainFileForms(TLookupForm& aSender, db_type aDb)
{
    QWidget* owner = aSender.parentWidget();
    if (!owner)
        return;
    // Collected before sending, because sendEvent runs the handler at once and a handler may close
    // other forms. A form destroyed meanwhile turns its QPointer null and is skipped.
    std::vector<QPointer<TLookupForm>> forms;
    for (QObject* child : owner->children())
        if (auto* form = dynamic_cast<TLookupForm*>(child); form && form != &aSender && form->ldBtr &&
                                                             form->MainFileKind() == aDb)
            forms.emplace_back(form);
    for (const QPointer<TLookupForm>& form : forms) {
        if (!form)
            continue;
        TWindowMessage m(WM_DBCHANGED, 0, controlTag(&aSender));
        m.Sender = &aSender;
        QCoreApplication::sendEvent(form, &m);
    }
}

// The amount goes to one of two columns by its sign, and the last column shows the running balance
// without its sign. Amounts of 500 and -800 give a row with 500 in the first and balance 500, then
// one with 800 in the second and balance 300. A zero amount falls into the second column.
QList<QStringList> onAccountLineRows(const ToaLineCollection& aLines)
{
    QList<QStringList> rows;
    int64_t running = 0;
    for (const oa_line_class_type* item : aLines) {
        const on_account_line_record_type& l = item->Line;
        running += onAccRounded(l.Amount);
        rows << QStringList{QString::number(rows.size() + 1),
                            l.TransNo > 0 ? QString::number(l.TransNo) : QString(),
                            IntDate2Str4(l.Date),
                            l.Doc.Code.text(),
                            l.Amount > 0 ? Money2Text(l.Amount) : QString(),
                            l.Amount <= 0 ? Money2Text(-l.Amount) : QString(),
                            Money2Text(std::llabs(running))};
    }
    return rows;
}

}  // namespace vx

namespace {

// The constant exists for the call that initialises it, which registers the dialog under its class
// name during static initialisation.
const bool onAccountPurgeFormRegistered =
    registerDialogClass<TOnAccountPurgeForm>(QStringLiteral("TOnAccountPurgeForm"), {.SingleInstance = true});

}  // namespace

// The base constructor opens both files and throws when dbOAHD has no card, so the body below can
// count on open files and at least one card.
TOnAccountPurgeForm::TOnAccountPurgeForm(QWidget* aOwner)
    : TCardCleanUpForm(aOwner, {.Name = QStringLiteral("TOnAccountPurgeForm"),
                                    .Caption = QStringLiteral("Atskaitingų kortelių išvalymas"),
                                    .Buttons = {bbiPREV, bbiCOPY, bbiSAVE, bbiCANCEL, _bbiEXIT},
                                    .Files = {dbOAHD, dbOALN},
                                    .MainFile = dbOAHD,
                                    .Word = QStringLiteral("Atskaitingo"),
                                    .Right = pwPERIODIC,
                                    .Backup = vx::BackupControl::PictureButtons,
                                    .LookupHints = true,
                                    .RunTitle = QStringLiteral("Atsiskaitymų sutvarkymas")})
{
    // The number after the name, 1 for accounts and 2 for codes, is the tag by which
    // sbOnAccountClick tells the fields apart. The last number equals the width to which
    // purgeOnAccountCards cuts the text.
    elFrAcct = vx::upperRangeEdit(GroupBox1, "elFrAcct", 1, 10);
    elToAcct = vx::upperRangeEdit(GroupBox1, "elToAcct", 1, 10);
    elFrCode = vx::upperRangeEdit(GroupBox1, "elFrCode", 2, 11);
    elToCode = vx::upperRangeEdit(GroupBox1, "elToCode", 2, 11);
    vx::addRangeRow(Fields, GroupBox1, QStringLiteral("Nuo sąskaitos"), elFrAcct, elToAcct);
    vx::addRangeRow(Fields, GroupBox1, QStringLiteral("Nuo kodo"), elFrCode, elToCode);
    vx::setKeyEnds(*Btr(dbOAHD), keys::OAHD::ControlAcctPersonCode, 1, elFrAcct, elToAcct);
    vx::setKeyEnds(*Btr(dbOAHD), keys::OAHD::PersonCode, 2, elFrCode, elToCode);

    auto* rgBalanceOnly = new QGroupBox(QStringLiteral("Tik likutį"), GroupBox1);
    rgBalanceOnly->setObjectName(QStringLiteral("rgBalanceOnly"));
    auto* answers = new QHBoxLayout(rgBalanceOnly);
    rbBalanceNo = new QRadioButton(QStringLiteral("Ne"), rgBalanceOnly);
    rbBalanceYes = new QRadioButton(QStringLiteral("Taip"), rgBalanceOnly);
    answers->addWidget(rbBalanceNo);
    answers->addWidget(rbBalanceYes);
    rbBalanceNo->setChecked(true);
    Fields->addRow(rgBalanceOnly);

    // A child of the form and not of GroupBox1, so the grid stays enabled while a run has
    // GroupBox1 disabled.
    GroupBox2 = new QGroupBox(this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* grid = new QVBoxLayout(GroupBox2);
    auto* labels = new QHBoxLayout;
    static const char* const kTitles[7] = {"Eil. Nr.", "Data", "Dokumentas", "Išmokėta", "Grąžinta (atsiskaityta)",
                                           "Skola įmonei", "Įmonės skola"};
    static const int kWidths[7] = {24, 9, 78, 151, 73, 75, 82};
    for (const char* t : kTitles)
        labels->addWidget(new QLabel(QString::fromUtf8(t), GroupBox2));
    grid->addLayout(labels);
    sgLines = new TEmiStringGrid(GroupBox2);
    sgLines->setObjectName(QStringLiteral("sgLines"));
    sgLines->setColCount(7);
    // The headings are labels above the grid, so row 0 already holds the first line.
    sgLines->setFixedRows(0);
    sgLines->setFixedCols(0);
    for (int c = 0; c < 7; ++c)
        sgLines->setColumnWidth(c, kWidths[c]);
    sgLines->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->addWidget(sgLines);
    // The cast relies on the base constructor having given the form a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->addWidget(GroupBox2, 1);
    MakeBrowser("LookupOnAccount", GroupBox2);
    for (TLookupEdit* e : {elFrAcct, elToAcct, elFrCode, elToCode}) {
        e->fBtr = Btr(dbOAHD);
        WireRangeButton(e, [this](TLookupEdit* aEdit) { sbOnAccountClick(aEdit); });
    }
    // Has to stay last, since the fixed width is taken from the layout with the grid and the range
    // rows in it.
    ToolReady(vx::ToolSizing::FixedWidth, true);
}

// Opens the list of cards for the field whose button was pressed, in account order for tag 1 and
// in code order for tag 2. A field with another tag is ignored.
void TOnAccountPurgeForm::sbOnAccountClick(TLookupEdit* aEdit)
{
    const int tag = vx::controlTag(aEdit);
    if (tag != 1 && tag != 2)
        return;
    const bool byAccount = tag == 1;
    TVexaBtrieve& cards = *Btr(dbOAHD);
    // Reads from whichever card is current when it is called, so the copies kept in Row and Picked
    // follow the browser's position. They refer to the file object itself and not to a local of
    // this method.
    const auto text = [&cards](std::uint8_t aItem) {
        QString t;
        Data2String(cards, cards.Data(), aItem, t);
        return t.trimmed();
    };
    constexpr std::uint8_t kAcct = 1, kCode = 2, kBalance = 3, kName = 4;
    Browse b;
    b.File = &cards;
    b.Key = byAccount ? keys::OAHD::ControlAcctPersonCode : keys::OAHD::PersonCode;
    b.Captions = byAccount ? QStringList{QStringLiteral("Sąskaita"), QStringLiteral("Kodas"), QStringLiteral("Skola"),
                                         QStringLiteral("Vardas")}
                           : QStringList{QStringLiteral("Kodas"), QStringLiteral("Sąskaita"), QStringLiteral("Skola"),
                                         QStringLiteral("Vardas")};
    b.Widths = byAccount ? QList<int>{80, 90, 90, 256} : QList<int>{90, 80, 90, 256};
    b.DesignWidth = 538;
    // The field that orders the list comes first, and the sequence must match the captions and
    // widths above.
    b.Row = [text, byAccount](TLookupItem& aItem) {
        aItem.Caption = text(byAccount ? kAcct : kCode);
        aItem.SubItems << text(byAccount ? kCode : kAcct) << text(kBalance) << text(kName);
    };
    // Returns the same field as the first column, so an account field receives an account and a
    // code field a code.
    b.Picked = [text, byAccount] { return text(byAccount ? kAcct : kCode); };
    OpenBrowser(aEdit, b);
}

// Reads through the same dbOALN object that the purge deletes with. That works in the middle of a
// card because the purge holds its lines in memory and looks each one up again by No.
void TOnAccountPurgeForm::ShowLines(const on_account_header_record_type& aCard)
{
    ToaLineCollection lnList;
    lnList.Duplicates = true;
    vx::loadOnAccLines(*Btr(dbOALN), aCard.PersonCode, lnList);
    const QList<QStringList> rows = vx::onAccountLineRows(lnList);
    sgLines->clearContents();
    // At least one row remains, so a card left without lines shows a single blank row.
    sgLines->setRowCount(std::max<int>(1, int(rows.size())));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            sgLines->setCells(c, r, rows[r][c]);
}

// Takes toDate as F10Click stored it, not the date field itself. The counting pass gets an empty
// function in place of ShowLines, so the grid is not redrawn before the user has agreed.
vx::OnAccountPurgeCount TOnAccountPurgeForm::purge(const vx::RunHooks& aHooks, bool aCountOnly)
{
    std::function<void(const on_account_header_record_type&)> show;
    if (!aCountOnly)
        show = [this](const on_account_header_record_type& aCard) { ShowLines(aCard); };
    return vx::purgeOnAccountCards(*Btr(dbOAHD), *Btr(dbOALN),
                                   {.FromAcct = elFrAcct->text(), .ToAcct = elToAcct->text(),
                                    .FromCode = elFrCode->text(), .ToCode = elToCode->text()},
                                   toDate, rbBalanceYes->isChecked(), aHooks, show, aCountOnly);
}

// Counts deleted lines without setting the new balance line against them: five lines replaced by
// one count as 5. After a stop the number is partial, but passGate then returns before using it.
std::optional<vx::RemovalCount> TOnAccountPurgeForm::CountRemoved(const vx::RunHooks& aHooks)
{
    return vx::RemovalCount{
        .What = QStringLiteral("eilučių"), .Count = purge(aHooks, true).LinesDeleted, .AlsoWhat = {}, .AlsoCount = 0};
}

vx::ToolOutcome TOnAccountPurgeForm::RunTool(const vx::RunHooks& aHooks)
{
    nTotal = 0;
    const vx::OnAccountPurgeCount count = purge(aHooks, false);
    nTotal = count.Processed;
    vx::ToolOutcome outcome;
    // The finished cards are already committed; the empty outcome shows nothing, and F10Click goes
    // on to close the window.
    if (count.Stopped)
        return outcome;
    if (nTotal == 0) {
        outcome.NothingMatched << QStringLiteral("Atskaitingo");
        return outcome;
    }
    // The text gives the number of deleted lines itself, so Removed stays unset and F10Click does
    // not add a second count.
    outcome.Result = QStringLiteral("Atskaitingų asmenų kortelės sėkmingai sutvarkytos. Ištrinta eilučių: %1.")
                         .arg(count.LinesDeleted);
    // Sent after purge has committed, so the other forms reread the final records.
    vx::notifyMainFileForms(*this, dbOAHD);
    return outcome;
}
