// The second class of the same name, on another base and with another layout.
#include "Shared.h"

#include <string>

class Twin {
public:
    Twin() : name_("b") {}
    virtual ~Twin() = default;
    virtual std::string name() const;

private:
    std::string name_;
};

std::string Twin::name() const { return name_; }

int twinB() { return int(Twin().name().size()) + Shared().value(); }
