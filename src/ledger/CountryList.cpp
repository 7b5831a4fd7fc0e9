/*
 * Turns a compiled-in table of countries into display rows, each one string holding the two-letter
 * code, the padded name and the other two codes. The rows are built once, on the first call, and
 * every later call returns the same list.
 */
#include "ledger/CountryList.h"

#include <iterator>

namespace vx {

namespace {

// One table row, made only of pointers to string literals, so the table needs no construction at
// run time and nothing in it has to be freed.
struct Country {
    const char* Code;
    // UTF-16 because the names contain letters outside Latin-1, such as "ė" and "Č"; the codes are
    // plain ASCII and can stay narrow.
    const char16_t* Name;
    const char* Alpha3;
    // Kept as text because the leading zeros belong to the code: Albania is "008", which a number
    // would turn into 8.
    const char* Numeric;
};

// The table order is the order of the finished list, as nothing sorts it later. It follows the
// Lithuanian alphabet: Č, Š and Ž come after all of C, S and Z, and Y ranks with I, so
// "Nyderlandai" stands before "Norfolko Sala". Sorting by character value would break this, so put
// a new row in by hand, above the closing "XX" row. Changing a Code or dropping a row leaves
// records that already store that code without a matching row.
constexpr Country kCountries[] = {
    {"AF", u"Afganistanas", "AFG", "004"},
    {"IE", u"Airija", "IRL", "372"},
    {"AL", u"Albanija", "ALB", "008"},
    {"DZ", u"Alžyras", "DZA", "012"},
    {"AS", u"Amerikos Samoa", "ASM", "016"},
    {"AD", u"Andora", "AND", "020"},
    {"AI", u"Angilija", "AIA", "660"},
    {"AO", u"Angola", "AGO", "024"},
    {"AQ", u"Antarktida", "ATA", "010"},
    {"AG", u"Antigva ir Barbuda", "ATG", "028"},
    {"AR", u"Argentina", "ARG", "032"},
    {"AM", u"Armėnija", "ARM", "051"},
    {"AW", u"Aruba", "ABW", "533"},
    {"AU", u"Australija", "AUS", "036"},
    {"AT", u"Austrija", "AUT", "040"},
    {"AZ", u"Azerbaidžanas", "AZE", "031"},
    {"BS", u"Bahamos", "BHS", "044"},
    {"BH", u"Bahreinas", "BHR", "048"},
    {"BY", u"Baltarusija", "BLR", "112"},
    {"BD", u"Bangladešas", "BGD", "050"},
    {"BB", u"Barbadosas", "BRB", "052"},
    {"BE", u"Belgija", "BEL", "056"},
    {"BZ", u"Belizas", "BLZ", "084"},
    {"BJ", u"Beninas", "BEN", "204"},
    {"BM", u"Bermuda", "BMU", "060"},
    {"GW", u"Bisau Gvinėja", "GNB", "624"},
    {"BO", u"Bolivija", "BOL", "068"},
    {"BA", u"Bosnija ir Hercegovina", "BIH", "070"},
    {"BR", u"Brazilija", "BRA", "076"},
    {"BN", u"Brunėjus", "BRN", "096"},
    {"BG", u"Bulgarija", "BGR", "100"},
    {"BF", u"Burkina Fasas", "BFA", "854"},
    {"MK", u"Buvusioji Jugoslavijos Respublika Makedonija", "MKD", "807"},
    {"CF", u"Centrinės Afrikos Respublika", "CAF", "140"},
    {"TD", u"Čadas", "TCD", "148"},
    {"CZ", u"Čekija", "CZE", "203"},
    {"CL", u"Čilė", "CHL", "152"},
    {"DK", u"Danija", "DNK", "208"},
    {"VG", u"Didžiosios Britanijos Mergelių Salos", "VGB", "092"},
    {"EG", u"Egiptas", "EGY", "818"},
    {"EE", u"Estija", "EST", "233"},
    {"GI", u"Gibraltaras", "GIB", "292"},
    {"GR", u"Graikija", "GRC", "300"},
    {"GD", u"Grenada", "GRD", "308"},
    {"GL", u"Grenlandija", "GRL", "304"},
    {"GE", u"Gruzija", "GEO", "268"},
    {"HK", u"Honkongas", "HKG", "344"},
    {"IN", u"Indija", "IND", "356"},
    {"IQ", u"Irakas", "IRQ", "368"},
    {"IR", u"Iranas", "IRN", "364"},
    {"IS", u"Islandija", "ISL", "352"},
    {"ES", u"Ispanija", "ESP", "724"},
    {"IT", u"Italija", "ITA", "380"},
    {"IL", u"Izraelis", "ISR", "376"},
    {"JM", u"Jamaika", "JAM", "388"},
    {"JP", u"Japonija", "JPN", "392"},
    {"YE", u"Jemenas", "YEM", "887"},
    {"JO", u"Jordanija", "JOR", "400"},
    {"GB", u"Jungtinė Karalystė", "GBR", "826"},
    {"US", u"Jungtinės Amerikos Valstijos", "USA", "840"},
    {"AE", u"Jungtiniai Arabų Emyratai", "ARE", "784"},
    {"UM", u"Jungtinių Valstijų mažosios aplinkinės salos", "UMI", "581"},
    {"KY", u"Kaimanų Salos", "CYM", "136"},
    {"CA", u"Kanada", "CAN", "124"},
    {"QA", u"Kataras", "QAT", "634"},
    {"KZ", u"Kazachstanas", "KAZ", "398"},
    {"KE", u"Kenija", "KEN", "404"},
    {"CN", u"Kinija", "CHN", "156"},
    {"CY", u"Kipras", "CYP", "196"},
    {"KG", u"Kirgizija", "KGZ", "417"},
    {"KP", u"Korėjos Liaudies Demokratinė Respublika", "PRK", "408"},
    {"KR", u"Korėjos Respublika", "KOR", "410"},
    {"CR", u"Kosta Rika", "CRI", "188"},
    {"HR", u"Kroatija", "HRV", "191"},
    {"CU", u"Kuba", "CUB", "192"},
    {"CK", u"Kuko Salos", "COK", "184"},
    {"KW", u"Kuveitas", "KWT", "414"},
    {"LA", u"Laosas", "LAO", "418"},
    {"LV", u"Latvija", "LVA", "428"},
    {"PL", u"Lenkija", "POL", "616"},
    {"LI", u"Lichtenšteinas", "LIE", "438"},
    {"LT", u"Lietuvos Respublika", "LTU", "440"},
    {"LU", u"Liuksemburgas", "LUX", "442"},
    {"MO", u"Macao", "MAC", "446"},
    {"MG", u"Madagaskaras", "MDG", "450"},
    {"YT", u"Majotas", "MYT", "175"},
    {"MY", u"Malaizija", "MYS", "458"},
    {"MT", u"Malta", "MLT", "470"},
    {"MX", u"Meksika", "MEX", "484"},
    {"MD", u"Moldova", "MDA", "498"},
    {"MN", u"Mongolija", "MNG", "496"},
    {"NC", u"Naujoji Kaledonija", "NCL", "540"},
    {"NZ", u"Naujoji Zelandija", "NZL", "554"},
    {"NL", u"Nyderlandai", "NLD", "528"},
    {"NF", u"Norfolko Sala", "NFK", "574"},
    {"NO", u"Norvegija", "NOR", "578"},
    {"PS", u"Okupuota Palestinos teritorija", "PSE", "275"},
    {"AN", u"Olandijos Antilai", "ANT", "530"},
    {"OM", u"Omanas", "OMN", "512"},
    {"PK", u"Pakistanas", "PAK", "586"},
    {"PT", u"Portugalija", "PRT", "620"},
    {"FR", u"Prancūzija", "FRA", "250"},
    {"RO", u"Rumunija", "ROU", "642"},
    {"RU", u"Rusija", "RUS", "643"},
    {"SA", u"Saudo Arabija", "SAU", "682"},
    {"CS", u"Serbija ir Juodkalnija", "SCG", "891"},
    {"SK", u"Slovakija", "SVK", "703"},
    {"SI", u"Slovėnija", "SVN", "705"},
    {"SO", u"Somalis", "SOM", "706"},
    {"SD", u"Sudanas", "SDN", "736"},
    {"FI", u"Suomija", "FIN", "246"},
    {"SE", u"Švedija", "SWE", "752"},
    {"CH", u"Šveicarija", "CHE", "756"},
    {"SH", u"Šventoji Elena", "SHN", "654"},
    {"VA", u"Šventojo Sosto (Vatikano Miesto Valstybė)", "VAT", "336"},
    {"TJ", u"Tadžikistanas", "TJK", "762"},
    {"TH", u"Tailandas", "THA", "764"},
    {"TW", u"Taivanas", "TWN", "158"},
    {"TR", u"Turkija", "TUR", "792"},
    {"TM", u"Turkmėnistanas", "TKM", "795"},
    {"TC", u"Turkso ir Kaikoso Salos", "TCA", "796"},
    {"TV", u"Tuvalu", "TUV", "798"},
    {"UG", u"Uganda", "UGA", "800"},
    {"UA", u"Ukraina", "UKR", "804"},
    {"UY", u"Urugvajus", "URY", "858"},
    {"UZ", u"Uzbekistanas", "UZB", "860"},
    {"VU", u"Vanuatu", "VUT", "548"},
    {"VE", u"Venesuela", "VEN", "862"},
    {"HU", u"Vengrija", "HUN", "348"},
    {"VN", u"Vietnamas", "VNM", "704"},
    {"DE", u"Vokietija", "DEU", "276"},
    {"WF", u"Volisas ir Futuna", "WLF", "876"},
    {"ZM", u"Zambija", "ZMB", "894"},
    {"ZW", u"Zimbabvė", "ZWE", "716"},
    {"CV", u"Žaliasis Kyšulys", "CPV", "132"},
    {"XX", u"Nežinoma", "XXX", "999"},
};

}  // namespace

// The reference stays valid for the rest of the program's run, so callers may keep it. The list is
// const and shared: a caller that wants to add or filter rows must work on its own copy, which Qt
// makes cheaply by sharing the data until it is changed.
const QStringList& CountryList()
{
    // A local static is initialised once, at the first call, and the language makes that
    // initialisation thread-safe.
    static const QStringList list = [] {
        QStringList rows;
        // One allocation for the whole table; the size comes from the array itself, so added rows
        // need no change here.
        rows.reserve(int(std::size(kCountries)));
        // A usual row has 51 characters: 2 for the code, 40 for the name, 3 and 3 for the other
        // codes, and 3 single spaces. "Lietuvos Respublika" has 19 characters and gets 21 spaces,
        // which puts "LTU" at index 44 and "440" at index 48. leftJustified pads but does not cut:
        // the 44-character name of the "MK" row moves its last two codes 4 places to the right.
        // Code that takes a row apart should therefore count the two-letter code from the left and
        // the other two from the right end.
        for (const Country& c : kCountries)
            rows << QString::fromLatin1(c.Code) + u' ' + QString::fromUtf16(c.Name).leftJustified(40) + u' ' +
                        QString::fromLatin1(c.Alpha3) + u' ' + QString::fromLatin1(c.Numeric);
        return rows;
    }();
    return list;
}

}  // namespace vx
