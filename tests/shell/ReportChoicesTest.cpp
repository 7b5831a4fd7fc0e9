// The words of a run's choices: a range only when narrowed from the offer (one bound when both
// are one), an option only off the dialog's own choice (a bare "Taip" or "Ne" after its group's
// title), a group of check boxes only when one differs from the offer; and the viewer's
// document name taking them after its title, made words alike.
#include "shell/ReportChoices.h"

#include "shell/ReportExport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>


namespace {

// A titled group of radio buttons whose ids are their indexes, with the first one checked. aItems
// must not be empty, since button(0) would then be null. The buttons are children of the box,
// which frees them.
struct OptionBox {
    explicit OptionBox(const QString& aTitle, const QStringList& aItems) : box(aTitle)
    {
        auto* layout = new QVBoxLayout(&box);
        for (int i = 0; i < aItems.size(); ++i) {
            auto* b = new QRadioButton(aItems[i], &box);
            layout->addWidget(b);
            group.addButton(b, i);
        }
        group.button(0)->setChecked(true);
    }
    QGroupBox box;
    QButtonGroup group;
};

TEST(ReportChoices, RangesOptionsAndChecksSayOnlyWhatDiffersFromTheOffer)
{
    // Each range is compared with an offer of A1 to Z9. An empty upper bound differs from Z9, so
    // it counts as narrowed and leaves the dash with nothing after it.
    const struct {
        const char* what;
        const char *from, *to;
        const char* words;
    } ranges[] = {
        {"the offer", "A1", "Z9", ""},
        {"the offer, blanks aside", " A1 ", "Z9 ", ""},
        {"one code", "K1", "K1", "kodai K1"},
        {"narrowed", "A1", "K5", "kodai A1–K5"},
        {"no upper bound", "A1", "", "kodai A1–"},
    };
    for (const auto& r : ranges) {
        SCOPED_TRACE(r.what);
        vx::ReportChoices c;
        c.range(QStringLiteral("kodai"), QString::fromUtf8(r.from), QString::fromUtf8(r.to), QStringLiteral("A1"),
                QStringLiteral("Z9"));
        EXPECT_EQ(c.text(), QString::fromUtf8(r.words));
    }

    OptionBox sort(QStringLiteral("Rūšiuoti pagal"), {QStringLiteral("Kodą"), QStringLiteral("&Datą")});
    OptionBox round(QStringLiteral("Apvalinti"), {QStringLiteral("Ne"), QStringLiteral("Taip")});
    OptionBox paid(QStringLiteral("Grąžintas skolas"), {QStringLiteral("Taip"), QStringLiteral("Ne")});
    vx::ReportChoices offered;
    for (const QButtonGroup* g : {&sort.group, &round.group, &paid.group})
        offered.option(g);
    // Naming 0 as the offered id gives the same result as leaving the argument out: the checked
    // first button adds no words.
    offered.option(&sort.group, 0);
    EXPECT_EQ(offered.text(), QString());
    sort.group.button(1)->setChecked(true);
    round.group.button(1)->setChecked(true);
    paid.group.button(1)->setChecked(true);
    vx::ReportChoices changed;
    for (const QButtonGroup* g : {&sort.group, &round.group, &paid.group})
        changed.option(g);
    // The ampersand that marks the shortcut in "&Datą" is dropped. "Datą" stands without its
    // title, while "Taip" and "Ne" would mean nothing alone and so follow theirs.
    EXPECT_EQ(changed.text(), QStringLiteral("Datą Apvalinti Taip Grąžintas skolas Ne"));
    vx::ReportChoices ownOffer;
    ownOffer.option(&sort.group, 1);  // a dialog that offers the second choice
    EXPECT_EQ(ownOffer.text(), QString());

    QCheckBox used(QStringLiteral("Naudojamą")), ended(QStringLiteral("Baigtą"));
    used.setChecked(true);
    vx::ReportChoices same;
    same.checks(QStringLiteral("Įtraukti"), {{&used, true}, {&ended, false}});
    EXPECT_EQ(same.text(), QString());
    ended.setChecked(true);
    vx::ReportChoices more;
    // One box that differs brings in the whole group: the title and then every checked box,
    // including "Naudojamą", which is still as offered.
    more.checks(QStringLiteral("Įtraukti"), {{&used, true}, {&ended, false}});
    EXPECT_EQ(more.text(), QStringLiteral("Įtraukti Naudojamą Baigtą"));
    used.setChecked(false);
    ended.setChecked(false);
    vx::ReportChoices none;
    none.checks(QStringLiteral("Įtraukti"), {{&used, true}, {&ended, false}});
    EXPECT_EQ(none.text(), QStringLiteral("Įtraukti")) << "nothing taken is a choice too";
}

TEST(ReportChoices, TheDocumentNameTakesThemAfterItsTitleAsWords)
{
    // A title row joins the name with its dots turned into blanks, so 2024.03.31 becomes 2024 03
    // 31. The choices go through the same change: "K.1/K.2" ends as "K 1 K 2", with no slash left
    // to act as a folder separator.
    const QList<QStringList> title{{QStringLiteral("VISI LIKUČIAI 2024.03.31")}};
    EXPECT_EQ(ReportDocumentName(QStringLiteral("Atsargų ataskaita"), title, {}),
              QStringLiteral("Atsargų ataskaita VISI LIKUČIAI 2024 03 31"));
    EXPECT_EQ(ReportDocumentName(QStringLiteral("Atsargų ataskaita"), title, {}, QStringLiteral("kodai K.1/K.2 Datą")),
              QStringLiteral("Atsargų ataskaita VISI LIKUČIAI 2024 03 31 kodai K 1 K 2 Datą"));
}

}  // namespace
