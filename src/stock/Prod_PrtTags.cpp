/*
 * Names the value tags of the stock list's template and reduces a cell's text to the code of one
 * tag. A tag's number is its place in kNames counted from 1, so that list and the Tag enum must
 * keep the same order. codedText rewrites names as a code, and codesIn then finds the codes in the
 * result.
 */
#include "stock/Prod_PrtTags.h"

#include "shell/TemplateFiller.h"

#include <array>

namespace vx::stocktags {

namespace {

const std::array<const char*, kTagCount> kNames = {
    "DATE_STRING", "DATE", "COMPANY.NAME", "COMPANY.REGISTER", "COMPANY.ADDRESS1", "COMPANY.ADDRESS2",
    "COMPANY.ADDRESS3", "COMPANY.PHONE", "COMPANY.FAX", "STORE", "PAGE#", "NO", "CODE", "NAME", "MS", "QTY",
    "PURCHASE_PRICE", "SALE_PRICE", "AMOUNT", "SUME", "TOTAL", "TAX_NAME", "TAX", "WORDS", "MANAGER", "ACCOUNTANT",
    "STAND", "SECTION", "CONTROL_ACCOUNT", "LONG_DATE_STRING", "LONG_DATE", "WORDS.NUMBER", "WORDS.QUANTITY",
    "FOOTER.QTY", "CONCLUSION.QTY"};

const TemplateTags& stockTags()
{
    static const TemplateTags tags(kNames);
    return tags;
}

}  // namespace

QString tagName(int aTag) { return stockTags().name(aTag); }

QString tagCode(int aTag) { return stockTags().code(aTag); }

QString codedText(const QString& aText)
{
    if (!aText.contains(u'@'))
        return aText;
    // The longest name found at each place of the text.
    std::vector<int> longestAt(static_cast<size_t>(aText.size()), 0);
    for (int tag = 1; tag <= kTagCount; ++tag) {
        const QString name = u'@' + tagName(tag);
        for (qsizetype at = aText.indexOf(name); at >= 0; at = aText.indexOf(name, at + 1)) {
            int& longest = longestAt[static_cast<size_t>(at)];
            // Tags are tried in number order, but the longest match at a place wins: @WORDS.NUMBER
            // first matches WORDS (24), then WORDS.NUMBER (32) replaces it.
            if (longest == 0 || tagName(longest).size() < name.size() - 1)
                longest = tag;
        }
    }
    int winner = 0;
    for (const int tag : longestAt)
        winner = std::max(winner, tag);
    return winner == 0 ? aText : tagCode(winner);
}

std::vector<int> codesIn(const QString& aText) { return stockTags().held(aText); }

}  // namespace vx::stocktags
