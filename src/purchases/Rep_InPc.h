#pragma once
// TReportInvPrchForm: the dialog base of the sales and purchase invoice registers
// (TReportInvoicesForm of Rep_Invc, TReportPurchasesForm of Rep_Prch). It adds to
// the product-lookup base the six skeletons of the tax e-form data file (copied at creation,
// never changed), the e-form output name edit, the head values of the file and the call of
// the writer (Rep_InPcFile). A register fills the value list while it builds its report and
// writes the file only after the report is shown. It also holds what both registers' pages
// share: the ranges of numbers, stores, parties, attributes and dates, the status box's
// common five, the document and attribute lists kept over the page, and what a pick does.
// UI thread only.
#include "data/DUtils.h"
#include "purchases/Rep_InPcFile.h"
#include "shell/Comps.h"
#include "shell/RecordPicker.h"
#include "shell/ToolFrame.h"
#include "shell/mmDropDownPanel.h"
#include "stock/ProdForm.h"

#include <QPointer>
#include <array>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QToolButton;
class QWidget;
struct TReportGrids;
namespace vx {
class ReportChoices;
struct RunHooks;
}

class TReportInvPrchForm : public TProdForm {
    Q_OBJECT
public:
    TReportInvPrchForm(QWidget* aOwner, const QString& aName, sb_set_type aUsedBtns);
    ~TReportInvPrchForm() override;

    // The value's first mark of the line filled (see vx::InsertString).
    static void InsertString(const QString& S, QString& U);
    // The register code of the customer in the dialog's customer buffer: the VAT code when
    // given, else the company code. The caller positions CUST first.
    QString RegisterCode() const;
    // The register code of the customer aCode (CUST key 1), empty when there is none.
    QString RegisterCodeOf(const QString& aCode);

    // Entries 0 to 4 of the value list: the company, its register code from the customer
    // card named at offset 18 of aSettings ("DEFAULT INVOICE" / "DEFAULT PURCHASE") without
    // a leading "LT" (no code: information 1087 "Įmonę", the entry stays empty), today and
    // the period.
    void EFormHead(vx::EFormValues& aValues, const QByteArray& aSettings, int32_t aFrom, int32_t aTo);
    // Writes eToFile's name + ".FFDATA" for aRegister.
    void WriteEFormFile(const vx::EFormValues& aValues, const vx::EFormRegister& aRegister);

    // "Perduoti į failą" with eToFile (CompanyFolder + the register's name) and ".ffdata"
    // beside it, as one row for the descendant's layout.
    QWidget* MakeEFormFileRow(QWidget* aParent, const vx::EFormRegister& aRegister);

    QStringList v1FirstPage, v1NextPage, v1Bottom, v2FirstPage, v2NextPage, v2Bottom;
    QLineEdit* eToFile = nullptr;
    QLineEdit* sToFile = nullptr;

    // A list's column: its caption and width.
    struct ListColumn {
        QString Caption;
        int Width;
    };
    // The document list over the register's file from a number, party or date control.
    virtual void sbInvoiceClick(QWidget* aSender) = 0;
    // The attribute list over CUST key 4.
    virtual void sbPropertyClick(TLookupEdit* aSender) = 0;
    virtual void rgSortClick() = 0;
    virtual void dtDateChange() = 0;
    QToolButton* PreviewButton() const;
    QToolButton* EFormButton() const;
    void LookupFromInvoiceDblClick();
    void LookupFromInvoiceCancelClick();
    void LookupFromCustomerDblClick();
    void LookupFromCustomerCancelClick();

    TLookupEdit *elFrInvoice = nullptr, *elToInvoice = nullptr;
    TLookupEdit *elFrStore = nullptr, *elToStore = nullptr;
    TLookupEdit *elfrCustomer = nullptr, *elToCustomer = nullptr;
    TLookupEdit *elFrPty = nullptr, *elToPty = nullptr;
    TDemoDate *dtFrDate = nullptr, *dtToDate = nullptr;
    QToolButton *sbFrDate = nullptr, *sbToDate = nullptr;
    QButtonGroup* rgSort = nullptr;
    QGroupBox* gbStatus = nullptr;
    QCheckBox *cbForward = nullptr, *cbOpen = nullptr, *cbReturned = nullptr, *cbClosed = nullptr,
              *cbMoved = nullptr;
    TLookupListView* LookupFromInvoice = nullptr;
    TLookupListView* LookupFromCustomer = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QPointer<QWidget> Active;  // the control the open document or attribute list returns to (the
                               // product list of the base keeps its own)
    int iKeyNo = 0;            // the document list's key
    QString tmpStr;

protected:
    // The frame over the dialog, its page and the page's grid; none without a document of
    // aDocuments (error 1020 with aDocumentsName) or a customer card.
    QGridLayout* BuildRegisterPage(TVexaBtrieve& aDocuments, const QString& aDocumentsName);
    // A "from … to" row of two edits of aLength at aLine of aGrid; the line moves on.
    std::pair<TLookupEdit*, TLookupEdit*> AddRangeRow(QGridLayout* aGrid, int& aLine, const QString& aCaption,
                                                      const char* aFrom, const char* aTo, int aLength);
    // The dates' row, each edit with the button of the document list on the date key.
    void AddDateRow(QGridLayout* aGrid, int& aLine);
    // Under the options: the e-form file row; then the two kept lists, the edits' list
    // buttons over aDocuments and CUST, the store edits' product list.
    void FinishRegisterPage(QGridLayout* aGrid, int& aLine, const vx::EFormRegister& aRegister,
                            TVexaBtrieve& aDocuments);
    // The panel: a preview (aRun(false)) and the e-form button (aRun(true)); the order's
    // choice; the dialog in lookup mode.
    void SetRegisterButtons(const std::function<void(bool aEForm)>& aRun);

    bool browsing() const;
    // Where a register's defaults lie in its documents file: the party's code (its item
    // PartyItem) and the number (item 1) along their keys, the date at byte DateAt of a header.
    struct DefaultKeys {
        TKeyNumber Party;
        uint8_t PartyItem;
        TKeyNumber Number;
        TKeyNumber Date;
        std::size_t DateAt;
    };
    // The ranges of numbers, parties and dates from the first to the last of aDocuments (the
    // dates today without one), of stores over the cards and of attributes over CUST.
    void SetRangeDefaults(TVexaBtrieve& aDocuments, const DefaultKeys& aKeys);
    // The store range is the user's only where the order goes by lines; elsewhere it is every
    // store of the cards.
    void setStoreRange(bool aByLines);
    // The "to" date before the "from" date shades "from" and stops the preview, and the
    // e-form too, which aEFormAllowed may stop besides.
    void colourDates(bool aEFormAllowed);
    // The ranges of the page into a register's request.
    template <class Request>
    void fillRanges(Request& aRequest) const
    {
        aRequest.FrInvoice = elFrInvoice->text();
        aRequest.ToInvoice = elToInvoice->text();
        aRequest.FrStore = elFrStore->text();
        aRequest.ToStore = elToStore->text();
        aRequest.FrCustomer = elfrCustomer->text();
        aRequest.ToCustomer = elToCustomer->text();
        aRequest.FrPty = elFrPty->text();
        aRequest.ToPty = elToPty->text();
        aRequest.FrDate = DateTime2IntDate(dtFrDate->Date());
        aRequest.ToDate = DateTime2IntDate(dtToDate->Date());
    }
    // Which control opened the document list: a date's button, a number edit or a party edit.
    enum class DocumentListFrom { Date, Number, Party };
    DocumentListFrom documentListFrom(const QWidget* aSender) const;
    // The document list over aDocuments (file aDb) on iKeyNo in the page's place, from the
    // sender's text, or from a date button's date: aHeader with its date field (at byte aDateAt)
    // set makes the key aDateKey to start at. aPicked gets the chosen row's position. The date
    // goes by offset: the records are packed, so no reference may bind to the field.
    void OpenDocumentList(QWidget* aSender, TVexaBtrieve& aDocuments, db_type aDb, TKeyNumber aDateKey,
                          void* aHeader, std::size_t aDateAt, vx::RecordSearchColumns aColumns,
                          std::function<void(int32_t aPosition)> aPicked);
    // The orders of the document list, by the control that opens it (DocumentListFrom's order):
    // the list's key and the item a pick of a number or a party gives back.
    struct DocumentOrder {
        uint8_t Key;
        uint8_t Item;
    };
    // The document list of a register from aSender, not while a list is open: headers of aDb of
    // aHeaderSize bytes, on the order aSender picks; aColumns come as date, number, party and
    // content, and the sender's column goes first (the date's list as given, the number's and
    // the party's before the date).
    void OpenRegisterDocuments(QWidget* aSender, db_type aDb, TKeyNumber aDateKey, std::size_t aHeaderSize,
                               std::size_t aDateAt, const std::array<DocumentOrder, 3>& aOrders,
                               vx::RecordSearchColumns aColumns);
    // A run of a register from its page, none while one runs or a list is open, nor without the
    // report licence: aRequest marked for the e-form or not, built by aRun over aFiles (see
    // RunRegister).
    template <class Request, class Files>
    void StartRegister(bool aEForm, Request aRequest, const Files& aFiles,
                       int (*aRun)(const Files&, const Request&, TReportGrids&, vx::EFormValues*, const vx::RunHooks&),
                       const QByteArray& aSettings, uint16_t aReportNo, const QString& aCaption,
                       const vx::EFormRegister& aRegister)
    {
        if (inProgress || browsing() || !CheckLicence(pwREPORT))
            return;
        aRequest.EForm = aEForm;
        RunRegister(aEForm, aSettings, aRequest.FrDate, aRequest.ToDate, aReportNo, aCaption, aRegister,
                    [&](TReportGrids& aGrids, const vx::RunHooks& aHooks, vx::EFormValues* aValues) {
                        return aRun(aFiles, aRequest, aGrids, aValues, aHooks);
                    });
    }
    // A run of the register's report aReportNo into a new viewer; with aEForm the value list
    // gets the head of aSettings' company and the period aFrom to aTo, and once the report
    // is shown with rows, the e-form file for aRegister is written.
    void RunRegister(bool aEForm, const QByteArray& aSettings, int32_t aFrom, int32_t aTo, uint16_t aReportNo,
                     const QString& aCaption, const vx::EFormRegister& aRegister,
                     const std::function<int(TReportGrids&, const vx::RunHooks&, vx::EFormValues*)>& aBuild);
    // The picked document read into aHeader on the list's key: its date (at byte aDateAt of
    // aHeader) into the date edit the list was opened from, else its item aItem into the edit.
    void documentPicked(TVexaBtrieve& aDocuments, int32_t aPosition, void* aHeader, std::size_t aDateAt,
                        uint8_t aItem);
    // The columns of a list giving aRow's cells; with aShareOf above zero the widths are weights
    // sharing that many pixels.
    static vx::RecordSearchColumns listColumns(const std::vector<ListColumn>& aColumns,
                                               std::function<void(const void*, TLookupItem&)> aRow,
                                               int aShareOf = 0);
    // The attribute list picking aColumns' rows.
    void StartPropertyList(TLookupEdit* aSender, vx::RecordSearchColumns aColumns);
    // An attribute row: attribute, code, name of the customer in CUST's buffer.
    void propertyRow(TLookupItem& aItem, bool aTrimmed);

    QWidget* page_ = nullptr;  // the controls, hidden while a list is open
    QString firstStore_, lastStore_;

    // What a run is given that the title (the register and its dates) does not state, for the
    // names of the viewer's files (vx::ReportChoices): the ranges narrowed from those offered,
    // the statuses changed from those the order offers (KeepOfferedStatus), then the
    // register's own options.
    virtual void AddChoices(vx::ReportChoices& aChoices) const;
    // The status boxes as the order just set them: what a run is compared with.
    void KeepOfferedStatus(std::initializer_list<QCheckBox*> aBoxes);
    void AddStatusChoices(vx::ReportChoices& aChoices) const;

private:
    void propertyPicked(int32_t aPosition);
    QString choicesText() const;

    std::array<QString, 6> offeredRanges_;  // numbers, parties, attributes: from and to
    std::vector<std::pair<QCheckBox*, bool>> offeredStatus_;

    vx::ToolFrame frame_;
    vx::RecordPicker documentList_{*this, LookupFromInvoice, vx::keptList};
    vx::RecordPicker propertyList_{*this, LookupFromCustomer, vx::keptList};
};
