#pragma once
// Field types of the data-file records and the small records that several file records embed.
// Every type here is packed (no alignment gaps), little-endian, trivially copyable and
// standard-layout, so a record is its own byte image on disk: zero it with `T r{}`, copy it
// with memcpy.  Stored text is 8-bit text in the legacy code page; text() and setText() of
// FixedText and CountedText convert through Kbl2String and String2Kbl, raw() and setRaw()
// keep the stored bytes.  Any unit may include this header.
// Records are declared [[gnu::packed]] inside the pack(1) regions: the pragma fixes the
// layout, the attribute lets the compiler refuse a reference or pointer to a misaligned
// field (an error in every build).  Read and write such a field by value.
#include "data/KBL.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
              "record layouts are little-endian byte images and are used in place");

namespace vx {

// text[N]: N bytes, left-aligned, NUL-filled; a read stops at the first NUL.  A code
// (MayFill) may use all N bytes with no terminator; any other text keeps room for one
// and holds at most N - 1 characters, also when read.
template <std::size_t N, bool MayFill>
struct FixedText {
    static_assert(N > 1);
    static constexpr std::size_t Size = N;
    static constexpr std::size_t MaxLength = MayFill ? N : N - 1;

    char Chars[N];

    QByteArray raw() const
    {
        const auto end = std::find(Chars, Chars + MaxLength, '\0');
        return QByteArray(Chars, end - Chars);
    }
    // Sets all N bytes to NUL, then copies at most MaxLength bytes of s.
    void setRaw(QByteArrayView s)
    {
        std::memset(Chars, 0, N);
        // An empty view may carry no data pointer, which memcpy must not be given.
        if (!s.isEmpty())
            std::memcpy(Chars, s.data(), std::min<std::size_t>(std::size_t(s.size()), MaxLength));
    }
    QString text() const { return Kbl2String(raw()); }
    // The converted text, cut to MaxLength characters (one byte each).
    void setText(const QString& s) { setRaw(String2Kbl(s)); }
    bool isEmpty() const { return Chars[0] == '\0'; }
    void clear() { std::memset(Chars, 0, N); }
};

// string[N]: a length byte (0..N) and N bytes of which only the first Length count.
// A stored length above N (a damaged record) is read as N, never beyond the field.
template <std::size_t N>
struct CountedText {
    static_assert(N >= 1 && N <= 255);
    static constexpr std::size_t MaxLength = N;

    uint8_t Length;
    char Chars[N];

    QByteArray raw() const { return QByteArray(Chars, std::min<std::size_t>(Length, N)); }
    // Zeroes the field (so unused bytes are stable), then stores at most N bytes of s.
    void setRaw(QByteArrayView s)
    {
        std::memset(Chars, 0, N);
        Length = uint8_t(std::min<std::size_t>(std::size_t(s.size()), N));
        if (Length != 0)
            std::memcpy(Chars, s.data(), Length);
    }
    QString text() const { return Kbl2String(raw()); }
    void setText(const QString& s) { setRaw(String2Kbl(s)); }
    bool isEmpty() const { return Length == 0; }
    void clear()
    {
        Length = 0;
        std::memset(Chars, 0, N);
    }
};

// Two fields of one type equal byte for byte, as a key compares them.
template <typename T>
bool sameBytes(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace vx

// Enumerations are stored as one byte holding the member's ordinal; records keep that
// byte as uint8_t so that any stored value, even an unknown one, is read as it stands.
enum extra_payment_mode_type : uint8_t { wpAMOUNT, wpPERCENT, wpTIMES };
enum report_line_type : uint8_t {
    ltEMPTY, ltACCOUNT, ltVARIABLE, ltFORMULA, ltDESCRIPTION, ltREPEAT, ltULINE, ltNEW_PAGE
};
enum line_print_option_type : uint8_t {
    proYES, proNO, proNON_ZERO, proFLUSH_LEFT, proFLUSH_RIGHT, proCENTERED, pro1, pro2, pro3, pro4
};
enum line_print_period_option_type : uint8_t {
    ppoBOTH, ppoBEGINNING, ppoTHIS, ppoENDING, ppoMONEY, ppoPC
};
enum line_variable_type : uint8_t { varA, varB, varC, varD, varE, varF };
enum product_history_count_type : uint8_t { pyBD, pyLY, pyYBL, pyYTD };

#pragma pack(push, 1)

// Codes: may fill their field.
using code_type = vx::FixedText<10, true>;
using long_code_type = vx::FixedText<21, true>;            // document numbers
using person_code_type = vx::FixedText<12, true>;
using product_code_type = vx::FixedText<14, true>;
using customer_register_code_type = vx::FixedText<12, true>;
using bar_code_type = vx::FixedText<16, true>;
using kword_type = vx::FixedText<16, true>;                // settings record keyword

// Other fixed texts: at most N - 1 characters.
using name_type = vx::FixedText<54, false>;
using customer_contact_type = vx::FixedText<31, false>;
using phone_number_type = vx::FixedText<10, false>;
using r255_bank_acc_type = vx::FixedText<24, false>;       // IBAN
using product_item_measure_type = vx::FixedText<13, false>;
using fixed_assets_measure_type = vx::FixedText<13, false>;
using social_id_type = vx::FixedText<11, false>;

// ILN (GLN): 13 digits packed two to a byte in the first 7 bytes, the last digit times 10
// in the seventh; all zero = none.
struct [[gnu::packed]] ILN_code_type {
    uint8_t Bytes[10];
};

// Counted texts.
using PathStr = vx::CountedText<79>;
using description_string_type = vx::CountedText<65>;
using formula_string_type = vx::CountedText<68>;
using wage_formula_string_type = vx::CountedText<80>;
using long_code_string_type = vx::CountedText<20>;
using mp_demand_string_type = vx::CountedText<17>;
using city_string_type = vx::CountedText<20>;
using post_code_string_type = vx::CountedText<10>;
using currency_picture_string_type = vx::CountedText<3>;   // "EUR", "LTL"
using on_account_notes_type = vx::CountedText<23>;
using r255_invoice_document_string_type = vx::CountedText<13>;
using address_line_type = vx::CountedText<40>;             // one line of an address

namespace vx {
// The width of a description line: of an entry, a money document, a note.
inline constexpr int kDescriptionLineWidth = int(description_string_type::MaxLength);
}  // namespace vx

using year_counter_type = uint8_t;                         // further open years, 0..4
using period_counter_type = uint8_t;                       // periods, 0..60

using description__array_type = description_string_type[3];
using year_last_trans_type = int32_t[5];                   // indexed by open year 0..4
using deduction_formula_string_array_type = wage_formula_string_type[16];
using add_tax_money_array_type = int64_t[4];               // money
using new_discount_array_type = int64_t[2];                // money
using product_sale_history_money_type = double[4];         // indexed by product_history_count_type
using product_cost_history_money_type = double[4];         // indexed by product_history_count_type
using product_revaluation_history_date_type = int32_t[4];  // indexed by product_history_count_type
using action_array_type = char[6];                         // indexed by line_variable_type

struct [[gnu::packed]] address_record_type {
    address_line_type Address[3];
    phone_number_type Phone;
    phone_number_type Fax;
    vx::FixedText<14, false> Country;
};

// Reference to a source document: its file kind (a db_type ordinal, also the document-kind
// tags) and its number.
struct [[gnu::packed]] long_doc_type {
    uint8_t Db;
    long_code_type Code;
};

// An amount, a percent or a multiplier; _Type (extra_payment_mode_type) chooses the view.
// The bytes the chosen view does not cover carry no meaning. The widest view comes first: an
// empty brace initialiser sets only a union's first member, and clang leaves the other bytes as
// they were, so `{}` would leave a stale amount behind a zero percent.
struct [[gnu::packed]] new_extra_payment_type {
    uint8_t _Type;
    union [[gnu::packed]] {
        int64_t Amount;  // wpAMOUNT, money
        float Percent;   // wpPERCENT
        float Times;     // wpTIMES
    };
};

struct [[gnu::packed]] new_balance_record_type {
    int64_t Debit;   // money
    int64_t Credit;  // money
};

struct [[gnu::packed]] r255_doc_customer_record_type {
    code_type Code;      // customer
    code_type BankCode;
    r255_bank_acc_type _Account;
};

struct [[gnu::packed]] payee_record_type {
    code_type Code;      // customer
    code_type BankCode;
    r255_bank_acc_type _Account;
};

struct [[gnu::packed]] new_payer_record_type {
    code_type Code;
    code_type BankCode;
    r255_bank_acc_type _Account;
    int64_t Amount;      // money: amount of the document
    currency_picture_string_type Currency;
};

// Tax of an invoice line: the amount per unit is a double.
struct [[gnu::packed]] new_tax_record_type {
    code_type Code;      // vexaWDED code
    char Mode;           // tax mode letter of the code
    double Amnt;
};

// Tax of a document: the amount is money.
struct [[gnu::packed]] new_money_tax_record_type {
    code_type Code;      // vexaWDED code
    char Mode;
    int64_t Amnt;        // money
};

struct [[gnu::packed]] new_iSAF_record_type {
    new_money_tax_record_type Tax;
    int64_t TaxableAmnt;  // money
};

struct [[gnu::packed]] currency_type {
    currency_picture_string_type Curr;
    float Rate2015;      // as stored
};

// A document's DebtPending byte while the debt line its save calls for is not yet on the card:
// set in the save's transaction, ended by the write that stores the line's link. Older
// files hold 0 there (the byte was padding).
inline constexpr char kDebtPending = 'T';

struct [[gnu::packed]] invoice_linked_credit_record_type {
    int32_t HdRecNo;     // record position in vexaDCHD
    int32_t LnRecNo;     // record position in vexaDCLN
};

struct [[gnu::packed]] person_wage_record_type {
    code_type Code;      // vexaWEXT
    new_extra_payment_type Extra;
};

struct [[gnu::packed]] wage_type {
    char _Type;          // type letter of the pay addition
    code_type Code;      // vexaWEXT
    int64_t Amount;      // money
};

struct [[gnu::packed]] wage_tax_record_type {
    code_type Code;      // vexaWDED
    int64_t Amnt;        // money
};

struct [[gnu::packed]] wage_add_ptax_record_type {
    int64_t Sume;        // money: base amount
    code_type Code;      // vexaWDED
    int64_t Amnt;        // money
};

struct [[gnu::packed]] wage_alimony_record_type {
    code_type Code;      // vexaWDED
    int32_t EndDate;
    name_type Receiver;
    code_type BankCode;  // vexaBANK
    r255_bank_acc_type BankAccount;
};

struct [[gnu::packed]] wage_holiday_record_type {
    int32_t StartDate;
    int32_t EndDate;
    description_string_type Notes;
};

struct [[gnu::packed]] way_bill_detail_record_type {
    int32_t n;           // line number
    name_type Name;
    product_item_measure_type Measure;
    float _Weight;
    int64_t Cost;        // money
};

struct [[gnu::packed]] drcr_subscriber_record_type {
    uint8_t Decimal;     // decimals of Units
    int32_t Units;
    double UnitSalePrice;
};

// One slot of a rates record.
struct [[gnu::packed]] rate_slot_record_type {
    currency_picture_string_type Picture;  // upper case
    // Up to 2014-12-31 the LTL for one unit of the currency; later the units of the
    // currency for one euro.
    float Rate2015;
    vx::CountedText<23> Descr;
};

// Header of a settings record.  On disk VarLen is the length of the variable part that
// follows; in memory the settings store decides.
struct [[gnu::packed]] general_record_type {
    kword_type KeyWord;
    uint16_t VarLen;
};

// Header of a stored field description.
struct [[gnu::packed]] scr_record_type {
    uint16_t Serial;     // first part of the description record's key
    uint8_t DB;          // db_type described
    uint8_t NItems;      // field items that follow, 0..69
};

using deduction_array_type = code_type[7];                 // vexaWDED codes; an empty one is skipped
using add_tax_array_type = wage_tax_record_type[4];
using tax_array_type = wage_tax_record_type[15];
using wage_array_type = wage_type[8];
using person_wage_array_type = person_wage_record_type[8];
using way_bill_detail_array_type = way_bill_detail_record_type[10];
using drcr_subscriber_array_type = drcr_subscriber_record_type[3];
using rates_record_array_type = rate_slot_record_type[13];

#pragma pack(pop)
