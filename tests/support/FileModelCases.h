#pragma once
// What the tests of a written XML file over random books share, for a model script beside the
// test (tests/support/xml_file_model.py reads the file): the random choices of one seed, a
// seed's run turned into the outcome the model reads (the file schema-checked and kept, or the
// refusal, which must leave no file), and the model's verdict over all the seeds' cases.
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <cstddef>
#include <functional>
#include <random>
#include <string_view>

namespace vxtest {

// A few dozen books keep a run of the model short.
inline constexpr unsigned kModelSeeds = 40;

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

// Runs aRun, which writes aPath; answers {"file": a copy at aKept} after checking the file with
// the official aSchema, or {"error": its number (0 when it has none), "message"} after
// checking that no file was left.
QJsonObject fileOutcome(const std::function<void()>& aRun, const QString& aPath, const QString& aSchema,
                        const QString& aKept);

// The cases of seeds 1 to aSeeds (aCase makes one) to the model script: most of them written
// and some refused, the model agreeing with every one in more than aMinChecks checks.
void expectModelAgrees(unsigned aSeeds, const std::function<QJsonObject(unsigned)>& aCase, const QString& aScript,
                       int aMinChecks);

}  // namespace vxtest
