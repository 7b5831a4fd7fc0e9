/*
 * Puts the audit file together from two XML writers: head writes to the target and body to a
 * temporary part beside it. The masters go to the part first because they may add accounts to the
 * balance list, which has to be complete before the accounts are written ahead of them. The
 * remaining sections go to head or body depending on whether they can add accounts too, and byte
 * ranges of the part are then copied into place. The work runs inside writeCheckedTaxFile, and
 * failures leave it as exceptions.
 */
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

#include <algorithm>
#include <initializer_list>

namespace vx::saft {

namespace {

const QString kInvalidText = QStringLiteral("tekste yra XML neleidžiamų simbolių");

ETaxFileError partFailed(const QString& aPath, const QString& aWhy)
{
    return ETaxFileError(QStringLiteral("Nepavyko įrašyti rinkmenos %1: %2").arg(QDir::toNativeSeparators(aPath), aWhy));
}

// Bytes aFrom to aTo of the part file onto the file, in pieces.
void copyPart(QFile& aPart, qint64 aFrom, qint64 aTo, QIODevice& aOut, const QString& aPath)
{
    // Copying moves the part's position, so nothing more may be written to the part once copying
    // has begun.
    if (!aPart.seek(aFrom))
        throw partFailed(aPath, aPart.errorString());
    char buffer[1 << 16];
    // With a 64 KiB buffer 150000 bytes go as 65536, 65536 and 18928.
    for (qint64 left = aTo - aFrom; left > 0;) {
        const qint64 got = aPart.read(buffer, std::min<qint64>(left, sizeof buffer));
        // Reading nothing while bytes are still due is a failure as well, so a part that is too
        // short cannot pass as a complete copy.
        if (got <= 0)
            throw partFailed(aPath, aPart.errorString());
        if (aOut.write(buffer, got) != got)
            throw partFailed(aPath, aOut.errorString());
        left -= got;
    }
}

// The check's tail on the bar, a stop heard at each of its reports.
TaxCheckProgress checkingBar(const vx::RunHooks& aHooks)
{
    constexpr int kSteps = 100;
    // shown is -1 until the first report, so the bar is started then and not when the function is
    // made. After that it holds the steps already taken, and only the difference is added: 250 of
    // 1000 bytes gives step 25, and a repeated report adds none.
    return [&aHooks, shown = -1](qint64 aDone, qint64 aTotal) mutable {
        if (shown < 0) {
            aHooks.startProgress(kSteps, QStringLiteral("Tikrinama pagal schemą->"));
            shown = 0;
        }
        const int now = aTotal > 0 ? int(std::clamp<qint64>(aDone * kSteps / aTotal, 0, kSteps)) : 0;
        for (; shown < now; ++shown)
            aHooks.step();
        aHooks.checkStop();
    };
}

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
    // Called whether or not the section that follows is on, so the step display runs through to 21
    // even when sections are skipped.
    const auto steps = [&aProgress](std::initializer_list<int> aSteps) {
        if (aProgress.Step)
            for (int k : aSteps)
                aProgress.Step(k);
    };
    const auto done = [&aProgress] {
        if (aProgress.SectionDone)
            aProgress.SectionDone();
    };
    // A section that is off or has no writer is passed over entirely: no stop is heard for it and
    // SectionDone is not called.
    const auto write = [&aRun, &aHooks, &done](const SaftSectionWriter& aWriter, SaftXml& aXml, bool aOn) {
        if (aOn && aWriter) {
            aHooks.checkStop();
            aWriter(aRun, aXml);
            done();
        }
    };
    const bool gl = on({dtGL});
    // Set before any section runs, since the sections get the run but not aHooks itself.
    aRun.Hooks = aHooks;

    writeCheckedTaxFile(aPath, SaftSchema, [&](QIODevice& aOut) {
        SaftXml head(aOut);
        head.startDocument(QStringLiteral("AuditFile"));
        head.attribute(QStringLiteral("xmlns"), SaftNamespace());
        head.attribute(QStringLiteral("xmlns:xsi"), vx::kXsiNamespace);
        steps({2});
        WriteSaftHeader(aRun, aChoice, head);
        steps({3, 4});
        done();
        CheckSaftAccountablePersons(aRun, aHooks);
        FindSaftTradeAccounts(aRun);
        // The balance list has to be built before the masters below, which add their accounts to
        // it.
        if (aSections.Balances)
            aSections.Balances(aRun);
        done();

        // The part lies beside the target, so that joining it on never crosses a disk.
        QTemporaryFile part(QFileInfo(aPath).absoluteDir().filePath(QStringLiteral("SAF-T_XXXXXX.part")));
        if (!part.open())
            throw partFailed(aPath, part.errorString());
        SaftXml body(part);
        steps({5});
        write(aSections.Customers, body, on({dtGL, dtSI, dtPI, dtPA, dtMG}));
        steps({6});
        // Suppliers depend on no data type, unlike the other masters.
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
        // The boundary between the masters and whatever body writes later, used below as an offset
        // in the part. It is 0 when no master wrote anything, and the copy is then skipped.
        const qint64 mastersEnd = body.written();
        // The accounts and the masters, joined on from the part.
        const auto flushHead = [&] {
            if (!head.flush())
                throw partFailed(aPath, head.invalidText() ? kInvalidText : aOut.errorString());
        };
        const auto flushBody = [&] {
            // Two buffers are emptied in turn: body hands its text to the part, then the part
            // writes out its own. Copying before this could miss the end of the text.
            if (!body.flush() || !part.flush())
                throw partFailed(aPath, body.invalidText() ? kInvalidText : part.errorString());
        };
        const auto accountsAndMasters = [&] {
            head.open(QStringLiteral("MasterFiles"));
            write(aSections.GeneralLedgerAccounts, head, gl);
            if (mastersEnd > 0) {
                // The copy goes to aOut past head, so text head still holds must be out first or
                // it would land behind the masters.
                flushHead();
                copyPart(part, 0, mastersEnd, aOut, aPath);
            }
            head.close();
            flushHead();
        };
        // Takes the writer as a parameter because the same sections, in the same order, go either
        // straight to the target or to the part.
        const auto rest = [&](SaftXml& aXml) {
            steps({14, 15});
            write(aSections.GeneralLedgerEntries, aXml, gl);
            aXml.open(QStringLiteral("SourceDocuments"));
            steps({16, 17});
            write(aSections.SalesInvoices, aXml, on({dtSI}));
            steps({18});
            write(aSections.PurchaseInvoices, aXml, on({dtPI}));
            steps({19});
            write(aSections.Payments, aXml, on({dtPA}));
            steps({20});
            write(aSections.MovementOfGoods, aXml, on({dtMG}));
            steps({21});
            write(aSections.AssetTransactions, aXml, on({dtAS}));
            aXml.close();
        };
        // Only the invoices and the movements of goods add accounts after the masters: without
        // them the accounts are complete here, and the rest (the ledger's entries, the bulk of a
        // year's file) goes straight to the file, its check reading along as it is written.
        if (!on({dtSI, dtPI, dtMG})) {
            flushBody();
            accountsAndMasters();
            // The accounts are already in the file at this point, so one added later would be
            // missing from it. If 240 were listed and 241 are there after the remaining sections,
            // the run fails.
            const int32_t listed = aRun.Accounts.Count();
            rest(head);
            if (aRun.Accounts.Count() != listed)
                throw partFailed(aPath, QStringLiteral("sąskaita įtraukta į sąrašą jau po jo įrašymo"));
        } else {
            // Here the remaining sections go first, into the part behind the masters, so the
            // accounts they add are in the list when accountsAndMasters writes it.
            rest(body);
            flushBody();
            accountsAndMasters();
            // With masters of 40000 bytes in a part of 900000, bytes 0 to 40000 went inside
            // MasterFiles and 40000 to 900000 follow its end. accountsAndMasters has flushed head,
            // so they land in the right place.
            copyPart(part, mastersEnd, part.size(), aOut, aPath);
        }
        head.endDocument();
        // The closing text may still be held in head; flushing here brings out a failed write or
        // invalid text before the file is accepted.
        flushHead();
    }, {}, checkingBar(aHooks));
}

}  // namespace vx::saft
