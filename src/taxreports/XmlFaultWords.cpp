/*
 * Turns one English libxml2 message into a Lithuanian sentence. A message that names an element,
 * and perhaps an attribute, is split into that name and the complaint; the complaint is tried
 * against kWords, whose entries pair a pattern with a function that builds the sentence from the
 * captured parts. Other messages are tried against kParserWords, where a match gives a fixed
 * sentence. Both tables are read from the top, the first match wins, and a general sentence stands
 * behind each. The tables are constant, and nothing is carried from one call to the next.
 */
#include "taxreports/XmlFaultWords.h"

#include <QRegularExpression>

#include <utility>

namespace vx {

namespace {

// "{namespace}Name" as its local name.
QString localName(const QString& aName)
{
    // In "{urn:x}Name" the last brace is at index 6, so the name starts at 7 and the result is
    // "Name". A name without a namespace has no brace: lastIndexOf gives -1 and the name comes
    // back whole.
    const qsizetype close = aName.lastIndexOf(QLatin1Char('}'));
    return close >= 0 ? aName.mid(close + 1) : aName;
}

// The names in "( {ns}A, {ns}B )" as "„A“, „B“".
QString nameList(const QString& aList)
{
    QStringList names;
    // A list such as " {urn:x}A, {urn:x}B " splits into two parts with blanks around them. They
    // are trimmed before localName, or a trailing blank would end up inside the quotes. Empty
    // parts are skipped, so an empty list gives an empty string.
    for (const QString& n : aList.split(QLatin1Char(','), Qt::SkipEmptyParts))
        names << QStringLiteral("„%1“").arg(localName(n.trimmed()));
    return names.join(QStringLiteral(", "));
}

// Pairs a pattern with the function that words its matches. The function may read only groups its
// own pattern has, so adding or removing a capturing group means renumbering the captures beside
// it. The lambdas capture nothing, which lets them convert to a plain function pointer.
struct Words {
    const char* English;  // a pattern over the text after the element's name
    QString (*Lithuanian)(const QRegularExpressionMatch& m);
};

QString captured(const QRegularExpressionMatch& m, int n) { return m.captured(n); }

// The patterns are anchored at both ends, so the bare "This element is not expected." cannot claim
// the longer complaints that go on to list the expected elements. Groups opened with (?: hold
// alternatives or optional text and do not count in the numbering.
const Words kWords[] = {
    {R"(^This element is not expected\. Expected is one of \((.*)\)\.?$)",
     [](const QRegularExpressionMatch& m) { return QStringLiteral("čia neturi būti; laukta vieno iš: %1.").arg(nameList(m.captured(1))); }},
    {R"(^This element is not expected\. Expected is \((.*)\)\.?$)",
     [](const QRegularExpressionMatch& m) { return QStringLiteral("čia neturi būti; laukta %1.").arg(nameList(m.captured(1))); }},
    {R"(^This element is not expected\.?$)",
     [](const QRegularExpressionMatch&) { return QStringLiteral("čia neturi būti."); }},
    {R"(^Missing child element\(s\)\. Expected is one of \((.*)\)\.?$)",
     [](const QRegularExpressionMatch& m) { return QStringLiteral("trūksta vieno iš elementų: %1.").arg(nameList(m.captured(1))); }},
    {R"(^Missing child element\(s\)\. Expected is \((.*)\)\.?$)",
     [](const QRegularExpressionMatch& m) { return QStringLiteral("trūksta elemento %1.").arg(nameList(m.captured(1))); }},
    {R"(^\[facet 'maxLength'\] The value (?:'(.*)' )?has a length of '(\d+)'; this exceeds the allowed maximum length of '(\d+)'\.?$)",
     [](const QRegularExpressionMatch& m) {
         // The value may be missing from the message; group 1 then stays empty while the lengths
         // keep the numbers 2 and 3. A length of '12' against a maximum of '10' ends in "12
         // ženklų, daugiausia 10."
         return QStringLiteral("reikšmė ilgesnė nei leidžiama: %1 ženklų, daugiausia %2.").arg(captured(m, 2), captured(m, 3));
     }},
    {R"(^\[facet 'minLength'\] The value (?:'(.*)' )?has a length of '(\d+)'; this underruns the allowed minimum length of '(\d+)'\.?$)",
     [](const QRegularExpressionMatch& m) {
         // A length of '0' against a minimum of '1' gives "reikšmė tuščia, o turi būti bent 1
         // ženklų."; other lengths name both numbers, the actual one first.
         return m.captured(2) == u"0" ? QStringLiteral("reikšmė tuščia, o turi būti bent %1 ženklų.").arg(captured(m, 3))
                                      : QStringLiteral("reikšmė trumpesnė nei leidžiama: %1 ženklų, mažiausiai %2.")
                                            .arg(captured(m, 2), captured(m, 3));
     }},
    {R"(^\[facet 'length'\] The value (?:'(.*)' )?has a length of '(\d+)'; this differs from the allowed length of '(\d+)'\.?$)",
     [](const QRegularExpressionMatch& m) {
         // The numbers change places: the sentence names the allowed length first, which is group
         // 3, then the actual one, group 2. A length of '8' where '9' is allowed gives "turi būti
         // 9 ženklų, o ne 8."
         return QStringLiteral("reikšmė turi būti %1 ženklų, o ne %2.").arg(captured(m, 3), captured(m, 2));
     }},
    {R"(^\[facet 'pattern'\] The value '(.*)' is not accepted by the pattern '(.*)'\.?$)",
     [](const QRegularExpressionMatch& m) {
         // Both texts go in through one arg call, which fills the two places in a single pass.
         // With two chained calls, a value that itself holds "%2" would get the pattern's text put
         // inside it.
         return QStringLiteral("reikšmė „%1“ neatitinka pavyzdžio „%2“.").arg(captured(m, 1), captured(m, 2));
     }},
    {R"(^\[facet 'enumeration'\] The value '(.*)' is not an element of the set \{(.*)\}\.?$)",
     [](const QRegularExpressionMatch& m) {
         // The set is copied as it stands between the braces, with whatever quotes and commas the
         // message has there.
         return QStringLiteral("reikšmė „%1“ negalima; galimos: %2.").arg(captured(m, 1), captured(m, 2));
     }},
    {R"(^\[facet 'fractionDigits'\] The value '(.*)' has more fractional digits than are allowed \('(\d+)'\)\.?$)",
     [](const QRegularExpressionMatch& m) {
         return QStringLiteral("reikšmė „%1“ turi daugiau nei %2 skaitmenis po kablelio.").arg(captured(m, 1), captured(m, 2));
     }},
    {R"(^\[facet 'totalDigits'\] The value '(.*)' has more digits than are allowed \('(\d+)'\)\.?$)",
     [](const QRegularExpressionMatch& m) {
         return QStringLiteral("reikšmė „%1“ turi daugiau nei %2 skaitmenų.").arg(captured(m, 1), captured(m, 2));
     }},
    {R"(^\[facet '(?:minInclusive|minExclusive)'\] The value '(.*)' is .*$)",
     [](const QRegularExpressionMatch& m) { return QStringLiteral("reikšmė „%1“ per maža.").arg(captured(m, 1)); }},
    {R"(^\[facet '(?:maxInclusive|maxExclusive)'\] The value '(.*)' is .*$)",
     [](const QRegularExpressionMatch& m) { return QStringLiteral("reikšmė „%1“ per didelė.").arg(captured(m, 1)); }},
    {R"(^'(.*)' is not a valid value of the (?:local )?(?:atomic|list|union) type(?: '(.*)')?\.?$)",
     [](const QRegularExpressionMatch& m) {
         const QString type = localName(m.captured(2));
         // A type counts as a date when its name contains "date" in any letter case, so 'xs:date'
         // and 'xs:dateTime' are both worded as dates. The value 'abc' of type 'xs:date' gives
         // "„abc“ nėra data (metai-mėnuo-diena)."; the type is named only in the other sentence.
         const bool date = type.contains(QLatin1String("date"), Qt::CaseInsensitive) ||
                           type.contains(QLatin1String("Date"));
         return date ? QStringLiteral("„%1“ nėra data (metai-mėnuo-diena).").arg(captured(m, 1))
                     : QStringLiteral("reikšmė „%1“ netinka (tipas %2).").arg(captured(m, 1), type);
     }},
    {R"(^No matching global declaration available for the validation root\.?$)",
     [](const QRegularExpressionMatch&) { return QStringLiteral("ne šios schemos šakninis elementas."); }},
    {R"(^Character content other than whitespace is not allowed.*$)",
     [](const QRegularExpressionMatch&) { return QStringLiteral("gali turėti tik elementus, ne tekstą."); }},
    {R"(^The attribute '(.*)' is not allowed\.?$)",
     [](const QRegularExpressionMatch& m) { return QStringLiteral("atributas „%1“ negalimas.").arg(captured(m, 1)); }},
    {R"(^The attribute '(.*)' is required but missing\.?$)",
     [](const QRegularExpressionMatch& m) { return QStringLiteral("trūksta atributo „%1“.").arg(captured(m, 1)); }},
    {R"(^Element content is not allowed, because the (?:content type is a simple type definition|type definition is simple)\.?$)",
     [](const QRegularExpressionMatch&) { return QStringLiteral("gali turėti tik tekstą, ne elementus."); }},
    {R"(^(?:Element|Character) content is not allowed, because the content type is empty\.?$)",
     [](const QRegularExpressionMatch&) { return QStringLiteral("turi būti tuščias."); }},
    {R"(^The element is not 'nillable'\.?$)",
     [](const QRegularExpressionMatch&) { return QStringLiteral("negali būti pažymėtas tuščiu (nil)."); }},
    {R"(^The element cannot be 'nilled'.*$)",
     [](const QRegularExpressionMatch&) { return QStringLiteral("negali būti pažymėtas tuščiu (nil)."); }},
    {R"(^The value '(.*)' does not match the fixed value constraint '(.*)'\.?$)",
     [](const QRegularExpressionMatch& m) {
         return QStringLiteral("reikšmė „%1“ turi būti „%2“.").arg(captured(m, 1), captured(m, 2));
     }},
    {R"(^Duplicate key-sequence \[(.*)\] in (?:unique|key) identity-constraint '(.*)'\.?$)",
     [](const QRegularExpressionMatch& m) { return QStringLiteral("reikšmė %1 kartojasi.").arg(captured(m, 1)); }},
    {R"(^No match found for key-sequence \[(.*)\] of keyref '(.*)'\.?$)",
     [](const QRegularExpressionMatch& m) {
         return QStringLiteral("reikšmė %1 neatitinka nė vieno rakto.").arg(captured(m, 1));
     }},
    {R"(^No matching global element declaration available, but demanded by the strict wildcard\.?$)",
     [](const QRegularExpressionMatch&) { return QStringLiteral("schemoje neaprašytas elementas."); }},
};

// What the parser says of a file that is no well-formed XML.
const std::pair<const char*, const char*> kParserWords[] = {
    {R"(^Document is empty)", "failas tuščias."},
    {R"(^Start tag expected)", "failo pradžioje nėra XML elemento."},
    {R"(^Premature end of data)", "failas nutrūksta: neužbaigtas elementas."},
    {R"(^Extra content at the end of the document)", "po šakninio elemento pabaigos yra daugiau turinio."},
    {R"(^Opening and ending tag mismatch)", "elemento pabaigos žymė neatitinka jo pradžios."},
    {R"(^Couldn't find end of Start Tag)", "neužbaigta elemento pradžios žymė."},
    {R"(^StartTag: invalid element name)", "netinkamas elemento vardas."},
    {R"(^(?:Input is not proper UTF-8|Invalid bytes in character encoding|Char 0x[0-9A-F]+ out of allowed range))",
     "tekstas ne UTF-8 koduotės."},
    {R"(^(?:xmlParseEntityRef|Entity '.*' not defined))", "nuoroda į nežinomą esybę."},
    {R"(^EntityRef: expecting ';')", "neužbaigta nuoroda į esybę."},
    {R"(^AttValue: )", "netinkama atributo reikšmė."},
    {R"(^attributes construct error)", "netinkamai užrašyti atributai."},
    {R"(^Attribute .* redefined)", "atributas nurodytas du kartus."},
    {R"(^(?:internal error|Internal error))", "vidinė XML skaitymo klaida."},
    {R"(^Comment not terminated)", "neužbaigtas komentaras."},
    {R"(^Comment must not contain '--')", "komentare negali būti „--“."},
    {R"(^CData section not finished)", "neužbaigta CDATA sekcija."},
    {R"(^(?:CharRef: invalid|xmlParseCharRef: invalid|PCDATA invalid Char value))", "netinkama nuoroda į ženklą."},
    {R"(^Specification mandates value for attribute)", "atributui nenurodyta reikšmė."},
    {R"(^Unescaped '<' not allowed in attributes values)", "atributo reikšmėje negali būti „<“."},
    {R"(^(?:String not closed|String not started))", "neužbaigta kabutėse rašoma reikšmė."},
    {R"(^(?:XML declaration allowed only at the start|parsing XML declaration|Blank needed here))",
     "netaisyklinga XML deklaracija."},
    {R"(^(?:Unsupported encoding|Document labelled UTF-16 but has UTF-8 content|Unknown encoding))", "nežinoma koduotė."},
    {R"(^Detected an entity reference loop)", "esybė nurodo pati save."},
    {R"(^Excessive depth in document)", "elementai įdėti per giliai."},
    {R"(^Namespace prefix .* is not defined)", "nežinomas vardų srities prefiksas."},
    {R"(^(?:xmlns: |xmlns:.*: ))", "netinkamas vardų srities aprašas."},
    {R"(^Failed to parse QName)", "netinkamas elemento vardas."},
    {R"(^(?:End tag : expected '>'|expected '>'))", "neužbaigta elemento žymė."},
    {R"(^(?:Memory allocation failed|Huge input lookup|xmlSAX2Characters: huge text node))",
     "failas per didelis perskaityti."},
    {R"(^(?:ParsePI|xmlParsePI|PI declaration))", "netinkamas apdorojimo nurodymas."},
};

}  // namespace

QString lithuanianXmlFault(const QString& aLibxmlText)
{
    const QString text = aLibxmlText.trimmed();
    // "Element '{ns}Name'[, attribute 'a']: the complaint"
    static const QRegularExpression element(QStringLiteral("^Element '([^']+)'(?:, attribute '([^']+)')?: (.*)$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    // In "Element '{urn:x}A', attribute 'b': text" the groups are the element, the attribute and
    // the complaint. Trimming comes first because the pattern is anchored at the start.
    const QRegularExpressionMatch e = element.match(text);
    if (e.hasMatch()) {
        const QString name = localName(e.captured(1));
        // The attribute group needs at least one character, so an empty capture means that the
        // message names no attribute.
        const QString what = e.captured(2).isEmpty() ? QStringLiteral("elementas „%1“").arg(name)
                                                     : QStringLiteral("elemento „%1“ atributas „%2“").arg(name, e.captured(2));
        const QString rest = e.captured(3).trimmed();
        for (const Words& w : kWords) {
            // The option lets a quoted value that spans several lines still fit "(.*)"; without it
            // such a complaint would end in the general sentence. Each pattern is compiled anew on
            // each call, up to the one that matches.
            const QRegularExpression pattern(QString::fromUtf8(w.English), QRegularExpression::DotMatchesEverythingOption);
            const QRegularExpressionMatch m = pattern.match(rest);
            if (m.hasMatch())
                return what + QStringLiteral(": ") + w.Lithuanian(m);
        }
        // A complaint of a kind not known here: the element and the line still say where.
        return what + QStringLiteral(" neatitinka schemos.");
    }
    // Messages in the element form do not get here, as the branch above returns either way. These
    // patterns are anchored at the start alone, so the details after the known words are ignored:
    // "Extra content at the end of the document" matches whatever follows it. The table holds
    // UTF-8 bytes, hence fromUtf8 for the Lithuanian letters.
    for (const auto& [english, lithuanian] : kParserWords)
        if (QRegularExpression(QString::fromUtf8(english)).match(text).hasMatch())
            return QString::fromUtf8(lithuanian);
    // A message that fits neither form ends here, an empty one included, so the caller gets a
    // sentence in each case.
    return QStringLiteral("failas nėra taisyklingas XML.");
}

}  // namespace vx
