/*
 * Gathers the values of one asset's acceptance act and writes them into a template sheet. Values
 * come from the card, the loaded settings and the chart of accounts, and are collected into one
 * plain struct before the workbook is touched. The fill then turns placeholder names into numbered
 * codes and answers the filler's callback cell by cell, choosing text or number by code. The
 * settings must be loaded before the values are gathered, since they are read at fixed byte
 * offsets.
 */
#include "assets/FAssAct.h"

#include "assets/FassFormReport.h"
#include "data/Acct_Dat.h"
#include "data/DUtils.h"
#include "data/DcmRound.h"
#include "data/GnrlSettings.h"
#include "data/Gnrl_Dat.h"
#include "data/GnrlLayout.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/SysUtils.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerRun.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "shell/TemplateFiller.h"

#include <cstring>
#include <vector>

namespace vx::fa {

namespace {

// Longest stored texts of the order number and of a commission member's position and name; they go
// with the offsets used below, so change them only together with the record layout.
constexpr int kOrderNoMax = 15, kPositionMax = 31, kNameMax = 63;

// Built on the first call and shared by later fills.
const TemplateTags& actTags()
{
    static const TemplateTags tags(std::vector<QString>(kFormPlaceholderNames.begin(), kFormPlaceholderNames.end()));
    return tags;
}

QString settingText(const QByteArray& aRecord, int aAt, int aLength)
{
    return Kbl2String(countedTextAt(aRecord, aAt, aLength)).trimmed();
}

}  // namespace

// "Gen. direktorius Jonas Jonaitis" first splits at 4; "Gen." ends with a dot, so the split moves
// to the blank at 16, after "direktorius". "Gen. Jonaitis" has no further blank and keeps the
// split at 4.
ManagerParts splitManager(const QString& aText)
{
    const QString text = aText.trimmed();
    qsizetype split = text.indexOf(u' ');
    if (split < 0)
        return {QString(), text};
    if (text.left(split).endsWith(u'.')) {
        // Skips a run of blanks; otherwise a second blank after the dot would be taken for the end
        // of the next word.
        qsizetype next = split;
        while (next < text.size() && text[next] == u' ')
            ++next;
        const qsizetype after = text.indexOf(u' ', next);
        if (after >= 0)
            split = after;
    }
    return {text.left(split).trimmed(), text.mid(split).trimmed()};
}

QString usefulLifeYears(int32_t aStartDate, int32_t aEndDate)
{
    // Dates are yyyymmdd numbers and the day is ignored: 20200131 to 20231201 is 3 * 12 + 11 = 47
    // months, shown as "3,92".
    const int months = (aEndDate / 10000 - aStartDate / 10000) * 12 + aEndDate / 100 % 100 - aStartDate / 100 % 100;
    QString years = QString::number(months / 12.0, 'f', 2).replace(u'.', u',');
    // Only a whole number of years loses its decimals; six months stay "0,50".
    if (years.endsWith(QStringLiteral(",00")))
        years.chop(3);
    return years;
}

ActValues actValues(const fixed_assets_header_record_type& aCard, TVexaBtrieve& aAccounts)
{
    ActValues v;
    v.Card = aCard;
    v.CompanyName = settingText(CompanyInfo, gnrl::CompanyNameAt, gnrl::CompanyNameMax);
    v.AccountName = aCard.ControlAccount.text();
    // The lookup moves the caller's position in aAccounts. When it fails, the code set above stays
    // as the name.
    if (findEqual(aAccounts, keys::ACCT::Code, aCard.ControlAccount.Chars, sizeof aCard.ControlAccount.Chars))
        v.AccountName = rec<account_record_type>(aAccounts).Name.text();
    v.Manager = splitManager(managerName(gnrl::ManagerAt).trimmed());
    // Copied bytewise because the date sits at a byte offset that need not be aligned for an
    // int32_t.
    std::memcpy(&v.OrderDate, DefaultFA2.constData() + gnrl::FaOrderDateAt, sizeof v.OrderDate);
    v.OrderNo = settingText(DefaultFA2, gnrl::FaOrderNoAt, kOrderNoMax);
    for (int i = 0; i < 3; ++i) {
        // Members lie one after another, each with the position first and the name at a fixed
        // offset within the entry.
        const int at = gnrl::FaBoardAt + i * gnrl::FaBoardMemberSize;
        v.Positions[std::size_t(i)] = settingText(DefaultFA2, at, kPositionMax);
        v.Names[std::size_t(i)] = settingText(DefaultFA2, at + gnrl::FaBoardNameOffset, kNameMax);
    }
    return v;
}

void fillAcceptanceAct(TemplateWorkbook& aBook, const ActValues& v, const TemplateProgress& aProgress)
{
    // The sheet must be selected before its extent is measured.
    aBook.selectSheet(1);
    int rows = 0, columns = 0;
    XlsTemplateSize(aBook, rows, columns);
    if (rows <= 0 || columns <= 0)
        throw EVexadorException(11, aBook.fileName());
    const fixed_assets_header_record_type& c = v.Card;
    TemplateFiller filler(aBook, actTags(), rows, columns, TemplateFiller::Cells::Texts, aProgress);
    // Has to run before fillHeader, whose callback knows placeholders by number alone.
    filler.namesToCodes();
    filler.fillHeader([&](const TagCell& aCell) {
        TagCellValue value;
        value.startCell(aCell);
        // The highest placeholder of the act's own wins; others leave the cell empty.
        for (const int n : aCell.tags) {
            // Both setters clear the other kind, so a later tag fully replaces an earlier one: 13
            // then 18 leaves just the start value as a number. The last handled tag wins, which
            // makes it the highest while the tags come in ascending order.
            const auto text = [&](const QString& aText) {
                value.tmpStr = aText;
                value.tmpNumber.reset();
            };
            const auto number = [&](double aNumber) {
                value.tmpStr.clear();
                value.tmpNumber = aNumber;
            };
            switch (n) {
            case 4: text(v.CompanyName); break;
            case 13: text(c.ItemName.text()); break;
            case 14: {
                // A leading no-break space keeps the spreadsheet from reading "0123" as 123.
                const QString code = c.Code.text();
                text(code.startsWith(u'0') ? QChar(0x00A0) + code : code);
                break;
            }
            case 15: text(IntDate2LongStr4(c.PrchDate)); break;
            case 16: text(IntDate2LongStr4(c.StartDate)); break;
            case 17: text(IntDate2LongStr4(c.EndDate)); break;
            case 18: number(moneyNumber(c.StartValue)); break;
            case 22: number(moneyNumber(c.EndValue)); break;
            case 23: text(v.AccountName); break;
            case 46: text(c.PrchDoc.text()); break;
            case 47: text(v.Manager.Position); break;
            case 48: text(v.Manager.Name); break;
            case 49: text(IntDate2LongStr4(v.OrderDate)); break;
            case 50: text(v.OrderNo); break;
            // Odd codes are positions and even ones names: 53 gives (53 - 51) / 2 = 1, the second
            // member, and 54 gives that member's name.
            case 51:
            case 53:
            case 55: text(v.Positions[std::size_t((n - 51) / 2)]); break;
            case 52:
            case 54:
            case 56: text(v.Names[std::size_t((n - 52) / 2)]); break;
            case 57:
            case 58:
            case 59: {
                const std::size_t i = std::size_t(n - 57);
                text(v.Positions[i] + QLatin1Char(' ') + v.Names[i]);
                break;
            }
            case 60: text(usefulLifeYears(c.StartDate, c.EndDate)); break;
            // An unknown code keeps what an earlier tag of the cell has set.
            default: break;
            }
        }
        value.writeCell(aBook);
    });
}

}  // namespace vx::fa
