#pragma once
// The product cards of a RunCompany and their stock lines written through the record
// manager, for the stock, invoice and report tests: a card in vexaPDHD, its movements,
// reservations and kit lines in vexaPDLN (numbered by the file), read back in the order of
// the line key and loaded into a card's line list the way the stock engine loads it. Cards
// and lines can also be made in memory alone.
#include "data/Prod_Dat.h"
#include "data/Vexa_DB.h"
#include "support/RunCompany.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TProdCollection;

namespace vxtest {

// One stored line of a card. Kind is the line letter; Units at the card's decimals, Cost in
// cents per unit; LayerDate 0 takes the line's Date.
struct StockMove {
    char Kind;
    int32_t Date;
    int32_t Units;
    double Cost = 0;
    const char* Customer = "";
    const char* Doc = "";
    int32_t LayerDate = 0;
    uint8_t DocDb = 0;  // the document's kind; 0 with a document number means a sales invoice
};

// A kit component: the component card's key and its quantity in one kit.
struct KitPart {
    const char* CtrlAcct;
    const char* ProdCode;
    const char* Store;
    int32_t Units;
    uint8_t Decimal = 0;
    const char* Descr = "";
};

// A card record (not stored) and a line of it built from a move (not stored, No 0).
product_header_record_type productCard(const char* aCtrlAcct, const char* aProdCode, const char* aStore,
                                       uint8_t aDecimal = 0, char aSaleMethod = 'F', char aAssembly = 'N');
// The card 2010/P1/S1 of the tests that work on one card in memory, units at aDecimal decimals.
const product_header_record_type& sampleCard(uint8_t aDecimal = 0);
product_line_record_type stockLine(const product_header_record_type& aCard, const StockMove& aMove);
product_line_record_type kitLine(const product_header_record_type& aCard, int32_t aDate, const KitPart& aPart);
// A card's list in memory with these lines, numbered 1, 2, ... in the order given; no layers.
std::unique_ptr<TProdCollection> cardList(const product_header_record_type& aCard,
                                          const std::vector<StockMove>& aMoves);

class ProductFiles {
public:
    explicit ProductFiles(RunCompany& aCompany) : company_(aCompany) {}

    TVexaBtrieve& file(db_type aDb);

    product_header_record_type addCard(const char* aCtrlAcct, const char* aProdCode, const char* aStore,
                                       uint8_t aDecimal = 0, char aSaleMethod = 'F', char aAssembly = 'N');
    // Stores a card made (and changed) by the test.
    void addCard(const product_header_record_type& aCard);
    // Stores the line and returns the number the file gave it.
    int32_t addLine(const product_header_record_type& aCard, const StockMove& aMove);
    int32_t addKitLine(const product_header_record_type& aCard, int32_t aDate, const KitPart& aPart);
    void addLines(const product_header_record_type& aCard, const std::vector<StockMove>& aMoves);
    // A stored card of "2010" with its lines, its units and value on hand those the lines give
    // (receipts '+' add, 'U' and 'S' leave alone, every other kind takes away).
    product_header_record_type addBalancedCard(const char* aCode, const std::vector<StockMove>& aMoves,
                                               const char* aStore = "S1");

    // The card's stored lines in the order of the line key (card, date, number).
    std::vector<product_line_record_type> lines(const product_header_record_type& aCard);
    // The stored line of that number; false when there is none.
    bool line(int32_t aNo, product_line_record_type& aLine);
    // The card's lines in a new list, each through CopyProductLine with the layer date of the
    // card's first stored line; no layers yet.
    std::unique_ptr<TProdCollection> load(const product_header_record_type& aCard);

private:
    RunCompany& company_;
};

}  // namespace vxtest
