#pragma once
// A window that may refuse to close (a record dialog in the middle of an edit). The
// main window asks every open one before the program ends; asking has no side effect
// when the answer is no.
class TCloseQuery {
public:
    virtual ~TCloseQuery() = default;
    // True when the window may close now; may ask the user.
    virtual bool FormCloseQuery() = 0;
};
