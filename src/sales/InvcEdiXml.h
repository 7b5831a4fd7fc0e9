#pragma once
// What the two EDI invoice documents share, without widgets: the files they are built
// from, the invariant number and date texts, the line quantity and unit prices, the unit
// code, the VAT rate of a tax code's group, the party texts of a customer card, the
// find-or-create child element and the file written beside its target and renamed into
// place. Numbers never pass through the user's locale. UI thread only (reads the loaded
// decimals).
#include "data/Cust_Dat.h"
#include "data/Fld_Dat.h"
#include "platform/error/Error.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <cstdint>
#include <optional>

class TVexaBtrieve;
struct invoice_detail_record_type;
struct invoice_header_record_type;
struct product_header_record_type;

namespace vx {

// A document file that could not be written ("Nepavyko įrašyti failo ...").
class EEdiFileError : public Error {
public:
    using Error::Error;
};

// The open files of the exporting dialog that a document is read from.
struct EdiFiles {
    TVexaBtrieve& Invc;
    TVexaBtrieve& Cust;
    TVexaBtrieve& Prod;
    TVexaBtrieve& Dedu;
    TVexaBtrieve& Lines;
};

// aValue fixed-point with aDecimals places, a point, no grouping; never "-0.00".
QString ediFixed(double aValue, int aDecimals);
// Header money (x 10000) with two decimals.
QString ediHeaderMoney(int64_t aAmount);
// The date as "2024-03-05"; a zero date is empty.
QString ediDate(int32_t aDate);
// A line price or amount in currency units: rounded to SalePriceDecimals half away from
// zero, written with four decimals.
QString ediLineMoney(double aValue);

// A line's quantity (rounded to three decimals) and its net and gross unit prices in
// cents, VAT taken out of or added to the discounted price by the tax mode.
struct EdiLineAmounts {
    double q = 0;
    double n = 0;
    double g = 0;
};
EdiLineAmounts ediLineAmounts(const invoice_detail_record_type& aLine);

// The line unit in capitals; a text holding "KG" is "KGM", else one holding "VNT" is
// aPieceCode; empty stays empty.
QString ediUnitCode(const QString& aMeasure, const QString& aPieceCode);

// The whole percentage of the VAT classifier entry equal to the tax code's group (the code
// itself when it is not in the file or has no group); 21 when no entry is equal.
int ediVatRate(TVexaBtrieve& aDedu, const code_type& aTaxCode);

// Record look-ups by code; false when there is none (an empty code finds nothing).
bool ediFindInvoice(TVexaBtrieve& aInvc, const QString& aCode, invoice_header_record_type& aInvoice);
bool ediFindCustomer(TVexaBtrieve& aCust, const code_type& aCode, customer_record_type& aCard);
bool ediFindProduct(TVexaBtrieve& aProd, const invoice_detail_record_type& aLine, product_header_record_type& aCard);

std::optional<customer_record_type> ediCustomer(TVexaBtrieve& aCust, const code_type& aCode);
// The card of the delivery place: error 1087 for an empty code, 1052 for an unknown one.
customer_record_type ediDeliveryCard(TVexaBtrieve& aCust, const code_type& aCode);
// Error 1017 unless the product card's bar code has 13 characters.
void ediCheckBarCode(const product_header_record_type& aCard);
// The range 1017 names for a 13-digit code.
extern const QString kEdiCodeLow, kEdiCodeHigh;
// aText between double quotes, as the messages show a value.
QString ediQuoted(const QString& aText);

// Party texts of a customer card.
QString ediIln(const customer_record_type& aCard);
QString ediRegistrationDigits(const customer_record_type& aCard);
QString ediVatCode(const customer_record_type& aCard);
// The three address lines, each followed by a blank, trimmed.
QString ediJoinedAddress(const customer_record_type& aCard);

// The child element of that name, created and appended when there is none; it takes the
// default namespace of the root when the file is read.
QDomElement ediChild(QDomElement aParent, const QString& aName);
// The child of that name holding aText in place of whatever it held.
QDomElement ediText(QDomElement aParent, const QString& aName, const QString& aText);
// A new child element, appended even when one of that name exists.
QDomElement ediAppend(QDomElement aParent, const QString& aName);

// aFolderText + "INVOICE_" + the invoice code made a safe file-name component + aExtension.
QString ediFileName(const QString& aFolderText, const QString& aInvoiceCode, const QString& aExtension);
// Writes the document in UTF-8 beside aFile and renames it into place, replacing an older
// file; a failure leaves no file of its own behind and raises EEdiFileError.
void ediSave(const QDomDocument& aDoc, const QString& aFile);

}  // namespace vx
