#pragma once
// The tax files and the maintenance tools walked on the first month's books: the fixture of
// the first month, its screenshots in a subfolder of their own, and the steps of this walk.
#include "scenario/FirstMonth.h"

#include <QComboBox>

#include <span>

namespace scenario {

class TaxMaintenance : public FirstMonth {
public:
    void makeVatCode();
    void sellWithVat();
    void buyWithVat();
    void makeWaybill();
    void writeISaf();
    void writeIVaz();
    void writeSaft();
    void importISaf();
    void copyIntoSecond();
    void backUpAndRestore();
    void purgeMoney();
    void readDataStatus();

protected:
    // The text of a written file as read back from the disk.
    static QString fileText(const QString& aPath);
    static QStringList xmlTexts(const QString& aXml, const QString& aPath);
    // Each path's texts in the file as expected.
    struct XmlTexts {
        const char* path;
        QStringList texts;
    };
    static void expectXml(const QString& aXml, std::span<const XmlTexts> aExpected);
    void saveMovingStock(TLookupForm* aDocument);
    static void pickFromList(QComboBox* aBox, const QString& aText);
    QStringList customerCodes();
    QString isafFile_;  // the i.SAF file written, for its import into the second company
};

}  // namespace scenario
