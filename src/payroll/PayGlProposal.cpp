#include "payroll/PayGlProposal.h"

#include "data/DcmRound.h"
#include "data/Dedu_Dat.h"
#include "data/GnrlSettings.h"
#include "data/Vexa_Dat.h"
#include "ledger/GlEntry.h"
#include "ledger/LedgerRun.h"
#include "payroll/PayRoll.h"

#include <algorithm>
#include <map>
#include <optional>

namespace vx {

namespace {

const QString kWagesPage = QStringLiteral("Darbo užmokestis");

// The proposal's lines while they are built: a line is found by its account, from a given
// line on; a new line starts without one and takes the first account it is given.
class PayEntryLines {
public:
    std::size_t size() const { return lines_.size(); }

    GlProposalLine& at(const QString& aAccount, std::size_t aFrom = 0)
    {
        for (std::size_t i = aFrom; i < lines_.size(); ++i)
            if (lines_[i].Account == aAccount)
                return lines_[i];
        return append(aAccount);
    }
    GlProposalLine& append(const QString& aAccount)
    {
        lines_.push_back({aAccount.isEmpty() ? FallbackAccount : aAccount, 0, 0});
        return lines_.back();
    }
    // The journal-entry form refuses an account twice, so lines of one account and side become
    // one (a common set-up pays the advances and the net pay from one account); a line of no
    // amount joins either side. Lines on FallbackAccount stay apart: each is a different account
    // the user has yet to name.
    std::vector<GlProposalLine> take()
    {
        auto side = [](const GlProposalLine& l) { return l.Debit != 0 ? 1 : l.Credit != 0 ? -1 : 0; };
        std::vector<GlProposalLine> joined;
        for (GlProposalLine& l : lines_) {
            auto same = std::find_if(joined.begin(), joined.end(), [&](const GlProposalLine& j) {
                return l.Account != FallbackAccount && j.Account == l.Account && side(j) * side(l) >= 0;
            });
            if (same == joined.end()) {
                joined.push_back(std::move(l));
                continue;
            }
            same->Debit += l.Debit;
            same->Credit += l.Credit;
        }
        lines_.clear();
        return joined;
    }

private:
    std::vector<GlProposalLine> lines_;
};

// The credit and debit accounts of the tax and deduction codes, each code read once; empty for
// a code the file does not hold.
class CodeAccounts {
public:
    explicit CodeAccounts(TBtrieve& aFile) : file_(aFile) {}
    QString of(const code_type& aCode) { return read(aCode).Credit; }
    QString debitOf(const code_type& aCode) { return read(aCode).Debit; }

private:
    struct Accounts {
        QString Credit;
        QString Debit;
    };
    const Accounts& read(const code_type& aCode)
    {
        const QByteArray key = aCode.raw();
        auto hit = read_.find(key);
        if (hit == read_.end()) {
            Accounts accounts;
            if (!aCode.isEmpty() && findEqual(file_, keys::WDED::Code, aCode.Chars, sizeof aCode.Chars)) {
                const auto* d = static_cast<const deduction_record_type*>(file_.Data());
                accounts.Credit = d->Account.text().trimmed();
                accounts.Debit = d->DebitAccount.text().trimmed();
            }
            hit = read_.emplace(key, accounts).first;
        }
        return hit->second;
    }

    TBtrieve& file_;
    std::map<QByteArray, Accounts> read_;
};

QString accountText(const code_type& aCode) { return aCode.text().trimmed(); }

// An employer tax is spent on its code's debit account; a code without one leaves the line for
// the user to name in the entry.
GlProposalLine& employerCostLine(PayEntryLines& aOut, CodeAccounts& aAccounts, const code_type& aCode,
                                 GlProposal& aProposal)
{
    const QString debit = aAccounts.debitOf(aCode);
    if (debit.isEmpty())
        noteMissing(aProposal.MissingSettings,
                    QStringLiteral("Darbdavio mokesčio \"%1\" sąnaudų sąskaita (įrašykite ją įraše)")
                        .arg(accountText(aCode)));
    return aOut.append(debit);
}

// The account of a tax or deduction code; an empty one is named with the code it belongs to.
QString codeAccount(CodeAccounts& aAccounts, const code_type& aCode, GlProposal& aProposal)
{
    const QString account = aAccounts.of(aCode);
    if (account.isEmpty())
        noteMissing(aProposal.MissingSettings,
                    QStringLiteral("Žinynai -> Atskaitymai -> \"%1\" -> Sąskaita").arg(accountText(aCode)));
    return account;
}

// A code of "DEFAULT WAGES"; an empty one is named among the proposal's missing settings.
QString wagesSetting(const QByteArray& aWages, int aAt, const QString& aCaption, GlProposal& aProposal)
{
    return notedSetting(settingCode(aWages, aAt), kWagesPage, aCaption, aProposal.MissingSettings);
}

// A payroll entry's header: the payroll journal, the sheet's date, new.
GlProposal payrollEntry(const QByteArray& aWages, std::int32_t aDate, const QString& aDescription)
{
    GlProposal p;
    p.Journal = wagesSetting(aWages, gnrl::WagesJournalAt, QStringLiteral("Žurnalas"), p);
    p.TransDate = aDate;
    p.Status = 'N';
    p.Mode = 'N';
    p.Description = aDescription;
    return p;
}

}  // namespace

GlProposal paySheetGlProposal(const wage_payment_header_record_type& aHeader,
                              const std::vector<wage_payment_line_record_type>& aLines, TBtrieve& aDeductions,
                              const QByteArray& aWages)
{
    GlProposal p = payrollEntry(aWages, aHeader.PeriodDate, QStringLiteral("Priskaičiuotas atlyginimas "));
    CodeAccounts accounts(aDeductions);
    PayEntryLines out;

    for (const wage_payment_line_record_type& l : aLines) {
        std::int64_t gross = 0;
        for (const wage_type& w : l.Wages)
            gross += w.Amount;
        const QString control = accountText(l.ControlAcct);
        if (control.isEmpty())
            noteMissing(p.MissingSettings,
                        QStringLiteral("Žinynai -> Darbuotojai -> \"%1\" -> Debituojama sąnaudų sąskaita")
                            .arg(l.PersonCode.text().trimmed()));
        out.at(control).Debit += gross;
    }

    std::int64_t advances = 0;
    for (const wage_payment_line_record_type& l : aLines)
        advances += l.Advance;
    if (advances != 0) {
        const QString account =
            wagesSetting(aWages, gnrl::WagesAdvanceAccountAt, QStringLiteral("Išmokėto avanso sąskaita"), p);
        out.append(account).Credit += advances;
    }

    // Deductions share lines among themselves only, never with the gross pay or the advance.
    const std::size_t deductionsFrom = out.size();
    for (const wage_payment_line_record_type& l : aLines)
        for (const wage_tax_record_type& t : l.Taxes) {
            const code_type code = t.Code;
            if (code.isEmpty())
                continue;
            out.at(codeAccount(accounts, code, p), deductionsFrom).Credit += t.Amnt;
        }

    std::int64_t net = 0;
    for (const wage_payment_line_record_type& l : aLines)
        net += NetToPay(l);
    const QString salary = wagesSetting(aWages, gnrl::WagesSalaryAccountAt, QStringLiteral("Mokėtino DU sąskaita"), p);
    out.append(salary).Credit += net;

    // Each tax's debit is a line of its own; the lines of one account and side join at the end.
    for (const wage_tax_record_type& t : aHeader.AddTaxes) {
        const code_type code = t.Code;
        const std::int64_t amount = t.Amnt;
        if (code.isEmpty() || amount == 0)
            continue;
        employerCostLine(out, accounts, code, p).Debit += amount;
        out.at(codeAccount(accounts, code, p)).Credit += amount;
    }

    std::int64_t additional = 0;
    code_type last{};
    for (const wage_payment_line_record_type& l : aLines) {
        const wage_add_ptax_record_type t = l.AddPTax;
        if (t.Code.isEmpty())
            continue;
        additional += t.Amnt;
        last = t.Code;
    }
    if (additional != 0) {
        employerCostLine(out, accounts, last, p).Debit += additional;
        out.at(codeAccount(accounts, last, p)).Credit += additional;
    }

    p.Lines = out.take();
    return p;
}

std::int64_t advanceSheetTotal(const std::vector<advance_line_record_type>& aLines)
{
    std::int64_t sum = 0;
    for (const advance_line_record_type& l : aLines)
        sum += roundedToCents(l.Amount);
    return sum;
}

GlProposal advanceGlProposal(const advance_header_record_type& aHeader,
                             const std::vector<advance_line_record_type>& aLines, const QByteArray& aWages)
{
    GlProposal p = payrollEntry(aWages, aHeader.PeriodDate, QStringLiteral("Išmokėtas avansas "));
    const std::int64_t total = advanceSheetTotal(aLines);
    const QString salary = wagesSetting(aWages, gnrl::WagesSalaryAccountAt, QStringLiteral("Mokėtino DU sąskaita"), p);
    const QString advance =
        wagesSetting(aWages, gnrl::WagesAdvanceAccountAt, QStringLiteral("Išmokėto avanso sąskaita"), p);
    // An advance owed on the pay account itself (the pay sheet's entry then takes the advances
    // off the pay owed) went out of a cash desk or bank the settings do not name: the credit
    // is left for the user, where the same account on both sides would be refused.
    const bool oneAccount = !advance.isEmpty() && advance == salary;
    p.Lines = {{salary.isEmpty() ? FallbackAccount : salary, total, 0},
               {advance.isEmpty() || oneAccount ? FallbackAccount : advance, 0, total}};
    return p;
}

}  // namespace vx
