#pragma once
// The audit file's Customers and Suppliers. Each section first lists the parties of the
// reported period (the documents' buyers and suppliers, the money orders' payers and payees,
// the journal's partners; the generic customer; the suppliers of the assets in use), then
// writes each with its card's identity and address, its account (its first debt card on an
// account of its side, else the trade debtors' or creditors' account) and its debt lines'
// balances, a customer with its invoices still open at the period's start. Both lists are
// built in every run, whatever the data types: the invoice and payment sections look the
// parties and their accounts up in them. UI thread only.
#include "taxreports/SaftCollections.h"

namespace vx::saft {

class SaftRun;
class SaftXml;

// The entry of aCode in the run's customer or supplier list; nullptr when it is not there.
customer_class_type* FindSaftCustomer(SaftRun& aRun, const code_type& aCode);
customer_class_type* FindSaftSupplier(SaftRun& aRun, const code_type& aCode);

// The customer list, and "Customers" when a data type other than the assets is on.
void WriteSaftCustomers(SaftRun& aRun, SaftXml& aXml);
// The supplier list and "Suppliers"; the customer list as well when the customers' section
// did not run (a file of the assets alone).
void WriteSaftSuppliers(SaftRun& aRun, SaftXml& aXml);

}  // namespace vx::saft
