/*
 * Writes the Header section of the audit file and finds the set-up items a run cannot do without.
 * The private passes report what is missing as exceptions that are collected or handed to a
 * callback, so one pass serves two uses: SaftMissingItems turns them all into messages, while
 * WriteSaftHeader, CheckSaftAccountablePersons and FindSaftTradeAccounts throw the first. State
 * travels in SaftRun: the selection and reported dates must be set before the Header is written,
 * which leaves the own company code and creation time there. A check that finds both trade
 * accounts spares the run that walk.
 */
#include "taxreports/SaftHeader.h"

#include "data/Acct_Dat.h"
#include "data/Cust_Dat.h"
#include "data/Data_Utl.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/GnrlSettings.h"
#include "data/MyErrors.h"
#include "data/OnAcc_Dat.h"
#include "data/SysUtils.h"
#include "data/SystemClock.h"
#include "data/Utils.h"
#include "ledger/CardRecords.h"
#include "ledger/RepBal.h"
#include "sales/InvcEdiXml.h"
#include "shell/About.h"
#include "shell/Run.h"
#include "taxreports/SaftLedgerAccounts.h"
#include "taxreports/SaftParty.h"
#include "taxreports/SaftSettings.h"
#include "taxreports/SaftValues.h"
#include "taxreports/SaftXml.h"
#include "taxreports/TaxFileSettings.h"

#include <QScopeGuard>

#include <cstring>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace vx::saft {

namespace {

// CUST items of the field description.
constexpr uint8_t kPhoneItem = 9;
constexpr uint8_t kBankAccountItem = 14;

// Indexed by SaftDataType in WriteSaftHeader, so the order here must follow that enum.
const char* const kDataTypes[SaftDataTypeCount] = {"GL", "SI", "PI", "PA", "MG", "AS"};

QString headerQuoted(const QString& aText) { return u'"' + aText + u'"'; }

// The first and last day of the open year that holds aDate; the calendar year of aDate when
// no open year does.
std::pair<int32_t, int32_t> fiscalYearOf(int32_t aDate)
{
    const uint8_t year = PeriodYearIndex(aDate);
    if (year == NoPeriodYear) {
        // The date is a yyyymmdd number: 20240315 / 10000 is 2024, which gives 20240101 and
        // 20241231.
        const int32_t y = aDate / 10000;
        return {y * 10000 + 101, y * 10000 + 1231};
    }
    // Periods are numbered from 1 on through all the open years, so the periods of the earlier
    // years are added up first. With two years of 12 periods each, year index 1 gives first = 13
    // and last = 24.
    int first = 1;
    for (int y = 0; y < year; ++y)
        first += PeriodDates.YearNPeriods[y];
    const int last = first + PeriodDates.YearNPeriods[year] - 1;
    // PeriodBounds gives both days of a period; the one not wanted goes into ignored.
    int32_t begin = 0, end = 0, ignored = 0;
    PeriodBounds(uint8_t(first), begin, ignored);
    PeriodBounds(uint8_t(last), ignored, end);
    return {begin, end};
}

// The first (aFirst) or last day of the accounting period that holds aDate; aDate itself
// outside the periods.
int32_t periodEdge(int32_t aDate, bool aFirst)
{
    const uint8_t period = PeriodOfDate(aDate);
    if (period == 0)
        return aDate;
    int32_t begin = 0, end = 0;
    PeriodBounds(period, begin, end);
    return aFirst ? begin : end;
}

// The version text without its caption, which is 18 characters long with its closing blank, and
// cut to at most 18 characters.
QString softwareVersion()
{
    QString version = ProgramVersionText();
    if (version.contains(QLatin1String("Programos versija ")))
        version.remove(0, 18);
    return version.left(18);
}

}  // namespace

SaftPersonName SaftFinanceManagerName(const QString& aName)
{
    const QString name = aName.trimmed();
    SaftPersonName out;
    // The name is taken apart from its end: "A B C" gives Last "C" and the rest "A B", whose last
    // word "B" becomes First. When the rest is a single word, lastIndexOf answers -1 and mid(0)
    // takes all of it.
    const qsizetype lastBlank = name.lastIndexOf(u' ');
    if (lastBlank >= 0) {
        out.Last = name.mid(lastBlank + 1);
        // Blanks doubled between the words say nothing of the name.
        const QString rest = name.left(lastBlank).trimmed();
        out.First = rest.mid(rest.lastIndexOf(u' ') + 1);
    }
    // A name without a blank skips the block above, so both parts are still empty here.
    if (out.First.isEmpty() || out.Last.isEmpty())
        throw EVexadorException(1087, QStringLiteral("Paruošimas -> Įmonės nuostatos -> Vadovai -> Finansų vadovas "
                                                     "(vardas ir pavardė)"));
    return out;
}

namespace {

// The reporting company's card, and each item of it the Header needs that is missing.
struct OwnCompany {
    QString Own;
    // Set exactly when the company's card was found; without it Gaps holds that one entry and the
    // fields below stay empty.
    std::optional<customer_record_type> Card;
    QString Code, Registration, Phone, BankAccount;
    SaftPersonName Manager;
    // In the order the checks ran; WriteSaftHeader throws the first, SaftMissingItems shows them
    // all.
    std::vector<EVexadorException> Gaps;
};

// Gathers instead of throwing, so that one call can name several missing items. Whoever uses the
// fields must look at Gaps first.
OwnCompany ownCompany(SaftRun& aRun)
{
    OwnCompany c;
    c.Own = vx::ownCompanyCode();
    TVexaBtrieve& customers = aRun.file(dbCUST);
    if (!vx::findByCode(customers, keys::CUST::Code, String2Code(c.Own).raw())) {
        c.Gaps.emplace_back(1052, QStringLiteral("Nerasta ") + headerQuoted(c.Own) +
                                      QStringLiteral(" įmonė teikianti ataskaitą"));
        // The remaining checks are skipped: without a card they would only add gaps that follow
        // from this one.
        return c;
    }
    // The card is copied out of the file's buffer, so that it stays with the result whatever is
    // read from the file later.
    customer_record_type& card = c.Card.emplace();
    std::memcpy(&card, customers.Data(), sizeof card);
    c.Code = Code2String(card.Code);
    c.Registration = SaftRegistrationDigits(card._Register.text());
    if (c.Registration.isEmpty())
        c.Gaps.emplace_back(1087, QStringLiteral("Kliento ") + c.Code + QStringLiteral(" įmonės kodas"));
    try {
        // The slot's built-in role text ("Vyr. buhalteris") names nobody: it is asked for as missing.
        c.Manager = SaftFinanceManagerName(vx::managerName(gnrl::ChiefAccountantAt));
    } catch (const EVexadorException& e) {
        // Kept as a gap, so that the telephone below is still checked when the manager's name is
        // missing.
        c.Gaps.push_back(e);
    }
    Data2String(customers, &card, kPhoneItem, c.Phone);
    Data2String(customers, &card, kBankAccountItem, c.BankAccount);
    c.Phone = c.Phone.trimmed();
    c.BankAccount = c.BankAccount.trimmed();
    // Tested after trimming, so a telephone of blanks alone counts as missing. An empty bank
    // account is no gap: the Header then leaves its BankAccount block out.
    if (c.Phone.isEmpty())
        c.Gaps.emplace_back(1087, QStringLiteral("Įmonė ") + c.Code + QStringLiteral("\" -> <tel."));
    return c;
}

// Each accountable-person card whose control account is missing or no current asset.
void accountablePersonGaps(SaftRun& aRun, const vx::RunHooks& aHooks,
                           const std::function<void(const EVexadorException&)>& aGap)
{
    TVexaBtrieve& cards = aRun.file(dbOAHD);
    TVexaBtrieve& accounts = aRun.file(dbACCT);
    aHooks.startProgress(cards.RecordCount(), QStringLiteral("Atskaitingi asmenys->"));
    TKeyBuff key{};
    on_account_header_record_type card{};
    int32_t ref = 0;
    for (cards.SearchRecord(keys::OAHD::ControlAcctPersonCode, key, ref, &card); cards.IsamOK;
         cards.xNextRecord(keys::OAHD::ControlAcctPersonCode, key, ref, &card)) {
        aHooks.step();
        const QString person = card.PersonCode.text().trimmed();
        const QString account = Code2String(card.ControlAcct);
        aHooks.showStatus(person);
        // findAccount leaves the found account in the file's buffer, and the group test below
        // reads it from there. The lookup must therefore come first, with no other read of the
        // accounts between the two.
        if (!repbal::findAccount(accounts, card.ControlAcct))
            aGap(EVexadorException(1052, QStringLiteral("Atskaitingo asmens ") + person +
                                             QStringLiteral(" kortelėje nerasta sąskaita \"") + account));
        else if (static_cast<const account_record_type*>(accounts.Data())->Group != 'T')
            aGap(EVexadorException(1052, QStringLiteral("Atskaitingo asmens ") + person +
                                             QStringLiteral(" kortelėje nurodyta ne (trumpalaikio) turto sąskaita \"") +
                                             account));
    }
    aHooks.stopProgress();
}

// The trade accounts into aRun, and a gap for each the chart lacks. The walk ends once both
// are known, so its bar may end short of the chart's count.
std::vector<EVexadorException> tradeAccounts(SaftRun& aRun)
{
    TVexaBtrieve& accounts = aRun.file(dbACCT);
    aRun.Hooks.startProgress(accounts.RecordCount(), QStringLiteral("Pirkėjų ir tiekėjų skolų sąskaitos->"));
    bool debtors = false, creditors = false;
    TKeyBuff key{};
    account_record_type account{};
    int32_t ref = 0;
    for (accounts.SearchRecord(keys::ACCT::Code, key, ref, &account); accounts.IsamOK && !(debtors && creditors);
         accounts.xNextRecord(keys::ACCT::Code, key, ref, &account)) {
        aRun.step();
        // With the chart choice Other an account is known by the SAF-T account it is mapped to,
        // otherwise by its own code.
        const QString saft =
            Code2String(aRun.Chart == SaftChart::Other ? account.SAFTAccount : account.Code).trimmed();
        // A later match replaces an earlier one while the other account is still unknown. If A and
        // B are both classed 2410, C is 4430 and D is 2410 again, in that key order, B is kept as
        // the debtors' account and D is never read.
        if (saft == QLatin1String("2410")) {
            aRun.DebtorsAccount = account.Code;
            debtors = true;
        } else if (saft == QLatin1String("4430")) {
            aRun.CreditorsAccount = account.Code;
            creditors = true;
        }
    }
    aRun.Hooks.stopProgress();
    // Debtors come before creditors, so when both are missing FindSaftTradeAccounts throws the
    // debtors' message.
    std::vector<EVexadorException> gaps;
    if (!debtors)
        gaps.emplace_back(1052, QStringLiteral("Sąskaitų plane nerasta SAF-T Pirkėjų skolų sąskaita"));
    if (!creditors)
        gaps.emplace_back(1052, QStringLiteral("Sąskaitų plane nerasta SAF-T Tiekėjų skolų sąskaita"));
    return gaps;
}

}  // namespace

QStringList SaftMissingItems(SaftRun& aRun, const vx::RunHooks& aHooks)
{
    // A stop is heard at every record the passes read; the passes shared with the run show
    // their progress through the run's hooks, which the run itself sets again later.
    vx::RunHooks checking = aHooks;
    // The lambda holds its own copy of the caller's hooks, so the step it wraps is the caller's
    // and not the one being set here.
    checking.progressStep = [aHooks] {
        aHooks.step();
        aHooks.checkStop();
    };
    const vx::RunHooks before = std::exchange(aRun.Hooks, checking);
    // Runs on every way out, also when a stop is raised in the middle of a pass, so that the run
    // never goes on with the check's hooks. It refers to before, which must be declared ahead of
    // it to outlive it.
    const auto restore = qScopeGuard([&aRun, &before] {
        aRun.Hooks = before;
        aRun.ShownDate = 0;
    });
    checking.showStatus(QStringLiteral("Tikrinami SAF-T rinkmenos duomenys: įmonė"));
    QStringList missing;
    // Gaps is a direct member of the temporary, so the loop keeps the whole OwnCompany alive. That
    // would not hold for a reference returned by a method.
    for (const EVexadorException& e : ownCompany(aRun).Gaps)
        missing << e.message();
    accountablePersonGaps(aRun, checking, [&missing](const EVexadorException& e) { missing << e.message(); });
    checking.showStatus(QStringLiteral("Tikrinami SAF-T rinkmenos duomenys: sąskaitos"));
    const std::vector<EVexadorException> tradeGaps = tradeAccounts(aRun);
    for (const EVexadorException& e : tradeGaps)
        missing << e.message();
    // Tells FindSaftTradeAccounts that both accounts already stand in aRun. With a gap it stays
    // false, and the run walks the chart again and throws.
    aRun.Checked.TradeAccounts = tradeGaps.empty();
    // Besides its messages, this leaves the books' accounts and the unposted transactions in
    // aRun.Checked, where the run's own passes take them instead of reading again. It starts
    // progress bars without ending them, hence the stopProgress after it.
    missing << SaftUnclassifiedAccounts(aRun);
    checking.stopProgress();
    return missing;
}

void WriteSaftHeader(SaftRun& aRun, const SaftHeaderChoice& aChoice, SaftXml& aXml)
{
    // The clock is read once, so the creation time kept in aRun, such as T14:05:09, agrees with
    // AuditFileDateCreated below.
    const QDateTime now = vx::currentDateTime().toLocalTime();
    aRun.CreationTime = now.toString(QStringLiteral("'T'HH:mm:ss"));

    const OwnCompany company = ownCompany(aRun);
    // Thrown before the first element is started, so a company with a gap writes nothing of the
    // Header.
    if (!company.Gaps.empty())
        throw company.Gaps.front();
    const QString& own = company.Own;
    aRun.OwnCompanyCode = own;
    // The card is there: ownCompany records a gap whenever it leaves it unset, and gaps have been
    // thrown above.
    const customer_record_type& card = *company.Card;
    const QString& registration = company.Registration;
    const SaftPersonName& manager = company.Manager;
    const QString& phone = company.Phone;
    const QString& bankAccount = company.BankAccount;
    const QString city = SaftCustomerCity(card);
    const QString postalCode = SaftCustomerPostalCode(card);
    const QString country = SaftCountryCode(card, true);
    // The fiscal year is that of the selection's first day, even when the selection runs on into
    // the next year.
    const auto [fiscalFrom, fiscalTo] = fiscalYearOf(aRun.Selection.From);

    aXml.start(QStringLiteral("Header"));
    aXml.text(QStringLiteral("AuditFileVersion"), QStringLiteral("2.01"));
    aXml.text(QStringLiteral("AuditFileCountry"), QStringLiteral("LT"));
    aXml.text(QStringLiteral("AuditFileDateCreated"), now.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")));
    aXml.text(QStringLiteral("SoftwareCompanyName"), TaxFileSoftwareCompanyName());
    aXml.text(QStringLiteral("SoftwareID"), QStringLiteral("Vexador"));
    aXml.text(QStringLiteral("SoftwareVersion"), softwareVersion());
    aXml.start(QStringLiteral("Company"));
    aXml.text(QStringLiteral("RegistrationNumber"), registration);
    aXml.text(QStringLiteral("Name"), card.Name.text());
    aXml.start(QStringLiteral("Address"));
    aXml.text(QStringLiteral("City"), city);
    aXml.text(QStringLiteral("PostalCode"), postalCode);
    aXml.text(QStringLiteral("Country"), country);
    aXml.text(QStringLiteral("AddressType"), QStringLiteral("BA"));
    aXml.optionalText(QStringLiteral("FullAddress"), vx::ediJoinedAddress(card));
    aXml.close();
    aXml.start(QStringLiteral("Contact"));
    aXml.start(QStringLiteral("ContactPerson"));
    aXml.text(QStringLiteral("FirstName"), manager.First);
    aXml.text(QStringLiteral("LastName"), manager.Last);
    aXml.close();
    aXml.text(QStringLiteral("Telephone"), phone);
    aXml.close();
    if (!bankAccount.isEmpty()) {
        aXml.start(QStringLiteral("BankAccount"));
        aXml.text(QStringLiteral("BankAccountNumber"), bankAccount);
        aXml.close();
    }
    aXml.close();
    aXml.text(QStringLiteral("DefaultCurrencyCode"), QStringLiteral("EUR"));
    aXml.start(QStringLiteral("SelectionCriteria"));
    aXml.text(QStringLiteral("SelectionStartDate"), FormatSaftDate(aRun.Selection.From));
    aXml.text(QStringLiteral("SelectionEndDate"), FormatSaftDate(aRun.Selection.To));
    // The reported dates are widened to whole periods, unlike the selection dates above. With
    // monthly periods, 20240110 to 20240220 gives 20240101 and 20240229.
    aXml.text(QStringLiteral("PeriodStart"), FormatSaftDate(periodEdge(aRun.Reported.From, true)));
    aXml.text(QStringLiteral("PeriodEnd"), FormatSaftDate(periodEdge(aRun.Reported.To, false)));
    aXml.close();
    aXml.text(QStringLiteral("TaxAccountingBasis"), SaftTaxAccountingBasis());
    aXml.text(QStringLiteral("FiscalYearFrom"), FormatSaftDate(fiscalFrom));
    aXml.text(QStringLiteral("FiscalYearTo"), FormatSaftDate(fiscalTo));
    aXml.text(QStringLiteral("Entity"), SaftEntityId(own));
    // Type counts only for a divided file, and it must then be a valid index into kDataTypes, as
    // it is not checked here.
    aXml.text(QStringLiteral("DataType"),
              aChoice.Divided ? QString::fromLatin1(kDataTypes[aChoice.Type]) : QStringLiteral("F"));
    aXml.text(QStringLiteral("NumberOfParts"), aChoice.NumberOfParts);
    aXml.text(QStringLiteral("PartNumber"), aChoice.PartNumber);
    aXml.close();
}

void CheckSaftAccountablePersons(SaftRun& aRun, const vx::RunHooks& aHooks)
{
    // Throwing from the callback ends the walk at the first card with a gap.
    accountablePersonGaps(aRun, aHooks, [](const EVexadorException& e) { throw e; });
}

void FindSaftTradeAccounts(SaftRun& aRun)
{
    // The mark is used up by reading it: a second call without a new check walks the chart again.
    if (std::exchange(aRun.Checked.TradeAccounts, false))
        return;  // the check found both just before
    const std::vector<EVexadorException> gaps = tradeAccounts(aRun);
    if (!gaps.empty())
        throw gaps.front();
}

}  // namespace vx::saft
