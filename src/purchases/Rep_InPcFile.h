#pragma once
// The tax e-form data file of the VAT registers (forms FR0672 and FR0671): the six page
// skeletons, the value list a register fills while it builds its report, and the writer that
// turns the list into the ".FFDATA" file read by the outside form programs. No widgets: the
// registers' dialogs and the tests call it alike. The file is complete or absent: it is
// written under a temporary name and renamed at the end. UI thread only (CompanyFolder).
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

struct customer_record_type;

namespace vx {

// The page skeletons, line 1 first; a "??" is a mark the writer fills left to right.
struct EFormSkeletons {
    QStringList v1FirstPage;  // 60 lines: layout 1 file head and first page
    QStringList v1NextPage;   // 69 lines: layout 1 appendix page
    QStringList v1Bottom;     // 3 lines: layout 1 file end
    QStringList v2FirstPage;  // 33 lines: layout 2 file head, page list and first page
    QStringList v2NextPage;   // 52 lines: layout 2 appendix page
    QStringList v2Bottom;     // 3 lines: layout 2 file end
};
const EFormSkeletons& eformSkeletons();

// What distinguishes the two registers' files.
struct EFormRegister {
    QString FormCode;       // "FR0672" / "FR0671"
    QString BuiltInFormId;  // used when the company's ".mxfd" file gives none
    QString NameField;      // the name field of a layout-1 appendix page
    QString DefaultName;    // the output name without folder
};
const EFormRegister& salesEFormRegister();
const EFormRegister& purchaseEFormRegister();

// The register code of a customer card as the registers show it: the VAT code when given,
// else the company code.
QString customerRegisterCode(const customer_record_type& aCard);

// The separator that follows each cell of a row entry.
inline constexpr char16_t kEFormCellEnd = u'\u00B3';

// One register row: its six cells each followed by kEFormCellEnd (1 date, 2 document number,
// 3 the other party's register code, 4 its name, 5 amount without VAT, 6 VAT), and the
// document date as an integer, which the file's date is written from.
struct EFormRow {
    int32_t Date = 0;
    QString Entry;
};

// The value list: the head entries 0 to 4 and the rows in report order.
struct EFormValues {
    QString CompanyName;   // entry 0
    QString RegisterCode;  // entry 1, a leading "LT" already removed
    int32_t FillDate = 0;  // entries 2 to 4
    int32_t PeriodFrom = 0;
    int32_t PeriodTo = 0;
    QList<EFormRow> Rows;

    // Appends a row from the report's cells 1 to 6; the two amounts of a return carry one
    // leading "-" (none is added to a text already negative).
    void addRow(int32_t aDate, const std::array<QString, 6>& aCells, bool aReturn);
};

// The skeleton line aLine with its first mark replaced by aValue (at most 255 characters of
// what followed the mark are kept); a line without a mark is left as it is.
void InsertString(const QString& aValue, QString& aLine);

// The form name of an output name: the file name without folder, upper case, cut before its
// first ".".
QString eformFormName(const QString& aOutputName);

// The form identifier for aFormName: the first "{...}" of aFolder + aFormName + ".mxfd"
// when the name is the register's own form code (the built-in one when that file is
// missing, unreadable or holds no "{"), empty for any other name.
QString eformFormId(const QString& aFormName, const EFormRegister& aRegister, const QString& aFolder);

// The file's bytes: BOM, lines in UTF-8 (Lithuanian letters as capitals), CR LF after each.
// Layout 1 when the period starts before 2008-09-01, layout 2 otherwise.
QByteArray eformFileBytes(const QString& aFormName, const QString& aFormId, const EFormValues& aValues,
                          const EFormRegister& aRegister, const EFormSkeletons& aSkeletons, const QString& aUser,
                          int32_t aCreated);

// Writes aOutputName + ".FFDATA". A failure raises EVexadorException with the operating
// system's numbered input/output message and the full file name, leaving no file behind.
void writeEFormFile(const QString& aOutputName, const EFormValues& aValues, const EFormRegister& aRegister,
                    const EFormSkeletons& aSkeletons, const QString& aUser, int32_t aCreated);

}  // namespace vx
