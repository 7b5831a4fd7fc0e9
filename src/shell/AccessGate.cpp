/*
 * Guards protected operations by category, asking for a password at first use and keeping the
 * answer in the caller's state byte. checkAccess takes the text from the installed prompt or else
 * from askPassword, and compares it through a PasswordTable over the caller's record.
 */
#include "shell/AccessGate.h"

#include "data/MyErrors.h"
#include "data/Passwords.h"
#include "shell/MyDlgs.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

constexpr uint8_t kGiven = 0;
constexpr uint8_t kRefused = 1;
constexpr uint8_t kNotAsked = 2;

// A static inside the function is built on first use, so it does not depend on the start-up order
// of other files.
vx::PasswordPrompt& prompt()
{
    static vx::PasswordPrompt p;
    return p;
}

}  // namespace

namespace vx {

// The captions stand in the order of access_type and the index is not checked, so a new enumerator
// needs its caption at the same place.
QString accessCaption(access_type i)
{
    static const char16_t* const captions[] = {u"Skaityti",  u"Rašyti",   u"Redaguoti",     u"Ataskaita",
                                               u"Perkelti",  u"Uždaryti", u"Slaptažodžiai", u"Išduoti"};
    return QString::fromUtf16(captions[i]);
}

QString dbAccessCaption(db_access_type i)
{
    static const char16_t* const captions[] = {u"Žurnalai", u"Dokumentai", u"Atsargos",
                                               u"Turtas",   u"Skolos",     u"Personalas"};
    return QString::fromUtf16(captions[i]);
}

void setPasswordPrompt(PasswordPrompt p) { prompt() = std::move(p); }

std::optional<QString> askPassword(const QString& caption, QWidget* owner)
{
    QDialog box(owner);
    box.setWindowTitle(caption);
    box.setFixedSize(230, 100);
    auto* label = new QLabel(QStringLiteral("Slaptažodis"), &box);
    label->setGeometry(8, 9, 56, 14);
    auto* edit = new QLineEdit(&box);
    edit->setGeometry(72, 6, 121, 20);
    edit->setMaxLength(8);
    edit->setEchoMode(QLineEdit::Password);
    label->setBuddy(edit);
    auto* panel = new QFrame(&box);
    panel->setFrameStyle(QFrame::Box | QFrame::Plain);
    panel->setGeometry((230 - 29) / 2, 100 - 29 - 4, 29, 29);
    auto* ok = new QToolButton(panel);
    ok->setGeometry(3, 3, 20, 20);
    ok->setToolTip(QStringLiteral("Vykdyti"));
    QObject::connect(ok, &QToolButton::clicked, &box, &QDialog::accept);
    QObject::connect(edit, &QLineEdit::returnPressed, &box, &QDialog::accept);
    // Closing the box gives no value, while OK on an empty edit gives an empty string; checkAccess
    // ends the asking on either.
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return edit->text();
}

bool checkAccess(uint8_t& state, QByteArray& record, int entries, int index, const QString& caption,
                 QWidget* owner, bool* upgraded)
{
    if (upgraded)
        *upgraded = false;
    if (state == kNotAsked) {
        PasswordTable table(record, entries);
        if (table.hasPassword(index)) {
            // Refused is stored before the first question, so leaving the loop by a closed box, an
            // empty answer or a third miss keeps the refusal without further code.
            state = kRefused;
            for (int attempt = 1; attempt <= 3 && state == kRefused; ++attempt) {
                const std::optional<QString> typed = prompt() ? prompt()(caption, owner) : askPassword(caption, owner);
                if (!typed || typed->isEmpty())
                    break;
                if (table.checkPassword(index, *typed, upgraded)) {
                    state = kGiven;
                } else if (attempt == 1) {
                    ShowInfo(vx::numberedErrorMessage(1023, {}, {}, {}, 0));
                } else if (attempt == 2) {
                    // The third miss shows no message of its own; it falls through to error 1025
                    // below.
                    ShowInfo(vx::numberedErrorMessage(1024, {}, {}, {}, 0));
                }
            }
        }
    }
    // An earlier refusal comes straight here without a question. A category without a password
    // keeps kNotAsked, passes, and is looked up again next time.
    if (state == kRefused)
        throw EVexadorException(1025);
    return true;
}

}  // namespace vx
