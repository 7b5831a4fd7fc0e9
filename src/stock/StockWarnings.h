#pragma once
// Warnings that stock routines collect instead of showing: a routine may run inside a save's
// transaction, where no box may open, so it hands its numbered messages to the caller's sink
// and the dialog shows them once the transaction has ended. Collecting never fails the run.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace vx {

struct StockWarning {
    int32_t ErrorCode;  // the message number
    QString Text;       // the filled message, as the user reads it
};

class StockWarnings {
public:
    // The numbered message with its placeholders filled as EVexadorException fills them.
    void Add(int32_t aErrorCode, const QString& aS1 = {}, const QString& aS2 = {}, const QString& aS3 = {});

    // A warning as another sink collected it.
    void Append(const StockWarning& aWarning) { warnings_.push_back(aWarning); }

    bool Empty() const { return warnings_.empty(); }
    const std::vector<StockWarning>& Warnings() const { return warnings_; }
    QStringList Texts() const;
    void Clear() { warnings_.clear(); }

private:
    std::vector<StockWarning> warnings_;
};

}  // namespace vx
