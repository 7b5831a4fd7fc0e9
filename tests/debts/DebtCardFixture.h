#pragma once
// The debt card form offscreen on the standard company's cards (RunCompany's standard
// ledger and CustomerFiles' standard debts, each card with its counter account): opening
// the form as the main window's child, showing a card by its key, lines added to the list
// as the user's edit leaves them, and the cards and lines as stored.
#include "debts/DrCr_Dlg.h"

#include "data/DcmRound.h"
#include "debts/DrCrCard.h"
#include "debts/DrCrLines.h"
#include "shell/Messages.h"
#include "support/CustomerFiles.h"
#include "support/RunCompany.h"

#include <QCoreApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vxtest {

class DebtCardFixture : public RunCompanyTest {
protected:
    void SetUp() override
    {
        addStandardLedger();
        debts.addStandardDebts();
        setCounter("2410", "PIRK", "90");
        setCounter("2410", "SKOL", "90");
        setCounter("4430", "TIEK", "2410");
        boxes.clear();  // what the standard ledger's posting said
    }

    // The card's position by its key (DCHD key 1), 0 when there is none.
    int32_t cardAt(const char* aAccount, const char* aCode)
    {
        TVexaBtrieve& f = file(dbDCHD);
        for (bool ok = f.StepFirstRecord(); ok; ok = f.StepNextRecord()) {
            const auto& h = *static_cast<const drcr_header_record_type*>(f.Data());
            if (h._Type == 'C' && h.CtrlAcct.raw() == aAccount && h.Code.raw() == aCode)
                return f.Position();
        }
        return 0;
    }
    drcr_header_record_type card(const char* aAccount, const char* aCode)
    {
        const int32_t at = cardAt(aAccount, aCode);
        if (at == 0 || !file(dbDCHD).GetDirect(at))
            return {};
        return *static_cast<const drcr_header_record_type*>(file(dbDCHD).Data());
    }
    void setCounter(const char* aAccount, const char* aCode, const char* aCounter)
    {
        const int32_t at = cardAt(aAccount, aCode);
        ASSERT_NE(at, 0);
        ASSERT_TRUE(file(dbDCHD).GetDirect(at));
        static_cast<drcr_header_record_type*>(file(dbDCHD).Data())->Account.setRaw(aCounter);
        file(dbDCHD).UpdateRecord();
    }
    // The card's lines as stored, in key order.
    std::vector<drcr_line_record_type> stored(const char* aAccount, const char* aCode)
    {
        vx::DrCrCardKey key;
        key.Type = 'C';
        key.CtrlAcct.setRaw(aAccount);
        key.Code.setRaw(aCode);
        TDrCrLineCollection lines(1, false, 1);
        vx::loadCardLines(file(dbDCLN), key, lines, file(dbDCLN).RecordCount());
        std::vector<drcr_line_record_type> out;
        for (const drcr_line_class_type* item : lines)
            out.push_back(item->Line);
        return out;
    }

    template <class F = TDrCrForm>
    F* open()
    {
        auto* f = new F(&main_);
        QCoreApplication::sendPostedEvents(f, WM_AFTERCREATE);
        return f;
    }
    void show(TDrCrForm* f, const char* aAccount, const char* aCode)
    {
        ASSERT_TRUE(f->ShowRecordAt(cardAt(aAccount, aCode)));
    }
    void addLine(TDrCrForm* f, int32_t aDate, int64_t aDb, int64_t aCr, const char* aDoc, int32_t aTransNo = 0)
    {
        drcr_line_record_type l{};
        l.Date = aDate;
        l.DB = aDb;
        l.CR = aCr;
        l.Doc.Code.setRaw(aDoc);
        l.TransNo = aTransNo;
        l.tmpNo = kNewDrCrLineNo;
        ASSERT_FALSE(f->lnList->Insert(std::make_unique<drcr_line_class_type>(l)));
        f->RecalcLines();
        f->ChangesPending = true;
    }
    int32_t indexOfDoc(TDrCrForm* f, const char* aDoc)
    {
        for (int32_t i = 0; i < f->lnList->Count(); ++i)
            if (f->lnList->At(i)->Line.Doc.Code.raw() == aDoc)
                return i;
        return -1;
    }
    // An entry of its own journal: deleting it removes it for good.
    int32_t ownEntry(int32_t aDate)
    {
        if (!ownJournal_)
            addJournal({"SKOLJ"});
        ownJournal_ = true;
        return addEntry({"SKOLJ", aDate, {{"2410", 0, 10}, {"90", 10, 0}}});
    }
    bool saveOf(TDrCrForm* f)
    {
        f->EditSave();
        return f->ldMode == ldLOOKUP;
    }

    vxtest::CustomerFiles debts{*this};
    vx::MoneyDisplayRateScope books{0};
    bool ownJournal_ = false;
    QWidget main_;
};

}  // namespace vxtest
