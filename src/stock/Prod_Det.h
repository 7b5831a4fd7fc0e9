#pragma once
// A product card's movement lines in memory. TProdCollection keeps one card's lines in the
// order of Compare, together with the cost layers that SetOnHandData recomputes from them
// (layers are never stored), and answers the card's totals from those layers. Every line
// object takes a serial number when made, so two distinct lines never compare equal and a
// run sorts the same way every time. Quantities are integers at the card's decimals, costs
// doubles in cents; nothing here rounds a cost. No file is read or written here; UI thread.
#include "data/Collect.h"
#include "data/Prod_Dat.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// Line kinds (_type of product_line_record_type).
constexpr char plRECEIPT = '+';      // units come in at Cost
constexpr char plFREE_ISSUE = '-';   // issue of a card with free choice of layer
constexpr char plFIFO_ISSUE = 'F';   // issue of a first-in-first-out card
constexpr char plLIFO_ISSUE = 'L';   // issue of a last-in-first-out card
constexpr char plRESERVATION = 'U';  // units reserved for a document; never in a layer
constexpr char plKIT = 'S';          // component of a kit card (the kit view of the record)
constexpr char plLAYER = 'O';        // computed layer: units on hand at one cost; never stored

namespace vx {

constexpr bool isReceiptLine(const product_line_record_type& l) { return l._type == plRECEIPT; }
constexpr bool isIssueKind(char aKind) { return aKind == plFREE_ISSUE || aKind == plFIFO_ISSUE || aKind == plLIFO_ISSUE; }
constexpr bool isIssueLine(const product_line_record_type& l) { return isIssueKind(l._type); }
constexpr bool isReservationLine(const product_line_record_type& l) { return l._type == plRESERVATION; }
constexpr bool isKitLine(const product_line_record_type& l) { return l._type == plKIT; }
constexpr bool isLayerLine(const product_line_record_type& l) { return l._type == plLAYER; }

// A 64-bit quantity brought into the Integer range, saturating at +-2147483647.
int32_t clampUnits(int64_t aUnits);

// -1, 0 or 1 as a sorts before, with or after b: one step of a Compare. By value: the
// fields compared are packed record fields, to which no reference may bind.
template <typename A>
constexpr int32_t threeWay(A a, A b)
{
    return a < b ? -1 : b < a ? 1 : 0;
}

}  // namespace vx

class TProdCollection;

namespace vx {

// The three texts of message 1017 for a card's sum of units beyond the Integer range.
QStringList unitsOutOfRangeTexts(uint8_t aDecimal, int64_t aUnits);
// The units of the final layers, unclamped (after SetOnHandData or SetFinalLayers).
int64_t finalLayerUnits(const TProdCollection& aList);

}  // namespace vx

// The work line: one record and the serial number that makes the object unique.
class product_line_class_type {
public:
    // Serials for the objects one walk makes one after another, taken from the common count
    // a block at a time: the count's atomic step would otherwise wait, for every object, until
    // the stores of the one before reached memory. Every object the walk makes takes its
    // serial from the one block, so that they stay in the order made.
    class SerialBlock {
    public:
        uint64_t next();

    private:
        uint64_t next_ = 0;
        uint64_t end_ = 0;
    };

    product_line_class_type();
    explicit product_line_class_type(const product_line_record_type& aLine);
    explicit product_line_class_type(SerialBlock& aSerials);
    product_line_class_type(const product_line_record_type& aLine, SerialBlock& aSerials);
    product_line_class_type(const product_line_class_type&) = delete;
    product_line_class_type& operator=(const product_line_class_type&) = delete;

    product_line_record_type Line;

    // Increasing in the order the objects were made; never shared by two objects.
    uint64_t Serial() const { return serial_; }
    // The object stands for a new line from now on: it takes the serial a new object would.
    void Renew(SerialBlock& aSerials);

private:
    uint64_t serial_;
};

// One card's lines in the order of Compare: its movement dates in order; on each date the
// receipts, the issues, then the layers at the end of that date; all reservations last.
// Owns its lines and takes no item cap: a card's history can pass 99 999 items.
class TProdCollection : public TSortedCollection<product_line_class_type> {
public:
    TProdCollection(int32_t aLimit, int32_t aDelta, uint8_t aDecimal, const code_type& aProdCtrlAcct,
                    const product_code_type& aProdCode, const code_type& aProdStore);

    product_line_class_type Negative;  // after SetOnHandData: the last final layer below zero, else zero
    uint8_t pcDecimal;                 // the card's Decimal
    code_type pcCtrlAcct;              // the card's key
    product_code_type pcCode;
    code_type pcStore;

    const product_line_record_type& Line(int32_t aIndex) const { return At(aIndex)->Line; }
    // Inserts at the line's place; a line is never declined (distinct lines never compare equal).
    void Add(std::unique_ptr<product_line_class_type> aLine);
    // Adds many lines at once: into an empty list they are sorted and appended, so that a
    // long history costs no shifting of the list.
    void AddAll(std::vector<std::unique_ptr<product_line_class_type>> aLines);

    int32_t Compare(const product_line_class_type* const& aKey1,
                    const product_line_class_type* const& aKey2) const override;

    // The latest Date of an issue line, 0 when there is none.
    int32_t flDate() const;
    // From the end while the lines are layers or reservations: the layer units (on hand
    // after the last movement, once SetOnHandData has run) and the reserved units.
    void AvailableUnits(int32_t& aOnHand, int32_t& aOrdered) const;
    // Drops the layer lines and recomputes them from the movements: one layer per exact unit
    // cost, a copy of every layer at the end of each movement date, the final layers after
    // the last line. Reservations and kit lines take no part. Movements changed where they
    // lie (out of the list's order) are walked in the list's order all the same.
    void SetOnHandData();
    // SetOnHandData without the copies per date: only the final layers, which is all that
    // AvailableUnits and TotalProduct read. A card with many open costs over many dates
    // would otherwise hold dates x costs layer lines.
    void SetFinalLayers();
    // Adds movements to a list whose layers are its final ones (SetFinalLayers, nothing added
    // since): when every one of them sorts after every movement listed, the final layers go
    // on from the listed ones instead of being recomputed from the first movement; otherwise
    // Add and SetFinalLayers. The list is then what those two give.
    void AddAtEnd(std::vector<std::unique_ptr<product_line_class_type>> aMoves);
    // The units on hand at aDate in the layer of aCost (the last layer within half of the
    // last shown decimal of a purchase price; aCost becomes its exact cost), or in all
    // layers of that date when aCost is 0. False with message 1126 (1125 for cost 0) when
    // there is no such layer, aOnHand then 0; an empty list gives false and no message.
    bool UnitsWithCostOnHand(double& aCost, int32_t aDate, int32_t& aOnHand, QString& aErrMsg) const;
    // The card's totals from the final layers: units and value on hand, reserved units.
    // Units beyond the Integer range give +-2147483647, message 1017 and false (reserved
    // units then 0, the value in full).
    bool TotalProduct(uint8_t aDecimal, int32_t& aOnHandUnits, double& aOnHand, int32_t& aOnOrderUnits,
                      QString& aErrMsg) const;
    // TotalProduct's units and value on hand alone, read from the end of the list.
    bool OnHandTotal(uint8_t aDecimal, int32_t& aOnHandUnits, double& aOnHand, QString& aErrMsg) const;
    // The lines that are not layers (movements, reservations, kit lines), in the list's order.
    // Right after SetOnHandData or SetFinalLayers, while no line has come in, gone out or been
    // put in another's place, the layers are known by their places and not read: a card's
    // layer copies outnumber its lines. A layer is never changed into another kind in place.
    std::vector<const product_line_class_type*> StoredLines() const;
    // StoredLines' lines, read where they lie, while their places are known without reading a
    // line; none once a line has come in, gone out or been put in another's place.
    class PlacedLines {
    public:
        PlacedLines(const TProdCollection& aList, const std::vector<uint32_t>& aPlaces)
            : list_(aList), places_(aPlaces)
        {
        }
        std::size_t size() const { return places_.size(); }
        const product_line_class_type* operator[](std::size_t aAt) const { return list_.At(int32_t(places_[aAt])); }

    private:
        const TProdCollection& list_;
        const std::vector<uint32_t>& places_;
    };
    std::optional<PlacedLines> KnownStoredLines() const
    {
        return storedAt_ == Changes() ? std::optional<PlacedLines>(std::in_place, *this, stored_) : std::nullopt;
    }
    // Display numbers in ItemNo: a running number, negative for a line of the date of the
    // numbered line above it; layers 0. A kit line whose description reaches the bytes of
    // ItemNo keeps the description and gets no number. aRange is not used.
    void SetRange(int32_t aRange = 0);

private:
    void setLayers(bool aSnapshots);
    // The places of the lines that are not layers, as setLayers left the list at Changes()
    // storedAt_; stale once Changes() moves on.
    std::vector<uint32_t> stored_;
    uint64_t storedAt_ = UINT64_MAX;
    // A list of another class (the cost and first-in lists) orders by a Compare of its own,
    // which the card's compact key does not stand for.
    bool ordersByCardKey() const;
};
