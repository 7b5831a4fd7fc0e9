#pragma once
// The plain-text ledger tool (Debian's ledger) beside which the ledger's long runs are timed:
// a company's entries written as its journal, and its flat balance over that journal by the
// clock. Also the median the benchmarks that alternate with it compare by.
#include "data/GL_Dat.h"
#include "data/ReadSnapshot.h"
#include "data/Vexa_DB.h"

#include <QProcess>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vxbench {

// "2024-03-07"
inline std::string isoDay(int32_t aDate)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", aDate / 10000, aDate / 100 % 100, aDate % 100);
    return text;
}

// Money units as the tool reads them: "-1250.5000".
inline std::string journalAmount(int64_t aMoney)
{
    const int64_t magnitude = aMoney < 0 ? -aMoney : aMoney;
    char text[32];
    std::snprintf(text, sizeof text, "%s%lld.%04lld", aMoney < 0 ? "-" : "", (long long)(magnitude / 10000),
                  (long long)(magnitude % 10000));
    return text;
}

// Every entry of the open company into aFile, a line's amount debit minus credit (the tool
// orders them by date); answers the entries written.
inline size_t writeLedgerJournal(const std::string& aFile)
{
    TVexaBtrieve glth(dbGLTH), gltd(dbGLTD);
    glth.Open();
    gltd.Open();
    vx::ReadSnapshot snapshot;
    std::map<int32_t, gl_trans_header_record_type> headers;
    glth.SetKeyNumber(keys::GLTH::HeaderNo);
    for (bool found = glth.FirstRecord(); found; found = glth.NextRecord()) {
        const auto& h = *static_cast<const gl_trans_header_record_type*>(glth.Data());
        headers[h.HeaderNo] = h;
    }
    std::ofstream out(aFile);
    int32_t current = 0;
    gltd.SetKeyNumber(keys::GLTD::HeaderNo);
    for (bool found = gltd.FirstRecord(); found; found = gltd.NextRecord()) {
        const auto& d = *static_cast<const trans_detail_record_type*>(gltd.Data());
        if (d.HeaderNo != current) {
            const gl_trans_header_record_type& h = headers.at(d.HeaderNo);
            out << '\n' << isoDay(h.TransDate) << ' ' << h.Journal.raw().trimmed().toStdString() << ' ' << h.TransNo
                << '\n';
            current = d.HeaderNo;
        }
        out << "    " << d.Account.raw().trimmed().toStdString() << "    "
            << journalAmount(d.Bal.Debit - d.Bal.Credit) << '\n';
    }
    out.close();
    if (!out)
        throw std::runtime_error("cannot write the journal " + aFile);
    return headers.size();
}

// The tool's flat balance over aJournal, by the clock, its output thrown away.
inline double plainLedgerSeconds(const std::string& aJournal)
{
    QProcess tool;
    tool.setStandardOutputFile(QProcess::nullDevice());
    const auto start = std::chrono::steady_clock::now();
    tool.start(QStringLiteral("ledger"),
               {QStringLiteral("-f"), QString::fromStdString(aJournal), QStringLiteral("bal"), QStringLiteral("--flat")});
    if (!tool.waitForFinished(-1) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        throw std::runtime_error("ledger failed: " + tool.errorString().toStdString() + " " +
                                 tool.readAllStandardError().toStdString());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double median(std::vector<double> aValues)
{
    std::sort(aValues.begin(), aValues.end());
    const size_t n = aValues.size();
    return n == 0 ? 0.0 : n % 2 ? aValues[n / 2] : (aValues[n / 2 - 1] + aValues[n / 2]) / 2;
}

// The median of one figure of several runs.
template <class Run>
double median(const std::vector<Run>& aRuns, double Run::*aField)
{
    std::vector<double> v;
    for (const Run& r : aRuns)
        v.push_back(r.*aField);
    return median(std::move(v));
}

}  // namespace vxbench
