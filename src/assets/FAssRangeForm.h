#pragma once
// What the fixed-asset report dialogs share: the account, code and person range edits, each
// with the asset browser on its key (FAHD key 1, 2 or 4) whose pick goes back into the edit,
// the dates "Naudojama nuo" and "Data", the use letters of "Įtraukti", and the defaults of a
// new dialog from the register (1020 for an empty asset file). UI thread only.
#include "assets/FAssSelection.h"
#include "shell/Lookup.h"
#include "shell/RecordPicker.h"

#include <QPointer>
#include <array>

class QCheckBox;
class QFormLayout;
class QGroupBox;
class TDemoDate;
class TLookupEdit;
class TLookupListView;
struct TLookupItem;

namespace vx {
class ReportChoices;
}

namespace vx::fa {

// A browser column: its caption, its width on a client Base wide, and the FAHD item shown.
struct AssetBrowserColumn {
    const char* Caption;
    int Width;
    uint8_t Item;
};
struct AssetBrowserLayout {
    int Base;
    std::array<AssetBrowserColumn, 5> ByKey1, ByKey2, ByKey4;
};

}  // namespace vx::fa

class TFixedAssetsRangeForm : public TPookupForm {
    Q_OBJECT
public:
    TFixedAssetsRangeForm(QWidget* aOwner, const QString& aName, const QString& aCaption, const db_set_type& aFiles,
                          const vx::fa::AssetBrowserLayout& aBrowser, std::initializer_list<TsbName> aButtons);
    ~TFixedAssetsRangeForm() override;

    vx::fa::AssetSelection Selection() const;
    // What a run is given beyond its title (vx::ReportChoices): the ranges narrowed from the
    // first and last cards offered, the use letters changed from those offered, then the
    // report's own options (AddChoices).
    QString Choices() const;

    void sbFixedAssetsClick(TLookupEdit* aEdit);
    void LookupFromFixedAssetsSetData(TLookupItem& aItem);
    void LookupFromFixedAssetsDblClick();
    void LookupFromFixedAssetsCancelClick();
    void LookupFromFixedAssetsEnd();

    TLookupEdit *elFrAcct = nullptr, *elToAcct = nullptr;
    TLookupEdit *elFrCode = nullptr, *elToCode = nullptr;
    TLookupEdit *elFrPerson = nullptr, *elToPerson = nullptr;
    TDemoDate *dtFrDate = nullptr, *dtToDate = nullptr;
    QCheckBox *cbUsed = nullptr, *cbMarked = nullptr, *cbNotUsed = nullptr, *cbFinished = nullptr,
              *cbDepr = nullptr;
    QGroupBox* GroupBox1 = nullptr;  // the options, disabled while a run builds
    TLookupListView* LookupFromFixedAssets = nullptr;
    vx::RecordPicker assetPicker_{*this, LookupFromFixedAssets};
    QPointer<TLookupEdit> Active;  // the edit whose browser is open
    int iKeyNo = 0;                // that browser's key, also the item it gives back
    QString tmpStr;

protected:
    // A group of check boxes in a row, each named and captioned, below the fields.
    void addChecks(const QString& aTitle, std::initializer_list<std::pair<QCheckBox**, const char*>> aBoxes,
                   std::initializer_list<const char*> aNames);
    // The defaults and the use letters; the subclass calls it once its own controls stand.
    void setDefaults();
    virtual void AddChoices(vx::ReportChoices& aChoices) const;
    const vx::fa::ListDefaults& offered() const { return defaults_; }

    QFormLayout* Fields = nullptr;  // GroupBox1's rows

private:
    const std::array<vx::fa::AssetBrowserColumn, 5>& columns() const;

    const vx::fa::AssetBrowserLayout browser_;
    vx::fa::ListDefaults defaults_;
};
