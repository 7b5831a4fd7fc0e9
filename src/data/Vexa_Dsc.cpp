// Built-in field descriptions. Captions are the record's field names (plain ASCII, so
// the same in every code page); the deduction slots of the pay-code file carry their
// slot numbers.
#include "data/Vexa_Dsc.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Keeps a constant table of record fields for the file kinds that have one and turns it, on
// request, into a descriptor the caller owns. An ItemSource is one row; itemsOf pairs a table with
// its length, and itemSources files those pairs under their db_type at compile time, giving the
// lookup kItemSources. DataDescrOf copies the rows of one kind into a zeroed descriptor and writes
// the captions through setCaption. ExtendExtraPaymentDescr can then split two more slots off the
// closing pad of such a descriptor. It changes only the caller's copy, so the tables stay as
// written.
struct ItemSource {
    // Byte position in the record, counted from 1. A field covers Pos to Pos + Len - 1, so in GLTH
    // the 10 bytes of Journal at 5 end at 14 and TransNo starts at 15.
    std::uint16_t Pos;
    std::uint16_t Len;
    // Type code, handed on unchanged to the item. Two rows over the same bytes may carry different
    // codes, as Bal.Debit and DB do in ItemsGLTD.
    std::uint8_t Type;
    // Points to a string literal, which lives as long as the program. The text is copied into the
    // descriptor, so no descriptor depends on this pointer.
    const char* Caption;
};

// A view of one table that owns nothing. A null First with Count 0 stands for a kind without a
// table, and DataDescrOf tests Count to find that out.
struct FileItems {
    const ItemSource* First;
    std::size_t Count;
};

// Takes the array by reference so that the compiler deduces N. A row added to a table is counted
// without any number to keep in step, and Count can't be 0 for a real table.
template <std::size_t N>
constexpr FileItems itemsOf(const ItemSource (&a)[N])
{
    // DataDescrOf copies Count rows without a bounds check of its own, so a table over the limit
    // has to fail here, at compile time.
    static_assert(N <= data_items_max);
    return {a, N};
}

// Item n of each table is the n-th field of the record. Arrays too long for the item
// limit (the ten goods lines of a waybill, the fifteen taxes of a pay line) and blocks
// without a text form are one opaque item.
constexpr ItemSource ItemsCUST[] = {
    {1, 10, 1, "Code"},
    {11, 54, 2, "Name"},
    {65, 12, 2, "_Register"},
    {77, 10, 1, "Proprty"},
    {87, 31, 2, "Contact"},
    {118, 123, 25, "Location.Address"},
    {159, 41, 3, "Location.Address2"},
    {200, 41, 3, "Location.Address3"},
    {241, 10, 5, "Location.Phone"},
    {251, 10, 5, "Location.Fax"},
    {261, 14, 2, "Location.Country"},
    {275, 10, 5, "SecondPhone"},
    {285, 10, 1, "BankCode"},
    {295, 24, 2, "BankAccount"},
    {319, 10, 11, "ILNcode"},
    {329, 24, 2, "SecondAccount"},
    {353, 10, 1, "MsgCode"},
    {363, 10, 1, "TermsCode"},
    {373, 9, 24, "Discount"},
    {382, 4, 4, "LstPymtDate"},
    {386, 8, 22, "CreditLimit"},
    {394, 8, 22, "BegBal"},
    {402, 8, 22, "Balance"},
    {410, 8, 22, "LastPayment"},
    {418, 1, 7, "Color"},
    {419, 10, 1, "Sort"},
    {429, 21, 1, "newVATRegisterCode"},
    {450, 3, 2, "Customs.Trans"},
    {453, 4, 2, "Customs.Delivery"},
    {457, 3, 2, "Customs.Transp"},
    {460, 3, 2, "Customs.Sender"},
    {463, 41, 3, "Address221"},
    {504, 41, 3, "Address222"},
    {545, 21, 3, "City"},
    {566, 11, 3, "PostCode"},
    {577, 9, 11, "Pad2"},
    {586, 4, 4, "FstInvDate"},
    {590, 1, 11, "Pad"},
};
// The last two rows name the same 480 bytes, 161 to 640, so a value written through one is seen
// through the other. Both count as items, and later rows would be numbered after both.
constexpr ItemSource ItemsACCT[] = {
    {1, 10, 1, "Code"},
    {11, 54, 2, "Name"},
    {65, 1, 6, "Level"},
    {66, 10, 1, "Parent"},
    {76, 1, 6, "AccType"},
    {77, 1, 6, "Group"},
    {78, 1, 6, "Reconcilable"},
    {79, 10, 1, "SAFTAccount"},
    {89, 8, 22, "BalanceYTD"},
    {97, 8, 22, "BegBal"},
    {105, 8, 22, "BegBalLY"},
    {113, 8, 22, "CurrentBal"},
    {121, 8, 22, "ThisPerLY"},
    {129, 8, 22, "ThisPeriod"},
    {137, 8, 22, "TotalLY"},
    {145, 16, 11, "Pad"},
    {161, 480, 11, "PeriodAmounts"},
    {161, 480, 11, "oPeriodAmounts"},
};
// LastTrans is written out as five 4-byte items, 11 to 30. Printed and oPrinted are two names for
// the same 60 bytes from 32.
constexpr ItemSource ItemsGLJL[] = {
    {1, 10, 1, "Code"},
    {11, 4, 9, "LastTrans[1]"},
    {15, 4, 9, "LastTrans[2]"},
    {19, 4, 9, "LastTrans[3]"},
    {23, 4, 9, "LastTrans[4]"},
    {27, 4, 9, "LastTrans[5]"},
    {31, 1, 6, "_type"},
    {32, 60, 11, "Printed"},
    {32, 60, 11, "oPrinted"},
};
constexpr ItemSource ItemsGLTH[] = {
    {1, 4, 9, "HeaderNo"},
    {5, 10, 1, "Journal"},
    {15, 4, 9, "TransNo"},
    {19, 4, 4, "TransDate"},
    {23, 1, 6, "Status"},
    {24, 10, 1, "Proprty"},
    {34, 198, 14, "Description"},
    {232, 1, 6, "Mode"},
    {233, 32, 11, "Pad"},
};
constexpr ItemSource ItemsGLTD[] = {
    {1, 4, 9, "No"},
    {5, 4, 9, "HeaderNo"},
    {9, 10, 1, "Account"},
    {19, 1, 6, "Status"},
    {20, 8, 22, "Bal.Debit"},
    {28, 8, 22, "Bal.Credit"},
    {20, 8, 21, "DB"},
    {28, 8, 21, "CR"},
};
constexpr ItemSource ItemsOPF[] = {
    {1, 2, 8, "No"},
    {3, 10, 1, "Name"},
    {13, 1, 6, "Default"},
    {14, 80, 3, "Path"},
    {94, 4, 4, "Date"},
};
// Thirteen Origin groups of 32 bytes follow the two leading fields: Picture 4, Rate2015 4, Descr
// 24. Group n starts at 9 + 32 * (n - 1), so Origin[13] starts at 393 and its Descr ends the
// record at 424.
constexpr ItemSource ItemsRATE[] = {
    {1, 4, 4, "Date"},
    {5, 4, 3, "_Target"},
    {9, 4, 3, "Origin[1].Picture"},
    {13, 4, 10, "Origin[1].Rate2015"},
    {17, 24, 3, "Origin[1].Descr"},
    {41, 4, 3, "Origin[2].Picture"},
    {45, 4, 10, "Origin[2].Rate2015"},
    {49, 24, 3, "Origin[2].Descr"},
    {73, 4, 3, "Origin[3].Picture"},
    {77, 4, 10, "Origin[3].Rate2015"},
    {81, 24, 3, "Origin[3].Descr"},
    {105, 4, 3, "Origin[4].Picture"},
    {109, 4, 10, "Origin[4].Rate2015"},
    {113, 24, 3, "Origin[4].Descr"},
    {137, 4, 3, "Origin[5].Picture"},
    {141, 4, 10, "Origin[5].Rate2015"},
    {145, 24, 3, "Origin[5].Descr"},
    {169, 4, 3, "Origin[6].Picture"},
    {173, 4, 10, "Origin[6].Rate2015"},
    {177, 24, 3, "Origin[6].Descr"},
    {201, 4, 3, "Origin[7].Picture"},
    {205, 4, 10, "Origin[7].Rate2015"},
    {209, 24, 3, "Origin[7].Descr"},
    {233, 4, 3, "Origin[8].Picture"},
    {237, 4, 10, "Origin[8].Rate2015"},
    {241, 24, 3, "Origin[8].Descr"},
    {265, 4, 3, "Origin[9].Picture"},
    {269, 4, 10, "Origin[9].Rate2015"},
    {273, 24, 3, "Origin[9].Descr"},
    {297, 4, 3, "Origin[10].Picture"},
    {301, 4, 10, "Origin[10].Rate2015"},
    {305, 24, 3, "Origin[10].Descr"},
    {329, 4, 3, "Origin[11].Picture"},
    {333, 4, 10, "Origin[11].Rate2015"},
    {337, 24, 3, "Origin[11].Descr"},
    {361, 4, 3, "Origin[12].Picture"},
    {365, 4, 10, "Origin[12].Rate2015"},
    {369, 24, 3, "Origin[12].Descr"},
    {393, 4, 3, "Origin[13].Picture"},
    {397, 4, 10, "Origin[13].Rate2015"},
    {401, 24, 3, "Origin[13].Descr"},
};
// From byte 515 three views share the same bytes: Sender to SentDoc (515 to 599), _Notes (515 to
// 580), and the OnAcc pair, 12 + 54 bytes, which also ends at 580. Writing one view overwrites the
// others. DebtPending, though last in the table, sits at 472, between CustomerCode (451 + 21 =
// 472) and Pad256 at 473, so row order is not byte order here.
constexpr ItemSource ItemsMPTH[] = {
    {1, 1, 6, "OrderType"},
    {2, 21, 1, "Code"},
    {23, 4, 4, "Date"},
    {27, 4, 9, "TransNo"},
    {31, 12, 1, "PersonCode"},
    {43, 54, 2, "PersonName"},
    {97, 10, 1, "Payee.Code"},
    {107, 10, 1, "Payee.BankCode"},
    {117, 24, 2, "Payee._Account"},
    {141, 10, 1, "Payer.Code"},
    {151, 10, 1, "Payer.BankCode"},
    {161, 24, 2, "Payer._Account"},
    {185, 8, 22, "Payer.Amount"},
    {193, 4, 3, "Payer.Currency"},
    {197, 4, 9, "DebtLinkNo"},
    {201, 4, 9, "oaLinkNo"},
    {205, 1, 6, "_Type"},
    {206, 198, 14, "Description"},
    {404, 1, 7, "Print"},
    {405, 1, 6, "Status"},
    {406, 4, 4, "ServiceDate"},
    {410, 10, 1, "DBAccount"},
    {420, 10, 1, "Code1"},
    {430, 10, 1, "Code2"},
    {440, 11, 2, "newPaymentCode"},
    {451, 21, 2, "CustomerCode"},
    {473, 42, 11, "Pad256"},
    {515, 10, 1, "Sender"},
    {525, 10, 1, "Receiver"},
    {535, 18, 3, "Contract"},
    {553, 4, 4, "ContractDate"},
    {557, 4, 4, "SentDate"},
    {561, 18, 3, "SentType"},
    {579, 21, 3, "SentDoc"},
    {515, 66, 3, "_Notes"},
    {515, 12, 1, "OnAcc.PersonCode"},
    {527, 54, 2, "OnAcc.PersonName"},
    // Added after the views above so that their item numbers stay.
    {472, 1, 6, "DebtPending"},
};
// Location.Address spans 123 bytes, three lines of 41, while Address2 and Address3 name the second
// and third line inside it: 99 + 41 = 140 and 140 + 41 = 181. The first line has no row of its
// own. CUST and PERS lay out their addresses the same way, so a change of line width must reach
// all three rows.
constexpr ItemSource ItemsBANK[] = {
    {1, 10, 1, "Code"},
    {11, 54, 2, "Name"},
    {65, 24, 2, "_CorrespAccount"},
    {89, 10, 1, "CorrespBank"},
    {99, 123, 25, "Location.Address"},
    {140, 41, 3, "Location.Address2"},
    {181, 41, 3, "Location.Address3"},
    {222, 10, 5, "Location.Phone"},
    {232, 10, 5, "Location.Fax"},
    {242, 14, 2, "Location.Country"},
    {256, 10, 5, "SecondPhone"},
    {266, 10, 1, "CtrlAcct"},
    {276, 6, 11, "Pad6"},
    {282, 10, 1, "SWIFT"},
    {292, 64, 11, "Pad64"},
};
constexpr ItemSource ItemsRPHD[] = {
    {1, 10, 1, "Code"},
    {11, 54, 2, "Title"},
    {65, 1, 6, "PrintDate"},
    {66, 1, 6, "PrintTime"},
    {67, 1, 6, "PrintAcctNo"},
    {68, 1, 7, "Left_Margin"},
    {69, 1, 6, "PrintPitch"},
    {70, 2, 8, "LnPerPage"},
    {72, 1, 7, "DescrWidth"},
    {73, 1, 7, "NCols"},
    {74, 1, 7, "NPeriods"},
};
// The rows that start at 26 or 27, and aDescr at 36, are alternative readings of one area.
// FormulaStr, 26 to 94, covers all of them, and rDescr at 95 lies outside. Code that shows or
// stores several of these items for one record handles the same bytes more than once, so it has to
// pick the reading that fits the line.
constexpr ItemSource ItemsRPLN[] = {
    {1, 4, 9, "No"},
    {5, 10, 1, "Code"},
    {15, 2, 8, "LineNo"},
    {17, 1, 7, "PrintOption"},
    {18, 1, 7, "Period"},
    {19, 1, 6, "ActionOnVars[1]"},
    {20, 1, 6, "ActionOnVars[2]"},
    {21, 1, 6, "ActionOnVars[3]"},
    {22, 1, 6, "ActionOnVars[4]"},
    {23, 1, 6, "ActionOnVars[5]"},
    {24, 1, 6, "ActionOnVars[6]"},
    {25, 1, 7, "LType"},
    {26, 10, 1, "aNo"},
    {36, 54, 2, "aDescr"},
    {26, 1, 7, "vName"},
    {27, 54, 2, "vDescr"},
    {26, 69, 3, "FormulaStr"},
    {95, 54, 2, "rDescr"},
    {26, 54, 2, "Descr"},
    {26, 1, 6, "rChar"},
    {27, 1, 7, "rCount"},
    {26, 1, 6, "lChar"},
    {26, 2, 8, "PageNo"},
};
// Sale, RevalDate and Cost are each spelled out as four items. The elements stand side by side:
// Sale[1] at 174 plus 4 * 8 gives 206, where RevalDate[1] begins.
constexpr ItemSource ItemsPDHD[] = {
    {1, 10, 1, "CtrlAcct"},
    {11, 14, 1, "ProdCode"},
    {25, 10, 1, "Store"},
    {35, 54, 2, "Name"},
    {89, 5, 2, "StandCode"},
    {94, 5, 2, "SectionCode"},
    {99, 16, 1, "BarCode"},
    {115, 4, 4, "LstPrchDate"},
    {119, 4, 4, "LstSaleDate"},
    {123, 13, 2, "ItemMeasure"},
    {136, 8, 20, "UnitSalePrice"},
    {144, 10, 1, "PriceGroupA"},
    {154, 10, 1, "PriceGroupB"},
    {164, 10, 1, "ViadaCode"},
    {174, 8, 20, "Sale[1]"},
    {182, 8, 20, "Sale[2]"},
    {190, 8, 20, "Sale[3]"},
    {198, 8, 20, "Sale[4]"},
    {206, 4, 4, "RevalDate[1]"},
    {210, 4, 4, "RevalDate[2]"},
    {214, 4, 4, "RevalDate[3]"},
    {218, 4, 4, "RevalDate[4]"},
    {222, 10, 1, "TaxCode"},
    {232, 1, 6, "SaleMethod"},
    {233, 1, 6, "Assembly"},
    {234, 1, 6, "pType"},
    {235, 1, 7, "Decimal"},
    {236, 4, 9, "OnHandUnits"},
    {240, 4, 9, "MinUnits"},
    {244, 4, 9, "OnOrderUnits"},
    {248, 8, 21, "OnHand"},
    {256, 8, 19, "Cost[1]"},
    {264, 8, 19, "Cost[2]"},
    {272, 8, 19, "Cost[3]"},
    {280, 8, 19, "Cost[4]"},
    {288, 8, 21, "Weight"},
    {296, 8, 21, "Density"},
    {304, 10, 1, "RevenueAcct"},
    {314, 10, 1, "ExpenseAcct"},
    {324, 8, 21, "Customs.WeightBrutto"},
    {332, 21, 1, "Customs.Code"},
    {353, 3, 2, "Customs.Origin"},
    {356, 4, 2, "Customs.Measure"},
    {360, 8, 22, "Customs.Price"},
    {368, 4, 4, "FstPrch.Date"},
    {372, 1, 7, "FstPrch.Doc.Db"},
    {373, 21, 1, "FstPrch.Doc.Code"},
    {394, 102, 11, "Pad256"},
};
// Bytes 98 to 262 have two layouts. The Set rows begin again at 98 and run to SetPad (211 + 52 =
// 263), exactly where Purchase.Doc.Code ends (242 + 21 = 263). Within the first layout, tmpDocStr
// also lies over the start of the Purchase rows at 240. Resizing a field in one layout means
// checking the end of the other.
constexpr ItemSource ItemsPDLN[] = {
    {1, 4, 9, "No"},
    {5, 10, 1, "CtrlAcct"},
    {15, 14, 1, "ProdCode"},
    {29, 10, 1, "Store"},
    {39, 4, 4, "Date"},
    {43, 4, 9, "TransNo"},
    {47, 10, 1, "CustCode"},
    {57, 8, 19, "Cost"},
    {65, 32, 11, "Pad256"},
    {97, 1, 6, "_type"},
    {98, 1, 7, "Doc.Db"},
    {99, 21, 1, "Doc.Code"},
    {120, 4, 9, "Units"},
    {124, 4, 9, "OnHandUnits"},
    {128, 4, 9, "OnOrderUnits"},
    {132, 66, 3, "Descr"},
    {198, 4, 4, "flDate"},
    {202, 4, 4, "LastDate"},
    {206, 2, 8, "ItemNo"},
    {208, 1, 7, "tmpDecimal"},
    {209, 31, 11, "ItemPad"},
    {240, 14, 3, "tmpDocStr"},
    {240, 1, 6, "Purchase.Sign"},
    {241, 1, 7, "Purchase.Doc.Db"},
    {242, 21, 1, "Purchase.Doc.Code"},
    {98, 10, 1, "SetCtrlAcct"},
    {108, 14, 1, "SetProdCode"},
    {122, 10, 1, "SetStore"},
    {132, 1, 7, "SetDecimal"},
    {133, 4, 9, "SetUnits"},
    {137, 8, 20, "SetUnitSalePrice"},
    {145, 66, 3, "SetDescr"},
    {211, 52, 2, "SetPad"},
};
constexpr ItemSource ItemsFAHD[] = {
    {1, 10, 1, "ControlAccount"},
    {11, 10, 1, "Code"},
    {21, 54, 2, "ItemName"},
    {75, 12, 1, "PersonCode"},
    {87, 4, 9, "TransNo"},
    {91, 54, 2, "PersonName"},
    {145, 32, 3, "PrchSource"},
    {177, 4, 4, "PrchDate"},
    {181, 4, 4, "StartDate"},
    {185, 4, 4, "EndDate"},
    {189, 32, 3, "Exploitated"},
    {221, 10, 1, "DBAccount"},
    {231, 10, 1, "CRAccount"},
    {241, 8, 22, "StartValue"},
    {249, 8, 22, "Depreciation"},
    {257, 8, 22, "FirstSume"},
    {265, 8, 22, "MonthDepr"},
    {273, 8, 22, "EndValue"},
    {281, 10, 1, "FormulaCode"},
    {291, 8, 22, "Revaluation"},
    {299, 1, 6, "Mode"},
    {300, 4, 10, "Units"},
    {304, 13, 2, "Measure"},
    {317, 21, 1, "PrchDoc"},
    {338, 10, 1, "FromCode"},
    {348, 1, 11, "Pad"},
};
constexpr ItemSource ItemsFALN[] = {
    {1, 4, 9, "No"},
    {5, 10, 1, "Code"},
    {15, 2, 8, "Year"},
    {17, 2, 8, "Month"},
    {19, 4, 9, "TransNo"},
    {23, 8, 22, "Depreciation"},
    {31, 32, 11, "Pad"},
};
// Accounts is one opaque item of 960 bytes. Its length still matters, as it carries the following
// Amount to 65 + 960 = 1025.
constexpr ItemSource ItemsTRAN[] = {
    {1, 10, 1, "Code"},
    {11, 54, 2, "Name"},
    {65, 960, 11, "Accounts"},
    {1025, 8, 22, "Amount"},
    {1033, 10, 1, "_MsgCode"},
    {1043, 32, 11, "Pad"},
};
constexpr ItemSource ItemsOAHD[] = {
    {1, 10, 1, "ControlAcct"},
    {11, 12, 1, "PersonCode"},
    {23, 8, 22, "Balance"},
    {31, 54, 2, "Name"},
    {85, 4, 4, "LastDate"},
    {89, 10, 1, "DBAccount"},
    {99, 10, 1, "CRAccount"},
    {109, 10, 1, "DBAccount2"},
    {119, 10, 1, "CRAccount2"},
    {129, 64, 11, "Pad256"},
};
// Doc is a pair that recurs in several tables: one byte for the document's kind, as db_type is
// stored in one byte, then a 21-byte code. Here Doc.Db is at 27 and Doc.Code runs from 28 to 48.
constexpr ItemSource ItemsOALN[] = {
    {1, 4, 9, "No"},
    {5, 12, 1, "PersonCode"},
    {17, 2, 8, "LineNo"},
    {19, 4, 9, "TransNo"},
    {23, 4, 4, "Date"},
    {27, 1, 7, "Doc.Db"},
    {28, 21, 1, "Doc.Code"},
    {49, 8, 22, "Amount"},
    {57, 4, 9, "tmpNo"},
    {61, 24, 3, "Notes"},
    {85, 4, 11, "Pad256"},
};
// Payee and Customer are blocks of 44 bytes: Code 10, BankCode 10, _Account 24. So Payee at 31
// puts Customer at 75, and Tax follows at 119. The same block describes the parties in MPTH, WAYB
// and PCHD.
constexpr ItemSource ItemsINVC[] = {
    {1, 21, 1, "InvCode"},
    {22, 4, 4, "Date"},
    {26, 4, 9, "TransNo"},
    {30, 1, 6, "Status"},
    {31, 10, 1, "Payee.Code"},
    {41, 10, 1, "Payee.BankCode"},
    {51, 24, 2, "Payee._Account"},
    {75, 10, 1, "Customer.Code"},
    {85, 10, 1, "Customer.BankCode"},
    {95, 24, 2, "Customer._Account"},
    {119, 10, 1, "Tax.Code"},
    {129, 1, 6, "Tax.Mode"},
    {130, 8, 22, "Tax.Amnt"},
    {138, 4, 3, "Currency"},
    {142, 9, 24, "DiscTaken"},
    {151, 8, 22, "DiscAmnt"},
    {159, 4, 4, "DiscDate"},
    {163, 1, 7, "DueDays"},
    {164, 1, 6, "Mode"},
    {165, 8, 22, "Amount"},
    {173, 8, 22, "AmountPayed"},
    {181, 40, 2, "AddCodes"},
    {221, 21, 1, "ediSoftOrderNo"},
    {242, 4, 9, "LinkedCredit.HdRecNo"},
    {246, 4, 9, "LinkedCredit.LnRecNo"},
    {250, 10, 1, "LinkedFACode"},
    {260, 1, 6, "InvType"},
    {261, 9, 24, "ExtraTax"},
    {270, 4, 4, "ediSoftOrderDate"},
    {274, 10, 1, "ediSoftDeliveryCode"},
    {284, 1, 6, "DebtPending"},
    {285, 39, 11, "Pad"},
};
// Three 44-byte party blocks start at 13, 57 and 101. Details takes the remaining 830 bytes, ten
// goods lines of 83 bytes each, up to byte 1272.
constexpr ItemSource ItemsWAYB[] = {
    {1, 4, 9, "No"},
    {5, 4, 4, "Date"},
    {9, 4, 9, "TransNo"},
    {13, 10, 1, "Customer.Code"},
    {23, 10, 1, "Customer.BankCode"},
    {33, 24, 2, "Customer._Account"},
    {57, 10, 1, "Receiver.Code"},
    {67, 10, 1, "Receiver.BankCode"},
    {77, 24, 2, "Receiver._Account"},
    {101, 10, 1, "Transporter.Code"},
    {111, 10, 1, "Transporter.BankCode"},
    {121, 24, 2, "Transporter._Account"},
    {145, 54, 2, "TransporterName"},
    {199, 1, 6, "Status"},
    {200, 54, 2, "Car"},
    {254, 54, 2, "Driver"},
    {308, 10, 1, "Tax.Code"},
    {318, 1, 6, "Tax.Mode"},
    {319, 8, 22, "Tax.Amnt"},
    {327, 4, 3, "Currency"},
    {331, 8, 22, "Amount"},
    {339, 32, 2, "Authorize.Name"},
    {371, 4, 9, "Authorize.No"},
    {375, 4, 4, "Authorize.Date"},
    {379, 32, 2, "Authorize.Sender"},
    {411, 32, 2, "Authorize.Receiver"},
    {443, 830, 11, "Details"},
};
// Each Wages element is 19 bytes, a 10-byte Code and a 9-byte Extra, so element n starts at 635 +
// 19 * (n - 1) and Wages[8] at 768. Address2 and Address3 lie inside Location.Address, as in
// ItemsBANK.
constexpr ItemSource ItemsPERS[] = {
    {1, 12, 1, "PersonCode"},
    {13, 10, 1, "ControlAcct"},
    {23, 10, 1, "Dept"},
    {33, 54, 2, "Name"},
    {87, 1, 6, "Sex"},
    {88, 10, 1, "Post"},
    {98, 1, 6, "WageType"},
    {99, 123, 25, "Location.Address"},
    {140, 41, 3, "Location.Address2"},
    {181, 41, 3, "Location.Address3"},
    {222, 10, 5, "Location.Phone"},
    {232, 10, 5, "Location.Fax"},
    {242, 14, 2, "Location.Country"},
    {256, 12, 1, "PersonID"},
    {268, 11, 1, "SocialID"},
    {279, 4, 10, "DaysWorked"},
    {283, 4, 4, "BirthDate"},
    {287, 11, 2, "Education"},
    {298, 11, 2, "Speciality"},
    {309, 4, 4, "StartDate"},
    {313, 4, 4, "WIncDate"},
    {317, 1, 7, "WYears"},
    {318, 1, 6, "MStatus"},
    {319, 4, 4, "EndDate"},
    {323, 11, 2, "Order"},
    {334, 66, 3, "Notes"},
    {400, 4, 4, "PensionDate"},
    {404, 4, 4, "PostalOrderDate"},
    {408, 10, 1, "BankCode"},
    {418, 24, 2, "BankAccount"},
    {442, 4, 4, "Holiday.StartDate"},
    {446, 4, 4, "Holiday.EndDate"},
    {450, 66, 3, "Holiday.Notes"},
    {516, 8, 22, "Privileges"},
    {524, 10, 1, "Alimony.Code"},
    {534, 4, 4, "Alimony.EndDate"},
    {538, 54, 2, "Alimony.Receiver"},
    {592, 10, 1, "Alimony.BankCode"},
    {602, 24, 2, "Alimony.BankAccount"},
    {626, 9, 24, "Advance"},
    {635, 10, 1, "Wages[1].Code"},
    {645, 9, 24, "Wages[1].Extra"},
    {654, 10, 1, "Wages[2].Code"},
    {664, 9, 24, "Wages[2].Extra"},
    {673, 10, 1, "Wages[3].Code"},
    {683, 9, 24, "Wages[3].Extra"},
    {692, 10, 1, "Wages[4].Code"},
    {702, 9, 24, "Wages[4].Extra"},
    {711, 10, 1, "Wages[5].Code"},
    {721, 9, 24, "Wages[5].Extra"},
    {730, 10, 1, "Wages[6].Code"},
    {740, 9, 24, "Wages[6].Extra"},
    {749, 10, 1, "Wages[7].Code"},
    {759, 9, 24, "Wages[7].Extra"},
    {768, 10, 1, "Wages[8].Code"},
    {778, 9, 24, "Wages[8].Extra"},
    {787, 8, 22, "PrivSume"},
    {795, 8, 22, "PNPD"},
    {803, 56, 11, "Pad256"},
};
constexpr ItemSource ItemsJOB[] = {
    {1, 10, 1, "Code"},
    {11, 54, 2, "Name"},
    {65, 11, 2, "Category"},
    {76, 10, 1, "WageCode"},
    {86, 9, 24, "Extra"},
};
// ExtendExtraPaymentDescr relies on how this table ends: the last 10-byte slot, ~5~ at 153, and
// then the pad directly behind it at 163. A row added after Pad255, or between the two, would make
// it split the wrong bytes. The pad must also keep at least 20 bytes for the two slots taken from
// it.
constexpr ItemSource ItemsWEXT[] = {
    {1, 10, 1, "GroupCode"},
    {11, 10, 1, "Code"},
    {21, 54, 2, "Name"},
    {75, 10, 1, "Account"},
    {85, 8, 22, "Amount"},
    {93, 1, 6, "_Type"},
    {94, 1, 6, "Group"},
    {95, 10, 1, "Dept"},
    {105, 4, 4, "OrderDate"},
    {109, 4, 4, "EndDate"},
    {113, 10, 1, "~1~"},
    {123, 10, 1, "~2~"},
    {133, 10, 1, "~3~"},
    {143, 10, 1, "~4~"},
    {153, 10, 1, "~5~"},
    {163, 128, 11, "Pad255"},
};
// Sixteen formulas of 81 bytes each: Formulas[n] starts at 90 + 81 * (n - 1), which puts
// Formulas[16] at 1305 and the end of the record at 1385.
constexpr ItemSource ItemsWDED[] = {
    {1, 10, 1, "GroupCode"},
    {11, 10, 1, "Code"},
    {21, 54, 2, "Name"},
    {75, 10, 1, "Account"},
    {85, 1, 6, "Mode"},
    {86, 1, 6, "TaxType"},
    {87, 3, 11, "Pad"},
    {90, 81, 3, "Formulas[1]"},
    {171, 81, 3, "Formulas[2]"},
    {252, 81, 3, "Formulas[3]"},
    {333, 81, 3, "Formulas[4]"},
    {414, 81, 3, "Formulas[5]"},
    {495, 81, 3, "Formulas[6]"},
    {576, 81, 3, "Formulas[7]"},
    {657, 81, 3, "Formulas[8]"},
    {738, 81, 3, "Formulas[9]"},
    {819, 81, 3, "Formulas[10]"},
    {900, 81, 3, "Formulas[11]"},
    {981, 81, 3, "Formulas[12]"},
    {1062, 81, 3, "Formulas[13]"},
    {1143, 81, 3, "Formulas[14]"},
    {1224, 81, 3, "Formulas[15]"},
    {1305, 81, 3, "Formulas[16]"},
};
constexpr ItemSource ItemsAVHD[] = {
    {1, 4, 4, "PeriodDate"},
    {5, 4, 9, "TransNo"},
    {9, 4, 4, "PaymentDate"},
    {13, 1, 6, "Status"},
    {14, 8, 22, "Sume"},
};
constexpr ItemSource ItemsAVLN[] = {
    {1, 4, 9, "No"},
    {5, 4, 4, "PeriodDate"},
    {9, 2, 8, "LineNo"},
    {11, 12, 1, "PersonCode"},
    {23, 10, 1, "ControlAcct"},
    {33, 10, 1, "Dept"},
    {43, 54, 2, "Name"},
    {97, 8, 22, "Amount"},
};
// The first five rows match ItemsAVHD in position, length and type. The four AddTaxes elements
// that follow are 18 bytes each, from 22 to 93, and AmountToPay starts at 94.
constexpr ItemSource ItemsWPHD[] = {
    {1, 4, 4, "PeriodDate"},
    {5, 4, 9, "TransNo"},
    {9, 4, 4, "PaymentDate"},
    {13, 1, 6, "Status"},
    {14, 8, 22, "Sume"},
    {22, 10, 1, "AddTaxes[1].Code"},
    {32, 8, 22, "AddTaxes[1].Amnt"},
    {40, 10, 1, "AddTaxes[2].Code"},
    {50, 8, 22, "AddTaxes[2].Amnt"},
    {58, 10, 1, "AddTaxes[3].Code"},
    {68, 8, 22, "AddTaxes[3].Amnt"},
    {76, 10, 1, "AddTaxes[4].Code"},
    {86, 8, 22, "AddTaxes[4].Amnt"},
    {94, 8, 22, "AmountToPay"},
    {102, 64, 11, "Pad"},
};
// Up to Name at 43 the layout equals ItemsAVLN; from 97 on they differ. Each of the eight Wages
// elements holds _Type 1, Code 10 and Amount 8, so Wages[8] starts at 149 + 7 * 19 = 282. Taxes is
// one opaque item: fifteen entries of 18 bytes make its 270, leading to AddPTax at 571.
constexpr ItemSource ItemsWPLN[] = {
    {1, 4, 9, "No"},
    {5, 4, 4, "PeriodDate"},
    {9, 2, 8, "LineNo"},
    {11, 12, 1, "PersonCode"},
    {23, 10, 1, "ControlAcct"},
    {33, 10, 1, "Dept"},
    {43, 54, 2, "Name"},
    {97, 4, 10, "DaysWorked"},
    {101, 8, 22, "PrivSume"},
    {109, 8, 22, "Advance"},
    {117, 8, 22, "AddTaxes[1]"},
    {125, 8, 22, "AddTaxes[2]"},
    {133, 8, 22, "AddTaxes[3]"},
    {141, 8, 22, "AddTaxes[4]"},
    {149, 1, 6, "Wages[1]._Type"},
    {150, 10, 1, "Wages[1].Code"},
    {160, 8, 22, "Wages[1].Amount"},
    {168, 1, 6, "Wages[2]._Type"},
    {169, 10, 1, "Wages[2].Code"},
    {179, 8, 22, "Wages[2].Amount"},
    {187, 1, 6, "Wages[3]._Type"},
    {188, 10, 1, "Wages[3].Code"},
    {198, 8, 22, "Wages[3].Amount"},
    {206, 1, 6, "Wages[4]._Type"},
    {207, 10, 1, "Wages[4].Code"},
    {217, 8, 22, "Wages[4].Amount"},
    {225, 1, 6, "Wages[5]._Type"},
    {226, 10, 1, "Wages[5].Code"},
    {236, 8, 22, "Wages[5].Amount"},
    {244, 1, 6, "Wages[6]._Type"},
    {245, 10, 1, "Wages[6].Code"},
    {255, 8, 22, "Wages[6].Amount"},
    {263, 1, 6, "Wages[7]._Type"},
    {264, 10, 1, "Wages[7].Code"},
    {274, 8, 22, "Wages[7].Amount"},
    {282, 1, 6, "Wages[8]._Type"},
    {283, 10, 1, "Wages[8].Code"},
    {293, 8, 22, "Wages[8].Amount"},
    {301, 270, 11, "Taxes"},
    {571, 8, 22, "AddPTax.Sume"},
    {579, 10, 1, "AddPTax.Code"},
    {589, 8, 22, "AddPTax.Amnt"},
    {597, 38, 11, "Pad64"},
};
// CtrlAcct, ProdCode and Store have the widths of the first three fields of ItemsPDHD (10, 14,
// 10), so a product's identity fits field by field. Widening one there calls for the same change
// here and in ItemsPCLN.
constexpr ItemSource ItemsINLN[] = {
    {1, 4, 9, "No"},
    {5, 21, 1, "InvCode"},
    {26, 2, 8, "LineNo"},
    {28, 10, 1, "Item.CtrlAcct"},
    {38, 14, 1, "Item.ProdCode"},
    {52, 10, 1, "Item.Store"},
    {62, 54, 2, "Item.Name"},
    {116, 13, 2, "Item.Measure"},
    {129, 1, 7, "Item.Decimal"},
    {130, 4, 9, "Item.Units"},
    {134, 4, 9, "Ltr.Qty"},
    {138, 8, 21, "Ltr.Density"},
    {146, 4, 10, "Ltr.Temperature"},
    {150, 1, 7, "Ltr.Decimal"},
    {151, 8, 20, "UnitSale.Price"},
    {159, 9, 24, "UnitSale.DiscTaken"},
    {168, 8, 21, "UnitSale.DiscAmnt"},
    {176, 10, 1, "UnitSale.Tax.Code"},
    {186, 1, 6, "UnitSale.Tax.Mode"},
    {187, 8, 21, "UnitSale.Tax.Amnt"},
    {195, 8, 21, "UnitSale.Revenue"},
    {203, 8, 19, "Prch.UnitCost"},
    {211, 1, 7, "Prch.Doc.Db"},
    {212, 21, 1, "Prch.Doc.Code"},
    {233, 1, 7, "decFlag"},
    {234, 31, 11, "Pad260"},
};
constexpr ItemSource ItemsMSG[] = {
    {1, 10, 1, "Code"},
    {11, 1, 6, "Warning"},
    {12, 198, 14, "Description"},
};
constexpr ItemSource ItemsPCHD[] = {
    {1, 21, 1, "PrchCode"},
    {22, 10, 1, "Group"},
    {32, 4, 4, "Date"},
    {36, 4, 9, "TransNo"},
    {40, 1, 6, "Status"},
    {41, 10, 1, "From.Code"},
    {51, 10, 1, "From.BankCode"},
    {61, 24, 2, "From._Account"},
    {85, 10, 1, "SoldTo.Code"},
    {95, 10, 1, "SoldTo.BankCode"},
    {105, 24, 2, "SoldTo._Account"},
    {129, 10, 1, "Tax.Code"},
    {139, 1, 6, "Tax.Mode"},
    {140, 8, 22, "Tax.Amnt"},
    {148, 4, 3, "Currency"},
    {152, 4, 9, "DebtLinkNo"},
    {156, 4, 9, "oaLinkNo"},
    {160, 1, 7, "DueDays"},
    {161, 1, 6, "Mode"},
    {162, 8, 22, "Amount"},
    {170, 8, 22, "AmountPayed"},
    {178, 9, 24, "DiscTakenIntoCost"},
    {187, 9, 24, "ExtraAmnt"},
    {196, 9, 24, "ExtraTax"},
    {205, 1, 6, "InvType"},
    {206, 4, 4, "RcptDate"},
    {210, 1, 6, "DebtPending"},
    {211, 58, 11, "Pad256"},
};
// The positions up to the 4-byte quantity at 130 are those of ItemsINLN under other captions; from
// 134 the two line layouts go their own way.
constexpr ItemSource ItemsPCLN[] = {
    {1, 4, 9, "No"},
    {5, 21, 1, "PrchCode"},
    {26, 2, 8, "LineNo"},
    {28, 10, 1, "ItemCtrlAcct"},
    {38, 14, 1, "ItemProdCode"},
    {52, 10, 1, "ItemStore"},
    {62, 54, 2, "ItemName"},
    {116, 13, 2, "ItemMeasure"},
    {129, 1, 7, "Decimal"},
    {130, 4, 9, "Quantity"},
    {134, 8, 19, "PrchPrice"},
    {142, 8, 19, "UnitCost"},
    {150, 1, 7, "decFlag"},
    {151, 10, 1, "iSAF.Tax.Code"},
    {161, 1, 6, "iSAF.Tax.Mode"},
    {162, 8, 22, "iSAF.Tax.Amnt"},
    {170, 8, 22, "iSAF.TaxableAmnt"},
    {178, 4, 11, "Pad256"},
};
// Each Subscription element is 13 bytes: Decimal 1, Units 4, UnitSalePrice 8. The three start at
// 44, 57 and 70 and end where Padd begins, at 83.
constexpr ItemSource ItemsDCHD[] = {
    {1, 1, 6, "_Type"},
    {2, 10, 1, "CtrlAcct"},
    {12, 10, 1, "Code"},
    {22, 8, 22, "Balance"},
    {30, 4, 4, "LastDate"},
    {34, 10, 1, "Account"},
    {44, 1, 7, "Subscription[1].Decimal"},
    {45, 4, 9, "Subscription[1].Units"},
    {49, 8, 20, "Subscription[1].UnitSalePrice"},
    {57, 1, 7, "Subscription[2].Decimal"},
    {58, 4, 9, "Subscription[2].Units"},
    {62, 8, 20, "Subscription[2].UnitSalePrice"},
    {70, 1, 7, "Subscription[3].Decimal"},
    {71, 4, 9, "Subscription[3].Units"},
    {75, 8, 20, "Subscription[3].UnitSalePrice"},
    {83, 32, 11, "Padd"},
};
// Notes is 66 bytes long and closes at 155, so the Cash group starts at 156. The group has its own
// DB, CR and Discount items, separate from the ones at 58 to 89.
constexpr ItemSource ItemsDCLN[] = {
    {1, 4, 9, "No"},
    {5, 1, 6, "_Type"},
    {6, 10, 1, "CtrlAcct"},
    {16, 10, 1, "Code"},
    {26, 2, 8, "LineNo"},
    {28, 4, 4, "Date"},
    {32, 4, 9, "TransNo"},
    {36, 1, 7, "Doc.Db"},
    {37, 21, 1, "Doc.Code"},
    {58, 8, 22, "DB"},
    {66, 8, 22, "CR"},
    {74, 8, 22, "Discount[1]"},
    {82, 8, 22, "Discount[2]"},
    {90, 66, 3, "Notes"},
    {156, 4, 3, "Cash.Currency.Curr"},
    {160, 4, 10, "Cash.Currency.Rate2015"},
    {164, 8, 22, "Cash.DB"},
    {172, 8, 22, "Cash.CR"},
    {180, 8, 22, "Cash.Discount"},
    {188, 8, 22, "tmpPaid"},
    {196, 4, 9, "tmpNo"},
    {200, 4, 9, "docTransNo"},
    {204, 26, 11, "Padd"},
};
constexpr ItemSource ItemsBKPS[] = {
    {1, 128, 1, "EntryKey"},
    {129, 4, 9, "HeaderNo"},
    {133, 4, 4, "Date"},
    {137, 8, 22, "Amount"},
    {145, 1, 6, "Direction"},
    {146, 1, 6, "Class"},
    {147, 14, 11, "Padd"},
};
// Only the first 18 bytes of the record are described; there is no item for anything behind
// VarLen.
constexpr ItemSource ItemsGNRL[] = {
    {1, 16, 1, "KeyWord"},
    {17, 2, 8, "VarLen"},
};

// Fills the lookup by enumerator, so the order of these lines doesn't matter and a renumbered
// db_type still finds its own table. A new table has no effect until it gets a line here.
constexpr std::array<FileItems, db_type_count> itemSources()
{
    // The empty braces set every entry to null and 0, and kinds not assigned below keep that.
    // dbPRNT is one of them: it has a key in the catalogue but no field table.
    std::array<FileItems, db_type_count> t{};
    t[dbCUST] = itemsOf(ItemsCUST);
    t[dbACCT] = itemsOf(ItemsACCT);
    t[dbGLJL] = itemsOf(ItemsGLJL);
    t[dbGLTH] = itemsOf(ItemsGLTH);
    t[dbGLTD] = itemsOf(ItemsGLTD);
    t[dbOPF] = itemsOf(ItemsOPF);
    t[dbRATE] = itemsOf(ItemsRATE);
    t[dbMPTH] = itemsOf(ItemsMPTH);
    t[dbBANK] = itemsOf(ItemsBANK);
    t[dbRPHD] = itemsOf(ItemsRPHD);
    t[dbRPLN] = itemsOf(ItemsRPLN);
    t[dbPDHD] = itemsOf(ItemsPDHD);
    t[dbPDLN] = itemsOf(ItemsPDLN);
    t[dbFAHD] = itemsOf(ItemsFAHD);
    t[dbFALN] = itemsOf(ItemsFALN);
    t[dbTRAN] = itemsOf(ItemsTRAN);
    t[dbOAHD] = itemsOf(ItemsOAHD);
    t[dbOALN] = itemsOf(ItemsOALN);
    t[dbINVC] = itemsOf(ItemsINVC);
    t[dbWAYB] = itemsOf(ItemsWAYB);
    t[dbPERS] = itemsOf(ItemsPERS);
    t[dbJOB] = itemsOf(ItemsJOB);
    t[dbWEXT] = itemsOf(ItemsWEXT);
    t[dbWDED] = itemsOf(ItemsWDED);
    t[dbAVHD] = itemsOf(ItemsAVHD);
    t[dbAVLN] = itemsOf(ItemsAVLN);
    t[dbWPHD] = itemsOf(ItemsWPHD);
    t[dbWPLN] = itemsOf(ItemsWPLN);
    t[dbINLN] = itemsOf(ItemsINLN);
    t[dbMSG] = itemsOf(ItemsMSG);
    t[dbPCHD] = itemsOf(ItemsPCHD);
    t[dbPCLN] = itemsOf(ItemsPCLN);
    t[dbDCHD] = itemsOf(ItemsDCHD);
    t[dbDCLN] = itemsOf(ItemsDCLN);
    t[dbGNRL] = itemsOf(ItemsGNRL);
    t[dbBKPS] = itemsOf(ItemsBKPS);
    return t;
}

// Evaluated by the compiler, so the lookup is ready before any start-up code runs and can be used
// from other static initializers.
constexpr std::array<FileItems, db_type_count> kItemSources = itemSources();

// Writes a counted text: the length goes to Name[0], the characters follow and no NUL is added.
// "Code" becomes 4, C, o, d, e. Bytes behind the text are left alone, so both callers clear the
// item first.
void setCaption(data_item_type& item, const char* text)
{
    // One byte of Name is taken by the length, so at most sizeof Name - 1 characters fit; a longer
    // caption is cut off there without notice.
    const std::size_t n = std::min(std::strlen(text), sizeof item.Name - 1);
    item.Name[0] = std::uint8_t(n);
    std::memcpy(item.Name + 1, text, n);
}

}  // namespace

// Builds a new descriptor on each call and gives it to the caller, who may change it freely. The
// result is null for a kind without a table, so test it before use.
std::unique_ptr<data_descr_type> DataDescrOf(db_type db)
{
    // db indexes the array with no range check, so it must be a real member of db_type, below
    // db_type_count. Check a byte read from a record before casting it to db_type.
    const FileItems& src = kItemSources[db];
    if (src.Count == 0)
        return nullptr;
    auto d = std::make_unique<data_descr_type>();
    // Clears every byte, padding included, whatever defaults the type may set. Item slots past
    // NItems and the Value of each item, which the loop doesn't fill, therefore start as zero
    // bytes.
    std::memset(d.get(), 0, sizeof *d);
    d->Fixed.DB = db;
    // The cast narrows the count; itemsOf has already limited it to data_items_max.
    d->Fixed.NItems = data_items_count_type(src.Count);
    for (std::size_t i = 0; i < src.Count; ++i) {
        data_item_type& item = d->Items[i];
        item.Pos = src.First[i].Pos;
        item.Len = src.First[i].Len;
        item.Type = src.First[i].Type;
        setCaption(item, src.First[i].Caption);
    }
    return d;
}

// Adds slots ~6~ and ~7~ to a descriptor that ends in a slot followed by a pad, as dbWEXT's does,
// taking their 20 bytes from the pad. For that table 16 items become 18: the slots land at 163 and
// 173, and the pad shrinks from 128 bytes at 163 to 108 at 183. Nothing checks the file kind, and
// a second call would split the pad again, so call it once, on a dbWEXT descriptor only.
void ExtendExtraPaymentDescr(data_descr_type& descr)
{
    const int n = descr.Fixed.NItems;
    // Two items are needed, because the last slot and the pad are both read, and there must be
    // room for two more. Otherwise the descriptor stays as it is, and the caller gets no sign of
    // that.
    if (n < 2 || n + 2 > data_items_max)
        return;
    const data_item_type before = descr.Items[n - 2];
    // Copied before the loop, whose first pass overwrites this very entry, Items[n - 1], with the
    // new slot.
    data_item_type last = descr.Items[n - 1];
    for (int k = 0; k < 2; ++k) {
        data_item_type& item = descr.Items[n - 1 + k];
        // Resets the entry, which on the first pass still holds the pad with its caption;
        // setCaption wouldn't remove the leftover bytes.
        item = data_item_type{};
        // A slot is 10 bytes wide, so the new ones follow the last slot at distances of 10 and 20:
        // from 153 they go to 163 and 173.
        item.Pos = std::uint16_t(before.Pos + 10 * (k + 1));
        item.Len = 10;
        item.Type = ditTEXT;
        // Builds "~6~" for k = 0 and "~7~" for k = 1. The closing NUL is there for strlen in
        // setCaption, which copies the text before this local array goes away.
        const char caption[] = {'~', char('6' + k), '~', '\0'};
        setCaption(item, caption);
        // The new slots take over the last slot's Value; in a descriptor fresh from DataDescrOf
        // that is still zero.
        item.Value = before.Value;
    }
    // Moving the start by 20 and cutting the length by 20 keeps the end in place, 163 + 128 = 183
    // + 108, so the record length doesn't change. Len is unsigned and would wrap if the pad were
    // shorter than 20.
    last.Pos = std::uint16_t(last.Pos + 20);
    last.Len = std::uint16_t(last.Len - 20);
    // The pad goes back in as the final item, behind both slots. Slots ~1~ to ~5~ keep their item
    // numbers; only the pad's number changes.
    descr.Items[n + 1] = last;
    descr.Fixed.NItems = data_items_count_type(n + 2);
}
