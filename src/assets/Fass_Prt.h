#pragma once
// TReportFixedAssetsForm ("Ilgalaikio turto ataskaita"): the dialog of the fixed-asset list.
// The user sets the account, code and person ranges (each edit with the asset browser on its
// key), the dates, the grouping, the optional columns and the use letters listed; the
// preview button shows the list (assets/Fass_PrtReport.h). Writes no record. UI thread only.
#include "assets/Fass_PrtReport.h"
#include "shell/Lookup.h"

#include <QPointer>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class TDemoDate;
class TLookupEdit;
class TLookupListView;
struct TLookupItem;

class TReportFixedAssetsForm : public TPookupForm {
    Q_OBJECT
public:
    explicit TReportFixedAssetsForm(QWidget* aOwner);
    ~TReportFixedAssetsForm() override;

    vx::fa::ListRequest Request() const;
    void F10Click();

    // The asset browser of a range edit, on FAHD key 2 (code), 1 (account) or 4 (person).
    void sbFixedAssetsClick(TLookupEdit* aEdit);
    void LookupFromFixedAssetsSetData(TLookupItem& aItem);
    void LookupFromFixedAssetsDblClick();
    void LookupFromFixedAssetsCancelClick();
    void LookupFromFixedAssetsEnd();

    TLookupEdit *elFrAcct = nullptr, *elToAcct = nullptr;
    TLookupEdit *elFrCode = nullptr, *elToCode = nullptr;
    TLookupEdit *elFrPerson = nullptr, *elToPerson = nullptr;
    TDemoDate *dtFrDate = nullptr, *dtToDate = nullptr;
    QButtonGroup* rgSort = nullptr;
    QCheckBox *cbPrintCode = nullptr, *cbPrintStartDate = nullptr, *cbPrintEndDate = nullptr;
    QCheckBox *cbUsed = nullptr, *cbMarked = nullptr, *cbNotUsed = nullptr, *cbFinished = nullptr,
              *cbDepr = nullptr;
    QGroupBox* GroupBox1 = nullptr;  // the options, disabled while a run builds
    QPointer<TLookupListView> LookupFromFixedAssets;
    QPointer<TLookupEdit> Active;  // the edit whose browser is open
    int iKeyNo = 0;                // that browser's key, also the item it gives back
    QString tmpStr;
};
