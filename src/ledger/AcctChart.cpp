/*
 * Builds the account tree, decides what may be added, edited or deleted, and splits an account's
 * balance by period. buildAcctTree turns the account file into sorted nodes whose captions join
 * code and name, and acctCaptionCode and locateAcctCaption work back from those captions.
 * TAcctChart keeps references to files its caller supplies; its lookups move their current record
 * and replace their buffers, so a record needed later must be copied first. The command and lock
 * methods answer with flags for the form, while the check methods refuse by throwing.
 */
#include "ledger/AcctChart.h"

#include "data/DrCr_Dat.h"
#include "data/Dedu_Dat.h"
#include "data/FAss_Dat.h"
#include "data/GL_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Prod_Dat.h"
#include "data/Tran_Dat.h"
#include "data/Vexa_DB.h"
#include "data/Vexa_Dat.h"
#include "data/lBtrErr.h"
#include "ledger/CardRecords.h"
#include "ledger/CompanyFields.h"
#include "ledger/LedgerRun.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace vx {

namespace {

struct GroupRow {
    char Letter;
    const char16_t* Caption;
};
// A row's position is the group index that acctGroupLetter, acctGroupIndex and acctGroupCaption
// share, so reordering rows changes what a given index means. Letters are matched by exact case.
constexpr GroupRow kGroups[AcctGroupCount] = {
    {'T', u"Turtas"},  {'N', u"Nuosavybė"},   {'l', u"Skolos"},        {'P', u"Pajamos"},
    {'d', u"Sąnaudos"}, {'b', u"Kiti debetai"}, {'K', u"Kiti kreditai"},
};

// Sorts after digits and unaccented Latin letters, which is what puts 2410 before 241 when
// captions are compared.
const QChar kCaptionSeparator(0x00B4);

QByteArray codeKey(const QByteArray& aCode) { return codeKeyBytes(aCode); }

// The key by which the build finds an account's node: the code in the collating order.
QByteArray collated(const QByteArray& aCode)
{
    // Codes whose bytes differ but carry equal weights give the same result here, so a Parent
    // written in such a variant still finds its account.
    QByteArray out(aCode.size(), '\0');
    for (qsizetype i = 0; i < aCode.size(); ++i)
        out[i] = char(VexaAltColSeq.Weights[uint8_t(aCode[i])]);
    return out;
}

// Links are indexes and not pointers, because the vector holding these nodes reallocates while the
// tree is being built.
struct FlatNode {
    AcctTreeNode Node;
    int Parent = -1;
    std::vector<int> Children;
};

// Moves each node out of aFlat, so an index may be assembled only once. The recursion ends because
// a child is linked only to a parent placed before it.
AcctTreeNode assemble(std::vector<FlatNode>& aFlat, int aIndex)
{
    AcctTreeNode n = std::move(aFlat[size_t(aIndex)].Node);
    for (int c : aFlat[size_t(aIndex)].Children)
        n.Children.push_back(assemble(aFlat, c));
    return n;
}

}  // namespace

char acctGroupLetter(int aIndex) { return aIndex >= 0 && aIndex < AcctGroupCount ? kGroups[aIndex].Letter : 'b'; }

// Gives -1 for an unknown letter, whereas acctGroupLetter turns an index out of range into 'b';
// the two are not exact inverses outside the table.
int acctGroupIndex(char aLetter)
{
    for (int i = 0; i < AcctGroupCount; ++i)
        if (kGroups[i].Letter == aLetter)
            return i;
    return -1;
}

QString acctGroupCaption(int aIndex)
{
    return aIndex >= 0 && aIndex < AcctGroupCount ? QString::fromUtf16(kGroups[aIndex].Caption) : QString();
}

bool acctDebitNormal(char aLetter) { return aLetter == 'T' || aLetter == 'd' || aLetter == 'b'; }

QString acctTypeName(char aAccType)
{
    return aAccType == 'm' ? QStringLiteral("Suminė") : QStringLiteral("Detalinė");
}

QString acctCaption(const QString& aCode, const QString& aName)
{
    // The mark is padded to ten characters, so code 2410 becomes "2410´", nine spaces and then the
    // name.
    return aCode + QString(kCaptionSeparator).leftJustified(10, QLatin1Char(' ')) + aName;
}

QString acctCaptionMarkHint()
{
    return QStringLiteral("Ženklas „") + kCaptionSeparator +
           QStringLiteral("“ žymi sąskaitos kodo pabaigą; pagal jį sąrašas rikiuojamas (2410 eina prieš 241).");
}

// Cuts at the first mark, so a code that itself held the mark would come back shortened. Text
// without a mark is returned whole.
QString acctCaptionCode(const QString& aCaption)
{
    const qsizetype at = aCaption.indexOf(kCaptionSeparator);
    return at < 0 ? aCaption : aCaption.left(at);
}

void sortAcctTree(std::vector<AcctTreeNode>& aNodes)
{
    // Compares by character value and not by locale. For "2410´" and "241´" the fourth characters
    // decide: '0' is lower than the mark, so 2410 comes first. Equal captions keep the order in
    // which they were read.
    std::stable_sort(aNodes.begin(), aNodes.end(), [](const AcctTreeNode& a, const AcctTreeNode& b) {
        return QString::compare(a.Caption, b.Caption, Qt::CaseSensitive) < 0;
    });
    for (AcctTreeNode& n : aNodes)
        sortAcctTree(n.Children);
}

// Reads the file twice: by level to hang children under parents, then by code to collect what the
// first pass left out. aStep, when given, runs once per record read in either pass.
std::vector<AcctTreeNode> buildAcctTree(TxBtrieve& aAcct, const std::function<void()>& aStep)
{
    std::vector<FlatNode> flat;
    std::vector<int> roots;
    std::map<QByteArray, int> placed;  // collated code -> flat index
    const auto place = [&](int aParent, int32_t aPosition) {
        // Refers to the file's buffer, so the record being placed must still be the current one.
        const auto& a = rec<account_record_type>(aAcct);
        FlatNode f;
        f.Node.Code = a.Code.raw();
        f.Node.Caption = acctCaption(a.Code.text(), a.Name.text());
        f.Node.Position = aPosition;
        f.Parent = aParent;
        const int index = int(flat.size());
        // The node goes in before its parent's list is touched, since growing the vector would
        // invalidate a reference to that list.
        flat.push_back(std::move(f));
        (aParent < 0 ? roots : flat[size_t(aParent)].Children).push_back(index);
        // emplace keeps the first node for a code, so later children attach to that one.
        placed.emplace(collated(flat.back().Node.Code), index);
    };

    // Level order: a child finds its parent when the parent came earlier.
    for (bool ok = findGreaterOrEqual(aAcct, keys::ACCT::Level, QByteArray("1")); ok; ok = aAcct.NextRecord()) {
        if (aStep)
            aStep();
        const auto& a = rec<account_record_type>(aAcct);
        const int32_t pos = aAcct.Position();
        // A first-level account becomes a root whatever its Parent field holds.
        if (a.Level == '1') {
            place(-1, pos);
            continue;
        }
        // An account whose parent is not placed yet is passed over here and left to the second
        // pass.
        const auto parent = placed.find(collated(a.Parent.raw()));
        if (parent != placed.end())
            place(parent->second, pos);
    }
    // Whatever is left (its parent missing, or read after it) is still shown, at the top.
    aAcct.SetKeyNumber(keys::ACCT::Code);
    for (bool ok = aAcct.FirstRecord(); ok; ok = aAcct.NextRecord()) {
        if (aStep)
            aStep();
        // Parents are not looked up again, so an orphan and its own descendants all appear side by
        // side at the top.
        const auto& a = rec<account_record_type>(aAcct);
        if (!placed.contains(collated(a.Code.raw())))
            place(-1, aAcct.Position());
    }

    std::vector<AcctTreeNode> tree;
    for (int r : roots)
        tree.push_back(assemble(flat, r));
    sortAcctTree(tree);
    return tree;
}

// Shortens the text from its end until some caption starts with it; the first such caption in tree
// order wins. With 2410 in the chart and nothing starting with 24105, the text 24105 fails once,
// then 2410 matches. Gives -1 when even the first character matches nothing.
int locateAcctCaption(const QStringList& aCaptionsInTreeOrder, QString aText)
{
    if (aCaptionsInTreeOrder.isEmpty())
        return -1;
    while (!aText.isEmpty()) {
        for (int i = 0; i < aCaptionsInTreeOrder.size(); ++i)
            if (aCaptionsInTreeOrder[i].startsWith(aText))
                return i;
        aText.chop(1);
    }
    return -1;
}

TAcctChart::TAcctChart(TxBtrieve& aAcct, TxBtrieve& aGlth, TxBtrieve& aGltd, TxBtrieve& aDchd)
    : acct_(aAcct), glth_(aGlth), gltd_(aGltd), dchd_(aDchd)
{
}

// Position 0 stands for no account. On false aRec is left as it was.
bool TAcctChart::readAt(int32_t aPosition, account_record_type& aRec)
{
    if (aPosition == 0)
        return false;
    try {
        if (!acct_.GetDirect(aPosition))
            return false;
    } catch (const EBtrieveException& e) {
        // Only an address that no longer holds a record counts as "not found"; other file errors
        // go on to the caller.
        if (e.ErrorCode() != vxbtr::kInvalidAddress)
            throw;
        return false;  // deleted meanwhile (a moved record, another user)
    }
    aRec = rec<account_record_type>(acct_);
    return true;
}

// Copies the record out, because the next read on acct_ replaces the buffer. aPosition may be null
// and is set only on success.
bool TAcctChart::find(const QByteArray& aCode, account_record_type& aRec, int32_t* aPosition)
{
    if (!findEqual(acct_, keys::ACCT::Code, codeKey(aCode)))
        return false;
    aRec = rec<account_record_type>(acct_);
    if (aPosition)
        *aPosition = acct_.Position();
    return true;
}

bool TAcctChart::hasUnpostedLines(const QByteArray& aCode)
{
    // The status letter completes the key, so one exact lookup answers without walking the
    // account's lines.
    return findEqual(gltd_, keys::GLTD::AccountStatus, codeKey(aCode) + 'N');
}

bool TAcctChart::hasDebtCard(const QByteArray& aCode)
{
    // The search may land on the next higher code, hence the comparison with the code itself.
    return findGreaterOrEqual(dchd_, keys::DCHD::CtrlAcctCodeType, codeKey(aCode)) && rec<drcr_header_record_type>(dchd_).CtrlAcct.raw() == aCode;
}

// Walks the accounts in code order up to the first match and leaves acct_ on that record. An empty
// result means no sub-account.
QByteArray TAcctChart::firstSubAccount(const QByteArray& aCode)
{
    acct_.SetKeyNumber(keys::ACCT::Code);
    for (bool ok = acct_.FirstRecord(); ok; ok = acct_.NextRecord()) {
        const auto& a = rec<account_record_type>(acct_);
        if (a.Parent.raw() == aCode)
            return a.Code.raw();
    }
    return {};
}

AcctCommands TAcctChart::commands(const account_record_type& aRec, bool aHasChildren)
{
    AcctCommands c;
    const QByteArray code = aRec.Code.raw();
    // Only a summary account at levels 1 to 8 that has no children yet qualifies.
    c.Child = !aHasChildren && aRec.Level >= '1' && aRec.Level <= '8' && aRec.AccType == 'm';
    const bool unposted = hasUnpostedLines(code);
    // The debt cards are searched last, and only when the cheaper conditions already allow
    // deletion.
    c.Delete = !aHasChildren && aRec.CurrentBal == 0 && !unposted && !hasDebtCard(code);
    c.Balance = !aHasChildren && aRec.AccType == 'D' && unposted;
    return c;
}

// Each condition only adds locks, so their order does not matter. A balance alone locks group and
// type but leaves the code editable; children or unposted lines lock the code too.
AcctEditLocks TAcctChart::editLocks(const account_record_type& aRec, bool aHasChildren, bool aTopLevel)
{
    AcctEditLocks l;
    if (aHasChildren)
        l.GroupLocked = l.TypeLocked = l.CodeReadOnly = true;
    if (!aTopLevel)
        l.GroupLocked = true;
    if (aRec.CurrentBal != 0)
        l.GroupLocked = l.TypeLocked = true;
    if (hasUnpostedLines(aRec.Code.raw()))
        l.GroupLocked = l.TypeLocked = l.CodeReadOnly = true;
    return l;
}

void TAcctChart::checkCode(const QByteArray& aCode, const QByteArray& aOldCode)
{
    if (aCode.isEmpty())
        throw EVexadorException(1087, QStringLiteral("Kodas"));
    // Must come before the duplicate search, which would otherwise find the edited account itself.
    if (aCode == aOldCode)
        return;
    account_record_type other{};
    if (find(aCode, other))
        throw EVexadorException(1094, QStringLiteral("Kodas \"%1\"").arg(Kbl2String(aCode)));
    // A new account has no old code, so nothing can refer to it yet.
    if (aOldCode.isEmpty())
        return;
    const QStringList refs = codeReferences(aOldCode);
    if (!refs.isEmpty())
        throw EAccountInUse(QStringLiteral("Sąskaitos \"%1\" kodo keisti negalima: į ją nurodo %2.")
                                .arg(Kbl2String(aOldCode), refs.join(QStringLiteral(", "))));
}

// Collects every kind of reference instead of stopping at the first, so the refusal in checkCode
// can name them all. An empty list means the code may change.
QStringList TAcctChart::codeReferences(const QByteArray& aCode)
{
    QStringList refs;
    const QByteArray key = codeKey(aCode);
    if (!firstSubAccount(aCode).isEmpty())
        refs << QStringLiteral("subsąskaitos");
    if (findGreaterOrEqual(gltd_, keys::GLTD::Account, key) && rec<trans_detail_record_type>(gltd_).Account.raw() == aCode)
        refs << QStringLiteral("ORŽ įrašai");
    if (hasDebtCard(aCode))
        refs << QStringLiteral("skolų kortelės");

    // Files the chart does not keep open: opened for the check only.
    const auto open = [](db_type aDb) {
        auto f = std::make_unique<TVexaBtrieve>(aDb);
        f->Open();
        return f;
    };
    {
        auto stock = open(dbPDHD);
        if (findGreaterOrEqual(*stock, keys::PDHD::CtrlAcctProdCodeStore, key) && rec<product_header_record_type>(*stock).CtrlAcct.raw() == aCode)
            refs << QStringLiteral("prekių kortelės");
    }
    {
        auto assets = open(dbFAHD);
        bool used = false;
        assets->SetKeyNumber(keys::FAHD::ControlAccountCode);
        // An asset names accounts in three fields, so the cards are read one by one until a match.
        for (bool ok = assets->FirstRecord(); ok && !used; ok = assets->NextRecord()) {
            const auto& a = rec<fixed_assets_header_record_type>(*assets);
            used = a.ControlAccount.raw() == aCode || a.DBAccount.raw() == aCode || a.CRAccount.raw() == aCode;
        }
        if (used)
            refs << QStringLiteral("ilgalaikio turto kortelės");
    }
    {
        auto codes = open(dbWDED);
        bool used = false;
        codes->SetKeyNumber(keys::WDED::Code);
        for (bool ok = codes->FirstRecord(); ok && !used; ok = codes->NextRecord()) {
            const auto& d = rec<deduction_record_type>(*codes);
            used = d.Account.raw() == aCode || d.DebitAccount.raw() == aCode;
        }
        if (used)
            refs << QStringLiteral("atskaitymų kodai");
    }
    {
        auto templates = open(dbTRAN);
        bool used = false;
        templates->SetKeyNumber(keys::TRAN::Code);
        // A match is kept while the template's remaining lines are checked, then ends the walk.
        for (bool ok = templates->FirstRecord(); ok && !used; ok = templates->NextRecord())
            for (const auto& line : rec<trans_record_type>(*templates).Accounts)
                used = used || line.Account.raw() == aCode;
        if (used)
            refs << QStringLiteral("standartinės operacijos");
    }
    // Every account field of the company settings pages, in the records as loaded.
    namespace company = vx::company;
    const company::RecordSet settings = company::loadedRecords();
    const QString code = Kbl2String(aCode);
    for (int p = 0; p < company::cpCount; ++p) {
        const auto page = company::CompanyPage(p);
        for (const company::Field& f : company::pageFields(page)) {
            if (f.Type != company::Kind::Account || company::readField(f, settings, {}).toString() != code)
                continue;
            QString caption = company::pageCaption(page);
            caption[0] = caption[0].toLower();
            // Leaving the field loop after the first match names each settings page once.
            refs << QStringLiteral("įmonės nustatymai (%1)").arg(caption);
            break;
        }
    }
    return refs;
}

// Looks at sub-accounts only; balance, unposted lines and debt cards are weighed in commands().
void TAcctChart::checkDelete(const account_record_type& aRec)
{
    const QByteArray code = aRec.Code.raw();
    const QByteArray sub = firstSubAccount(code);
    // An account that is its own parent would be found as its own sub-account, so it is let
    // through.
    if (!sub.isEmpty() && aRec.Parent.raw() != code)
        throw EVexadorException(1090, QStringLiteral("NEGALIMA: "), Kbl2String(code), Kbl2String(sub));
}

std::vector<AcctBalanceRow> TAcctChart::balanceBreakdown(const account_record_type& aRec,
                                                         const period_dates_record_type& aPeriods,
                                                         const std::function<void()>& aStep)
{
    const bool debit = acctDebitNormal(aRec.Group);
    // The whole signed amount goes to the group's normal side: -500 in group 'T' becomes Dr -500,
    // Cr 0, not a credit of 500.
    const auto normal = [debit](int64_t amount) { return debit ? DrCr{amount, 0} : DrCr{0, amount}; };
    const int periods = periodCount(aPeriods);

    // Slot 0 stays unused so that period numbers index directly. Periods past 60 have no stored
    // amount read and start at zero.
    std::vector<DrCr> perPeriod(size_t(periods) + 1);
    for (int p = 1; p <= periods && p <= 60; ++p)
        perPeriod[size_t(p)] = normal(aRec.PeriodAmounts[p - 1]);

    // Unposted lines of normal, unposted headers add to the period of their header's date.
    int32_t latest = aPeriods.BegDate;
    const QByteArray code = aRec.Code.raw();
    const QByteArray upperCode = KblUpperCase(code);
    for (bool ok = findGreaterOrEqual(gltd_, keys::GLTD::Account, codeKey(code)); ok; ok = gltd_.NextRecord()) {
        if (aStep)
            aStep();
        const auto& line = rec<trans_detail_record_type>(gltd_);
        // The key order keeps an account's lines together, so the first other code ends the walk.
        // Both sides are upper-cased, so letter case does not end it early.
        if (KblUpperCase(line.Account.raw()) != upperCode)
            break;
        const int32_t headerNo = line.HeaderNo;
        const new_balance_record_type bal = line.Bal;
        QByteArray key(reinterpret_cast<const char*>(&headerNo), sizeof headerNo);
        // A line without its header stops the whole breakdown, since its period cannot be known.
        if (!findEqual(glth_, keys::GLTH::HeaderNo, key))
            throw EVexadorException(1052, QStringLiteral("ORŽ įrašo"), QString::number(headerNo));
        const auto& h = rec<gl_trans_header_record_type>(glth_);
        if (h.Mode != 'N' || h.Status != 'N')
            continue;
        const int p = periodOfDate(aPeriods, h.TransDate);
        // Also guards the index into perPeriod.
        if (p >= 1 && p <= periods) {
            perPeriod[size_t(p)].Dr += bal.Debit;
            perPeriod[size_t(p)].Cr += bal.Credit;
        }
        latest = std::max(latest, int32_t{h.TransDate});  // a copy: no reference to a packed field
    }

    std::vector<AcctBalanceRow> rows;
    DrCr total = normal(aRec.BegBal);
    // Holds the first place for the total, which is known only after the periods are summed.
    rows.push_back({});
    // Newest period first. With an opening 1000 in group 'T', a stored 200 and an unposted credit
    // of 300 in period 1, that row shows Dr 200, Cr 300 and the total reaches Dr 1200, Cr 300
    // before NetDrCr.
    for (int p = periods; p >= 1; --p) {
        const DrCr& pair = perPeriod[size_t(p)];
        total.Dr += pair.Dr;
        total.Cr += pair.Cr;
        // Tests both sides separately, so a period with equal debit and credit still gets its row.
        if (pair.Dr == 0 && pair.Cr == 0)
            continue;
        int32_t begin = 0, end = 0;
        periodBounds(aPeriods, uint8_t(p), begin, end);
        rows.push_back({end, pair, false});
    }
    rows.push_back({aPeriods.BegDate, normal(aRec.BegBal), true});
    NetDrCr(total);
    rows.front() = {latest, total, true};
    return rows;
}

}  // namespace vx
