#pragma once
// Status letters of the primary documents as the ledger's period routines read and write
// them: which letters make a document final, the letter the locking writes, and the kinds
// of money documents; and the modes of the document transfer dialogs. The document areas own
// the meaning of every other letter. Any unit may include this header; constants only.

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

// Sales invoices (vexaINVC), field Mode.
constexpr char invLOCKED = 'U';   // fixed by the locking
constexpr char invFINAL = 'n';    // final by the invoice's own rules
// Purchase invoices (vexaPCHD), field Mode.
constexpr char prchLOCKED = 'U';
constexpr char prchFINAL = 'a';
// Waybills (vexaWAYB), field Status.
constexpr char wbFINAL = 'P';
constexpr char wbLOCKED = 'v';
// Advance sheets (vexaAVHD) and pay sheets (vexaWPHD), field Status.
constexpr char wsPOSTED = 'I';

// Whether a document's letter makes it final for the period close.
constexpr bool IsFinalMoneyOrder(char aStatus) { return aStatus == mpsLOCKED || aStatus == mpsPOSTED; }
constexpr bool IsFinalInvoice(char aMode) { return aMode == invLOCKED || aMode == invFINAL; }
constexpr bool IsFinalPurchase(char aMode) { return aMode == prchLOCKED || aMode == prchFINAL; }
constexpr bool IsFinalWaybill(char aStatus) { return aStatus == wbFINAL || aStatus == wbLOCKED; }
constexpr bool IsFinalWageSheet(char aStatus) { return aStatus == wsPOSTED; }

// The modes of the document transfer dialogs.
enum import_export_mode_type { mIMPORT, mEXPORT, mINV2PRCH };
