#include "debts/OnAccPrint.h"

#include "data/AmountWords.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/Globals.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/SysUtils.h"
#include "data/Vexa_Dat.h"
#include "debts/OnAccLines.h"
#include "platform/workbook/TemplateWorkbook.h"

#include <QDate>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>

namespace vx {

namespace {

constexpr int kPlaceholders = 44;
constexpr std::array<int, 8> kLinePlaceholders{8, 9, 10, 11, 12, 13, 43, 44};
constexpr int kLineNo = 8, kLineDb = 9, kLineCr = 10, kLineAmount = 11, kLineDate = 12, kLineDocument = 13,
              kLineNotes = 43, kLineDocAndNotes = 44;
const QString kIncomeHeading = QStringLiteral("Įplaukų dokumentų sąrašas:");
constexpr int kIncomeBlockRows = 6;

const std::array<const char*, kPlaceholders> kNames{
    "CURRENT.LONG_DATE_STRING",
    "CURRENT.LONG_DATE",
    "FROM.LONG_DATE_STRING",
    "FROM.LONG_DATE",
    "TO.LONG_DATE_STRING",
    "TO.LONG_DATE",
    "BEGINNING_BALANCE",
    "LINE.#",
    "LINE.DB",
    "LINE.CR",
    "LINE.AMOUNT",
    "LINE.DATE",
    "LINE.DOCUMENT",
    "PERIOD.DB",
    "PERIOD.CR",
    "ENDING_BALANCE",
    "PERSON",
    "ACCOUNTANT",
    "PERIOD.DEBIT.WORDS1",
    "PERIOD.DEBIT.WORDS2",
    "PERIOD.DEBIT.WORDS3",
    "PERIOD.CREDIT.WORDS1",
    "PERIOD.CREDIT.WORDS2",
    "PERIOD.CREDIT.WORDS3",
    "MANAGER",
    "COMPANY.NAME",
    "COMPANY.REGISTER",
    "COMPANY.ADDRESS",
    "PERIOD.WHOLE_CR",
    "PERIOD.REST_CR",
    "CURRENT.LONG_DATE_YEAR",
    "CURRENT.LONG_DATE_MONTH_STRING",
    "CURRENT.LONG_DATE_DAY",
    "DEPARTMENT",
    "POST",
    "SPRECIALITY",
    "CTRL_ACCOUNT",
    "PERIOD.WHOLE_DB",
    "PERIOD.REST_DB",
    "TO.LONG_DATE_YEAR",
    "TO.LONG_DATE_MONTH_STRING",
    "TO.LONG_DATE_DAY",
    "LINE.NOTES",
    "LINE.DOC_AND_NOTES",
};

bool isLinePlaceholder(int n) { return std::find(kLinePlaceholders.begin(), kLinePlaceholders.end(), n) != kLinePlaceholders.end(); }
bool isWordsPlaceholder(int n) { return n >= 19 && n <= 24; }

// The amount's whole and cents parts as the system writes it with two decimals.
std::pair<QString, QString> wholeAndCents(int64_t aAmount)
{
    double cents = double(aAmount) / 100;
    if (MoneyDisplayRate != 0)
        cents /= MoneyDisplayRate;
    const QString text = QString::number(std::round(cents) / 100, 'f', 2);
    const qsizetype at = std::max(text.lastIndexOf(u','), text.lastIndexOf(u'.'));
    if (at < 0)
        return {text, QString()};
    return {text.left(at), text.mid(at + 1)};
}

QString inWords(const AdvanceReportValues& v, int64_t aAmount)
{
    QString text = Amount2WordsLt(v.UnitWord, v.CentWord, aAmount).trimmed();
    if (!text.isEmpty())
        text = LtUpperCase(text.left(1)) + text.mid(1);
    return text;
}

// The sums the single placeholders show.
struct Sums {
    int64_t Beginning = 0, Ending = 0, PaidOut = 0, Returned = 0;
    bool AnyPaidOut = false;
};

Sums sumsOf(const AdvanceReportValues& v)
{
    Sums s;
    for (const on_account_line_record_type& l : v.Lines) {
        const int64_t a = onAccRounded(l.Amount);
        if (l.Date < v.From)
            s.Beginning += a;
        if (l.Date <= v.To)
            s.Ending += a;
        if (l.Date < v.From || l.Date > v.To)
            continue;
        if (a > 0) {
            s.PaidOut += a;
            s.AnyPaidOut = true;
        } else if (a < 0) {
            s.Returned -= a;
        }
    }
    return s;
}

// A cell's new content.
struct Value {
    enum Kind { Text, Number, Date } kind = Text;
    QString text;
    double number = 0;
    QDate date;
};

class Filler {
public:
    Filler(TemplateWorkbook& aBook, const AdvanceReportValues& aValues, const AdvanceProgress& aProgress)
        : book_(aBook), v_(aValues), progress_(aProgress), sums_(sumsOf(aValues))
    {
    }

    void run()
    {
        book_.selectSheet(1);
        readTable();
        namesToNumbers();
        singleValues();
        for (int pass = 0; pass < 2; ++pass)
            lineBlock();
        if (!sums_.AnyPaidOut)
            dropIncomeBlocks();
    }

private:
    void readTable()
    {
        R_ = book_.rowCount();
        C_ = book_.columnCount();
        if (R_ <= 0 || C_ <= 0)
            throw EVexadorException(11, book_.fileName());
        table_.assign(std::size_t(R_), std::vector<QString>(std::size_t(C_)));
        stage();
        for (int r = 1; r <= R_; ++r)
            for (int c = 1; c <= C_; ++c) {
                table_[r - 1][c - 1] = book_.cellText(r, c);
                step(r, c);
            }
    }
    const QString& at(int r, int c) const { return table_[std::size_t(r - 1)][std::size_t(c - 1)]; }
    void stage()
    {
        if (progress_.stage)
            progress_.stage(R_ * C_);
    }
    void step(int r, int c)
    {
        if (progress_.step)
            progress_.step((r - 1) * C_ + c);
    }

    void namesToNumbers()
    {
        stage();
        for (int r = 1; r <= R_; ++r)
            for (int c = 1; c <= C_; ++c) {
                const QString& text = at(r, c);
                if (text.startsWith(u'@'))
                    for (int n = 1; n <= kPlaceholders; ++n)
                        if (text.mid(1) == QLatin1String(kNames[std::size_t(n - 1)])) {
                            book_.writeText(r, c, TemplateFieldName(n));
                            table_[std::size_t(r - 1)][std::size_t(c - 1)] = TemplateFieldName(n);
                            break;
                        }
                step(r, c);
            }
    }

    void singleValues()
    {
        stage();
        for (int r = 1; r <= R_; ++r)
            for (int c = 1; c <= C_; ++c) {
                const QString& text = at(r, c);
                step(r, c);
                if (!text.contains(u'@'))
                    continue;
                int found = 0;
                for (int n = 1; n <= kPlaceholders; ++n)
                    if (text.contains(TemplateFieldName(n)))
                        found = n;
                if (found == 0 || isLinePlaceholder(found))
                    continue;  // a line placeholder waits for its block
                book_.writeText(r, c, single(found));
                if (isWordsPlaceholder(found))
                    book_.setCellStyle(r, c, styleWith(book_.cellStyle(r, c), &CellStyle::wrapText, true));
            }
    }

    QString single(int n) const
    {
        const QString today = IntDate2Str4(v_.Today), to = IntDate2Str4(v_.To);
        switch (n) {
        case 1: return IntDate2LongStr4(v_.Today);
        case 2: return today;
        case 3: return IntDate2LongStr4(v_.From);
        case 4: return IntDate2Str4(v_.From);
        case 5: return IntDate2LongStr4(v_.To);
        case 6: return to;
        case 7: return Money2Str(12, sums_.Beginning).trimmed();
        case 14: return Money2Text(sums_.PaidOut);
        case 15: return Money2Text(sums_.Returned);
        case 16: return Money2Str(12, sums_.Ending).trimmed();
        case 17: return v_.Person;
        case 18: return v_.Accountant;
        case 19:
        case 20:
        case 21: return inWords(v_, sums_.PaidOut);
        case 22:
        case 23:
        case 24: return inWords(v_, sums_.Returned);
        case 25: return v_.Manager;
        case 26: return v_.CompanyName;
        case 27: return v_.CompanyRegister;
        case 28: return v_.CompanyAddress;
        case 29: return wholeAndCents(sums_.Returned).first;
        case 30: return wholeAndCents(sums_.Returned).second;
        case 31: return u'\'' + today.left(4);
        case 32: return GenitiveMonthName(IntDate2DateRaw(v_.Today).month());
        case 33: return today.mid(8, 2);
        case 34: return v_.Department;
        case 35: return v_.Post;
        case 36: return v_.Speciality;
        case 37: return v_.CtrlAcct;
        case 38: return wholeAndCents(sums_.PaidOut).first;
        case 39: return wholeAndCents(sums_.PaidOut).second;
        case 40: return u'\'' + to.left(4);
        case 41: return GenitiveMonthName(IntDate2DateRaw(v_.To).month());
        case 42: return to.mid(8, 2);
        default: return {};
        }
    }

    // The first row from the top that holds a line placeholder; 0 when none does.
    int blockRow() const
    {
        for (int r = 1; r <= R_; ++r)
            for (int c = 1; c <= C_; ++c)
                for (int n : kLinePlaceholders)
                    if (at(r, c).contains(TemplateFieldName(n)))
                        return r;
        return 0;
    }
    bool rowHolds(int r, int n) const
    {
        for (int c = 1; c <= C_; ++c)
            if (at(r, c).contains(TemplateFieldName(n)))
                return true;
        return false;
    }

    void lineBlock()
    {
        readTable();  // as the values and the blocks before left it
        const int row = blockRow();
        if (row == 0)
            return;
        const bool paidOut = rowHolds(row, kLineDb), returned = rowHolds(row, kLineCr);
        std::vector<const on_account_line_record_type*> taken;
        for (const on_account_line_record_type& l : v_.Lines) {
            if (l.Date < v_.From || l.Date > v_.To)
                continue;
            if ((paidOut && returned) || (paidOut && l.Amount > 0) || (returned && l.Amount < 0))
                taken.push_back(&l);
        }
        if (taken.size() > 1)
            book_.copyRows(row, row, int(taken.size()) - 1);
        readTable();
        // A block without lines shows none: its placeholders go, the rows below stay.
        if (taken.empty()) {
            for (int c = 1; c <= C_; ++c)
                if (at(row, c).contains(u'@'))
                    book_.writeText(row, c, QString());
            return;
        }
        stage();
        for (std::size_t k = 0; k < taken.size(); ++k)
            fillLine(row + int(k), *taken[k], int(k), paidOut);
    }

    void fillLine(int r, const on_account_line_record_type& l, int k, bool aPaidOutBlock)
    {
        const int64_t amount = l.Amount;
        // Rows of a returned block name only what was returned.
        const bool blank = amount >= 0 && !aPaidOutBlock;
        QString document;
        if (!blank) {
            DocRef2String(l.Doc, 20, document);
            if (l.Doc.Db == dbCASH && amount < 0 && document.startsWith(QStringLiteral("KIO ")))
                document.replace(0, 4, QStringLiteral("KPO "));
        }
        const QString notes = l.Notes.text();
        for (int c = 1; c <= C_; ++c) {
            const QString& text = at(r, c);
            step(r, c);
            if (!text.contains(u'@'))
                continue;
            Value value;
            for (int n : kLinePlaceholders) {
                if (!text.contains(TemplateFieldName(n)))
                    continue;
                value = Value{};
                switch (n) {
                case kLineNo: value.text = blank ? QString() : QString::number(k + 1); break;
                case kLineDb: value.text = amount > 0 ? Money2Text(amount) : QString(); break;
                case kLineCr:
                    if (amount <= 0)
                        value = Value{Value::Number, {}, -Money2Float(amount), {}};
                    break;
                case kLineAmount: value.text = Money2Text(amount); break;
                case kLineDate:
                    if (!blank)
                        value = Value{Value::Date, {}, 0, IntDate2DateRaw(l.Date)};
                    break;
                case kLineDocument: value.text = document; break;
                case kLineNotes: value.text = notes; break;
                case kLineDocAndNotes:
                    value.text = document.isEmpty() ? notes : (document + u' ' + notes).trimmed();
                    break;
                default: break;
                }
            }
            switch (value.kind) {
            case Value::Number:
                book_.writeNumber(r, c, value.number);
                book_.setCellStyle(r, c, styleWith(book_.cellStyle(r, c), &CellStyle::numberFormat, QStringLiteral("0.00")));
                break;
            case Value::Date:
                book_.writeDate(r, c, value.date);
                book_.setCellStyle(r, c,
                                   styleWith(book_.cellStyle(r, c), &CellStyle::numberFormat, QStringLiteral("yyyy/mm/dd")));
                break;
            case Value::Text: book_.writeText(r, c, value.text); break;
            }
        }
    }

    void dropIncomeBlocks()
    {
        std::vector<int> rows;
        for (int r = 1; r <= R_; ++r)
            for (int c = 1; c <= C_; ++c)
                if (at(r, c).contains(kIncomeHeading)) {
                    rows.push_back(r);
                    break;
                }
        // From the bottom, so that each heading's rows are still where the table found them.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            book_.deleteRows(*it, *it + kIncomeBlockRows - 1);
    }

    // A style like aBase with one field changed; one new style per base and change.
    template <class T>
    int styleWith(int aBase, T CellStyle::*aField, const T& aValue)
    {
        CellStyle changed = book_.style(aBase);
        if (changed.*aField == aValue)
            return aBase;
        changed.*aField = aValue;
        const QString key = QString::number(aBase) + u'|' + changed.numberFormat + u'|' + QString::number(changed.wrapText);
        auto [it, made] = styles_.try_emplace(key, 0);
        if (made)
            it->second = book_.addStyle(aBase, changed);
        return it->second;
    }

    TemplateWorkbook& book_;
    const AdvanceReportValues& v_;
    const AdvanceProgress& progress_;
    const Sums sums_;
    int R_ = 0, C_ = 0;
    std::vector<std::vector<QString>> table_;
    std::map<QString, int> styles_;
};

}  // namespace

QString advancePlaceholderName(int n)
{
    return n >= 1 && n <= kPlaceholders ? QLatin1String(kNames[std::size_t(n - 1)]) : QString();
}

void fillAdvanceReport(TemplateWorkbook& aBook, const AdvanceReportValues& aValues, const AdvanceProgress& aProgress)
{
    Filler(aBook, aValues, aProgress).run();
}

}  // namespace vx
