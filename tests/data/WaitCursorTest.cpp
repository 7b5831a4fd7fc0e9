// The wait cursor over a scope: it stands while the scope lasts, an inner scope leaves the
// outer one's, and a scope left by an exception puts the cursor back too.
#include "data/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(WaitCursor, StandsForItsScopeAndGoesOnEveryWayOut)
{
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        const vx::WaitCursor outer;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            const vx::WaitCursor inner;
        }
        EXPECT_NE(QGuiApplication::overrideCursor(), nullptr) << "the inner scope leaves the outer's";
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    try {
        const vx::WaitCursor failing;
        throw std::runtime_error("stopped");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
