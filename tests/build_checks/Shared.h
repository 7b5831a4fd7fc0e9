#pragma once
// A class defined whole in a header that two libraries use: its weak vtable and inline members
// in both are one definition.
struct Shared {
    virtual ~Shared() = default;
    virtual int value() const { return 1; }
};
