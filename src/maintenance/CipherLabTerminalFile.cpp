/*
 * Turns a terminal's scan text into checked rows and two lists of document numbers, and looks up
 * the stock card of a scanned barcode. Bytes from disk pass a size check, then each line is split
 * and checked, and the numbers are sorted by kind only once the whole file has been read. The
 * barcode index works apart from this: it has to be filled for a store before a lookup can find
 * anything, and filling changes the current key and position of the card file it is given.
 */
#include "maintenance/CipherLabTerminalFile.h"

#include "cashbank/StatementXml.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Prod_Dat.h"
#include "data/Vexa_DB.h"
#include "maintenance/ImportSource.h"
#include "purchases/Prch_Dlg.h"

#include <QSet>
#include <cstring>

namespace vx {

namespace {

QString lineFault(const QString& aName, int aLine, const QString& aFault)
{
    return QStringLiteral("Failas ") + aName + QStringLiteral(", eilutė ") + QString::number(aLine) +
           QStringLiteral(": ") + aFault;
}

QString fieldFault(const CipherRow& aRow)
{
    // Exactly 255 characters pass and 256 are refused. The fault counts fields from 1, so aRow[2]
    // is reported as field 3.
    for (int i = 0; i < kCipherFields; ++i)
        if (aRow[i].size() > kCipherFieldLimit)
            return QStringLiteral("%1-as laukas ilgesnis nei %2 simbolių").arg(i + 1).arg(kCipherFieldLimit);
    if (aRow[0].isEmpty())
        return QStringLiteral("nenurodytas dokumento numeris");
    if (aRow[1].isEmpty())
        return QStringLiteral("nenurodytas barkodas");
    return {};
}

// Only whether ParseQuantity raises matters here; the parsed value is dropped. An exception of
// another type passes through to the caller.
bool quantityReads(const QString& aText)
{
    try {
        uint8_t decimals = 0;
        ::ParseQuantity(aText, decimals);
        return true;
    } catch (const EVexadorException&) {
        return false;
    }
}

}  // namespace

CipherRow splitCipherLine(const QString& aLine)
{
    CipherRow row;
    // Quotes have no meaning here, so a comma inside them still splits. "12,477,5" gives three
    // parts and leaves row[3] and row[4] empty; an empty line gives an empty row[0], which
    // fieldFault then refuses.
    const QStringList parts = aLine.split(u',');
    for (int i = 0; i < kCipherFields && i < parts.size(); ++i)
        row[i] = parts[i].trimmed();
    return row;
}

QChar cipherKind(const CipherRow& aRow)
{
    const QString kind = LtUpperCase(aRow[4].left(1));
    if (kind == QLatin1String("P") || kind == QLatin1String("I"))
        return kind[0];
    // Reached also when the fifth field holds some other letter: kind "X" with number "p17" still
    // gives 'P', and an empty kind with number "204" gives '2', which is neither.
    const QString first = LtUpperCase(aRow[0].left(1));
    return first.isEmpty() ? QChar() : first[0];
}

CipherTerminalData parseCipherTerminal(const QString& aName, const QByteArray& aBytes)
{
    CipherTerminalData data;
    // "a\r\nb\r\n" splits into three parts, the last one empty. That one is dropped, or every file
    // ending in a line break would be refused for a missing number. An empty line elsewhere is
    // still refused.
    QList<QByteArray> lines = aBytes.split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    // A document takes every line of its number whatever their kind, so one unreadable
    // quantity keeps the number from both lists.
    QSet<QString> unreadable;
    int number = 0;
    for (QByteArray bytes : lines) {
        ++number;
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        const CipherRow row = splitCipherLine(Ansi2String(bytes));
        const QString fault = fieldFault(row);
        if (!fault.isEmpty())
            throw ECipherLabFileError(lineFault(aName, number, fault));
        if (!quantityReads(row[2])) {
            unreadable.insert(row[0]);
            data.LeftOut << lineFault(aName, number,
                                      QStringLiteral("neteisingas kiekis \"%1\" (3-as laukas „Kiekis“), dokumentas „%2“ "
                                                     "neįkeliamas")
                                          .arg(row[2], row[0]));
        }
        data.Rows.push_back(row);
    }
    QSet<QString> purchases, invoices;
    for (const CipherRow& row : data.Rows) {
        const QChar kind = cipherKind(row);
        if ((kind != u'P' && kind != u'I') || unreadable.contains(row[0]))
            continue;
        const bool receipt = kind == u'P';
        // Each list has its own set, so a number whose lines carry both kinds appears once in each
        // list.
        QSet<QString>& seen = receipt ? purchases : invoices;
        if (!seen.contains(row[0])) {
            seen.insert(row[0]);
            (receipt ? data.Purchases : data.Invoices) << row[0];
        }
    }
    return data;
}

CipherTerminalData readCipherTerminalFile(const QString& aPath)
{
    ImportSource source(aPath);
    const auto refuseSize = [&](qint64 aSize) {
        if (const QString fault = statement::oversizeFault(aSize, kCipherMaxFileBytes); !fault.isEmpty())
            throw ECipherLabFileError(QStringLiteral("Failas ") + aPath + QStringLiteral(": ") + fault);
    };
    // Refused before anything is read into memory, and again should it have grown since.
    refuseSize(source.size());
    const QByteArray bytes = source.readUpTo(kCipherMaxFileBytes);
    refuseSize(bytes.size());
    return parseCipherTerminal(aPath, bytes);
}

}  // namespace vx

// A limit below 1 is raised to 1, so a count of zero cards may be passed in.
TCipherCollection::TCipherCollection(int32_t aLimit) : TSortedCollection(std::max<int32_t>(aLimit, 1), 10) {}

int32_t TCipherCollection::Compare(const cipher_product_record* const& aKey1,
                                   const cipher_product_record* const& aKey2) const
{
    // The full array is compared, including the bytes behind the text, so equal barcodes match
    // only when their unused bytes are equal too. The order is by byte, not alphabetical.
    return std::memcmp(aKey1->BarCode.Chars, aKey2->BarCode.Chars, sizeof aKey1->BarCode.Chars);
}

QStringList TCipherCollection::Fill(TVexaBtrieve& aCards, const code_type& aStore, const vx::RunHooks& aHooks)
{
    // Entries of an earlier fill go first, so two stores never mix; pointers that Find returned
    // before this are no longer valid.
    FreeAll();
    QStringList repeats;
    const auto quoted = [](const QString& aText) { return u'"' + aText + u'"'; };
    const auto cardName = [](const code_type& aAcct, const product_code_type& aCode) {
        return aCode.text() + u':' + aAcct.text();
    };
    aCards.SetKeyNumber(keys::PDHD::StoreProdCodeCtrlAcct);
    // With only the leading store part set and the rest zero, the search lands on the store's
    // first card. The key keeps a store's cards together, so the first card of another store ends
    // the loop.
    std::memset(aCards.Key(), 0, 255);
    std::memcpy(aCards.Key(), &aStore, sizeof aStore);
    for (bool ok = aCards.FindGreaterOrEqualRecord(); ok; ok = aCards.NextRecord()) {
        const auto& card = *static_cast<const product_header_record_type*>(aCards.Data());
        if (std::memcmp(&card.Store, &aStore, sizeof aStore) != 0)
            break;
        aHooks.step();
        aHooks.checkStop();
        if (card.Assembly != 'N' || card.BarCode.text().isEmpty())
            continue;
        auto item = std::make_unique<cipher_product_record>();
        item->BarCode = card.BarCode;
        item->CtrlAcct = card.CtrlAcct;
        item->ProdCode = card.ProdCode;
        item->Store = card.Store;
        int32_t at = 0;
        // The new item is freed by its unique_ptr when skipped. The text names the repeated card
        // first and the kept one second: "B7:2010" ir "A1:2010" means A1 stays in the index.
        if (Search(item.get(), at)) {
            const cipher_product_record* first = At(at);
            repeats << QStringLiteral("Barkodas ") + quoted(card.BarCode.text()) + QStringLiteral(" : ") +
                           quoted(cardName(card.CtrlAcct, card.ProdCode)) + QStringLiteral(" ir ") +
                           quoted(cardName(first->CtrlAcct, first->ProdCode));
            continue;
        }
        (void)Insert(std::move(item));
    }
    return repeats;
}

const cipher_product_record* TCipherCollection::Find(const QString& aBarCode) const
{
    const QByteArray stored = String2Kbl(aBarCode);
    cipher_product_record key{};
    // Tested before the key is filled, as a barcode longer than the field can equal no stored one.
    if (stored.size() > qsizetype(bar_code_type::MaxLength))
        return nullptr;
    key.BarCode.setRaw(stored);
    int32_t at = 0;
    return Search(&key, at) ? At(at) : nullptr;
}
