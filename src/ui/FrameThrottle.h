#pragma once
// TFrameThrottle: runs a step when asked, at most once a frame. A request after a quiet spell
// runs the step at once; requests that come faster than frames wait for the frame's end, and
// the step runs then once for all of them. The window uses it where events come faster than
// the screen shows them (the mouse over the page): the work is done once a frame, not once an
// event, and the last request is never lost.
//
//   TFrameThrottle repaint([this] { update(); }, this);
//   repaint.Request();

#include <QObject>
#include <QTimer>

#include <functional>

class TFrameThrottle : public QObject {
    Q_OBJECT
public:
    static constexpr int FrameMilliseconds = 16;

    explicit TFrameThrottle(std::function<void()> step, QObject* parent = nullptr);

    void Request();
    // Forgets a request that waits for the frame's end.
    void Cancel() { waiting_ = false; }

private:
    void Run();

    std::function<void()> step_;
    // Runs for a frame after each step; a request meanwhile waits for its end.
    QTimer frame_;
    bool waiting_ = false;
};
