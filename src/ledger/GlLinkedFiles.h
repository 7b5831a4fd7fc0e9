#pragma once
// The document files whose records link a GL transaction: their TransNo holds the header
// number of the transaction, and each file has a key that leads with that field. The order
// is the one the account activity report searches them in; the journal-entry rules keep
// their own order over the same keys.
#include "data/Vexa_Dat.h"

#include <array>

namespace vx {

struct GlLinkFile {
    db_type Db;
    TKeyNumber Key;  // key whose first segment is the link field
};

inline constexpr std::array<GlLinkFile, 11> kGlLinkFiles{{
    {dbWAYB, keys::WAYB::TransNo},
    {dbDCLN, keys::DCLN::TransNo},
    {dbINVC, keys::INVC::TransNo},
    {dbPCHD, keys::PCHD::TransNo},
    {dbMPTH, keys::MPTH::TransNo},
    {dbPDLN, keys::PDLN::TransNo},
    {dbFAHD, keys::FAHD::TransNo},
    {dbFALN, keys::FALN::TransNo},
    {dbOALN, keys::OALN::TransNo},
    {dbAVHD, keys::AVHD::TransNo},
    {dbWPHD, keys::WPHD::TransNo},
}};

// The link key of a file of the table; a file outside it does not compile.
consteval TKeyNumber glLinkKey(db_type aDb)
{
    for (const GlLinkFile& f : kGlLinkFiles)
        if (f.Db == aDb)
            return f.Key;
    throw "not a linked document file";
}

}  // namespace vx
