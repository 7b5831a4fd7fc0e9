/*
 * Turns the value list of a sales or purchase register into the XML bytes of a tax e-form data
 * file and saves them. writeEFormFile derives the form name from the output name, finds the form
 * id for it, has Writer build the bytes in memory and then hands them to writeWholeFile. Writer
 * picks one of two layouts by the start of the period and fills copies of skeleton lines, mark by
 * mark. The layouts address skeleton lines by position, so makeSkeletons, the row constants and
 * the indexes in layout1 and layout2 must change together. Rows travel as text: addRow joins six
 * cells into an entry and rowCells takes it apart again.
 */
#include "purchases/Rep_InPcFile.h"

#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/SysUtils.h"
#include "platform/files/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vx {

namespace {

// Compared with PeriodFrom as a plain integer: a period from 20080831 gets layout 1, one from
// 20080901 layout 2.
constexpr int32_t kLayout2From = 20080901;
// The row counts also fix where the lines after the rows lie in the skeletons, and the literal 7
// in layout1's page count is this value plus one.
constexpr int kV1FirstRows = 6;
constexpr int kV1PageRows = 8;
constexpr int kV2PageRows = 4;
// How many characters InsertString keeps behind a mark; a longer rest of the line would be cut.
constexpr int kMarkTail = 255;

// The backslash changes nothing in the text. It keeps the two question marks apart in the source,
// because in the skeletons a mark followed by an angle bracket would be a trigraph under older
// language standards.
const QString kMark = QStringLiteral("?\?");

// Puts both arguments in as they are, so text that may hold XML special characters has to be
// escaped by the caller.
QString field(const QString& aName, const QString& aValue)
{
    return QStringLiteral("<Field Name=\"") + aName + QStringLiteral("\">") + aValue + QStringLiteral("</Field>");
}

// The never-written row fields of a skeleton: aNames for rows 1..aRows, row 1 marked when asked.
QStringList rowFields(const QStringList& aNames, int aRows, bool aFirstMarked)
{
    // These lines hold places, so that the lines behind them keep their indexes. Six rows of seven
    // names make 42 lines, which fill 11 to 52 of v1FirstPage and put E14 at 53.
    QStringList lines;
    for (int n = 1; n <= aRows; ++n)
        for (const QString& name : aNames)
            lines << field(name + QLatin1Char('-') + QString::number(n), n == 1 && aFirstMarked ? kMark : QString());
    return lines;
}

// The same names in the same order as v1Row writes them; the count of seven enters the indexes
// used in layout1.
const QStringList kV1RowFields = {QStringLiteral("E7"),  QStringLiteral("E8"),  QStringLiteral("E9"),
                                  QStringLiteral("E10"), QStringLiteral("E11"), QStringLiteral("E12"),
                                  QStringLiteral("E13")};
const QStringList kV2RowFields = {QStringLiteral("P7"),  QStringLiteral("P8"),  QStringLiteral("P9"),
                                  QStringLiteral("P10"), QStringLiteral("P11"), QStringLiteral("P16"),
                                  QStringLiteral("P17"), QStringLiteral("P12"), QStringLiteral("P13")};

// The position of each line is part of the contract with Writer: a line added or removed here
// shifts the numeric indexes in layout1 or layout2.
EFormSkeletons makeSkeletons()
{
    EFormSkeletons s;
    s.v1FirstPage = QStringList{
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
        QStringLiteral("<FFData Version=\"1\" CreatedByApp=\"ABBYY FormFiller 2.0 Light (build 756)\" "
                       "CreatedByLogin=\"??\" CreatedOn=\"??\">"),
        QStringLiteral("<Form FormDefId=\"?\?\">"),
        QStringLiteral("<Pages Count=\"?\?\">"),
        QStringLiteral("<Page PageDefName=\"?\?\" PageNumber=\"1\">"),
        QStringLiteral("<Fields Count=\"52\">"),
        QStringLiteral("<Field Name=\"B_MM_Pavad\">?\?</Field>"),
        QStringLiteral("<Field Name=\"B_MM_PVM\">?\?</Field>"),
        QStringLiteral("<Field Name=\"B_UzpildData\">?\?</Field>"),
        QStringLiteral("<Field Name=\"B_ML_Nuo\">?\?</Field>"),
        QStringLiteral("<Field Name=\"B_ML_Iki\">?\?</Field>"),
    };
    s.v1FirstPage << rowFields(kV1RowFields, kV1FirstRows, true);
    s.v1FirstPage << QStringLiteral("<Field Name=\"E14\">?\?</Field>") << QStringLiteral("<Field Name=\"Text7\"></Field>")
                  << QStringLiteral("<Field Name=\"B_FormNr\"></Field>")
                  << QStringLiteral("<Field Name=\"B_FormVerNr\"></Field>") << QStringLiteral("<Field Name=\"E6\">1</Field>")
                  << QStringLiteral("</Fields>") << QStringLiteral("</Page>");

    // Here the field count is a mark, since the last page may hold fewer than eight rows and
    // layout1 writes no empty places on these pages.
    s.v1NextPage = QStringList{QStringLiteral("<Page PageDefName=\"?\?P\" PageNumber=\"?\?\">"),
                               QStringLiteral("<Fields Count=\"?\?\">")};
    s.v1NextPage << rowFields(kV1RowFields, kV1PageRows, false);
    s.v1NextPage << QStringLiteral("<Field Name=\"B_MM_PVM\">?\?</Field>") << QStringLiteral("<Field Name=\"LapoNr\">?\?</Field>")
                 << QStringLiteral("<Field Name=\"B_UzpildData\">?\?</Field>")
                 << QStringLiteral("<Field Name=\"B_ML_Nuo\">?\?</Field>") << QStringLiteral("<Field Name=\"B_ML_Iki\">?\?</Field>")
                 << QStringLiteral("<Field Name=\"B_FormNr\"></Field>") << QStringLiteral("<Field Name=\"B_FormVerNr\"></Field>")
                 << QStringLiteral("<Field Name=\"?\?\"></Field>") << QStringLiteral("<Field Name=\"E6\">1</Field>")
                 << QStringLiteral("</Fields>") << QStringLiteral("</Page>");

    s.v1Bottom = QStringList{QStringLiteral("</Pages>"), QStringLiteral("</Form>"), QStringLiteral("</FFData>")};
    s.v2Bottom = s.v1Bottom;

    s.v2FirstPage = QStringList{
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
        QStringLiteral("<FFData Version=\"1\" CreatedByApp=\"ABBYY eFormFiller 2.5 v6 (build 190)\" "
                       "CreatedByLogin=\"??\" CreatedOn=\"??\">"),
        QStringLiteral("<Form FormDefId=\"?\?\">"),
        QStringLiteral("<DocumentPages>"),
        QStringLiteral("<Group Name=\"Visa forma\">"),
        QStringLiteral("<ListPages>"),
        QStringLiteral("<ListPage>?\?</ListPage>"),
        QStringLiteral("</ListPages>"),
        QStringLiteral("<Group Name=\"Priedas_?\?P\">"),
        QStringLiteral("<ListPages>"),
        QStringLiteral("<ListPage>?\?P</ListPage>"),
        QStringLiteral("</ListPages>"),
        QStringLiteral("</Group>"),
        QStringLiteral("</Group>"),
        QStringLiteral("</DocumentPages>"),
        QStringLiteral("<Pages Count=\"?\?\">"),
        QStringLiteral("<Page PageDefName=\"?\?\" PageNumber=\"1\">"),
        QStringLiteral("<Fields Count=\"?\?\">"),
        QStringLiteral("<Field Name=\"B_FormNr\"></Field>"),
        QStringLiteral("<Field Name=\"B_FormVerNr\"></Field>"),
        QStringLiteral("<Field Name=\"E1\">?\?</Field>"),
        QStringLiteral("<Field Name=\"B_MM_PVM\">?\?</Field>"),
        QStringLiteral("<Field Name=\"B_MM_Pavad\">?\?</Field>"),
        QStringLiteral("<Field Name=\"B_UzpildData\">?\?</Field>"),
        QStringLiteral("<Field Name=\"B_ML_Nuo\">?\?</Field>"),
        QStringLiteral("<Field Name=\"B_ML_Iki\">?\?</Field>"),
        QStringLiteral("<Field Name=\"E14\">2</Field>"),
        QStringLiteral("<Field Name=\"E?\?\"></Field>"),
        QStringLiteral("<Field Name=\"E?\?\"></Field>"),
        QStringLiteral("<Field Name=\"E23\">0,00</Field>"),
        QStringLiteral("<Field Name=\"E6\">1</Field>"),
        QStringLiteral("</Fields>"),
        QStringLiteral("</Page>"),
    };

    // Apart from LapoNr the head fields have no marks, so the following pages carry them empty.
    s.v2NextPage = QStringList{
        QStringLiteral("<Page PageDefName=\"?\?P\" PageNumber=\"?\?\">"),
        QStringLiteral("<Fields Count=\"?\?\">"),
        QStringLiteral("<Field Name=\"B_FormNr\"></Field>"),
        QStringLiteral("<Field Name=\"B_FormVerNr\"></Field>"),
        QStringLiteral("<Field Name=\"E1\"></Field>"),
        QStringLiteral("<Field Name=\"B_MM_PVM\"></Field>"),
        QStringLiteral("<Field Name=\"LapoNr\">?\?</Field>"),
        QStringLiteral("<Field Name=\"B_UzpildData\"></Field>"),
        QStringLiteral("<Field Name=\"B_ML_Nuo\"></Field>"),
        QStringLiteral("<Field Name=\"B_ML_Iki\"></Field>"),
    };
    s.v2NextPage << rowFields(kV2RowFields, kV2PageRows, false);
    s.v2NextPage << QStringLiteral("<Field Name=\"P?\?\"></Field>") << QStringLiteral("<Field Name=\"P?\?\"></Field>")
                 << QStringLiteral("<Field Name=\"P20\"></Field>") << QStringLiteral("<Field Name=\"E6\">1</Field>")
                 << QStringLiteral("</Fields>") << QStringLiteral("</Page>");
    return s;
}

// The date as the file writes it: yyyy-mm-dd; empty for no date.
QString isoDate(int32_t aDate)
{
    // The empty text matters beyond the date field: v1Row and layout2 leave out the row number
    // when the date is empty.
    if (aDate <= 0)
        return {};
    return IntDate2IsoStr(aDate);
}

// An amount of the report as the form reads it: decimal comma, ",-" as ",00".
QString amountText(const QString& aText)
{
    QString s = aText;
    // Must run on the comma form: "125,-" becomes "125,00", while the leading minus of "-125.50"
    // is left alone and the text becomes "-125,50".
    s.replace(QStringLiteral(",-"), QStringLiteral(",00"));
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

// Escaping for text that XmlText does not take (it would upper-case it): attribute values
// and the register code.
QString escaped(const QString& aText) { return aText.toHtmlEscaped(); }

// The test is case-sensitive and removes two characters: "LT123" gives "123", "123" stays. Only
// the following pages of layout 1 use it; their first page carries the code whole.
QString withoutLT(const QString& aText) { return aText.startsWith(QStringLiteral("LT")) ? aText.mid(2) : aText; }

// Plain A to Z only, so an accented capital does not count as part of a country prefix in layout2.
bool isCapital(QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); }

// The six trimmed cells of a row; a missing row gives six empty cells.
struct RowCells {
    // In addRow's order. The writer reads cells 1 to 5; cell 0 is not written, as the date comes
    // from the integer instead.
    std::array<QString, 6> cell;
    QString date;  // from the row's integer date
};

RowCells rowCells(const EFormValues& aValues, int aIndex)
{
    // An index past the end is normal: both layouts ask for the empty places of a page that is not
    // full.
    RowCells r;
    if (aIndex < 0 || aIndex >= aValues.Rows.size())
        return r;
    const EFormRow& row = aValues.Rows[aIndex];
    // addRow ends the last cell with the separator too, so six cells split into seven parts, the
    // last one empty; the loop stops at six. A shorter entry leaves the remaining cells empty.
    const QStringList parts = row.Entry.split(QChar(kEFormCellEnd));
    for (int i = 0; i < 6 && i < parts.size(); ++i)
        r.cell[std::size_t(i)] = parts[i].trimmed();
    r.date = isoDate(row.Date);
    return r;
}

// Fills a skeleton line's marks left to right.
QString filled(QString aLine, std::initializer_list<QString> aValues)
{
    // The search starts anew for every value and takes the first mark left, so values must come in
    // the order of the line. An empty value still uses up its mark.
    for (const QString& v : aValues)
        InsertString(v, aLine);
    return aLine;
}

int fieldsIn(const QStringList& aLines)
{
    int n = 0;
    // The blank after the word keeps the line that opens the field list, which begins with
    // "Fields", out of the count.
    for (const QString& l : aLines)
        if (l.startsWith(QStringLiteral("<Field ")))
            ++n;
    return n;
}

// Builds the bytes of one file. The object serves a single run(), because the bytes are appended
// to a buffer that is not reset. It keeps references to the values, the register and the
// skeletons, which must outlive it.
class Writer {
public:
    Writer(const QString& aFormName, const QString& aFormId, const EFormValues& aValues, const EFormRegister& aRegister,
           const EFormSkeletons& aSkeletons, const QString& aUser, int32_t aCreated)
        : form_(aFormName), id_(aFormId), v_(aValues), reg_(aRegister), s_(aSkeletons), user_(aUser.left(254)),
          created_(isoDate(aCreated))
    {
        // The UTF-8 byte order mark, which has to precede the first line.
        bytes_ = QByteArray("\xEF\xBB\xBF");
    }

    QByteArray run()
    {
        // The period alone decides, not the form or the filling date; a period start of zero
        // therefore also means layout 1.
        if (v_.PeriodFrom < kLayout2From)
            layout1();
        else
            layout2();
        return bytes_;
    }

private:
    // Every line ends with CR LF, the last one of the file included.
    void put(const QString& aLine) { bytes_ += String2Utf8Upper(aLine) + "\r\n"; }
    void putAll(const QStringList& aLines)
    {
        // Unlike put2 this writes empty lines too, so a page's lines go out exactly as they were
        // collected.
        for (const QString& l : aLines)
            put(l);
    }
    // Layout 2 leaves out the lines that are empty after filling.
    void put2(const QString& aLine)
    {
        if (!aLine.isEmpty())
            put(aLine);
    }

    QString fillDate() const { return isoDate(v_.FillDate); }
    QString fromDate() const { return isoDate(v_.PeriodFrom); }
    QString toDate() const { return isoDate(v_.PeriodTo); }
    // Escaped because the form name comes from the output file's name, which need not be a form
    // code.
    QString formAttr() const { return escaped(form_); }

    // The seven field lines of a layout-1 row place.
    QStringList v1Row(int aIndex, int aNumber, const QString& aSuffix) const
    {
        const RowCells r = rowCells(v_, aIndex);
        // aNumber counts through the whole register while aSuffix starts at 1 on each page. A
        // place without a row has no date and so gets no number, leaving its seven fields empty.
        const QString no = r.date.isEmpty() ? QString() : QString::number(aNumber);
        // The amounts, cells 4 and 5, come before the texts of cells 2 and 3; the sequence has to
        // match kV1RowFields.
        return {field(QStringLiteral("E7-") + aSuffix, no),
                field(QStringLiteral("E8-") + aSuffix, r.date),
                field(QStringLiteral("E9-") + aSuffix, XmlText(r.cell[1])),
                field(QStringLiteral("E10-") + aSuffix, amountText(r.cell[4])),
                field(QStringLiteral("E11-") + aSuffix, amountText(r.cell[5])),
                field(QStringLiteral("E12-") + aSuffix, XmlText(r.cell[2])),
                field(QStringLiteral("E13-") + aSuffix, XmlText(r.cell[3]))};
    }

    void layout1()
    {
        const int rows = int(v_.Rows.size());
        // The first page takes six rows and each further page eight: 6 rows give 1 page, 7 to 14
        // give 2, and 15 give 2 + 8 / 8 = 3.
        const int pages = rows == 0 ? 0 : rows <= kV1FirstRows ? 1 : 2 + (rows - 7) / kV1PageRows;
        const QStringList& f = s_.v1FirstPage;
        put(f[0]);
        put(filled(f[1], {escaped(user_), created_}));
        put(filled(f[2], {escaped(id_)}));
        put(filled(f[3], {QString::number(pages)}));
        put(filled(f[4], {formAttr()}));
        put(f[5]);
        put(filled(f[6], {XmlText(v_.CompanyName)}));
        put(filled(f[7], {escaped(v_.RegisterCode)}));
        put(filled(f[8], {fillDate()}));
        put(filled(f[9], {fromDate()}));
        put(filled(f[10], {toDate()}));
        // Runs over all six places whatever the number of rows, which keeps the constant count of
        // 52 fields true.
        for (int n = 1; n <= kV1FirstRows; ++n)
            putAll(v1Row(n - 1, n, QString::number(n)));
        put(filled(f[53], {QStringLiteral("0")}));
        for (int i = 54; i < 60; ++i)
            put(f[i]);

        const QStringList& a = s_.v1NextPage;
        for (int p = 2; p <= pages; ++p) {
            // Page 2 starts at index 6, page 3 at index 14.
            const int first = kV1FirstRows + kV1PageRows * (p - 2);  // index of the page's first row
            // With 9 rows page 2 holds 3. It is at least 1, since the page count adds a page only
            // when a row is left for it.
            const int r = std::min(kV1PageRows, rows - first);
            QStringList page;
            // The first row of page 3 is written with number 15 but suffix 1.
            for (int k = 1; k <= r; ++k)
                page << v1Row(first + k - 1, first + k, QString::number(k));
            // Nine fields follow the rows, so a full page counts 65 and one with three rows 30.
            // The sheet number is one less than the page number, as the first page is not counted.
            page << filled(a[58], {escaped(withoutLT(v_.RegisterCode))}) << filled(a[59], {QString::number(p - 1)})
                 << filled(a[60], {fillDate()}) << filled(a[61], {fromDate()}) << filled(a[62], {toDate()}) << a[63]
                 << a[64] << filled(a[65], {form_ == reg_.FormCode ? reg_.NameField : QString()}) << a[66];
            // The page is collected before its opening lines are written, because the field count
            // stands ahead of the fields.
            put(filled(a[0], {formAttr(), QString::number(p)}));
            put(filled(a[1], {QString::number(fieldsIn(page))}));
            putAll(page);
            put(a[67]);
            put(a[68]);
        }
        putAll(s_.v1Bottom);
    }

    void layout2()
    {
        // Both are false when the output file bears another name. The choices below then take
        // their second value, and the rows get neither P16 nor P17.
        const bool sales = form_ == QStringLiteral("FR0672");
        const bool purchases = form_ == QStringLiteral("FR0671");
        const int rows = int(v_.Rows.size());
        // One page without rows plus a page for every four begun: 0 rows give 1 page, 4 give 2, 5
        // give 3.
        const int pages = 1 + (rows + kV2PageRows - 1) / kV2PageRows;
        const QStringList& f = s_.v2FirstPage;
        const QString code = v_.RegisterCode.trimmed();
        // "LT123456789" is split into "LT" for E1 and "123456789" for B_MM_PVM. A code without two
        // leading capitals goes whole into both fields.
        const bool letters = code.size() >= 2 && isCapital(code[0]) && isCapital(code[1]);
        const QString e1 = letters ? code.left(2) : code;
        const QString vat = letters && code.size() >= 3 ? code.mid(2) : code;

        QStringList fields;
        // Copied so that the shared skeleton stays unchanged; an index into this list is the
        // skeleton index less 18.
        for (int i = 18; i <= 30; ++i)
            fields << f[i];
        fields[2] = filled(fields[2], {escaped(e1)});
        fields[3] = filled(fields[3], {escaped(vat)});
        fields[4] = filled(fields[4], {XmlText(v_.CompanyName)});
        fields[5] = filled(fields[5], {fillDate()});
        fields[6] = filled(fields[6], {fromDate()});
        fields[7] = filled(fields[7], {toDate()});
        // The marks are in the field names: E21 and E22 for sales, otherwise E19 and E20.
        fields[9] = filled(fields[9], {sales ? QStringLiteral("21") : QStringLiteral("19")});
        fields[10] = filled(fields[10], {sales ? QStringLiteral("22") : QStringLiteral("20")});
        // Drops E23. The line has to leave the list before its size is written as the field count,
        // 12 for purchases against 13 for sales; filled lines contain at least their tags, so
        // removeAll takes just the cleared one.
        if (purchases)
            fields[11].clear();
        fields.removeAll(QString());

        put2(f[0]);
        put2(filled(f[1], {escaped(user_), created_}));
        put2(filled(f[2], {escaped(id_)}));
        for (int i = 3; i <= 5; ++i)
            put2(f[i]);
        put2(filled(f[6], {formAttr()}));
        put2(f[7]);
        put2(filled(f[8], {formAttr()}));
        put2(f[9]);
        put2(filled(f[10], {formAttr()}));
        for (int i = 11; i <= 14; ++i)
            put2(f[i]);
        put2(filled(f[15], {QString::number(pages)}));
        put2(filled(f[16], {formAttr()}));
        // Valid only after the removal above.
        put2(filled(f[17], {QString::number(fields.size())}));
        for (const QString& l : fields)
            put2(l);
        put2(f[31]);
        put2(f[32]);

        const QStringList& a = s_.v2NextPage;
        // Without rows there is one page and this loop does not run.
        for (int p = 2; p <= pages; ++p) {
            QStringList page;
            for (int i = 2; i <= 5; ++i)
                page << a[i];
            page << filled(a[6], {QString::number(p - 1)});
            for (int i = 7; i <= 9; ++i)
                page << a[i];
            // All four places are written, empty ones too, so unlike in layout 1 a form's
            // following pages all have the same number of fields: 48 for sales, 43 for purchases.
            for (int k = 1; k <= kV2PageRows; ++k) {
                // Page 3, place 2 is index 4 * 1 + 2 - 1 = 5, printed as row number 6.
                const int index = kV2PageRows * (p - 2) + k - 1;
                const RowCells r = rowCells(v_, index);
                // Tells a real row from an empty place by its index, not by its date: a row
                // without a date loses its number but still gets the zeros below.
                const bool held = index < rows;
                const QString s = QString::number(k);
                // The text of cell 1 is cut to 17 characters before XmlText, so the limit applies
                // to the plain text and cannot split an escape sequence.
                page << field(QStringLiteral("P7-") + s, r.date.isEmpty() ? QString() : QString::number(index + 1))
                     << field(QStringLiteral("P8-") + s, r.date)
                     << field(QStringLiteral("P9-") + s, XmlText(r.cell[1].left(17)))
                     << field(QStringLiteral("P10-") + s, amountText(r.cell[4]))
                     << field(QStringLiteral("P11-") + s, amountText(r.cell[5]));
                // Constant zeros for real rows: sales write both fields, purchases P16 alone and
                // in another form. They must stay between P11 and P12, as in kV2RowFields.
                if (sales)
                    page << field(QStringLiteral("P16-") + s, held ? QStringLiteral("0,00") : QString())
                         << field(QStringLiteral("P17-") + s, held ? QStringLiteral("0") : QString());
                else if (purchases)
                    page << field(QStringLiteral("P16-") + s, held ? QStringLiteral("0") : QString());
                page << field(QStringLiteral("P12-") + s, XmlText(r.cell[2]))
                     << field(QStringLiteral("P13-") + s, XmlText(r.cell[3].left(32)));
            }
            // Completes the names to P18 and P19 for sales, otherwise P17 and P18. These carry no
            // row suffix.
            page << filled(a[46], {sales ? QStringLiteral("18") : QStringLiteral("17")})
                 << filled(a[47], {sales ? QStringLiteral("19") : QStringLiteral("18")});
            if (!purchases)
                page << a[48];
            page << a[49];
            put2(filled(a[0], {formAttr(), QString::number(p)}));
            put2(filled(a[1], {QString::number(fieldsIn(page))}));
            for (const QString& l : page)
                put2(l);
            put2(a[50]);
            put2(a[51]);
        }
        for (const QString& l : s_.v2Bottom)
            put2(l);
    }

    QString form_, id_;
    // References, not copies: eformFileBytes uses the writer as a temporary, so its arguments stay
    // alive for the run.
    const EFormValues& v_;
    const EFormRegister& reg_;
    const EFormSkeletons& s_;
    QString user_, created_;
    QByteArray bytes_;
};

// Turns an errno into the program's own exception, with the path in the platform's notation for
// the message.
[[noreturn]] void raiseIo(int aErrno, const QString& aFileName, int32_t aNo = 0)
{
    throw EVexadorException(ioResultOf(aErrno, aFileName, true), QDir::toNativeSeparators(aFileName), {}, {}, aNo);
}

}  // namespace

const EFormSkeletons& eformSkeletons()
{
    // Built at the first call and then shared. makeSkeletons reads this file's global lists, so a
    // call from another file's static initialisation could come before they exist.
    static const EFormSkeletons s = makeSkeletons();
    return s;
}

const EFormRegister& salesEFormRegister()
{
    // FR0672 also stands as a literal in layout2, where it selects the sales fields; the two must
    // change together.
    static const EFormRegister r{QStringLiteral("FR0672"), QStringLiteral("{46AF970D-E1CD-46F3-B776-846DF86AFCB7}"),
                                 QStringLiteral("Text6"), QStringLiteral("FR0672")};
    return r;
}

const EFormRegister& purchaseEFormRegister()
{
    // FR0671 is likewise repeated in layout2, for the purchase fields.
    static const EFormRegister r{QStringLiteral("FR0671"), QStringLiteral("{92F661B8-2B7B-44D3-BCAE-F6E34514BE99}"),
                                 QStringLiteral("Text4"), QStringLiteral("FR0671")};
    return r;
}

QString customerRegisterCode(const customer_record_type& aCard)
{
    return aCard.newVATRegisterCode.isEmpty() ? aCard._Register.text() : aCard.newVATRegisterCode.text();
}

void EFormValues::addRow(int32_t aDate, const std::array<QString, 6>& aCells, bool aReturn)
{
    QString entry;
    // For a return, cells 4 and 5 get a minus unless they have one: "12.50" becomes "-12.50" and
    // "-12.50" stays.
    for (std::size_t i = 0; i < aCells.size(); ++i) {
        QString c = aCells[i];
        // An empty amount stays empty: a lone "-" is no amount.
        if (aReturn && (i == 4 || i == 5) && !c.trimmed().isEmpty() && !c.trimmed().startsWith(QLatin1Char('-')))
            c.prepend(QLatin1Char('-'));
        // A cell must not contain the separator itself, or rowCells would shift the cells after
        // it.
        entry += c + QChar(kEFormCellEnd);
    }
    Rows.append({aDate, entry});
}

void InsertString(const QString& aValue, QString& aLine)
{
    // Only the first mark is replaced, and a line without one stays as it is; filled relies on
    // both.
    const qsizetype at = aLine.indexOf(kMark);
    if (at < 0)
        return;
    aLine = aLine.left(at) + aValue + aLine.mid(at + kMark.size(), kMarkTail);
}

QString eformFormName(const QString& aOutputName)
{
    // The folder is removed first, so dots in its name do no harm; then the name ends at its first
    // dot. An output name "data/fr0672.old" gives FR0672.
    const QString base = QFileInfo(aOutputName + QStringLiteral(".FFDATA")).fileName();
    return LtUpperCase(base.section(QLatin1Char('.'), 0, 0));
}

QString eformFormId(const QString& aFormName, const EFormRegister& aRegister, const QString& aFolder)
{
    // A file saved under another name gets an empty form id, not that of the register.
    if (aFormName != aRegister.FormCode)
        return {};
    // The folder is joined without a separator, so it has to end with one.
    QFile file(aFolder + aFormName + QStringLiteral(".mxfd"));
    if (!file.open(QIODevice::ReadOnly))
        return aRegister.BuiltInFormId;
    const QString text = QString::fromUtf8(file.readAll());
    // readAll reports no failure itself and may return part of the file, so the state is checked
    // before the text is used.
    if (file.error() != QFileDevice::NoError)
        return aRegister.BuiltInFormId;
    const qsizetype open = text.indexOf(QLatin1Char('{'));
    if (open < 0)
        return aRegister.BuiltInFormId;
    const qsizetype close = text.indexOf(QLatin1Char('}'), open);
    // Takes the first braced text, braces included: from 10 to 47 that is 38 characters. Without a
    // closing brace the rest of the file is taken, cut to 255.
    return text.mid(open, close < 0 ? -1 : close - open + 1).left(255);
}

QByteArray eformFileBytes(const QString& aFormName, const QString& aFormId, const EFormValues& aValues,
                          const EFormRegister& aRegister, const EFormSkeletons& aSkeletons, const QString& aUser,
                          int32_t aCreated)
{
    // Works in memory alone, without touching the disk.
    return Writer(aFormName, aFormId, aValues, aRegister, aSkeletons, aUser, aCreated).run();
}

void writeEFormFile(const QString& aOutputName, const EFormValues& aValues, const EFormRegister& aRegister,
                    const EFormSkeletons& aSkeletons, const QString& aUser, int32_t aCreated)
{
    const QString fileName = QFileInfo(aOutputName + QStringLiteral(".FFDATA")).absoluteFilePath();
    const QString formName = eformFormName(aOutputName);
    // The bytes are complete before the target is opened, so an exception while building them
    // leaves an existing file as it was.
    const QByteArray bytes = eformFileBytes(formName, eformFormId(formName, aRegister, CompanyFolder), aValues,
                                            aRegister, aSkeletons, aUser, aCreated);

    // Whole or absent, so that a failure never leaves a partial file that could be uploaded.
    int failure = 0;
    if (!writeWholeFile(fileName, bytes, &failure))
        raiseIo(failure, fileName);
}

}  // namespace vx
