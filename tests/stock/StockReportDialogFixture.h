#pragma once
// The stock report dialogs' tests: cards K0 ... of account 2010 in store S1, each received
// 5 on 10 January and issued 2 on 10 March, and the dialog opened offscreen as a child of a
// main window stand-in, its start message run.
#include "shell/Report.h"
#include "support/LoadedCompany.h"
#include "support/MessageBoxRecorder.h"
#include "support/ProductFiles.h"

#include <QCoreApplication>
#include <QDate>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>

namespace vxtest {

template <class Form, int Cards>
class StockReportDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < Cards; ++i) {
            const std::string code = "K" + std::to_string(i);
            const product_header_record_type c = products.addCard("2010", code.c_str(), "S1");
            products.addLines(c, {{'+', 20240110, 5, 100, "TIEK", "PVZ-1"}, {'F', 20240310, 2, 100, "PIRK", "SF-1"}});
        }
    }
    Form* open()
    {
        auto* f = new Form(&main);
        QCoreApplication::sendPostedEvents(f);
        return f;
    }
    QList<TReportForm*> viewers() const { return main.findChildren<TReportForm*>(); }
    // Print over March 2024 with a close of the shown dialog queued: the run stops, and
    // neither the viewer nor the dialog stays.
    void closeDuringRun()
    {
        QPointer<Form> f = open();
        f->show();
        f->dtFrDate->setDate(QDate(2024, 3, 1));
        f->dtDate->setDate(QDate(2024, 3, 31));
        QTimer::singleShot(0, f, [f] { f->close(); });
        f->F10Click(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(viewers().isEmpty());
        EXPECT_TRUE(!f || !f->isVisible());
        delete f.data();
    }

    LoadedCompany company;
    MessageBoxRecorder boxes;
    ProductFiles products{company};
    QWidget main;
};

}  // namespace vxtest
