#pragma once
// The money documents of vexaMPTH as a kind of document: the captions of the order types
// and statuses, the key-1 image of a typed number and the next free number of an order
// type. A number is stored in the form of its key (in the default key mode upper-cased and
// right-aligned), whether typed or proposed, so that plain numbers sort by value on key 1
// and a typed range finds them. UI thread only (reads the loaded "DEFAULT MP2").
#include "data/DocStatus.h"
#include "data/lBtrType.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class TxBtrieve;

// Status written on every save of a payment order and on every copy of a money document.
constexpr char mpsISSUED = 'I';

namespace vx {

// "Kasos pajamų orderis" ... for an order-type letter; empty for another letter.
QString moneyOrderCaption(char aType);
// The status captions with their hot-key marks, in the order I, A, P.
QStringList moneyStatusCaptions();
// What a dialog shows of a closed document: "UŽFIKSUOTAS" for 'A', "PANAIKINTAS" for 'P',
// empty for an open one.
QString moneyStatusBanner(char aStatus);

// The largest number a document keeps (the 21st byte of its field is its terminator).
constexpr int kMoneyNumberLength = 20;
// Width plain numbers are right-aligned to in the default key mode.
constexpr int kMoneyNumberWidth = 10;

// Whether "DEFAULT MP2" keys numbers as typed (byte 'N') rather than right-aligned.
bool moneyNumbersAsTyped();

// How numbers become key images: in the company's key mode, or always right-aligned (the
// periodic copies of payment orders).
enum class MoneyKeyMode { Company, RightAligned };

// The 22-byte key-1 image (number, then the type byte at 21) of a typed number in the
// key mode of the company; a number blank after trimming gives an all-zero key without
// the type byte.
void moneyNumberKey(const QString& aNumber, char aType, TKeyBuff& aKey,
                    MoneyKeyMode aMode = MoneyKeyMode::Company);
// The number held by a key-1 image, up to its first NUL.
QString moneyNumberOfKey(const TKeyBuff& aKey);
// The form a typed number is stored and compared in: the number of its key-1 image
// ("2" is "         2" in the default key mode); empty for a blank text.
QString moneyStoredNumber(const QString& aNumber, MoneyKeyMode aMode = MoneyKeyMode::Company);

// The next free number of order type aType in aMpth: after the newest document of the
// type (latest date, among equal dates the last inserted) its trailing number plus one,
// keeping the prefix while the number keeps its digit count. A successor that exists
// already moves on from the highest number of the type on key 1; when that one's
// successor exists too, the highest existing number is given, which a save refuses.
// "1" when the type has no document. False, with the newest number itself, when that
// number has no trailing number to count on (ABC, A000). The number is in its stored form. The wrapper's record buffer and
// cursor state are as before afterwards; aCurrent (0 none) is the position re-read to
// give the cursor back its place.
bool nextMoneyNumber(TxBtrieve& aMpth, char aType, int32_t aCurrent, QString& aNumber,
                     MoneyKeyMode aMode = MoneyKeyMode::Company);

}  // namespace vx
