/*
 * Writes one fixed-width, comma-separated line for each card that lies in all four ranges and
 * passes cipherLabExported. The cards are walked in account order, so the account range sets where
 * the walk starts and where it can end, while the other three only filter. Output goes through a
 * WholeFile and counts only once commit succeeds; a stop or a throw leaves before that.
 */
#include "maintenance/CipherLabStockFile.h"

#include "data/Data_Utl.h"
#include "data/FixedPoint.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Vexa_DB.h"
#include "maintenance/MaintenanceTool.h"
#include "stock/CardLines.h"

#include <QFile>
#include <cmath>
#include <cstring>

namespace vx {

namespace {

// With four commas and the line end, a line has 14 + 30 + 14 + 14 + 4 + 2 = 78 characters.
constexpr int kFieldWidth = 14, kNameWidth = 30;
constexpr int kNameSortWidth = 53;

// A number too wide is refused, because cutting it would give another value; barcodes and names
// are cut instead. 12.5000 gets seven spaces in front.
QString numberField(const product_header_record_type& aCard, const QString& aText, const QString& aWhat)
{
    if (aText.size() > kFieldWidth)
        throw EVexadorException(1105,
                                QStringLiteral("Kortelės ") + cardText(aCard.CtrlAcct, aCard.ProdCode, aCard.Store) +
                                    QLatin1Char(' ') + aWhat,
                                QStringLiteral("14 simbolių"));
    return aText.rightJustified(kFieldWidth, u' ');
}

struct ExportRanges {
    SortRange Acct, Code, Store, Name;

    explicit ExportRanges(const CipherLabExportRequest& r)
        : Acct(sortRange(dbPDHD, keys::PDHD::CtrlAcctProdCodeStore, r.FrCtrlAcct, r.ToCtrlAcct, kCardAcctSortWidth)),
          Code(sortRange(dbPDHD, keys::PDHD::ProdCodeStoreCtrlAcct, r.FrProdCode, r.ToProdCode, kCardCodeSortWidth)),
          Store(sortRange(dbPDHD, keys::PDHD::StoreProdCodeCtrlAcct, r.FrStore, r.ToStore, kCardStoreSortWidth)),
          Name(sortRange(dbPDHD, keys::PDHD::Name, r.FrName, r.ToName, kNameSortWidth))
    {
    }
};

// A missing file counts as empty, so appending to it starts a new one; a file that exists but
// cannot be opened is error 5.
QByteArray readOld(const QString& aPath)
{
    QFile old(aPath);
    if (!old.exists())
        return {};
    if (!old.open(QIODevice::ReadOnly))
        throw EVexadorException(5, aPath);
    return old.readAll();
}

}  // namespace

// Without a positive sale price the value on hand is divided by the quantity: 1000 for 4 units
// gives 250. A quantity of 0 takes the first branch, which avoids a division by zero.
double cipherLabUnitPrice(const product_header_record_type& aCard)
{
    if (aCard.UnitSalePrice > 0 || aCard.OnHandUnits == 0)
        return std::round(aCard.UnitSalePrice);
    return aCard.OnHand / Fixed2Float(aCard.Decimal, aCard.OnHandUnits);
}

// The comma separates fields, so commas in the name become spaces and one in the price becomes a
// point.
QByteArray cipherLabStockLine(const product_header_record_type& aCard)
{
    const QString barcode = aCard.BarCode.text().left(kFieldWidth).rightJustified(kFieldWidth, u' ');
    QString name = aCard.Name.text();
    name.replace(u',', u' ');
    name = name.leftJustified(kNameWidth, u' ', true);
    const QString units = QString::number(Fixed2Float(aCard.Decimal, aCard.OnHandUnits), 'f', 4);
    QString price = Float2MoneyStr(2, cipherLabUnitPrice(aCard));
    price.replace(u',', u'.');
    const QString comma = QStringLiteral(",");
    return String2Ansi(barcode + comma + name + comma + numberField(aCard, units, QStringLiteral("kiekis")) + comma +
                       numberField(aCard, price, QStringLiteral("kaina")) + comma + QStringLiteral("\r\n"));
}

// With aZeroUnits the quantity is not looked at, so negative stock passes too.
bool cipherLabExported(const product_header_record_type& aCard, bool aZeroUnits)
{
    return aCard.Assembly == 'N' && !aCard.BarCode.text().isEmpty() && (aZeroUnits || aCard.OnHandUnits >= 1);
}

CipherLabExportCount writeCipherLabStockFile(TxBtrieve& aCards, const CipherLabExportRequest& aRequest,
                                             const RunHooks& aHooks, const WholeFile::Opener& aOpen)
{
    const ExportRanges ranges(aRequest);
    // Bytes behind the account part stay 0x00 in from and 0xFF in to, so the span takes in every
    // product code and store of the two limiting accounts. typed is cleared in between, so nothing
    // of the first limit is left in the second.
    TKeyBuff from{}, to{}, typed{};
    std::memset(to, 0xFF, sizeof to);
    String2Key(dbPDHD, keys::PDHD::CtrlAcctProdCodeStore, aRequest.FrCtrlAcct, typed);
    std::memcpy(from, typed, kCardAcctSortWidth);
    std::memset(typed, 0, sizeof typed);
    String2Key(dbPDHD, keys::PDHD::CtrlAcctProdCodeStore, aRequest.ToCtrlAcct, typed);
    std::memcpy(to, typed, kCardAcctSortWidth);

    // The old content is read before the output is opened and becomes the start of the new file.
    const QByteArray old = aRequest.Append ? readOld(aRequest.Path) : QByteArray();
    WholeFile out(aRequest.Path, aOpen);
    if (!out.open())
        throw EVexadorException(5, aRequest.Path);
    QFile& device = out.device();
    const auto write = [&](const QByteArray& aBytes) {
        if (device.write(aBytes) != aBytes.size())
            throw EVexadorException(101, aRequest.Path);
    };
    write(old);

    CipherLabExportCount count;
    aHooks.startProgress(RecordsInKeyRange(aCards, keys::PDHD::CtrlAcctProdCodeStore, from, to),
                         QStringLiteral("minutėlę..."));
    aCards.SetKeyNumber(keys::PDHD::CtrlAcctProdCodeStore);
    std::memcpy(aCards.Key(), from, sizeof from);
    for (bool ok = aCards.FindGreaterOrEqualRecord(); ok; ok = aCards.NextRecord()) {
        aHooks.step();
        if (aHooks.stopRequested && aHooks.stopRequested()) {
            count.Stopped = true;
            break;
        }
        const auto& card = *static_cast<const product_header_record_type*>(aCards.Data());
        const QByteArray acct = recordKeySort(dbPDHD, keys::PDHD::CtrlAcctProdCodeStore, &card, kCardAcctSortWidth);
        const QByteArray code = recordKeySort(dbPDHD, keys::PDHD::ProdCodeStoreCtrlAcct, &card, kCardCodeSortWidth);
        const QByteArray store = recordKeySort(dbPDHD, keys::PDHD::StoreProdCodeCtrlAcct, &card, kCardStoreSortWidth);
        const QByteArray name = recordKeySort(dbPDHD, keys::PDHD::Name, &card, kNameSortWidth);
        if (inSortRange(ranges.Acct, acct, kCardAcctSortWidth) && inSortRange(ranges.Code, code, kCardCodeSortWidth) &&
            inSortRange(ranges.Store, store, kCardStoreSortWidth) && inSortRange(ranges.Name, name, kNameSortWidth)) {
            if (cipherLabExported(card, aRequest.ZeroUnits)) {
                write(cipherLabStockLine(card));
                ++count.Written;
            }
        } else if (acct.left(kCardAcctSortWidth) > ranges.Acct.To) {
            // In account order no later card can come back into range. A card that fails only
            // another range is passed over and the walk goes on.
            break;
        }
    }
    aHooks.stopProgress();
    // Returns without commit; Written still holds the lines counted up to the stop.
    if (count.Stopped)
        return count;
    if (!out.commit())
        throw EVexadorException(out.renameFailed() ? 5 : 101, aRequest.Path);
    return count;
}

}  // namespace vx
