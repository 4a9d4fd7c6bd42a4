#pragma once
// TScopeExit: runs a closing step when the scope ends, normally or by an exception. The
// window's commands use it for the steps that must run however a command ends (buttons
// restored, update batches ended). The step must not throw.

#include <utility>

template <class F> class TScopeExit {
public:
    explicit TScopeExit(F step) : step_(std::move(step)) {}
    ~TScopeExit() { step_(); }
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;

private:
    F step_;
};
