/*
 * Builds the key form of money-document numbers, reads numbers back from it, and finds the next
 * number of a document type. A key-1 image holds the number first and the type byte at a fixed
 * offset, and the search works on such images throughout. nextMoneyNumber starts from the newest
 * document by date, counts one up, and turns to the highest key of the type if that number is
 * taken. While it runs, a CursorKeeper holds the caller's record and place and returns them on
 * every way out. Whether numbers are kept as typed or right-aligned depends on a company setting,
 * unless the caller's mode asks for right alignment.
 */
#include "cashbank/MP_Number.h"

#include "data/Data_Utl.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/MP_Dat.h"
#include "data/TxBtrieve.h"
#include "data/Utils.h"
#include "data/lBtrErr.h"

#include <cstring>
#include <vector>

namespace vx {

namespace {

constexpr int kKeyTypeByte = 21;  // the type byte of a key-1 image

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Gives the wrapper its buffer, cursor state and place back however the search ends.
class CursorKeeper {
public:
    CursorKeeper(TxBtrieve& aFile, int32_t aCurrent)
        : file_(aFile), current_(aCurrent), state_(aFile.ldPosition),
          buffer_(static_cast<const uint8_t*>(aFile.Data()), static_cast<const uint8_t*>(aFile.Data()) + aFile.RecSize())
    {
        // Clearing the position comes after the old state was saved in the initializers; the walk
        // in newestOfType then begins at the end of its key, not at the caller's record.
        file_.ldPosition = ldpNONE;
    }
    ~CursorKeeper()
    {
        file_.ldPosition = state_;
        if (current_ != 0) {
            try {
                file_.GetDirect(current_);
            } catch (const EBtrieveException&) {
                // A record another user removed meanwhile leaves no place to go back to.
            }
        }
        // The copy must come last, because GetDirect fills the same buffer and would otherwise
        // wipe out unsaved edits. Database errors are caught above, since an exception leaving a
        // destructor ends the program.
        std::memcpy(file_.Data(), buffer_.data(), buffer_.size());
    }
    CursorKeeper(const CursorKeeper&) = delete;
    CursorKeeper& operator=(const CursorKeeper&) = delete;

private:
    TxBtrieve& file_;
    int32_t current_;
    ld_position_type state_;
    std::vector<uint8_t> buffer_;
};

// The newest document of the type on key 2 (date, type), walked from the end.
bool newestOfType(TxBtrieve& aMpth, char aType, TKeyBuff& aCandidate)
{
    std::vector<uint8_t> record(aMpth.RecSize());
    TKeyBuff key{};
    int32_t ref = 0;
    for (;;) {
        aMpth.xPrevRecord(keys::MPTH::DateOrderType, key, ref, record.data());
        if (!aMpth.IsamOK)
            return false;
        const auto& mp = *reinterpret_cast<const mp_trans_header_record_type*>(record.data());
        if (mp.OrderType == aType) {
            // The record was found by date, so its number is rebuilt here as a key-1 image with
            // every unused byte zero, ready for moneyNumberOfKey.
            std::memset(aCandidate, 0, sizeof(TKeyBuff));
            std::memcpy(aCandidate, mp.Code.Chars, sizeof mp.Code.Chars);
            aCandidate[kKeyTypeByte] = uint8_t(aType);
            return true;
        }
    }
}

// The highest key-1 value of the type: the last key, stepped back over other types.
bool highestOfType(TxBtrieve& aMpth, char aType, TKeyBuff& aCandidate)
{
    TKeyBuff key{};
    aMpth.ldPosition = ldpNONE;
    for (aMpth.LastKey(keys::MPTH::CodeOrderType, key); aMpth.IsamOK; aMpth.PrevKey(keys::MPTH::CodeOrderType, key)) {
        if (key[kKeyTypeByte] == uint8_t(aType)) {
            std::memcpy(aCandidate, key, sizeof(TKeyBuff));
            return true;
        }
    }
    return false;
}

bool keyExists(TxBtrieve& aMpth, const TKeyBuff& aKey)
{
    // The lookup gets a copy, so the candidate keeps its value whatever the call does to its key.
    TKeyBuff key;
    std::memcpy(key, aKey, sizeof key);
    aMpth.FindKey(keys::MPTH::CodeOrderType, key);
    return aMpth.IsamOK;
}

QString withoutLeadingBlanks(const QString& aText)
{
    int at = 0;
    while (at < aText.size() && aText[at] == u' ')
        ++at;
    return aText.mid(at);
}

// One step of the count: the successor of T, or false (aText := T) when T ends in no
// number. Leading zeros of the trailing digits belong to the prefix.
bool successor(const QString& aCode, char aType, MoneyKeyMode aMode, QString& aText)
{
    // "AB0041" splits into the prefix "AB00" and the digits "41"; the count gives 42, no wider
    // than before, so the result is "AB0042". "A00" has nothing left after its zeros, so it comes
    // back as it is with false.
    const QString t = withoutLeadingBlanks(aCode);
    const int l = int(t.size());
    int i = l;
    while (i > 0 && isDigit(t[i - 1]))
        --i;
    while (i < l && t[i] == u'0')
        ++i;
    const QString prefix = t.left(i);
    const QString digits = t.mid(i);
    bool ok = !digits.isEmpty();
    const qulonglong n = ok ? digits.toULongLong(&ok) : 0;
    if (!ok) {
        aText = prefix;
        return false;
    }
    TKeyBuff key{};
    moneyNumberKey(QString::number(n + 1), aType, key, aMode);
    const QString k = moneyNumberOfKey(key);
    QString code;
    // A text that is all number without leading zeros takes the key's own text, with whatever
    // alignment the mode gave it.
    if (i == 0) {
        code = k;
    } else {
        QString kept = k;
        if (!kept.isEmpty() && !isDigit(kept.back()))
            kept.chop(1);
        kept = withoutLeadingBlanks(kept);
        code = kept.size() <= l - i ? prefix + kept : kept;
    }
    if (code.size() > kMoneyNumberLength && i > 0)
        code.remove(i - 1, 1);
    aText = code;
    return true;
}

}  // namespace

QString moneyOrderCaption(char aType)
{
    switch (aType) {
    case motPAYMENT_ORDER: return QStringLiteral("Mokėjimo nurodymas");
    case motDIRECT_DEBIT: return QStringLiteral("Debeto pavedimas");
    case motCASH_INCOME: return QStringLiteral("Kasos pajamų orderis");
    case motCASH_EXPENSE: return QStringLiteral("Kasos išlaidų orderis");
    case motRECEIPT: return QStringLiteral("Pinigų priėmimo kvitas");
    case motRECEIPT_RECEIVED: return QStringLiteral("Gautas pinigų priėmimo kvitas");
    default: return {};
    }
}

QStringList moneyStatusCaptions()
{
    return {QStringLiteral("~I~šrašytas"), QStringLiteral("~A~tliktas"), QStringLiteral("~P~anaikintas")};
}

// mpsPOSTED shows the word for a cancelled document, the same as the last of moneyStatusCaptions.
// Statuses other than these two have no banner.
QString moneyStatusBanner(char aStatus)
{
    if (aStatus == mpsLOCKED)
        return QStringLiteral("UŽFIKSUOTAS");
    if (aStatus == mpsPOSTED)
        return QStringLiteral("PANAIKINTAS");
    return {};
}

bool moneyNumbersAsTyped() { return byteAt(DefaultMP2, gnrl::MoneyKeyModeAt) == 'N'; }

void moneyNumberKey(const QString& aNumber, char aType, TKeyBuff& aKey, MoneyKeyMode aMode)
{
    std::memset(aKey, 0, sizeof(TKeyBuff));
    // A blank number leaves the whole key zero, without even the type byte.
    if (aNumber.trimmed().isEmpty())
        return;
    const QString number = TrimRightSpaces(aNumber);
    if (aMode == MoneyKeyMode::Company && moneyNumbersAsTyped()) {
        const QByteArray stored = String2Kbl(number).left(kMoneyNumberLength);
        std::memcpy(aKey, stored.constData(), std::size_t(stored.size()));
    } else {
        // Padding on the left makes numbers sort by size: as plain text "9" comes after "10", but
        // with a blank before it, it comes first. MoneyKeyMode::RightAligned takes this branch
        // whatever the setting says.
        String2Key(dbMPTH, keys::MPTH::CodeOrderType, PadLeft(number, kMoneyNumberWidth), aKey);
    }
    aKey[kKeyTypeByte] = uint8_t(aType);
}

QString moneyNumberOfKey(const TKeyBuff& aKey)
{
    const auto* begin = reinterpret_cast<const char*>(aKey);
    // The number ends at its first zero byte, or at the type byte when it fills the whole space,
    // so the type is never read as part of the text.
    const auto* end = static_cast<const char*>(std::memchr(begin, 0, kKeyTypeByte));
    return Kbl2String(QByteArray(begin, end ? int(end - begin) : kKeyTypeByte));
}

QString moneyStoredNumber(const QString& aNumber, MoneyKeyMode aMode)
{
    TKeyBuff key{};
    // The type byte lies past the number, so any type gives the same text.
    moneyNumberKey(aNumber, motPAYMENT_ORDER, key, aMode);
    return moneyNumberOfKey(key);
}

bool nextMoneyNumber(TxBtrieve& aMpth, char aType, int32_t aCurrent, QString& aNumber, MoneyKeyMode aMode)
{
    // Declared first, so the caller's buffer and place come back at each return below.
    CursorKeeper keeper(aMpth, aCurrent);
    TKeyBuff candidate{};
    if (!newestOfType(aMpth, aType, candidate)) {
        // The first number takes the form of every later one, or "1" would sort after them.
        aNumber = moneyStoredNumber(QStringLiteral("1"), aMode);
        return true;
    }
    for (int collisions = 0;;) {
        QString code;
        if (!successor(moneyNumberOfKey(candidate), aType, aMode, code)) {
            aNumber = code;
            return false;
        }
        moneyNumberKey(code, aType, candidate, aMode);
        if (!keyExists(aMpth, candidate))
            break;
        // If the newest document is 41 but 42 exists, the count goes on from the highest number,
        // say 57, and tries 58. A second collision ends the loop, so the search cannot run on
        // without end.
        if (!highestOfType(aMpth, aType, candidate) || ++collisions == 2)
            break;
    }
    aNumber = moneyNumberOfKey(candidate);
    // Right-aligned numbers are handed back in upper case and padded to full width; numbers kept
    // as typed are returned just as the key holds them.
    if (aMode == MoneyKeyMode::RightAligned || !moneyNumbersAsTyped())
        aNumber = PadLeft(LtUpperCase(aNumber), kMoneyNumberWidth);
    return true;
}

}  // namespace vx
