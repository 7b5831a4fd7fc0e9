/*
 * Shortens debt cards by letting opposite lines up to a date cancel each other. For each card of
 * type C in the ranges, purgeDrCrCards loads the lines, has netDrCrLines settle them in memory,
 * may replace the rest by one balance line, and then brings the line file into step with the list.
 * Any change in the rounded sum is made up by a line of its own before the card's balance is
 * stored or the empty card deleted. The form runs this twice over the same code: once to count
 * with writing off, once for real inside one transaction.
 */
#include "maintenance/DrCrPurg.h"

#include "data/Data_Utl.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "data/Vexa_DB.h"
#include "debts/DrCrCard.h"
#include "debts/DrCrLines.h"
#include "debts/DrCrRows.h"
#include "ledger/LedgerRun.h"
#include "maintenance/OnAccPur.h"
#include "maintenance/CleanUpRanges.h"
#include "shell/Comps.h"
#include "shell/LookupListView.h"
#include "shell/DialogRegistry.h"
#include "shell/MyDlgs.h"

#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstring>

namespace vx {

namespace {

// Codes and accounts are compared on their first ten characters, both the range ends typed in and
// the values on the cards; the two sides must be cut alike.
constexpr int kDrCrRangeWidth = 10;
using DrCrLineList = std::vector<std::unique_ptr<drcr_line_class_type>>;

// Only amounts move; aInto keeps its own document, date and number. aFrom is left unchanged, so
// the caller has to take it out of the list or its amounts count twice.
void absorbDrCrLine(drcr_line_record_type& aInto, const drcr_line_record_type& aFrom)
{
    aInto.DB += aFrom.DB;
    aInto.CR += aFrom.CR;
    aInto.Discount[0] += aFrom.Discount[0];
    aInto.Discount[1] += aFrom.Discount[1];
}

// Compares whole fields byte for byte. It ends the walk over a card's lines, where the next key
// may already belong to another card.
bool sameDrCrCard(const drcr_line_record_type& aLine, const drcr_header_record_type& aCard)
{
    return aLine._Type == aCard._Type && std::memcmp(aLine.Code.Chars, aCard.Code.Chars, sizeof aCard.Code.Chars) == 0 &&
           std::memcmp(aLine.CtrlAcct.Chars, aCard.CtrlAcct.Chars, sizeof aCard.CtrlAcct.Chars) == 0;
}

// A line of the run's own (balance or rounding) on the card, dated the run date.
drcr_line_record_type drcrRunLine(const drcr_header_record_type& aCard, std::int32_t aToDate)
{
    drcr_line_record_type l{};
    l._Type = aCard._Type;
    l.CtrlAcct = aCard.CtrlAcct;
    l.Code = aCard.Code;
    l.Date = aToDate;
    // Loaded lines count tmpNo from 0 up, so -1 marks a line the run made. No stays 0 from the
    // initialization until the line is stored.
    l.tmpNo = -1;
    return l;
}

// Inserts aLine and answers it as stored, with its number.
drcr_line_record_type insertDrCrLine(TxBtrieve& aDcln, const drcr_line_record_type& aLine)
{
    std::memcpy(aDcln.Data(), &aLine, sizeof aLine);
    aDcln.InsertRecord();
    // Reads the new record back by its position, so that the answer holds what the file stored and
    // not what was handed in.
    aDcln.GetDirect(aDcln.Position());
    return rec<drcr_line_record_type>(aDcln);
}

// The card's lines in the debt line order, each with tmpNo its load place; answers false
// when a stop was asked meanwhile.
bool readDrCrCardLines(TxBtrieve& aDcln, const drcr_header_record_type& aCard, TDrCrLineCollection& aList,
                   std::int32_t aToDate, int64_t& aBeforeSum, const RunHooks& aHooks)
{
    // The parts go in as the key has them: code, account, type. The rest stays zero, which places
    // the search before the card's first line. Another order here would find another card's lines
    // or none.
    TKeyBuff key{};
    std::size_t at = 0;
    for (const auto& [field, size] : {std::pair<const void*, std::size_t>{aCard.Code.Chars, sizeof aCard.Code.Chars},
                                      {aCard.CtrlAcct.Chars, sizeof aCard.CtrlAcct.Chars},
                                      {&aCard._Type, sizeof aCard._Type}}) {
        std::memcpy(key + at, field, size);
        at += size;
    }
    int32_t ref = 0;
    drcr_line_record_type line{};
    // Placed all at once: the key order is not the list's, and one insert at a time would
    // shift the list behind each line.
    DrCrLineList read;
    for (aDcln.SearchRecord(keys::DCLN::CodeCtrlAcctTypeLineNoDate, key, ref, &line); aDcln.IsamOK && sameDrCrCard(line, aCard);
         aDcln.xNextRecord(keys::DCLN::CodeCtrlAcctTypeLineNoDate, key, ref, &line)) {
        // Lines read so far are dropped with the return, and the list is left without them. The
        // caller must treat false as a stop and not go on to net the card.
        if (aHooks.stopRequested && aHooks.stopRequested())
            return false;
        auto item = std::make_unique<drcr_line_class_type>(line);
        item->Line.tmpNo = aList.Count() + int32_t(read.size());
        // Adds to what the caller passed in, so the sum has to be zeroed for each card. Later
        // lines are loaded but do not count.
        if (line.Date <= aToDate)
            aBeforeSum += drcrLineRoundedNet(line);
        read.push_back(std::move(item));
    }
    if (!aList.InsertAll(std::move(read)).empty())
        throw AssertionFailure(QStringLiteral("ERROR in DRCRPURG.F10Click: item not inserted"));
    return true;
}

// The in-scope lines of one side (the sign of their rounded net) that can still meet, found
// as the first at or after a place. A line only ever leaves its side, so each place points
// on past the lines gone, and the way is shortened as it is followed.
class DrCrNettingSide {
public:
    DrCrNettingSide(const std::vector<int64_t>& aNets, int aSign) : next_(aNets.size() + 1)
    {
        // A place that points to itself is still on this side; any other points further on. Nets
        // 5, -3, 0, -2 with sign -1 give 1, 1, 3, 3 and the end mark 4, so a search from 0 finds
        // place 1. After leave(1) that entry becomes 2, and the same search runs on over 2 to
        // place 3.
        for (std::size_t k = 0; k < aNets.size(); ++k)
            next_[k] = int32_t(k) + ((aNets[k] > 0 ? 1 : aNets[k] < 0 ? -1 : 0) == aSign ? 0 : 1);
        // The end mark points to itself, which is what ends a search when no line is left.
        next_.back() = int32_t(aNets.size());
    }
    // Must not be called for the end mark, or searches would run past the vector.
    void leave(int32_t aPlace) { next_[std::size_t(aPlace)] = aPlace + 1; }
    // The list's size when there is none.
    int32_t firstFrom(int32_t aPlace)
    {
        while (next_[std::size_t(aPlace)] != aPlace) {
            // Each step also makes the place skip one link, so later searches over the same gap
            // get shorter. The answers stay the same.
            next_[std::size_t(aPlace)] = next_[std::size_t(next_[std::size_t(aPlace)])];
            aPlace = next_[std::size_t(aPlace)];
        }
        return aPlace;
    }

private:
    std::vector<int32_t> next_;
};

// Adds up nets rounded line by line, in the same way as readDrCrCardLines, so the two sums can be
// compared. A joined line is rounded once where its parts were rounded singly, which is how they
// can come to differ. aLast is the highest LineNo in scope, or 0 without such lines.
int64_t drcrInScopeSum(const TDrCrLineCollection& aList, std::int32_t aToDate, int& aLast)
{
    int64_t sum = 0;
    aLast = 0;
    for (const drcr_line_class_type* item : aList)
        if (item->Line.Date <= aToDate) {
            sum += drcrLineRoundedNet(item->Line);
            aLast = std::max<int>(aLast, item->Line.LineNo);
        }
    return sum;
}

}  // namespace

// Takes the lines in list order and sets each against earlier lines of the opposite sign, the
// first one first. With nets 100, 50, -120 the first two find nothing before them. The third
// absorbs the 100 and becomes -20, then meets the 50, which is larger and absorbs it. One line of
// 30 stays, the second, and the other two are in aRemoved. Lines after aToDate and lines of net
// zero take no part and stay as they are.
void netDrCrLines(TDrCrLineCollection& aList, DrCrLineList& aRemoved, std::int32_t aToDate)
{
    // A line that goes leaves its place empty until the end, so places stay fixed and each
    // side's lines that can still meet are found from a place on without a walk over the
    // lines between: a walk over every line of P's own side made a card of debts quadratic.
    const int32_t count = aList.Count();
    std::vector<int64_t> nets(std::size_t(count), 0);
    std::vector<bool> inScope(std::size_t(count), false);
    for (int32_t k = 0; k < count; ++k) {
        const drcr_line_record_type& l = aList.At(k)->Line;
        inScope[std::size_t(k)] = l.Date <= aToDate;
        // A line out of scope keeps net 0 and so lands on neither side.
        if (inScope[std::size_t(k)])
            nets[std::size_t(k)] = drcrLineRoundedNet(l);
    }
    DrCrNettingSide sides[2] = {DrCrNettingSide(nets, 1), DrCrNettingSide(nets, -1)};
    const auto sideOf = [&nets](int32_t k) { return nets[std::size_t(k)] > 0 ? 0 : 1; };
    const auto drop = [&](int32_t k) {
        // A line of net zero is on no side, and sideOf would answer the negative one for it.
        if (nets[std::size_t(k)] != 0)
            sides[sideOf(k)].leave(k);
        aRemoved.push_back(aList.AtPut(k, nullptr));
    };
    // The nets are renewed where a line absorbs another, so each comparison sees the current
    // amounts. The larger line's net keeps its sign: the rounded nets differ by a cent at
    // least and the exact sum lies within a cent of their difference. At most it rounds to
    // zero, and a line of no net takes no further part.
    const auto absorb = [&](int32_t aInto, int32_t aFrom) {
        absorbDrCrLine(aList.At(aInto)->Line, aList.At(aFrom)->Line);
        // Taken before the net is renewed: should the net become zero, sideOf would answer the
        // negative side even for a line that stood on the positive one, and the line would not
        // leave its own.
        const int side = sideOf(aInto);
        nets[std::size_t(aInto)] = drcrLineRoundedNet(aList.At(aInto)->Line);
        if (nets[std::size_t(aInto)] == 0)
            sides[side].leave(aInto);
    };
    // Only P itself or a line before it goes, so every P is still in place when its turn comes.
    for (int32_t p = 0; p < count; ++p) {
        for (int32_t from = 0; inScope[std::size_t(p)] && nets[std::size_t(p)] != 0;) {
            // The search starts at the front, but a line at or after P does not count yet: it will
            // look back at P when its own turn comes.
            const int32_t j = sides[1 - sideOf(p)].firstFrom(from);
            if (j >= p)
                break;
            const int64_t a = std::llabs(nets[std::size_t(j)]), b = std::llabs(nets[std::size_t(p)]);
            if (a > b) {
                absorb(j, p);
                drop(p);
                break;
            }
            if (a == b) {
                // Equal rounded nets cancel without either absorbing the other, so both lines go
                // and nothing is carried over.
                drop(p);
                drop(j);
                break;
            }
            // The earlier line is used up and P goes on with what is left, keeping its sign.
            // Amounts must be absorbed before the drop, which empties the place they are read
            // from.
            absorb(p, j);
            drop(j);
            // Nothing of the other side is left before j, since j was the first found.
            from = j + 1;
        }
    }
    // Closes the empty places. Until then the list holds nulls, and a walk that reads Line from
    // each item would fail.
    aList.Pack();
}

DrCrPurgeCount purgeDrCrCards(TxBtrieve& aDchd, TxBtrieve& aDcln, TxBtrieve& aAcct, const DrCrPurgeRange& aRange,
                              const DrCrPurgeOptions& aOptions, const RunHooks& aHooks, const DrCrPurgeView& aView)
{
    const SortRange codes = sortRange(dbCUST, keys::CUST::Code, aRange.FromCode.left(kDrCrRangeWidth),
                                      aRange.ToCode.left(kDrCrRangeWidth), kDrCrRangeWidth);
    const SortRange accounts = sortRange(dbACCT, keys::ACCT::Code, aRange.FromAcct.left(kDrCrRangeWidth),
                                         aRange.ToAcct.left(kDrCrRangeWidth), kDrCrRangeWidth);
    const std::int32_t toDate = aOptions.ToDate;
    DrCrPurgeCount count;
    aHooks.showStatus(QStringLiteral("Skolos "));
    aHooks.startProgress(aDchd.RecordCount(), QString());
    const bool write = !aOptions.CountOnly;
    // With writing off there is no transaction, and each change to a file below is guarded by
    // write.
    const std::unique_ptr<RunTransaction> transaction = write ? aHooks.begin(aDchd) : nullptr;
    TDrCrLineCollection lnList(10, aOptions.CurrencyMode, 10);
    lnList.Duplicates = true;
    DrCrLineList removed;
    const auto take = [&lnList](std::unique_ptr<drcr_line_class_type> aItem) {
        if (lnList.Insert(std::move(aItem)))
            throw AssertionFailure(QStringLiteral("ERROR in DRCRPURG.F10Click: item not inserted"));
    };
    // The loop has no step of its own: each path that goes on must set found itself, because a
    // deleted card is left in a different way from one that stays. A continue without it would
    // treat the same card again.
    aDchd.SetKeyNumber(keys::DCHD::CodeCtrlAcctType);
    for (bool found = aDchd.FirstRecord(); found;) {
        aHooks.step();
        if (aHooks.stopRequested && aHooks.stopRequested()) {
            count.Stopped = true;
            break;
        }
        const drcr_header_record_type card = rec<drcr_header_record_type>(aDchd);
        if (card._Type != 'C') {
            found = aDchd.NextRecord();
            continue;
        }
        aHooks.showStatus(QStringLiteral("Skolos ") + card.Code.text() + QStringLiteral(" (") + card.CtrlAcct.text() +
                          u')');
        const QByteArray code =
            leadSortString(dbCUST, keys::CUST::Code, card.Code.Chars, sizeof card.Code.Chars, kDrCrRangeWidth);
        const QByteArray account =
            leadSortString(dbACCT, keys::ACCT::Code, card.CtrlAcct.Chars, sizeof card.CtrlAcct.Chars, kDrCrRangeWidth);
        // A code past the upper end can end the walk, which runs in code order. An account cannot,
        // since accounts start over with each code, so a card outside the account range is just
        // passed over.
        if (code < codes.From || !inSortRange(accounts, account, kDrCrRangeWidth)) {
            found = aDchd.NextRecord();
            continue;
        }
        if (code > codes.To)
            break;
        if (aView.cardSide)
            aView.cardSide(counterSideOf(aAcct, cardKeyOf(card)));

        // The list and the removed lines are reused from card to card; anything left over would be
        // deleted or rewritten with the wrong card.
        lnList.FreeAll();
        removed.clear();
        int64_t before = 0;
        // A stop here comes before this card has been changed, so the cards already done are whole
        // and this one is untouched.
        if (!readDrCrCardLines(aDcln, card, lnList, toDate, before, aHooks)) {
            count.Stopped = true;
            break;
        }
        lnList.SetRange();
        if (aView.lines)
            aView.lines(lnList);
        netDrCrLines(lnList, removed, toDate);

        if (aOptions.BalanceOnly) {
            // All lines up to the date go into this one, even a single line and those of net zero.
            // Lines of later dates stay. If the total rounds to zero, no balance line is made and
            // the old lines just go.
            drcr_line_record_type sums = drcrRunLine(card, toDate);
            sums.Doc.Code.setRaw(String2Kbl(QStringLiteral("LIKUTIS")));
            // Emptied in place and packed once: taking each line out would shift the rest.
            for (int32_t i = 0; i < lnList.Count(); ++i)
                if (lnList.At(i)->Line.Date <= toDate) {
                    absorbDrCrLine(sums, lnList.At(i)->Line);
                    removed.push_back(lnList.AtPut(i, nullptr));
                }
            lnList.Pack();
            if (drcrLineRoundedNet(sums) != 0) {
                if (write)
                    insertDrCrLine(aDcln, sums);
                // Kept with No 0: the rewrite leaves the stored balance line as it went in.
                take(std::make_unique<drcr_line_class_type>(sums));
            }
        }

        // Netting changes an amount only when another line goes, so with nothing removed the
        // stored lines are still right and no rewrite is needed.
        if (!removed.empty()) {
            lnList.SetRange();
            if (aView.lines)
                aView.lines(lnList);
            for (const auto& gone : removed)
                if (gone->Line.No > 0 && findEqual(aDcln, keys::DCLN::No, &gone->Line.No, sizeof gone->Line.No)) {
                    if (write)
                        aDcln.DeleteRecord();
                    ++count.LinesDeleted;
                }
            for (int32_t i = 0; write && i < lnList.Count(); ++i) {
                drcr_line_record_type& l = lnList.At(i)->Line;
                if (l.No <= 0)
                    continue;
                // Numbers follow the place in the list, counting the places of skipped lines too:
                // behind a new balance line in first place, which keeps LineNo 0, the next line
                // gets 2. The same update stores the amounts changed by netting.
                l.LineNo = std::uint16_t(i + 1);
                if (findEqual(aDcln, keys::DCLN::No, &l.No, sizeof l.No)) {
                    std::memcpy(aDcln.Data(), &l, sizeof l);
                    aDcln.UpdateRecord();
                } else
                    insertDrCrLine(aDcln, l);
            }
        }

        int last = 0;
        const int64_t after = drcrInScopeSum(lnList, toDate, last);
        if (after != before) {
            drcr_line_record_type r = drcrRunLine(card, toDate);
            r.LineNo = std::uint16_t(last + 1);
            // The difference goes to the side that brings the sum back to what it was. From 1000
            // before and 999 after comes DB 1; from 999 and 1000 comes CR 1. One of the two is
            // always zero.
            r.DB = before >= after ? before - after : 0;
            r.CR = after > before ? after - before : 0;
            r.Notes.setText(QStringLiteral("Apvalinimo paklaida"));
            // Put into the list as well, so that the balance below takes it in, with writing off
            // too.
            take(std::make_unique<drcr_line_class_type>(write ? insertDrCrLine(aDcln, r) : r));
        }

        const int64_t balance = cardBalance(lnList);
        ++count.Processed;
        // A zero balance alone is not enough: a card that still has lines, such as later ones or
        // ones of net zero, stays.
        if (aOptions.DeleteEmpty && balance == 0 && lnList.Count() == 0) {
            ++count.CardsDeleted;
            if (!write) {
                found = aDchd.NextRecord();
                continue;
            }
            aDchd.DeleteRecord();
            // After the delete there is no current record to step on from. The key is built from
            // the copy of the card taken at the top, and the first card at or after it is the next
            // one.
            TKeyBuff key{};
            Record2Key(dbDCHD, &card, keys::DCHD::CodeCtrlAcctType, key);
            found = findGreaterOrEqual(aDchd, keys::DCHD::CodeCtrlAcctType, key, sizeof key);
            continue;
        }
        // The file must still stand at this card, since the balance is put straight into its
        // record buffer. Nothing in the loop may move aDchd before this; an unchanged balance
        // costs no write.
        if (write && balance != card.Balance) {
            rec<drcr_header_record_type>(aDchd).Balance = balance;
            aDchd.UpdateRecord();
        }
        found = aDchd.NextRecord();
    }
    lnList.FreeAll();
    aHooks.stopProgress();
    aHooks.showStatus(QString());
    // Reached after a stop too, so the cards finished by then are kept. An exception passes this
    // by and leaves the transaction uncommitted.
    if (transaction)
        transaction->Commit();
    return count;
}

}  // namespace vx

namespace {

const bool drCrPurgeFormRegistered =
    registerDialogClass<TDrCrPurgeForm>(QStringLiteral("TDrCrPurgeForm"), {.SingleInstance = true});

const QString kDrCrDebitLeft = QStringLiteral("DB ---- grąžinta ---- KR");

}  // namespace

TDrCrPurgeForm::TDrCrPurgeForm(QWidget* aOwner)
    : TCardCleanUpForm(aOwner, {.Name = QStringLiteral("TDrCrPurgeForm"),
                                    .Caption = QStringLiteral("Skolų sutvarkymas"),
                                    .Buttons = {bbiPREV, bbiCOPY, bbiSAVE, bbiCANCEL},
                                    .Files = {dbCUST, dbACCT, dbDCHD, dbDCLN},
                                    .MainFile = dbDCHD,
                                    .Word = QStringLiteral("Skolos"),
                                    .Right = pwPERIODIC,
                                    .Backup = vx::BackupControl::PictureButtons,
                                    .LookupHints = true,
                                    .RunTitle = QStringLiteral("Skolų sutvarkymas")})
{
    // sbCodeClick tells the fields apart by their tag: 2 for the code pair, 1 for the account
    // pair.
    elFrCode = vx::upperRangeEdit(GroupBox1, "elFrCode", 2, 10);
    elToCode = vx::upperRangeEdit(GroupBox1, "elToCode", 2, 10);
    elFrAcct = vx::upperRangeEdit(GroupBox1, "elFrAcct", 1, 10);
    elToAcct = vx::upperRangeEdit(GroupBox1, "elToAcct", 1, 10);
    elFrCode->setToolTip(QStringLiteral("Nuo skolininko"));
    elToCode->setToolTip(QStringLiteral("Iki skolininko"));
    elFrAcct->setToolTip(QStringLiteral("Nuo kontrolinės sąskaitos"));
    elToAcct->setToolTip(QStringLiteral("Iki kontrolinės sąskaitos"));
    for (TLookupEdit* e : {elFrCode, elToCode, elFrAcct, elToAcct})
        e->fBtr = Btr(dbDCHD);
    vx::addRangeRow(Fields, GroupBox1, QStringLiteral("Nuo kodo"), elFrCode, elToCode);
    vx::addRangeRow(Fields, GroupBox1, QStringLiteral("Nuo sąskaitos"), elFrAcct, elToAcct);
    vx::setKeyEnds(*Btr(dbDCHD), keys::DCHD::CodeCtrlAcctType, 3, elFrCode, elToCode);
    vx::setKeyEnds(*Btr(dbDCHD), keys::DCHD::CtrlAcctCodeType, 2, elFrAcct, elToAcct);

    // Each question gets its own box because radio buttons under one parent exclude each other;
    // side by side in GroupBox1 the two questions would share a single answer. Both start at no,
    // so deleting cards and keeping just a balance have to be chosen.
    const auto answers = [this](const char* aName, const char* aCaption, QRadioButton*& aNo, QRadioButton*& aYes) {
        auto* box = new QGroupBox(QString::fromUtf8(aCaption), GroupBox1);
        box->setObjectName(QString::fromLatin1(aName));
        auto* row = new QHBoxLayout(box);
        aNo = new QRadioButton(QStringLiteral("Ne"), box);
        aYes = new QRadioButton(QStringLiteral("Taip"), box);
        row->addWidget(aNo);
        row->addWidget(aYes);
        aNo->setChecked(true);
        Fields->addRow(box);
    };
    answers("rgDel", "Ištrinti nulines skolas", rgDelNo, rgDelYes);
    answers("rzrgBalance", "SAF-T tik neapmokėtą likutį", rzrgBalanceNo, rzrgBalanceYes);

    auto* GroupBox2 = new QGroupBox(this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* inside = new QVBoxLayout(GroupBox2);
    lvHeader = new QTreeWidget(GroupBox2);
    lvHeader->setObjectName(QStringLiteral("lvHeader"));
    lvHeader->setHeaderLabels({QStringLiteral("Data"), QStringLiteral("Dokumentas"),
                               QStringLiteral("DB --- grąžinta --- KR"), QStringLiteral("Diskontas"),
                               QStringLiteral("Terminas, sąlygos")});
    // Each caption whole, the amount column's longer supplier form included.
    lvHeader->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lvHeader->header()->setStretchLastSection(false);
    // Only the captions of this tree are used, so it is held to the height of its header; the rows
    // themselves appear in lbLines.
    lvHeader->setFixedHeight(lvHeader->header()->sizeHint().height() + 2);
    inside->addWidget(lvHeader);
    lbLines = new QListWidget(GroupBox2);
    lbLines->setObjectName(QStringLiteral("lbLines"));
    // A row is one string with all its columns in it, which line up only in a font of fixed width.
    lbLines->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    lbLines->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    inside->addWidget(lbLines);
    static_cast<QVBoxLayout*>(layout())->addWidget(GroupBox2, 1);
    MakeBrowser("LookupFromDrCr", GroupBox2);
    for (TLookupEdit* e : {elFrCode, elToCode, elFrAcct, elToAcct})
        WireRangeButton(e, [this](TLookupEdit* aEdit) { sbCodeClick(aEdit); });
    ToolReady(vx::ToolSizing::Resizable, true);
}

void TDrCrPurgeForm::sbCodeClick(TLookupEdit* aEdit)
{
    const bool byCode = vx::controlTag(aEdit) == 2;
    TVexaBtrieve& cards = *Btr(dbDCHD);
    TVexaBtrieve& customers = *Btr(dbCUST);
    Browse b;
    b.File = &cards;
    b.Key = byCode ? keys::DCHD::CodeCtrlAcctType : keys::DCHD::CtrlAcctCodeType;
    b.Captions = byCode ? QStringList{QStringLiteral("*"), QStringLiteral("Kodas"), QStringLiteral("Kontrolinė"),
                                      QStringLiteral("Skola"), QStringLiteral("Pavadinimas")}
                        : QStringList{QStringLiteral("*"), QStringLiteral("Kontrolinė"), QStringLiteral("Kodas"),
                                      QStringLiteral("Skola"), QStringLiteral("Pavadinimas")};
    b.Widths = byCode ? QList<int>{20, 96, 70, 90, 200} : QList<int>{20, 70, 96, 90, 200};
    b.DesignWidth = 504;
    // The function is kept in b and reads whatever card the browser has made current. Both
    // captures are references to the files themselves, so they do not depend on this method's
    // locals. A card whose code is not among the customers gets an empty name.
    b.Row = [&cards, &customers, byCode](TLookupItem& aItem) {
        const auto& card = vx::rec<drcr_header_record_type>(cards);
        aItem.Caption = QString(QLatin1Char(card._Type));
        const QString code = card.Code.text().trimmed(), account = card.CtrlAcct.text().trimmed();
        aItem.SubItems << (byCode ? code : account) << (byCode ? account : code);
        QString balance;
        Data2String(cards, cards.Data(), 4, balance);
        aItem.SubItems << balance.trimmed();
        QString name;
        if (vx::findEqual(customers, keys::CUST::Code, card.Code.Chars, sizeof card.Code.Chars))
            Data2String(customers, customers.Data(), 2, name);
        aItem.SubItems << name.trimmed();
    };
    // Answers the part the field asks for, so the account fields get an account though they browse
    // the same file.
    b.Picked = [&cards, byCode] {
        const auto& card = vx::rec<drcr_header_record_type>(cards);
        return (byCode ? card.Code : card.CtrlAcct).text().trimmed();
    };
    OpenBrowser(aEdit, b);
}

void TDrCrPurgeForm::SetCardSide(char aGroup, const code_type& aAccount)
{
    // Without a group the user is told which account it is, and the run goes on with the debit
    // column on the left.
    if (aGroup == 0)
        ShowInfo(EVexadorException(1052, QStringLiteral("sąskaitos"), aAccount.text()).message());
    // Kept for ShowCardLines, which styles its rows by it. The run reports a card's side before
    // its lines, and that order must stay, or rows would be drawn in the style of the previous
    // card.
    dcGroup = aGroup;
    lvHeader->headerItem()->setText(
        2, dcGroup == 'K' || dcGroup == 'l' ? QStringLiteral("KR ---- grąžinta ---- DB") : kDrCrDebitLeft);
}

// Called with the lines as loaded and again if some were removed. The list must be packed by then,
// as each item is read.
void TDrCrPurgeForm::ShowCardLines(const TDrCrLineCollection& aLines)
{
    const vx::DrCrRowStyle style = vx::drcrRowStyle(dcGroup);
    lbLines->clear();
    for (const drcr_line_class_type* item : aLines)
        lbLines->addItem(vx::drcrLineRow(item->Line, style));
}

vx::DrCrPurgeCount TDrCrPurgeForm::purge(const vx::RunHooks& aHooks, bool aCountOnly)
{
    // The account is read from the current card record, which works because the run calls this
    // while the file stands at that card.
    const vx::DrCrPurgeView view{
        .cardSide = [this](char aGroup) { SetCardSide(aGroup, vx::rec<drcr_header_record_type>(*Btr(dbDCHD)).CtrlAcct); },
        .lines = [this](const TDrCrLineCollection& aLines) { ShowCardLines(aLines); }};
    // Options and ranges are read from the controls here, for the count and the real run alike. A
    // count gets an empty view, so it neither draws lines nor shows message 1052 for accounts
    // without a group.
    return vx::purgeDrCrCards(*Btr(dbDCHD), *Btr(dbDCLN), *Btr(dbACCT),
                              {.FromCode = elFrCode->text(), .ToCode = elToCode->text(), .FromAcct = elFrAcct->text(),
                               .ToAcct = elToAcct->text()},
                              {.ToDate = toDate,
                               .DeleteEmpty = rgDelYes->isChecked(),
                               .BalanceOnly = rzrgBalanceYes->isChecked(),
                               .CurrencyMode = vx::drcrCurrencyMode(),
                               .CountOnly = aCountOnly},
                              aHooks, aCountOnly ? vx::DrCrPurgeView{} : view);
}

std::optional<vx::RemovalCount> TDrCrPurgeForm::CountRemoved(const vx::RunHooks& aHooks)
{
    // Goes through the same netting as the real run, so the numbers offered follow from the same
    // rules and not from an estimate.
    const vx::DrCrPurgeCount count = purge(aHooks, true);
    return vx::RemovalCount{.What = QStringLiteral("eilučių"),
                            .Count = count.LinesDeleted,
                            .AlsoWhat = QStringLiteral("kortelių"),
                            .AlsoCount = count.CardsDeleted};
}

vx::ToolOutcome TDrCrPurgeForm::RunTool(const vx::RunHooks& aHooks)
{
    // Cleared first, so that a run that throws does not leave the total of the one before.
    nTotal = 0;
    const vx::DrCrPurgeCount count = purge(aHooks, false);
    nTotal = count.Processed;
    vx::ToolOutcome outcome;
    if (count.Stopped)
        return outcome;
    // Processed counts the cards that were in range and read to the end, whether or not anything
    // in them changed. Zero therefore means the ranges held no card of type C, not that there was
    // nothing to tidy.
    if (nTotal == 0) {
        outcome.NothingMatched << QStringLiteral("Skolos");
        return outcome;
    }
    outcome.Result = QStringLiteral("Skolos sėkmingai sutvarkytos. Ištrinta eilučių: %1.").arg(count.LinesDeleted);
    if (count.CardsDeleted > 0)
        outcome.Result += QStringLiteral(" Ištrinta kortelių: %1.").arg(count.CardsDeleted);
    vx::notifyMainFileForms(*this, dbDCHD);
    return outcome;
}
