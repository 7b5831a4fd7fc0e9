// The purchase dialog's save: the checks once, the stock question with its repeat warning,
// then in one transaction the stock work, the header, the line rewrite, the buyer's last
// payment and a changed number carried into the stock, debt and journal records of the
// purchase date; afterwards the debt or accountable-person and journal registrations. Also
// the deletes, which touch nothing beyond the purchase's own records.
#include "purchases/Prch_Dlg.h"

#include "data/Cust_Dat.h"
#include "data/Data_Utl.h"
#include "data/DcmRound.h"
#include "data/Dedu_Dat.h"
#include "data/DrCr_Dat.h"
#include "data/FixedPoint.h"
#include "data/GL_Dat.h"
#include "data/LineRewrite.h"
#include "data/GnrlSettings.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "data/Prod_Dat.h"
#include "data/TaxMode.h"
#include "data/Vexa_DB.h"
#include "data/Wage_Utl.h"
#include "data/lBtrErr.h"
#include "ledger/CardRecords.h"
#include "ledger/LedgerRun.h"
#include "ledger/TaxCodes.h"
#include "sales/InvNumberCarry.h"
#include "shell/Comps.h"
#include "shell/ExceptionReport.h"
#include "shell/MessageHook.h"
#include "shell/Messages.h"
#include "shell/MyDlgs.h"
#include "shell/mmDropDownPanel.h"
#include "stock/CardLines.h"
#include "stock/Prod_Dlg.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <vector>

namespace {

// Carries an edited purchase from the dialog into the files and then offers the registrations that
// follow from it. EditSave reads the controls, lets askStock turn the answers into PrchFlag,
// WOffFlag or MoveFlag, and settles debtPlan_ and unseenDebt_, all before the base save;
// EditSaveInTransaction then acts on those members. oldCode and oldPrch keep the earlier number,
// date and supplier, by which the old lines and the records naming the purchase are found. After
// the save the debt prompt must run before the journal prompt, because the latter looks for an
// entry made through the debt line.
constexpr uint8_t kStockUnasked = 1, kStockYes = 2, kDebtUnasked = 4, kDebtYes = 8, kJournalUnasked = 0x10,
                  kJournalNo = 0x20;

// The stock and debt pairs hold an unasked bit and a yes bit, while the second journal bit means
// no, so the pairs cannot be tested alike.
uint8_t promptBits() { return vx::byteAt(DefaultPurchase, vx::gnrl::PrchQuestionFlagsAt); }
bool yes(const QString& aQuestion) { return ConfirmYesNo(aQuestion) == vx::mrYes; }
bool blank(const long_code_type& aCode) { return aCode.raw().trimmed().isEmpty(); }
// The stock state a status stands for.
char modeOfStatus(char aStatus)
{
    switch (aStatus) {
    case 'A':
    case 'G': return 'G';
    case 'K': return 'K';
    case 'N': return 'N';
    default: return 'P';
    }
}

std::vector<purchase_detail_record_type> copyLines(const TPrchCollection& aLines)
{
    std::vector<purchase_detail_record_type> copy;
    copy.reserve(std::size_t(aLines.Count()));
    for (const purchase_detail_class_type* l : aLines)
        copy.push_back(l->Line);
    return copy;
}

// Frees the old line objects, so a pointer taken from the list before this call must not be used
// after it.
void putLines(TPrchCollection& aLines, const std::vector<purchase_detail_record_type>& aCopy)
{
    aLines.FreeAll();
    for (const purchase_detail_record_type& l : aCopy)
        aLines.Insert(std::make_unique<purchase_detail_class_type>(l));
}

// The records of aFile from aProbe's key value on, while aMore holds; aVisit changes the
// record in the buffer and returns true to have it written.
template <typename R>
void walkRecords(TVexaBtrieve& aFile, db_type aDb, TKeyNumber aKey, const R& aProbe,
                 const std::function<bool(const R&)>& aMore, const std::function<bool(R&)>& aVisit)
{
    TKeyBuff key{};
    Record2Key(aDb, &aProbe, aKey, key);
    aFile.SetKeyNumber(aKey);
    std::memcpy(aFile.Key(), key, sizeof key);
    // The first record found may already lie outside the wanted group, so aMore is tested before
    // the visit, not after it.
    for (bool found = aFile.FindGreaterOrEqualRecord(); found; found = aFile.NextRecord()) {
        R& r = vx::rec<R>(aFile);
        if (!aMore(r))
            break;
        // The update happens in mid-walk and NextRecord goes on from there, so aVisit must leave
        // the fields of the walked key unchanged; a moved record could be met twice or make the
        // walk skip others.
        if (aVisit(r))
            aFile.UpdateRecord();
    }
}

}  // namespace

void TPrchForm::EditSave()
{
    // Answers given in an earlier save must not reach this one, and askStock can return without
    // touching these flags.
    ProdFlag = PrchFlag = WOffFlag = MoveFlag = false;
    statusText->clear();
    opDone = false;
    if (!editing() || !ChangesPending) {
        TPrchFormLow::EditSave();
        return;
    }
    struct OpDone {
        bool& flag;
        ~OpDone() { flag = false; }
    } opDoneEnds{opDone};
    // Taken before GetData reads the controls, as carryNumber later needs the date and supplier
    // that the linked records were written with.
    const purchase_header_record_type before = CurPcHd();
    NavPanel->setEnabled(false);
    NavPanel->hide();
    try {
        GetData();
        opDone = true;
    } catch (const EVexadorException& e) {
        NavPanel->show();
        NavPanel->setEnabled(true);
        ShowError(e.message());
        return;
    } catch (const std::exception& e) {
        NavPanel->show();
        NavPanel->setEnabled(true);
        ShowException(e);
        return;
    }
    NavPanel->show();
    NavPanel->setEnabled(true);
    if (cbItemTax->isVisible())
        cbItemTaxExit();

    try {
        askStock();
    } catch (const EVexadorException& e) {
        ShowError(e.message());
        return;
    }

    // A copy by value, because the transaction renumbers the lines and reloads the list, while a
    // failed save has to give back what was entered.
    const std::vector<purchase_detail_record_type> entered = copyLines(*lnList);
    const long_code_type savedCode = oldCode;
    oldPrch = before;
    {
        const purchase_header_record_type& h = CurPcHd();
        const uint8_t bits = promptBits();
        constexpr int64_t kCent = 100;
        // A difference under a cent is no debt: 1210000 to pay and 1209950 paid differ by 50,
        // which is below 100. The absolute value makes an overpayment count as well.
        const bool owes = (h.Status == 'G' || h.Status == 'N' || h.Status == 'A') &&
                          std::llabs(payableAmount() - h.AmountPayed) >= kCent;
        const bool asked = (bits & kDebtUnasked) == 0;
        // A debt no card may take is neither asked about nor marked pending: the status line
        // says why after the save.
        debtRefused_ = owes && !debtRefusal(nullptr).isEmpty();
        // With kDebtUnasked clear, the line is wanted and the question decides later; with both
        // debt bits set it is wanted without a question; with kDebtUnasked alone it is not wanted.
        debtPlan_ = {.Wanted = owes && !debtRefused_ && (asked || (bits & kDebtYes) != 0), .Asked = asked};
    }
    // The prepared registration belongs to this one save: it is dropped on return and on exception
    // alike, but only after the prompts have tested it.
    struct UnseenEnds {
        std::unique_ptr<vx::DebtRegistration>& reg;
        ~UnseenEnds() { reg.reset(); }
    } unseenEnds{unseenDebt_};
    prepareUnseenDebtLine(!blank(oldCode) && !vx::sameBytes(oldCode, CurPcHd().PrchCode));
    shortRow_ = -1;
    warnings.Clear();
    try {
        const vx::KeyChangeTolerated keyChange(*Btr(dbPCHD));
        TPrchFormLow::EditSave();
    } catch (...) {
        // Nothing was written: the dialog goes on with what the user entered.
        warnings.Clear();
        // The next try must again start from the earlier number, which rewriteLines searches by
        // and which decides whether the number is carried.
        oldCode = savedCode;
        putLines(*lnList, entered);
        // Has to follow putLines, which has just rebuilt the lines, and precede SetDataLines,
        // which shows the replaced quantity.
        if (shortRow_ >= 0 && shortRow_ < lnList->Count())
            lnList->At(shortRow_)->Line.Quantity = shortUnits_;
        SetDataLines();
        RecalcTotal();
        throw;
    }
    if (editing()) {
        // The base refused the save (another station changed the purchase): nothing was written.
        putLines(*lnList, entered);
        SetDataLines();
        return;
    }
    oldCode = CurPcHd().PrchCode;
    for (const QString& text : warnings.Texts())
        ShowInfo(text);
    warnings.Clear();

    opDone = false;
    offeredAt_ = ldDataRef;  // its pending debt line is offered when it is shown anew
    const char status = CurPcHd().Status;
    if (status == 'G' || status == 'N' || status == 'A')
        promptDebtOrPerson();
    promptJournal();

    EnableRegButtons();
    if (ProdFlag && parentWidget()) {
        // Collected before sending, because a handler may close windows and so change the child
        // list being walked; QPointer turns a card destroyed meanwhile into null.
        std::vector<QPointer<QWidget>> cards;
        for (QObject* child : parentWidget()->children())
            if (auto* w = dynamic_cast<TProductForm*>(child))
                cards.emplace_back(w);
        for (const QPointer<QWidget>& w : cards) {
            if (!w)
                continue;
            TWindowMessage m(WM_DBCHANGED, dbPCHD, vx::controlTag(this));
            m.Sender = this;
            QCoreApplication::sendEvent(w, &m);
        }
    }
    setWindowTitle(Caption() + u' ' + CurPcHd().PrchCode.text());
}

void TPrchForm::askStock()
{
    const purchase_header_record_type& h = CurPcHd();
    const char s = h.Status;
    if (s != 'A' && s != 'G' && s != 'K' && s != 'N')
        return;
    TVexaBtrieve& cards = *Btr(dbPDHD);
    for (int row = 0; row < lnList->Count(); ++row) {
        const purchase_detail_record_type& l = lnList->At(row)->Line;
        // Lines of zero or negative quantity are not looked up, so a purchase made up of them
        // alone raises no stock question.
        if (l.Quantity <= 0)
            continue;
        // Selecting the line under check leaves the one without a card selected when the exception
        // below ends the loop.
        SelectLine(row);
        // For 'A', 'G' and 'N' one found card is enough for the question, while 'K' needs one for
        // each line with a quantity: with cards for two lines of three, 'G' asks and 'K' throws.
        if (vx::findCard(cards, l.ItemCtrlAcct, l.ItemProdCode, l.ItemStore))
            ProdFlag = true;
        else if (s == 'K')
            throw EVexadorException(1052, QStringLiteral("Prekės KontrlSąsk:Kodas:Sandėlis"),
                                    vx::cardText(l.ItemCtrlAcct, l.ItemProdCode, l.ItemStore));
    }
    if (!ProdFlag)
        return;
    const uint8_t bits = promptBits();
    aFlag = (bits & kStockUnasked) == 0;
    yFlag = (bits & kStockYes) != 0;
    // With both stock bits set, a byte value of 3, the answer is yes without a question. The
    // repeat warnings below are still shown.
    auto asked = [this](const QString& aQuestion) { return (!aFlag && yFlag) || yes(aQuestion); };
    switch (s) {
    case 'A':
    case 'G':
        if (asked(QStringLiteral("Ar užregistruoti atsargas ?")))
            PrchFlag = h.Mode != 'G' ||
                       yes(QStringLiteral("Atsargos jau buvo kartą užregistruotos. Ar jūs įsitikinęs ?"));
        break;
    case 'K':
        // Unlike the other two, this question does not look at the user's bits.
        if (yes(QStringLiteral("Ar įkelti atsargas ?")))
            MoveFlag = h.Mode != 'K' || yes(QStringLiteral("Atsargos jau buvo kartą įkeltos. Ar jūs įsitikinęs ?"));
        break;
    case 'N':
        if (asked(QStringLiteral("Ar nurašyti (grąžinti) atsargas ?")))
            WOffFlag = h.Mode != 'N' || yes(QStringLiteral("Atsargos jau buvo nurašytos. Ar jūs įsitikinęs ?"));
        break;
    default: break;
    }
}

// What the purchase leaves to pay: the VAT of a non-payable group is not paid to the supplier.
int64_t TPrchForm::payableAmount()
{
    const purchase_header_record_type& h = CurPcHd();
    vx::TaxCodes codes(*Btr(dbWDED));
    int64_t payable = 0;
    for (const purchase_detail_class_type* item : *lnList) {
        const purchase_detail_record_type& l = item->Line;
        // A line's own tax code goes before the header's, which serves the lines without one.
        const deduction_record_type* d = codes.find(l.iSAF.Tax.Code.isEmpty() ? h.Tax.Code : l.iSAF.Tax.Code);
        // For a line of 100.00 with 21.00 tax, a non-payable group adds 100.00 and another known
        // code 121.00; a code that is not found falls back to the rounded quantity times price.
        if (d && IsNonPayableTaxGroup(d->GroupCode))
            payable += l.iSAF.TaxableAmnt;
        else if (d)
            payable += l.iSAF.TaxableAmnt + l.iSAF.Tax.Amnt;
        else
            payable += CentsFloat2Money(RoundMoney(0, 2, vx::purchaseLineQuantity(l) * l.PrchPrice));
    }
    // Line tax is counted above, so only the difference made by ExtraTax is added: if it turns
    // 21.00 into 23.00, 2.00 more is due.
    if (taxAdded(h.Tax.Mode))
        payable += ApplyPaySpec('+', h.ExtraTax, h.Tax.Amnt) - h.Tax.Amnt;
    return payable;
}

void TPrchForm::promptDebtOrPerson()
{
    const purchase_header_record_type& h = CurPcHd();
    // Whether it is asked, and what it owes, were decided before the save's transaction.
    aFlag = debtPlan_.Asked && !unseenDebt_;
    // Starting from the plan lets a wanted line already written in the transaction count as a yes,
    // which keeps the accountable-person question away.
    yFlag = debtPlan_.Wanted;
    if (debtRefused_)
        ShowNote(debtRefusal(nullptr));
    if (debtPlan_.Wanted && !unseenDebt_) {
        if (aFlag)
            yFlag = yes(QStringLiteral("Ar atlikti įrašą skolų \"") + h.From.Code.text() +
                        QStringLiteral("\" įmonei kortelėje?"));
        // A no has to take back the pending mark that the transaction put on the header, or the
        // purchase would go on showing a line still to be made.
        if (yFlag)
            LinkedDrCr();
        else
            clearDebtPending();
    }
    if (!yFlag && Btr(dbOAHD) && Btr(dbOAHD)->RecordCount() > 0 &&
        yes(QStringLiteral("Ar atlikti įrašą atskaitingo asmens kortelėje?")))
        LinkedOA();
}

void TPrchForm::promptJournal()
{
    const purchase_header_record_type h = CurPcHd();
    const uint8_t bits = promptBits();
    // Both flags start on in mode 'G' or after a return made by this very save; a move or mode 'P'
    // therefore gets no question.
    aFlag = yFlag = h.Mode == 'G' || WOffFlag;
    if (bits & kJournalUnasked)
        aFlag = false;
    // This bit counts only together with kJournalUnasked, since a question overwrites yFlag. In
    // mode 'G' without a debt entry, 0x10 registers unasked, 0x30 does not register, and 0x20
    // still asks.
    if (bits & kJournalNo)
        yFlag = false;
    drcr_line_record_type debt{};
    bool throughDebt = false;
    if (h.DebtLinkNo != 0) {
        try {
            if (vx::findPurchaseDebtLine(h, *Btr(dbDCHD), *Btr(dbDCLN), debt) && debt.TransNo > 0) {
                // A number in the debt line is not enough: the journal header must also be found,
                // otherwise the entry is offered here.
                int32_t no = debt.TransNo;
                throughDebt = vx::findEqual(*Btr(dbGLTH), keys::GLTH::HeaderNo, &no, sizeof no);
            }
        } catch (const EBtrieveException& e) {
            // A link that no longer leads to a record counts as no debt line; other file errors
            // are passed on.
            if (e.ErrorCode() != vxbtr::kInvalidAddress)
                throw;
        }
    }
    if (throughDebt)
        yFlag = false;  // the journal entry was made through the debt card
    else if (aFlag)
        yFlag = yes(QStringLiteral("Ar atlikti susietą įrašą Operacijų registravimo žurnale?"));
    if (yFlag)
        LinkedGlTrans();
    else
        EvaluateGLTrans();
}

void TPrchForm::EditSaveInTransaction()
{
    purchase_header_record_type& h = CurPcHd();
    // At most one of the three flags is set, since askStock chooses by status. The stock work
    // precedes the header's write so that the record carries the resulting Mode.
    if (PrchFlag) {
        ReceivePurchaseStock();
        h.Mode = 'G';
    } else if (WOffFlag) {
        ReturnPurchaseStock();
        h.Mode = 'N';
    } else if (MoveFlag) {
        MoveStockForPurchase(h.Date, h.SoldTo.Code, true, {dbPCHD, h.PrchCode});
        // Summed from the lines as they stand after the move, and rounded once on the total rather
        // than line by line.
        double cents = 0;
        for (const purchase_detail_class_type* item : *lnList)
            cents += vx::purchaseLineQuantity(item->Line) * item->Line.PrchPrice;
        h.Amount = CentsFloat2Money(RoundMoney(0, 2, cents));
        h.Mode = 'K';
    } else if (h.Status == 'A' || h.Status == 'G') {
        h.Mode = 'G';
    } else if (h.Status == 'P') {
        h.Mode = 'P';
    }
    // Mode can still be 'U' here when no stock work was done and the status is not 'A', 'G' or
    // 'P'.
    if (h.Mode == 'U')
        h.Mode = modeOfStatus(h.Status);
    // A debt line that waits for its user is marked with the save that calls for it, so
    // that no kill leaves the purchase received with nothing to show that its line is missing.
    h.DebtPending = debtPlan_.Wanted && !unseenDebt_ && h.DebtLinkNo == 0 ? kDebtPending : 0;
    ldBtr->UpdateRecord();
    rewriteLines();
    noteLastPayment();
    if (!blank(oldCode) && !vx::sameBytes(oldCode, h.PrchCode))
        carryNumber();
    if (unseenDebt_)
        writeUnseenDebtLine();
}

void TPrchForm::rewriteLines()
{
    const purchase_header_record_type& h = CurPcHd();
    TVexaBtrieve& file = *Btr(dbPCLN);
    std::vector<vx::StoredLine<purchase_detail_record_type>> stored;
    // The stored lines are still under the old number, even when the header already has a new one.
    // A blank oldCode leaves the stored list empty.
    if (!blank(oldCode)) {
        TKeyBuff key{};
        std::memcpy(key, oldCode.Chars, sizeof oldCode.Chars);
        purchase_detail_record_type line{};
        int32_t ref = 0;
        for (file.SearchRecord(keys::PCLN::PrchCodeLineNo, key, ref, &line);
             file.IsamOK && vx::sameBytes(line.PrchCode, oldCode);
             file.xNextRecord(keys::PCLN::PrchCodeLineNo, key, ref, &line))
            stored.push_back({line, ref});
    }
    std::vector<purchase_detail_record_type*> edited;
    for (int32_t i = 0; i < lnList->Count(); ++i) {
        purchase_detail_record_type& l = lnList->At(i)->Line;
        l.PrchCode = h.PrchCode;
        // Numbers follow the list from 0: after the middle of three lines is deleted, the last one
        // goes from 2 to 1.
        l.LineNo = uint16_t(i);
        edited.push_back(&l);
    }
    vx::rewriteLines(file, stored, edited);
    vx::loadPurchaseLines(file, h.PrchCode, *lnList);
}

void TPrchForm::noteLastPayment()
{
    const purchase_header_record_type& h = CurPcHd();
    TVexaBtrieve& customers = *Btr(dbCUST);
    if (!vx::findByCode(customers, keys::CUST::Code, h.SoldTo.Code.raw()))
        return;
    auto& card = vx::rec<customer_record_type>(customers);
    // Only a later date with a payment replaces the note; a card already dated the same day keeps
    // its amount.
    if (h.Date > card.LstPymtDate && h.AmountPayed != 0) {
        card.LstPymtDate = h.Date;
        card.LastPayment = h.AmountPayed;
        customers.UpdateRecord();
    }
}

// The old number in what names the purchase on its date: its stock lines (a move's issues on
// the buyer's store included), the supplier's debt lines and the journal descriptions.
void TPrchForm::carryNumber()
{
    const purchase_header_record_type& h = CurPcHd();
    // The linked records stand under the old date and supplier, so those are searched; a zero date
    // or an empty code falls back to the present header.
    const int32_t date = oldPrch.Date != 0 ? oldPrch.Date : h.Date;
    const code_type supplier = oldPrch.From.Code.isEmpty() ? h.From.Code : oldPrch.From.Code;
    const long_doc_type oldDoc{dbPCHD, oldCode};
    struct Progress {
        TPrchForm* f;
        ~Progress() { f->ProgressStop(); }
    } progress{this};

    TVexaBtrieve& stockLines = *Btr(dbPDLN);
    ProgressStart(QStringLiteral("Konvertuojame Atsargas..."), stockLines.RecordCount());
    std::set<QByteArray> seen;
    for (const purchase_detail_class_type* item : *lnList) {
        const purchase_detail_record_type& l = item->Line;
        if (l.ItemProdCode.isEmpty())
            continue;
        for (const code_type& store : {l.ItemStore, h.SoldTo.Code}) {
            product_line_record_type probe{};
            probe.CtrlAcct = l.ItemCtrlAcct;
            probe.ProdCode = l.ItemProdCode;
            probe.Store = store;
            probe.Date = date;
            // The card's identity is taken as one run of bytes, so CtrlAcct, ProdCode and Store
            // must lie next to each other in the record in this order. The walk below compares the
            // same run.
            QByteArray card(reinterpret_cast<const char*>(&probe.CtrlAcct),
                            sizeof probe.CtrlAcct + sizeof probe.ProdCode + sizeof probe.Store);
            // Two lines of one item, or a line kept in the buyer's own store, give the same card,
            // which needs walking only once.
            if (!seen.insert(card).second)
                continue;
            walkRecords<product_line_record_type>(
                stockLines, dbPDLN, keys::PDLN::CtrlAcctProdCodeStoreDateNo, probe,
                [&](const product_line_record_type& s) {
                    return s.Date == date && std::memcmp(&s.CtrlAcct, card.constData(), std::size_t(card.size())) == 0;
                },
                [&](product_line_record_type& s) {
                    ProgressStep(1);
                    if (!vx::sameDoc(s.Doc, oldDoc))
                        return false;
                    s.Doc.Code = h.PrchCode;
                    return true;
                });
        }
    }

    TVexaBtrieve& debtLines = *Btr(dbDCLN);
    ProgressStop();
    ProgressStart(QStringLiteral("Konvertuojame Debitorius/Kreditorius..."), debtLines.RecordCount());
    drcr_line_record_type debtProbe{};
    debtProbe.Code = supplier;
    walkRecords<drcr_line_record_type>(
        debtLines, dbDCLN, keys::DCLN::CodeCtrlAcctTypeLineNoDate, debtProbe,
        [&](const drcr_line_record_type& l) { return vx::sameCode(l.Code, supplier); },
        [&](drcr_line_record_type& l) {
            ProgressStep(1);
            // The supplier's code leads this key and the date comes last, so another date cannot
            // end the walk and the record is just passed over.
            if (l.Date != date || !vx::sameDoc(l.Doc, oldDoc))
                return false;
            l.Doc.Code = h.PrchCode;
            return true;
        });

    TVexaBtrieve& journal = *Btr(dbGLTH);
    ProgressStop();
    ProgressStart(QStringLiteral("Konvertuojame Operacijų registravimo žurnalų įrašus ..."), journal.RecordCount());
    gl_trans_header_record_type glProbe{};
    glProbe.TransDate = date;
    const QString oldText = oldCode.text();
    const QString newText = h.PrchCode.text();
    walkRecords<gl_trans_header_record_type>(
        journal, dbGLTH, keys::GLTH::TransDate, glProbe,
        [&](const gl_trans_header_record_type& g) { return g.TransDate == date; },
        [&](gl_trans_header_record_type& g) {
            ProgressStep(1);
            // The number only where it stands as a whole word: "12" is not inside "123".
            for (description_string_type& line : g.Description) {
                QString text = line.text();
                // The first description line that holds the number ends the search; the record is
                // written with that one line changed.
                if (vx::replaceNumberWord(text, oldText, newText)) {
                    line.setText(text);
                    return true;
                }
            }
            return false;
        });
}

void TPrchForm::Delete()
{
    if (editing()) {
        DeletePurchaseLine();
        return;
    }
    TPrchFormLow::Delete();
}

void TPrchForm::DeletePurchaseLine()
{
    const int row = sgLines->currentRow() >= 0 ? sgLines->currentRow() : oldSel.top();
    if (row < 0 || row >= lnList->Count())
        return;
    lnList->AtFree(row);
    // The grid's own texts move up with their rows: cells not yet read back stay as typed.
    const int last = sgLines->rowCount() - 1;
    // With 255 rows and row 3 deleted, the texts of rows 4 to 254 move to 3 to 253 and row 254 is
    // cleared.
    for (int r = row; r < last; ++r)
        for (int c = 0; c < sgLines->columnCount(); ++c)
            SetCellQuietly(c, r, sgLines->Cells(c, r + 1));
    for (int c = 0; c < sgLines->columnCount(); ++c)
        SetCellQuietly(c, last, QString());
    RecalcTotal();
    Modified();
}

void TPrchForm::DeleteInTransaction()
{
    TVexaBtrieve& lines = *Btr(dbPCLN);
    for (const purchase_detail_class_type* item : *lnList) {
        // A zero number marks a line without a stored record. The others are looked up one by one,
        // so a line no longer on file is passed over.
        int32_t no = item->Line.No;
        if (no != 0 && vx::findEqual(lines, keys::PCLN::No, &no, sizeof no))
            lines.DeleteRecord();
    }
}
