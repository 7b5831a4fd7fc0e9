/*
 * Prepares a company with accounts and tax codes, and drives the product card form through its own
 * methods without a user. A test stores a card, opens it with edit(), and queues answers with
 * enter() or directly in script; each opening of the line editor then takes the next answer.
 * Results are read back as row texts, message texts or raw records from dump(). Two global
 * settings are saved when the fixture is built and put back in TearDown.
 */
#pragma once
// The product card form's tests' company: the accounts of the three groups, the tax codes,
// a card with receipts, an issue and a reservation over three dates, the card form opened
// offscreen on the main window, and its line rows as text.
#include "data/DUtils.h"
#include "data/Dedu_Dat.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "shell/Messages.h"
#include "shell/Comps.h"
#include "shell/MessageHook.h"
#include "shell/NumInput.h"
#include "shell/mmDropDownPanel.h"
#include "stock/ProdLine.h"
#include "stock/Prod_Det.h"
#include "stock/Prod_Dlg.h"
#include "support/MessageBoxRecorder.h"
#include "support/ProductFiles.h"
#include "support/RunCompany.h"
#include "support/StockDays.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QWidget>
#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <functional>
#include <memory>
#include <vector>

namespace vxtest {

class ProductCardFormTest : public vxtest::RunCompanyTest {
protected:
    void SetUp() override
    {
        // Changes a global; savedDecimals_ took the earlier value at construction, which comes
        // before SetUp.
        PurchasePriceDecimals = 2;
        addAccount({.Code = "2010", .Group = 'T'});
        addAccount({.Code = "5000", .Group = 'P'});
        addAccount({.Code = "6000", .Group = 'd'});
        addAccount({.Code = "200", .AccType = 'm', .Group = 'T'});
        addTax("PVM1", 'P');
        addTax("PVM2", 'T');
        addTax("GPM", 'N');
    }
    void TearDown() override
    {
        PurchasePriceDecimals = savedDecimals_;
        DefaultInvoice = savedInvoice_;
    }
    void addTax(const char* aCode, char aMode)
    {
        // Value initialisation zeroes the fields not set here, so the stored record has no random
        // bytes.
        deduction_record_type d{};
        d.Code.setRaw(aCode);
        d.Mode = aMode;
        insert(dbWDED, d);
    }
    // A card with receipts, issues and a reservation over three dates.
    product_header_record_type addMovingCard(const char* aCode = "P1", const char* aStore = "S1",
                                             int32_t aStoredOnHand = 13)
    {
        product_header_record_type c = vxtest::productCard("2010", aCode, aStore);
        c.OnHandUnits = aStoredOnHand;
        c.TaxCode.setRaw("PVM1");
        products.addCard(c);
        // The lines give 10 + 5 - 2 = 13 units on hand, the default of aStoredOnHand; the reserved
        // 4 are not subtracted. Passing another number stores a card whose balance disagrees with
        // its lines.
        products.addLines(c, {{'+', d1, 10, 200, "TIEK1", "PVZ-7", 0, dbPCHD},
                              {'+', d1, 5, 300, "TIEK2", "PVZ-8", 0, dbPCHD},
                              {'F', d2, 2, 200, "PIRK", "S-12"},
                              {'U', d3, 4, 0, "PIRK", "S-13"}});
        return c;
    }
    // Walks the card file from the first record and returns the position of the first card
    // matching both code and store, since one code may be kept in several stores. Returns 0 when
    // there is none.
    int32_t cardAt(const char* aCode, const char* aStore)
    {
        TVexaBtrieve& f = file(dbPDHD);
        for (bool ok = f.StepFirstRecord(); ok; ok = f.StepNextRecord()) {
            const auto& h = *static_cast<const product_header_record_type*>(f.Data());
            if (h.ProdCode.raw() == aCode && h.Store.raw() == aStore)
                return f.Position();
        }
        return 0;
    }
    TProductForm* open()
    {
        auto* f = new TProductForm(&main_);
        // forms_ owns the form, so closing must not delete it as well, or it would be freed twice.
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        // Delivers only the posted WM_AFTERCREATE, finishing the form's creation without an event
        // loop; other queued events stay queued.
        QCoreApplication::sendPostedEvents(f, WM_AFTERCREATE);
        forms_.emplace_back(f);
        return f;
    }
    static QStringList rows(const TProductForm* f)
    {
        QStringList out;
        for (int i = 0; i < f->lbLines->count(); ++i)
            out << f->lbLines->item(i)->text();
        return out;
    }
    static QColor shade(const QWidget* w) { return w->palette().color(QPalette::Base); }

    // The card form opened on a stored card and put into edit mode; its line editor answers
    // from the script.
    TProductForm* edit(const char* aCode, const char* aStore = "S1")
    {
        TProductForm* f = open();
        // Failures are thrown because the ASSERT macros work only in functions returning void, and
        // a null form would crash the test later.
        if (!f->ShowRecordAt(cardAt(aCode, aStore)))
            throw std::logic_error("no such card");
        f->EditStart();
        if (f->ldMode != ldEDIT)
            throw std::logic_error("the card is not edited");
        // The script is read when the editor opens, not now, so steps may be queued after edit()
        // has returned.
        f->lineEditor = [this](TProdLineEditForm& e) {
            // With no step left the editor is cancelled, so an unexpected opening ends without
            // changing the line.
            if (script.empty())
                return int(vx::mrCancel);
            // The step is copied and removed before it runs, so an editor opened from within it
            // gets the next step, not the same one again.
            const auto step = script.front();
            script.pop_front();
            return step(e);
        };
        return f;
    }
    // One confirmation of the editor with these entries (an empty text leaves the field).
    struct Entry {
        const char* Units = "";
        // Zero leaves the date alone, as an empty text does for the other fields. An entry
        // therefore cannot clear a field.
        int32_t Date = 0;
        const char* Cost = "";
        const char* Doc = "";
        const char* Customer = "";
    };
    void enter(const Entry& aEntry)
    {
        // The entry is copied, but its members are only pointers, so the texts must live until the
        // editor opens. String literals do.
        script.push_back([aEntry](TProdLineEditForm& e) {
            if (*aEntry.Units)
                e.niUnits->setText(QString::fromUtf8(aEntry.Units));
            if (aEntry.Date)
                e.dtDate->setDate(IntDate2DateTime(aEntry.Date));
            if (*aEntry.Cost)
                e.elCost->setText(QString::fromUtf8(aEntry.Cost));
            if (*aEntry.Doc)
                e.eDoc->setText(QString::fromUtf8(aEntry.Doc));
            if (*aEntry.Customer)
                e.elVendor->setText(QString::fromUtf8(aEntry.Customer));
            e.F10Click();
            // Nothing here
            return e.result();
        });
    }
    // The index in the card's list of the line of that kind and date (the first), or -1.
    static int32_t lineAt(const TProductForm* f, char aKind, int32_t aDate)
    {
        // Order in the list decides between equal lines: addMovingCard stores two '+' lines on d1,
        // and the earlier one in the list is returned.
        for (int32_t i = 0; i < f->lnList->Count(); ++i)
            if (f->lnList->Line(i)._type == aKind && f->lnList->Line(i).Date == aDate)
                return i;
        return -1;
    }
    static void selectRow(TProductForm* f, int32_t aRow)
    {
        f->lbLines->setCurrentRow(aRow);
        // Setting the row from code sends no mouse click, so the click handler is called by hand.
        f->lbLinesClick();
    }
    // Every record of the cards, their lines and the invoice and purchase lines.
    std::vector<QByteArray> dump()
    {
        std::vector<QByteArray> out;
        // The files are read in a fixed order, so two dumps can be compared directly to show that
        // nothing was written in between.
        for (db_type db : {dbPDHD, dbPDLN, dbINLN, dbPCLN})
            for (QByteArray& r : records(db))
                out.push_back(std::move(r));
        return out;
    }
    void setProductFlag(uint8_t aBit, bool aOn)
    {
        changeSettings("DEFAULT PRODUCT", [&](QByteArray& r) {
            const uint8_t b = uint8_t(r[vx::gnrl::ProductFlagsAt]);
            // Only the bits in aBit change. With a stored 5 and aBit 4, switching off gives 1 and
            // switching on keeps 5.
            r[vx::gnrl::ProductFlagsAt] = char(aOn ? b | aBit : b & ~aBit);
        });
    }
    void setNegativeBalances(bool aOn) { setProductFlag(vx::gnrl::NegativeBalancesBit, aOn); }
    QStringList infoTexts() const
    {
        QStringList out;
        for (const vx::MessageBoxRequest& r : boxes.shown())
            out << r.text;
        return out;
    }

    // Answers for the line editor, used from the front; the returned number becomes the editor's
    // result.
    std::deque<std::function<int(TProdLineEditForm&)>> script;

    vxtest::ProductFiles products{*this};
    vxtest::MessageBoxRecorder boxes;
    uint8_t savedDecimals_ = PurchasePriceDecimals;
    QByteArray savedInvoice_ = DefaultInvoice;
    QWidget main_;
    // Must stay declared after main_: members are destroyed in reverse order, so the forms go
    // first and detach from their parent. The other way round main_ would delete them and forms_
    // would delete them again.
    std::vector<std::unique_ptr<TProductForm>> forms_;
};


}  // namespace vxtest
