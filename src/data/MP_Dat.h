#pragma once
// Record of the money documents (vexaMPTH): payment orders, direct debits, cash orders and
// receipt vouchers on one file, told apart by OrderType.  A packed byte image of 599 bytes;
// from offset 514 three views share the bytes: the direct-debit fields, a note, and the
// accountable person named on a cash document.
#include "data/Fld_Dat.h"

namespace vx {
// Items of the money documents' (MPTH) field description that the program reads or writes
// by number.
enum MoneyItem : uint8_t {
    mpCode = 2, mpTransNo = 4, mpPersonCode = 5, mpPersonName = 6, mpPayeeCode = 7, mpPayeeAccount = 9,
    mpPayerCode = 10, mpPayerAccount = 12, mpAmount = 13, mpDebtLink = 15, mpPersonLink = 16, mpDescription = 18,
    mpDBAccount = 22, mpCode1 = 23, mpCode2 = 24, mpPaymentCode = 25, mpCustomerCode = 26, mpContract = 30,
    mpDebtPending = 38
};
}  // namespace vx

#pragma pack(push, 1)

struct [[gnu::packed]] mp_trans_header_record_type {
    struct [[gnu::packed]] on_acc_type {
        person_code_type PersonCode;       // employee or accountable person
        name_type PersonName;
    };

    char OrderType;                        // kind of money document (key 1 with Code)
    long_code_type Code;                   // document number
    int32_t Date;
    int32_t TransNo;                       // linked journal entry, 0 = none
    person_code_type PersonCode;           // person named on the document
    name_type PersonName;
    payee_record_type Payee;
    new_payer_record_type Payer;           // with the document amount and currency
    int32_t DebtLinkNo;                    // record position of the linked debt line, 0 = none
    int32_t oaLinkNo;                      // record position of the linked accountable-person line, 0 = none
    uint8_t _Type[1];
    description__array_type Description;
    uint8_t Print;
    char Status;
    int32_t ServiceDate;
    code_type DBAccount;
    code_type Code1;
    code_type Code2;
    uint8_t newPaymentCode[11];
    uint8_t CustomerCode[21];              // code of the payee with the bank
    char DebtPending;                      // kDebtPending: its debt line is still to be made
    uint8_t Pad256[42];
    union [[gnu::packed]] {
        struct [[gnu::packed]] {           // direct debit
            code_type Sender;
            code_type Receiver;
            mp_demand_string_type Contract;
            int32_t ContractDate;
            int32_t SentDate;
            mp_demand_string_type SentType;
            long_code_string_type SentDoc;
        };
        description_string_type _Notes;
        on_acc_type OnAcc;                 // cash document
    };
};

#pragma pack(pop)

// Saved, its debt line called for and not yet on the counterparty's card.
inline bool debtLinePending(const mp_trans_header_record_type& aOrder)
{
    return aOrder.DebtPending == kDebtPending && aOrder.DebtLinkNo == 0;
}
