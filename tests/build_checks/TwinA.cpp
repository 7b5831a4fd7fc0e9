// One of two unrelated classes of one name, each in a library of its own.
#include "Shared.h"

class Twin : public Shared {
public:
    Twin() : first_(1) {}
    int value() const override;

private:
    int first_;
};

int Twin::value() const { return first_; }

int twinA() { return Twin().value(); }
