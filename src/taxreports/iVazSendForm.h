#pragma once
// TiVAZSendForm ("Važtaraščiai ---> i.VAZ"): the i.VAZ export. The user sets the date window
// of the issued waybills (INVC), their number and buyer ranges, the kinds and statuses taken,
// the date and time of dispatch, the file identifier and the output file. Execute writes the
// checked file (iVazWriter) and shows it as a tree read back from the file. Writes no record.
// UI thread only.
#include "taxreports/TaxFileDialog.h"

#include <functional>

class QTimeEdit;
class TDemoDate;
struct iVazRequest;

// The file identifier: the window's end in the company's date picture and a random tail.
struct TiVAZ_unique_Id {
    QString Date, Rndm;
    QString joined() const { return Date + Rndm; }
};

// The date as the identifier takes it: the company's picture without its dots.
QString iVazDateOf(int32_t aDate);
// "0000" to "0998": the last four digits of 10000 + aNumber (aNumber 0 to 998).
QString iVazRandomPart(int aNumber);
// A typed identifier split from its end: up to four trailing digits, then up to six, each
// run ending at a non-digit; the rest is dropped.
TiVAZ_unique_Id SplitTypedIVazId(const QString& aText);
// The file name of an identifier: "iVAZ_" + aId with its 7th character replaced by "_" + ".XML".
QString iVazFileName(const QString& aId);

class TiVAZSendForm : public TTaxFileForm {
    Q_OBJECT
public:
    explicit TiVAZSendForm(QWidget* aOwner);
    ~TiVAZSendForm() override;

    // The random tail of a new identifier, 0 to 998; tests put a seeded one in its place.
    static std::function<int()> RandomNumber;

    void OKClick() override;
    void cbPrchTaxClick() override;
    void rzcbInvcDateClick();
    void DateChanged(TDemoDate* aSender) override;
    // aTyped: the user typed in the edit (the identifier is split again).
    void rzeUniqueIdChange(bool aTyped);
    void sbPathClick();

    iVazRequest Request() const;

    TDemoDate* rzdtDateOfDispatch = nullptr;
    QTimeEdit* rzdtTimeOfDispatch = nullptr;

    TiVAZ_unique_Id UniqueId;

private:
    void buildControls();
    void setDefaults();
    bool idValid() const;
};
