#pragma once
// The payroll and fixed-asset walk's fixture: the first month's installation and hands, with
// the steps of a month of pay for one person and of one asset. Each step reads only what the
// windows show and the files they say they wrote; the figures checked are worked out by hand
// in the step's comment.
#include "scenario/FirstMonth.h"

namespace scenario {

class PayrollAssets : public FirstMonth {
protected:
    PayrollAssets() { walk_ = u"payroll-assets"_s; }

public:
    void setUpBooks();
    void makeTaxCodes();
    void makePayCode();
    void makePerson();
    void payAdvance();
    void accruePay();
    void bookPayEntry();
    void printSlips();
    void makeWageCashOrders();
};

}  // namespace scenario
