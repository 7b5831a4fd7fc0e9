// The stock reports' files named by what each run covered: a period the title does not state,
// the card ranges narrowed from those offered and the options changed, so that two runs of
// other choices never share a file and a run of the same ones replaces its own.
#include "data/DocumentFile.h"
#include "data/Globals.h"
#include "shell/ReportPreview.h"
#include "shell/ShellOpen.h"
#include "stock/ProdActv.h"
#include "stock/Prod_Prt.h"
#include "StockReportDialogFixture.h"
#include "support/SpoolFiles.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace {

// The viewers' spreadsheet exports go to a spool folder of the test's own.
template <class Form>
class StockReportChoices : public vxtest::StockReportDialogTest<Form, 3> {
protected:
    void SetUp() override
    {
        vxtest::StockReportDialogTest<Form, 3>::SetUp();
        ASSERT_TRUE(spool.isValid());
        savedSpool_ = SpoolFolder;
        SpoolFolder = spool.path() + u'/';
        vx::setShellOpener([this](const QString& aFile) {
            opened << aFile;
            return true;
        });
    }
    void TearDown() override
    {
        vx::setShellOpener({});
        SpoolFolder = savedSpool_;
    }
    // The file of the viewer of one run of f set up by aChoose.
    QString exported(Form* f, const std::function<void(Form*)>& aChoose)
    {
        aChoose(f);
        f->F10Click(false);
        const QList<TReportForm*> shown = this->viewers();
        if (shown.size() != 1) {
            ADD_FAILURE() << "viewers: " << shown.size();
            qDeleteAll(shown);
            return {};
        }
        TReportForm* v = shown.front();
        v->show();
        EXPECT_TRUE(QTest::qWaitFor([v] { return v->PrintPreview1->TotalPages() > 0 && !v->LayoutRunning(); }, 60000));
        opened.clear();
        v->Button(bbiEXCEL)->click();
        delete shown.front();
        return opened.value(0);
    }
    // Each case's file its own, a run again of the first one its first file.
    void expectOwnFiles(const std::vector<std::pair<const char*, std::function<void(Form*)>>>& aCases)
    {
        Form* f = this->open();
        QStringList files;
        for (const auto& [what, choose] : aCases) {
            SCOPED_TRACE(what);
            const QString file = exported(f, choose);
            ASSERT_FALSE(file.isEmpty());
            EXPECT_FALSE(files.contains(file)) << file.toStdString();
            files << file;
        }
        EXPECT_EQ(exported(f, aCases.front().second), files.front()) << "the first run again";
        QStringList names;
        for (const QString& file : files)
            names << QFileInfo(file).fileName();
        names.sort();
        EXPECT_EQ(vxtest::spoolFiles(), names);
        delete f;
    }

    QTemporaryDir spool;
    QStringList opened;

private:
    QString savedSpool_;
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
    EXPECT_EQ(QFileInfo(opened.value(0)).fileName(),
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
    EXPECT_EQ(QFileInfo(opened.value(0)).fileName(),
              QFileInfo(DocumentFileName(QStringLiteral("Atsargų ataskaita VISI LIKUČIAI 2024 03 31"),
                                         QStringLiteral("xlsx")))
                  .fileName());
}

}  // namespace
