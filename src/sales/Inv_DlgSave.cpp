// The invoice dialog's save: what the status asks of the stock, decided with the user before
// the transaction, then done in the transaction with the header, the line rewrite, the
// buyer's last payment and a changed number carried; the follow-up debt and journal questions
// after it.
#include "sales/Inv_Dlg.h"

#include "data/Cust_Dat.h"
#include "data/Data_Utl.h"
#include "data/DocStatus.h"
#include "data/FixedPoint.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "data/Prod_Dat.h"
#include "data/Vexa_DB.h"
#include "ledger/CardRecords.h"
#include "ledger/LedgerRun.h"
#include "sales/InvLinkSettings.h"
#include "sales/InvNumberCarry.h"
#include "shell/AccessGate.h"
#include "shell/Comps.h"
#include "shell/ExceptionReport.h"
#include "shell/MessageHook.h"
#include "shell/MyDlgs.h"
#include "shell/mmDropDownPanel.h"
#include "stock/CardLines.h"
#include "stock/PrMovDlg.h"
#include "stock/PrMvcDlg.h"
#include "stock/ProdMove.h"
#include "stock/ProdPrce.h"
#include "stock/Prod_Off.h"
#include "stock/prod_del.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QTableWidget>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kQuestionFlagsAt = 64;  // "DEFAULT INVOICE"

uint8_t questionFlags() { return vx::byteAt(DefaultInvoice, kQuestionFlagsAt); }
bool production() { return vx::byteAt(DefaultInvoice, vx::ProductionAt) == 'T'; }
bool yes(const QString& aQuestion) { return ConfirmYesNo(aQuestion) == vx::mrYes; }
QString quoted(const QString& s) { return u'"' + s + u'"'; }

// The stock state a status stands for when no stock is moved.
char modeOfStatus(char aStatus, char aMode)
{
    switch (aStatus) {
    case invsPAID:
    case invsISSUED: return invmISSUED;
    case invsRETURNED: return invmRETURNED;
    case invsWRITTEN_OFF: return invmWRITTEN_OFF;
    case invsPREPARED: return invmNONE;
    case invsORDERED: return invmRESERVED;
    case invsREPRICED: return invmREPRICED;
    case invsMOVED: return invmMOVED;
    default: return aMode;
    }
}

bool blank(const long_code_type& aCode) { return QByteArray(aCode.Chars, sizeof aCode.Chars).trimmed().replace('\0', "").isEmpty(); }

// The invoice's stored lines, for a reversal that must undo what was moved, not what is typed.
class StoredLinesForm : public vx::InvoiceStockForm {
public:
    StoredLinesForm(vx::InvoiceStockForm& aForm, TInvCollection& aLines) : form_(aForm), lines_(aLines) {}
    TInvCollection& InvoiceLines() override { return lines_; }
    TVexaBtrieve* Btr(db_type aDb) const override { return form_.Btr(aDb); }
    bool InTransaction() const override { return form_.InTransaction(); }
    void SelectLine(int32_t) override {}
    void SetDataLine(int32_t, invoice_detail_class_type&) override {}
    void SetDataLines() override {}
    void RecalcDiscount() override {}
    void RecalcTax() override {}
    void RecalcTotal() override {}
    vx::StockWarnings& Warnings() override { return form_.Warnings(); }

private:
    vx::InvoiceStockForm& form_;
    TInvCollection& lines_;
};

// The average cost of the card's receipts; 0 without units received.
double averageReceiptCost(TVexaBtrieve& aCards, TVexaBtrieve& aStockLines)
{
    vx::CardLines card(aCards, aStockLines);
    card.load();
    double units = 0, value = 0;
    for (const product_line_class_type* l : card.List)
        if (l->Line._type == '+') {
            units += l->Line.Units;
            value += double(l->Line.Units) * l->Line.Cost;
        }
    return units > 0 ? value / units : 0;
}

// A copy of the lines, to put back when the save fails.
std::vector<invoice_detail_record_type> copyLines(const TInvCollection& aLines)
{
    std::vector<invoice_detail_record_type> copy;
    copy.reserve(std::size_t(aLines.Count()));
    for (const invoice_detail_class_type* l : aLines)
        copy.push_back(l->Line);
    return copy;
}

void putLines(TInvCollection& aLines, const std::vector<invoice_detail_record_type>& aCopy)
{
    const int32_t first = aLines.FirstItem;
    aLines.FreeAll();
    for (const invoice_detail_record_type& l : aCopy)
        aLines.Insert(std::make_unique<invoice_detail_class_type>(l));
    aLines.FirstItem = first;
}

}  // namespace

bool TInvcForm::planWithGoods()
{
    invoice_header_record_type& h = CurInvc();
    const char m = h.Mode;
    const uint8_t q = questionFlags();
    const bool noQuestion = (q & 3) == 3;
    auto stockQuestion = [&](const QString& aText, bool aAlways = false) {
        return (!aAlways && noQuestion) || yes(aText);
    };
    auto again = [](const QString& aText) { return yes(aText); };
    switch (h.Status) {
    case invsPAID:
    case invsISSUED:
        if (stockQuestion(QStringLiteral("Ar nurašyti atsargas?")))
            plan.OrderFlag = m != invmISSUED || altFlag ||
                             again(QStringLiteral("Atsargos jau buvo kartą nurašytos. Ar jūs įsitikinęs?"));
        break;
    case invsRETURNED:
        if (stockQuestion(QStringLiteral("Ar grąžinti atsargas ?"))) {
            if (m == invmMOVED)
                ShowInfo(QStringLiteral("Negalima grąžinti perkeltų atsargų."));
            else
                plan.ReturnFlag =
                    m != invmRETURNED || again(QStringLiteral("Atsargos jau buvo grąžintos. Ar jūs įsitikinęs?"));
        }
        break;
    case invsWRITTEN_OFF: {
        const bool produce = production();
        const QString text = produce && plan.AsmFlag
                                 ? QStringLiteral("Ar nurašyti sunaudotas atsargas ir užpajamuoti gaminius?")
                                 : QStringLiteral("Ar nurašyti sunaudotas atsargas?");
        const bool done = m == invmWRITTEN_OFF || m == invmPRODUCED;
        if (stockQuestion(text, produce))
            plan.WriteOffFlag =
                !done || again(QStringLiteral("Sunaudotos atsargos jau buvo nurašytos. Ar jūs įsitikinęs?"));
        else if (!done) {
            if (yes(QStringLiteral("Atsargos nebuvo nurašytos, ar palikti būvį ") + quoted(QStringLiteral("Nurašyta")) +
                    u'?'))
                plan.KeepWrittenOff = true;
            else
                h.Status = invsPREPARED;
        }
        break;
    }
    case invsORDERED:
        if (stockQuestion(QStringLiteral("Ar užsakyti atsargas?")))
            plan.CommitFlag =
                m != invmRESERVED || again(QStringLiteral("Atsargos jau buvo užsakytos. Ar jūs įsitikinęs?"));
        else if (m != invmRESERVED)
            h.Status = invsPREPARED;
        break;
    case invsREPRICED:
        if (stockQuestion(QStringLiteral("Ar perkelti atsargas su nauja kaina ?")) &&
            (m != invmREPRICED || again(QStringLiteral("Atsargos jau buvo perkainotas. Ar jūs įsitikinęs?"))))
            return prepareTarget(true);
        break;
    case invsMOVED:
        if (stockQuestion(QStringLiteral("Ar perkelti atsargas į kitą sandėlį?")) &&
            (m != invmMOVED || again(QStringLiteral("Atsargos jau buvo perkeltos. Ar jūs įsitikinęs?"))))
            return prepareTarget(false);
        break;
    default: break;
    }
    return true;
}

bool TInvcForm::prepareTarget(bool aReprice)
{
    const invoice_header_record_type& h = CurInvc();
    auto run = [this](TProdTargetForm& aForm) { return runTargetDialog ? runTargetDialog(aForm) : aForm.exec(); };
    plan.toStore = h.Payee.Code;
    plan.toCtrlAcct = {};
    if (!aReprice) {
        TProdMoveForm form(this, Btr(dbPDHD), Btr(dbACCT), plan.toStore, plan.toCtrlAcct, plan.CodeFlag);
        plan.MoveFlag = run(form) == vx::mrOk;
        return true;
    }
    for (int32_t row = lnList.FirstItem; row < lnList.Count(); ++row) {
        const invoice_detail_record_type& l = lnList.Line(row);
        if (l.Item.Units > 0 && l.Item.ProdCode.isEmpty())
            throw EVexadorException(1143, QStringLiteral("Paslaugų perkėlimas"));
    }
    plan.mwpFlag = pmtpPRICE;
    TProdMoveWithPriceForm form(this, Btr(dbPDHD), Btr(dbACCT), plan.toStore, plan.toCtrlAcct, plan.mwpFlag);
    plan.PriceFlag = run(form) == vx::mrOk;
    if (!plan.PriceFlag)
        return true;
    for (int32_t row = lnList.FirstItem; row < lnList.Count(); ++row) {
        const invoice_detail_record_type& l = lnList.Line(row);
        if (l.Item.Units > 0 && std::memcmp(&l.Item.Store, &plan.toStore, sizeof l.Item.Store) == 0) {
            plan.PriceFlag = false;
            throw EVexadorException(1094, QStringLiteral("Sandėlis") + u' ' + l.Item.Store.text());
        }
    }
    return true;
}

// Steps before the transaction; false ends the save with nothing written.
bool TInvcForm::planSave()
{
    invoice_header_record_type& h = CurInvc();
    const char m = h.Mode;
    if (m == invFINAL) {
        // Its goods were reversed, or not, at the annulment; a save moves nothing.
        plan.Annulled = true;
        return true;
    }
    if ((h.Status == invsPAID || h.Status == invsISSUED) && m == invmISSUED) {
        invoice_header_record_type probe = h;
        probe.AmountPayed = oldInvc.AmountPayed;
        probe.Status = oldInvc.Status;
        plan.AmntFlag = std::memcmp(&probe, &oldInvc, sizeof probe) == 0 && h.AmountPayed != oldInvc.AmountPayed;
        if (plan.AmntFlag)
            return true;
    }
    TVexaBtrieve& cards = *Btr(dbPDHD);
    for (int32_t row = lnList.FirstItem; row < lnList.Count(); ++row) {
        const invoice_detail_record_type& l = lnList.Line(row);
        if (l.Item.Units <= 0 || !vx::findCard(cards, l.Item.CtrlAcct, l.Item.ProdCode, l.Item.Store))
            continue;
        plan.ProdFlag = true;
        if (vx::rec<product_header_record_type>(cards).Assembly == 'T') {
            plan.AsmFlag = true;
            break;
        }
    }
    if (h.Status == invsPREPARED) {
        const bool moved = m == invmISSUED || m == invmRETURNED || m == invmWRITTEN_OFF;
        if (m == invmMOVED || m == invmREPRICED || m == invmPRODUCED) {
            ShowError(QStringLiteral(
                "Negalima keisti būvio: perkeltų, perkainotų ar pagamintų atsargų grąžinti negalima."));
            return false;
        }
        // Back to prepared: what the invoice moved is reversed, so a later issue is its only one.
        plan.DeleteFlag = moved;
        plan.CostFlag = plan.ProdFlag;
        plan.CommBackFlag = plan.ProdFlag && m == invmRESERVED;
        plan.ProdFlag = plan.AsmFlag = false;
    } else if (plan.ProdFlag && h.Status != invsORDERED && m == invmRESERVED) {
        plan.CommBackFlag = true;
    }
    if (plan.ProdFlag) {
        if (!planWithGoods())
            return false;
    } else if (h.Status == invsPAID || h.Status == invsISSUED) {
        plan.OrderFlag = true;  // nothing to issue; the state says issued
    }
    if (plan.CommBackFlag && h.Status == invsRETURNED &&
        !yes(QStringLiteral("Ar jūs įsitikinęs atsargų užsakymu?")))
        plan.CommBackFlag = false;
    return true;
}

void TInvcForm::EditSave()
{
    if (!editing() || !ChangesPending) {
        TInvcFormLow::EditSave();
        return;
    }
    oldInvc = CurInvc();
    plan = {};
    opDone = false;
    try {
        GetData();
        opDone = true;
    } catch (const EVexadorException& e) {
        ShowError(e.message());
        return;
    } catch (const std::exception& e) {
        ShowException(e);
        return;
    }
    struct OpDone {
        bool& flag;
        ~OpDone() { flag = false; }
    } opDoneEnds{opDone};

    invoice_header_record_type& h = CurInvc();
    if (h.Status != invsPREPARED) {
        try {
            CheckLicence(pwINV_STATUS);
        } catch (const EVexadorException& e) {
            ShowError(e.message());
            for (QAbstractButton* b : rgStatus->buttons())
                b->setEnabled(rgStatus->id(b) == 0);
            SetButtons();
            return;
        }
    }
    try {
        if (!planSave())
            return;
    } catch (const EVexadorException& e) {
        ShowError(e.message());
        return;
    }

    const bool adding = ldMode == ldADD;
    const std::vector<invoice_detail_record_type> entered = copyLines(lnList);
    const long_code_type savedCode = oldCode;
    const char savedMode = oldMode;
    warnings.Clear();
    try {
        const vx::KeyChangeTolerated keyChange(*Btr(dbINVC));
        TInvcFormLow::EditSave();
    } catch (...) {
        warnings.Clear();
        oldCode = savedCode;
        oldMode = savedMode;
        putLines(lnList, entered);
        SetDataLines();
        recalcAll();
        throw;
    }
    if (editing()) {
        // The base refused the save (another station changed the invoice): nothing was written.
        putLines(lnList, entered);
        SetDataLines();
        return;
    }
    oldCode = CurInvc().InvCode;
    oldMode = CurInvc().Mode;
    for (const QString& text : warnings.Texts())
        ShowInfo(text);
    warnings.Clear();

    const invoice_header_record_type& saved = CurInvc();
    const uint8_t q = questionFlags();
    if (saved.Status == invsRETURNED || saved.Status == invsISSUED || (saved.Status == invsPAID && !adding)) {
        const bool annulled = saved.Mode == invFINAL;
        const bool unlinked = saved.LinkedCredit.HdRecNo == 0 && saved.LinkedCredit.LnRecNo == 0;
        const bool ask = (q & 4) == 0 && !(annulled && unlinked);
        const QString text = (annulled ? QStringLiteral("Ar koreguoti įrašą skolų įmonei ")
                                       : QStringLiteral("Ar atlikti įrašą skolų įmonei ")) +
                             quoted(saved.Payee.Code.text()) + QStringLiteral(" kortelėje?");
        if (ask ? yes(text) : (q & 8) != 0)
            LinkedDrCr();
    }
    const bool posted = plan.OrderFlag || plan.ReturnFlag || plan.WriteOffFlag || plan.PriceFlag;
    if (posted) {
        const bool ask = (q & 16) == 0;
        if (ask ? yes(QStringLiteral("Ar atlikti susietą įrašą Operacijų registravimo žurnale?")) : (q & 32) == 0)
            LinkedGlTrans();
        else
            EvaluateGLTrans();
    }
    SetButtons();
    altFlag = false;
    lnList.FirstItem = 0;
    sgLines->setFixedRows(0);
    SetDataLines();
}

void TInvcForm::EditSaveInTransaction()
{
    invoice_header_record_type& h = CurInvc();
    const long_doc_type doc{dbINVC, h.InvCode};
    // What is on the stock was moved under the number and date the invoice was shown with.
    const long_doc_type storedDoc{dbINVC, blank(oldCode) ? h.InvCode : oldCode};
    TVexaBtrieve& cards = *Btr(dbPDHD);
    TVexaBtrieve& stockLines = *Btr(dbPDLN);

    if (!plan.AmntFlag && !plan.Annulled) {
        if (plan.CommBackFlag) {
            for (int32_t row = lnList.FirstItem; row < lnList.Count(); ++row) {
                invoice_detail_record_type& l = lnList.Line(row);
                if (l.Item.Units <= 0)
                    continue;
                SelectLine(row);
                if (vx::findCard(cards, l.Item.CtrlAcct, l.Item.ProdCode, l.Item.Store)) {
                    CancelProductOrder(cards, stockLines, oldInvc.Payee.Code, l.Item.Units, storedDoc);
                } else {
                    l.Prch.UnitCost = 0;
                    l.Prch.Doc = {};
                }
            }
            h.Mode = invmNONE;
        }
        if (plan.KeepWrittenOff) {
            h.Mode = invmWRITTEN_OFF;
        } else if (!plan.ProdFlag) {
            h.Mode = modeOfStatus(h.Status, h.Mode);
            if (!plan.CostFlag)
                for (int32_t row = lnList.FirstItem; row < lnList.Count(); ++row)
                    if (invoice_detail_record_type& l = lnList.Line(row); l.Item.Units > 0) {
                        l.Prch.UnitCost = 0;
                        l.Prch.Doc = {};
                    }
        }
        if (plan.OrderFlag || plan.CommitFlag || plan.ReturnFlag) {
            for (int32_t row = lnList.FirstItem; row < lnList.Count(); ++row) {
                invoice_detail_record_type& l = lnList.Line(row);
                if (l.Item.Units <= 0)
                    continue;
                SelectLine(row);
                if (!vx::findCard(cards, l.Item.CtrlAcct, l.Item.ProdCode, l.Item.Store)) {
                    l.Prch.UnitCost = 0;
                    l.Prch.Doc = {};
                    continue;
                }
                if (plan.OrderFlag) {
                    int32_t taken = 0;
                    double cost = 0;
                    long_doc_type layerDoc{};
                    TakeProduct(cards, stockLines, h.Date, h.Payee.Code, l.Item.Units, doc, uint8_t(h.Mode), true,
                                true, taken, cost, layerDoc, &warnings);
                    l.Prch.UnitCost = cost;
                    l.Prch.Doc = layerDoc;
                } else if (plan.CommitFlag) {
                    int32_t taken = 0;
                    OrderProduct(cards, stockLines, h.Date, h.Payee.Code, l.Item.Units, doc, true, taken);
                } else {
                    const double cost =
                        l.Prch.UnitCost != 0 ? l.Prch.UnitCost : averageReceiptCost(cards, stockLines);
                    int32_t date = h.Date;
                    ReceiveProduct(cards, stockLines, date, h.Payee.Code, l.Item.Units, cost, doc, QString(), true);
                }
            }
            h.Mode = plan.OrderFlag ? invmISSUED : plan.CommitFlag ? invmRESERVED : invmRETURNED;
        } else if (plan.MoveFlag) {
            MoveInvoiceProducts(*this, h.Date, plan.toStore, plan.toCtrlAcct, doc, plan.CodeFlag, true);
            moveLines();
            h.Mode = invmMOVED;
        } else if (plan.PriceFlag) {
            RepriceInvoiceProducts(*this, h.Date, plan.toStore, plan.toCtrlAcct, doc, plan.mwpFlag, h.Tax, true);
            h.Mode = invmREPRICED;
        } else if (plan.WriteOffFlag) {
            WriteOffInvoiceProducts(*this, h.Date, h.Payee.Code, doc, true);
            moveLines();
            h.Mode = production() ? invmPRODUCED : invmWRITTEN_OFF;
        } else if (plan.DeleteFlag) {
            TInvCollection stored(10, 10);
            vx::forEachInvoiceLine(*Btr(dbINLN), storedDoc.Code, [&stored](const invoice_detail_record_type& l) {
                stored.Insert(std::make_unique<invoice_detail_class_type>(l));
                return true;
            });
            StoredLinesForm reversal(*this, stored);
            DeleteInvoiceProducts(reversal, oldInvc.Date, oldInvc.Payee.Code, storedDoc, true);
            h.Mode = invmNONE;
            h.Status = invsPREPARED;
        }
        if (h.Mode == invLOCKED)
            h.Mode = modeOfStatus(h.Status, h.Mode);
    }
    ldBtr->UpdateRecord();
    rewriteLines();
    noteLastPayment();

    if (!blank(oldCode) && std::memcmp(&oldCode, &h.InvCode, sizeof oldCode) != 0) {
        std::vector<vx::InvoiceCarryCard> stockCards;
        vx::forEachInvoiceLine(*Btr(dbINLN), h.InvCode, [&stockCards](const invoice_detail_record_type& l) {
            if (!l.Item.ProdCode.isEmpty())
                stockCards.push_back({l.Item.CtrlAcct, l.Item.ProdCode, l.Item.Store});
            return true;
        });
        struct Progress {
            TInvcForm* f;
            ~Progress() { f->ProgressStop(); }
        } progress{this};
        vx::carryInvoiceNumber({*Btr(dbPDLN), *Btr(dbDCLN), *Btr(dbGLTH)}, stockCards, oldInvc.Date,
                               oldInvc.Payee.Code, oldCode, h.InvCode,
                               {[this](const QString& t, int aMax) {
                                    ProgressStop();
                                    ProgressStart(t, aMax);
                                },
                                [this](int aStep) { ProgressStep(aStep); }});
    }
}

// After a move or a write-off the amount follows the lines, litres where a density is set.
void TInvcForm::moveLines()
{
    double cents = 0;
    for (invoice_detail_class_type* p : lnList) {
        invoice_detail_record_type& l = p->Line;
        if (l.Ltr.Density > 0) {
            l.Ltr.Qty = RescaleFixed(l.Item.Units, l.Item.Decimal, l.Ltr.Decimal, 1000.0 / l.Ltr.Density);
            l.UnitSale.Price = l.UnitSale.Price / 1000.0 * l.Ltr.Density;
        }
        cents += InvoiceLineQuantity(l) * l.UnitSale.Price;
    }
    CurInvc().Amount = int64_t(std::llround(cents * 100));
}

void TInvcForm::rewriteLines()
{
    const invoice_header_record_type& h = CurInvc();
    TVexaBtrieve& file = *Btr(dbINLN);
    struct Stored {
        invoice_detail_record_type Line;
        int32_t Position;
        bool Kept;
    };
    std::vector<Stored> stored;
    if (!blank(oldCode)) {
        TKeyBuff key{};
        std::memcpy(key, oldCode.Chars, sizeof oldCode.Chars);
        invoice_detail_record_type line{};
        int32_t ref = 0;
        for (file.SearchRecord(keys::INLN::InvCodeLineNo, key, ref, &line);
             file.IsamOK && std::memcmp(line.InvCode.Chars, oldCode.Chars, sizeof oldCode.Chars) == 0;
             file.xNextRecord(keys::INLN::InvCodeLineNo, key, ref, &line))
            stored.push_back({line, ref, false});
    }
    std::vector<invoice_detail_record_type*> pending;
    for (int32_t i = 0; i < lnList.Count(); ++i) {
        invoice_detail_record_type& l = lnList.Line(i);
        l.InvCode = h.InvCode;
        l.LineNo = uint16_t(i);
        auto equal = std::find_if(stored.begin(), stored.end(), [&l](const Stored& s) {
            return !s.Kept && std::memcmp(&s.Line, &l, sizeof l) == 0;
        });
        if (equal != stored.end()) {
            equal->Kept = true;
            continue;
        }
        pending.push_back(&l);
    }
    auto& buffer = vx::rec<invoice_detail_record_type>(file);
    std::vector<invoice_detail_record_type*> inserts;
    for (invoice_detail_record_type* l : pending) {
        auto same = std::find_if(stored.begin(), stored.end(),
                                 [l](const Stored& s) { return !s.Kept && l->No != 0 && s.Line.No == l->No; });
        if (same == stored.end()) {
            inserts.push_back(l);
            continue;
        }
        same->Kept = true;
        file.GetDirect(same->Position);
        buffer = *l;
        file.UpdateRecord();
    }
    for (const Stored& s : stored)
        if (!s.Kept) {
            file.GetDirect(s.Position);
            file.DeleteRecord();
        }
    for (invoice_detail_record_type* l : inserts) {
        l->No = 0;
        buffer = *l;
        file.InsertRecord();
    }
    const int32_t first = lnList.FirstItem;
    lnList.FreeAll();
    vx::forEachInvoiceLine(file, h.InvCode, [this](const invoice_detail_record_type& l) {
        lnList.Insert(std::make_unique<invoice_detail_class_type>(l));
        return true;
    });
    lnList.FirstItem = std::min(first, lnList.Count());
}

void TInvcForm::noteLastPayment()
{
    const invoice_header_record_type& h = CurInvc();
    TVexaBtrieve& customers = *Btr(dbCUST);
    if (!vx::findByCode(customers, keys::CUST::Code, h.Payee.Code.raw()))
        return;
    auto& card = vx::rec<customer_record_type>(customers);
    if (card.LstPymtDate < h.Date && h.AmountPayed != 0) {
        card.LstPymtDate = h.Date;
        card.LastPayment = h.AmountPayed;
        customers.UpdateRecord();
    }
}
