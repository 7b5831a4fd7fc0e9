#pragma once
// The fixed-asset register of the asset benchmarks: an installation in a folder of its own
// holding Assets cards, each made by the benchmark's own function, with the monthly lines of
// a run of months from January of a year for every card, all in one transaction; a register
// per size, made once and kept for the program's run. Header only: each benchmark is a
// program of its own.
#include "CompanyGenerator.h"

#include "data/FAss_Dat.h"

#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace vxbench {

struct AssetLines {
    uint16_t FirstYear = 2020;
    int Months = 60;
    int64_t Amount = 100 * 10000;
};

class AssetRegister {
public:
    using MakeCard = std::function<void(int aIndex, fixed_assets_header_record_type& aCard)>;

    // aBefore runs on the open installation before the cards go in (formulas, accounts).
    AssetRegister(int aAssets, const MakeCard& aCard, const AssetLines& aLines, const std::function<void()>& aBefore)
        : assets_(aAssets)
    {
        openInstallation(dir_.path());
        if (aBefore)
            aBefore();
        TVexaBtrieve fahd(dbFAHD), faln(dbFALN);
        for (TVexaBtrieve* f : {&fahd, &faln})
            f->Open();
        faln.BeginTransaction();
        for (int i = 0; i < aAssets; ++i) {
            fixed_assets_header_record_type c{};
            c.Code.setRaw(QByteArray("IT") + QByteArray::number(i));
            c.Mode = 'T';
            aCard(i, c);
            std::memcpy(fahd.Data(), &c, sizeof c);
            fahd.InsertRecord();
            for (int m = 0; m < aLines.Months; ++m) {
                fixed_assets_line_record_type l{};
                l.Code = c.Code;
                l.Year = uint16_t(aLines.FirstYear + m / 12);
                l.Month = uint16_t(m % 12 + 1);
                l.Depreciation = aLines.Amount;
                std::memcpy(faln.Data(), &l, sizeof l);
                faln.InsertRecord();
            }
        }
        faln.EndTransaction();
        label_ = std::to_string(aAssets) + " assets x " + std::to_string(aLines.Months) + " lines";
    }
    void enter() const
    {
        CompanyFolder = dir_.path() + QStringLiteral("/FIRMA/");
        GeneralFolder = dir_.path() + QStringLiteral("/GENERAL/");
    }
    QString folder() const { return dir_.path(); }
    const std::string& label() const { return label_; }
    int assets() const { return assets_; }

private:
    QTemporaryDir dir_;
    std::string label_;
    int assets_ = 0;
};

// The register of aAssets cards, made at its first use and entered.
inline AssetRegister& assetRegister(int aAssets, const AssetRegister::MakeCard& aCard, const AssetLines& aLines,
                                    const std::function<void()>& aBefore = {})
{
    static std::map<int, std::unique_ptr<AssetRegister>> registers;
    auto& r = registers[aAssets];
    if (!r)
        r = std::make_unique<AssetRegister>(aAssets, aCard, aLines, aBefore);
    r->enter();
    return *r;
}

}  // namespace vxbench
