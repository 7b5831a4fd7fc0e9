/*
 * Moves stock lines between the stored record and the working copy, and tells whether a stored
 * record still matches. Each function splits on whether the line is a kit line, since kit and
 * movement lines are described by different fields. The comparison and the write-out treat the
 * purchase document alike: it counts only when the working line names a purchase.
 */
#include "stock/Prod_Copy.h"

#include "data/Vexa_Dat.h"
#include "stock/CardLines.h"
#include "stock/Prod_Det.h"

#include <algorithm>
#include <cstring>

namespace {

// Compares the text alone, so differing bytes behind it do not make two lines unequal.
bool sameText(const description_string_type& a, const description_string_type& b) { return a.raw() == b.raw(); }

bool namesPurchase(const product_line_record_type& l) { return l.Purchase.Doc.Db == dbPCHD; }

}  // namespace

void CopyProductLine(int32_t aFirstLayerDate, const product_line_record_type& aSource,
                     product_line_record_type& aTarget)
{
    aTarget = aSource;
    if (vx::isKitLine(aSource))
        return;
    // The line's own date wins even below aFirstLayerDate: with first layer date 110, Date 100 and
    // flDate 120 give 100, while Date 120 and flDate 100 give 110.
    aTarget.flDate = aSource.Date < aSource.flDate ? aSource.Date : std::max(int32_t{aSource.flDate}, aFirstLayerDate);
}

bool SameProductLine(const product_line_record_type& aStored, const product_line_record_type& aLine)
{
    if (aStored.No != aLine.No || aStored.Date != aLine.Date || aStored._type != aLine._type)
        return false;
    if (vx::isKitLine(aLine))
        return sameText(aStored.SetDescr, aLine.SetDescr) && vx::sameBytes(aStored.SetCtrlAcct, aLine.SetCtrlAcct)
               && vx::sameBytes(aStored.SetProdCode, aLine.SetProdCode) && vx::sameBytes(aStored.SetStore, aLine.SetStore)
               && aStored.SetDecimal == aLine.SetDecimal && aStored.SetUnits == aLine.SetUnits;
    // A purchase document left in the stored record is ignored when aLine names none, because
    // ProductLineToRecord would leave it there anyway.
    return vx::sameBytes(aStored.CustCode, aLine.CustCode) && aStored.TransNo == aLine.TransNo
           && sameText(aStored.Descr, aLine.Descr) && vx::sameDoc(aStored.Doc, aLine.Doc) && aStored.Units == aLine.Units
           && aStored.OnHandUnits == aLine.OnHandUnits && aStored.OnOrderUnits == aLine.OnOrderUnits
           && aStored.Cost == aLine.Cost && aStored.flDate == aLine.flDate
           && (!namesPurchase(aLine) || vx::sameDoc(aStored.Purchase.Doc, aLine.Purchase.Doc));
}

void ProductLineToRecord(const product_line_record_type& aLine, product_line_record_type& aRecord,
                         const code_type& aCtrlAcct, const product_code_type& aProdCode, const code_type& aStore)
{
    aRecord.No = aLine.No;
    // The card key comes from the arguments; the key held in aLine is not read.
    aRecord.CtrlAcct = aCtrlAcct;
    aRecord.ProdCode = aProdCode;
    aRecord.Store = aStore;
    aRecord.Date = aLine.Date;
    aRecord.Cost = aLine.Cost;
    aRecord._type = aLine._type;
    if (vx::isKitLine(aLine)) {
        aRecord.CustCode.clear();
        aRecord.TransNo = 0;
        // The text alone: the bytes after it may hold the line's display number.
        aRecord.SetDescr.setRaw(aLine.SetDescr.raw());
        aRecord.SetCtrlAcct = aLine.SetCtrlAcct;
        aRecord.SetProdCode = aLine.SetProdCode;
        aRecord.SetStore = aLine.SetStore;
        aRecord.SetDecimal = aLine.SetDecimal;
        aRecord.SetUnits = aLine.SetUnits;
        // Leaves the movement fields below untouched for a kit line.
        return;
    }
    aRecord.CustCode = aLine.CustCode;
    aRecord.TransNo = aLine.TransNo;
    aRecord.Descr = aLine.Descr;
    aRecord.Doc = aLine.Doc;
    aRecord.Units = aLine.Units;
    aRecord.OnHandUnits = aLine.OnHandUnits;
    aRecord.OnOrderUnits = aLine.OnOrderUnits;
    aRecord.flDate = aLine.flDate;
    aRecord.ItemNo = 0;
    if (namesPurchase(aLine)) {
        aRecord.Purchase.Sign = char(0xFF);
        aRecord.Purchase.Doc = aLine.Purchase.Doc;
    }
}
