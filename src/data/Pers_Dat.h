#pragma once
// Records of the persons (vexaPERS: employees and accountable persons) and of the jobs
// (vexaJOB): packed byte images.  Money fields are amount x 10000.
#include "data/Fld_Dat.h"

#pragma pack(push, 1)

struct [[gnu::packed]] person_record_type {
    person_code_type PersonCode;           // key 1
    code_type ControlAcct;
    code_type Dept;                        // department
    name_type Name;
    char Sex;
    code_type Post;                        // job (vexaJOB)
    char WageType;
    address_record_type Location;
    person_code_type PersonID;             // personal identity code
    social_id_type SocialID;               // social insurance number
    float DaysWorked;
    int32_t BirthDate;
    uint8_t Education[11];
    uint8_t Speciality[11];
    int32_t StartDate;                     // date employed
    int32_t WIncDate;                      // date of the last wage change
    uint8_t WYears;                        // years of service
    char MStatus;                          // marital status letter
    int32_t EndDate;                       // date dismissed
    uint8_t Order[11];                     // order number
    description_string_type Notes;
    int32_t PensionDate;
    int32_t PostalOrderDate;
    code_type BankCode;                    // vexaBANK
    r255_bank_acc_type BankAccount;        // IBAN
    wage_holiday_record_type Holiday;
    int64_t Privileges;
    wage_alimony_record_type Alimony;
    new_extra_payment_type Advance;
    person_wage_array_type Wages;
    int64_t PrivSume;                      // privileged sum
    int64_t PNPD;                          // tax-exempt income amount
    uint8_t Pad256[56];
};

struct [[gnu::packed]] job_record_type {
    code_type Code;                        // key 1
    name_type Name;
    uint8_t Category[11];
    code_type WageCode;                    // vexaWEXT
    new_extra_payment_type Extra;          // extra pay
};

#pragma pack(pop)
