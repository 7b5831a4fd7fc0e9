/*
 * Turns a record manager status and a table's file name into an exception carrying two texts. One
 * is a Lithuanian message for the user that names the folder or store file and says what to do;
 * the other is a technical line with the status name, number and table path. Both are built while
 * the exception is constructed, and both may ask the loaded library for the cause of a server
 * fault. The status tables at the top serve only the technical text, so a new status may need an
 * entry there as well as a case in the user's switch.
 */
#include "data/lBtrErr.h"

#include "data/FaultLog.h"
#include "data/KBL.h"
#include "data/lBtrAPI.h"
#include "platform/btrieve/btrieve.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Statuses 0..133 reported by the engine; empty entries are statuses without a text.
constexpr const char* kStatusTexts[134] = {
    "BTR_SUCCESS",  // 0
    "BTR_INVALID_OPERATION",  // 1
    "BTR_ĮV_IŠV_KLAIDA",  // 2
    "BTR_FAILAS_NE_ATIDARYTAS",  // 3
    "BTR_KEYNOTFOUND",  // 4
    "BTR_KARTOJASI_RAKTINĖ_REIKŠMĖ",  // 5
    "BTR_BADKEYNO",  // 6
    "BTR_DIFFERENT_KEY",  // 7
    "BTR_INVALID_POSITION",  // 8
    "BTR_FAILO_PABAIGA",  // 9
    "BTR_MOD_KEY_ERR",  // 10
    "BTR_NETEISINGAS_FAILO_VARDAS",  // 11
    "BTR_FAILAS_NERASTAS",  // 12
    "BTR_EXTENDED_FILE_ERROR",  // 13
    "BTR_PRE_IMAGE_OPEN_ERROR",  // 14
    "BTR_PRE_IMAGE_IO_ERROR",  // 15
    "BTR_EXPANSION_ERROR",  // 16
    "BTR_CLOSE_ERROR",  // 17
    "BTR_DISKAS_UŽPILDYTAS",  // 18
    "BTR_NEPATAISOMA_KLAIDA",  // 19
    "BTR_NERA_BTRIEVE",  // 20
    "BTR_KEY_BUF_SHORT",  // 21
    "BTR_WRONGBUFFERSIZE",  // 22
    "BTR_POSITION_BLOCK_LENGTH",  // 23
    "BTR_PAGE_SIZE_ERROR",  // 24
    "BTR_CREATE_IO_ERROR",  // 25
    "BTR_NUMBER_OF_KEYS",  // 26
    "BTR_INVALID_KEY_POSITION",  // 27
    "BTR_INVALID_RECORD_LENGTH",  // 28
    "BTR_INVALID_KEY_LENGTH",  // 29
    "BTR_NE_BTRIEVE_FAILAS",  // 30
    "BTR_FILE_ALREADY_EXTENDED",  // 31
    "BTR_EXTEND_IO_ERROR",  // 32
    "BTR_MICROKERNEL_CANNOT_UNLOAD",  // 33
    "BTR_INVALID_EXTENSION_NAME",  // 34
    "BTR_DIRECTORY_ERROR",  // 35
    "BTR_TRANSAKCIJOS_KLAIDA",  // 36
    "BTR_TRANSAKCIJA_AKTYVI",  // 37
    "BTR_TRANSACTION_CTL_IO_ERR",  // 38
    "BTR_END_ABORT_TRANS_ERROR",  // 39
    "BTR_TRANSACTION_MAX_FILES",  // 40
    "BTR_OPERATION_NOT_ALLOWED",  // 41
    "BTR_INCOMPL_ACCEL_ACCESS",  // 42
    "BTR_INVALID_RECORD_ADDRESS",  // 43
    "BTR_NULL_KEY_PATH",  // 44
    "BTR_INCONSISTENT_KEY_FLAGS",  // 45
    "BTR_ACCESS_DENIED: (9.x and higher: Write on 5.x format file)",  // 46
    "BTR_MAX_OPEN_FILES",  // 47
    "BTR_INVALID_ALT_SEQ_DEF",  // 48
    "BTR_KEY_TYPE_ERROR",  // 49
    "BTR_OWNER_ALREADY_SET",  // 50
    "BTR_INVALID_OWNER",  // 51
    "BTR_WRITING_CACHE",  // 52
    "BTR_INVALID_INTERFACE",  // 53
    "BTR_VARIABLE_PAGE_ERROR",  // 54
    "BTR_AUTOINCREMENT_ERROR",  // 55
    "BTR_INCOMPLETE_INDEX",  // 56
    "BTR_EXPANDED_MEMORY_ERROR",  // 57
    "BTR_COMPRESS_BUF_TOO_SHORT",  // 58
    "BTR_FAILAS_JAU_YRA",  // 59
    "BTR_REJECT_COUNT_REACHED",  // 60
    "BTR_WORKSPACE_TOO_SMALL",  // 61
    "BTR_INCORRECT_DESCRIPTOR",  // 62
    "BTR_DATABUFF_ERR_EXT_INSERT",  // 63
    "BTR_FILTER_LIMIT_REACHED",  // 64
    "BTR_INCORRECT_FIELD_OFFSET",  // 65
    "BTR_MAXIMUM_NO_DATABASES",  // 66
    "BTR_CANNOT_OPEN_SQL_DICT",  // 67
    "BTR_CANNOT_PERFORM_RI_DELETE",  // 68
    "BTR_DELETE_ON_DAMAGED_FILE",  // 69
    "",  // 70
    "BTR_RI_DEFINITION_VIOLATION",  // 71
    "BTR_CANT_OPEN_RI_REFD_FILE",  // 72
    "BTR_RI_REF_OUT_OF_SYNC",  // 73
    "BTR_BTRIEVE_ABORTED_TRANS",  // 74
    "BTR_NEUŽTENKA_SERVERIO_ROUTING",  // 75
    "BTR_RI_FILE_CONFLICT",  // 76
    "BTR_APP_WAIT_ERROR",  // 77
    "BTR_DEADLOCK",  // 78
    "BTR_PROGRAMMING_ERROR",  // 79
    "BTR_CONFLICT",  // 80
    "BTR_LOCK_ERROR",  // 81
    "BTR_LOST_POSITION",  // 82
    "BTR_READ_OUTSIDE_TRANS",  // 83
    "BTR_RECORD_IN_USE",  // 84
    "BTR_FAILAS_UÞIMTAS",  // 85
    "BTR_FILE_TABLE_FULL",  // 86
    "BTR_HANDLE_TABLE_FULL",  // 87
    "BTR_INCOMPATIBLE_OPEN_MODE",  // 88
    "BTR_VARDO_KLAIDA",  // 89
    "BTR_UŽPILDYTA_PERADRESUOTŲ_ĮRENGINIŲ_LENTELĖ",  // 90
    "BTR_SERVER_ERROR",  // 91
    "BTR_TRANSACTION_TABLE_FULL",  // 92
    "BTR_INCOMPATIBLE_LOCK_TYPE",  // 93
    "BTR_PERMISSION_ERROR",  // 94
    "BTR_SESSION_NOT_VALID",  // 95
    "BTR_NETWARE_ERROR",  // 96
    "BTR_DATA_BUFFER_TOO_SMALL",  // 97
    "BTR_INTERNAL_TRANS_ERROR",  // 98
    "BTR_CANT_ACCESS_NET_RUNTIME",  // 99
    "BTR_NO_CACHE_BUFFERS",  // 100
    "BTR_NO_SYSTEM_MEMORY",  // 101
    "BTR_NO_STACK_SPACE",  // 102
    "BTR_CHUNK_OFFSET_TOO_BIG",  // 103
    "BTR_BAD_LOCALE",  // 104
    "BTR_CANT_CREATE_WITH_VATS",  // 105
    "BTR_CHUNK_CANT_GET_NEXT",  // 106
    "BTR_CHUNK_ON_PRE6_FILE",  // 107
    "",  // 108
    "BTR_TRANSACTION_TO_COMPLEX",  // 109
    "BTR_NEGALIMAS_PRIĖJIMAS_PRIE_ARCHYVINIŲ_LOG",  // 110
    "BTR_ARCHIVAL_FILENAME_NOT_FOUND",  // 111
    "BTR_FILE_IN_USE",  // 112
    "BTR_CANNOT_FIND_ARCHIVAL_LOG",  // 113
    "BTR_INVALID_ARCHIVAL_LOG",  // 114
    "BTR_CANNOT_ACCESS_ARCHIVAL_LOG",  // 115
    "BTR_FILE_OWNED_BY_ANOTHER (or differrent share names)",  // 116
    "",  // 117
    "",  // 118
    "",  // 119
    "",  // 120
    "",  // 121
    "",  // 122
    "",  // 123
    "",  // 124
    "",  // 125
    "",  // 126
    "",  // 127
    "",  // 128
    "",  // 129
    "BTR_NO_SYSTEM_LOCKS",  // 130
    "",  // 131
    "BTR_FAILO_DYDŽIO_RIBA",  // 132
    "BTR_DEVELOPERS_KIT",  // 133
};

// Statuses 1001..1022 reported by the client side.
constexpr const char* kClientStatusTexts[22] = {
    "BTR_LOCK_PARAM_RANGE_ERR",  // 1001
    "BTR_MEMORY_ALLOCATION_ERROR",  // 1002
    "BTR_INVALID_MEMORY_SIZE",  // 1003
    "BTR_PAGE_SIZE_ERROR_",  // 1004
    "BTR_TEMP_DRIVE_INVALID",  // 1005
    "BTR_TEMP_BUFFER_PARAMETER_RANGE_ERR",  // 1006
    "BTR_FILE_PARAM_RANGE_ERR",  // 1007
    "BTR_INIT_PARAMETER_INVALID",  // 1008
    "BTR_TRANS_PARAMETER_INVALID",  // 1009
    "BTR_ACCESS_ERROR_ON_TRANS",  // 1010
    "BTR_COMPRESS_BUFF_RANGE_ERR",  // 1011
    "BTR_INVALID_N_OPTION",  // 1012
    "BTR_TASK_LIST_FULL",  // 1013
    "BTR_STOP_WARNING",  // 1014
    "BTR_POINTER_ERROR",  // 1015
    "BTR_ALREADY_INITIALIZED",  // 1016
    "BTR_WBTRVRES_NOT_FOUND",  // 1017
    "BTR_CALLBACK_ERROR",  // 1018
    "BTR_CALLBACK_CANCELLED_OP",  // 1019
    "BTR_REQUESTER_ERR",  // 1020
    "BTR_BTRIEVE_INITIALIZATION_ERR",  // 1021
    "BTR_BTRIEVE_UŽDAROMAS",  // 1022
};

}  // namespace

namespace vx {

// Looks a status up in two dense tables, then in a short list of scattered numbers. An empty table
// entry still yields a single space, while a number known to none of them yields an empty string,
// so a caller testing isEmpty() tells only the latter apart.
QString btrieveStatusText(int32_t status)
{
    // The status is the index, which is why statuses without a text keep an empty entry: removing
    // one would shift all later names. The bounds match the 134 elements, 0 to 133.
    if (status >= 0 && status <= 133)
        return QString::fromUtf8(kStatusTexts[status]) + QLatin1Char(' ');
    // The second table starts at 1001, so status 1004 reads index 3, "BTR_PAGE_SIZE_ERROR_", and
    // 1022 reads the last index, 21.
    if (status >= 1001 && status <= 1022)
        return QString::fromUtf8(kClientStatusTexts[status - 1001]) + QLatin1Char(' ');
    // These texts are complete as they stand; unlike the table names, they get no space added, and
    // some carry their own at the end.
    switch (status) {
    case 161:
        return QStringLiteral("Viršytas maksimalus vartotojų skaičius ");
    case 3012:
        // Shown on every system: the record manager may need elevated rights to start.
        return QStringLiteral("Nepasiekiamas lokalus Btrieve")
               + QStringLiteral(". Pervasive Sql turi buti paleista \"Run this program as an administrator\"");
    case 3013:
        return QStringLiteral("Neprieinamas serverinis Btrieve");
    case 3014:
        return QStringLiteral("Nerastas vietinis/serverio Btrieve ");
    case 3016:
        return QStringLiteral("BTrieve vidinė klaida. Peržiūrėkite PVSW.LOG");
    case 3103:
        return QStringLiteral("Nerastas serveris arba neveikia BTrieve");
    case 8020:
        return QStringLiteral("Nesuinstaliuotas Btrieve (Pervasive Sql)");
    default:
        // Unknown status: the technical line then starts directly with its number.
        return QString();
    }
}

}  // namespace vx

namespace {

QString quoted(const QString& aText) { return QLatin1Char('"') + aText + QLatin1Char('"'); }

// A file of a folder is a table in the folder's one store file (or on the server its
// connection file names): the file a user can find, back up and put back.
QString storeFileOf(const QFileInfo& aTable)
{
    // The presence of the connection file decides: a folder that has it is named by it even if a
    // local store file lies beside it. For a table "X" in "/data/firm" the result is
    // "/data/firm/vexador.server" or else "/data/firm/vexador.sqlite", which is not itself checked
    // for existence.
    const QString server = aTable.absolutePath() + QStringLiteral("/vexador.server");
    return QDir::toNativeSeparators(QFileInfo::exists(server) ? server
                                                              : aTable.absolutePath() + QStringLiteral("/vexador.sqlite"));
}

// What happened to which file or folder and what the user can do, in the user's words; the
// status itself goes to the fault log.
QString userMessage(const QString& aPath, int32_t aStatus)
{
    // Used only for its folder part: the table's own name appears in none of these messages,
    // because no separate file of that name exists for the user to look for.
    const QFileInfo table(aPath);
    const QString folder = quoted(QDir::toNativeSeparators(table.absolutePath()));
    // Worked out before the switch for every status. With the folder missing, the check for a
    // connection file is simply false and the local store name results.
    const QString store = quoted(storeFileOf(table));
    // Starts with a space because it is appended after a finished sentence, and ends with a full
    // stop, so nothing may follow it directly.
    const QString restore = QStringLiteral(" Atkurkite katalogą ") + folder +
                            QStringLiteral(" iš atsarginės kopijos (Priežiūra -> Atkūrimas) arba pasirinkite kitą "
                                           "įmonę (Paruošimas -> Įmonė).");
    // Statuses share a case when the user's remedy is the same; the number that tells them apart
    // stays in the technical text and in FErrorCode.
    switch (aStatus) {
    case vxbtr::kAccessDenied:
    case vxbtr::kOtherServer:
        return QStringLiteral("Į katalogą ") + folder + QStringLiteral(" rašyti negalima (failas ") + store +
               QStringLiteral("). Leiskite rašyti į šį katalogą arba perkelkite įmonę į katalogą, į kurį rašyti "
                              "galima.");
    case vxbtr::kNotBtrieveFile:
        // Also a store a later version of the program changed: a backup put back over it
        // would lose the books kept since, so that case is named first.
        return QStringLiteral("Failas ") + store +
               QStringLiteral(" sugadintas, tai ne duomenų failas arba jį padarė naujesnė programos versija. Jei "
                              "įmonę jau atidarė naujesnė programos versija, dirbkite ja; kitaip atkurkite katalogą ") +
               folder + QStringLiteral(" iš atsarginės kopijos.");
    // Damage inside a store that is otherwise recognised: here restoring is advised outright,
    // without the warning about a newer program given above.
    case vxbtr::kDamagedRecord:
        return QStringLiteral("Failas ") + store + QStringLiteral(" sugadintas.") + restore;
    case vxbtr::kDiskFull:
        return QStringLiteral("Diske, kuriame yra katalogas ") + folder +
               QStringLiteral(", nebeliko vietos. Atlaisvinkite vietos ir pakartokite.");
    // Retrying comes first, since a disk or network fault may pass; the restore advice is added
    // for the case that it does not.
    case vxbtr::kIoError:
    case vxbtr::kTransactionError:
        return QStringLiteral("Nepavyko perskaityti arba įrašyti failo ") + store +
               QStringLiteral(" (disko ar tinklo klaida); nebaigti pakeitimai neišsaugoti. Pakartokite; jei klaida "
                              "kartojasi, patikrinkite diską.") + restore;
    // The table is what is missing, so the message speaks of data lacking in the store file rather
    // than of a file not found.
    case vxbtr::kFileNotFound:
        return QStringLiteral("Faile ") + store + QStringLiteral(" trūksta įmonės duomenų.") + restore;
    // No restore text here: the usual way out is to choose another company or correct the folder,
    // so the message leads there.
    case vxbtr::kDirectoryError:
        return QStringLiteral("Katalogas ") + folder +
               QStringLiteral(" nerastas. Pasirinkite kitą įmonę arba nurodykite įmonės katalogą (Paruošimas -> "
                              "Įmonė).");
    // Another user or program holds the record or the file; waiting is enough, so nothing is said
    // about damage or restoring.
    case vxbtr::kRecordInUse:
    case vxbtr::kFileInUse:
        return QStringLiteral("Failą ") + store +
               QStringLiteral(" šiuo metu užėmė kitas vartotojas ar programa. Palaukite ir pakartokite.");
    // The record changed between reading and writing it back. Repeating the save alone would not
    // help, so the user is told to refresh the window first.
    case vxbtr::kConflict:
    case vxbtr::kLostPosition:
        return QStringLiteral("Įrašą, kol su juo dirbote, pakeitė kitas vartotojas (failas ") + store +
               QStringLiteral("). Atnaujinkite langą ir pakartokite.");
    // Names the store, not the key: which code or number clashed is not known at this point.
    case vxbtr::kDuplicateKey:
        return QStringLiteral("Toks įrašas faile ") + store +
               QStringLiteral(" jau yra. Pakeiskite kodą ar numerį ir išsaugokite dar kartą.");
    // Also reached when the library loads but lacks the entry that was called, as the wrappers
    // answer both with the same status.
    case vxbtr::kNoEngine:
        return QStringLiteral("Nepavyko įkelti duomenų tvarkyklės, todėl katalogo ") + folder +
               QStringLiteral(" duomenys nepasiekiami. Įdiekite programą iš naujo.");
    // The braces give text a scope of its own; without them the later case labels would jump over
    // its initialisation and the switch would not compile.
    case vxbtr::kServerError: {
        QString text = QStringLiteral("Nepasiekiamas katalogo ") + folder + QStringLiteral(" duomenų serveris");
        // The cause is optional: with one the sentence reads "serveris: cause. Patikrinkite...",
        // without it the full stop follows "serveris" at once.
        if (const QString cause = vx::btrieveServerFault(); !cause.isEmpty())
            text += QStringLiteral(": ") + cause;
        return text + QStringLiteral(". Patikrinkite ryšį ir pakartokite.");
    }
    // Differs from the case above in that a connection existed and broke, hence the added notice
    // that unfinished changes were not saved.
    case vxbtr::kSessionLost:
        return QStringLiteral("Nutrūko ryšys su katalogo ") + folder +
               QStringLiteral(" duomenų serveriu; nebaigti pakeitimai neišsaugoti. Patikrinkite ryšį ir pakartokite.");
    case vxbtr::kNoMemory:
        return QStringLiteral("Pritrūko atminties dirbant su failu ") + store +
               QStringLiteral(". Uždarykite kitas programas ir pakartokite.");
    // Every status without advice of its own ends here. The message points to the fault log by its
    // path, because the number and table name are not shown to the user.
    default:
        return QStringLiteral("Nepavyko dirbti su failu ") + store +
               QStringLiteral(". Pakartokite; jei klaida kartojasi, išsaugokite atsarginę kopiją ir kreipkitės į "
                              "programos prižiūrėtoją (klaidos aprašas – žurnale ") +
               quoted(vx::faultLogFile()) + QStringLiteral(").");
    }
}

// The record manager's own words: its status text and number and the table, for the log.
QString technicalMessage(const QByteArray& fileName, int32_t status)
{
    // Here the table's full path is kept, unlike in the user's message, so the log tells which
    // table failed.
    const QString path = Kbl2String(fileName);
    // Status 4 gives: BTR_KEYNOTFOUND  (#4) -> "path". The two spaces come from the one
    // btrieveStatusText adds to a table name and the one before the bracket.
    QString technical = vx::btrieveStatusText(status) + QStringLiteral(" (#") + QString::number(status) +
                        QStringLiteral(") -> \"") + path + QStringLiteral("\"");
    // A server folder's fault says which of its causes it is.
    if (status == vxbtr::kServerError)
        if (const QString cause = vx::btrieveServerFault(); !cause.isEmpty())
            technical += QStringLiteral(": ") + cause;
    // The full stop is added last so that it also closes a line extended by a server cause.
    return technical + QLatin1Char('.');
}

}  // namespace

// The base class receives the user's text, while the number and the technical line are kept beside
// it. The library remembers only the cause of its last server fault, so the exception has to be
// constructed right after the failing call, before another operation can replace that cause.
EBtrieveException::EBtrieveException(const QByteArray& aFileName, int32_t aErrorCode)
    : vx::Error(userMessage(Kbl2String(aFileName), aErrorCode)),
      FErrorCode(aErrorCode),
      FTechnical(technicalMessage(aFileName, aErrorCode))
{
}
