#pragma once
// What the placeholders of the invoice template yield: the print run of TInvcPrtForm asks
// one object, cell by cell, for the value of placeholder n. A value is left in the form's
// run state: tmpStr (the text) and tmpNumber (a number, written as a number when set), or
// the cell written by the value itself (WriteWrappedCell); a header value may also add rows
// below its own with InsertTemplateRow and write their cells. A failure is raised as an
// EVexadorException and ends the run. UI thread only.
#include <functional>
#include <memory>

class TInvcPrtForm;

namespace vx {

class InvoiceTemplateValues {
public:
    virtual ~InvoiceTemplateValues() = default;

    // Once per run, before the first pass: the run totals and the party blocks.
    virtual void StartRun(TInvcPrtForm& aForm) = 0;
    // Header placeholder n for the cell at aForm.Row, aForm.Col.
    virtual void HeaderValue(TInvcPrtForm& aForm, int n) = 0;
    // Line placeholder n for the line aForm.P, in its row aForm.Row.
    virtual void LineValue(TInvcPrtForm& aForm, int n) = 0;
};

// The values every invoice dialog prints with; without them the print commands stay
// disabled. An empty function takes them away.
using InvoiceTemplateValuesFactory = std::function<std::unique_ptr<InvoiceTemplateValues>()>;
void setInvoiceTemplateValues(InvoiceTemplateValuesFactory aFactory);
std::unique_ptr<InvoiceTemplateValues> makeInvoiceTemplateValues();
// The values the program prints with, registered at start.
std::unique_ptr<InvoiceTemplateValues> makeInvoicePrintValues();

}  // namespace vx
