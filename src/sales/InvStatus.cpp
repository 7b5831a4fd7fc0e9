// The status-bar summary of an invoice: its journal entry, whether its debt stands on the
// buyer's card, and its stock state against its status; and the search of a party's debt
// cards that the summary and the debt link share.
#include "sales/Inv_Low.h"

#include "data/Acct_Dat.h"
#include "data/DocStatus.h"
#include "data/DrCr_Dat.h"
#include "data/DUtils.h"
#include "data/GL_Dat.h"
#include "data/GnrlSettings.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "data/Vexa_DB.h"
#include "debts/DebtCardLines.h"
#include "ledger/CardRecords.h"
#include "ledger/LedgerRun.h"
#include "shell/MyDlgs.h"

#include <QStringList>

#include <cstring>

namespace {

// The status names with their hot-key marks.
QString statusName(char aLetter)
{
    // A letter outside the list gives an empty text, which InvoiceStockText takes as having no
    // status to show. The tildes around the hot-key letter are stripped there too.
    switch (aLetter) {
    case invsPREPARED: return QStringLiteral("~P~aruošta");
    case invsISSUED: return QStringLiteral("~I~šduota");
    case invsRETURNED: return QStringLiteral("~G~rąžinta");
    case invsPAID: return QStringLiteral("~A~pmokėta");
    case invsMOVED: return QStringLiteral("Per~k~elta");
    case invsORDERED: return QStringLiteral("~U~žsakyta");
    case invsWRITTEN_OFF: return QStringLiteral("~N~urašyta");
    case invsREPRICED: return QStringLiteral("P~e~rkaina");
    default: return {};
    }
}

// Whether the stock state disagrees with the status; a state outside the list never does.
bool stateDisagrees(char aStatus, char aMode)
{
    switch (aMode) {
    case invmNONE: return aStatus != invsPREPARED;
    case invmRETURNED: return aStatus != invsRETURNED;
    case invmMOVED: return aStatus != invsMOVED;
    case invmRESERVED: return aStatus != invsORDERED;
    case invmWRITTEN_OFF: return aStatus != invsWRITTEN_OFF;
    case invmREPRICED: return aStatus != invsREPRICED;
    case invmPRODUCED: return aStatus != invsWRITTEN_OFF;
    // Issued stock fits two statuses, issued and paid, so both must differ before there is a
    // disagreement. A returned invoice whose stock still stands as issued therefore disagrees.
    case invmISSUED: return aStatus != invsISSUED && aStatus != invsPAID;
    default: return false;
    }
}

}  // namespace

bool FindCustomerDebtCards(const r255_doc_customer_record_type& aParty, TxBtrieve& aDchd, TxBtrieve& aAcct,
                           CustomerDebtCards& aCards)
{
    return FindCustomerDebtCards(aParty.Code, aDchd, aAcct, aCards);
}

// Walks the cards of one code on the code, account and type key and sorts them into aCards. False
// means an empty code or a credit card whose control account is not found; in the second case
// aCards keeps what was gathered so far. True says nothing about the count: a party without cards
// also gives true, with every position at its default, so callers must test the positions they
// need.
bool FindCustomerDebtCards(const code_type& aCode, TxBtrieve& aDchd, TxBtrieve& aAcct, CustomerDebtCards& aCards)
{
    aCards = {};
    if (aCode.isEmpty())
        return false;
    TKeyBuff key{};
    std::memcpy(key, aCode.Chars, sizeof aCode.Chars);
    drcr_header_record_type card{};
    int32_t ref = 0;
    // The walk ends at the first card of another code or when the fixed array is full; cards
    // beyond its size are left out.
    for (aDchd.SearchRecord(keys::DCHD::CodeCtrlAcctType, key, ref, &card);
         aDchd.IsamOK && vx::sameCode(card.Code, aCode) && aCards.Count < int(aCards.Cards.size());
         aDchd.xNextRecord(keys::DCHD::CodeCtrlAcctType, key, ref, &card)) {
        DebtCardEntry& entry = aCards.Cards[std::size_t(aCards.Count++)];
        entry.Type = card._Type;
        entry.CtrlAcct = card.CtrlAcct;
        entry.Position = ref;
        switch (card._Type) {
        case 'C':
            if (!vx::findByCode(aAcct, keys::ACCT::Code, card.CtrlAcct.raw())) {
                ShowInfo(vx::numberedErrorMessage(1052, QStringLiteral("sąskaitos"), card.CtrlAcct.text(), {}, 0));
                return false;
            }
            // A credit card has no class of its own: the group of its control account decides
            // between 'L' and 'D'. When several cards fall under the same class, the last one met
            // gives CreditL or CreditD, while each keeps its own entry in Cards.
            if (vx::rec<account_record_type>(aAcct).Group == 'T') {
                entry.Class = 'L';
                aCards.CreditL = ref;
            } else {
                entry.Class = 'D';
                aCards.CreditD = ref;
            }
            break;
        case 'D':
            entry.Class = 'D';
            aCards.Debit = ref;
            break;
        case 'L':
            entry.Class = 'L';
            aCards.Loan = ref;
            break;
        default: break;
        }
    }
    return true;
}

// Builds the stock part of the summary from the status name and the stock mode. Issued with mode
// issued gives "Išduota sandėlyje"; returned with mode issued gives "(NE) Grąžinta sandėlyje";
// issued with no stock movement gives "(NE) Išduota".
QString InvoiceStockText(char aStatus, char aMode)
{
    QString text = statusName(aStatus);
    if (aMode == invmPRODUCED && aStatus == invsWRITTEN_OFF)
        text = QStringLiteral("Paga~m~inta");
    if (!text.isEmpty() && aMode != invmNONE)
        text += QStringLiteral(" sandėlyje");
    // The locked and annulled modes are tested first and without asking for a status name, so
    // their prefix appears even when the status letter is unknown. They also take the place of the
    // "(NE) " mark.
    if (aMode == invLOCKED)
        text.prepend(QStringLiteral("~U~žfiksuota: "));
    else if (aMode == invFINAL)
        text.prepend(QStringLiteral("ANULIUOTA: "));
    else if (!text.isEmpty() && stateDisagrees(aStatus, aMode))
        text.prepend(QStringLiteral("(NE) "));
    return text.remove(u'~');
}

namespace vx {

namespace {

// The debt line this invoice makes, as the buyer's card would hold it once normalised.
drcr_line_record_type debtLineImage(const invoice_header_record_type& aInv)
{
    // The record starts zeroed because EvaluateGLTrans compares it byte for byte with a stored
    // line: a field not set here matches only a zero in the line. For other statuses only the
    // document reference is filled.
    drcr_line_record_type image{};
    image.Doc.Db = dbINVC;
    image.Doc.Code = aInv.InvCode;
    if (aInv.Status == invsPAID || aInv.Status == invsISSUED) {
        image.Date = aInv.Date;
        // The unpaid rest, as a debit: an amount of 100 with 30 paid gives 70. A return below
        // swaps the two terms, so the same figures give -70.
        image.DB = aInv.Amount - aInv.AmountPayed;
        if (aInv.DueDays > 0)
            image.Notes.setText(QStringLiteral("Apmokėti iki ") + IntDate2Str(IncIntDate(aInv.Date, aInv.DueDays, 0, 0)));
    } else if (aInv.Status == invsRETURNED) {
        image.Date = TodayDate;
        image.DB = aInv.AmountPayed - aInv.Amount;
    }
    return image;
}

// A stored line as the image compares with it: no numbers, its net in DB, no work fields.
void normaliseLine(drcr_line_record_type& aLine)
{
    aLine.No = 0;
    aLine.LineNo = 0;
    aLine.TransNo = 0;
    // Folds credit and discounts into one net figure, so it must run before they are cleared. A
    // credit of 50 with a discount of 5 and no debit becomes -45, the form in which the image
    // holds a return.
    aLine.DB = aLine.DB - aLine.CR + aLine.Discount[0] + aLine.Discount[1];
    aLine.CR = 0;
    aLine.Discount[0] = aLine.Discount[1] = 0;
    aLine.tmpPaid = 0;
    aLine.tmpNo = 0;
}

bool findTransHeader(TVexaBtrieve& aHeaders, int32_t aHeaderNo)
{
    // A hit leaves the header as the file's current record, from which the callers then read it.
    return findEqual(aHeaders, keys::GLTH::HeaderNo, &aHeaderNo, sizeof aHeaderNo);
}

// "UŽREGISTRUOTA " or, with the debt, "Užreg.skolose & ", the entry's journal and number,
// and "/" + aCompared when the entry's number is another.
QString journalText(const gl_trans_header_record_type& aHeader, bool aDebt, int32_t aCompared)
{
    QString text = (aDebt ? QStringLiteral("Užreg.skolose & ") : QStringLiteral("UŽREGISTRUOTA ")) +
                   aHeader.Journal.text() + QStringLiteral(" #") + QString::number(aHeader.TransNo);
    // Both callers pass the number they searched the header key with, so the part after the slash
    // is that key's number. An entry numbered 15 found under header number 812 ends in "#15/812";
    // when the two are equal the slash part is left out.
    if (aHeader.TransNo != aCompared)
        text += u'/' + QString::number(aCompared);
    return text;
}

}  // namespace

bool readDebtCardAt(TVexaBtrieve& aCards, int32_t aPosition) { return aCards.GetShown(aPosition); }

// Composes StatusText in three steps: whether the debt stands on the buyer's card, which journal
// entry belongs to the invoice, and what its stock state is. While the invoice is being edited the
// text stays as it was. The searches move the current records of the card, account, line and
// journal files.
void InvoiceModel::EvaluateGLTrans()
{
    if (editing())
        return;
    TVexaBtrieve& cards = files_(dbDCHD);
    TVexaBtrieve& lines = files_(dbDCLN);
    const invoice_linked_credit_record_type& link = CurInvc.LinkedCredit;

    bool debt = false;
    CustomerDebtCards found;
    // Without a linked card the debt is looked for only when the settings do not keep debits and
    // credits separate, the buyer has no loan card, and a credit card of class 'L' exists. That
    // card is then the one searched.
    if (FindCustomerDebtCards(CurInvc.Payee, cards, files_(dbACCT), found) &&
        (link.HdRecNo != 0 ||
         (vx::drCrMode() != gnrl::DrCrSeparately && found.Loan == 0 && found.CreditL != 0))) {
        drcr_line_record_type image = debtLineImage(CurInvc);
        if (readDebtCardAt(cards, link.HdRecNo != 0 ? link.HdRecNo : found.CreditL)) {
            const auto& card = rec<drcr_header_record_type>(cards);
            // Type, account and code come from the card being searched, so they cannot be the
            // reason why a line of that card differs from the image.
            image._Type = card._Type;
            image.CtrlAcct = card.CtrlAcct;
            image.Code = card.Code;
            eachCardLine(lines, card, [&](const drcr_line_record_type& aLine) {
                // Once a line has matched, the rest are passed over; otherwise the next line that
                // differs would set debt back to false.
                if (debt)
                    return;
                drcr_line_record_type l = aLine;
                normaliseLine(l);
                debt = std::memcmp(&l, &image, sizeof l) == 0;
            });
        }
        // A linked line number counts as a debt even when no line compares equal, for example
        // after the line's notes were changed.
        debt = debt || link.LnRecNo != 0;
    }

    QString journal;
    TVexaBtrieve& headers = files_(dbGLTH);
    // The invoice's own entry comes first. Only when it has none, or its header is not found, is
    // the entry of the linked debt line looked up and shown instead.
    if (CurInvc.TransNo > 0 && findTransHeader(headers, CurInvc.TransNo)) {
        journal = journalText(rec<gl_trans_header_record_type>(headers), debt, CurInvc.TransNo);
    } else if (link.HdRecNo != 0 && link.LnRecNo != 0 &&
               findEqual(lines, keys::DCLN::No, &link.LnRecNo, sizeof link.LnRecNo) &&
               rec<drcr_line_record_type>(lines).TransNo != 0) {
        const int32_t transNo = rec<drcr_line_record_type>(lines).TransNo;
        if (findTransHeader(headers, transNo))
            journal = journalText(rec<gl_trans_header_record_type>(headers), debt, transNo);
    }
    // A debt without an entry found says so, also when the debt line names no entry.
    if (journal.isEmpty() && debt)
        journal = QStringLiteral("Užregistruota skolose");

    // A debt line the settings make without asking, and that is missing: its registration
    // was left undone (the card's form closed, the program ended), which the user must see.
    const uint8_t questions = byteAt(DefaultInvoice, gnrl::QuestionFlagsAt);
    const bool automatic = (questions & 4) != 0 && (questions & 8) != 0;
    const bool owes = (CurInvc.Status == invsISSUED || CurInvc.Status == invsRETURNED) && CurInvc.Mode != invFINAL;
    const bool marked = debtLinePending(CurInvc);
    // A pending mark is enough by itself. Otherwise the invoice must owe and the buyer's cards
    // must be searched without failure; that search stands last because it reads files and may
    // show a message, so it runs only when the cheaper tests have passed.
    const bool undone = !debt && link.LnRecNo == 0 &&
                        (marked || (automatic && owes && FindCustomerDebtCards(CurInvc.Payee, cards, files_(dbACCT), found)));

    QStringList parts;
    if (undone)
        parts << QStringLiteral("Neužregistruota skolose");
    if (!journal.isEmpty())
        parts << journal;
    if (const QString stock = InvoiceStockText(CurInvc.Status, CurInvc.Mode); !stock.isEmpty())
        parts << stock;
    StatusText = parts.join(QStringLiteral("; "));
}

}  // namespace vx
