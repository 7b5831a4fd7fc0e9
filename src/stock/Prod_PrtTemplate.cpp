/*
 * Fills the sections of a template workbook with the values of a running stock list. The caller
 * sets the group, starts the output and passes holdings through lines; value turns a tag number
 * into a company, card or summed figure at the moment a section is written. Sums grow as a side
 * effect of evaluating AMOUNT, so the order of lines, footer, restartGroup and conclusion decides
 * what the totals show. What was written reaches the output sheet in finish.
 */
#include "stock/Prod_PrtTemplate.h"

#include "data/AmountWords.h"
#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/FixedPoint.h"
#include "data/Globals.h"
#include "data/GnrlSettings.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/SysUtils.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerRun.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "platform/workbook/Workbook.h"
#include "shell/Run.h"
#include "stock/Prod_PrtTags.h"

#include <cmath>

namespace vx {

namespace {

constexpr uint8_t kStandItem = 5, kSectionItem = 6;

QString settingText(const QByteArray& aRecord, int aAt, int aLength)
{
    return Kbl2String(countedTextAt(aRecord, aAt, aLength)).trimmed();
}

// An empty number stays empty: the picture alone is no phone.
QString phoneText(int aAt)
{
    const QString chars = phoneChars(CompanyInfo.mid(aAt, gnrl::CompanyPhoneSize));
    return chars.trimmed().isEmpty() ? QString() : phoneThroughPicture(chars, phonePicture()).trimmed();
}

bool registerOf(TVexaBtrieve& aCustomers, const QByteArray& aSettings, QString& aRegister)
{
    // aSettings is "DEFAULT PURCHASE" or "DEFAULT INVOICE": both keep the own company there.
    static_assert(gnrl::PurchaseCompanyAt == gnrl::InvoiceCompanyAt);
    code_type own{};
    own.setRaw(aSettings.mid(gnrl::PurchaseCompanyAt, int(sizeof own.Chars)));
    // An unset code, or one without a customer card, gives false and leaves aRegister as it was,
    // so the caller can try the other settings record.
    if (own.isEmpty() || !findEqual(aCustomers, keys::CUST::Code, &own, sizeof own))
        return false;
    aRegister = rec<customer_record_type>(aCustomers)._Register.text();
    return true;
}

QString upperFirst(QString aWords)
{
    aWords = aWords.trimmed();
    if (!aWords.isEmpty())
        aWords.replace(0, 1, LtUpperCase(aWords.left(1)));
    return aWords;
}

// A count or a quantity in words: a whole amount with no cent noun, whatever currency is shown.
QString countWords(const QString& aUnitNoun, double aCount)
{
    MoneyDisplayRateScope plain(0);
    // The amount is passed in cents, hence the factor: a count of 12 becomes 1200 cents and reads
    // as twelve whole units.
    return upperFirst(Amount2WordsLt(aUnitNoun, QString(), CentsFloat2Money(aCount * 100)));
}

}  // namespace

StockTemplateCompany stockTemplateCompany(TVexaBtrieve* aCustomers)
{
    StockTemplateCompany c;
    c.Name = settingText(CompanyInfo, gnrl::CompanyNameAt, gnrl::CompanyNameMax);
    for (int i = 0; i < 3; ++i)
        c.Address[size_t(i)] = settingText(CompanyInfo, gnrl::nthAt(gnrl::CompanyAddressAt, gnrl::CompanyAddressLineSize, i), gnrl::CompanyAddressLineMax);
    c.Phone = phoneText(gnrl::CompanyPhoneAt);
    c.Fax = phoneText(gnrl::CompanyFaxAt);
    // The purchase settings come first; the invoice settings are read when those give no customer.
    // Without a customer file the register code stays empty.
    if (aCustomers && !registerOf(*aCustomers, DefaultPurchase, c.Register))
        registerOf(*aCustomers, DefaultInvoice, c.Register);
    c.Manager = managerName(gnrl::ManagerAt).trimmed();
    c.Accountant = managerName(gnrl::ChiefAccountantAt).trimmed();
    GetCurrencyWords(homeCurrencyCode(), Currencies, c.UnitWord, c.CentWord);
    c.UnitWord = c.UnitWord.trimmed();
    c.CentWord = c.CentWord.trimmed();
    return c;
}

// aBook and aCards are held by reference and must outlive this object, while the company and the
// request are its own copies. The function given to sections_ codes a cell's text first and then
// lists its tags, so a template may use names or codes.
StockListTemplate::StockListTemplate(TemplateWorkbook& aBook, TVexaBtrieve& aCards, StockTemplateCompany aCompany,
                                     const StockListRequest& aRequest, const RunHooks& aHooks)
    : book_(aBook), cards_(aCards), company_(std::move(aCompany)), req_(aRequest),
      sections_(aBook, [](const QString& aText) { return stocktags::codesIn(stocktags::codedText(aText)); },
                aHooks, false)
{
}

void StockListTemplate::setGroup(const code_type& aStore, const code_type& aAcct)
{
    store_ = aStore;
    acct_ = aAcct;
}

void StockListTemplate::start()
{
    write(SectionTemplate::Title);
    write(SectionTemplate::Header);
}

void StockListTemplate::pageCheck()
{
    // The END_PAGE rows and two more must still fit. With 50 rows to a page and 3 in END_PAGE, 45
    // rows used give 3 + 45 + 2 = 50 and the list goes on; at 46 the page is closed.
    if (sections_.pageLength() >= rowCount(SectionTemplate::EndPage) + sections_.pageRows() + 2)
        return;
    // END_PAGE is written before the break and NEW_PAGE after it, so that PAGE# is evaluated for
    // the page the section belongs to.
    write(SectionTemplate::EndPage);
    sections_.breakPage();
    write(SectionTemplate::NewPage);
}

void StockListTemplate::lines(const product_header_record_type& aCard, const product_line_record_type& aHolding,
                              int aNo)
{
    // The copies stay after the pass, so card tags in a FOOTER or CONCLUSION show the last card
    // written.
    card_ = aCard;
    holding_ = aHolding;
    no_ = aNo;
    write(SectionTemplate::Lines);
}

void StockListTemplate::footer() { write(SectionTemplate::Footer); }

void StockListTemplate::restartGroup()
{
    // The group's sums go and the report's keep growing: groups of 100 and 50 show SUME 100 and
    // 50, and TOTAL 150 at the end.
    groupValue_ = 0;
    groupUnits_ = 0;
}

void StockListTemplate::conclusion() { write(SectionTemplate::Conclusion); }

void StockListTemplate::write(Section aSection)
{
    // Every tag is evaluated, AMOUNT adding up; the last one shows.
    sections_.write(aSection, [this](int aTag) { return value(aTag); });
}

QString StockListTemplate::text(uint8_t aItem) const
{
    QString t;
    Data2String(cards_, &card_, aItem, t);
    return t.trimmed();
}

StockListTemplate::Value StockListTemplate::value(int aTag)
{
    using namespace stocktags;
    const bool costBasis = req_.Basis == StockBasis::Cost || req_.Basis == StockBasis::Average;
    const double units = Fixed2Float(card_.Decimal, holding_.Units);
    switch (aTag) {
    case DateString: return IntDate2LongStr4(req_.Date);
    case Date: return IntDate2Str4(req_.Date);
    case CompanyName: return company_.Name;
    case CompanyRegister: return company_.Register;
    case CompanyAddress1:
    case CompanyAddress2:
    case CompanyAddress3: return company_.Address[size_t(aTag - CompanyAddress1)];
    case CompanyPhone: return company_.Phone;
    case CompanyFax: return company_.Fax;
    case Store: return Code2String(store_);
    case PageNo: return QString::number(sections_.page());
    case No: return QString::number(no_);
    case Code: return card_.ProdCode.text();
    case Name: return card_.Name.text();
    case Measure: return card_.ItemMeasure.text();
    case Qty: return units;
    case PurchasePrice: return RoundFloatMoney(PurchasePriceDecimals, holding_.Cost);
    case SalePrice: return RoundFloatMoney(SalePriceDecimals, card_.UnitSalePrice);
    // The sums grow here and nowhere else, so SUME, TOTAL, the words and the summed quantities
    // cover the LINES passes in which AMOUNT was evaluated. With Round set it is the rounded value
    // that is added: 10.5 and 11.5 add as 10 and 12.
    case Amount: {
        double v = units * (costBasis ? double{holding_.Cost} : double{card_.UnitSalePrice});
        if (req_.Round)
            v = std::nearbyint(v);  // halves to even, as the standard form rounds
        groupValue_ += v;
        reportValue_ += v;
        groupUnits_ += units;
        reportUnits_ += units;
        return RoundFloatMoney(PurchasePriceDecimals, v);
    }
    case Sume: return RoundFloatMoney(PurchasePriceDecimals, groupValue_);
    case Total: return RoundFloatMoney(PurchasePriceDecimals, reportValue_);
    case TaxName:
    case Tax: return QString();
    case Words:
        return upperFirst(Amount2WordsLt(company_.UnitWord, company_.CentWord, CentsFloat2Money(reportValue_)));
    case Manager: return company_.Manager;
    case Accountant: return company_.Accountant;
    case Stand: return text(kStandItem);
    // Qualified because inside the class the plain name Section means the section type.
    case stocktags::Section: return text(kSectionItem);
    case ControlAccount: return Code2String(acct_);
    case LongDateString: return IntDate2LongStr4(req_.Date);
    case LongDate: return IntDate2Str4(req_.Date);
    case WordsNumber: return countWords(QString(), no_);
    case WordsQuantity: return countWords(QStringLiteral(","), groupUnits_);
    case FooterQty: return Float2Str(groupUnits_);
    case ConclusionQty: return reportUnits_;
    default: return QString();
    }
}

void StockListTemplate::finish() { sections_.finish(); }

}  // namespace vx
