#pragma once
// The national SAF-T standard chart of accounts as the program knows it: 500 entries in the
// classifier's order (numbered from 1), the ranges of entries each account group may map to,
// and the rules of the mapping combo (which items exist, which may be chosen, how the keys
// step over headings, which chosen text a save accepts). Headings ('m') are shown, never
// chosen. Names come from the classifier file read at first use (SaftNamesFile); an entry
// without a name there shows its code alone. UI thread only; no widgets here.
#include <QString>
#include <QStringList>
#include <vector>

struct saft_account_type {
    QString Code;
    QString Name;   // empty when no name is known
    char Kind;      // 'm' summary heading, 'D' detail account
};

struct saft_group_range_type {
    char Group;
    int First;      // entry numbers, inclusive
    int Last;
    const char* AccountType;  // the audit file's type of an account classified in the range
};

constexpr int SaftAccountCount = 500;
constexpr int SaftGroupRangeCount = 9;

// Entry n (1..500), names loaded on first use.
const saft_account_type& SaftAccountList(int n);
// T N l P d b K, then r and i (used by the audit file only). The ranges overlap: an entry's
// account type is that of the last range holding it (r inside T gives short-term assets).
extern const saft_group_range_type SaftGroupRanges[SaftGroupRangeCount];

// One item of the mapping combo: a SAF-T code (or empty) and whether it may be chosen.
struct TSaftComboItem {
    QString Text;
    bool Selectable = true;
    int Entry = 0;  // list entry shown by the item, 0 for the empty item
};

namespace vx {

// The combo's items for the group at radio position aGroupIndex (0..6, -1 none): the empty
// item, then, for a detail account with a group, every entry of the group's range.
std::vector<TSaftComboItem> saftGroupItems(int aGroupIndex, bool aDetail);
// What the combo offers, said beside it: the account group's range of SAF-T codes, or why a
// summary account takes none.
QString saftGroupHint(int aGroupIndex, bool aDetail, const QString& aGroupCaption);

// The text an open list shows for an item: the code padded to 10 and the entry's name.
QString saftItemListText(const TSaftComboItem& aItem);

// Checks the text chosen for the account before a save: empty, or an item after the first
// that may be chosen; otherwise error 1093 (a heading: "Detalinė"; anything else: not in the
// classifier).
void checkSaftChoice(const std::vector<TSaftComboItem>& aItems, const QString& aText);

// Up and Down next to headings: the nearest selectable item beyond them, -1 for a beep when
// there is none, aCurrent itself when the neighbour is selectable (the key acts normally).
int saftStepUp(const std::vector<TSaftComboItem>& aItems, int aCurrent);
int saftStepDown(const std::vector<TSaftComboItem>& aItems, int aCurrent);

// The classifier's names: the file VEXADOR_SAFT_NAMES names (empty when it does not exist),
// else the names the program ships as its resource.
QString SaftNamesFile();
// Reads a names file (UTF-8, header "code<TAB>name", rows in list order) into aNames, one
// per entry (index n - 1), matching each row with the next entry of its code; rows whose code
// does not follow are left out. A malformed file raises vx::Error naming it and its line.
void loadSaftNames(const QString& aPath, QStringList& aNames);

}  // namespace vx
