/*
 * Runs a request at once when the timer is idle, and folds those made while it runs into one step.
 */
#include "ui/FrameThrottle.h"

#include <utility>

TFrameThrottle::TFrameThrottle(std::function<void()> step, QObject* parent)
    : QObject(parent), step_(std::move(step)) {
    frame_.setSingleShot(true);
    frame_.setInterval(FrameMilliseconds);
    connect(&frame_, &QTimer::timeout, this, [this] {
        if (waiting_) {
            waiting_ = false;
            Run();
        }
    });
}

void TFrameThrottle::Request() {
    if (frame_.isActive()) {
        waiting_ = true;
        return;
    }
    Run();
}

void TFrameThrottle::Run() {
    // Started before the step, so a request made inside it waits instead of recursing.
    frame_.start();
    step_();
}
