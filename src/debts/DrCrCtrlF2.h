#pragma once
// TDrCrCtrlF2Form, "Spausdinti skolas": the options of a debt print-out, asked modally:
// the kind ("Paprasta", "Suderinimas", "Forma"), "Terminas", "Tik neapmokėtus" and the
// from- and to-date. "Vykdyti" (F10) writes the choices back through the references given
// at creation and ends the dialog with mrOk; no order of the dates is demanded. A caller
// that offers no plain print passes aForm > 0: "Paprasta" is then disabled. UI thread only.
#include "shell/Lookup.h"

#include <cstdint>

class QButtonGroup;
class TDemoDate;

class TDrCrCtrlF2Form : public TLookupForm {
    Q_OBJECT
public:
    TDrCrCtrlF2Form(QWidget* aOwner, int32_t& frDate, int32_t& toDate, int& aForm, int& aTerm, int& aPaid);

    void CreateForm() override;
    // "Terminas" may be "Taip" only for a print from a template.
    void CtrlF2rgTypeClick();
    void F10Click();

    QButtonGroup* rgType = nullptr;
    QButtonGroup* rgTerm = nullptr;
    QButtonGroup* rgNotPaid = nullptr;
    TDemoDate* dtFrDate = nullptr;
    TDemoDate* dtToDate = nullptr;

private:
    int32_t& frDate_;
    int32_t& toDate_;
    int& iForm_;
    int& iTerm_;
    int& iPaid_;
};
