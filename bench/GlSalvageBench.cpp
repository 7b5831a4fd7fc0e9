// The salvage of the general ledger at three sizes: so many entries of two lines each in three
// journals over two open years, made out of date order, one sales invoice and one stock line
// linked to every tenth entry, in a folder's store file; the whole salvage of
// vx::SalvageGeneralLedger renumbering by date (the check, the copy into the new tables, the
// journals, the links rewritten and the swap). Seconds by the clock, the records written, the
// links rewritten and the program's peak resident size.
//
//   bench_GlSalvageBench [entries ...]     (default: 5000 20000 50000)
#include "BenchMain.h"
#include "BenchSizes.h"
#include "CompanyGenerator.h"
#include "data/DUtils.h"
#include "data/GL_Dat.h"
#include "data/Inv_Dat.h"
#include "data/Prod_Dat.h"
#include "data/Vexa_DB.h"
#include "maintenance/SalvageGeneralLedger.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <sys/resource.h>
#include <vector>

namespace gl_salvage_bench {

namespace {

using Clock = std::chrono::steady_clock;

long peakMB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

template <class R>
void put(TVexaBtrieve& aFile, const R& aRecord)
{
    std::memcpy(aFile.Data(), &aRecord, sizeof aRecord);
    aFile.InsertRecord();
}

// The ledger, its journals agreeing with it; answers the links made.
int ledger(int aEntries)
{
    TVexaBtrieve journals(dbGLJL), headers(dbGLTH), lines(dbGLTD), invoices(dbINVC), stock(dbPDLN);
    for (TVexaBtrieve* f : {&journals, &headers, &lines, &invoices, &stock})
        f->Open();
    headers.BeginTransaction();
    const std::array<const char*, 3> codes = {"BENDR", "KASA", "BANKAS"};
    std::array<std::array<int32_t, 2>, 3> last{};
    int links = 0;
    for (int i = 0; i < aEntries; ++i) {
        const int j = i % 3;
        const int year = (i / 3) % 2;
        // Dates run backwards through each year, so that the order by date is not the order made.
        const int day = 365 - (i / 6) % 365;
        gl_trans_header_record_type h{};
        h.Journal.setRaw(codes[size_t(j)]);
        h.TransNo = ++last[size_t(j)][size_t(year)];
        h.TransDate = IncIntDate(20240101 + year * 10000, day - 1, 0, 0);
        h.Status = 'N';
        h.Mode = 'N';
        put(headers, h);
        headers.GetDirect(headers.Position());
        const int32_t no = static_cast<const gl_trans_header_record_type*>(headers.Data())->HeaderNo;
        for (int side = 0; side < 2; ++side) {
            trans_detail_record_type d{};
            d.HeaderNo = no;
            d.Account.setRaw(side ? "5000" : "2710");
            (side ? d.Bal.Credit : d.Bal.Debit) = int64_t(1000 + i % 977) * 100;
            put(lines, d);
        }
        if (i % 10 == 0) {
            invoice_header_record_type v{};
            v.InvCode.setRaw("S" + QByteArray::number(i));
            v.TransNo = no;
            put(invoices, v);
            product_line_record_type s{};
            s.TransNo = no;
            put(stock, s);
            links += 2;
        }
    }
    for (size_t j = 0; j < codes.size(); ++j) {
        gl_journal_record_type r{};
        r.Code.setRaw(codes[j]);
        r.LastTrans[0] = last[j][0];
        r.LastTrans[1] = last[j][1];
        r._type = 'B';
        std::memset(r.Printed, 'T', sizeof r.Printed);
        put(journals, r);
    }
    headers.EndTransaction();
    return links;
}

}  // namespace

int benchMain(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    try {
        const std::vector<int> sizes = vxbench::benchSizes(argc, argv, {5000, 20000, 50000});
        std::printf("%10s %10s %10s %10s %10s %8s\n", "entries", "written", "lines", "links", "seconds", "peak MB");
        for (int n : sizes) {
            QTemporaryDir dir;
            vxbench::openInstallation(dir.path());
            vxbench::openYears(2);
            const int links = ledger(n);
            vx::GlSalvageCounts counts;
            const auto a = Clock::now();
            const vx::GlSalvageEnd end = vx::SalvageGeneralLedger(CompanyFolder, {}, counts);
            const double seconds = std::chrono::duration<double>(Clock::now() - a).count();
            if (end != vx::GlSalvageEnd::Swapped || counts.Mode != vx::GlCopyMode::ByDate || counts.TransWritten != n)
                throw std::runtime_error("not salvaged whole by date");
            std::printf("%10d %10d %10d %10d %10.3f %8ld\n", n, counts.TransWritten, counts.LinesWritten, links,
                        seconds, peakMB());
            std::fflush(stdout);
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_GlSalvageBench: %s\n", e.what());
        return 1;
    }
}

}  // namespace gl_salvage_bench

VXBENCH_MAIN(gl_salvage_bench::benchMain)
