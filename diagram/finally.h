// SPDX-License-Identifier: Apache-2.0
// Runs a piece of code when a scope ends, also when an exception leaves it: the engine's way of
// saying "also on failure" (closing an update bracket, reattaching a handler, restoring a flag).
#pragma once

#include <utility>

template <class F> class TFinally
{
public:
    explicit TFinally(F f) : fF(std::move(f)) {}
    ~TFinally() { fF(); }
    TFinally(const TFinally&) = delete;
    TFinally& operator=(const TFinally&) = delete;

private:
    F fF;
};
