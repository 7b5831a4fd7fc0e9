/*
 * Pins down the two texts that an engine status produces together with a stored path: message(),
 * which tells the user in Lithuanian what happened and what to do, and technical(), which goes to
 * the log with the status text, number and table file. Both are read from an EBtrieveException
 * built from the same raw path bytes, so the decoding of the path is checked along the way. The
 * status texts are also checked directly through vx::btrieveStatusText, which technical() has to
 * agree with.
 */
#include "data/lBtrErr.h"

#include "data/FaultLog.h"

#include <gtest/gtest.h>

namespace {

// One row of the technical-text table. The name only labels a failure through SCOPED_TRACE;
// expected is UTF-8 and is decoded before the comparison.
struct BtrMessageCase {
    const char* name;
    int32_t status;
    const char* expected;  // the whole technical text (for the log) for the path below
};

// "/d/FIRMA\xDE/vexaCUST.DB": the stored path holds the KBL byte of "Č".
const QByteArray kPath("/d/FIRMA\xDE/vexaCUST.DB");

// The blanks before "(#" show where a text comes from. A table text ends in its own blank and the
// format adds one more, so status 3 shows two. An empty table entry is a single blank, so 70 also
// shows two, while a status outside the tables has no text at all and 134 shows only the format's
// one. The 3000 texts carry a trailing blank only in some rows: 3013 gives one blank, 3014 two.
const BtrMessageCase kMessages[] = {
    {"table text gets one blank, format another", 3,
     "BTR_FAILAS_NE_ATIDARYTAS  (#3) -> \"/d/FIRMAČ/vexaCUST.DB\"."},
    {"first table entry", 0, "BTR_SUCCESS  (#0) -> \"/d/FIRMAČ/vexaCUST.DB\"."},
    {"last table entry", 133, "BTR_DEVELOPERS_KIT  (#133) -> \"/d/FIRMAČ/vexaCUST.DB\"."},
    {"empty entry begins with two blanks", 70, "  (#70) -> \"/d/FIRMAČ/vexaCUST.DB\"."},
    {"empty entry at the end of the gap", 131, "  (#131) -> \"/d/FIRMAČ/vexaCUST.DB\"."},
    {"Lithuanian letters", 5, "BTR_KARTOJASI_RAKTINĖ_REIKŠMĖ  (#5) -> \"/d/FIRMAČ/vexaCUST.DB\"."},
    {"thorn kept as written", 85, "BTR_FAILAS_UÞIMTAS  (#85) -> \"/d/FIRMAČ/vexaCUST.DB\"."},
    {"missing engine", 20, "BTR_NERA_BTRIEVE  (#20) -> \"/d/FIRMAČ/vexaCUST.DB\"."},
    {"text with its own parentheses", 116,
     "BTR_FILE_OWNED_BY_ANOTHER (or differrent share names)  (#116) -> \"/d/FIRMAČ/vexaCUST.DB\"."},
    {"first status past the table", 134, " (#134) -> \"/d/FIRMAČ/vexaCUST.DB\"."},
    {"161 has a blank of its own only", 161,
     "Viršytas maksimalus vartotojų skaičius  (#161) -> \"/d/FIRMAČ/vexaCUST.DB\"."},
    {"first client status", 1001, "BTR_LOCK_PARAM_RANGE_ERR  (#1001) -> \"/d/FIRMAČ/vexaCUST.DB\"."},
    {"last client status", 1022, "BTR_BTRIEVE_UŽDAROMAS  (#1022) -> \"/d/FIRMAČ/vexaCUST.DB\"."},
    {"just below the client table", 1000, " (#1000) -> \"/d/FIRMAČ/vexaCUST.DB\"."},
    {"just above the client table", 1023, " (#1023) -> \"/d/FIRMAČ/vexaCUST.DB\"."},
    {"3012 always with the administrator sentence", 3012,
     "Nepasiekiamas lokalus Btrieve. Pervasive Sql turi buti paleista \"Run this program as an administrator\" "
     "(#3012) -> \"/d/FIRMAČ/vexaCUST.DB\"."},
    {"3013 without an added blank", 3013, "Neprieinamas serverinis Btrieve (#3013) -> \"/d/FIRMAČ/vexaCUST.DB\"."},
    {"3014 keeps its own trailing blank", 3014,
     "Nerastas vietinis/serverio Btrieve  (#3014) -> \"/d/FIRMAČ/vexaCUST.DB\"."},
    {"3016", 3016, "BTrieve vidinė klaida. Peržiūrėkite PVSW.LOG (#3016) -> \"/d/FIRMAČ/vexaCUST.DB\"."},
    {"3103", 3103, "Nerastas serveris arba neveikia BTrieve (#3103) -> \"/d/FIRMAČ/vexaCUST.DB\"."},
    {"8020", 8020, "Nesuinstaliuotas Btrieve (Pervasive Sql) (#8020) -> \"/d/FIRMAČ/vexaCUST.DB\"."},
    {"status in no table", 5000, " (#5000) -> \"/d/FIRMAČ/vexaCUST.DB\"."},
    {"negative status", -1, " (#-1) -> \"/d/FIRMAČ/vexaCUST.DB\"."},
};

}  // namespace

// The user's text names the company folder and vexador.sqlite, although the exception is given the
// path of vexaCUST.DB. The table name may appear only in technical().
TEST(EBtrieveException, TheUserReadsWhatHappenedToTheStoreFileAndWhatToDoWithoutTheStatus)
{
    // Shared ending of the messages for 54, 2 and 12. The leading blank belongs to it, because it
    // is appended straight after a full stop.
    const QString restore = QStringLiteral(" Atkurkite katalogą \"/d/FIRMAČ\" iš atsarginės kopijos (Priežiūra -> "
                                           "Atkūrimas) arba pasirinkite kitą įmonę (Paruošimas -> Įmonė).");
    // Statuses 46 and 94 must give the same sentence. Status 70, an empty entry of the status
    // table, shows the general message, which sends the user to the log file; its path comes from
    // vx::faultLogFile() and so is not fixed here.
    const struct {
        int32_t status;
        QString message;
    } cases[] = {
        {46, QStringLiteral("Į katalogą \"/d/FIRMAČ\" rašyti negalima (failas \"/d/FIRMAČ/vexador.sqlite\"). Leiskite "
                            "rašyti į šį katalogą arba perkelkite įmonę į katalogą, į kurį rašyti galima.")},
        {94, QStringLiteral("Į katalogą \"/d/FIRMAČ\" rašyti negalima (failas \"/d/FIRMAČ/vexador.sqlite\"). Leiskite "
                            "rašyti į šį katalogą arba perkelkite įmonę į katalogą, į kurį rašyti galima.")},
        {30, QStringLiteral("Failas \"/d/FIRMAČ/vexador.sqlite\" sugadintas, tai ne duomenų failas arba jį padarė "
                            "naujesnė programos versija. Jei įmonę jau atidarė naujesnė programos versija, dirbkite ja; "
                            "kitaip atkurkite katalogą \"/d/FIRMAČ\" iš atsarginės kopijos.")},
        {54, QStringLiteral("Failas \"/d/FIRMAČ/vexador.sqlite\" sugadintas.") + restore},
        {18, QStringLiteral("Diske, kuriame yra katalogas \"/d/FIRMAČ\", nebeliko vietos. Atlaisvinkite vietos ir "
                            "pakartokite.")},
        {2, QStringLiteral("Nepavyko perskaityti arba įrašyti failo \"/d/FIRMAČ/vexador.sqlite\" (disko ar tinklo "
                           "klaida); nebaigti pakeitimai neišsaugoti. Pakartokite; jei klaida kartojasi, patikrinkite "
                           "diską.") + restore},
        {12, QStringLiteral("Faile \"/d/FIRMAČ/vexador.sqlite\" trūksta įmonės duomenų.") + restore},
        {35, QStringLiteral("Katalogas \"/d/FIRMAČ\" nerastas. Pasirinkite kitą įmonę arba nurodykite įmonės katalogą "
                            "(Paruošimas -> Įmonė).")},
        {85, QStringLiteral("Failą \"/d/FIRMAČ/vexador.sqlite\" šiuo metu užėmė kitas vartotojas ar programa. "
                            "Palaukite ir pakartokite.")},
        {80, QStringLiteral("Įrašą, kol su juo dirbote, pakeitė kitas vartotojas (failas \"/d/FIRMAČ/vexador.sqlite\"). "
                            "Atnaujinkite langą ir pakartokite.")},
        {20, QStringLiteral("Nepavyko įkelti duomenų tvarkyklės, todėl katalogo \"/d/FIRMAČ\" duomenys nepasiekiami. "
                            "Įdiekite programą iš naujo.")},
        {70, QStringLiteral("Nepavyko dirbti su failu \"/d/FIRMAČ/vexador.sqlite\". Pakartokite; jei klaida kartojasi, "
                            "išsaugokite atsarginę kopiją ir kreipkitės į programos prižiūrėtoją (klaidos aprašas – "
                            "žurnale \"") + vx::faultLogFile() + QStringLiteral("\").")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        const EBtrieveException e(kPath, c.status);
        EXPECT_EQ(e.message(), c.message);
        EXPECT_EQ(e.ErrorCode(), c.status);
        // Puts the log text together from its parts, so the table and the exception cannot drift
        // apart. For 12 that is "BTR_FAILAS_NERASTAS " plus " (#12) -> " plus the quoted path with
        // the byte DE shown as "Č".
        EXPECT_EQ(e.technical(), vx::btrieveStatusText(c.status) + QStringLiteral(" (#") + QString::number(c.status) +
                                     QStringLiteral(") -> \"/d/FIRMAČ/vexaCUST.DB\"."));
    }
    // No status text, number or table name reaches the user.
    for (int32_t status = -1; status <= 3200; ++status) {
        // The range runs from a negative status through both tables and the statuses up to 3103,
        // gaps included, so a status without a message of its own is tried too. The three
        // fragments are pieces of the technical text. ASSERT ends the test at the first hit
        // instead of reporting thousands.
        const QString text = EBtrieveException(kPath, status).message();
        ASSERT_FALSE(text.contains(QStringLiteral("BTR_")) || text.contains(QStringLiteral("vexaCUST")) ||
                     text.contains(QStringLiteral("(#")))
            << status << ": " << text.toStdString();
    }
}

TEST(EBtrieveException, MessageByStatus)
{
    for (const BtrMessageCase& c : kMessages) {
        SCOPED_TRACE(c.name);
        const EBtrieveException e(kPath, c.status);
        EXPECT_EQ(e.technical(), QString::fromUtf8(c.expected));
        EXPECT_EQ(e.ErrorCode(), c.status);
        // what() has to carry the user's message as UTF-8, not the technical text. The std::string
        // on the right makes this a comparison of characters, not of pointers.
        EXPECT_EQ(e.what(), e.message().toStdString());
    }
}

TEST(EBtrieveException, IsTheSystemsErrorKind)
{
    // Catching by the base reference is the point here: code that handles vx::Error must also get
    // engine failures, with the user's message intact. "Faile" is how the text for status 12
    // begins, even when the path is a bare name without a folder.
    try {
        throw EBtrieveException(QByteArray("x"), 12);
    } catch (const vx::Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Faile \""))) << e.message().toStdString();
        return;
    }
    ADD_FAILURE() << "not caught as vx::Error";
}

TEST(EBtrieveException, StatusTableHasItsGapsExactlyWhereExpected)
{
    for (int32_t status = 0; status <= 133; ++status) {
        SCOPED_TRACE(status);
        // Sixteen of the 134 entries are gaps: 70, 108, the thirteen from 117 to 129, and 131.
        // Entry 130 between them has a text, so the last two gaps must not be joined into one
        // range.
        const bool gap = status == 70 || status == 108 || (status >= 117 && status <= 129) || status == 131;
        const QString text = vx::btrieveStatusText(status);
        if (gap) {
            // A gap answers one blank, not an empty string; the doubled blank in the technical
            // text of status 70 depends on it.
            EXPECT_EQ(text, QStringLiteral(" "));
        } else {
            EXPECT_TRUE(text.startsWith(QStringLiteral("BTR_"))) << text.toStdString();
            EXPECT_TRUE(text.endsWith(QLatin1Char(' ')));
        }
    }
    // The client table has no gaps: each of its 22 entries has a text with the same prefix and
    // trailing blank.
    for (int32_t status = 1001; status <= 1022; ++status) {
        SCOPED_TRACE(status);
        const QString text = vx::btrieveStatusText(status);
        EXPECT_TRUE(text.startsWith(QStringLiteral("BTR_")) && text.endsWith(QLatin1Char(' ')))
            << text.toStdString();
    }
}

TEST(EBtrieveException, NonAsciiTableTexts)
{
    // Whole texts are compared, trailing blank included, so a letter lost in conversion shows up.
    // Rows 46 and 1004 are plain ASCII but have odd shapes: a colon with parentheses, and an
    // underscore before the blank.
    const struct {
        int32_t status;
        const char* text;
    } cases[] = {
        {2, "BTR_ĮV_IŠV_KLAIDA "},
        {18, "BTR_DISKAS_UŽPILDYTAS "},
        {46, "BTR_ACCESS_DENIED: (9.x and higher: Write on 5.x format file) "},
        {75, "BTR_NEUŽTENKA_SERVERIO_ROUTING "},
        {90, "BTR_UŽPILDYTA_PERADRESUOTŲ_ĮRENGINIŲ_LENTELĖ "},
        {110, "BTR_NEGALIMAS_PRIĖJIMAS_PRIE_ARCHYVINIŲ_LOG "},
        {132, "BTR_FAILO_DYDŽIO_RIBA "},
        {1004, "BTR_PAGE_SIZE_ERROR_ "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(vx::btrieveStatusText(c.status), QString::fromUtf8(c.text));
    }
}
