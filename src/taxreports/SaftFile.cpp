#include "taxreports/SaftFile.h"

#include "data/ReadSnapshot.h"
#include "shell/Run.h"
#include "taxreports/SaftAssetTransactions.h"
#include "taxreports/SaftAssets.h"
#include "taxreports/SaftLedgerAccounts.h"
#include "taxreports/SaftLedgerEntries.h"
#include "taxreports/SaftMovementOfGoods.h"
#include "taxreports/SaftParties.h"
#include "taxreports/SaftPayments.h"
#include "taxreports/SaftProducts.h"
#include "taxreports/SaftPurchaseInvoices.h"
#include "taxreports/SaftSalesInvoices.h"
#include "taxreports/SaftSettings.h"
#include "taxreports/SaftTaxTable.h"
#include "taxreports/SaftXml.h"
#include "taxreports/TaxFileCheck.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QXmlStreamWriter>

#include <initializer_list>

namespace vx::saft {

namespace {


ETaxFileError partFailed(const QString& aPath, const QString& aWhy)
{
    return ETaxFileError(QStringLiteral("Nepavyko įrašyti rinkmenos %1: %2").arg(QDir::toNativeSeparators(aPath), aWhy));
}

// Bytes aFrom to aTo of the part file onto the file, in pieces.
void copyPart(QFile& aPart, qint64 aFrom, qint64 aTo, QIODevice& aOut, const QString& aPath)
{
    if (!aPart.seek(aFrom))
        throw partFailed(aPath, aPart.errorString());
    char buffer[1 << 16];
    for (qint64 left = aTo - aFrom; left > 0;) {
        const qint64 got = aPart.read(buffer, std::min<qint64>(left, sizeof buffer));
        if (got <= 0)
            throw partFailed(aPath, aPart.errorString());
        if (aOut.write(buffer, got) != got)
            throw partFailed(aPath, aOut.errorString());
        left -= got;
    }
}

// The body's stream writer makes many small writes; gathered here they reach the part file
// in large pieces.
class GatheredWrites : public QIODevice {
public:
    explicit GatheredWrites(QIODevice& aTarget) : target_(aTarget)
    {
        buffer_.reserve(kPiece);
        QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    // The bytes given so far, passed on or not.
    qint64 given() const { return given_; }
    // Passes on what is gathered; false when the target refused it.
    bool pass()
    {
        const bool ok = buffer_.isEmpty() || target_.write(buffer_) == buffer_.size();
        buffer_.resize(0);
        return ok;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* aData, qint64 aSize) override
    {
        buffer_.append(aData, aSize);
        given_ += aSize;
        return buffer_.size() < kPiece || pass() ? aSize : -1;
    }

private:
    static constexpr qsizetype kPiece = 1 << 20;
    QIODevice& target_;
    QByteArray buffer_;
    qint64 given_ = 0;
};

}  // namespace

SaftSections StandardSaftSections()
{
    SaftSections s;
    s.Balances = BuildSaftAccountBalances;
    s.GeneralLedgerAccounts = WriteSaftGeneralLedgerAccounts;
    s.Customers = WriteSaftCustomers;
    s.Suppliers = WriteSaftSuppliers;
    s.TaxTable = WriteSaftTaxTable;
    s.UOMTable = WriteSaftUOMTable;
    s.Products = WriteSaftProducts;
    s.PhysicalStock = WriteSaftPhysicalStock;
    s.Assets = WriteSaftAssets;
    s.GeneralLedgerEntries = WriteSaftGeneralLedgerEntries;
    s.SalesInvoices = WriteSaftSalesInvoices;
    s.PurchaseInvoices = WriteSaftPurchaseInvoices;
    s.Payments = WriteSaftPayments;
    s.MovementOfGoods = WriteSaftMovementOfGoods;
    s.AssetTransactions = WriteSaftAssetTransactions;
    return s;
}

void WriteSaftFile(SaftRun& aRun, const SaftHeaderChoice& aChoice, const SaftSections& aSections,
                   const QString& aPath, const SaftProgress& aProgress, const vx::RunHooks& aHooks)
{
    // The sections read the year's books about once each: the stores need not keep them.
    const vx::OnePass pass;
    const auto on = [&aRun](std::initializer_list<SaftDataType> aTypes) {
        for (SaftDataType t : aTypes)
            if (aRun.Types[t])
                return true;
        return false;
    };
    const auto steps = [&aProgress](std::initializer_list<int> aSteps) {
        if (aProgress.Step)
            for (int k : aSteps)
                aProgress.Step(k);
    };
    const auto done = [&aProgress] {
        if (aProgress.SectionDone)
            aProgress.SectionDone();
    };
    const auto write = [&aRun, &done](const SaftSectionWriter& aWriter, SaftXml& aXml, bool aOn) {
        if (aOn && aWriter) {
            aWriter(aRun, aXml);
            done();
        }
    };
    const bool gl = on({dtGL});
    aRun.Hooks = aHooks;

    writeCheckedTaxFile(aPath, SaftSchema, [&](QIODevice& aOut) {
        QXmlStreamWriter w(&aOut);
        w.writeStartDocument();
        w.writeStartElement(QStringLiteral("AuditFile"));
        w.writeDefaultNamespace(SaftNamespace());
        w.writeNamespace(vx::kXsiNamespace, QStringLiteral("xsi"));
        SaftXml head(w);
        steps({2});
        WriteSaftHeader(aRun, aChoice, head);
        steps({3, 4});
        done();
        CheckSaftAccountablePersons(aRun, aHooks);
        FindSaftTradeAccounts(aRun);
        if (aSections.Balances)
            aSections.Balances(aRun);
        done();

        // The part lies beside the target, so that joining it on never crosses a disk.
        QTemporaryFile part(QFileInfo(aPath).absoluteDir().filePath(QStringLiteral("SAF-T_XXXXXX.part")));
        if (!part.open())
            throw partFailed(aPath, part.errorString());
        GatheredWrites gathered(part);
        QXmlStreamWriter pw(&gathered);
        SaftXml body(pw);
        steps({5});
        write(aSections.Customers, body, on({dtGL, dtSI, dtPI, dtPA, dtMG}));
        steps({6});
        write(aSections.Suppliers, body, true);
        steps({7});
        write(aSections.TaxTable, body, on({dtGL, dtSI, dtPI, dtMG}));
        const bool goods = on({dtSI, dtPI, dtMG});
        steps({8});
        write(aSections.UOMTable, body, goods);
        steps({9, 10, 11});
        write(aSections.Products, body, goods);
        steps({12});
        write(aSections.PhysicalStock, body, goods);
        steps({13});
        write(aSections.Assets, body, on({dtAS}));
        const qint64 mastersEnd = gathered.given();
        steps({14, 15});
        write(aSections.GeneralLedgerEntries, body, gl);
        body.open(QStringLiteral("SourceDocuments"));
        steps({16, 17});
        write(aSections.SalesInvoices, body, on({dtSI}));
        steps({18});
        write(aSections.PurchaseInvoices, body, on({dtPI}));
        steps({19});
        write(aSections.Payments, body, on({dtPA}));
        steps({20});
        write(aSections.MovementOfGoods, body, on({dtMG}));
        steps({21});
        write(aSections.AssetTransactions, body, on({dtAS}));
        body.close();
        if (pw.hasError() || !gathered.pass() || !part.flush())
            throw partFailed(aPath, part.errorString());

        head.open(QStringLiteral("MasterFiles"));
        write(aSections.GeneralLedgerAccounts, head, gl);
        if (mastersEnd > 0) {
            head.flush();
            copyPart(part, 0, mastersEnd, aOut, aPath);
        }
        head.close();
        copyPart(part, mastersEnd, part.size(), aOut, aPath);
        w.writeEndElement();
        w.writeEndDocument();
        if (w.hasError())
            throw partFailed(aPath, aOut.errorString());
    });
}

}  // namespace vx::saft
