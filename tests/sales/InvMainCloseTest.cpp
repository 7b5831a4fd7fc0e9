// The main window closed by the window manager (its close button, Alt+F4) while an invoice
// is in the middle of an edit: the invoice asks first, and its "Grįžti" keeps the program.
#include "InvoiceFormFixture.h"

#include "sales/Inv_Form.h"
#include "shell/MyDlgs.h"
#include "shell/main.h"
#include "support/PostedWork.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWindow>

namespace {

class InvMainClose : public vxtest::InvoiceForm {};

TEST_F(InvMainClose, TheWindowManagersCloseAsksTheInvoiceAndGriztiKeepsTheProgram)
{
    TMainForm main;
    main.show();
    main.action(QStringLiteral("Invoice"))->trigger();
    vxtest::handlePostedWork();
    QPointer<TInvcPrtForm> f = main.findChild<TInvcPrtForm*>();
    ASSERT_TRUE(f);
    QTest::mouseClick(f->Button(bbiADD), Qt::LeftButton);
    vxtest::handlePostedWork();
    f->sgLines->setFocus();
    f->sgLines->setCurrentCell(1, 2);
    QTest::keyClicks(f->sgLines->viewport(), QStringLiteral("Preke"));
    ASSERT_EQ(f->ldMode, ldADD);

    boxes.queueAnswer(vx::mrCancel);  // "Grįžti"
    main.windowHandle()->close();
    vxtest::handlePostedWork();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Sąskaita: Pakeitimai bus neišsaugoti")});
    EXPECT_TRUE(main.isVisible());
    ASSERT_TRUE(f && f->isVisible());
    EXPECT_EQ(f->ldMode, ldADD);
    EXPECT_TRUE(f->ChangesPending);

    boxes.clear();
    boxes.queueAnswer(vx::mrYes);  // "Neišsaugoti"
    main.windowHandle()->close();
    vxtest::handlePostedWork();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Sąskaita: Pakeitimai bus neišsaugoti")});
    EXPECT_FALSE(main.isVisible());
    EXPECT_FALSE(f);
}

}  // namespace
