#pragma once
// A document party as the template prints show it, read from its customer card: name,
// register and VAT codes, the three address lines, phone, fax, and the name of a bank.
// Without a card the name is the code's text and the rest is empty. Reads the given
// files only. UI thread only.
#include "data/Cust_Dat.h"
#include "data/Vexa_DB.h"
#include "ledger/CardRecords.h"
#include "ledger/LedgerRun.h"

#include <QString>

namespace vx {

// Item aItem of aRecord as text, through aFile's field description.
QString RecordItemText(TVexaBtrieve& aFile, const void* aRecord, uint8_t aItem);

// The record of aCode on the code key aKey; false for an empty code, a null file or none.
template <class R>
bool ReadByCode(TVexaBtrieve* aFile, TKeyNumber aKey, const code_type& aCode, R& aRecord)
{
    if (!aFile || aCode.isEmpty() || !findByCode(*aFile, aKey, aCode.raw()))
        return false;
    aRecord = rec<R>(*aFile);
    return true;
}

struct PrintParty {
    bool Found = false;
    customer_record_type Card{};
    QString Name, Register, VatCode, Address[3], Phone, Fax, BankName;
};

// aCustomers (CUST) is searched for aCode, aBanks (BANK) for *aBankCode; either file may be
// null, and aBankCode null reads no bank.
PrintParty ReadPrintParty(TVexaBtrieve* aCustomers, TVexaBtrieve* aBanks, const code_type& aCode,
                          const code_type* aBankCode);

}  // namespace vx
