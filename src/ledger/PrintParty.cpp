#include "ledger/PrintParty.h"

#include "data/Bank_Dat.h"
#include "data/Cust_Dat.h"
#include "data/Data_Utl.h"
#include "data/Utils.h"

namespace vx {

QString RecordItemText(TVexaBtrieve& aFile, const void* aRecord, uint8_t aItem)
{
    QString text;
    Data2String(aFile, aRecord, aItem, text);
    return text;
}

PrintParty ReadPrintParty(TVexaBtrieve* aCustomers, TVexaBtrieve* aBanks, const code_type& aCode,
                          const code_type* aBankCode)
{
    PrintParty p;
    if (ReadByCode(aCustomers, keys::CUST::Code, aCode, p.Card)) {
        p.Found = true;
        p.Name = RecordItemText(*aCustomers, &p.Card, vx::custName);
        p.Register = RecordItemText(*aCustomers, &p.Card, vx::custRegister);
        p.VatCode = RecordItemText(*aCustomers, &p.Card, vx::custVatCode);
        // The field description's item 6 spans all three lines (the address as one text), so
        // the first line is read from the record: a print of it would show the city twice.
        p.Address[0] = TrimRightSpaces(p.Card.Location.Address[0].text());
        for (int i = 1; i < 3; ++i)
            p.Address[i] = RecordItemText(*aCustomers, &p.Card, uint8_t(vx::custAddress + i));
        p.Phone = RecordItemText(*aCustomers, &p.Card, vx::custPhone);
        p.Fax = RecordItemText(*aCustomers, &p.Card, vx::custFax);
    } else {
        p.Name = Code2String(aCode);
    }
    bank_record_type bank{};
    if (aBankCode && ReadByCode(aBanks, keys::BANK::Code, *aBankCode, bank))
        p.BankName = bank.Name.text();
    return p;
}

}  // namespace vx
