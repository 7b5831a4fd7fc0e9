// The sales invoice and the purchase purges from one table: an invoice dated on the date goes
// with all its lines and the next day's keeps them, one without a date is never deleted,
// numbers of which one begins the other keep their own lines, lines without a header are left
// alone, 1097 when nothing is dated up to the date, 1020 over an empty header file; every
// failing write undoing the whole run; a close during the run keeping whole invoices; and
// another dialog's write refused while the run holds its transaction.
#include "maintenance/InvPurge.h"
#include "maintenance/PrchPurg.h"

#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/MyErrors.h"
#include "shell/DialogRegistry.h"
#include "shell/DialogTransaction.h"
#include "shell/Messages.h"
#include "shell/mmDropDownPanel.h"
#include "maintenance/ToolRuns.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QPointer>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace document_purge_test {

struct Twin {
    const char* name;
    db_type headers;
    db_type lines;
    std::size_t dateOffset;
    QString word;
    QString success;
    QString caption;
    QString counted;  // the headers' noun beside a count
    std::function<vx::TDocumentPurgeForm*(QWidget*)> make;
};

const Twin kTwins[] = {
    {"sales", dbINVC, dbINLN, 21, QStringLiteral("Sąskaitų"), QStringLiteral("Sąskaitos ištrintos sėkmingai."),
     QStringLiteral("Sąskaitų ištrynimas"), QStringLiteral("sąskaitų (su eilutėmis)"), [](QWidget* o) -> vx::TDocumentPurgeForm* { return new TInvoicePurgeForm(o); }},
    {"purchases", dbPCHD, dbPCLN, 31, QStringLiteral("Įsigijimo sąskaitų"),
     QStringLiteral("Įsigijimo sąskaitos ištrintos sėkmingai."), QStringLiteral("Įsigijimo sąskaitų ištrynimas"),
     QStringLiteral("įsigijimo sąskaitų (su eilutėmis)"), [](QWidget* o) -> vx::TDocumentPurgeForm* { return new TPurchasePurgeForm(o); }},
};

void PrintTo(const Twin& aTwin, std::ostream* aOut) { *aOut << aTwin.name; }

// Number -> lines; lines whose header is gone count under their own number with a '?' before it.
using Books = std::map<std::string, int>;

class DocumentPurge : public vxtest::RunCompanyTest, public ::testing::WithParamInterface<Twin> {
protected:
    void SetUp() override { main_.setWindowTitle(QStringLiteral("UAB Bandymas")); }
    void TearDown() override { delete form.data(); }

    const Twin& twin() const { return GetParam(); }
    void invoice(const char* aNumber, std::int32_t aDate, int aLines)
    {
        QByteArray h(file(twin().headers).RecSize(), '\0');
        long_code_type code{};
        code.setRaw(aNumber);
        std::memcpy(h.data(), &code, sizeof code);
        std::memcpy(h.data() + twin().dateOffset, &aDate, sizeof aDate);
        insertRecord(twin().headers, h.constData());
        lines(aNumber, aLines);
    }
    void lines(const char* aNumber, int aLines)
    {
        for (int i = 0; i < aLines; ++i) {
            QByteArray l(file(twin().lines).RecSize(), '\0');
            long_code_type code{};
            code.setRaw(aNumber);
            std::memcpy(l.data() + 4, &code, sizeof code);
            const std::uint16_t no = std::uint16_t(i + 1);
            std::memcpy(l.data() + 4 + sizeof code, &no, sizeof no);
            insertRecord(twin().lines, l.constData());
        }
    }
    Books books()
    {
        Books out;
        for (const QByteArray& h : records(twin().headers))
            out[QByteArray(h.constData()).toStdString()];
        for (const QByteArray& l : records(twin().lines)) {
            const std::string number = QByteArray(l.constData() + 4).toStdString();
            ++out[out.contains(number) ? number : "?" + number];
        }
        return out;
    }
    QStringList shown() const { return vxtest::shownBesideGate(boxes); }
    vx::TDocumentPurgeForm& open()
    {
        form = twin().make(&main_);
        form->setWindowFlag(Qt::Window);
        QCoreApplication::sendPostedEvents(form, WM_AFTERCREATE);
        form->show();
        return *form;
    }
    static void run(vx::TDocumentPurgeForm& f, std::int32_t aDate)
    {
        f.dtToDate->setDate(IntDate2DateTime(aDate));
        if (!f.BackupConfirmed())
            QTest::mouseClick(f.rbArchiveYes, Qt::LeftButton, {}, QPoint(6, f.rbArchiveYes->height() / 2));
        ASSERT_TRUE(f.ExecuteButton()->isEnabled());
        QTest::mouseClick(f.ExecuteButton(), Qt::LeftButton);
    }

    QWidget main_;
    QPointer<vx::TDocumentPurgeForm> form;
};

TEST_P(DocumentPurge, OpensRegisteredWithItsCaptionAndIs1020OverAnEmptyFile)
{
    invoice("A1", 20240110, 1);
    vx::TDocumentPurgeForm& f = open();
    EXPECT_NE(RegisteredDialog(f.objectName()), nullptr) << qPrintable(f.objectName());
    EXPECT_EQ(f.windowTitle(), twin().caption);
    EXPECT_EQ(f.CheckArchive->objectName(), QStringLiteral("rgCheckArchive"));
    EXPECT_FALSE(f.ExecuteButton()->isEnabled());
    EXPECT_FALSE(f.Button(bbiSAVE)->isEnabled());
    EXPECT_FALSE(f.Button(bbiCANCEL)->isEnabled());
    EXPECT_EQ(f.minimumWidth(), f.maximumWidth());
    delete form.data();
    clearFile(twin().headers);
    try {
        std::unique_ptr<vx::TDocumentPurgeForm> none(twin().make(&main_));
        ADD_FAILURE() << "made over an empty file";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.message(), EVexadorException(1020, twin().word).message());
    }
}

TEST_P(DocumentPurge, UpToTheDateWithAllLinesAndNothingElse)
{
    invoice("A1", 20240331, 2);
    invoice("A12", 20240401, 3);
    invoice("B7", 20240215, 1);
    invoice("N0", 0, 2);
    lines("GONE", 2);
    vx::TDocumentPurgeForm& f = open();
    std::size_t whileAsked = 0;
    boxes.whileShown = [&] { whileAsked = books().size(); };
    run(f, 20240331);
    boxes.whileShown = nullptr;
    EXPECT_EQ(shown(), QStringList{});
    // The gate counts before it asks, with nothing gone yet; the status line tells what went.
    EXPECT_TRUE(boxes.texts().contains(QStringLiteral("Įmonė „%1“: %2 iki %3. Bus ištrinta %4: 2.\n\n")
                                           .arg(CurrentCompanyCode.text().trimmed(), twin().caption,
                                                IntDate2Str4(20240331), twin().counted) +
                                       vxtest::destructiveGateQuestion()))
        << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(whileAsked, 5u);
    EXPECT_EQ(books(), (Books{{"A12", 3}, {"N0", 2}, {"?GONE", 2}}));
    EXPECT_EQ(f.StatusText(), twin().success + QStringLiteral(" Ištrinta %1: 2.").arg(twin().counted));
    // Shown whole: the window, its width fixed, widened to it.
    EXPECT_GE(f.StatusLine->width(), f.StatusLine->fontMetrics().horizontalAdvance(f.StatusText()));
    EXPECT_EQ(f.minimumWidth(), f.maximumWidth());
    EXPECT_EQ(f.windowTitle(), twin().caption + QStringLiteral(" (UAB Bandymas)"));

    // The undated invoice stays however late the date; the rest goes.
    run(f, 20991231);
    EXPECT_EQ(books(), (Books{{"N0", 2}, {"?GONE", 2}}));

    boxes.clear();
    run(f, 20991231);
    EXPECT_EQ(shown(), QStringList{EVexadorException(1097, twin().word).message()});
    EXPECT_TRUE(f.StatusText().isEmpty()) << qPrintable(f.StatusText());
}

TEST_P(DocumentPurge, AFailingWriteUndoesTheWholeRun)
{
    const int failures = vxtest::toolFaultLoop(
        *this,
        [&] {
            delete form.data();
            clearFile(twin().headers);
            clearFile(twin().lines);
            invoice("A1", 20240301, 2);
            invoice("A2", 20240331, 1);
            invoice("A3", 20240401, 1);
        },
        [&] {
            delete form.data();
            return &open();
        },
        [](vx::TMaintenanceToolForm& f) { run(static_cast<vx::TDocumentPurgeForm&>(f), 20240331); },
        [&] { EXPECT_EQ(books(), (Books{{"A3", 1}})); });
    EXPECT_EQ(failures, 3 + 2 + 1) << "three lines, two headers and the commit";
}

TEST_P(DocumentPurge, ACloseDuringTheRunKeepsWholeInvoicesAndClosesTheWindow)
{
    for (int i = 1; i <= 6; ++i)
        invoice(("A" + std::to_string(i)).c_str(), 20240100 + i, 3);
    vx::TDocumentPurgeForm& f = open();
    f.setAttribute(Qt::WA_DeleteOnClose, true);
    // Asked once the third invoice is in hand, so the run stops before the fourth.
    std::function<void()> watch;
    watch = [&] {
        if (!form)
            return;
        if (form->StatusText().startsWith(QStringLiteral("Ištrinam #A3")))
            form->close();
        else
            QTimer::singleShot(0, form, watch);
    };
    QTimer::singleShot(0, form, watch);
    run(f, 20241231);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form) << "the window closed once the run ended";
    EXPECT_EQ(books(), (Books{{"A4", 3}, {"A5", 3}, {"A6", 3}}));
    EXPECT_EQ(shown(), QStringList{});
}

TEST_P(DocumentPurge, AnotherDialogsWriteIsRefusedDuringTheRun)
{
    invoice("A1", 20240110, 2);
    vx::TDocumentPurgeForm& f = open();
    vxtest::WriteDuringRun other(&main_, twin().lines);
    run(f, 20241231);
    EXPECT_TRUE(other.Refused()) << qPrintable(other.Refusal);
    EXPECT_TRUE(books().empty());
}

INSTANTIATE_TEST_SUITE_P(Twins, DocumentPurge, ::testing::ValuesIn(kTwins),
                         [](const ::testing::TestParamInfo<Twin>& i) { return std::string(i.param.name); });

}  // namespace document_purge_test
