/*
 * Picks a town and a postal code out of a free-text address by plain substring search. Both
 * searches run on a capitalised copy of the address, so its letter case does not matter. The town
 * search walks a fixed table, shared through a list built at the first call, and gives back the
 * table's spelling.
 */
#include "ledger/TownList.h"

#include "data/KBL.h"

#include <iterator>

namespace vx {

namespace {

constexpr const char16_t* kTowns[] = {
    u"Anyksčiai",
    u"Ariogala",
    u"Baltoji Vokė",
    u"Birštonas",
    u"Biržai",
    u"Daugai",
    u"Druskininkai",
    u"Dūkštas",
    u"Dusetos",
    u"Eišiškės",
    u"Elektrėnai",
    u"Ežerėlis",
    u"Gargždai",
    u"Garliava",
    u"Gelgaudiškis",
    u"Grigiškės",
    u"Ignalina",
    u"Jieznas",
    u"Jonava",
    u"Joniškėlis",
    u"Joniškis",
    u"Jurbarkas",
    u"Kaišiadorys",
    u"Kalvarija",
    u"Kaunas",
    u"Kavarskas",
    u"Kazlų Rūda",
    u"Kėdainiai",
    u"Kelmė",
    u"Kybartai",
    u"Klaipėda",
    u"Kretinga",
    u"Kudirkos Naumiestis",
    u"Kupiškis",
    u"Kuršėnai",
    u"Lazdijai",
    u"Lentvaris",
    u"Linkuva",
    u"Marijampolė",
    u"Mažeikiai",
    u"Molėtai",
    u"Naujoji Akmenė",
    u"Nemenčinė",
    u"Neringa",
    u"Obeliai",
    u"Pabradė",
    u"Pagėgiai",
    u"Pakruojis",
    u"Palanga",
    u"Pandėlys",
    u"Panemunė",
    u"Panevėžys",
    u"Pasvalys",
    u"Plungė",
    u"Priekulė",
    u"Prienai",
    u"Radviliškis",
    u"Ramygala",
    u"Raseiniai",
    u"Rietavas",
    u"Rokiškis",
    u"Rūdiškės",
    u"Salantai",
    u"Seda",
    u"Simnas",
    u"Skaudvilė",
    u"Skuodas",
    u"Smalininkai",
    u"Subačius",
    u"Šakiai",
    u"Šalčininkai",
    u"Šeduva",
    u"Šiauliai",
    u"Šilalė",
    u"Šilutė",
    u"Širvintos",
    u"Švenčionėliai",
    u"Švenčionys",
    u"Tauragė",
    u"Telšiai",
    u"Tytuvėnai",
    u"Trakai",
    u"Troškūnai",
    u"Ukmergė",
    u"Utena",
    u"Užventis",
    u"Vabalninkas",
    u"Varėna",
    u"Varniai",
    u"Veisiejai",
    u"Venta",
    u"Viekšniai",
    u"Vievis",
    u"Vilkaviškis",
    u"Vilkija",
    u"Vilnius",
    u"Virbalis",
    u"Visaginas",
    u"Zarasai",
    u"Žagarė",
    u"Žiežmariai",
};

}  // namespace

const QStringList& TownList()
{
    // Built once, at the first call, and kept until the program ends, so callers may hold the
    // reference.
    static const QStringList list = [] {
        QStringList names;
        names.reserve(int(std::size(kTowns)));
        for (const char16_t* t : kTowns)
            names << QString::fromUtf16(t);
        return names;
    }();
    return list;
}

QString TownInAddress(const QString& aAddress)
{
    const QString upper = LtUpperCase(aAddress);
    // Table order decides, not the place in the address: one that names Vilnius and then Kaunas
    // gives Kaunas, which stands earlier in the table.
    for (const QString& town : TownList()) {
        const QString name = LtUpperCase(town);
        const qsizetype at = upper.indexOf(name);
        if (at < 0)
            continue;
        // "Kelmės r.": a town's genitive names its district or a street, not the town.
        const qsizetype after = at + name.size();
        // "Kelmės r., Šiauliai": KELMĖ is found at 0, after is 5 and upper[5] is S, so the search
        // goes on to Šiauliai. The size test covers a name that ends the address.
        if (town.endsWith(u'ė') && after < upper.size() && upper[after] == u'S')
            continue;
        return town;
    }
    return {};
}

QString PostalCodeInAddress(const QString& aAddress)
{
    const QString upper = LtUpperCase(aAddress);
    const qsizetype at = upper.indexOf(QStringLiteral("LT-"));
    if (at < 0)
        return {};
    qsizetype end = at + 3;
    while (end < upper.size() && upper[end] >= u'0' && upper[end] <= u'9')
        ++end;
    // "Vilnius, lt-01100": at is 9, end stops at 17, and the 8 characters LT-01100 are returned.
    return upper.mid(at, end - at);
}

}  // namespace vx
