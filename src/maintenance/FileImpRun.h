#pragma once
// The delimited text import: every line of the file (maintenance/ImportTextFile.h) becomes one
// record of the chosen data file of the open company, inserted as it stands, without any
// document rule (no stock, ledger or debt effect), all in one transaction that is committed
// only at the end of the file. A record whose key is empty is passed over; when the key's first
// segment numbers itself, the record's key item is cleared so that the record manager numbers
// it. A duplicate key stops the run (1053) or, asked so, is passed over and the record already
// there kept. Every refusal of the file's content names the file and the line
// (ETextImportError); any failure, a close request between two records included, aborts the
// transaction, so a run writes its whole file or nothing. UI thread only.
#include "data/Vexa_Dat.h"
#include "shell/Run.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <span>

namespace vx {

// One entry of the target list: its caption, the data file and the key (1-based) that the
// empty-key test and the duplicate message go by. Only the sales invoices and their lines can
// be chosen.
struct TextImportTarget {
    const char* Caption;  // UTF-8
    db_type Db;
    std::uint8_t Key;
    bool Enabled;
};
std::span<const TextImportTarget> textImportTargets();

struct TextImportRequest {
    QString Path;
    db_type Target = dbNONE;
    std::uint8_t Key = 1;
    char Quote = '@';  // the stored byte that quotes; the zero byte when none is given
    bool SkipDuplicates = false;
};

struct TextImportCount {
    int Inserted = 0;
    int Skipped = 0;  // empty keys and passed-over duplicates
};

// The quote byte of the text typed as the quote: its first character in the stored code
// page, the zero byte for an empty text.
char textImportQuote(const QString& aTyped);

// Runs the import. A missing file raises 2 before anything is opened, a file that cannot be
// read the error of its input-output number. The progress goes from 0 to the file's size,
// aAdvance told the bytes of each record read; the run checks for a stop after each record
// (RunStopped: nothing stays). Other failures are raised after the abort.
TextImportCount importTextFile(const TextImportRequest& aRequest, const RunHooks& aHooks,
                               const std::function<void(qint64 aBytes)>& aAdvance = {});

}  // namespace vx
