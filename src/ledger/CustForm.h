#pragma once
// What the customer-lookup dialog base shows of a customer: the browser's columns in the
// order of the looked-up key (the edit's Tag 1 code, 2 name, 3 registration code, 4
// property), their scaled widths, and the one-line address. The dialogs that hold customer
// edits and the customer list report read them. UI thread only.
#include "data/Cust_Dat.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace vx {

// The browser's seven columns.
enum class CustomerColumn { Code, Property, Name, Register, VatCode, Phone, Address };

struct CustomerColumnSpec {
    CustomerColumn Column;
    QString Caption;
    int BaseWidth;
};

// The columns for a lookup edit's Tag, the key's own column first; empty for another Tag.
std::vector<CustomerColumnSpec> customerLookupColumns(int aTag);
// A column's width for the form's client width.
int customerColumnWidth(int aBaseWidth, int aClientWidth, int aBase = 642);

// The five address lines joined: the first trimmed, each further non-empty one after ", ".
QString customerAddressText(const customer_record_type& aCustomer);
// The texts of the seven columns, in CustomerColumn order.
QStringList customerColumnTexts(const customer_record_type& aCustomer);

}  // namespace vx
