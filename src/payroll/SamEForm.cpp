/*
 * Builds the XML data file of a social-insurance declaration by copying a fixed 117-line template
 * and filling its marks. The head comes from the loaded settings, and the report rows are joined
 * with person cards; the caller puts both, with totals and dates, into a SamEFormFile. SamWriter
 * turns that into bytes in memory, which writeSamEForm hands on to be written in one piece. The
 * writer addresses template lines by number, so the template, the line constants and the numbers
 * in run and page have to change together. The order of the put calls is the order of the lines in
 * the output.
 */
#include "payroll/SamEForm.h"

#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/DcmRound.h"
#include "data/GnrlSettings.h"
#include "data/Gnrl_Dat.h"
#include "data/GnrlLayout.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/Pers_Dat.h"
#include "data/SysUtils.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerRun.h"
#include "platform/files/WholeFile.h"
#include "purchases/Rep_InPcFile.h"

#include <QDir>
#include <QFileInfo>

namespace vx {

namespace {

constexpr int kRowsPerPage = 6;
constexpr int kGroupStart = 9;     // "<Group Name="Priedas SAM3SD">"
constexpr int kGroupEnd = 13;      // "</Group>"
constexpr int kPageStart = 48;     // the appendix page's first line
constexpr int kFirstRow = 50;
constexpr int kRowLines = 9;
constexpr int kPageEnd = 114;

// The default value is the mark that put later replaces. A field given a value here, even an empty
// one, is constant and goes out as it stands.
QString samField(const QString& aName, const QString& aValue = QStringLiteral("??"))
{
    return QStringLiteral("<Field Name=\"") + aName + QStringLiteral("\">") + aValue + QStringLiteral("</Field>");
}

QStringList makeSamTemplate()
{
    QStringList t{
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
        QStringLiteral("<FFData Version=\"1\" CreatedByApp=\"ABBYY eFormFiller 2.5 v6 (build 190)\" "
                       "CreatedByLogin=\"??\" CreatedOn=\"??\">"),
        QStringLiteral("<Form FormDefId=\"{963BF380-47C3-4B69-A7F7-1B4593572CFE}\" FormLocation=\"\">"),
        QStringLiteral("<DocumentPages>"),
        QStringLiteral("<Group Name=\"Forma\">"),
        QStringLiteral("<ListPages>"),
        QStringLiteral("<ListPage>SAM</ListPage>"),
        QStringLiteral("</ListPages>"),
        QStringLiteral("<Group Name=\"Priedas SAM3SD\">"),
        QStringLiteral("<ListPages>"),
        QStringLiteral("<ListPage>SAM3SD</ListPage>"),
        QStringLiteral("</ListPages>"),
        QStringLiteral("</Group>"),
        QStringLiteral("</Group>"),
        QStringLiteral("</DocumentPages>"),
        QStringLiteral("<Pages Count=\"??\">"),
        QStringLiteral("<Page PageDefName=\"SAM\" PageNumber=\"1\">"),
        QStringLiteral("<Fields Count=\"27\">"),
        samField(QStringLiteral("InsurerName")),
        samField(QStringLiteral("InsurerCode")),
        samField(QStringLiteral("JuridicalPersonCode")),
        samField(QStringLiteral("InsurerPhone")),
        samField(QStringLiteral("InsurerAddress")),
        samField(QStringLiteral("DocDate")),
        samField(QStringLiteral("DocNumber"), QStringLiteral("1")),
        samField(QStringLiteral("CycleYear")),
        samField(QStringLiteral("CycleMonth")),
        samField(QStringLiteral("RevisedDocument"), QStringLiteral("0")),
        samField(QStringLiteral("RevisedCycleYear"), QString()),
        samField(QStringLiteral("RevisedCycleMonth"), QString()),
        samField(QStringLiteral("Appendixes2"), QStringLiteral("1")),
        samField(QStringLiteral("Apdx2PageCount")),
        samField(QStringLiteral("Apdx2PersonCount")),
        samField(QStringLiteral("Apdx2InsIncomeSum")),
        samField(QStringLiteral("Apdx2PaymentSum")),
        samField(QStringLiteral("Appendixes3"), QStringLiteral("0")),
        samField(QStringLiteral("Apdx3PageCount"), QString()),
        samField(QStringLiteral("Apdx3PersonCount"), QString()),
        samField(QStringLiteral("Apdx3InsIncomeSum"), QString()),
        samField(QStringLiteral("Apdx3PaymentSum"), QString()),
        samField(QStringLiteral("ApdxPageCountTotal")),
        samField(QStringLiteral("ManagerFullName")),
        samField(QStringLiteral("PreparatorDetails")),
        samField(QStringLiteral("FormCode"), QStringLiteral("SAM")),
        samField(QStringLiteral("FormVersion"), QStringLiteral("02")),
        QStringLiteral("</Fields>"),
        QStringLiteral("</Page>"),
        QStringLiteral("<Page PageDefName=\"SAM3SD\" PageNumber=\"??\">"),
        QStringLiteral("<Fields Count=\"63\">"),
    };
    // Six rows of nine fields give 54 lines, and the nine fields after them make up the 63 that
    // the page declares. The order of the names is the order in which page writes first to first +
    // 8.
    for (int n = 1; n <= kRowsPerPage; ++n)
        for (const char* name : {"RowNumber", "PersonCode", "InsuranceSeries", "InsuranceNumber", "InsIncomeSum",
                                 "TaxRate", "PaymentSum", "PersonFirstName", "PersonLastName"})
            t << samField(QLatin1String(name) + QLatin1Char('_') + QString::number(n));
    t << samField(QStringLiteral("InsIncomePage")) << samField(QStringLiteral("PaymentPage"))
      << samField(QStringLiteral("InsurerCode")) << samField(QStringLiteral("PageNumber")) << samField(QStringLiteral("PageTotal"))
      << samField(QStringLiteral("DocDate")) << samField(QStringLiteral("DocNumber"), QStringLiteral("1"))
      << samField(QStringLiteral("FormCode"), QStringLiteral("SAM3SD")) << samField(QStringLiteral("FormVersion"), QStringLiteral("07"))
      << QStringLiteral("</Fields>") << QStringLiteral("</Page>") << QStringLiteral("</Pages>") << QStringLiteral("</Form>")
      << QStringLiteral("</FFData>");
    return t;
}

QString samIsoDate(std::int32_t aDate)
{
    // A date of zero or less counts as not given and becomes empty text, which then leaves the
    // field empty.
    if (aDate <= 0)
        return {};
    return IntDate2IsoStr(aDate);
}

QString zeroEndedText(const QByteArray& aRecord, int aAt, int aMax)
{
    // Cuts the field at its first zero byte; a field without one is taken in its full aMax bytes.
    return Kbl2String(aRecord.mid(aAt, aMax).split('\0').value(0));
}

// A page sum as a plain number: decimal comma, no grouping, no trailing zeros.
QString pageSumText(std::int64_t aCents)
{
    // The 'g' format with 15 significant digits drops trailing zeros: 123450 cents become "1234,5"
    // and 120000 cents become "1200".
    return QString::number(double(aCents) / 100, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

std::int64_t samCents(std::int64_t aMoney) { return centsHalfEven(aMoney); }

struct SamNameParts {
    QString First;
    QString Last;
};

// Splits at the last blank, so only the final word stands apart. "AAA BBB CCC" gives First "CCC"
// and Last "AAA BBB" when aNameAtEnd, otherwise First "AAA BBB" and Last "CCC".
SamNameParts splitSamName(const QString& aName, bool aNameAtEnd)
{
    const QString name = aName.trimmed();
    const qsizetype blank = name.lastIndexOf(QLatin1Char(' '));
    // After trimming, a blank cannot be at position 0, so this is the case of a single word or an
    // empty name; it goes into First whole and Last stays empty.
    if (blank <= 0)
        return {name, {}};
    const QString before = name.left(blank).trimmed(), after = name.mid(blank + 1).trimmed();
    return aNameAtEnd ? SamNameParts{after, before} : SamNameParts{before, after};
}

// The finance manager as the preparerName: the words of the post taken out.
QString preparerName(QString aName)
{
    // Capitals come first because remove compares case: "Vyr. buhalteris AAA BBB" must become
    // "VYR. BUHALTERIS AAA BBB" before the words match and "AAA BBB" is left.
    aName = LtUpperCase(aName);
    for (const char* word : {"VYR.", "BUHALTERIS", "FINANSININKAS", "BUHALTERĖ", "FINANSININKĖ"})
        aName.remove(QString::fromUtf8(word));
    return aName.trimmed();
}

// Holds references to the caller's file data and to the shared template, so both must outlive it.
// One object serves one run, since bytes_ is only ever appended to.
class SamWriter {
public:
    explicit SamWriter(const SamEFormFile& aFile) : f_(aFile), t_(samEFormTemplate())
    {
        // Rounds up to whole pages: 12 persons give (12 + 5) / 6 = 2 pages and 13 give 3. No
        // persons give 0, and then no appendix page is written.
        const int persons = int(f_.Persons.size());
        pages_ = (persons + kRowsPerPage - 1) / kRowsPerPage;
    }

    QByteArray run()
    {
        const SamEFormHead& h = f_.Head;
        const QString docDate = samIsoDate(f_.DocDate);
        const QString from = samIsoDate(f_.FrDate);
        // An empty list writes the line just as the template has it. Blanking a mark takes a list
        // with one empty string in it, as page does for unused rows.
        put(1, {});
        put(2, {XmlEscaped(f_.Login), samIsoDate(f_.Created)});  // the login as the system has it
        for (int l = 3; l <= 12; ++l)
            put(l, {});
        for (int i = 1; i < pages_; ++i)
            for (int l : {kGroupEnd, kGroupStart, 10, 11, 12})
                put(l, {});
        for (int l = 13; l <= 15; ++l)
            put(l, {});
        put(16, {QString::number(pages_ + 1)});
        put(17, {});
        put(18, {});
        put(19, {XmlText(h.InsurerName)});
        put(20, {XmlText(h.InsurerCode)});
        put(21, {XmlText(h.CompanyCode.trimmed())});
        put(22, {XmlText(h.Phone)});
        put(23, {XmlText(h.Address)});
        put(24, {docDate});
        put(25, {});
        // Year and month are cut out of the ISO text by position: "2024-03-01" gives "2024" and
        // "03". An empty date gives two empty fields.
        put(26, {from.left(4)});
        put(27, {from.mid(5, 2)});
        for (int l = 28; l <= 31; ++l)
            put(l, {});
        put(32, {QString::number(pages_)});
        put(33, {QString::number(f_.Totals.Rows)});
        put(34, {Money2Text(f_.Totals.Payed)});
        put(35, {Money2Text(f_.Totals.STaxes)});
        for (int l = 36; l <= 40; ++l)
            put(l, {});
        put(41, {QString::number(pages_)});
        // The first word of the entry is dropped and the rest is the name: "AAA BBB CCC" gives
        // "BBB CCC". An entry of one word is used whole.
        const QString manager = h.Manager.trimmed();
        const qsizetype blank = manager.indexOf(QLatin1Char(' '));
        put(42, {XmlText(blank >= 0 ? manager.mid(blank + 1).trimmed() : manager)});
        put(43, {XmlText(preparerName(h.FinanceManager))});
        for (int l = 44; l <= 47; ++l)
            put(l, {});
        for (int p = 1; p <= pages_; ++p)
            page(p, docDate);
        for (int l = 115; l <= 117; ++l)
            put(l, {});
        return bytes_;
    }

private:
    void put(int aLine, std::initializer_list<QString> aValues)
    {
        QString line = t_[aLine - 1];
        for (const QString& v : aValues)
            InsertString(v, line);
        bytes_ += String2Utf8Upper(line) + "\r\n";
    }

    void page(int p, const QString& aDocDate)
    {
        put(kPageStart, {QString::number(p + 1)});
        put(kPageStart + 1, {});
        std::int64_t income = 0, payments = 0;
        for (int r = 0; r < kRowsPerPage; ++r) {
            // On page 2 the first row has k = (2 - 1) * 6 + 0 = 6 and shows number 7, so numbering
            // runs on across pages. With r = 5 the row's lines start at 50 + 5 * 9 = 95 and end at
            // 103.
            const int k = (p - 1) * kRowsPerPage + r;  // 0-based
            const int first = kFirstRow + r * kRowLines;
            if (k >= int(f_.Persons.size())) {
                for (int l = first; l < first + kRowLines; ++l)
                    put(l, {QString()});
                continue;
            }
            const SamListed& s = f_.Persons[std::size_t(k)];
            const _3_SD_line_record_type& row = s.Row;
            const std::int64_t payed = row.Payed, taxes = row.STaxes;
            // Each amount is rounded to cents before it is added, so the page sum is a sum of
            // whole cents and not a rounded sum of finer amounts.
            income += samCents(payed);
            payments += samCents(taxes);
            QString series, number;
            if (s.OnFile) {
                const QString social = LtUpperCase(s.SocialID).trimmed();
                // The series is the text before the closing run of digits, the number is the text
                // from the first digit on: "AB1234567" gives "AB" and "1234567". Without digits
                // the number is empty, and with digits alone the series is.
                qsizetype end = social.size();
                while (end > 0 && social[end - 1].isDigit())
                    --end;
                series = social.left(end).trimmed();
                qsizetype digit = 0;
                while (digit < social.size() && !social[digit].isDigit())
                    ++digit;
                number = social.mid(digit).trimmed();
            }
            const SamNameParts name = splitSamName(row.Name.text(), f_.NameAtEnd);
            put(first, {QString::number(k + 1)});
            put(first + 1, {s.OnFile ? XmlText(s.PersonID.trimmed()) : QString()});
            put(first + 2, {XmlText(series)});
            put(first + 3, {XmlText(number)});
            put(first + 4, {Money2Text(payed)});
            // The rate is what was paid in relation to the income. With zero income there is
            // nothing to divide by and the field is left empty.
            put(first + 5, {payed == 0 ? QString() : Percent2Str(double(taxes) / double(payed))});
            put(first + 6, {Money2Text(taxes)});
            put(first + 7, {XmlText(name.First)});
            put(first + 8, {XmlText(name.Last)});
        }
        put(104, {pageSumText(income)});
        put(105, {pageSumText(payments)});
        put(106, {XmlText(f_.Head.InsurerCode)});
        put(107, {QString::number(p + 1)});
        put(108, {QString::number(pages_ + 1)});
        put(109, {aDocDate});
        for (int l = 110; l <= kPageEnd; ++l)
            put(l, {});
    }

    const SamEFormFile& f_;
    const QStringList& t_;
    int pages_ = 0;
    QByteArray bytes_;
};

}  // namespace

const QStringList& samEFormTemplate()
{
    // Built on the first call and kept until the program ends, which is what lets SamWriter hold a
    // plain reference to it.
    static const QStringList t = makeSamTemplate();
    return t;
}

// Takes the company's own data from the settings in memory and only the register code from the
// customer file. NoOwnCompany tells that the settings name no customer; a code that is named but
// not found leaves CompanyCode empty with the flag still false.
SamEFormHead loadedSamEFormHead(TVexaBtrieve& aCustomers)
{
    SamEFormHead h;
    using namespace gnrl;
    h.InsurerName = Kbl2String(countedTextAt(CompanyInfo, CompanyNameAt, 40));
    h.InsurerCode = zeroEndedText(CompanyInfo, CompanyInsurerCodeAt, 7);
    h.Phone = phoneChars(CompanyInfo.mid(CompanyPhoneAt, CompanyPhoneSize)).trimmed();
    const QString line1 = Kbl2String(countedTextAt(CompanyInfo, CompanyAddressAt, CompanyAddressLineMax));
    const QString line2 =
        Kbl2String(countedTextAt(CompanyInfo, CompanyAddressAt + CompanyAddressLineSize, CompanyAddressLineMax));
    h.Address = line2.isEmpty() ? line1 : line1 + QStringLiteral(", ") + line2;
    h.Manager = managerName(ManagerAt);
    h.FinanceManager = managerName(ChiefAccountantAt);
    code_type own{};
    own.setRaw(DefaultInvoice.mid(InvoiceCompanyAt, CodeSize).split('\0').value(0));
    h.NoOwnCompany = own.isEmpty();
    // A successful search leaves the file on the found record, which rec then reads; rec is not
    // reached when there is no code or no match.
    if (!h.NoOwnCompany && findEqual(aCustomers, keys::CUST::Code, own.Chars, sizeof own.Chars))
        // The insurer is named by its registration code; the VAT code is another register's.
        h.CompanyCode = rec<customer_record_type>(aCustomers)._Register.text().trimmed();
    return h;
}

std::vector<SamListed> samListed(const T3_SD_LineCollection& aRows, TVexaBtrieve& aPersons, bool aLeaveFired)
{
    std::vector<SamListed> out;
    for (int i = 0; i < aRows.Count(); ++i) {
        const _3_SD_line_record_type& r = aRows.At(i)->Line;
        if (aLeaveFired && r.Fired)
            continue;
        SamListed s;
        s.Row = r;
        // A row whose person is not found is still listed, with OnFile false and both identity
        // texts empty. Each search moves the position of aPersons, so a caller in the middle of
        // reading that file loses its place.
        if (findEqual(aPersons, keys::PERS::PersonCode, r.PersonCode.Chars, sizeof r.PersonCode.Chars)) {
            const person_record_type& p = rec<person_record_type>(aPersons);
            s.OnFile = true;
            s.PersonID = p.PersonID.text();
            s.SocialID = p.SocialID.text();
        }
        out.push_back(s);
    }
    return out;
}

QByteArray samEFormBytes(const SamEFormFile& aFile) { return SamWriter(aFile).run(); }

QString writeSamEForm(const QString& aFileName, const SamEFormFile& aFile)
{
    // Made absolute first, so that the file written, the name in the error and the name returned
    // are the same.
    const QString fileName = QFileInfo(aFileName).absoluteFilePath();
    int failure = 0;
    if (!writeWholeFile(fileName, samEFormBytes(aFile), &failure))
        throw EVexadorException(ioResultOf(failure, fileName, true), QDir::toNativeSeparators(fileName));
    return fileName;
}

}  // namespace vx
