// TProductForm: the checks of the card header, its save with the card's lines and a changed
// key, and the start, cancel, add, copy and delete of a card.
#include "stock/Prod_Dlg.h"

#include "data/Acct_Dat.h"
#include "data/Data_Utl.h"
#include "data/Dedu_Dat.h"
#include "data/FixedPoint.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/SysUtils.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "data/Vexa_Dat.h"
#include "debts/CardJournal.h"
#include "shell/Comps.h"
#include "shell/DialogTransaction.h"
#include "shell/MyDlgs.h"
#include "shell/NumInput.h"
#include "stock/ProdCardSave.h"
#include "stock/Prod_Det.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QListWidget>
#include <QToolButton>

#include <cstring>
#include <vector>

using namespace vx::pdhd_item;

namespace {

QString quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

// An account of the chart by its code, into aAccount; false when there is none.
bool findAccount(TxBtrieve* aAccounts, const code_type& aCode, account_record_type& aAccount)
{
    // A blank code gives false like an unknown one, so a caller for whom blank is allowed has to
    // test for it first, as GetData does for the revenue and expense accounts.
    if (!aAccounts || aCode.raw().isEmpty())
        return false;
    // The buffer starts zeroed and the code fills only its front, so no stray bytes follow it into
    // the search.
    TKeyBuff key{};
    std::memcpy(key, aCode.Chars, sizeof aCode.Chars);
    int32_t ref = 0;
    aAccounts->FindRecord(keys::First, key, ref, &aAccount);
    // The outcome is the file's own state after the search, so it has to be read before another
    // call on aAccounts.
    return aAccounts->IsamOK;
}

// Stores a text as a length byte followed by its characters. aStored must have room for aLength +
// 1 bytes.
void setCounted(uint8_t* aStored, int aLength, const QString& aText)
{
    // The cut comes after the conversion, so the limit counts stored bytes: with aLength 2, "LTU"
    // is kept as the length 2 and the bytes of "LT".
    const QByteArray b = String2Kbl(aText).left(aLength);
    // Clearing the whole field first keeps the tail of a longer earlier text from staying behind a
    // shorter new one.
    std::memset(aStored, 0, std::size_t(aLength) + 1);
    aStored[0] = uint8_t(b.size());
    std::memcpy(aStored + 1, b.constData(), std::size_t(b.size()));
}

}  // namespace

// Only notes the error code and moves the focus; the caller still has to throw.
void TProductForm::refuseAt(QWidget* aControl, int32_t aError)
{
    ldError = aError;
    SetFocusedControl(aControl);
}

// Moves the form into the card's record one field at a time, throwing at the first value it
// refuses. The order matters: the key is settled before the other fields, the decimals before the
// quantities scaled by them, and the totals come last because they are summed from the rescaled
// lines.
void TProductForm::GetData()
{
    ldError = 0;
    product_header_record_type& h = CurPdHd();
    TVexaBtrieve& f = *Btr(dbPDHD);
    const auto refuse = [this](QWidget* aControl, const EVexadorException& e) {
        refuseAt(aControl, e.ErrorCode());
        throw e;
    };
    // An account as typed: it must be a detail account of the chart.
    const auto checkAccount = [&](TLookupEdit* aEdit, const code_type& aCode) {
        // An unknown account gives error 1052 and one whose type is not 'D' gives 1093, both with
        // the focus on the box it was typed in.
        account_record_type a{};
        if (!findAccount(Btr(dbACCT), aCode, a))
            refuse(aEdit, EVexadorException(1052, QStringLiteral("sąskaitos"), aEdit->text().trimmed()));
        if (a.AccType != 'D')
            refuse(aEdit, EVexadorException(1093, quoted(aEdit->text().trimmed()), QStringLiteral("Detalinė")));
    };

    // The focus moves before the value is converted, here and below, so an exception that does not
    // pass through refuse still leaves the user at the field concerned.
    SetFocusedControl(elCtrlAcct);
    const code_type acct = String2Code(elCtrlAcct->text().trimmed().left(10));
    if (acct.raw().isEmpty())
        refuse(elCtrlAcct, EVexadorException(1087, QStringLiteral("Kontrolinė sąskaita")));
    checkAccount(elCtrlAcct, acct);

    SetFocusedControl(elProdCode);
    product_code_type code{};
    code.setText(elProdCode->text().trimmed().left(13));
    if (code.raw().isEmpty())
        refuse(elProdCode, EVexadorException(1087, QStringLiteral("Kodas")));

    // Unlike the account and the code, the store may stay blank; blank is then simply part of the
    // key.
    SetFocusedControl(elStore);
    const code_type store = String2Code(elStore->text().trimmed().left(10));

    const vx::ProductKey key{acct, code, store};
    // An unchanged key is not searched for, since the search would find the card itself. A new or
    // copied card has an empty old code, which differs from any code accepted above, so its key is
    // searched for every time.
    if (!vx::sameProductKey(key, {oldAcct, oldProdCode, oldStore})) {
        std::vector<uint8_t> shown(f.RecSize());
        std::memcpy(shown.data(), f.Data(), shown.size());
        product_header_record_type other{};
        TKeyBuff k{};
        // The search key is the account, the code and the store packed one after another at their
        // full field sizes, so each offset is the sum of the sizes before it.
        std::memcpy(k, &key.CtrlAcct, sizeof key.CtrlAcct);
        std::memcpy(k + sizeof key.CtrlAcct, &key.ProdCode, sizeof key.ProdCode);
        std::memcpy(k + sizeof key.CtrlAcct + sizeof key.ProdCode, &key.Store, sizeof key.Store);
        int32_t ref = 0;
        f.FindRecord(keys::PDHD::CtrlAcctProdCodeStore, k, ref, &other);
        // Kept before the card is read back, because a further call on the same file can change
        // IsamOK.
        const bool taken = f.IsamOK;
        // Back on the card being edited; a new card keeps what the form holds.
        if (ldMode == ldEDIT)
            RereadPosition();
        else
            std::memcpy(f.Data(), shown.data(), shown.size());
        // The refusal waits until the card is back in the buffer, so the form goes on with its own
        // card and not with the one that was found.
        if (taken)
            refuse(elProdCode,
                   EVexadorException(1094,
                                     QStringLiteral("Kodas:Sandėlis:Kontrolinė sąskaita ") +
                                         quoted(elProdCode->text().trimmed() + u':' + elStore->text().trimmed() +
                                                u':' + elCtrlAcct->text().trimmed()),
                                     QString()));
    }
    // The key goes into the record only now: set earlier, it would be lost when the buffer is
    // restored after the search.
    h.CtrlAcct = acct;
    h.ProdCode = code;
    h.Store = store;

    // Both accounts are optional: a blank one is stored as blank, and one that is given must pass
    // the same check as the control account.
    for (TLookupEdit* e : {elRevenueAcct, elExpenseAcct}) {
        SetFocusedControl(e);
        const code_type a = String2Code(e->text().trimmed().left(10));
        if (!a.raw().isEmpty())
            checkAccount(e, a);
        (e == elRevenueAcct ? h.RevenueAcct : h.ExpenseAcct) = a;
    }

    // Only trailing spaces are cut; leading ones are kept, unlike in the boxes read with
    // trimmed().
    QString name = elName->text();
    while (name.endsWith(u' '))
        name.chop(1);
    String2Data(name, f, itemName, &h);
    String2Data(eBarCode->text(), f, itemBarCode, &h);
    // One box serves two fields: with Viada codes in use its first six characters are the code,
    // and the stand and section in the record are left as they were.
    if (vx::viadaCodesUsed()) {
        h.ViadaCode = String2Code(eStand->text().left(6));
    } else {
        String2Data(eStand->text(), f, itemStand, &h);
        String2Data(eSection->text(), f, itemSection, &h);
    }
    String2Data(eMeasure->text(), f, itemMeasure, &h);

    SetFocusedControl(niDecimal);
    bool readable = true;
    const QString decimalsText = niDecimal->text().trimmed();
    // A blank box means 0 decimals. The range is that of the one-byte field: 256 would wrap round
    // to 0 if it were let through.
    const int decimals = decimalsText.isEmpty() ? 0 : decimalsText.toInt(&readable);
    if (!readable || decimals < 0 || decimals > 255)
        refuse(niDecimal, EVexadorException(106, niDecimal->text()));
    h.Decimal = uint8_t(decimals);
    // The box gets the new number of decimals before its value is read for MinUnits below.
    niMin->setDecimals(h.Decimal);

    h.Weight = niWeight->Value();
    h.Assembly = kitCard() ? 'T' : 'N';
    h.pType = nonInventory() ? 'N' : 'P';
    // A method of 0 leaves the one already in the record.
    if (const char m = cardMethod(); m != 0)
        h.SaleMethod = m;
    String2Data(eCustomsCode->text(), f, itemCustomsCode, &h);
    setCounted(h.Customs.Origin, 2, cbCustomsOrigin->Data());
    setCounted(h.Customs.Measure, 3, cbCustomsMeasure->Data());
    h.Customs.WeightBrutto = niBrutto->Value();
    h.MinUnits = Float2Fixed(h.Decimal, niMin->Value());
    SetFocusedControl(elPrice);
    String2Data(elPrice->text(), f, itemPrice, &h);

    SetFocusedControl(cbTax);
    const QString tax = cbTax->currentText().trimmed();
    if (!tax.isEmpty()) {
        deduction_record_type d{};
        TKeyBuff k{};
        const code_type taxCode = String2Code(tax);
        std::memcpy(k, taxCode.Chars, sizeof taxCode.Chars);
        int32_t ref = 0;
        TVexaBtrieve* wded = Btr(dbWDED);
        // The comma runs the search before IsamOK is tested, and a file that is not open is
        // refused like an unknown tax. A blank tax skips all this and is stored as blank.
        if (!wded || (wded->FindRecord(keys::WDED::Code, k, ref, &d), !wded->IsamOK))
            refuse(cbTax, EVexadorException(1052, QStringLiteral("Mokesčio"), tax));
    }
    h.TaxCode = String2Code(tax);

    // The lines follow the card's decimals: a quantity that would lose a digit refuses the
    // save and nothing changes.
    if (lnList->pcDecimal != h.Decimal) {
        try {
            vx::rescaleCardLines(*lnList, h.Decimal);
        } catch (...) {
            // The exception may be of any type, so -1 stands in for its code; the original goes on
            // to the caller.
            refuseAt(niDecimal, -1);
            throw;
        }
        lnList->SetOnHandData();
        lnList->SetRange();
    }

    // The walk starts from the dates already in the header, where a first purchase of 0 means none
    // yet. From there, receipts dated 120, 100 and 110 give a last purchase of 120 and a first of
    // 100 with that line's document. Of two receipts on the same earliest date, the one met first
    // keeps its document.
    for (const product_line_class_type* item : *lnList) {
        const product_line_record_type& l = item->Line;
        if (vx::isReceiptLine(l)) {
            h.LstPrchDate = std::max(int32_t{h.LstPrchDate}, int32_t{l.Date});
            if (h.FstPrch.Date == 0 || h.FstPrch.Date > l.Date) {
                h.FstPrch.Date = l.Date;
                h.FstPrch.Doc = l.Doc;
            }
        } else if (vx::isIssueLine(l) || vx::isReservationLine(l)) {
            h.LstSaleDate = std::max(int32_t{h.LstSaleDate}, int32_t{l.Date});
        }
    }
    // A kit card's stock totals are left as the record holds them; for other cards they are summed
    // afresh from the lines at every save.
    if (!kitCard()) {
        int32_t onHandUnits = 0, onOrderUnits = 0;
        double onHand = 0;
        QString message;
        lnList->TotalProduct(h.Decimal, onHandUnits, onHand, onOrderUnits, message);
        h.OnHandUnits = onHandUnits;
        h.OnHand = onHand;
        h.OnOrderUnits = onOrderUnits;
    }
}

void TProductForm::EditSave()
{
    LineSelect(false);
    TVexaBtrieve* cards = Btr(dbPDHD);
    if (!cards) {
        TLookupForm::EditSave();
        return;
    }
    // A changed key is stored by delete and insert.
    const vx::KeyChangeTolerated tolerated(*cards);
    TLookupForm::EditSave();
    // The card is shown anew only after a save that went through; a refused one is still in its
    // editing mode, and what the user typed stays on the form.
    if (!ChangesPending && ldMode == ldLOOKUP)
        SetData();
}

void TProductForm::EditSaveInTransaction()
{
    const product_header_record_type& h = CurPdHd();
    const vx::ProductKey now = vx::productKeyOf(h);
    // The old key stays as shown until the commit: a failed save must write again.
    const vx::ProductKey before{oldAcct, oldProdCode, oldStore};
    // A new card passes an empty old key, since it has no lines stored under an earlier one.
    vx::saveCardLines(*Btr(dbPDLN), *lnList, ldMode == ldEDIT ? before : vx::ProductKey{}, now);
    const auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    // An empty old account or code counts as unchanged, because a stored card has both. The store
    // has no such exception: going from blank to a named store is a real change of key and must
    // reach the other files.
    const bool keyChanged = !(oldAcct.raw().isEmpty() || same(oldAcct, now.CtrlAcct)) ||
                            !(oldProdCode.raw().isEmpty() || same(oldProdCode, now.ProdCode)) ||
                            !same(oldStore, now.Store);
    if (!keyChanged || ldMode != ldEDIT)
        return;
    // The destructor clears the flag and closes the progress display on every way out, including
    // an exception from the propagation.
    struct ProgressScope {
        TProductForm& form;
        ~ProgressScope()
        {
            form.inProgress = false;
            form.ProgressStop();
        }
    } progress{*this};
    inProgress = true;
    vx::propagateProductKey(
        *Btr(dbINLN), *Btr(dbPCLN), *Btr(dbPDLN), before, now,
        [this](const QString& text, int max) { ProgressStart(text, max); },
        [this] {
            // inProgress doubles as the stop signal: if it is cleared while a step runs, the next
            // test raises out of the propagation instead of going on.
            ProgressStep(1);
            if (!inProgress)
                vx::DialogTransaction::RaiseClosed();
        });
}

void TProductForm::EditStart()
{
    if (ldMode != ldLOOKUP) {
        LineEdit(false);  // while editing the card, Edit edits the selected line
        return;
    }
    // The selected row is noted before the base class starts the edit and selected again
    // afterwards, so the user goes on with the same line.
    const int selected = lbLines->selectedItems().isEmpty() ? -1 : lbLines->currentRow();
    TLookupForm::EditStart();
    // The base class may leave the card in lookup mode; then no edit has begun and nothing more is
    // prepared.
    if (ldMode == ldLOOKUP)
        return;
    if (selected >= 0 && selected < lbLines->count()) {
        lbLines->setCurrentRow(selected);
        lbLinesClick();
    }
    // Emptied at the start, so that on cancel the list holds entries of this edit alone.
    trnList->FreeAll();
}

// Gives the entry numbers last made first and leaves out items numbered 0: a list of 5, 0, 7 gives
// 7, 5.
std::vector<int32_t> TProductForm::entriesOfEdit() const
{
    std::vector<int32_t> made;
    for (auto it = trnList->end(); it != trnList->begin();) {
        --it;
        if ((*it)->TransNo != 0)
            made.push_back((*it)->TransNo);
    }
    return made;
}

void TProductForm::EditCancel()
{
    if (ldMode == ldLOOKUP)
        return;
    bool hadRow = false;
    // No value means the cancel did not go through and the card stays as it is; an empty vector
    // means it did, with no entries to delete.
    const std::optional<std::vector<int32_t>> made =
        vx::cancelLinkedCardEdit(this, {.LinksTouched = trnList->Count() > 0,
                                        .Save = [this] { EditSave(); },
                                        .EntriesOfEdit = [this] { return entriesOfEdit(); },
                                        .CancelEdit =
                                            [this, &hadRow] {
                                                // Read before the base class cancels, while iSel
                                                // still tells of the edit.
                                                hadRow = iSel >= 0;
                                                TLookupForm::EditCancel();
                                                return ldMode == ldLOOKUP;
                                            }});
    if (!made)
        return;
    if (QToolButton* edit = Button(bbiEDIT))
        edit->setEnabled(ldDataRef != 0);
    if (QToolButton* alt = Button(bbiALT_EDIT))
        alt->setEnabled(false);
    lbLinesExit();
    if (hadRow) {
        TLookupEdit* browse[] = {elCtrlAcct, elProdCode, elStore, elName};
        // Keys 1 to 4 lead to the account, code, store and name boxes, so key 3 gives index 2, the
        // store; any other key falls back to the code.
        const int k = ldBtr->KeyNumber().number();
        SetFocusedControl(browse[k >= 1 && k <= 4 ? k - 1 : 1]);
    }
    if (CurPdHd().ProdCode.raw().isEmpty()) {
        lnList->FreeAll();
        lbLines->clear();
    }
    // The list can go before the entries are deleted, because their numbers were already copied
    // into made.
    trnList->FreeAll();
    if (!made->empty())
        vx::deleteJournalEntries(parentWidget(), *made);
}

void TProductForm::AddStart()
{
    TLookupForm::AddStart();
    lnList->FreeAll();
    lnList->pcDecimal = 0;
    lnList->pcCtrlAcct = {};
    lnList->pcCode = {};
    lnList->pcStore = {};
    const char method = char(vx::byteAt(DefaultProduct, vx::gnrl::WriteOffMethodAt));
    if (QAbstractButton* b = bgMethod->button(method == plFREE_ISSUE ? 2 : method == plLIFO_ISSUE ? 1 : 0))
        b->setChecked(true);
    if (QAbstractButton* b = bgSet->button(0))
        b->setChecked(true);
    ShowCardLines();
    // Reset after the buttons and lines are set, so that presetting a new card does not count as a
    // change by the user.
    ChangesPending = false;
    if (QToolButton* save = Button(bbiSAVE))
        save->setEnabled(false);
    SetFocusedControl(elProdCode);
    oldProdCode = {};
}

void TProductForm::CopyStart()
{
    if (!ldBtr || ldDataRef == 0)
        return;
    // Remembered before AddStart, which turns the form to a new record.
    const int32_t source = ldDataRef;
    TLookupForm::AddStart();
    ldBtr->GetDirect(source);
    product_header_record_type& h = CurPdHd();
    // Dates, balances, costs, sales, weight and bar code belong to the source card and start
    // empty. The key is not cleared, so saving it unchanged is refused as taken: the old key is
    // emptied below and the search finds the source card.
    h.LstPrchDate = 0;
    h.LstSaleDate = 0;
    h.OnHandUnits = 0;
    h.OnOrderUnits = 0;
    h.Weight = 0;
    h.BarCode = {};
    h.OnHand = 0;
    std::memset(h.Cost, 0, sizeof h.Cost);
    std::memset(h.RevalDate, 0, sizeof h.RevalDate);
    std::memset(h.Sale, 0, sizeof h.Sale);
    h.FstPrch = {};
    SetData();
    // A kit keeps its lines, which are what it is made of; the movements of any other card stay
    // with the source.
    if (!kitCard())
        lnList->FreeAll();
    SetMode(ldADD);
    // Number 0 marks a line with no record of its own, so the copy is not tied to the source's
    // records.
    for (product_line_class_type* item : *lnList)
        item->Line.No = 0;
    ShowCardLines();
    oldAcct = {};
    oldProdCode = {};
    oldStore = {};
    if (QToolButton* save = Button(bbiSAVE))
        save->setEnabled(false);
    SetFocusedControl(elProdCode);
}

void TProductForm::Delete()
{
    if (ldMode != ldLOOKUP) {
        LineDelete();  // while editing the card, Delete deletes the selected line
        return;
    }
    TLookupForm::Delete();
}

void TProductForm::DeleteInTransaction()
{
    TVexaBtrieve* pdln = Btr(dbPDLN);
    for (const product_line_class_type* item : *lnList) {
        const int32_t no = item->Line.No;
        // Lines without a number have no record to find, and layer lines are not deleted here.
        if (no <= 0 || vx::isLayerLine(item->Line))
            continue;
        TKeyBuff key{};
        std::memcpy(key, &no, sizeof no);
        int32_t ref = 0;
        // The record is read into the file's own buffer, which makes it the current one for
        // DeleteRecord. A line that is no longer found is passed over.
        pdln->FindRecord(keys::PDLN::No, key, ref, pdln->Data());
        if (pdln->IsamOK)
            pdln->DeleteRecord();
    }
}
