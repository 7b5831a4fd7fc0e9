/*
 * Turns a constant table of unit codes and descriptions into the display rows, once, and hands out
 * that one list to every caller.
 */
#include "stock/CustomsUnits.h"

#include <iterator>

namespace vx {

namespace {

struct Unit {
    const char* Code;
    const char16_t* Descr;  // empty where the description is not known
};

// Rows become list entries in this order, so moving or adding one shifts the index of those after
// it. A code does not identify a row: DTN stands here several times. Where a code repeats, its
// described row comes first, so a search from the top by code meets that one.
constexpr Unit kUnits[] = {
    {"ASV", u"Alkoholio tūrio procentai"},
    {"ASV", u""},
    {"CCT", u"Keliamoji galia tonomis"},
    {"CEN", u"Šimtas vienetų"},
    {"CTM", u"Karatai (1 metrinis karatas = 2 x 10⁻⁴ kg)"},
    {"DHS", u""},
    {"DTN", u"Centneris, metrinis (100 kg) gyvojo svorio"},
    {"DTN", u""},
    {"DTN", u""},
    {"DTN", u""},
    {"DTN", u""},
    {"DTN", u""},
    {"DTN", u""},
    {"DTN", u""},
    {"EUR", u""},
    {"GFI", u"Skiliųjų izotopų gramai"},
    {"GRM", u"Gramas"},
    {"GRT", u"Bendroji talpa"},
    {"HLT", u"Hektolitras"},
    {"HMT", u""},
    {"KCC", u"Cholino chlorido kilogramai"},
    {"KCL", u""},
    {"KGM", u"Kilogramas"},
    {"KGM", u""},
    {"KGM", u""},
    {"KGM", u""},
    {"KGM", u""},
    {"KLT", u"1000 litrų"},
    {"KMA", u"Metilaminų kilogramai"},
    {"KNI", u"Azoto kilogramai"},
    {"KNS", u""},
    {"KPH", u"Kalio hidroksido kilogramai"},
    {"KPO", u"Kalio oksido kilogramai"},
    {"KPP", u"Fosforo pentoksido kilogramai"},
    {"KSD", u"Kilogramai 90 % sausosios medžiagos"},
    {"KSH", u"Natrio hidroksido kilogramai"},
    {"KUR", u"Urano kilogramai"},
    {"LPA", u"Gryno (100 %) alkoholio litrai"},
    {"LTR", u"Litras"},
    {"LTR", u""},
    {"MIL", u"Tūkstantis vienetų"},
    {"MPR", u""},
    {"MTK", u"Kvadratinis metras"},
    {"MTQ", u"Kubinis metras"},
    {"MTQ", u""},
    {"MTR", u"Metras"},
    {"MWH", u"1000 kilovatvalandžių"},
    {"NAR", u"Vienetų skaičius"},
    {"NAR", u""},
    {"NCL", u"Elementų skaičius"},
    {"NPR", u"Porų skaičius"},
    {"TJO", u"Teradžaulis"},
    {"TNE", u"Tona"},
    {"TNE", u""},
    {"TNE", u""},
    {"TNE", u""},
};

}  // namespace

// The list is built on the first call and lives until the program ends, so the returned reference
// may be kept.
const QStringList& CustomsUnitList()
{
    static const QStringList list = [] {
        QStringList rows;
        rows.reserve(int(std::size(kUnits)));
        for (const Unit& u : kUnits) {
            // Without a length, fromUtf16 reads up to the terminating zero, so u"" gives an empty
            // text and not a null pointer to guard against.
            const QString descr = QString::fromUtf16(u.Descr);
            // The blank is added only before a description: KGM with Kilogramas becomes "KGM
            // Kilogramas", while a bare KGM row stays "KGM" with nothing trailing.
            rows << (descr.isEmpty() ? QString::fromLatin1(u.Code) : QString::fromLatin1(u.Code) + u' ' + descr);
        }
        return rows;
    }();
    return list;
}

}  // namespace vx
