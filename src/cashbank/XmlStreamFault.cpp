/*
 * Turns a failed read into a Lithuanian sentence. For a stream reader's error, the error code
 * decides where it is enough; otherwise the error text is compared with a table of known toolkit
 * messages, in English and as translated, and the part the message names is carried into the
 * answer. A text that matches nothing gets a general sentence, so the toolkit's own wording is not
 * passed on. Files that fail to open are explained by asking the file system afterwards.
 */
#include "cashbank/XmlStreamFault.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <array>

namespace vx {

namespace {

// Source serves both as the pattern and as the key for the toolkit's translation, so it has to
// match the toolkit's text to the letter. It is read as Latin-1, Lithuanian as UTF-8.
struct StreamFaultWords {
    const char* Source;      // the toolkit's text, %1 standing for what it names
    const char* Lithuanian;  // %1 for the toolkit's %1
};

// Every complaint the toolkit's stream reader makes of a file that is not well-formed.
constexpr std::array<StreamFaultWords, 35> kStreamFaultWords{{
    {"Start tag expected.", "laukta elemento pradžios žymės."},
    {"Opening and ending tag mismatch.", "elemento pabaigos žymė neatitinka jo pradžios."},
    {"Extra content at end of document.", "po šakninio elemento pabaigos yra daugiau turinio."},
    {"Encountered incorrectly encoded content.", "tekstas ne UTF-8 koduotės."},
    {"Invalid XML character.", "neleistinas XML ženklas."},
    {"Invalid XML name.", "netinkamas XML vardas."},
    {"Invalid document.", "netaisyklingas XML dokumentas."},
    {"Expected %1, but got '%2'.", "netaisyklinga XML sintaksė."},
    {"Unexpected '%1'.", "netaisyklinga XML sintaksė."},
    {"Expected character data.", "netaisyklinga XML sintaksė."},
    {"Attribute '%1' redefined.", "atributas „%1“ nurodytas du kartus."},
    {"Namespace prefix '%1' not declared", "nežinomas vardų srities prefiksas „%1“."},
    {"Illegal namespace declaration.", "netinkamas vardų srities aprašas."},
    {"Invalid entity value.", "netinkama esybės reikšmė."},
    {"Entity '%1' not declared.", "nuoroda į nežinomą esybę „%1“."},
    {"Reference to unparsed entity '%1'.", "nuoroda į esybę „%1“ neleidžiama."},
    {"Reference to external entity '%1' in attribute value.", "nuoroda į esybę „%1“ neleidžiama."},
    {"Recursive entity detected.", "esybė nurodo pati save."},
    {"Self-referencing entity detected.", "esybė nurodo pati save."},
    {"Entity expands to more characters than the entity expansion limit.", "esybė per ilga."},
    {"Invalid character reference.", "netinkama nuoroda į ženklą."},
    {"Sequence ']]>' not allowed in content.", "seka „]]>“ tekste neleidžiama."},
    {"Invalid XML version string.", "netinkama XML versija."},
    {"Unsupported XML version.", "netinkama XML versija."},
    {"%1 is an invalid encoding name.", "nežinoma koduotė „%1“."},
    {"Encoding %1 is unsupported", "nežinoma koduotė „%1“."},
    {"Standalone accepts only yes or no.", "netaisyklinga XML deklaracija."},
    {"The standalone pseudo attribute must appear after the encoding.", "netaisyklinga XML deklaracija."},
    {"Invalid attribute in XML declaration.", "netaisyklinga XML deklaracija."},
    {"XML declaration not at start of document.", "XML deklaracija ne failo pradžioje."},
    {"Invalid processing instruction name.", "netinkamas apdorojimo nurodymo vardas."},
    {"%1 is an invalid processing instruction name.", "netinkamas apdorojimo nurodymo vardas."},
    {"Unexpected character '%1' in public id literal.", "netaisyklingas dokumento tipo aprašas (DTD)."},
    {"NDATA in parameter entity declaration.", "netaisyklingas dokumento tipo aprašas (DTD)."},
    {"Premature end of document.", "failas nutrūksta: neužbaigtas elementas."},
}};

// A toolkit text as a pattern over the whole error, each %N standing for anything; what stands
// for %1 is kept in aNamed.
bool saysText(const QString& aError, const QString& aText, QString& aNamed)
{
    static const QRegularExpression argument(QStringLiteral("%(\\d)"));
    QString pattern;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = argument.globalMatch(aText); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The text between placeholders is escaped, so its dots, quotes and brackets match only
        // themselves. "Attribute '%1' redefined." thus matches "Attribute 'id' redefined." and
        // names id.
        pattern += QRegularExpression::escape(aText.mid(from, m.capturedStart() - from)) +
                   (m.captured(1) == u"1" ? QStringLiteral("(?<named>.*)") : QStringLiteral(".*"));
        from = m.capturedEnd();
    }
    // The rest after the last placeholder; a text without placeholders is taken whole here.
    pattern += QRegularExpression::escape(aText.mid(from));
    // Anchored at both ends, so a short message does not match inside a longer one; the dot also
    // takes line breaks, which the named part may hold.
    const QRegularExpressionMatch m =
        QRegularExpression(QRegularExpression::anchoredPattern(pattern), QRegularExpression::DotMatchesEverythingOption)
            .match(aError);
    // On a miss aNamed is left as it was; a match without %1 empties it.
    if (m.hasMatch())
        aNamed = m.captured(QStringLiteral("named"));
    return m.hasMatch();
}

}  // namespace

QString lithuanianStreamFault(const QXmlStreamReader& aXml)
{
    // These two codes tell enough by themselves. The others share codes between many complaints,
    // so only their text tells them apart.
    switch (aXml.error()) {
    case QXmlStreamReader::PrematureEndOfDocumentError:
        return QStringLiteral("failas nutrūksta: neužbaigtas elementas.");
    case QXmlStreamReader::UnexpectedElementError:
        return QStringLiteral("netikėtas elementas „%1“.").arg(aXml.name());
    default:
        break;
    }
    // The toolkit says it in its own catalogue's words when the program loaded one.
    const QString error = aXml.errorString().trimmed();
    QString named;
    // The first matching entry wins. With no catalogue loaded translate returns the source text
    // itself, and the second comparison merely repeats the first.
    for (const StreamFaultWords& w : kStreamFaultWords)
        if (saysText(error, QString::fromLatin1(w.Source), named) ||
            saysText(error, QCoreApplication::translate("QXmlStream", w.Source), named)) {
            const QString words = QString::fromUtf8(w.Lithuanian);
            // Some answers leave out what the toolkit named, as for "Unexpected '%1'."; arg is
            // called only where there is a %1 to fill.
            return words.contains(u"%1") ? words.arg(named) : words;
        }
    return QStringLiteral("failas nėra taisyklingas XML.");
}

QString fileOpenFault(const QString& aPath)
{
    const QFileInfo file(aPath);
    // The order matters: a missing file is not readable either, so existence is asked first, and a
    // folder is told apart before permissions are looked at. The last sentence covers other
    // causes, and a file whose state changed since the failed open.
    if (!file.exists())
        return QStringLiteral("failas nerastas.");
    if (file.isDir())
        return QStringLiteral("tai aplankas, o ne failas.");
    if (!file.isReadable())
        return QStringLiteral("nėra teisės skaityti failo.");
    return QStringLiteral("failo nepavyko atverti.");
}

// XmlFileIndex::read uses this when the device reports an error after the parsing has returned
// without a refusal.
QString fileReadFault() { return QStringLiteral("failo nepavyko perskaityti iki galo."); }

}  // namespace vx
