// The stock reports' files named by what each run covered: a period the title does not state,
// the card ranges narrowed from those offered and the options changed, so that two runs of
// other choices never share a file and a run of the same ones replaces its own.
#include "data/DocumentFile.h"
#include "stock/ProdActv.h"
#include "stock/Prod_Prt.h"
#include "StockReportDialogFixture.h"
#include "support/ViewerFiles.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFileInfo>
#include <functional>

namespace {

// Each run of one dialog by a case's choices, its viewer's spreadsheet export in a spool folder
// of the test's own.
template <class Form>
class StockReportChoices : public vxtest::StockReportDialogTest<Form, 3> {
protected:
    void expectOwnFiles(const std::vector<std::pair<const char*, std::function<void(Form*)>>>& aCases)
    {
        Form* f = this->open();
        std::vector<vxtest::ViewerFiles::Case> cases;
        for (const auto& [what, choose] : aCases)
            cases.push_back({what, [f, step = choose] { step(f); }});
        files.expectOwnFiles(
            [this, f](const std::function<void()>& aChoose) {
                aChoose();
                f->F10Click(false);
                return files.exportedFrom(this->main);
            },
            cases);
        delete f;
    }

    vxtest::ViewerFiles files;
};

using StockMovementChoices = StockReportChoices<TProdActivityForm>;
using StockListChoices = StockReportChoices<TProdPrintForm>;

// March over every card at cost, as the dialog offers it but for its period.
void march(TProdActivityForm* f)
{
    f->dtFrDate->setDate(QDate(2024, 3, 1));
    f->dtDate->setDate(QDate(2024, 3, 31));
    f->elFr[vx::prCode]->setText(QStringLiteral("K0"));
    f->elTo[vx::prCode]->setText(QStringLiteral("K2"));
    f->rgCost->button(0)->setChecked(true);
}

TEST_F(StockMovementChoices, PeriodsRangesAndOptionsNameTheirFiles)
{
    expectOwnFiles({
        {"March", march},
        {"the first quarter",
         [](TProdActivityForm* f) {
             march(f);
             f->dtFrDate->setDate(QDate(2024, 1, 1));
         }},
        {"March, K1 alone",
         [](TProdActivityForm* f) {
             march(f);
             f->elFr[vx::prCode]->setText(QStringLiteral("K1"));
             f->elTo[vx::prCode]->setText(QStringLiteral("K1"));
         }},
        {"March at sale prices",
         [](TProdActivityForm* f) {
             march(f);
             f->rgCost->button(1)->setChecked(true);
         }},
    });
    // The title states no period: the file does.
    EXPECT_EQ(QFileInfo(files.opened().value(0)).fileName(),
              QFileInfo(DocumentFileName(QStringLiteral("Atsargų judėjimo ataskaita 2024 03 01–2024 03 31"),
                                         QStringLiteral("xlsx")))
                  .fileName());
}

TEST_F(StockListChoices, RangesAndOptionsNameTheirFiles)
{
    const auto all = [](TProdPrintForm* f) {
        f->dtDate->setDate(QDate(2024, 3, 31));
        f->rgCost->button(0)->setChecked(true);
        f->elFr[vx::prCode]->setText(QStringLiteral("K0"));
        f->elTo[vx::prCode]->setText(QStringLiteral("K2"));
    };
    expectOwnFiles({
        {"every card", all},
        {"K0 to K1",
         [all](TProdPrintForm* f) {
             all(f);
             f->elTo[vx::prCode]->setText(QStringLiteral("K1"));
         }},
        {"every card at average cost",
         [all](TProdPrintForm* f) {
             all(f);
             f->rgCost->button(3)->setChecked(true);
         }},
    });
    // The offered choices add nothing to the report's name.
    EXPECT_EQ(QFileInfo(files.opened().value(0)).fileName(),
              QFileInfo(DocumentFileName(QStringLiteral("Atsargų ataskaita VISI LIKUČIAI 2024 03 31"),
                                         QStringLiteral("xlsx")))
                  .fileName());
}

}  // namespace
