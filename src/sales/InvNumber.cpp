/*
 * Counts invoice numbers on as text and looks for ones not yet in use. nextInvoiceNumber takes one
 * step, firstFreeInvoiceNumber repeats it until a test passes, and proposeInvoiceNumbers runs that
 * from several numbers read out of the invoice file. Those reads move the caller's own open file,
 * so an InvoiceFileState is held around them and puts it back on return or exception.
 * checkedDocumentNumber holds the same guard around the duplicate test its caller supplies.
 */
#include "sales/InvNumber.h"

#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/TxBtrieve.h"
#include "data/Utils.h"
#include "data/Vexa_Dat.h"

#include <cstring>
#include <vector>

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The key image of a number on the number key: its stored bytes, NUL-filled.
void numberKey(const QString& aNumber, TKeyBuff& aKey)
{
    std::memset(aKey, 0, sizeof aKey);
    long_code_type code{};
    code.setText(aNumber.left(vx::kInvoiceNumberLength));
    std::memcpy(aKey, code.Chars, sizeof code.Chars);
}

}  // namespace

namespace vx {

InvoiceFileState::InvoiceFileState(TxBtrieve& aFile, int32_t aRef)
    : file_(aFile), ref_(aRef), key_(aFile.KeyNumber()), position_(aFile.ldPosition),
      record_(static_cast<const uint8_t*>(aFile.Data()), static_cast<const uint8_t*>(aFile.Data()) + aFile.RecSize())
{
    std::memcpy(keyBuff_, aFile.Key(), sizeof keyBuff_);
}

// The key number goes back first, so that GetDirect places the engine on that key; the saved
// buffers are copied last because that read may overwrite them. An exception from GetDirect that
// left the destructor would end the program.
InvoiceFileState::~InvoiceFileState()
{
    file_.SetKeyNumber(key_);
    if (ref_ != 0) {
        try {
            file_.GetDirect(ref_);  // the engine's place on the record shown
        } catch (...) {
            // A record deleted meanwhile: the buffer below is still what the user sees.
        }
    }
    std::memcpy(file_.Data(), record_.data(), record_.size());
    std::memcpy(file_.Key(), keyBuff_, sizeof keyBuff_);
    file_.ldPosition = position_;
}

QString incrementDigitText(const QString& aDigits)
{
    QString n = aDigits;
    int i = int(n.size()) - 1;
    // Carries from the right: in "199" both nines become 0 and the 1 becomes 2, giving "200". Only
    // nines, or no digits at all, fall through to the extra leading 1.
    for (; i >= 0; --i) {
        if (n[i] != u'9') {
            n[i] = QChar(n[i].unicode() + 1);
            return n;
        }
        n[i] = u'0';
    }
    return u'1' + n;
}

QString nextInvoiceNumber(const QString& aNumber)
{
    const QString number = aNumber.trimmed();
    int digitsAt = int(number.size());
    while (digitsAt > 0 && isDigit(number[digitsAt - 1]))
        --digitsAt;
    QString prefix = number.left(digitsAt);
    QString digits = number.mid(digitsAt);
    int k = 0;
    while (prefix.endsWith(u' ')) {
        prefix.chop(1);
        ++k;
    }
    int z = 0;
    while (z < digits.size() && digits[z] == u'0')
        ++z;
    digits = digits.mid(z);
    const QString n = incrementDigitText(digits);
    // The width is kept while something can give way: "AB 099" loses its zero and gives "AB 100",
    // "AB 99" loses its blank and gives "AB100". In "A000" all digits count as leading zeros, so
    // the empty rest becomes "1" and the result is "A001".
    if (n.size() > digits.size()) {
        if (z > 0)
            --z;
        else if (k > 0)
            --k;
    }
    QString next = prefix + QString(k, u' ') + QString(z, u'0') + n;
    if (next.size() > kInvoiceNumberLength)
        next.remove(std::max(digitsAt - 1, 0), 1);
    return next;
}

QString firstFreeInvoiceNumber(const QString& aNumber, const std::function<bool(const QString&)>& aTaken)
{
    QString n = aNumber;
    // The step comes before the test, so the starting number is not itself tested first: "0" from
    // an empty file gives "1".
    do
        n = nextInvoiceNumber(n);
    while (aTaken(n));
    return n;
}

long_code_type checkedDocumentNumber(const QString& aText, int aLength, const long_code_type& aOld, TxBtrieve& aFile,
                                     int32_t aRef,
                                     const std::function<bool(const QString&, const long_code_type&)>& aTaken)
{
    QString number = aText;
    while (number.endsWith(u' '))
        number.chop(1);
    number = number.left(aLength);
    if (number.isEmpty())
        throw EVexadorException(1087, QStringLiteral("Nr."));
    long_code_type code{};
    code.setText(number);
    // An unchanged number is not probed, since the document's own record may already hold it and
    // would count as taken.
    if (std::memcmp(code.Chars, aOld.Chars, sizeof code.Chars) != 0) {
        bool taken = false;
        {
            // The probe must not move the dialog off its record.
            const InvoiceFileState keep(aFile, aRef);
            taken = aTaken(number, code);
        }
        if (taken)
            throw EVexadorException(1094, QStringLiteral("Nr. ") + Quoted(number));
    }
    return code;
}

bool invoiceNumberTaken(TxBtrieve& aInvoices, const QString& aNumber)
{
    TKeyBuff key{};
    numberKey(aNumber, key);
    aInvoices.FindKey(keys::INVC::InvCode, key);
    return aInvoices.IsamOK;
}

InvoiceNumberProposal proposeInvoiceNumbers(TxBtrieve& aInvoices, const QString& aText,
                                            const invoice_header_record_type& aCurrent, int32_t aCurrentRef)
{
    const InvoiceFileState keep(aInvoices, aCurrentRef);
    // Copied because aCurrent may refer to the file's own record buffer, which the reads below can
    // overwrite.
    const invoice_header_record_type current = aCurrent;
    QStringList read;
    invoice_header_record_type latest = current;
    if (!aText.isEmpty())
        read << aText;

    invoice_header_record_type h{};
    TKeyBuff key{};
    int32_t ref = 0;
    aInvoices.ldPosition = ldpNONE;
    aInvoices.xPrevRecord(keys::INVC::Date, key, ref, &h);
    if (aInvoices.IsamOK) {
        read << h.InvCode.text();
        if (h.Date > latest.Date)
            latest = h;
    } else {
        read << QStringLiteral("0");
    }

    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        std::memset(key, 0, sizeof key);
        key[0] = uint8_t(letter);
        ref = 0;
        aInvoices.SearchRecord(keys::INVC::InvCode, key, ref, &h);
        if (!aInvoices.IsamOK)
            continue;
        // With "A002" and "B001" on file, the search at B lands on "B001" and the step back gives
        // "A002", the last number of the A series.
        aInvoices.xPrevRecord(keys::INVC::InvCode, key, ref, &h);
        if (!aInvoices.IsamOK)
            continue;
        const QString number = h.InvCode.text();
        if (!read.contains(number))
            read << number;
        if (h.Date > latest.Date)
            latest = h;
    }

    InvoiceNumberProposal p;
    for (const QString& number : read) {
        const QString free = firstFreeInvoiceNumber(number, [&](const QString& n) { return invoiceNumberTaken(aInvoices, n); });
        // Different starts can meet at one free number: with "A1" and "A2" taken, both lead to
        // "A3".
        if (!p.Candidates.contains(free))
            p.Candidates << free;
    }
    if (!aText.isEmpty())
        latest = current;
    if (p.Candidates.isEmpty())
        return p;
    p.Shown = 0;
    // Without its last character "A12" gives "A1", which the candidate "A13" contains. The first
    // candidate stays shown when none matches or the number has fewer than two characters.
    QString series = latest.InvCode.text().trimmed();
    if (series.size() > 1) {
        series.chop(1);
        for (int i = 0; i < p.Candidates.size(); ++i)
            if (p.Candidates[i].contains(series)) {
                p.Shown = i;
                break;
            }
    }
    return p;
}

}  // namespace vx
