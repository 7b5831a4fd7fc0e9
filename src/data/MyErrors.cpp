/*
 * Builds the user's message for a numbered error and carries it in an exception together with the
 * number. The constructor hands its code and values to numberedErrorMessage, which fetches a
 * template from the constant table through messageTemplate and puts the values in place of the
 * placeholders. The table is the only data shared between calls and never changes, so calls need
 * no order. A value finds its place by the placeholder's letter, not by its position in the
 * sentence: aS1 goes to X, aS2 to Y and aS3 to Z.
 */
#include "data/MyErrors.h"

#include <algorithm>
#include <array>

namespace {

// One row of the message table. The text is a string literal, so the pointer stays valid for the
// whole run and nobody has to release it.
struct NumberedText {
    uint16_t code;
    const char16_t* text;
};

// Placeholders: "00000" the number, "XXXXXXXX", "YYYYYYYY", "ZZZZZZZZ" the three texts.
constexpr NumberedText kMessages[] = {
    {1, u"Neleistina funkcija 00000."},
    {2, u"Failas XXXXXXXX nerastas."},
    {3, u"Katalogas XXXXXXXX nerastas."},
    {4, u"Neužtenka resursų failo XXXXXXXX atidarymui."},
    {5, u"Failas XXXXXXXX neprieinamas."},
    {6, u"Neleistinas priėjimo tipas failui XXXXXXXX."},
    {7, u"Sugadinta atminties valdymo blokų struktūra."},
    {8, u"Neužtenka atminties."},
    {9, u"Neteisingas atminties valdymo bloko adresas."},
    {10, u"Neteisinga programos aplinka XXXXXXXX."},
    {11, u"Neteisingas formatas XXXXXXXX."},
    {12, u"Neleistinas priėjimo kodas failui XXXXXXXX."},
    {15, u"Neteisinga įrenginio specifikacija."},
    {19, u"Apsaugotas nuo rašymo."},
    {21, u"įrenginys nepasiruošęs."},
    {22, u"Unknown command."},
    {23, u"CRC klaida duomenyse."},
    {24, u"Bad request structure length."},
    {25, u"XXXXXXXX Pozicionavimo klaida."},
    {26, u"Nežinomas duomenų nešėjas."},
    {27, u"XXXXXXXX Nerastas sektorius."},
    {28, u"Printeryje nėra popieriaus."},
    {29, u"Išvedimo klaida."},
    {30, u"Įvedimo klaida."},
    {31, u"Bendra klaida."},
    {32, u"Failo XXXXXXXX bendro priėjimo klaida."},
    {33, u"Failo XXXXXXXX blokavimo klaida."},
    {34, u"Invalid disk change."},
    {39, u"Diske neužtenka vietos."},
    {51, u"Nėra ryšio su nutolusiu kompiuteriu: failas XXXXXXXX."},
    {100, u"Nepavyko nuskaityti 00000-ojo failo XXXXXXXX įrašo."},
    {101, u"Nepavyko užrašyti failo XXXXXXXX 00000-ojo įrašo."},
    {102, u"Nepriskirtas failas."},
    {103, u"Failas XXXXXXXX neatidarytas."},
    {104, u"Failas XXXXXXXX neatidarytas skaitymui."},
    {105, u"Failas XXXXXXXX neatidarytas rašymui."},
    {106, u"Neteisingas skaičius XXXXXXXX."},
    {144, u"Neteisingas įrašo ilgis."},
    {145, u"Bandymas skaityti/rašyti už failo XXXXXXXX ribų."},
    {150, u"Diskas apsaugotas nuo įrašymo,- failas XXXXXXXX."},
    {151, u"Nežinomas įrenginys XXXXXXXX."},
    {152, u"Įrenginys nepasiruošęs,- failas XXXXXXXX."},
    {153, u"Netikėta failo XXXXXXXX pabaiga, arba nežinoma komanda."},
    {154, u"Ciklinės kontrolės klaida,- failas XXXXXXXX."},
    {155, u"Neteisingas kreipinio į įrenginį struktūros ilgis."},
    {156, u"Nepavyko nustatyti įrenginio į failo XXXXXXXX 00000-ąjį įrašą."},
    {157, u"Nežinomas magnetinio nešėjo tipas."},
    {158, u"Nerastas sektorius su failu XXXXXXXX."},
    {159, u"Spausdinimo įrenginyje pasibaigė popierius."},
    {160, u"Aparatūros klaida įrašant failo XXXXXXXXX 00000-ojo įrašą."},
    {161, u"Aparatūros klaida nuskaitant failo XXXXXXXXX 00000-ojo įrašą."},
    {162, u"Aparatūros klaida #00000"},
    {240, u"Nepavyko įrašyti į failą XXXXXXXX."},
    {1002, u"Nepavyko atidaryti failo XXXXXXXX."},
    {1006, u"Ši galimybė kol kas nerealizuota."},
    {1017, u"Reikšmė XXXXXXXX už intervalo [YYYYYYYY, ZZZZZZZZ] ribų."},
    {1020, u"Nėra nei vieno XXXXXXXX įrašo."},
    {1023, u"Atleiskite, bet jūs suklydote."},
    {1024, u"Ir kaip tik tai galėjo ateiti jums į galvą ?"},
    {1025, u"Jūs neturite teisės to daryti."},
    {1033, u"Klaidinga išraiška XXXXXXXX."},
    {1034, u"Matematinė klaida skaičiuojant XXXXXXXX."},
    {1036, u"Vidinė sistemos klaida #00000, St1=\"XXXXXXXX\"."},
    {1037, u"Neteisinga data (formatas YYYYYYYY): XXXXXXXX."},
    {1038, u"Lauko dydis per mažas reikšmei XXXXXXXX."},
    {1043, u"Operacijai su XXXXXXXX neužtenka RAM atminties."},
    {1051, u"Neteisingas XXXXXXXXYYYYYYYY."},
    {1052, u"XXXXXXXX YYYYYYYY nėra duomenų bazėje."},
    {1053, u"XXXXXXXX YYYYYYYY jau yra duomenų bazėje."},
    {1054, u"XXXXXXXX dar nėra."},
    {1064, u"Patikrinkite printerį !!!"},
    {1081, u"Neteisingas laikas XXXXXXXX."},
    {1082, u"Btrieve kodas=00000 -> XXXXXXXX."},
    {1083, u"Negalima XXXXXXXX specialaus žurnalo YYYYYYYY operacijų."},
    {1084, u"Neteisingas Zip: XXXXXXXX."},
    {1085, u"Neteisingas telefono numeris: XXXXXXXX."},
    {1086, u"Neteisingas pinigų formatas: XXXXXXXX."},
    {1087, u"<XXXXXXXX> laukas turi būti užpildytas."},
    {1088, u"XXXXXXXX sąskaitos lygis nelygus YYYYYYYY."},
    {1089, u"XXXXXXXX sąskaita yra detalizuota."},
    {1090, u"XXXXXXXXYYYYYYYY sąskaita turi detalizuotą ZZZZZZZZ."},
    {1091, u"Negalima: Klientas XXXXXXXX turi neapmokėtą YYYYYYYY."},
    {1092, u"Operacija nesubalansuota: XXXXXXXX <> YYYYYYYY."},
    {1093, u"Sąskaita XXXXXXXX ne YYYYYYYY."},
    {1094, u"XXXXXXXX YYYYYYYY kartojasi."},
    {1095, u"Sąskaitos XXXXXXXX suma yra nulinė."},
    {1096, u"Nepavyko sukurti katalogo XXXXXXXX, kodas=00000."},
    {1097, u"Nerasta nei vieno XXXXXXXX įrašo, tenkinančio sąlygą."},
    {1098, u"9-o lygio sąskaita XXXXXXXX negali būti suminė."},
    {1099, u"Užfiksuoto įrašo XXXXXXXX nebegalima."},
    {1100, u"Negalima: XXXXXXXX YYYYYYYY turi atvirų važtaraščių."},
    {1101, u"XXXXXXXXSąskaita YYYYYYYY dalyvauja neužfiksuotame įraše."},
    {1102, u"XXXXXXXX yra ne didesnis nei YYYYYYYY."},
    {1103, u"įvesti metai [XXXXXXXX,YYYYYYYY] mažesni už kalendorinius."},
    {1104, u"Data XXXXXXXX yra už aktyvaus laikotarpio YYYYYYYY ribų."},
    {1105, u"XXXXXXXX turi būti ne daugiau nei YYYYYYYY."},
    {1106, u"Valiutų kursai nenustatyti šiai datai: XXXXXXXX."},
    {1107, u"Valiutos YYYYYYYY kursas nenustatytas šiai datai: XXXXXXXX."},
    {1108, u"Nėra prasmės įvedinėti operacijas su nuliniu balansu."},
    {1109, u"XXXXXXXXSąskaitos YYYYYYYY likutis nenulinis: ZZZZZZZZ."},
    {1110, u"Negalima: Neatspausdintas XXXXXXXX žurnalas 00000-am laikotarpiui"},
    {1111, u"Prieš XXXXXXXX būtina padaryti failų atsarginę kopiją."},
    {1112, u"Negalima: žurnale XXXXXXXX yra operacija, naudojanti D sąskaitą."},
    {1113, u"Negalima: XXXXXXXX YYYYYYYY-o laikotarpio įrašai neužfiksuoti."},
    {1114, u"Negalima: XXXXXXXX laikotarpis neužbaigtas."},
    {1115, u"Negalima pabaigti sekančių metų laikotarpio."},
    {1117, u"XXXXXXXX sąskaitos negalima naudoti."},
    {1118, u"Tik viena failų grupė gali būti pažymėta \"T\"."},
    {1119, u"Valiutos XXXXXXXX kursas jau nustatytas."},
    {1120, u"Negalima: XXXXXXXX įrašas susietas su YYYYYYYY ZZZZZZZZ."},
    {1121, u"Negalima kopijuoti į save."},
    {1122, u"XXXXXXXX ne vienas iš YYYYYYYY."},
    {1123, u"Ataskaitoje XXXXXXXX nėra nei vienos eilutės su sąskaita."},
    {1124, u"YYYYYYYY Likutis mažesnis nei XXXXXXXX."},
    {1125, u"YYYYYYYY dienai ZZZZZZZZ likutis lygus XXXXXXXX."},
    {1126, u"ZZZZZZZZ dienai likutis su kaina YYYYYYYY lygus XXXXXXXX."},
    {1127, u"Negalima maišyti XXXXXXXX."},
    {1128, u"\"YYYYYYYY\": įrašai gali būti atliekami tik eilės tvarka. Paskutinė XXXXXXXX"},
    {1129, u"Negalima redaguoti XXXXXXXX tipo įrašų."},
    {1130, u"Negalima: XXXXXXXX kliento likutis YYYYYYYY nelygus nuliui."},
    {1131, u"Eilutė susieta su įrašu #00000 Operacijų Registravimo žurnale."},
    {1132, u"XXXXXXXX buvo modifikuotas kitu kompiuteriu (-iais)."},
    {1133, u"XXXXXXXX"},
    {1135, u"XXXXXXXX duomenų bazės YYYYYYYY versija."},
    {1136, u"Negalima XXXXXXXX YYYYYYYY įrašo."},
    {1137, u"Negalima: NeatspausdintXXXXXXXX."},
    {1138, u"Negalima užfiksuoti sekančių metų įrašų."},
    {1139, u"Negalima: neužfiksuoti YYYYYYYY periodo XXXXXXXX įrašai."},
    {1140, u"Negalima: \"YYYYYYYY\" sąskaitos likutis XXXXXXXX nelygus nuliui."},
    {1141, u"Negalima: jau paruoštas XXXXXXXX-ojo laikotarpio YYYYYYYY žiniaraštis"},
    {1142, u"Negalima: neužfiksuotas XXXXXXXX-ojo laikotarpio YYYYYYYY žiniaraštis"},
    {1143, u"XXXXXXXX YYYYYYYY nenaudojama(-as)."},
    {1144, u"Neteisingas .DBF failo XXXXXXXX aprašymo ilgis."},
    {1145, u"Neteisingas 00000-ojo lauko aprašymas."},
    {1146, u"Neteisingas .DBF failo XXXXXXXX įrašo ilgis."},
    {1147, u"XXXXXXXX naudojamas YYYYYYYY Operacijų registravimo įraše(-uose)."},
    {1148, u"Nebalansinė operacijos dalis: XXXXXXXX <> YYYYYYYY."},
    {1149, u"Sąskaitos XXXXXXXX klasė ne YYYYYYYY."},
    {1150, u"Operacijų registravimo žurnale XXXXXXXX kartojasi įrašas #00000."},
    {1151, u"Negalima: užsakymas XXXXXXXX > YYYYYYYY - rezervuotų ZZZZZZZZ."},
    {1152, u"XXXXXXXXSąskaita naudojama kliento YYYYYYYY skolų kortelėje."},
    {1153, u"Archyvo XXXXXXXX data YYYYYYYY ankstesnė už duomenų (ZZZZZZZZ)."},
    {1154, u"Operacijai neužtenka XMS atminties, kodas=00000."},
    {1156, u"Sukauptas nusidėvėjimas negali būti neigiamas."},
    {1157, u"Nepavyko ištrinti failo XXXXXXXX, Klaida=00000."},
    {1158, u"Reikalinga Windows duomenų versija."},
    {1160, u"XXXXXXXX nelygus YYYYYYYY."},
};

// Walks the table from the top and answers the first row with this code, or null when there is
// none, as for 1116. The search does not rely on ascending codes, so a new row may stand anywhere,
// but a second row with the same code would never be reached.
const char16_t* messageTemplate(int32_t code)
{
    // The 16-bit code is widened for the comparison, so a negative number or one above 65535
    // matches no row instead of wrapping onto one.
    for (const NumberedText& m : kMessages)
        if (m.code == code)
            return m.text;
    return nullptr;
}

}  // namespace

namespace vx {

// Each placeholder is looked up once, in the table text, and only its first occurrence is
// filled. Inserted values are never searched again, so a user's code that looks like a
// placeholder reaches the message as typed.
QString numberedErrorMessage(int32_t aErrorCode, const QString& aS1, const QString& aS2, const QString& aS3,
                             int32_t aNo)
{
    // Code 0 gives an empty message, whatever values come with it.
    if (aErrorCode == 0)
        return {};
    const char16_t* found = messageTemplate(aErrorCode);
    // A code without a row still names itself: 1116 gives "Neapibrėžta klaida #1116".
    const QString text = found ? QString::fromUtf16(found)
                               : QStringLiteral("Neapibrėžta klaida #") + QString::number(aErrorCode);

    // One planned replacement: where the placeholder starts in the template, how many characters
    // it covers and what goes there. Positions count UTF-16 units, in which each Lithuanian letter
    // of the table is one.
    struct Fill {
        qsizetype pos;
        qsizetype length;
        QString value;
    };
    // indexOf gives -1 for a placeholder the template lacks, and its value is then dropped without
    // notice. The lengths 5 and 8 must match the literals beside them, or the copying below would
    // resume at the wrong character. The number goes in without leading zeros, so 7 replaces
    // "00000" as "7".
    std::array<Fill, 4> fills = {{
        {text.indexOf(QLatin1String("00000")), 5, QString::number(aNo)},
        {text.indexOf(QLatin1String("XXXXXXXX")), 8, aS1},
        {text.indexOf(QLatin1String("YYYYYYYY")), 8, aS2},
        {text.indexOf(QLatin1String("ZZZZZZZZ")), 8, aS3},
    }};
    // Templates name their placeholders in differing order, while the copying below only moves
    // forward, so the fills must follow their positions. Message 1125 has YYYYYYYY at 0, ZZZZZZZZ
    // at 16 and XXXXXXXX at 39, so aS2 goes in first, then aS3 and last aS1.
    std::sort(fills.begin(), fills.end(), [](const Fill& a, const Fill& b) { return a.pos < b.pos; });

    QString message;
    // The first template character not yet copied. It counts in the template, not in the message,
    // whose length differs as soon as a value is inserted.
    qsizetype from = 0;
    for (const Fill& f : fills) {
        // Absent placeholders were sorted to the front with -1; their order among themselves does
        // not matter, as they are passed over here.
        if (f.pos < 0)
            continue;
        // Copies the fixed text up to this placeholder. In message 1051 the two placeholders
        // touch, so the second turn copies nothing and aS2 follows aS1 directly.
        message += QStringView(text).mid(from, f.pos - from);
        message += f.value;
        // Steps over the placeholder itself. In message 1107 YYYYYYYY stands at 9 and XXXXXXXX at
        // 50, so from goes from 0 to 17 and then 58, leaving the full stop.
        from = f.pos + f.length;
    }
    // The rest after the last placeholder, or the whole template when it has none, as with message
    // 8.
    message += QStringView(text).mid(from);
    // A zero character in a value would end the text early wherever it is read as a
    // zero-terminated string. This runs after the values are in, so it covers them too, and the
    // length stays the same.
    message.replace(QChar(u'\0'), QChar(u' '));
    return message;
}

}  // namespace vx

// The text is finished before the base class is constructed, so the exception needs neither the
// table nor the passed values afterwards. fErrorCode keeps the code as given, even one without a
// row, so the error's number is not lost in the wording. CheckedMoney, for example, throws 106
// with the typed "12a", which reads "Neteisingas skaičius 12a."
EVexadorException::EVexadorException(int32_t aErrorCode, const QString& aS1, const QString& aS2,
                                     const QString& aS3, int32_t aNo)
    : vx::Error(vx::numberedErrorMessage(aErrorCode, aS1, aS2, aS3, aNo)), fErrorCode(aErrorCode)
{
}
