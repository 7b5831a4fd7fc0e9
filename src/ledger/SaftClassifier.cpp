/*
 * Turns one string of codes into a fixed table of SAF-T accounts and answers the questions of a
 * combo box about it. The codes are parsed first, then names are added from a text file or
 * resource, and built-in names fill what is still empty. The finished table is built on first use
 * and kept for the life of the program. Entry numbers are 1-based and follow list order, which is
 * not numeric order, so the group ranges depend on the position of each code. The combo functions
 * build a group's items, check typed text against them and step over headings.
 */
#include "ledger/SaftClassifier.h"

#include "data/MyErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <array>

// The names are a resource of this static library; the linker keeps them only when asked.
static void initSaftNameResources() { Q_INIT_RESOURCE(SaftNames); }

// Ranges by group; the first seven follow the group radio of the chart of accounts.
const saft_group_range_type SaftGroupRanges[SaftGroupRangeCount] = {
    {'T', 1, 300, "IT"},   {'N', 301, 334, "NK"}, {'l', 335, 406, "I"},  {'P', 407, 433, "P"},
    {'d', 434, 499, "S"},  {'b', 500, 500, "KT"}, {'K', 500, 500, "KT"}, {'r', 177, 300, "TT"},
    {'i', 500, 500, "KT"},
};

namespace {

// The classifier's codes in list order; '+' marks a heading.
constexpr const char* kCodes =
    "1+ 11+ 111+ 1110 1118 1119 112+ 1120 1128 1129 113+ 1130 1138 1139 114+ 1140 1148 1149 115+ "
    "1150 1158 1159 116 12+ 120+ 1200 1201 1209 121+ 1210 1211 1212 1217 1218 1219 122+ 1220 1221 "
    "1222 1227 1228 1229 123+ 1230 1231 1232 1237 1238 1239 124+ 1240 1241 1242 1247 1248 1249 125+ "
    "1250+ 12500 12503 12509 1251+ 12510 12513 12517 12519 126+ 1260 1261+ 12610 12611 12619 127+ "
    "1270 1271 1272 1277 1278 1279 128+ 1280 1281 1282 1287 1288 1289 129 16+ 160+ 1600+ 16000 16009 "
    "1601+ 16010 16019 161+ 1610+ 16110 16109 1611+ 16110 16119 162+ 1620+ 16200 16209 1621+ 16210 "
    "16219 163+ 1630 1639 164+ 1640 1649 165+ 1650 1659 166+ 1660+ 16600 16601 16609 1661+ 16610+ "
    "166100 166101 166109 16611+ 166110 166111 166119 1664+ 16640 16641 16649 1665 167+ 1670+ 16700 "
    "16709 1671+ 16710 16719 1672 1674+ 16740 16749 168+ 1680 1681 1682+ 16820 16821 16829 17+ 171 "
    "172+ 1720+ 17200 17201 17209 1725+ 17250+ 172500 172501 172509 17251+ 172510 172511 172519 173+ "
    "1730 1731 1739 13 2+ 20+ 201+ 2010 2011 2012 2019 202+ 2020+ 20200 20209 2021+ 20210 20219 203+ "
    "2030 2035 2036 2039 204+ 2040 2045 2046 2049 205+ 2050+ 20500+ 205000 205001 205009 20501+ "
    "205010 205011 205019 2051+ 20510 20511 20519 206+ 2060 2069 207+ 2070 2079 208+ 2080 2084 2089 "
    "209 24+ 241+ 2410 2419 242+ 2420+ 24200 24209 2421+ 24210 24219 243+ 2430 2439 244+ 2440+ 24400 "
    "24409 2441 2442 2443 2444 2445+ 24450 24459 2446+ 24460 24469 2447+ 24471 24472 2449 26+ 261+ "
    "2610+ 26100 26101 26103 2611+ 26110 26111 26112 262+ 2620+ 26200 26201 26209 2621+ 26210+ "
    "262100 262101 262109 26211+ 262110 262111 262119 2622+ 26220 26221 26229 2623 2624+ 26240 26241 "
    "26249 27+ 271 272 273 274 279 29+ 291 292 21 3+ 30+ 301+ 3011 3012 3013 3014 302 303 305 306 "
    "307 308 309 304 31 32+ 321 322 33+ 331 332 333 34+ 341+ 3411 3412 342+ 3421 3422 3423 3424 390 "
    "35 4+ 40+ 401 402 403 41+ 411 412 413 42+ 421+ 4210 4211 4213 4214 422+ 4220 4221 423+ 4230 "
    "4231 424 425 426+ 4260 4261 427 428 44+ 440+ 4400 4401 4402 4403 4404 441+ 4410 4411 4413 442+ "
    "4420 4421 443+ 4430 4431 444 445+ 4450 4451 446 447+ 4470 4471 448+ 4480 4481 4482 4483 4484 "
    "4485 4486 449+ 4490 4491 4492 4493 4494 4495 49+ 491 492 43 5+ 50+ 500+ 5000 5001 509 51 54+ "
    "5400 5401 55+ 5500 5501 56+ 5600 5601 5604 5609 58+ 5802 5803 5804 5805 5808 5809 5810 52 6+ "
    "60+ 600+ 6000 6001 6002 6003 6004 6005 609 61 62+ 6200 6201 6202 6203 6204 6208 6209 63+ 6300 "
    "6301 6302 6303 6304 6305 6306 6307 6308+ 63080 63081 63082 63083 6309+ 63090 63091 63092 63093 "
    "63094 6310 6311 6312 6313 64+ 6400 6401 67+ 6701 6702 68+ 6800+ 68001 68002 6801 6802 6803 6804 "
    "6805 6806 6808 6809 6810 69+ 6900 6901 65 7 ";

// Names the program carries itself: every "Kita" entry and the main headings.
struct KnownName {
    // Bare code without the '+' mark, because it is compared after the mark has been cut off: "1"
    // here matches the list's "1+".
    const char* Code;
    const char16_t* Name;
};
// Fallback names: one is used only when the names file left that entry empty, so a name from the
// file wins.
constexpr KnownName kKnownNames[] = {
    {"1", u"ILGALAIKIS TURTAS"},
    {"11", u"NEMATERIALUS TURTAS"},
    {"1110", u"Plėtros darbų atlikimo savikaina"},
    {"2", u"TRUMPALAIKIS TURTAS"},
    {"3", u"NUOSAVAS KAPITALAS"},
    {"390", u"Bendra sąskaitų suvestinė"},
    {"4", u"ĮSIPAREIGOJIMAI"},
    {"5", u"PAJAMOS"},
    {"5000", u"Parduotų prekių pajamos"},
    {"6", u"SĄNAUDOS"},
    {"6900", u"Ataskaitinių metų pelno ir panašūs mokesčiai"},
    {"129", u"Kita"}, {"13", u"Kita"}, {"209", u"Kita"}, {"21", u"Kita"}, {"304", u"Kita"},
    {"35", u"Kita"},  {"403", u"Kita"}, {"43", u"Kita"}, {"52", u"Kita"}, {"65", u"Kita"},
    {"7", u"Kita"},
};

using SaftTable = std::array<saft_account_type, SaftAccountCount>;

// The entries without names, parsed once.
const SaftTable& codeTable()
{
    // Kept apart from the named table because loadSaftNames reads the codes while that table is
    // still being built; calling table() there would re-enter its own initialisation.
    static const SaftTable t = [] {
        SaftTable codes;
        // The string ends with a space, so without SkipEmptyParts an empty word would follow "7"
        // and the count would be one too high.
        const QStringList words = QString::fromLatin1(kCodes).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        Q_ASSERT(words.size() == SaftAccountCount);
        for (int i = 0; i < SaftAccountCount && i < words.size(); ++i) {
            QString w = words[i];
            const bool heading = w.endsWith(QLatin1Char('+'));
            // "11+" becomes code "11" of kind 'm', while "1110" stays as it is with kind 'D'.
            if (heading)
                w.chop(1);
            codes[size_t(i)] = {w, QString(), heading ? 'm' : 'D'};
        }
        return codes;
    }();
    return t;
}

// Works on a copy of the code table. An exception from loading the names passes through to whoever
// first asked for an entry.
SaftTable buildTable()
{
    SaftTable t = codeTable();
    QStringList names;
    const QString file = vx::SaftNamesFile();
    // An empty path means that no file is read; the table then has the built-in names only.
    if (!file.isEmpty())
        vx::loadSaftNames(file, names);
    for (int i = 0; i < SaftAccountCount && i < names.size(); ++i)
        t[size_t(i)].Name = names[i];
    for (auto& entry : t)
        if (entry.Name.isEmpty())
            for (const KnownName& k : kKnownNames)
                if (entry.Code == QLatin1String(k.Code))
                    entry.Name = QString::fromUtf16(k.Name);
    return t;
}

const SaftTable& table()
{
    // If buildTable throws, the static stays uninitialised and the next call tries the whole build
    // again.
    static const SaftTable t = buildTable();
    return t;
}

}  // namespace

// Takes the 1-based entry number, so 1 gives the first code of the list. The range is checked by
// an assertion only, which release builds drop; callers must pass a valid number. The reference
// stays valid because the table is static.
const saft_account_type& SaftAccountList(int n)
{
    Q_ASSERT(n >= 1 && n <= SaftAccountCount);
    return table()[size_t(n - 1)];
}

namespace vx {

// Row 0 is a blank item, so row i of a group holds entry First + i - 1. A heading account, or an
// index outside 0 to 6, gets the blank row alone. Headings are listed too, but not selectable.
std::vector<TSaftComboItem> saftGroupItems(int aGroupIndex, bool aDetail)
{
    std::vector<TSaftComboItem> items{TSaftComboItem{}};
    if (!aDetail || aGroupIndex < 0 || aGroupIndex > 6)
        return items;
    const saft_group_range_type& r = SaftGroupRanges[aGroupIndex];
    for (int n = r.First; n <= r.Last; ++n) {
        const saft_account_type& e = SaftAccountList(n);
        items.push_back({e.Code, e.Kind == 'D', n});
    }
    return items;
}

QString saftGroupHint(int aGroupIndex, bool aDetail, const QString& aGroupCaption)
{
    if (!aDetail)
        return QStringLiteral("Suvestinei sąskaitai SAF-T sąskaita nepriskiriama.");
    if (aGroupIndex < 0 || aGroupIndex > 6)
        return QStringLiteral("Pasirinkite sąskaitos grupę: sąrašas rodo tos grupės SAF-T sąskaitas.");
    const saft_group_range_type& r = SaftGroupRanges[aGroupIndex];
    // The class is the first digit of a code. A range starting in class 1 and ending in class 2
    // reads "klasės 1–2"; one within a single class names it once.
    const QString first = SaftAccountList(r.First).Code.left(1), last = SaftAccountList(r.Last).Code.left(1);
    return QStringLiteral("Tik grupės „%1“ SAF-T sąskaitos (%2).")
        .arg(aGroupCaption, first == last ? QStringLiteral("klasė ") + first
                                          : QStringLiteral("klasės ") + first + QStringLiteral("–") + last);
}

QString saftItemListText(const TSaftComboItem& aItem)
{
    // Entry 0 belongs to no table row, and looking it up would index before the start of the
    // table.
    if (aItem.Entry == 0)
        return aItem.Text;
    // The longest codes have six characters, so padding to ten lines up the names in one column.
    return aItem.Text.leftJustified(10, QLatin1Char(' ')) + SaftAccountList(aItem.Entry).Name;
}

// Empty text is accepted as no choice. Other text must equal a code among the given items, so a
// valid code of another group is refused as well.
void checkSaftChoice(const std::vector<TSaftComboItem>& aItems, const QString& aText)
{
    if (aText.isEmpty())
        return;
    const QString what = QStringLiteral("SAF-T->\"%1\"").arg(aText);
    // Starts at 1 to pass over the blank row.
    for (size_t i = 1; i < aItems.size(); ++i)
        if (aItems[i].Text == aText) {
            if (aItems[i].Selectable)
                return;
            // The code exists but is a heading; the message differs from that for an unknown code.
            throw EVexadorException(1093, what, QStringLiteral("Detalinė"));
        }
    throw EVexadorException(1093, what, QStringLiteral("ne viena iš i.MAS Sąskaitų klasifikatoriaus"));
}

namespace {

// Returns aCurrent when there is nothing to jump over: the neighbour is off the list or is itself
// selectable. Otherwise it returns the first selectable row beyond the headings, or -1 if there is
// none. With rows blank, "1", "11", "111", "1110", a step down from row 0 gives 4.
int saftStep(const std::vector<TSaftComboItem>& aItems, int aCurrent, int aDirection)
{
    const int n = int(aItems.size());
    const int next = aCurrent + aDirection;
    if (next < 0 || next >= n || aItems[size_t(next)].Selectable)
        return aCurrent;
    for (int i = next; i >= 0 && i < n; i += aDirection)
        if (aItems[size_t(i)].Selectable)
            return i;
    return -1;
}

}  // namespace

int saftStepUp(const std::vector<TSaftComboItem>& aItems, int aCurrent) { return saftStep(aItems, aCurrent, -1); }
int saftStepDown(const std::vector<TSaftComboItem>& aItems, int aCurrent) { return saftStep(aItems, aCurrent, +1); }

QString SaftNamesFile()
{
    const QString configured = qEnvironmentVariable("VEXADOR_SAFT_NAMES");
    // A configured path that does not exist yields an empty string, not the embedded resource.
    if (!configured.isEmpty())
        return QFileInfo::exists(configured) ? configured : QString();
    // Must run before the resource path is opened, or the linker may have left the data out.
    initSaftNameResources();
    return QStringLiteral(":/data/saft_accounts.tsv");
}

// Fills aNames by table index, with empty strings for entries the file does not name. The list is
// assigned at the very end, so after an exception the caller's list is unchanged.
void loadSaftNames(const QString& aPath, QStringList& aNames)
{
    QFile f(aPath);
    if (!f.open(QIODevice::ReadOnly))
        throw vx::Error(QStringLiteral("Nepavyko atidaryti SAF-T sąskaitų pavadinimų failo %1: %2")
                            .arg(QDir::toNativeSeparators(aPath), f.errorString()));
    const auto bad = [&](int line, const QString& why) {
        return vx::Error(QStringLiteral("SAF-T sąskaitų pavadinimų failas %1, eilutė %2: %3")
                             .arg(QDir::toNativeSeparators(aPath))
                             .arg(line)
                             .arg(why));
    };
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    QStringList names(SaftAccountCount);
    int entry = 0;  // entries before this one are taken
    int lineNo = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++lineNo;
        if (lineNo == 1) {
            if (line != QStringLiteral("code\tname"))
                throw bad(lineNo, QStringLiteral("antraštė turi būti \"code<TAB>name\""));
            continue;
        }
        if (line.isEmpty())
            continue;
        // The name may be empty, which leaves the entry to the built-in names; an empty code or
        // another number of fields is an error.
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() != 2 || fields[0].isEmpty())
            throw bad(lineNo, QStringLiteral("eilutėje turi būti kodas ir pavadinimas"));
        // The search only goes forward from the last match. After "1110" at index 3 it starts at
        // 4, so a later line for "11" at index 1 is no longer found.
        int n = entry;
        while (n < SaftAccountCount && codeTable()[size_t(n)].Code != fields[0])
            ++n;
        // An unknown or out-of-order code is skipped without an error, and entry keeps its value
        // so that the following lines can still match.
        if (n == SaftAccountCount)
            continue;
        names[n] = fields[1];
        entry = n + 1;
    }
    aNames = names;
}

}  // namespace vx
