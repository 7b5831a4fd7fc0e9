#pragma once
// The access-password gate of the record dialogs: one state byte per category (2 not
// asked since the company's settings were loaded, 1 refused, 0 given) and the category's
// entry in a password settings record. The first use of a protected category asks in a
// small modal box, three times at most; a refusal lasts until the settings are loaded
// again. Refusal raises error 1025. UI thread only.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

enum access_type { pwREAD, pwADD, pwEDIT, pwREPORT, pwPOSTING, pwPERIODIC, pwCONTROL, pwINV_STATUS };
enum db_access_type {
    dbpwGENERAL_LEDGER, dbpwDOCUMENTS, dbpwPRODUCTS, dbpwFIXED_ASSETS, dbpwCREDITS, dbpwPERSONNEL
};

namespace vx {

QString accessCaption(access_type i);
QString dbAccessCaption(db_access_type i);

// What the password box answered: the typed text, or nothing when it was closed without OK.
using PasswordPrompt = std::function<std::optional<QString>(const QString& caption, QWidget* owner)>;
// Tests answer the box through this seam; the empty function restores the real box.
void setPasswordPrompt(PasswordPrompt prompt);

// The gate of one category: state is its state byte, record the settings record of its
// kind with `entries` entries. True when the operation may go on; raises EVexadorException
// 1025 when the category is refused. owner is the window the box is centred on.
// upgraded, when given, tells that a right answer replaced an entry of an earlier
// version by its hash, so the record should be stored.
bool checkAccess(uint8_t& state, QByteArray& record, int entries, int index, const QString& caption,
                 QWidget* owner, bool* upgraded = nullptr);

// The real box: "Slaptažodis" edit of at most 8 characters, hidden input, one OK button.
std::optional<QString> askPassword(const QString& caption, QWidget* owner);

}  // namespace vx
