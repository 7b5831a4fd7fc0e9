#pragma once
// The stock list laid out by a template workbook of the user's own ("Pagal formą"). Sheet 1
// is the template: column A tags start its sections (TITLE, HEADER, NEW_PAGE, LINES,
// END_PAGE, FOOTER, CONCLUSION; "@NLINES=" sets the rows per page) and cells carry "@" value
// tags (Prod_PrtTags.h). While the list runs, each section written is a run of copies of its
// template rows with the tags' values; the copies and values are kept in memory and go to
// sheet 2 once, at finish(), when the template sheet is deleted. UI thread only.
#include "data/Prod_Dat.h"
#include "shell/Run.h"
#include "shell/SectionTemplate.h"
#include "stock/StockList.h"

#include <QString>
#include <array>
#include <variant>
#include <vector>

class TVexaBtrieve;

namespace vx {

class TemplateWorkbook;

// What the tags show of the company, read once per run.
struct StockTemplateCompany {
    QString Name, Register, Phone, Fax, Manager, Accountant;
    std::array<QString, 3> Address;
    QString UnitWord, CentWord;  // of the home currency
};
// From the loaded settings; the register code from the own company's customer card in
// aCustomers ("DEFAULT PURCHASE", else "DEFAULT INVOICE").
StockTemplateCompany stockTemplateCompany(TVexaBtrieve* aCustomers);

class StockListTemplate {
public:
    using Section = SectionTemplate::Section;
    static constexpr int kDefaultPageLength = SectionTemplate::kDefaultPageLength;

    // Reads the sections of sheet 1 and copies its column widths to sheet 2; aCards serves
    // the card fields of the data description. A workbook of fewer than two sheets raises
    // EWorkbookError.
    StockListTemplate(TemplateWorkbook& aBook, TVexaBtrieve& aCards, StockTemplateCompany aCompany,
                      const StockListRequest& aRequest, const RunHooks& aHooks);

    // The store and control account that STORE and CONTROL_ACCOUNT show.
    void setGroup(const code_type& aStore, const code_type& aAcct);
    void start();  // TITLE, then HEADER
    // Before a card that does not close a group: a full page is closed by END_PAGE and the
    // next opened by NEW_PAGE.
    void pageCheck();
    // One LINES pass for a holding of the card, the card counted aNo.
    void lines(const product_header_record_type& aCard, const product_line_record_type& aHolding, int aNo);
    void footer();
    void restartGroup();  // after a group's FOOTER
    void conclusion();
    // The sections written go to sheet 2, the template sheet is deleted.
    void finish();

    double groupValue() const { return groupValue_; }
    int pageLength() const { return sections_.pageLength(); }
    int rowCount(Section aSection) const { return sections_.rowCount(aSection); }

private:
    using Value = SectionTemplate::Value;

    void write(Section aSection);
    Value value(int aTag);
    QString text(uint8_t aItem) const;

    TemplateWorkbook& book_;
    TVexaBtrieve& cards_;
    const StockTemplateCompany company_;
    const StockListRequest req_;
    SectionTemplate sections_;

    product_header_record_type card_{};
    product_line_record_type holding_{};
    code_type store_{}, acct_{};
    int no_ = 0;
    double groupValue_ = 0, reportValue_ = 0;
    double groupUnits_ = 0, reportUnits_ = 0;
};

}  // namespace vx
