/*
 * Builds card and line records in memory and, for the ProductFiles methods, passes them through
 * the data buffer of the file object: a record is copied into Data() and InsertRecord stores it.
 * Reading goes by a key buffer, with IsamOK telling whether a record came back. The methods that
 * store lines use the same builders as the free functions, so a stored line and one in memory
 * start from the same content. A line is tied to its card only by the three key fields copied from
 * it.
 */
#include "support/ProductFiles.h"

#include "data/Vexa_Dat.h"
#include "stock/Prod_Copy.h"
#include "stock/Prod_Det.h"


#include <cstring>
#include <map>

namespace vxtest {

namespace {

// Compares whole fields byte for byte, so two keys match only when the bytes behind the text match
// too. The walk in lines() uses this to see that it has left the card.
bool sameCard(const product_line_record_type& l, const product_header_record_type& c)
{
    return std::memcmp(&l.CtrlAcct, &c.CtrlAcct, sizeof l.CtrlAcct) == 0
           && std::memcmp(&l.ProdCode, &c.ProdCode, sizeof l.ProdCode) == 0
           && std::memcmp(&l.Store, &c.Store, sizeof l.Store) == 0;
}

product_line_record_type cardLine(const product_header_record_type& aCard, int32_t aDate, char aKind)
{
    product_line_record_type l{};
    l.CtrlAcct = aCard.CtrlAcct;
    l.ProdCode = aCard.ProdCode;
    l.Store = aCard.Store;
    l.Date = aDate;
    l._type = aKind;
    return l;
}

// The number is read from the file's buffer after the insert, because aLine is only copied from
// and keeps the No it came with.
int32_t insertLine(TVexaBtrieve& aFile, const product_line_record_type& aLine)
{
    std::memcpy(aFile.Data(), &aLine, sizeof aLine);
    aFile.InsertRecord();
    return static_cast<const product_line_record_type*>(aFile.Data())->No;
}

}  // namespace

product_header_record_type productCard(const char* aCtrlAcct, const char* aProdCode, const char* aStore,
                                       uint8_t aDecimal, char aSaleMethod, char aAssembly)
{
    product_header_record_type c{};
    c.CtrlAcct.setRaw(aCtrlAcct);
    c.ProdCode.setRaw(aProdCode);
    c.Store.setRaw(aStore);
    c.Name.setText(QStringLiteral("Prekė ") + QString::fromLatin1(aProdCode));
    c.Decimal = aDecimal;
    c.SaleMethod = aSaleMethod;
    c.Assembly = aAssembly;
    c.pType = 'P';
    return c;
}

const product_header_record_type& sampleCard(uint8_t aDecimal)
{
    // Inserting into a std::map leaves its other elements in place, so a reference handed out
    // earlier stays valid when a card with other decimals is added.
    static std::map<uint8_t, product_header_record_type> cards;
    auto found = cards.find(aDecimal);
    if (found == cards.end())
        found = cards.emplace(aDecimal, productCard("2010", "P1", "S1", aDecimal)).first;
    return found->second;
}

product_line_record_type stockLine(const product_header_record_type& aCard, const StockMove& aMove)
{
    product_line_record_type l = cardLine(aCard, aMove.Date, aMove.Kind);
    l.Units = aMove.Units;
    l.Cost = aMove.Cost;
    l.CustCode.setRaw(aMove.Customer);
    l.Doc.Code.setRaw(aMove.Doc);
    // A kind given in the move wins. Without one, an empty document number gives dbNONE and a
    // number such as "A1" gives dbINVC.
    l.Doc.Db = aMove.DocDb ? aMove.DocDb : uint8_t(*aMove.Doc ? dbINVC : dbNONE);
    l.flDate = aMove.LayerDate ? aMove.LayerDate : aMove.Date;
    // Tests the kind given in the move, not the derived one. It must follow the filling of l.Doc,
    // which is copied whole into the purchase reference.
    if (aMove.DocDb == dbPCHD) {
        l.Purchase.Sign = char(0xFF);
        l.Purchase.Doc = l.Doc;
    }
    return l;
}

// The line's own key is that of the kit's card and the Set fields hold the component's. The
// quantity goes to SetUnits, leaving Units unset.
product_line_record_type kitLine(const product_header_record_type& aCard, int32_t aDate, const KitPart& aPart)
{
    product_line_record_type l = cardLine(aCard, aDate, plKIT);
    l.SetCtrlAcct.setRaw(aPart.CtrlAcct);
    l.SetProdCode.setRaw(aPart.ProdCode);
    l.SetStore.setRaw(aPart.Store);
    l.SetUnits = aPart.Units;
    l.SetDecimal = aPart.Decimal;
    l.SetDescr.setText(QString::fromUtf8(aPart.Descr));
    return l;
}

std::unique_ptr<TProdCollection> cardList(const product_header_record_type& aCard,
                                          const std::vector<StockMove>& aMoves)
{
    auto list = std::make_unique<TProdCollection>(10, 10, aCard.Decimal, aCard.CtrlAcct, aCard.ProdCode, aCard.Store);
    int32_t no = 0;
    for (const StockMove& m : aMoves) {
        auto l = std::make_unique<product_line_class_type>(stockLine(aCard, m));
        // No file numbers these lines, so the count does it, starting from 1.
        l->Line.No = ++no;
        list->Add(std::move(l));
    }
    return list;
}

TVexaBtrieve& ProductFiles::file(db_type aDb) { return company_.file(aDb); }

product_header_record_type ProductFiles::addCard(const char* aCtrlAcct, const char* aProdCode, const char* aStore,
                                                 uint8_t aDecimal, char aSaleMethod, char aAssembly)
{
    const product_header_record_type c = productCard(aCtrlAcct, aProdCode, aStore, aDecimal, aSaleMethod, aAssembly);
    addCard(c);
    return c;
}

void ProductFiles::addCard(const product_header_record_type& aCard)
{
    std::memcpy(file(dbPDHD).Data(), &aCard, sizeof aCard);
    file(dbPDHD).InsertRecord();
}

int32_t ProductFiles::addLine(const product_header_record_type& aCard, const StockMove& aMove)
{
    return insertLine(file(dbPDLN), stockLine(aCard, aMove));
}

int32_t ProductFiles::addKitLine(const product_header_record_type& aCard, int32_t aDate, const KitPart& aPart)
{
    return insertLine(file(dbPDLN), kitLine(aCard, aDate, aPart));
}

void ProductFiles::addLines(const product_header_record_type& aCard, const std::vector<StockMove>& aMoves)
{
    for (const StockMove& m : aMoves)
        addLine(aCard, m);
}

product_header_record_type ProductFiles::addBalancedCard(const char* aCode, const std::vector<StockMove>& aMoves,
                                                         const char* aStore)
{
    product_header_record_type c = productCard("2010", aCode, aStore);
    int64_t units = 0;
    double value = 0;
    for (const StockMove& m : aMoves) {
        // Example: '+' 10 at 250, 'S' 3 at 250 and '-' 4 at 250 give 10 + 0 - 4 = 6 units and 2500
        // + 0 - 1000 = 1500 in value. The card is made with 0 decimals, so units times cost needs
        // no scaling.
        const int sign = m.Kind == '+' ? 1 : (m.Kind == 'U' || m.Kind == 'S') ? 0 : -1;
        units += sign * m.Units;
        value += sign * m.Units * m.Cost;
    }
    // The sum is kept in 64 bits, but the final total must fit the 32-bit field.
    c.OnHandUnits = int32_t(units);
    c.OnHand = value;
    // The totals have to be set before this call, since it stores a copy of the record as it is
    // now.
    addCard(c);
    addLines(c, aMoves);
    return c;
}

std::vector<product_line_record_type> ProductFiles::lines(const product_header_record_type& aCard)
{
    std::vector<product_line_record_type> out;
    product_line_record_type l = cardLine(aCard, 0, 0);
    TKeyBuff key{};
    // One copy takes all three fields, so they must lie next to each other in the record in this
    // order. The rest of the key, where date and number go, stays zero.
    std::memcpy(key, &l.CtrlAcct, sizeof l.CtrlAcct + sizeof l.ProdCode + sizeof l.Store);
    int32_t ref = 0;
    const TKeyNumber byCard = keys::PDLN::CtrlAcctProdCodeStoreDateNo;
    // Key, ref and l carry over from one call to the next. The walk ends when no record comes back
    // or the record belongs to another card, so a card without lines gives an empty vector.
    for (file(dbPDLN).SearchRecord(byCard, key, ref, &l); file(dbPDLN).IsamOK && sameCard(l, aCard);
         file(dbPDLN).xNextRecord(byCard, key, ref, &l))
        out.push_back(l);
    return out;
}

// Use aLine only when the result is true.
bool ProductFiles::line(int32_t aNo, product_line_record_type& aLine)
{
    TKeyBuff key{};
    std::memcpy(key, &aNo, sizeof aNo);
    int32_t ref = 0;
    file(dbPDLN).FindRecord(keys::PDLN::No, key, ref, &aLine);
    return file(dbPDLN).IsamOK;
}

std::unique_ptr<TProdCollection> ProductFiles::load(const product_header_record_type& aCard)
{
    auto list = std::make_unique<TProdCollection>(10, 10, aCard.Decimal, aCard.CtrlAcct, aCard.ProdCode, aCard.Store);
    const std::vector<product_line_record_type> stored = lines(aCard);
    // Taken from the first line in key order, not from the smallest flDate. The 0 for a card
    // without lines is never passed on, as the loop then does not run.
    const int32_t firstLayerDate = stored.empty() ? 0 : stored.front().flDate;
    for (const product_line_record_type& s : stored) {
        auto l = std::make_unique<product_line_class_type>();
        CopyProductLine(firstLayerDate, s, l->Line);
        list->Add(std::move(l));
    }
    return list;
}

}  // namespace vxtest
