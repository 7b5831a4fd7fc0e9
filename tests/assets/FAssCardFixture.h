#pragma once
// The fixed-asset card offscreen on the standard ledger's company: an accumulated
// depreciation account (1209, group 'T') and an expense account (6120, group 'd') beside
// the chart's, a person, a supplier, a formula "TIES" (B10/60) and the journal BENDR in
// "DEFAULT FA"; card IT-1 from January 2024 to December 2025 with a line of 100,00 for every
// month on the asset account 120, card IT-2 from May 2024 to March 2026 without lines. Opening the form as the main
// window's child, amounts in the stored currency, showing a card by its code, typing into grid cells as an editor leaves
// them, and the cards and lines as stored.
#include "assets/FAss_Dlg.h"

#include "data/DcmRound.h"
#include "data/Gnrl_Dat.h"
#include "shell/Comps.h"
#include "shell/Messages.h"
#include "shell/mmDropDownPanel.h"
#include "support/AssetFiles.h"
#include "support/CustomerFiles.h"
#include "support/RunCompany.h"

#include <QCoreApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstring>

namespace vxtest {

class FAssCardFixture : public RunCompanyTest {
protected:
    void SetUp() override
    {
        addStandardLedger();
        addAccount({"1209", '3', "12", 'D', 'T', "Sukauptas nusidėvėjimas"});
        addAccount({"6120", '3', "61", 'D', 'd', "Nusidėvėjimo sąnaudos"});
        people.addPerson("JONAS", "Jonas Jonaitis");
        people.addCustomer({.Code = "TIEK", .Name = "Tiekėjas UAB"});
        assets.addFormula("TIES", {"B10/60"});
        changeSettings("DEFAULT FA", [](QByteArray& r) {
            code_type journal{};
            journal.setRaw("BENDR");
            std::memcpy(r.data() + vx::gnrl::FaJournalAt, journal.Chars, sizeof journal.Chars);
        });
        AssetSpec it1{"IT-1", 20240115, 20251231, 2400};
        it1.PrchDate = 20240110;
        it1.ControlAccount = "120";
        addCard(it1, "1209", "6120");
        for (uint16_t year : {2024, 2025})
            for (uint16_t month = 1; month <= 12; ++month)
                assets.addMonthLine("IT-1", year, month, 100);
        addCard({"IT-2", 20240515, 20260331, 1000});
        boxes.clear();
    }

    void addCard(const AssetSpec& aSpec, const char* aCR = "", const char* aDB = "")
    {
        fixed_assets_header_record_type c = assetCard(aSpec);
        c.CRAccount.setRaw(aCR);
        c.DBAccount.setRaw(aDB);
        insert(dbFAHD, c);
    }
    // The card's position (key 2), 0 when there is none.
    int32_t cardAt(const char* aCode)
    {
        TVexaBtrieve& f = file(dbFAHD);
        for (bool ok = f.StepFirstRecord(); ok; ok = f.StepNextRecord())
            if (static_cast<const fixed_assets_header_record_type*>(f.Data())->Code.raw() == aCode)
                return f.Position();
        return 0;
    }
    fixed_assets_header_record_type card(const char* aCode)
    {
        const int32_t at = cardAt(aCode);
        if (at == 0 || !file(dbFAHD).GetDirect(at))
            return {};
        return *static_cast<const fixed_assets_header_record_type*>(file(dbFAHD).Data());
    }

    TFixedAssetsForm* open()
    {
        auto* f = new TFixedAssetsForm(&main_);
        QCoreApplication::sendPostedEvents(f, WM_AFTERCREATE);
        return f;
    }
    TFixedAssetsForm* openOn(const char* aCode, bool aEdit = false)
    {
        TFixedAssetsForm* f = open();
        EXPECT_TRUE(f->ShowRecordAt(cardAt(aCode)));
        if (aEdit)
            f->EditStart();
        return f;
    }
    // A cell typed by the user (the grid's change signal runs its rules).
    static void type(TFixedAssetsForm* f, int aCol, int aRow, const QString& aText)
    {
        if (!f->sgLines->item(aRow, aCol))
            f->sgLines->setItem(aRow, aCol, new QTableWidgetItem());
        f->sgLines->item(aRow, aCol)->setText(aText);
    }
    // A date typed into its edit, as the user types it.
    static void typeDate(TDemoDate* aDate, int32_t aValue)
    {
        TMyDateTimePicker* p = aDate->GetControl();
        p->setFocus();
        p->selectAll();
        const QString text = QString::number(aValue);
        p->setText(text);
        emit p->textEdited(text);
    }
    static QString cell(TFixedAssetsForm* f, int aCol, int aRow) { return f->sgLines->Cells(aCol, aRow); }
    bool saveOf(TFixedAssetsForm* f)
    {
        f->EditSave();
        return f->ldMode == ldLOOKUP;
    }

    CustomerFiles people{*this};
    AssetFiles assets{*this};
    QWidget main_;
    vx::MoneyDisplayRateScope rate_{0};  // amounts as stored, in the company's picture
};

}  // namespace vxtest
