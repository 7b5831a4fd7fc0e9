#pragma once
// Status letters of the primary documents as the ledger's period routines read and write
// them: which letters make a document final, the letter the locking writes, and the kinds
// of money documents; the letters of the sales invoices (status, stock state, kind) that the
// stock, sales and report units read; the use letters of the fixed assets; and the modes of
// the document transfer dialogs. Any unit may include this header; constants only.
#include <cstddef>

// Money documents (vexaMPTH), field Status.
constexpr char mpsLOCKED = 'A';   // fixed by the locking of primary documents
constexpr char mpsPOSTED = 'P';   // fixed by its own dialog
// Money documents, field OrderType.
constexpr char motPAYMENT_ORDER = 'B';
constexpr char motCASH_EXPENSE = 'C';
constexpr char motDIRECT_DEBIT = 'D';
constexpr char motRECEIPT = 'P';           // "Pinigų priėmimo kvitas" written out
constexpr char motCASH_INCOME = 'R';
constexpr char motRECEIPT_RECEIVED = 'U';  // "Pinigų priėmimo kvitas" received

// Sales invoices (vexaINVC), field Mode: the stock state, what the stock engine has done.
constexpr char invmNONE = 'P';           // nothing done to the stock
constexpr char invmISSUED = 'I';         // the goods left the stock
constexpr char invmRESERVED = char(254); // the goods are reserved
constexpr char invmRETURNED = 'G';       // the goods came back
constexpr char invmWRITTEN_OFF = 'N';    // written off
constexpr char invmPRODUCED = 'm';       // written off, the kits produced
constexpr char invmMOVED = 'k';          // moved to another store or stock account
constexpr char invmREPRICED = 'e';       // moved with a new cost
constexpr char invLOCKED = 'U';   // fixed by the locking
constexpr char invFINAL = 'n';    // final by the invoice's own rules: annulled by a first delete
// Sales invoices, field Status: what the user chose, in the order of the status radio group.
constexpr char invsPREPARED = 'P';     // nothing is done to the stock
constexpr char invsORDERED = 'U';      // the goods are reserved
constexpr char invsISSUED = 'I';       // the goods leave the stock
constexpr char invsPAID = 'A';         // paid; the goods leave the stock
constexpr char invsWRITTEN_OFF = 'N';  // written off (also the production of kits)
constexpr char invsMOVED = 'k';        // moved to another store or stock account
constexpr char invsREPRICED = 'e';     // moved with a new cost
constexpr char invsRETURNED = 'G';     // returned by the buyer; the goods come back
// Sales invoices, field InvType: the kind, in the order of the kind radio group.
constexpr char invtVAT = 'P';      // "PVM SF"
constexpr char invtWAYBILL = 'V';  // "Važtar."
constexpr char invtNO_VAT = 'n';   // "nePVM"

// A letter with its radio caption (UTF-8); the radio index is the place in the table.
struct InvoiceLetter {
    char Letter;
    const char* Caption;
};
inline constexpr InvoiceLetter InvoiceStatuses[] = {
    {invsPREPARED, "Paruošta"}, {invsORDERED, "Užsakyta"},  {invsISSUED, "Išduota"},  {invsPAID, "Apmokėta"},
    {invsWRITTEN_OFF, "Nurašyta"}, {invsMOVED, "Perkelta"}, {invsREPRICED, "Perkaina"}, {invsRETURNED, "Grąžinta"},
};
inline constexpr InvoiceLetter InvoiceTypes[] = {{invtVAT, "PVM SF"}, {invtWAYBILL, "Važtar."}, {invtNO_VAT, "nePVM"}};

// The radio index of a letter; a letter outside the table shows as index 0.
template <std::size_t N>
constexpr int InvoiceLetterIndex(const InvoiceLetter (&aTable)[N], char aLetter)
{
    for (std::size_t i = 0; i < N; ++i)
        if (aTable[i].Letter == aLetter)
            return int(i);
    return 0;
}
// The letter of a radio index; an index outside the table gives the first letter.
template <std::size_t N>
constexpr char InvoiceLetterOfIndex(const InvoiceLetter (&aTable)[N], int aIndex)
{
    return aIndex >= 0 && std::size_t(aIndex) < N ? aTable[aIndex].Letter : aTable[0].Letter;
}
// Whether a letter is one of the table's.
template <std::size_t N>
constexpr bool IsInvoiceLetter(const InvoiceLetter (&aTable)[N], char aLetter)
{
    for (std::size_t i = 0; i < N; ++i)
        if (aTable[i].Letter == aLetter)
            return true;
    return false;
}
// Purchase invoices (vexaPCHD), field Status.
constexpr char prchsPAID = 'A';      // paid: its stock receipts are acquisitions
constexpr char prchsRECEIVED = 'G';  // received: its stock receipts are acquisitions
constexpr char prchsRETURNED = 'N';  // returned to the supplier
// Purchase invoices (vexaPCHD), field Mode: the stock action done.
constexpr char prchLOCKED = 'U';
constexpr char prchFINAL = 'a';      // never an acquisition for the stock reports
constexpr char prchRETURNED = 'N';   // the goods went back: its issue lines are negative acquisitions
// Waybills (vexaWAYB), field Status.
constexpr char wbFINAL = 'P';
constexpr char wbLOCKED = 'v';
// Advance sheets (vexaAVHD) and pay sheets (vexaWPHD), field Status.
constexpr char wsPOSTED = 'I';

// Fixed assets (vexaFAHD), field Mode: the use letter, the card's "Naudojama" items in order;
// 'P' has no item and comes from stored data only.
constexpr char faUSE_IN_USE = 'T';      // "Taip"
constexpr char faUSE_MARKED = '*';      // "*Taip": in use, marked
constexpr char faUSE_NOT_IN_USE = 'N';  // "Ne"
constexpr char faUSE_FINISHED = 'B';    // "Baigta"
constexpr char faUSE_ACCEPTED = 'P';    // accepted from stored data
// Whether the monthly depreciation run takes an asset: every letter but 'N', 'B' and 'P',
// so also a card saved with no item chosen (zero).
constexpr bool IsDepreciatedByRun(char aMode)
{
    return aMode != faUSE_NOT_IN_USE && aMode != faUSE_FINISHED && aMode != faUSE_ACCEPTED;
}

// Whether a document's letter makes it final for the period close.
constexpr bool IsFinalMoneyOrder(char aStatus) { return aStatus == mpsLOCKED || aStatus == mpsPOSTED; }
constexpr bool IsFinalInvoice(char aMode) { return aMode == invLOCKED || aMode == invFINAL; }
constexpr bool IsFinalPurchase(char aMode) { return aMode == prchLOCKED || aMode == prchFINAL; }
constexpr bool IsFinalWaybill(char aStatus) { return aStatus == wbFINAL || aStatus == wbLOCKED; }
constexpr bool IsFinalWageSheet(char aStatus) { return aStatus == wsPOSTED; }

// The modes of the document transfer dialogs.
enum import_export_mode_type { mIMPORT, mEXPORT, mINV2PRCH };
