/*
 * Turns what the user typed into a ledger transaction, a header with its lines, and stores, loads,
 * copies, deletes or annuls it. Save first checks the input into CurGlTh and tdList through
 * GetData, then writes header, journal counter and lines in that order inside one RunInTransaction
 * call. CurGlTh is no copy but the header file's own record buffer, so a read on that file
 * replaces it. The old journal, date and year taken by Load decide whether a save renumbers the
 * transaction. Deleting first asks EDCheck, which remembers a linked document that DeleteIt later
 * unlinks.
 */
#include "ledger/GlEntry.h"

#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/DcmRound.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/KBL.h"
#include "data/MP_Dat.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/SystemClock.h"
#include "data/Vexa_DB.h"
#include "data/Vexa_Dsc.h"
#include "ledger/GlLinkedFiles.h"
#include "shell/MyDlgs.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace vx {

namespace {

// Litas for one euro at the fixed changeover rate: 10 euros are 34.528 litas.
constexpr double kLitasPerEuro = 3.4528;

// The document files that may hold a link to a header, in the order they are searched.
struct LinkedFile {
    db_type Db;
    TKeyNumber KeyNum;  // key whose first segment is the link field
    // Null for money orders, whose wording depends on the order type in the record found;
    // EDCheckTransaction then asks moneyOrderKind.
    const char16_t* Kind;
    uint8_t Item;      // data-description item of the document's number
};
// The order matters when several documents link to one header: the search stops at the first hit,
// so that one is named in the message and kept in chLink.
constexpr LinkedFile kLinkedFiles[] = {
    {dbMPTH, glLinkKey(dbMPTH), nullptr, 2},
    {dbFAHD, glLinkKey(dbFAHD), u"Ilgalaikio turto kortele ", 2},
    {dbFALN, glLinkKey(dbFALN), u"Ilgalaikio turto kortelės eilute ", 2},
    {dbDCLN, glLinkKey(dbDCLN), u"skola ", 4},
    {dbPDLN, glLinkKey(dbPDLN), u"Atsargų kortele ", 3},
    {dbOALN, glLinkKey(dbOALN), u"Atskaitingo asmens kortele ", 2},
    {dbINVC, glLinkKey(dbINVC), u"sąskaita ", 1},
    {dbAVHD, glLinkKey(dbAVHD), u"Avansiniu žinaraščiu ", 1},
    {dbWPHD, glLinkKey(dbWPHD), u"Atlyginimų žinaraščiu ", 1},
    {dbPCHD, glLinkKey(dbPCHD), u"įsigijimo sąskaita ", 1},
    {dbWAYB, glLinkKey(dbWAYB), u"gabenimo važtaraščiu ", 1},
};
// A file added to this table or to kGlLinkFiles alone stops the build, as the two must be equally
// long.
static_assert(std::size(kLinkedFiles) == kGlLinkFiles.size());

// Each text ends in a space because the document number is appended to it. An unknown type gives
// an empty text, so the message then shows the number alone.
QString moneyOrderKind(char orderType)
{
    switch (orderType) {
    case 'B': return QStringLiteral("mokėjimo nurodymu ");
    case 'D': return QStringLiteral("mokamuoju reikalavimu ");
    case 'C': return QStringLiteral("kasos išlaidų orderiu ");
    case 'R': return QStringLiteral("kasos pajamų orderiu ");
    default: return {};
    }
}

// R must be the record type of f's file, as the cast is unchecked. The reference points into the
// file's buffer, so the next read on f changes what it shows.
template <class R>
R& recAt(TVexaBtrieve* f)
{
    return *static_cast<R*>(f->Data());
}

// Get-equal on key aKey with a value of aLen bytes, into the file's buffer.
bool findEqualAt(TVexaBtrieve* f, TKeyNumber aKey, const void* aValue, std::size_t aLen, int32_t& aRef)
{
    // The key is zeroed first, so the bytes after a short value are defined. aLen may not exceed
    // the size of TKeyBuff.
    TKeyBuff key{};
    std::memcpy(key, aValue, aLen);
    f->FindRecord(aKey, key, aRef, f->Data());
    return f->IsamOK;
}

// The record whose code (key 1 of the journal and account files) is aCode, none for an
// empty or unknown code.
template <class R>
std::optional<R> recordOfCode(TVexaBtrieve* f, const QByteArray& aCode)
{
    if (aCode.isEmpty())
        return std::nullopt;
    code_type code;
    code.setRaw(aCode);
    int32_t ref = 0;
    if (!findEqualAt(f, keys::First, code.Chars, sizeof code.Chars, ref))
        return std::nullopt;
    // The caller gets a copy, but the record also stays current in f's buffer. releaseOldNumber,
    // advanceJournal and DeleteIt rely on this: they call FindJournal and then change or delete
    // the record through the file.
    return recAt<R>(f);
}

// The first segment of key aKeyNum of a catalogue file.
const TKeyDescription* firstSegmentOf(db_type db, TKeyNumber aKeyNum)
{
    // KeySegmentIndex counts from 1 and answers 0 for no such key, hence the null result and the
    // step back by one.
    const int first = KeySegmentIndex(db, aKeyNum);
    return first == 0 ? nullptr : &DbIndDescr(db)[std::size_t(first - 1)].Specs;
}

// The whole text must parse as an amount: an error position other than 0 raises 1086 with the text
// as typed.
int64_t parseAmount(const QString& aText)
{
    int32_t errorPos = 0;
    const int64_t amount = Str2Money(aText, errorPos);
    if (errorPos != 0)
        throw EVexadorException(1086, aText);
    return amount;
}

QString quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

QString totalText(int64_t aAmount) { return Money2Str(12, aAmount).trimmed(); }

// Ends a failed transaction. A commit that failed may have ended it already; the abort's
// own answer then adds nothing to the failure the caller is given.
void abortAfterFailure(TVexaBtrieve* f)
{
    // Swallowing this error lets the caller rethrow the first one, which tells the user why the
    // save failed.
    try {
        f->AbortTransaction();
    } catch (const vx::Error&) {
    }
}

}  // namespace

const db_set_type& glEntryFiles()
{
    static const db_set_type files = [] {
        db_set_type s;
        for (db_type db : {dbACCT, dbGLJL, dbGLTH, dbGLTD, dbMSG})
            s.include(db);
        for (const LinkedFile& f : kLinkedFiles)
            s.include(f.Db);
        return s;
    }();
    return files;
}

// Only trailing blanks go; a leading blank stays part of the code. Upper-casing comes before the
// conversion because LtUpperCase works on the Unicode text.
QByteArray glCode(const QString& aText)
{
    QString s = aText;
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    return String2Kbl(LtUpperCase(s));
}

// Never returns. The message names the refused date and the first and last day of the open
// periods, with 0 as the last day when there is no period entry.
void raiseOutsideOpenYears(int32_t aDate)
{
    const int last = periodCount(PeriodDates);
    const period_entry_type* e = periodEntry(PeriodDates, uint8_t(last));
    throw EVexadorException(1017, IntDate2Str4(aDate), IntDate2Str4(PeriodDates.BegDate),
                            IntDate2Str4(e ? e->EndDate : 0));
}

GlFileSet::GlFileSet()
{
    for (int i = 0; i < db_type_count; ++i) {
        const auto db = db_type(i);
        if (!glEntryFiles().contains(db))
            continue;
        auto& slot = files_[db];
        slot = std::make_unique<TVexaBtrieve>(db);
        slot->Open();
    }
}

GlFileSet::~GlFileSet() = default;

TVexaBtrieve* GlFileSet::operator()(db_type db) const
{
    auto it = files_.find(db);
    return it == files_.end() ? nullptr : it->second.get();
}

// The function holds a pointer to this set, so the set must outlive each GlEntry built on it.
GlFileOf GlFileSet::fileOf() const
{
    return [this](db_type db) { return (*this)(db); };
}

GlEntry::GlEntry(GlFileOf aFiles)
    : CurGlTh(recAt<gl_trans_header_record_type>(aFiles(dbGLTH))), tdList(kGlMaxLines, 16),
      files_(std::move(aFiles))
{
    // CurGlTh was bound from aFiles before aFiles was moved into files_; members initialise in
    // their order of declaration, so CurGlTh must stay declared ahead of files_. aFiles has to
    // answer a real file for dbGLTH, as file() and its check are not used there.
    oldJournal.clear();
    RunInTransaction = [this](const std::function<void()>& aBody) {
        TVexaBtrieve* headers = file(dbGLTH);
        headers->BeginTransaction();
        try {
            aBody();
            // The commit stands inside the try so that a failing commit also goes through the
            // abort before the error reaches the caller.
            headers->EndTransaction();
        } catch (...) {
            abortAfterFailure(headers);
            throw;
        }
    };
}

GlEntry::~GlEntry() = default;

TVexaBtrieve* GlEntry::file(db_type db) const
{
    TVexaBtrieve* f = files_(db);
    if (!f)
        throw EVexadorException(1002, QString::fromLatin1(DbFileCode[db]));
    return f;
}

void GlEntry::Clear()
{
    // This zeroes the header file's buffer, not a private copy; the stored record is untouched.
    // The entry's own Mode is left as it was, so StartAdd sets it afterwards.
    std::memset(&CurGlTh, 0, sizeof CurGlTh);
    tdList.FreeAll();
    oldJournal.clear();
    oldYear = NoPeriodYear;
    oldDate = 0;
    chLink = {};
    DataRef = 0;
    ErrorCell = {};
    linesBeforeSave_.clear();
}

std::optional<gl_journal_record_type> GlEntry::FindJournal(const QByteArray& aCode) const
{
    return recordOfCode<gl_journal_record_type>(file(dbGLJL), aCode);
}

std::optional<account_record_type> GlEntry::FindAccount(const QByteArray& aCode) const
{
    return recordOfCode<account_record_type>(file(dbACCT), aCode);
}

QByteArray GlEntry::DefaultJournal() const
{
    // Walks the journals by code and takes the first general one. Without one, the last journal
    // that is not a system journal wins; with none of either the code is empty. For example, A
    // (other), B (system), C (general) gives C, and without C it gives A.
    TVexaBtrieve* f = file(dbGLJL);
    QByteArray found;
    TKeyBuff key{};
    int32_t ref = 0;
    f->ldPosition = ldpNONE;
    for (;;) {
        f->xNextRecord(keys::GLJL::Code, key, ref, f->Data());
        if (!f->IsamOK)
            break;
        const auto& j = recAt<gl_journal_record_type>(f);
        if (j._type == jkSYSTEM)
            continue;
        found = j.Code.raw();
        if (j._type == jkGENERAL)
            break;
    }
    f->ldPosition = ldpNONE;
    return found;
}

int32_t GlEntry::NextHeaderNo() const
{
    TVexaBtrieve* f = file(dbGLTH);
    TKeyBuff key{};
    // The highest header number is read from the end of its key: a last number of 41 gives 42.
    // When no last key can be read the answer is 0. Nothing is reserved, and the save does not use
    // this number.
    f->LastKey(keys::GLTH::HeaderNo, key);
    if (!f->IsamOK)
        return 0;
    int32_t last = 0;
    std::memcpy(&last, key, sizeof last);
    return last + 1;
}

void GlEntry::StartAdd()
{
    Clear();
    Mode = ldADD;
    CurGlTh.TransDate = TodayIntDate();
    CurGlTh.Journal.setRaw(DefaultJournal());
    CurGlTh.Status = 'N';
    // The record's Mode byte is not the entry's Mode: the byte tells whether the transaction is
    // annulled ('P'), while the entry's Mode tells whether the user is adding or editing.
    CurGlTh.Mode = 'N';
}

// The source is loaded whole and then stripped of its identity, keeping journal, texts, accounts
// and amounts. When it cannot be read, the entry does not switch to adding.
void GlEntry::StartCopy(int32_t aDataRef)
{
    if (!LoadAt(aDataRef))
        return;
    Mode = ldADD;
    DataRef = 0;
    oldYear = NoPeriodYear;
    oldDate = 0;
    for (int32_t i = 0; i < tdList.Count(); ++i) {
        trans_detail_record_type& td = tdList.At(i)->Td;
        // With No at 0, writeLines inserts each line as a new record; a kept number would make it
        // overwrite the source's line.
        td.No = 0;
        td.HeaderNo = 0;
        td.Status = 'N';
    }
    CurGlTh.HeaderNo = 0;
    CurGlTh.TransNo = 0;
    CurGlTh.Status = 'N';
    CurGlTh.Mode = 'N';
    CurGlTh.TransDate = TodayIntDate();
}

void GlEntry::reloadLines()
{
    tdList.FreeAll();
    if (CurGlTh.HeaderNo == 0)
        return;
    TVexaBtrieve* f = file(dbGLTD);
    int32_t ref = 0;
    const int32_t headerNo = CurGlTh.HeaderNo;
    TKeyBuff key{};
    std::memcpy(key, &headerNo, sizeof headerNo);
    f->FindRecord(keys::GLTD::HeaderNo, key, ref, f->Data());
    while (f->IsamOK) {
        const auto& td = recAt<trans_detail_record_type>(f);
        // The key runs on into the next header's lines, so the first line with another header
        // number ends the walk.
        if (td.HeaderNo != headerNo)
            break;
        tdList.Insert(std::make_unique<trans_detail_list_class>(td));
        f->xNextRecord(keys::GLTD::HeaderNo, key, ref, f->Data());
    }
}

// CurGlTh must already hold the stored header. Its journal, date and year are kept as the old
// ones, against which the next save judges a move to another journal or year.
void GlEntry::Load()
{
    oldJournal = CurGlTh.Journal;
    oldDate = CurGlTh.TransDate;
    oldYear = PeriodYearIndex(CurGlTh.TransDate);
    reloadLines();
    linesBeforeSave_.clear();
}

bool GlEntry::LoadAt(int32_t aDataRef)
{
    TVexaBtrieve* f = file(dbGLTH);
    // GetDirect reads straight into CurGlTh, which is why Load can follow with no copying.
    if (aDataRef == 0 || !f->GetDirect(aDataRef))
        return false;
    DataRef = aDataRef;
    Load();
    return true;
}

int32_t GlEntry::ShownNumber() const
{
    if (Mode != ldADD)
        return CurGlTh.TransNo;
    const uint8_t y = PeriodYearIndex(CurGlTh.TransDate);
    if (y == NoPeriodYear)
        raiseOutsideOpenYears(CurGlTh.TransDate);
    const auto j = FindJournal(CurGlTh.Journal.raw());
    // While adding, this is only a preview: a counter at 12 shows 13, but the number is taken in
    // advanceJournal during the save, so another save in between changes it. A journal that does
    // not exist yet shows 0.
    return j ? j->LastTrans[y] + 1 : 0;
}

QString GlEntry::StatusText() const
{
    // Annulled is tested first, so a transaction that is both annulled and locked shows as
    // annulled.
    if (CurGlTh.Mode == 'P')
        return QStringLiteral("PANAIKINTAS");
    if (CurGlTh.Status == 'I')
        return QStringLiteral("UŽFIKSUOTAS");
    return {};
}

int64_t GlEntry::RoundedCents(int64_t aAmount)
{
    return moneyFromDouble(RoundMoney(-2, 1, double(aAmount)));
}

// Checks and stores row by row, so an exception can leave CurGlTh and tdList partly filled.
// ErrorCell then names the offending grid cell as column and row, column 0 for an account and 2
// for an amount. aInput is not const because netted amounts are written back to it.
void GlEntry::GetData(GlEntryInput& aInput)
{
    ErrorCell = {};
    NewJournalKind = aInput.Kind;
    const QByteArray journal = glCode(aInput.Journal);
    if (journal.isEmpty())
        throw EVexadorException(1087, QStringLiteral("Žurnalas"));
    const QString journalText = Kbl2String(journal);
    if (SpecialJournals.contains(journalText))
        throw EVexadorException(1083, QStringLiteral("naudoti"), journalText);
    // Rows past the limit that name an account are refused here, before the resize below would cut
    // them off.
    for (std::size_t r = kGlMaxLines; r < aInput.Rows.size(); ++r)
        if (!aInput.Rows[r].Account.trimmed().isEmpty())
            throw EVexadorException(1105, QStringLiteral("Operacijos eilučių"), QString::number(kGlMaxLines));
    aInput.Rows.resize(std::min<std::size_t>(aInput.Rows.size(), kGlMaxLines));
    CurGlTh.Journal.setRaw(journal);
    CurGlTh.TransDate = aInput.TransDate;
    if (PeriodYearIndex(aInput.TransDate) == NoPeriodYear)
        raiseOutsideOpenYears(aInput.TransDate);
    if (Mode == ldADD) {
        CurGlTh.HeaderNo = 0;
        CurGlTh.Status = 'N';
        CurGlTh.Mode = 'N';
    }
    QString property = aInput.Proprty;
    while (!property.isEmpty() && property.back().isSpace())
        property.chop(1);
    CurGlTh.Proprty.setText(property);
    // Only the first three lines of the description are kept, and missing ones are blanked: "a", a
    // line break and "b" give "a", "b" and an empty third line.
    const QStringList lines = QString(aInput.Description).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    for (int i = 0; i < 3; ++i)
        CurGlTh.Description[i].setText(i < lines.size() ? lines[i] : QString());

    const bool repeatsAllowed = byteAt(DefaultAuthorize, gnrl::RepeatedAccountAt) == 'T';
    int64_t debitTotal = 0;
    int64_t creditTotal = 0;
    const int rows = int(aInput.Rows.size());
    for (int r = 0; r < rows; ++r) {
        GlEntryRow& row = aInput.Rows[std::size_t(r)];
        if (row.Account.trimmed().isEmpty()) {
            // A line the user gave an amount is never dropped for want of an account.
            ErrorCell = {2, r};
            // ErrorCell already points at the amount, in case it does not parse; it moves to the
            // account once the amount proves to be real.
            if (parseAmount(row.Debit) != 0 || parseAmount(row.Credit) != 0) {
                ErrorCell = {0, r};
                throw EVexadorException(1133, QStringLiteral("Eilutėje Nr. %1 įrašyta suma, bet nenurodyta sąskaita. "
                                                             "Įrašykite sąskaitą arba ištrinkite sumą.")
                                                  .arg(r + 1));
            }
            if (r < tdList.Count()) {
                // The item keeps its No, by which writeLines finds the stored line and deletes it,
                // since its account is now empty.
                trans_detail_record_type& td = tdList.At(r)->Td;
                td.HeaderNo = 0;
                td.Account.clear();
                td.Status = 'N';
                td.Bal = {};
            }
            continue;
        }
        // Empty rows before this one become blank items, which the save skips: item r
        // stays grid row r.
        while (r >= tdList.Count()) {
            trans_detail_record_type td{};
            td.HeaderNo = CurGlTh.HeaderNo;
            td.Status = 'N';
            tdList.Insert(std::make_unique<trans_detail_list_class>(td));
        }
        trans_detail_record_type& td = tdList.At(r)->Td;
        const QByteArray account = glCode(row.Account);
        td.Account.setRaw(account);
        ErrorCell = {0, r};
        // The fallback account is refused before the chart is asked: the chart seldom holds
        // it, and the user must learn that the proposed line needs a real account.
        if (Kbl2String(account) == FallbackAccount)
            throw EVexadorException(1117, quoted(row.Account));
        const auto acct = FindAccount(account);
        if (!acct)
            throw EVexadorException(1052, quoted(row.Account), QStringLiteral("sąskaitos"));
        if (acct->AccType != 'D')
            throw EVexadorException(1093, quoted(row.Account), QStringLiteral("Detalinė"));
        // Later rows are searched from the bottom up, by the text as typed. With the same account
        // in rows 0, 2 and 3, the error cell becomes row 3. Where repeats are allowed, the loop
        // changes nothing but ErrorCell, which is set again below.
        for (int s = rows - 1; s > r; --s) {
            if (aInput.Rows[std::size_t(s)].Account != row.Account)
                continue;
            ErrorCell = {0, s};
            if (!repeatsAllowed)
                throw EVexadorException(1094, QStringLiteral("sąskaita ") + quoted(row.Account), QString());
        }
        ErrorCell = {2, r};
        DrCr amounts{parseAmount(row.Debit), parseAmount(row.Credit)};
        // Equal amounts cover both an empty row, 0 and 0, and a debit that cancels its credit;
        // neither would leave anything to post.
        if (amounts.Dr == amounts.Cr)
            throw EVexadorException(1095, quoted(row.Account));
        if (amounts.Dr != 0 && amounts.Cr != 0) {
            NetDrCr(amounts);
            // The row's texts are rewritten so that the grid shows the amounts that will be saved.
            row.Debit = Money2Text(amounts.Dr);
            row.Credit = Money2Text(amounts.Cr);
        }
        td.Bal.Debit = amounts.Dr;
        td.Bal.Credit = amounts.Cr;
        // The balance test adds rounded amounts, while td.Bal keeps them as parsed.
        debitTotal += RoundedCents(amounts.Dr);
        creditTotal += RoundedCents(amounts.Cr);
    }
    ErrorCell = {0, 0};
    if (debitTotal == 0 && creditTotal == 0)
        throw EVexadorException(1108);
    if (std::llabs(debitTotal - creditTotal) >= kBalanceTolerance)
        throw EVexadorException(1092, totalText(debitTotal), totalText(creditTotal));
    ErrorCell = {};
    // Taken only when every check has passed. writeLines changes the items' numbers, header and
    // status, and this copy is what RestoreLinesAfterFailedSave puts back.
    linesBeforeSave_.clear();
    for (int32_t i = 0; i < tdList.Count(); ++i)
        linesBeforeSave_.push_back(tdList.At(i)->Td);
}

void GlEntry::RestoreLinesAfterFailedSave()
{
    // Items are matched by index, so a list of another length is left alone. Restoring matters for
    // the retry: a deleted line has its No set to 0, and after the abort its record would be back
    // in the file with no item pointing to it.
    if (linesBeforeSave_.size() != std::size_t(tdList.Count()))
        return;
    for (int32_t i = 0; i < tdList.Count(); ++i)
        tdList.At(i)->Td = linesBeforeSave_[std::size_t(i)];
}

// A transaction that leaves its journal or its year gives its number back when it held
// the last one; an older number stays unused.
void GlEntry::releaseOldNumber(uint8_t year)
{
    const bool journalChanged = !vx::sameBytes(CurGlTh.Journal, oldJournal);
    // Nothing to give back for a new transaction, one never numbered, one whose old date lay
    // outside the open years, or one staying in its journal and year.
    if (Mode == ldADD || CurGlTh.TransNo == 0 || oldYear == NoPeriodYear || (!journalChanged && year == oldYear))
        return;
    if (!FindJournal(oldJournal.raw()))
        return;
    TVexaBtrieve* f = file(dbGLJL);
    auto& j = recAt<gl_journal_record_type>(f);
    // Only the last number can be returned without leaving a used number above the counter. With
    // the counter at 57, transaction 57 lowers it to 56; transaction 50 changes nothing.
    if (j.LastTrans[oldYear] != CurGlTh.TransNo)
        return;
    j.LastTrans[oldYear] = std::max(0, j.LastTrans[oldYear] - 1);
    // Periods count from 1, with 0 for a date in none, while Printed counts from 0. 'N' marks the
    // old period's printout as out of date, since a transaction has left it.
    if (const uint8_t p = PeriodOfDate(oldDate); p != 0)
        j.Printed[p - 1] = 'N';
    bool empty = true;
    for (int k = 0; k < 5; ++k)  // by index: the packed counters take no reference
        empty = empty && j.LastTrans[k] == 0;
    // The journal stays when the transaction only moved to another year of it.
    if (empty && journalChanged)
        f->DeleteRecord();
    else
        f->UpdateRecord();
}

// Must leave the transaction's journal current in the file's buffer on each path, because
// SaveInTransaction reads the new counter from there.
void GlEntry::advanceJournal(uint8_t year)
{
    const bool journalChanged = !vx::sameBytes(CurGlTh.Journal, oldJournal);
    const bool yearChanged = year != oldYear;
    TVexaBtrieve* f = file(dbGLJL);
    const uint8_t period = PeriodOfDate(CurGlTh.TransDate);
    // The journal is read anew even if releaseOldNumber has just handled the same one, so a move
    // between years builds on the counter already lowered.
    if (!FindJournal(CurGlTh.Journal.raw())) {
        auto& j = recAt<gl_journal_record_type>(f);
        std::memset(&j, 0, sizeof j);
        j.Code = CurGlTh.Journal;
        j.LastTrans[year] = 1;
        j._type = NewJournalKind;
        // A new journal has nothing waiting to be printed, so all periods start as 'T' and only
        // the transaction's own period is set to 'N'.
        std::memset(j.Printed, 'T', sizeof j.Printed);
        if (period != 0)
            j.Printed[period - 1] = 'N';
        f->InsertRecord();
        return;
    }
    auto& j = recAt<gl_journal_record_type>(f);
    if (Mode == ldADD || journalChanged || yearChanged) {
        ++j.LastTrans[year];
        if (period != 0)
            j.Printed[period - 1] = 'N';
        f->UpdateRecord();
        return;
    }
    // An edit within the journal and year still makes the printed journal out of date,
    // for the period the transaction is in now and the one it came from.
    const uint8_t oldPeriod = PeriodOfDate(oldDate);
    bool changed = false;
    // When both periods are the same, the second pass finds 'N' already set, so the record is
    // written at most once, and not at all if both were out of date.
    for (uint8_t p : {period, oldPeriod}) {
        if (p != 0 && j.Printed[p - 1] != 'N') {
            j.Printed[p - 1] = 'N';
            changed = true;
        }
    }
    if (changed)
        f->UpdateRecord();
}

void GlEntry::writeLines()
{
    TVexaBtrieve* f = file(dbGLTD);
    for (int32_t i = 0; i < tdList.Count(); ++i) {
        trans_detail_record_type& td = tdList.At(i)->Td;
        // Header number and status are set before the comparison below, so a line whose own fields
        // are unchanged is still rewritten when the header's status differs.
        td.HeaderNo = CurGlTh.HeaderNo;
        td.Status = CurGlTh.Status;
        const bool blank = td.Account.isEmpty();
        int32_t ref = 0;
        if (td.No > 0 && findEqualAt(f, keys::GLTD::No, &td.No, sizeof td.No, ref)) {
            auto& stored = recAt<trans_detail_record_type>(f);
            // A line equal to its stored record byte for byte is not written again.
            if (std::memcmp(&stored, &td, sizeof td) == 0)
                continue;
            if (blank) {
                f->DeleteRecord();
                td.No = 0;
            } else {
                stored = td;
                f->UpdateRecord();
            }
        } else if (!blank) {
            auto& fresh = recAt<trans_detail_record_type>(f);
            fresh = td;
            // No 0 asks the insert for a new number, which is then read back from the buffer into
            // the item, so a later save finds the record.
            fresh.No = 0;
            f->InsertRecord();
            td.No = fresh.No;
        }
    }
}

void GlEntry::SaveInTransaction()
{
    TVexaBtrieve* headers = file(dbGLTH);
    // The header must have just been inserted or updated, as its position is taken from the file's
    // current record.
    const int32_t headerPos = headers->Position();
    const uint8_t year = PeriodYearIndex(CurGlTh.TransDate);
    if (year == NoPeriodYear)
        raiseOutsideOpenYears(CurGlTh.TransDate);
    // An edit within the same journal and year keeps its number, even if the counter has moved on
    // since.
    const bool renumber = Mode == ldADD || !vx::sameBytes(CurGlTh.Journal, oldJournal) || year != oldYear;
    // The old number is given back before a new one is taken; the other way round, a move within
    // one journal would work on a counter already changed.
    releaseOldNumber(year);
    advanceJournal(year);
    const int32_t counter = recAt<gl_journal_record_type>(file(dbGLJL)).LastTrans[year];
    if (renumber && counter != CurGlTh.TransNo) {
        // GetDirect makes the header current again but loads the stored record over CurGlTh, so
        // the header is set aside and put back before the new number goes in.
        const gl_trans_header_record_type shown = CurGlTh;
        headers->GetDirect(headerPos);
        CurGlTh = shown;
        CurGlTh.TransNo = counter;
        headers->UpdateRecord();
    }
    DataRef = headerPos;
    writeLines();
}

void GlEntry::saveHeaderAndLines()
{
    TVexaBtrieve* headers = file(dbGLTH);
    if (Mode == ldADD) {
        CurGlTh.HeaderNo = 0;
        // The header goes in first because the lines need the number the insert gives it. Its
        // TransNo follows in a second write, once the journal's counter is known.
        headers->InsertRecord();
    } else {
        const gl_trans_header_record_type shown = CurGlTh;
        if (!headers->GetDirect(DataRef))
            throw EVexadorException(1097, QStringLiteral("operacijos"));
        CurGlTh = shown;
        headers->UpdateRecord();
    }
    SaveInTransaction();
}

// Checking happens before the transaction opens, so a typing error never starts one. An exception
// from the transaction reaches the caller after header and lines are back as GetData left them.
void GlEntry::Save(GlEntryInput& aInput)
{
    GetData(aInput);
    // What the save changes in memory comes back when it fails: the transaction is gone.
    const gl_trans_header_record_type header = CurGlTh;
    try {
        RunInTransaction([this] { saveHeaderAndLines(); });
    } catch (...) {
        CurGlTh = header;
        RestoreLinesAfterFailedSave();
        throw;
    }
    Mode = ldLOOKUP;
    // Reading the lines again drops the blank items, and the saved journal, date and year become
    // the old ones for the next edit.
    Load();
}

// False means the user has already been told why. A linked document is reported differently, by
// exception 1120 from EDCheckTransaction.
bool GlEntry::EDCheck(case_edit_delete_type ED)
{
    const QString what = ED == edDELETE ? QStringLiteral("ištrinti") : QStringLiteral("koreguoti");
    if (CurGlTh.TransNo == 0 && ED == edDELETE)
        return true;
    if (CurGlTh.Status == 'I') {
        ShowInfo(numberedErrorMessage(1099, what, {}, {}, 0));
        return false;
    }
    if (const auto j = FindJournal(CurGlTh.Journal.raw()); j && j->_type == jkSYSTEM) {
        ShowInfo(numberedErrorMessage(1083, what, quoted(CurGlTh.Journal.text()), {}, 0));
        return false;
    }
    // An annulled transaction passes without the search for linked documents.
    if (CurGlTh.Mode == 'P')
        return true;
    for (const LinkedFile& lf : kLinkedFiles) {
        const QString kind = lf.Kind ? QString::fromUtf16(lf.Kind) : QString();
        if (!EDCheckTransaction(ED, file(lf.Db), true, kind, lf.Item, lf.KeyNum))
            return false;
    }
    return true;
}

bool GlEntry::EDCheckTransaction(case_edit_delete_type, TVexaBtrieve* aBtr, bool flag, const QString& text,
                                 uint8_t item, TKeyNumber KeyNum)
{
    chLink = {};
    const int32_t headerNo = CurGlTh.HeaderNo;
    int32_t ref = 0;
    if (!findEqualAt(aBtr, KeyNum, &headerNo, sizeof headerNo, ref))
        return true;
    // Kept beyond the exception below: if the caller goes on to DeleteIt, clearDocumentLink uses
    // it to find the document.
    chLink = {aBtr, ref, KeyNum};
    const auto* record = static_cast<const uint8_t*>(aBtr->Data());
    QString kind = text;
    if (aBtr->ldDb == dbMPTH)
        kind = moneyOrderKind(reinterpret_cast<const mp_trans_header_record_type*>(record)->OrderType);
    QString number;
    Data2String(*aBtr, record, item, number);
    number = number.trimmed();
    throw EVexadorException(1120, QString::number(headerNo), flag ? kind + number : number + kind, QString());
}

void GlEntry::deleteLinesAndHeader()
{
    TVexaBtrieve* lines = file(dbGLTD);
    // Works from tdList, so the lines must be freshly loaded, as DeleteIt does. Lines or a header
    // no longer in the file are passed over.
    for (int32_t i = 0; i < tdList.Count(); ++i) {
        const int32_t no = tdList.At(i)->Td.No;
        int32_t ref = 0;
        if (no > 0 && findEqualAt(lines, keys::GLTD::No, &no, sizeof no, ref))
            lines->DeleteRecord();
    }
    TVexaBtrieve* headers = file(dbGLTH);
    if (headers->GetDirect(DataRef))
        headers->DeleteRecord();
}

void GlEntry::clearDocumentLink()
{
    if (!chLink.Btr)
        return;
    TVexaBtrieve* doc = chLink.Btr;
    if (doc->GetDirect(chLink.RecNo)) {
        if (const TKeyDescription* seg = firstSegmentOf(doc->ldDb, chLink.KeyNo)) {
            // KeyPosition counts from 1. A position of 5 with length 4 zeroes bytes 4 to 7 of the
            // record, leaving the document with no header number.
            std::memset(static_cast<uint8_t*>(doc->Data()) + seg->KeyPosition - 1, 0, seg->KeyLength);
            doc->UpdateRecord();
        }
    }
    chLink = {};
}

// True when the records are gone, false when the transaction was only annulled. With the counter
// at 20, deleting 20 removes it and lowers the counter to 19. Deleting 15 only sets 'P', so the
// numbering keeps no unexplained gap; deleting 15 again removes it and leaves the counter at 20.
bool GlEntry::DeleteIt()
{
    TVexaBtrieve* headers = file(dbGLTH);
    bool forGood = true;
    RunInTransaction([&] {
        // The stored header is read again, so edits not yet saved cannot decide what is deleted.
        if (!headers->GetDirect(DataRef))
            throw EVexadorException(1097, QStringLiteral("operacijos"));
        reloadLines();
        const uint8_t y = PeriodYearIndex(CurGlTh.TransDate);
        TVexaBtrieve* journals = file(dbGLJL);
        if (!FindJournal(CurGlTh.Journal.raw())) {
            deleteLinesAndHeader();
        } else {
            auto& j = recAt<gl_journal_record_type>(journals);
            // The year is tested first because NoPeriodYear is no valid index into LastTrans.
            const bool last = y != NoPeriodYear && j.LastTrans[y] == CurGlTh.TransNo;
            if (y == NoPeriodYear || last || tdList.Count() == 0) {
                deleteLinesAndHeader();
                if (last) {
                    // The lines' reads moved no journal cursor; the record is still current.
                    bool othersUsed = false;
                    for (int k = 0; k < 5; ++k)
                        othersUsed = othersUsed || (k != y && j.LastTrans[k] > 0);
                    // The journal goes with its last transaction, but only if no other year has
                    // used a number; otherwise its counter steps back.
                    if (j.LastTrans[y] <= 1 && !othersUsed) {
                        journals->DeleteRecord();
                    } else {
                        j.LastTrans[y] = std::max(0, j.LastTrans[y] - 1);
                        if (const uint8_t p = PeriodOfDate(CurGlTh.TransDate); p != 0 && j.Printed[p - 1] == 'T')
                            j.Printed[p - 1] = 'N';
                        journals->UpdateRecord();
                    }
                }
            } else if (CurGlTh.Mode == 'P') {
                deleteLinesAndHeader();
            } else {
                CurGlTh.Mode = 'P';
                headers->UpdateRecord();
                forGood = false;
            }
        }
        clearDocumentLink();
    });
    if (forGood) {
        // Done after the transaction has ended, so a failed delete leaves the entry loaded.
        Clear();
    }
    return forGood;
}

GlTotalsText GlEntry::TotalsText(int64_t aDebit, int64_t aCredit)
{
    return {Money2Text(aDebit), Money2Text(aCredit)};
}

bool GlEntry::EquivalentTotalsShown()
{
    // The company's 'N' counts only when the marker byte says the setting is valid; without the
    // marker the later tests decide.
    if (byteAt(CompanyInfo, gnrl::CompanyTotalsMarkerAt) == gnrl::ValidMarker &&
        byteAt(CompanyInfo, gnrl::CompanyTotalsAt) == 'N')
        return false;
    // Dates are whole numbers in year, month, day order, so periods beginning on 1 January 2016 or
    // later show no equivalent.
    if (PeriodDates.BegDate >= 20160101)
        return false;
    const QString home = homeCurrencyCode();
    return home == EuroSign || home == QLatin1String("EUR") || home == QLatin1String("LTL");
}

QString GlEntry::EquivalentLabel()
{
    const QString home = homeCurrencyCode();
    if (home == QLatin1String("LTL"))
        return QStringLiteral("EUR");
    return QStringLiteral("LTL");
}

// The rate is home currency per unit shown: 3.4528 when litas are shown in euros, its inverse when
// euros are shown in litas. Both texts must be made while scope is alive.
GlTotalsText GlEntry::EquivalentTotalsText(int64_t aDebit, int64_t aCredit)
{
    const QString home = homeCurrencyCode();
    double rate = MoneyDisplayRate;
    if (home == QLatin1String("LTL"))
        rate = kLitasPerEuro;
    else if (home == QLatin1String("EUR"))
        rate = 1.0 / kLitasPerEuro;
    else if (home == EuroSign)
        rate = 0;
    MoneyDisplayRateScope scope(rate);
    GlTotalsText t{Money2Text(aDebit), Money2Text(aCredit)};
    if (home == QLatin1String("EUR")) {
        // With EUR as home currency the converted amounts are litas, so the euro sign is taken out
        // of the texts.
        for (QString* s : {&t.Debit, &t.Credit})
            if (const qsizetype at = s->indexOf(EuroSign); at >= 0)
                s->remove(at, 1);
    }
    return t;
}

}  // namespace vx
