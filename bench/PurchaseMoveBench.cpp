// The save of a moving purchase ('K') through its dialog against source cards of 1 000,
// 10 000 and 50 000 stock lines in the buyer's store (FIFO lots of 10 received, 4 of each
// issued, on 250 dates before the purchase). One iteration is the whole save: the checks
// with the engine's dry run, the stock question and its repeat warning answered Yes, the
// move of 6 units (one lot's remainder, so the line never splits) from the source card into
// the line's store, the line and header writes. Every save loads the whole source card,
// which is what grows with the card; the card gains two lines per iteration.
#include "BenchMain.h"
#include "CompanyGenerator.h"

#include "data/Cust_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/Prch_Dat.h"
#include "data/Prod_Dat.h"
#include "data/Vexa_DB.h"
#include "purchases/Prch_Dlg.h"
#include "shell/Comps.h"
#include "shell/MessageHook.h"
#include "shell/Messages.h"
#include "stock/Prod_Det.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>

namespace purchase_move_bench {

namespace {

constexpr int kDates = 250;
constexpr int32_t kPurchaseDate = 20241015;
constexpr int kPromptBitsAt = 63;             // "DEFAULT PURCHASE"
constexpr uint8_t kNoFollowUps = 4 | 16 | 32;  // no debt or journal question, both answered No
constexpr int kUnits = 6;

int32_t dateOf(int aDay) { return 20240101 + (aDay / 28) * 100 + aDay % 28; }

QByteArray cardCode(int aLines) { return "A" + QByteArray::number(aLines); }

class MoveBooks {
public:
    MoveBooks()
    {
        vxbench::openInstallation(dir_.path());
        for (db_type db : {dbPCHD, dbPCLN, dbWDED, dbGLTH, dbDCHD, dbDCLN, dbOAHD, dbOALN, dbACCT, dbPDHD, dbPDLN,
                           dbMSG, dbCUST, dbRATE})
            file(db);
        settings();
        TodayDate = kPurchaseDate;
        for (const char* code : {"TIEK", "SAVAS"}) {
            customer_record_type c{};
            c.Code.setRaw(code);
            c.Name.setRaw(code);
            vxbench::detail::insert(file(dbCUST), &c);
        }
    }

    TVexaBtrieve& file(db_type aDb) { return files_(aDb); }

    // The purchase moving 6 units of the card of aLines lines, made once with its cards.
    int32_t purchase(int aLines)
    {
        if (const auto it = positions_.find(aLines); it != positions_.end())
            return it->second;
        TVexaBtrieve& pdln = file(dbPDLN);
        pdln.BeginTransaction();
        sourceCard(aLines);
        product_header_record_type target{};
        target.ProdCode.setRaw(cardCode(aLines));
        target.Store.setRaw("S1");
        target.SaleMethod = plFIFO_ISSUE;
        target.Assembly = 'N';
        vxbench::detail::insert(file(dbPDHD), &target);

        purchase_header_record_type h{};
        h.PrchCode.setRaw("K-" + QByteArray::number(aLines));
        h.Date = kPurchaseDate;
        h.RcptDate = kPurchaseDate;
        h.Status = 'K';
        h.Mode = 'P';
        h.InvType = 'P';
        h.From.Code.setRaw("TIEK");
        h.SoldTo.Code.setRaw("SAVAS");
        purchase_detail_record_type l{};
        l.PrchCode = h.PrchCode;
        l.ItemProdCode.setRaw(cardCode(aLines));
        l.ItemStore.setRaw("S1");
        l.ItemName.setText(QStringLiteral("Prekė"));
        l.decFlag = 1;
        l.Quantity = kUnits;
        l.PrchPrice = 100;
        vxbench::detail::insert(file(dbPCLN), &l);
        vxbench::detail::insert(file(dbPCHD), &h);
        const int32_t at = file(dbPCHD).Position();
        pdln.EndTransaction();
        return positions_[aLines] = at;
    }

private:
    void settings()
    {
        vxbench::changeSettings("DEFAULT PURCHASE", kPromptBitsAt + 1,
                                [](QByteArray& r) { r[kPromptBitsAt] = char(kNoFollowUps); });
    }
    // A FIFO card of SAVAS with aLines lines: lots of 10 received, 4 of each issued.
    void sourceCard(int aLines)
    {
        product_header_record_type c{};
        c.ProdCode.setRaw(cardCode(aLines));
        c.Store.setRaw("SAVAS");
        c.Name.setText(QStringLiteral("Prekė"));
        c.SaleMethod = plFIFO_ISSUE;
        c.Assembly = 'N';
        const int lots = aLines / 2;
        c.OnHandUnits = lots * 6;
        vxbench::detail::insert(file(dbPDHD), &c);
        for (int i = 0; i < lots; ++i) {
            const int32_t date = dateOf(i * kDates / lots);
            for (const char kind : {plRECEIPT, plFIFO_ISSUE}) {
                product_line_record_type l{};
                l.ProdCode = c.ProdCode;
                l.Store = c.Store;
                l._type = kind;
                l.Date = date;
                l.flDate = date;
                l.Units = kind == plRECEIPT ? 10 : 4;
                l.Cost = 100 + i * 0.01;
                vxbench::detail::insert(file(dbPDLN), &l);
            }
        }
    }

    QTemporaryDir dir_;
    vxbench::Files files_;
    std::map<int, int32_t> positions_;
};

MoveBooks& books()
{
    static MoveBooks b;
    return b;
}

void BM_SaveMove(benchmark::State& state)
{
    MoveBooks& b = books();
    const int lines = int(state.range(0));
    const int32_t at = b.purchase(lines);
    QStringList unexpected;
    vx::setMessageBoxAnswerer([&unexpected](const vx::MessageBoxRequest& r) {
        if (r.text == QStringLiteral("Ar įkelti atsargas ?") ||
            r.text == QStringLiteral("Atsargos jau buvo kartą įkeltos. Ar jūs įsitikinęs ?"))
            return int(vx::mrYes);
        unexpected << r.text;
        return int(vx::mrNo);
    });
    QWidget owner;
    auto* form = new TPrchForm(&owner);
    QCoreApplication::sendPostedEvents(form, WM_AFTERCREATE);
    if (!form->ShowRecordAt(at)) {
        state.SkipWithError("the purchase is not shown");
        return;
    }
    const int64_t before = b.file(dbPDLN).RecordCount();
    int64_t written = 0;
    for (auto _ : state) {
        form->EditStart();
        form->rgStatus->button(4)->setChecked(true);
        form->ChangesPending = true;
        form->EditSave();
        state.PauseTiming();
        written = b.file(dbPDLN).RecordCount() - before;
        if (form->ldMode != ldLOOKUP || form->lnList->Count() != 1) {
            const std::string text = ("the move was not saved: " + unexpected.join(u'|')).toStdString();
            state.SkipWithError(text.c_str());
            state.ResumeTiming();
            break;
        }
        state.ResumeTiming();
    }
    vx::setMessageBoxAnswerer({});
    delete form;
    if (!unexpected.isEmpty()) {
        const std::string text = ("unexpected message: " + unexpected.join(u'|')).toStdString();
        state.SkipWithError(text.c_str());
    }
    state.SetLabel(std::to_string(lines) + " stock lines on the source card, " + std::to_string(written) +
                   " lines written");
}

BENCHMARK(BM_SaveMove)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace purchase_move_bench

VXBENCH_MAIN(vxbench::windowLibraryMain)
