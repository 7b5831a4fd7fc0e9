// RunCompany's ledger through the system's own rules: entries saved by vx::GlEntry, posting
// by vx::PostTransactions, and the standard chart, journals and entries.
#include "support/RunCompany.h"

#include "data/Gnrl_Dat.h"
#include "ledger/GlEntry.h"
#include "ledger/Post.h"
#include "shell/Run.h"

#include <stdexcept>

namespace vxtest {

namespace {

// An amount as the journal-entry form takes it: "1250,5"; empty for 0.
QString amountText(double aUnits)
{
    // An exact zero comes back as an empty field, so each spec line fills just its debit or its
    // credit cell.
    if (aUnits == 0)
        return {};
    // Two decimals are always written, with a comma for the point: 80.5 gives "80,50".
    return QString::number(aUnits, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

}  // namespace

// Saves the entry through vx::GlEntry as a user's form would, then notes it in entries_, where
// cancelEntry() and post() later find it by header number. The number returned is the one the save
// gave, not one the spec chose.
int32_t RunCompany::addEntry(const EntrySpec& aSpec)
{
    // GlEntry works on the company's own file objects, lent through this lambda, so the entry must
    // not outlive the company.
    vx::GlEntry entry([this](db_type db) { return &file(db); });
    entry.StartAdd();
    vx::GlEntryInput in;
    in.Journal = QString::fromLatin1(aSpec.Journal);
    in.TransDate = aSpec.Date;
    in.Description = QString::fromUtf8(aSpec.Description);
    for (const Line& l : aSpec.Lines)
        in.Rows.push_back({QString::fromLatin1(l.Account), amountText(l.Debit), amountText(l.Credit)});
    entry.Save(in);
    // A copy of the header as saved; the number and journal noted below come from here rather than
    // from the spec.
    const gl_trans_header_record_type saved = entry.CurGlTh;
    // The form's input carries no mode, so any mode but 'N' is written onto the stored header
    // afterwards. header() must come right before the update: UpdateRecord() names no record and
    // writes the one the file stands on.
    if (aSpec.Mode != 'N') {
        gl_trans_header_record_type h = header(saved.HeaderNo);
        h.Mode = aSpec.Mode;
        TVexaBtrieve& f = file(dbGLTH);
        std::memcpy(f.Data(), &h, sizeof h);
        f.UpdateRecord();
    }
    // Not posted yet; post() sets the flag and the date again from the stored header.
    entries_.push_back({saved.HeaderNo, saved.Journal.raw(), saved.TransNo, saved.TransDate, aSpec.Mode, false,
                        aSpec.Lines});
    return saved.HeaderNo;
}

// Cancels a saved entry that stays in the file with mode 'P'. It must not be the last of its
// journal in the year, so add the later entries first.
void RunCompany::cancelEntry(int32_t aHeaderNo)
{
    // Called for its side effect: it leaves the header file on this entry, whose position LoadAt()
    // takes below.
    header(aHeaderNo);
    vx::GlEntry entry([this](db_type db) { return &file(db); });
    // A true answer from DeleteIt() counts as a failure here, as the entry would then not remain
    // as a cancelled one.
    if (!entry.LoadAt(file(dbGLTH).Position()) || entry.DeleteIt())
        throw std::logic_error("only an entry before its journal's last of the year stays cancelled");
    for (MadeEntry& e : entries_)
        if (e.HeaderNo == aHeaderNo)
            e.Mode = 'P';
}

// Posts up to aEndDate, then reads every noted header again, since posting can change both its
// status and its date. The noted entries must therefore still have their headers in the file.
int32_t RunCompany::post(int32_t aEndDate)
{
    const vx::PostResult r = vx::PostTransactions({aEndDate, true});
    for (MadeEntry& e : entries_) {
        const gl_trans_header_record_type h = header(e.HeaderNo);
        e.Date = h.TransDate;
        // Status 'I' on the stored header is what counts as posted, whatever end date was asked
        // for.
        e.Posted = h.Status == 'I';
    }
    return r.Headers;
}

// Makes a chart whose parents run in a circle: "70" names "700" as its parent and "700" names
// "70". A walk up from "7000" goes 700, 70, 700 and so on, and never meets an empty parent.
void RunCompany::addParentLoop()
{
    addAccount({"70", '2', "700", 'm', 'd', "Ratas"});
    addAccount({"700", '3', "70", 'm', 'd', "Ratas atgal"});
    addAccount({"7000", '4', "700", 'D', 'd', "Po ratu"});
}

// Builds the whole ledger in a fixed order: settings, chart, journals, entries, one cancellation,
// posting. The company's settings must be loaded beforehand, or the first put throws.
void RunCompany::addStandardLedger()
{
    // While this is set the five puts below store their records without loading the settings each
    // time; the one load after them picks up all five.
    holdReload_ = true;
    putCompanyName(QStringLiteral("UAB „Bandymas“"));
    putCurrencies(QStringLiteral("EUR"), {QStringLiteral("USD"), QStringLiteral("GBP"), QStringLiteral("PLN")});
    putCredit({.Entries = {{{"BENDR", "TIEKK"}, {"BENDR", "TIEKD"}, {"KASA", "PIRKK"}, {"KASA", "PIRKD"}}}});
    putOwnCompany("SAVAS");
    putAnyDate(false);
    holdReload_ = false;
    LoadGnrlSettings();

    // Every group, summary accounts over detail ones down to level 4.
    const AccountSpec chart[] = {
        {"1", '1', "", 'm', 'T', "Ilgalaikis turtas"},
        {"12", '2', "1", 'm', 'T', "Materialusis turtas"},
        {"120", '3', "12", 'D', 'T', "Įranga"},
        {"2", '1', "", 'm', 'T', "Trumpalaikis turtas"},
        {"24", '2', "2", 'm', 'T', "Gautinos sumos"},
        {"241", '3', "24", 'm', 'T', "Pirkėjų skolos"},
        {"2410", '4', "241", 'D', 'T', "Pirkėjai"},
        {"27", '2', "2", 'm', 'T', "Pinigai"},
        {"2710", '3', "27", 'D', 'T', "Bankas"},
        {"2711", '3', "27", 'D', 'T', "Kasa"},
        {"3", '1', "", 'm', 'N', "Nuosavas kapitalas"},
        {"30", '2', "3", 'm', 'N', "Kapitalas"},
        {"300", '3', "30", 'D', 'N', "Įstatinis kapitalas"},
        {"39", '2', "3", 'm', 'N', "Rezultatai"},
        {"3985", '3', "39", 'D', 'N', "Ankstesnių metų pelnas"},
        {"4", '1', "", 'm', 'l', "Mokėtinos sumos"},
        {"44", '2', "4", 'm', 'l', "Skolos tiekėjams"},
        {"4430", '3', "44", 'D', 'l', "Tiekėjai"},
        {"4480", '3', "44", 'D', 'l', "Kitos skolos"},
        {"5", '1', "", 'm', 'P', "Pajamos"},
        {"50", '2', "5", 'm', 'P', "Pardavimo pajamos"},
        {"5000", '3', "50", 'D', 'P', "Prekių pardavimas"},
        {"6", '1', "", 'm', 'd', "Sąnaudos"},
        {"60", '2', "6", 'm', 'd', "Savikaina"},
        {"6000", '3', "60", 'D', 'd', "Parduotų prekių savikaina"},
        {"61", '2', "6", 'm', 'd', "Veiklos sąnaudos"},
        {"6110", '3', "61", 'D', 'd', "Nuoma"},
        {"8", '1', "", 'm', 'b', "Kiti debetai"},
        {"80", '2', "8", 'D', 'b', "Nebalansinis debetas"},
        {"9", '1', "", 'm', 'K', "Kiti kreditai"},
        {"90", '2', "9", 'D', 'K', "Nebalansinis kreditas"},
        {"D", '1', "", 'D', 'T', "Techninė"},
    };
    // The accounts and journals go in under one transaction, committed before the first entry is
    // saved against them.
    vx::TransactionScope chartAndJournals(file(dbACCT));
    // The chart lists each parent before its children, and the level is the depth: "2410" has
    // level 4, below "241", "24" and "2". Keep both when adding accounts.
    for (const AccountSpec& a : chart)
        addAccount(a);
    addJournal({"BENDR"});
    addJournal({"KASA"});
    for (const QString& code : SpecialJournals)
        addJournal({code.toLatin1().constData()});
    addJournal({"SIST", 'S'});
    chartAndJournals.Commit();

    // Posted up to March: the capital, a purchase, a sale and its payment, a cancelled
    // entry and a reversing one that posting moves to 1 April. Unposted after it: a sale,
    // a rent paid, a reversing entry that stays unposted, the off-balance pair, and one
    // entry of 2025.
    const EntrySpec made[] = {
        {"BENDR", 20240110, {{"2710", 1000, 0}, {"300", 0, 1000}}, 'N', "Įstatinis kapitalas"},
        {"BENDR", 20240120, {{"6000", 200, 0}, {"4430", 0, 200}}, 'N', "Prekės iš tiekėjo"},
        {"KASA", 20240205, {{"2410", 500, 0}, {"5000", 0, 500}}, 'N', "Pardavimas"},
        {"KASA", 20240215, {{"2710", 300, 0}, {"2410", 0, 300}}, 'N', "Pirkėjo apmokėjimas"},
        {"BENDR", 20240310, {{"6000", 50, 0}, {"2710", 0, 50}}, 'N', "Klaidingas"},
        {"BENDR", 20240325, {{"6110", 40, 0}, {"4480", 0, 40}}, 'v', "Sukaupta nuoma"},
        {"BENDR", 20240412, {{"2710", 150, 0}, {"5000", 0, 150}}, 'N', "Pardavimas"},
        {"KASA", 20240503, {{"6110", 80.5, 0}, {"2711", 0, 80.5}}, 'N', "Nuoma"},
        {"BENDR", 20240520, {{"6000", 25, 0}, {"4430", 0, 25}}, 'v', "Sukaupta"},
        {"BENDR", 20240605, {{"80", 10, 0}, {"90", 0, 10}}, 'N', "Nebalansinė"},
        {"BENDR", 20250115, {{"2710", 70, 0}, {"5000", 0, 70}}, 'N', "Kitų metų"},
    };
    // Header numbers in the order of made, so an index here is an index there.
    std::vector<int32_t> headers;
    for (const EntrySpec& e : made)
        headers.push_back(addEntry(e));
    // Index 4 is the entry of 10 March in BENDR. It is cancelled only after all are added, because
    // the later BENDR entries of 2024 keep it from being the journal's last of the year.
    cancelEntry(headers[4]);
    // Six entries are dated up to this day, the cancelled one among them, and five after it.
    post(20240331);
}

}  // namespace vxtest
