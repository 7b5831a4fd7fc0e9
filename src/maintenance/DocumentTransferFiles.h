#pragma once
// Transfer sets: the three tables (headers, lines, product cards) through which copies of the
// system hand each other sales or purchase invoices. A set lives in the store of a local folder,
// its tables named prefix + kind letter + "HD", "LN", "RD", each of the layout of the company
// file of the same kind; several sets of different prefixes may share one folder's store.
#include "data/VxError.h"
#include "data/Vexa_DB.h"
#include "data/Vexa_Dat.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace vx {

enum class TransferKind { Purchase, Sales };

// The three tables of a set, in the order header, line, card.
enum TransferPart { tpHeader = 0, tpLine = 1, tpCard = 2 };

// "PHD.DB", "PLN.DB", "PRD.DB" or "IHD.DB", "ILN.DB", "IRD.DB".
QStringList transferEndings(TransferKind aKind);
db_type transferDb(TransferKind aKind, TransferPart aPart);
// The catalogue's name of the kind a part of a set must have ("dbPCHD", "dbINLN", ...).
QString transferDbName(TransferKind aKind, TransferPart aPart);
// The header keys the transfer goes by.
TKeyNumber transferDateKey(TransferKind aKind);
TKeyNumber transferPartnerKey(TransferKind aKind);

// A set refused: kept on a server, or a record that cannot be the books' (the message names the
// set's file, the record and the fault). Nothing was changed.
class ETransferSetRefused : public Error {
public:
    using Error::Error;
};

// Whether aFolder is a folder kept on a server (it holds the server's connection file).
bool isServerFolder(const QString& aFolder);

// One row of a folder's transfer tables.
struct TransferFileRow {
    QString Path;     // folder + table name + ".DB"
    QString Date;     // the last change, as vx::fileListDate shows it
    int64_t SizeKb;   // stored bytes div 1024
};

// The tables of aFolder's store matching aPrefix ("*" and "?" allowed) + each ending, in the
// order header, line, card. A server folder and a store file the user may not write list
// nothing.
QList<TransferFileRow> listTransferFiles(const QString& aFolder, const QString& aPrefix, TransferKind aKind);

// The base (folder + prefix) of the set a row names: the row's path up to the three characters
// before its first ".DB". Empty when no row is given or when one of the three tables that the
// typed folder and prefix name is missing.
QString pickTransferSet(const QString& aFolder, const QString& aPrefix, TransferKind aKind,
                        const QString& aRowPath);

// The set's three tables, open for writing (an export) or for reading (an import).
class DocumentTransferFiles {
public:
    explicit DocumentTransferFiles(TransferKind aKind);
    ~DocumentTransferFiles();
    DocumentTransferFiles(const DocumentTransferFiles&) = delete;
    DocumentTransferFiles& operator=(const DocumentTransferFiles&) = delete;

    TransferKind kind() const { return kind_; }

    // Before the run's transaction begins: the set's store taken for this program, so that the
    // write-open can drop and make its tables inside the transaction (a store cannot join a
    // transaction that runs). A folder without the set's header table gets it now, empty;
    // dropMadeTable removes it again after a failed run. Raises ETransferSetRefused for a
    // server folder.
    void holdStore(const QString& aFolder, const QString& aPrefix);
    // After a failed run, once its transaction is undone: the header table holdStore made.
    void dropMadeTable();

    // Opens or creates the three tables folder + prefix + ending in the order header, line, card;
    // aOverwrite drops those that exist first. Tables kept by an append are taken as they are.
    // Runs in the caller's transaction, when one runs, so that it is undone with the run.
    // Raises ETransferSetRefused for a server folder.
    void openForWrite(const QString& aFolder, const QString& aPrefix, bool aOverwrite);

    // Opens the three tables of aBase + each ending for reading, each bound to its kind: a store
    // that is not one of the open company's folders is examined as one from outside first.
    // A table whose record length is not its kind's raises 1135 ("? duomenų bazės dbPCHD
    // versija."); tables opened before stay open.
    void openForRead(const QString& aBase);

    void close();
    TxBtrieve& file(TransferPart aPart);
    // A table opened for reading, bound to its kind for the lookups over it.
    TVexaBtrieve& bound(TransferPart aPart);
    QString path(TransferPart aPart) const;  // as the user sees it: base + ending

private:
    TransferKind kind_;
    QString base_;
    std::array<std::unique_ptr<TxBtrieve>, 3> files_;
    std::array<TVexaBtrieve*, 3> readable_{};
    std::unique_ptr<TxBtrieve> hold_;
    QString made_;  // the header table holdStore made
};

// What a picked set offers the dialog: partner, number and date bounds.
struct TransferBounds {
    QString PartnerFrom, PartnerTo;
    QString NumberFrom, NumberTo;
    int32_t DateFrom = 0, DateTo = 0;
};
// Of an open set header table; an empty table gives empty texts and today's date.
TransferBounds transferSetBounds(TxBtrieve& aHeader, TransferKind aKind);

// The bounds a run selects by: dates inclusive, numbers and partner codes compared in their sort
// form (case-blind), inclusive; an empty upper bound admits only empty values.
struct TransferSelection {
    int32_t DateFrom = 0, DateTo = 0;
    QString NumberFrom, NumberTo;
    QString PartnerFrom, PartnerTo;
};

// The sort form of a number (20 bytes) or partner code (10 bytes): the stored bytes mapped by
// the collating sequence, padded with zeros.
QByteArray transferNumberSort(const QByteArray& aStored);
QByteArray transferPartnerSort(const QByteArray& aStored);

// The headers of a header table (a company's or a set's) that a selection takes, in date order,
// one at a time: next() leaves the header in the table's record buffer.
class TransferSelect {
public:
    TransferSelect(TxBtrieve& aHeader, TransferKind aKind, const TransferSelection& aSelection);
    // aRead, when given, is called for every header the date scan reads, taken or not, before
    // its range test; its false ends the selection (stopped() then tells so).
    bool next(const std::function<bool()>& aRead = {});
    bool stopped() const { return stopped_; }
    // Whether the selection takes aHeader, a record of the header table, wherever it stands.
    bool takes(const void* aHeader) const;

private:
    bool inRanges(const void* aHeader) const;

    TxBtrieve& header_;
    TransferKind kind_;
    int32_t dateFrom_, dateTo_;
    QByteArray numberFrom_, numberTo_, partnerFrom_, partnerTo_;
    bool started_ = false;
    bool done_ = false;
    bool stopped_ = false;
};

// Every header of a read set that aSelection takes, each of its lines, and every line of the set
// checked as outside input before anything is imported: a counted text longer than its field, a
// date that is no calendar day, a line whose number names no header of the set. Raises
// ETransferSetRefused naming the file, the record and the fault.
void checkTransferSet(DocumentTransferFiles& aSet, const TransferSelection& aSelection);

}  // namespace vx
