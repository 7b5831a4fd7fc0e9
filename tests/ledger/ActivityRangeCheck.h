#pragma once
// What the two activity report dialogs share in their range fields: they open on the proposed
// range aProposed, and what is typed into them is the range Request() asks (the property
// codes trimmed, the first and last header's property kept from the proposal).
#include "data/DUtils.h"
#include "shell/Comps.h"

#include <QDate>
#include <gtest/gtest.h>

#include <utility>

namespace vxtest {

template <class Form, class Request>
void expectActivityRange(Form& f, const Request& aProposed)
{
    const std::pair<TLookupEdit*, QString> proposed[] = {
        {f.elFrAcct, aProposed.FrAcct}, {f.elToAcct, aProposed.ToAcct}, {f.elFrJournal, aProposed.FrJournal},
        {f.elToJournal, aProposed.ToJournal}, {f.elFrPty, aProposed.FrPty}, {f.elToPty, aProposed.ToPty}};
    for (const auto& [edit, text] : proposed)
        EXPECT_EQ(edit->text(), text) << qPrintable(edit->objectName());
    EXPECT_EQ(DateTime2IntDate(f.dtFrDate->Date()), aProposed.From);
    EXPECT_EQ(DateTime2IntDate(f.dtToDate->Date()), aProposed.To);

    f.elFrAcct->setText(QStringLiteral("120"));
    f.elToAcct->setText(QStringLiteral("2711"));
    f.elFrJournal->setText(QStringLiteral("J1"));
    f.elToJournal->setText(QStringLiteral("J2"));
    f.elFrPty->setText(QStringLiteral(" P1 "));
    f.elToPty->setText(QStringLiteral("P2"));
    f.dtFrDate->setDate(QDate(2024, 2, 15));
    f.dtToDate->setDate(QDate(2024, 6, 30));
    const Request r = f.Request();
    EXPECT_EQ(r.FrAcct, QStringLiteral("120"));
    EXPECT_EQ(r.ToAcct, QStringLiteral("2711"));
    EXPECT_EQ(r.FrJournal, QStringLiteral("J1"));
    EXPECT_EQ(r.ToJournal, QStringLiteral("J2"));
    EXPECT_EQ(r.FrPty, QStringLiteral("P1"));
    EXPECT_EQ(r.ToPty, QStringLiteral("P2"));
    EXPECT_EQ(r.FirstPty, aProposed.FirstPty);
    EXPECT_EQ(r.LastPty, aProposed.LastPty);
    EXPECT_EQ(r.From, 20240215);
    EXPECT_EQ(r.To, 20240630);
}

}  // namespace vxtest
