#pragma once
// What every bank payment file writer shares: the range keys built from the dialog's two
// codes, the walk over the money documents of that range on MPTH key 1 (its order by the
// key's sort strings, so the file's collation decides), and the output file, written under
// a temporary name in the target folder and put in place only when complete, so that a
// failure leaves neither a half-written payment file nor a changed earlier file. A walk
// changes no record. UI thread only.
#include "data/Vexa_Dat.h"
#include "data/lBtrType.h"
#include "platform/files/WholeFile.h"
#include "shell/Run.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class QFile;
class QIODevice;
class TVexaBtrieve;
struct mp_trans_header_record_type;

namespace vx {

// The two ends of an export's range, as MPTH key 1 images.
struct BankOrderRange {
    TKeyBuff From{};
    TKeyBuff To{};
};

// The files a writer reads and the kind of money document the dialog exports.
struct BankOrderSource {
    TVexaBtrieve* Orders = nullptr;     // MPTH; the walk moves through its buffers
    TVexaBtrieve* Customers = nullptr;  // CUST, looked up by key 1
    char Kind = 0;                      // 'B' payment orders, 'D' direct debits
};

// Opens the temporary file a writer writes (a test's may fail its writes).
using BankFileOpen = std::function<std::unique_ptr<QFile>(const QString& aPath)>;

// How a writer reports its progress and opens its file.
struct BankFileOptions {
    RunHooks Hooks;
    BankFileOpen Open;
};

// The key of a typed code: all zero for a text of blanks only, else the code in its stored
// form (vx::moneyStoredNumber) as key 1 with aKind as the kind byte.
void MpCodeToKey(const QString& aText, char aKind, TKeyBuff& aKey);

// Hands every order whose key 1 lies from the first key not below aRange.From up to
// aRange.To (by sort string) to aVisit, in key order; none when no key is at or above
// From. The progress runs over the estimate of the range with the text "minutėlę..." and
// is stopped on every way out.
void walkBankOrders(TVexaBtrieve& aOrders, const BankOrderRange& aRange, const RunHooks& aHooks,
                    const std::function<void(const mp_trans_header_record_type&)>& aVisit);

// A payment file being written: lines go to a temporary file beside aPath; Commit puts it
// in place of aPath (an existing file is replaced). Destroyed without Commit, it leaves
// nothing behind. Failures raise EVexadorException with the I/O code and aPath: 3 for a
// missing folder, 5 for a file that cannot be created or put in place, 101 for a failed
// write (with the line's number).
class BankFile {
public:
    explicit BankFile(const QString& aPath, const BankFileOpen& aOpen = {});
    BankFile(const BankFile&) = delete;
    BankFile& operator=(const BankFile&) = delete;

    // Writes the bytes followed by CR LF.
    void WriteLine(const QByteArray& aLine);
    // The file itself, for a writer that streams a document into it; a write that fails
    // there is reported by FailWrite with the number of the item being written.
    QIODevice& Device();
    [[noreturn]] void FailWrite(int aItem) const;
    void Commit();
    int Lines() const { return lines_; }

private:
    QString path_;
    WholeFile out_;
    int lines_ = 0;
};

// Writes one line per order of the range that aTakes accepts, built by aLine, into the file
// at aPath; returns the lines written. A run that takes no order raises 1097 naming
// aWhat, and nothing is written. A failure of aLine leaves nothing either.
int writeBankOrders(const QString& aPath, const BankOrderRange& aRange, TVexaBtrieve& aOrders,
                    const std::function<bool(const mp_trans_header_record_type&)>& aTakes,
                    const std::function<QByteArray(const mp_trans_header_record_type&)>& aLine,
                    const QString& aWhat, const BankFileOptions& aOptions);

// aPath with its file's extension replaced by aExtension (added when it has none).
QString withExtension(const QString& aPath, const QString& aExtension);

// The words of message 1097 for the orders of a kind ("mokėjimo nurodymo", "debeto pavedimo").
QString bankOrderWords(char aKind);

}  // namespace vx
