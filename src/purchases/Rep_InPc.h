#pragma once
// TReportInvPrchForm: the dialog base of the sales and purchase invoice registers
// (TReportInvoicesForm of Rep_Invc, TReportPurchasesForm of Rep_Prch). It adds to
// the product-lookup base the six skeletons of the tax e-form data file (copied at creation,
// never changed), the e-form output name edit, the head values of the file and the call of
// the writer (Rep_InPcFile). A register fills the value list while it builds its report and
// writes the file only after the report is shown. UI thread only.
#include "purchases/Rep_InPcFile.h"
#include "stock/ProdForm.h"

class QLineEdit;
class QWidget;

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
};
