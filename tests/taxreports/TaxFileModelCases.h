#pragma once
// What the tests of a tax file over random books share: a seed's run turned into the outcome a
// model script reads (the file schema-checked and kept, or the refusal, which must leave no
// file), the header values the model takes as they are, and the verdict of the model over all
// the seeds' cases.
#include "taxreports/iSafFixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <functional>
#include <random>
#include <string_view>

namespace vxtest {

// A few dozen books keep a run of the model short.
inline constexpr unsigned kModelSeeds = 40;

// The own company and what the header writes from the clock and the settings of the fixture
// (iSafCompany), merged with aBooks.
QJsonObject taxFileBooks(QJsonObject aBooks);

// Runs aRun, which writes aPath; answers {"file": a copy at aKept} after checking the file with
// the official aSchema, or {"error": its number (0 when it has none), "message"} after
// checking that no file was left.
QJsonObject taxFileOutcome(const std::function<void()>& aRun, const QString& aPath, const QString& aSchema,
                           const QString& aKept);

// The random choices of one seed's books.
class SeededChoices {
public:
    explicit SeededChoices(unsigned aSeed) : rng_(aSeed) {}
    int pick(int aCount) { return std::uniform_int_distribution<int>(0, aCount - 1)(rng_); }
    bool chance(double aProbability) { return std::uniform_real_distribution<double>(0, 1)(rng_) < aProbability; }
    template <typename T, std::size_t N>
    const T& oneOf(const T (&aItems)[N])
    {
        return aItems[std::size_t(pick(int(N)))];
    }
    char letterOf(std::string_view aLetters) { return aLetters[std::size_t(pick(int(aLetters.size())))]; }

private:
    std::mt19937 rng_;
};

// The i.SAF fixture's company with a folder for the seeds' files.
class TaxFileModelCompany : public iSafCompany {
protected:
    // Where a seed's written file is kept for the model.
    QString kept(unsigned aSeed) const;
    // The cases of seeds 1 to aSeeds to the model script: most of them written and some
    // refused, the model agreeing with every one in more than 1000 checks.
    void expectModelAgrees(unsigned aSeeds, const std::function<QJsonObject(unsigned)>& aCase, const QString& aScript);

    QTemporaryDir work_;
};

}  // namespace vxtest
