/*
 * Fills a template workbook with the fixed assets a selection takes and returns how many were
 * written. A run first reads the cards in the key order of the grouping and copies the taken ones
 * into groups, then writes the template's sections group by group. SectionTemplate gets two
 * callbacks, one that finds the placeholder in a cell's text and one that supplies its value from
 * the current card, its stored lines and the running counters. A card must therefore be made
 * current before its section is written. The place in the name table is the placeholder's number,
 * which ties the table, the enum and the two-digit codes together.
 */
#include "assets/FassFormReport.h"

#include "assets/FAssStoredRows.h"
#include "data/Acct_Dat.h"
#include "data/AmountWords.h"
#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/DcmRound.h"
#include "data/FixedPoint.h"
#include "data/Gnrl_Dat.h"
#include "data/GnrlLayout.h"
#include "data/Money.h"
#include "data/SysUtils.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerRun.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "shell/Run.h"
#include "shell/SectionTemplate.h"
#include "stock/Prod_PrtTemplate.h"

#include <QRegularExpression>
#include <limits>
#include <vector>

namespace vx::fa {

// The order matters twice: the place, counted from 1, is the number in Placeholder below, and
// formPlaceholderOf keeps the last name that matches. A name that begins with another one must
// therefore stand after it, as DATE_STRING does after DATE and MANAGER.NAME after MANAGER.
const std::array<const char*, kFormPlaceholders> kFormPlaceholderNames = {
    "DATE",
    "DATE_STRING",
    "DATE_YEAR_AND_MONTH",
    "COMPANY.NAME",
    "COMPANY.REGISTER",
    "COMPANY.ADDRESS1",
    "COMPANY.ADDRESS2",
    "COMPANY.ADDRESS3",
    "MANAGER",
    "ACCOUNTANT",
    "PERSON_NAME",
    "LINE.#",
    "LINE.NAME",
    "LINE.CODE",
    "LINE.PURCHASE.DATE",
    "LINE.START.DATE",
    "LINE.END.DATE",
    "LINE.START.VALUE",
    "LINE.RE.VALUE",
    "LINE.VALUE",
    "%",
    "LINE.END.VALUE",
    "LINE.CTRL_ACCT.NAME",
    "LINE.DEPR",
    "LINE.CURR.VALUE",
    "LINE.MEASURE",
    "LINE.QUANTITY",
    "PAGE.#",
    "PAGE.LAST.#",
    "PAGE.LAST.WORDS",
    "PAGE.QUANTITY",
    "PAGE.QUANTITY.WORDS",
    "TOTAL.LAST.#",
    "TOTAL.LAST.WORDS",
    "TOTAL.MONEY",
    "TOTAL.WORDS",
    "CONTROL_ACCOUNT",
    "LINE.PURCHASE.SOURCE",
    "LINE.CTRL_ACCT.CODE",
    "LINE.CR_ACCT",
    "LINE.DB_ACCT",
    "LINE.END.LONGDATE",
    "LONG_PURCHASE_DATE_STRING",
    "LONG_START_DATE_STRING",
    "LONG_END_DATE_STRING",
    "PURCHASE.DOC",
    "MANAGER.POSITION",
    "MANAGER.NAME",
    "BOARD.DATE_STRING",
    "BOARD.ORDER",
    "BOARD.POSITION1",
    "BOARD.NAME1",
    "BOARD.POSITION2",
    "BOARD.NAME2",
    "BOARD.POSITION3",
    "BOARD.NAME3",
    "BOARD.POSITION&NAME1",
    "BOARD.POSITION&NAME2",
    "BOARD.POSITION&NAME3",
    "YEARS",
};

namespace {

// Numbered from 1 in step with kFormPlaceholderNames, so phDateString is 2 and phPurchaseDoc 46.
// An entry added or moved in one list must be added or moved in the other, or cells show another
// placeholder's value. Numbers 47 to 60 have no constant and fall to the default of value().
enum Placeholder {
    phDate = 1, phDateString, phYearAndMonth, phCompanyName, phCompanyRegister, phAddress1, phAddress2, phAddress3,
    phManager, phAccountant, phPersonName, phLineNo, phLineName, phLineCode, phPurchaseDate, phStartDate, phEndDate,
    phStartValue, phReValue, phValue, phPercent, phEndValue, phAcctName, phDepr, phCurrValue, phMeasure, phQuantity,
    phPageNo, phPageLastNo, phPageLastWords, phPageQuantity, phPageQuantityWords, phTotalLastNo, phTotalLastWords,
    phTotalMoney, phTotalWords, phControlAccount, phPurchaseSource, phAcctCode, phCrAcct, phDbAcct, phEndLongDate,
    phLongPurchaseDate, phLongStartDate, phLongEndDate, phPurchaseDoc
};

// Month names in the genitive, January at index 0, as they stand before "mėn.".
const char* const kMonthsGenitive[12] = {"sausio",    "vasario",   "kovo",    "balandžio", "gegužės", "birželio",
                                         "liepos",    "rugpjūčio", "rugsėjo", "spalio",    "lapkričio", "gruodžio"};

// A count in words with no cent noun, whatever currency is shown.
QString countWords(const QString& aUnitNoun, double aCount)
{
    // The scope object has to live until the words are made. The count goes in as an amount of
    // whole units, so 7 is passed as 700 cents.
    MoneyDisplayRateScope plain(0);
    return Amount2WordsLt(aUnitNoun, QString(), CentsFloat2Money(aCount * 100)).trimmed();
}

QString upperFirst(QString aWords)
{
    aWords = aWords.trimmed();
    if (!aWords.isEmpty())
        aWords.replace(0, 1, LtUpperCase(aWords.left(1)));
    return aWords;
}

// One run over one workbook. card_ and lines_ are the asset that value() describes, and the
// counters grow while sections are written, so what a cell shows depends on when its section is
// written. The object serves a single run: count_ and residual_ are not set back.
class AssetTemplate {
public:
    AssetTemplate(TemplateWorkbook& aBook, const FormRequest& aRequest, FormFiles aFiles, const RunHooks& aHooks)
        : req_(aRequest), files_(aFiles), hooks_(aHooks), filter_(aRequest),
          sections_(aBook, [](const QString& aText) { return tagsOf(aText); }, aHooks, true),
          company_(stockTemplateCompany(&aFiles.Customers))
    {
        // The payment orders' own card first; a company that keeps none there still has its
        // own card on its purchases or invoices, which the list's company block reads.
        code_type own{};
        // The company's own customer code is cut out of the general settings. Only the register
        // number is replaced by that card's; when the code is empty or not found, the number from
        // stockTemplateCompany stays.
        own.setRaw(DefaultMP.mid(gnrl::MpCompanyAt, int(sizeof own.Chars)));
        if (!own.isEmpty() && findEqual(files_.Customers, keys::CUST::Code, &own, sizeof own))
            company_.Register = rec<customer_record_type>(files_.Customers)._Register.text();
    }

    int run()
    {
        // All cards are read and copied before the first section is written, so the groups no
        // longer depend on where the card file stands.
        const std::vector<std::vector<fixed_assets_header_record_type>> groups = read();
        write(SectionTemplate::Title);
        for (const auto& group : groups) {
            // The header shows the group's first asset, while count_ still holds the number of the
            // last asset written before it.
            current(group.front());
            write(SectionTemplate::Header);
            for (const fixed_assets_header_record_type& c : group) {
                ++count_;
                pageQuantity_ += c.Units;
                // The counters and the current card are set before the write, so the line already
                // shows its own number and a page quantity that includes it.
                current(c);
                write(SectionTemplate::Lines);
                // Room is kept for the END_PAGE rows and two more. With a page length of 40 and an
                // END_PAGE of 3 rows the page is closed once it holds 36 rows, since 3 + 36 + 2 is
                // above 40.
                if (sections_.pageLength() <
                    sections_.rowCount(SectionTemplate::EndPage) + sections_.pageRows() + 2) {
                    write(SectionTemplate::EndPage);
                    sections_.breakPage();
                    write(SectionTemplate::NewPage);
                    // Set back only after both sections, so a page quantity in END_PAGE or
                    // NEW_PAGE is that of the page just closed.
                    pageQuantity_ = 0;
                }
            }
            current(group.back());
            write(SectionTemplate::Footer);
            // Each group is a single asset here, so the page ends after it. A page that has no
            // rows yet is not broken again.
            if (req_.Sort == FormSort::One && sections_.pageRows() > 0) {
                sections_.breakPage();
                pageQuantity_ = 0;
            }
        }
        write(SectionTemplate::Conclusion);
        if (count_ == 0)
            return 0;
        // Reached only when at least one asset was written; an empty run returns 0 before it.
        sections_.finish();
        return count_;
    }

private:
    // A cell carries one placeholder at most; a text with none gives an empty list.
    static std::vector<int> tagsOf(const QString& aText)
    {
        const int n = formPlaceholderOf(aText);
        return n == 0 ? std::vector<int>{} : std::vector<int>{n};
    }

    // The key must keep the members of a group next to each other, because read() compares a card
    // only with the one taken before it. "Po vieną" has no order of its own and shares the account
    // key.
    TKeyNumber readingKey() const
    {
        switch (req_.Sort) {
        case FormSort::Code: return keys::FAHD::Code;
        case FormSort::Person: return keys::FAHD::PersonCodeCode;
        case FormSort::One:
        case FormSort::Account: break;
        }
        return keys::FAHD::ControlAccountCode;
    }
    // What ends a group in reading order: nothing for "Kodą", the asset itself for "Po vieną".
    QByteArray groupOf(const fixed_assets_header_record_type& c, int aIndex) const
    {
        switch (req_.Sort) {
        // The index is different for each taken card, so no two cards share a group.
        case FormSort::One: return QByteArray::number(aIndex);
        case FormSort::Code: return {};
        case FormSort::Account: return Code2SortString(c.ControlAccount);
        case FormSort::Person: return SortString(c.PersonCode.raw());
        }
        return {};
    }

    std::vector<std::vector<fixed_assets_header_record_type>> read()
    {
        std::vector<std::vector<fixed_assets_header_record_type>> groups;
        QByteArray group;
        int index = 0;
        hooks_.startProgress(files_.Cards.RecordCount(), QStringLiteral("minutėlę..."));
        for (bool more = firstByKey(files_.Cards, readingKey()); more; more = files_.Cards.NextRecord()) {
            hooks_.checkStop();
            hooks_.step();
            const fixed_assets_header_record_type c = rec<fixed_assets_header_record_type>(files_.Cards);
            hooks_.showStatus(c.ItemName.text());
            // These checks need the card alone; the stored lines are read below only for cards
            // that pass them.
            if (!filter_.inRanges(c) || !filter_.inDates(c) || filter_.endedInUse(c))
                continue;
            if (!filter_.modeTaken(c, StoredAssetLines(files_.Lines, c.Code)))
                continue;
            const QByteArray g = groupOf(c, index++);
            // The empty() test opens the first group. Comparing alone would miss it under "Kodą",
            // where the group value is empty just as the initial one is.
            if (groups.empty() || g != group)
                groups.emplace_back();
            group = g;
            groups.back().push_back(c);
        }
        hooks_.stopProgress();
        hooks_.showStatus(QString());
        return groups;
    }

    // Makes an asset the one value() speaks of. The card and its lines change together, or
    // depreciation would be taken from another asset's lines.
    void current(const fixed_assets_header_record_type& c)
    {
        card_ = c;
        lines_ = StoredAssetLines(files_.Lines, c.Code);
    }
    void write(SectionTemplate::Section aSection)
    {
        sections_.write(aSection, [this](int aTag) { return value(aTag); });
    }

    QString accountName() const
    {
        if (findEqual(files_.Accounts, keys::ACCT::Code, card_.ControlAccount.Chars, sizeof card_.ControlAccount.Chars))
            return rec<account_record_type>(files_.Accounts).Name.text();
        // An account that is not in the chart is shown by its code.
        return card_.ControlAccount.text();
    }

    SectionTemplate::Value value(int aTag)
    {
        const int32_t d = req_.Date;
        switch (aTag) {
        case phDate: return IntDate2Str4(d);
        case phDateString: return IntDate2LongStr4(d);
        case phYearAndMonth:
            // The date is a number of the form yyyymmdd: 20240315 gives year 2024 and month 3,
            // shown as "2024 m. kovo mėn.". The clamp keeps the index inside the table for a date
            // without a month, such as 0.
            return QString::number(d / 10000) + QStringLiteral(" m. ") +
                   QString::fromUtf8(kMonthsGenitive[std::clamp(d / 100 % 100, 1, 12) - 1]) + QStringLiteral(" mėn.");
        case phCompanyName: return company_.Name;
        case phCompanyRegister: return company_.Register;
        case phAddress1:
        case phAddress2:
        // Counts on the three address constants being consecutive: they give index 0, 1 and 2.
        case phAddress3: return company_.Address[std::size_t(aTag - phAddress1)];
        case phManager: return company_.Manager;
        case phAccountant: return company_.Accountant;
        case phPersonName: return card_.PersonName.text();
        // The line's number and the last number of the page or report are the same counter, read
        // at different moments: in a closing section it is the number of the last asset written.
        case phLineNo:
        case phPageLastNo:
        case phTotalLastNo: return QString::number(count_);
        case phLineName: return card_.ItemName.text();
        case phLineCode: return card_.Code.text();
        case phPurchaseDate: return IntDate2Str4(card_.PrchDate);
        case phStartDate: return IntDate2Str4(card_.StartDate);
        case phEndDate: return IntDate2Str4(card_.EndDate);
        case phStartValue: return moneyNumber(card_.StartValue);
        case phReValue: return moneyNumber(card_.Revaluation);
        case phValue: return moneyNumber(baseValue(card_));
        case phPercent: return usefulLifePercent(card_.StartDate, card_.EndDate);
        case phEndValue: return moneyNumber(card_.EndValue);
        case phAcctName:
        case phControlAccount: return accountName();
        case phDepr: return moneyNumber(filter_.depreciationUpTo(lines_));
        // Besides giving the cell its value this adds it to residual_, which TOTAL.MONEY and
        // TOTAL.WORDS show. The total thus grows as these cells are written and holds what was
        // written before it. The sum is kept unrounded and rounded only when shown.
        case phCurrValue: {
            const int64_t left = baseValue(card_) - filter_.depreciationUpTo(lines_);
            residual_ += left;
            return moneyNumber(left);
        }
        case phMeasure: return card_.Measure.text();
        case phQuantity: return Float2Str6(card_.Units);
        case phPageNo: return QString::number(sections_.page());
        case phPageLastWords:
        case phTotalLastWords: return countWords(QString(), count_);
        case phPageQuantity: return Float2Str6(pageQuantity_);
        case phPageQuantityWords: return countWords(QStringLiteral(","), pageQuantity_);
        case phTotalMoney: return moneyNumber(residual_);
        case phTotalWords: {
            MoneyDisplayRateScope plain(0);
            return upperFirst(Amount2WordsLt(company_.UnitWord, company_.CentWord, roundedToCents(residual_)));
        }
        case phPurchaseSource: return card_.PrchSource.text();
        case phAcctCode: return card_.ControlAccount.text();
        case phCrAcct: return card_.CRAccount.text();
        case phDbAcct: return card_.DBAccount.text();
        case phEndLongDate: return IntDate2Str4(card_.EndDate);
        case phLongPurchaseDate: return IntDate2LongStr4(card_.PrchDate);
        case phLongStartDate: return IntDate2LongStr4(card_.StartDate);
        case phLongEndDate: return IntDate2LongStr4(card_.EndDate);
        case phPurchaseDoc: return card_.PrchDoc.text();
        default: return QString();  // the acceptance act's own
        }
    }

    // The request and the hooks are held by reference and must outlive the run.
    const FormRequest& req_;
    FormFiles files_;
    const RunHooks& hooks_;
    const AssetFilter filter_;
    SectionTemplate sections_;
    StockTemplateCompany company_;
    fixed_assets_header_record_type card_{};
    std::vector<fixed_assets_line_record_type> lines_;
    int count_ = 0;
    // Units written since the last page break.
    double pageQuantity_ = 0;
    int64_t residual_ = 0;
};

}  // namespace

int formPlaceholderOf(const QString& aText)
{
    int found = 0;
    // The search does not stop at the first hit. "@DATE_STRING" holds both "@DATE" (1) and
    // "@DATE_STRING" (2), and the later one is the right answer.
    for (int n = 1; n <= kFormPlaceholders; ++n)
        if (aText.contains(QLatin1Char('@') + QString::fromUtf8(kFormPlaceholderNames[std::size_t(n - 1)])))
            found = n;
    if (found != 0)
        return found;
    // Tried only when no name matched. "@07" gives 7; a number outside 1 to 60, such as "@00" or
    // "@99", is passed over and the next code in the text is tried.
    static const QRegularExpression code(QStringLiteral("@(\\d\\d)"));
    for (auto it = code.globalMatch(aText); it.hasNext();) {
        const int n = it.next().captured(1).toInt();
        if (n >= 1 && n <= kFormPlaceholders)
            return n;
    }
    return 0;
}

double moneyNumber(int64_t aAmount) { return Money2Float(roundedToCents(aAmount)); }

QString usefulLifePercent(int32_t aStartDate, int32_t aEndDate)
{
    // Only the years count: 20231231 to 20240101 is one year, 20200615 to 20240110 is four and
    // gives a quarter. An end in the same year, before the start or left at 0 falls under 1 and
    // gives "100", which also keeps the division from meeting zero.
    const int years = aEndDate / 10000 - aStartDate / 10000;
    return years < 1 ? QStringLiteral("100") : Percent2Str(1.0 / years);
}

FormRequest cardRequest(const fixed_assets_header_record_type& aCard, int32_t aDate)
{
    FormRequest r;
    // Each range begins and ends at the card's own value, so the card lies inside all three.
    r.FrCode = r.ToCode = aCard.Code.text();
    r.FrAcct = r.ToAcct = aCard.ControlAccount.text();
    r.FrPerson = r.ToPerson = aCard.PersonCode.text();
    r.FrDate = 0;
    // With aDate 20240101 and a purchase on 20240315 the report is made at 20240315.
    r.Date = std::max(aDate, aCard.PrchDate);
    r.Used = r.Marked = r.NotUsed = r.Finished = true;
    // Sorting by code puts all cards in one group, so the single card gets one header and one
    // footer.
    r.Sort = FormSort::Code;
    return r;
}

int fillAssetTemplate(TemplateWorkbook& aBook, const FormRequest& aRequest, FormFiles aFiles, const RunHooks& aHooks)
{
    return AssetTemplate(aBook, aRequest, aFiles, aHooks).run();
}

}  // namespace vx::fa
