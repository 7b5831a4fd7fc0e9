#pragma once
// The wait cursor over a step that keeps the user waiting, put back on every way out. It is
// nothing in a program without a screen (a batch, a peer). UI thread only.
namespace vx {

class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool active_;
};

}  // namespace vx
