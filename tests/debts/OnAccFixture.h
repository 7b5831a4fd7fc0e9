#pragma once
// The accountable-person card form offscreen on the standard company's persons (RunCompany's
// standard ledger and CustomerFiles' standard accountable persons): opening the form as the
// main window's child, showing a card by its person, typing into grid cells as the user's
// edit leaves them, and the cards and lines as stored.
#include "debts/OnAccDlg.h"

#include "data/OnAcc_Dat.h"
#include "shell/Comps.h"
#include "shell/Messages.h"
#include "support/CustomerFiles.h"
#include "support/RunCompany.h"

#include <QCoreApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace vxtest {

class OnAccFixture : public RunCompanyTest {
protected:
    void SetUp() override
    {
        addStandardLedger();
        people.addStandardOnAccount();
        boxes.clear();
    }

    // The card's position (OAHD key 2), 0 when there is none.
    int32_t cardAt(const char* aPerson)
    {
        TVexaBtrieve& f = file(dbOAHD);
        for (bool ok = f.StepFirstRecord(); ok; ok = f.StepNextRecord())
            if (static_cast<const on_account_header_record_type*>(f.Data())->PersonCode.raw() == aPerson)
                return f.Position();
        return 0;
    }
    on_account_header_record_type card(const char* aPerson)
    {
        const int32_t at = cardAt(aPerson);
        if (at == 0 || !file(dbOAHD).GetDirect(at))
            return {};
        return *static_cast<const on_account_header_record_type*>(file(dbOAHD).Data());
    }
    // The person's lines as stored, in the card's order.
    std::vector<on_account_line_record_type> stored(const char* aPerson)
    {
        person_code_type code{};
        code.setRaw(aPerson);
        ToaLineCollection lines;
        vx::loadOnAccLines(file(dbOALN), code, lines);
        std::vector<on_account_line_record_type> out;
        for (const oa_line_class_type* item : lines)
            out.push_back(item->Line);
        return out;
    }

    TOnAccForm* open()
    {
        auto* f = new TOnAccForm(&main_);
        QCoreApplication::sendPostedEvents(f, WM_AFTERCREATE);
        return f;
    }
    TOnAccForm* openOn(const char* aPerson, bool aEdit = false)
    {
        TOnAccForm* f = open();
        EXPECT_TRUE(f->ShowRecordAt(cardAt(aPerson)));
        if (aEdit)
            f->EditStart();
        return f;
    }
    // A cell typed by the user (the grid's change signal runs its rules).
    static void type(TOnAccForm* f, int aCol, int aRow, const QString& aText)
    {
        if (aRow >= f->sgLines->rowCount())
            f->sgLines->setRowCount(aRow + 1);
        if (!f->sgLines->item(aRow, aCol))
            f->sgLines->setItem(aRow, aCol, new QTableWidgetItem());
        f->sgLines->item(aRow, aCol)->setText(aText);
    }
    static QString cell(TOnAccForm* f, int aCol, int aRow) { return f->sgLines->Cells(aCol, aRow); }
    bool saveOf(TOnAccForm* f)
    {
        f->EditSave();
        return f->ldMode == ldLOOKUP;
    }

    vxtest::CustomerFiles people{*this};
    QWidget main_;
};

}  // namespace vxtest
