#pragma once
// The rules of the chart of accounts without widgets: the account groups and their normal
// sides, the tree built from Level and Parent (an account whose parent is missing becomes an
// extra top node; siblings ordered by an ordinal comparison of their captions), the locate
// walk of the account picker, which commands an account allows, the checks of a save (code,
// SAF-T choice, and a code change refused while anything refers to the old code), the
// delete check and the balance breakdown. TAcctForm is a view over this; tests drive it
// directly. It only reads: the files passed in are open and their cursors and buffers are
// its own (the chart gives it a second ACCT wrapper, so the dialog's record stays put).
#include "data/Acct_Dat.h"
#include "data/Money.h"
#include "data/VxError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

class TxBtrieve;
struct TSaftComboItem;
struct period_dates_record_type;

namespace vx {

// The group radio: index, caption, stored letter, normal side.
constexpr int AcctGroupCount = 7;
char acctGroupLetter(int aIndex);        // 'b' for no selection
int acctGroupIndex(char aLetter);        // -1 for a letter outside the table
QString acctGroupCaption(int aIndex);
bool acctDebitNormal(char aLetter);      // T d b; every other letter counts as credit-normal
QString acctTypeName(char aAccType);     // "Detalinė" / "Suminė"

// The node caption: code, "´" padded with blanks to ten characters, name.
QString acctCaption(const QString& aCode, const QString& aName);
// What the tree's hint says of the "´" after each code.
QString acctCaptionMarkHint();
// The code part of a caption (the text before "´").
QString acctCaptionCode(const QString& aCaption);

struct AcctTreeNode {
    QString Caption;
    QByteArray Code;        // stored text
    int32_t Position = 0;   // record position in ACCT
    std::vector<AcctTreeNode> Children;
};

// Reads the whole chart: level order first, each account under its parent when the parent
// was placed already, then every account not yet placed as a top node at the end; all
// levels sorted by caption. aStep is called once per record read (progress), may be empty.
std::vector<AcctTreeNode> buildAcctTree(TxBtrieve& aAcct, const std::function<void()>& aStep = {});
// Sorts siblings at every level by caption, ordinal UTF-16 ("2410..." before "241´...").
void sortAcctTree(std::vector<AcctTreeNode>& aNodes);

// The locate walk over the captions in tree order (depth first, parents before children):
// the first caption that begins with the text, dropping its last character while none does;
// -1 when the text runs out (the first node stays selected).
int locateAcctCaption(const QStringList& aCaptionsInTreeOrder, QString aText);

// A code change would orphan what refers to the old code; the message names what refers.
class EAccountInUse : public vx::Error {
public:
    using vx::Error::Error;
};

// One row of the balance breakdown: a date and a pair; ZeroShown says whether a zero
// amount shows as "0,00" (the total and the opening rows) or as an empty cell.
struct AcctBalanceRow {
    int32_t Date = 0;
    DrCr Amount;
    bool ZeroShown = true;
};

// What the chart may do with the account shown.
struct AcctCommands {
    bool Child = false;
    bool Delete = false;
    bool Balance = false;
};

// What an edit may change.
struct AcctEditLocks {
    bool GroupLocked = false;
    bool TypeLocked = false;
    bool CodeReadOnly = false;
};

class TAcctChart {
public:
    // aAcct, aGlth, aGltd, aDchd: the files it reads.
    TAcctChart(TxBtrieve& aAcct, TxBtrieve& aGlth, TxBtrieve& aGltd, TxBtrieve& aDchd);

    // The account at a position, false when there is none.
    bool readAt(int32_t aPosition, account_record_type& aRec);
    // The account of a code (ACCT key 1), false when there is none.
    bool find(const QByteArray& aCode, account_record_type& aRec, int32_t* aPosition = nullptr);

    bool hasUnpostedLines(const QByteArray& aCode);  // GLTD key 4: account and status 'N'
    bool hasDebtCard(const QByteArray& aCode);       // DCHD key 1: a card with this control account
    // The code of the first account (ACCT key 1 order) whose Parent is aCode, empty when none.
    QByteArray firstSubAccount(const QByteArray& aCode);

    // The commands for the account shown in browsing mode, the node having children or not.
    AcctCommands commands(const account_record_type& aRec, bool aHasChildren);
    AcctEditLocks editLocks(const account_record_type& aRec, bool aHasChildren, bool aTopLevel);

    // The code check of a save: 1087 empty, 1094 used by another account, and, when an
    // existing account's code changes, EAccountInUse while anything refers to aOldCode.
    void checkCode(const QByteArray& aCode, const QByteArray& aOldCode);
    // What refers to aCode, in Lithuanian words ("ORŽ įrašai", "skolų kortelės" ...); empty
    // when nothing does. Also opens the stock, asset, tax-code and standard-transaction files,
    // and reads every account field of the loaded company settings records.
    QStringList codeReferences(const QByteArray& aCode);

    // The sub-account check of a delete: 1090 when another account hangs under aRec.
    void checkDelete(const account_record_type& aRec);

    // Rows: the total (at the latest date of an unposted entry, else the year's begin
    // date), then the periods from the last down to 1 that have an
    // amount, then the opening balance at the year's begin date.
    std::vector<AcctBalanceRow> balanceBreakdown(const account_record_type& aRec,
                                                 const period_dates_record_type& aPeriods,
                                                 const std::function<void()>& aStep = {});

private:
    TxBtrieve& acct_;
    TxBtrieve& glth_;
    TxBtrieve& gltd_;
    TxBtrieve& dchd_;
};

}  // namespace vx
