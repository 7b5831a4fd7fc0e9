#pragma once
// The data a barcode terminal collected: a Windows-1257 text file, one scan a line, fields
// split at "," and trimmed: document number, barcode, quantity, price (with an optional
// currency code before it) and the kind, "P" receipt or "I" issue, else the first letter of
// the number. The file is outside input: it is read whole up to kCipherMaxFileBytes and
// checked; a line without its number or barcode, or with a field over 255 characters, refuses
// the whole file with its line number. A line of neither kind is kept but lists no document, and
// a quantity that cannot be read leaves its number out of both lists, said with file, line and
// field. Also the barcode index of one store's cards (TCipherCollection). UI thread only.
#include "data/Collect.h"
#include "data/Fld_Dat.h"
#include "platform/error/Error.h"
#include "shell/Run.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class TVexaBtrieve;

namespace vx {

// A terminal file refused: "Failas <name>, eilutė <n>: <fault>", or "Failas <name>: <fault>"
// for the whole file.
class ECipherLabFileError : public Error {
public:
    using Error::Error;
};

inline constexpr int kCipherFields = 5;
inline constexpr int kCipherFieldLimit = 255;
// Far above what a terminal holds (some thousand scans of a few dozen bytes).
inline constexpr qint64 kCipherMaxFileBytes = 20LL * 1000 * 1000;
using CipherRow = std::array<QString, kCipherFields>;

struct CipherTerminalData {
    std::vector<CipherRow> Rows;  // in the file's order
    QStringList Purchases;        // receipt numbers in the order of first appearance
    QStringList Invoices;         // issue numbers likewise
    // For each line whose quantity cannot be read: the file, the line, the field and the
    // number thereby left out of both lists.
    QStringList LeftOut;
};

// One line's five fields, trimmed; missing ones empty, those after the fifth dropped.
CipherRow splitCipherLine(const QString& aLine);
// 'P', 'I', or another letter (or none) for a line that is neither.
QChar cipherKind(const CipherRow& aRow);
// The file's bytes checked and read; aName names the file in a refusal.
CipherTerminalData parseCipherTerminal(const QString& aName, const QByteArray& aBytes);
// The file read from disk; 2 "Failas XXXXXXXX nerastas." style errors of the input-output number,
// a file over kCipherMaxFileBytes refused before it is read.
CipherTerminalData readCipherTerminalFile(const QString& aPath);

}  // namespace vx

// A stock card that carries a barcode, as the index keeps it.
struct cipher_product_record {
    bar_code_type BarCode;
    code_type CtrlAcct;
    product_code_type ProdCode;
    code_type Store;
};

// The barcode index of one store: one card per barcode, the barcodes compared as stored bytes.
class TCipherCollection : public TSortedCollection<cipher_product_record> {
public:
    explicit TCipherCollection(int32_t aLimit);
    int32_t Compare(const cipher_product_record* const& aKey1, const cipher_product_record* const& aKey2) const override;

    // The cards of aStore that are no kit and have a barcode, read on the store key. A barcode
    // already taken keeps its first card; each such repeat is answered in the returned texts
    // (the XXXXXXXX of message 1094). Each card read is a step of aHooks, which may stop the
    // read (RunStopped).
    QStringList Fill(TVexaBtrieve& aCards, const code_type& aStore, const vx::RunHooks& aHooks = {});
    // The entry of the scanned barcode, or nullptr; a scan wider than the card field finds none.
    const cipher_product_record* Find(const QString& aBarCode) const;
};
