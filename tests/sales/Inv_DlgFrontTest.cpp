// The invoice dialog behind another window: a refresh that the other window's save sends
// (a note saved in "Užrašai") leaves the front and the typing where they are.
#include "InvoiceFormFixture.h"

#include "ledger/MsgDlg.h"
#include "shell/Comps.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QToolButton>

namespace {

using vxtest::InvoiceForm;

class InvoiceBehind : public InvoiceForm {
protected:
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // What a person types goes to the control that has the focus.
    static void typeAtFocus(const QString& aText)
    {
        QWidget* at = QApplication::focusWidget();
        ASSERT_NE(at, nullptr);
        QTest::keyClicks(at, aText);
    }
};

TEST_F(InvoiceBehind, RegressANoteSavedOverAnOpenInvoiceKeepsTheFrontAndTheTyping)
{
    main_.resize(1000, 700);
    main_.show();
    TInvcForm* invoice = adding();
    settle();
    QPointer<TMsgForm> notes = new TMsgForm(&main_);
    QCoreApplication::sendPostedEvents(notes, WM_AFTERCREATE);
    notes->show();
    settle();
    ASSERT_EQ(QApplication::activeWindow(), notes.data());

    notes->Button(bbiADD)->click();
    settle();
    QTest::keyClicks(notes->eLookupCode, QStringLiteral("PVM"));
    QTest::keyClicks(notes->mDescription, QStringLiteral("Pagal PVM"));
    notes->Button(bbiSAVE)->click();
    settle();
    ASSERT_EQ(notes->ldMode, ldLOOKUP) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(QApplication::activeWindow(), notes.data()) << "the invoice came to the front";

    // The next note is typed where the person sees it: into the notes, not the invoice.
    notes->Button(bbiADD)->click();
    settle();
    typeAtFocus(QStringLiteral("KITAS"));
    EXPECT_EQ(notes->eLookupCode->text(), QStringLiteral("KITAS"));
    EXPECT_FALSE(invoice->isAncestorOf(QApplication::focusWidget()));
    notes->ChangesPending = false;
    delete notes.data();
    cancel(invoice);
}

}  // namespace
