#pragma once
// TScopeExit: runs a closing step when the scope ends, normally or by an exception. The
// window's commands use it for the steps that must run however a command ends (buttons
// restored, update batches ended). The step must not throw.

#include <utility>

template <class F> class TScopeExit {
public:
    explicit TScopeExit(F step) : step_(std::move(step)) {}
    ~TScopeExit() {
        if (armed_) {
            step_();
        }
    }
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;

    // The step will not run.
    void Dismiss() { armed_ = false; }

private:
    F step_;
    bool armed_ = true;
};
