#pragma once
// The stock list a barcode terminal loads: one line per stock card with a barcode, its name,
// units on hand and unit price in fixed columns, each followed by ",", 76 characters and CR LF,
// in Windows-1257. The file is written whole or not at all: appending copies the old lines
// first, so a failure or a stop leaves the old file as it was. UI thread only.
#include "data/Prod_Dat.h"
#include "platform/files/WholeFile.h"
#include "shell/Run.h"

#include <QByteArray>
#include <QString>

class TxBtrieve;

namespace vx {

struct CipherLabExportRequest {
    QString FrCtrlAcct, ToCtrlAcct;
    QString FrProdCode, ToProdCode;
    QString FrStore, ToStore;
    QString FrName, ToName;
    bool ZeroUnits = true;  // "Nulinius kiekius": false keeps only cards with a unit or more on hand
    bool Append = false;    // "Papildyti": the old lines stay before the new ones
    QString Path;
};

struct CipherLabExportCount {
    int Written = 0;
    bool Stopped = false;  // a close asked during the run: the file is left as it was
};

// The sale price in whole cents, or the average cost of what is on hand when the card has no
// sale price but units on hand.
double cipherLabUnitPrice(const product_header_record_type& aCard);
// The card's line with its CR LF. A quantity or price wider than its 14 columns is refused
// (1105 naming the card): cutting it would give another number.
QByteArray cipherLabStockLine(const product_header_record_type& aCard);
// Whether the card is written at all: a candidate of the ranges that is no kit, has a barcode
// and, without aZeroUnits, at least one unit on hand.
bool cipherLabExported(const product_header_record_type& aCard, bool aZeroUnits);

// The run over the cards in control-account order. File errors: 5 when the file cannot be
// made, 101 when it cannot be written, with the file's name.
CipherLabExportCount writeCipherLabStockFile(TxBtrieve& aCards, const CipherLabExportRequest& aRequest,
                                             const RunHooks& aHooks, const WholeFile::Opener& aOpen = {});

}  // namespace vx
