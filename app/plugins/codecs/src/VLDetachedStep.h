#pragma once

// Runs one step of a read job, the part that calls into an outside library,
// on a thread of its own that nobody joins, and waits for it unless told to
// stop waiting. A damaged file can hold a library's decoder for good: Cancel
// then lets the caller go at once, and the step, should it ever come back,
// finishes on its thread with only what it owns (the step function holds its
// job by shared pointer). The process does not wait for such a thread when it
// ends. Run is called on one thread, Abandon on another.

#include <functional>
#include <memory>

class VLDetachedStep
{
public:
    VLDetachedStep();
    ~VLDetachedStep();
    VLDetachedStep(const VLDetachedStep&) = delete;
    VLDetachedStep& operator=(const VLDetachedStep&) = delete;

    // Starts step on a new thread and waits until it returned (true) or
    // Abandon was called (false); an exception of the step is thrown on
    // here. Where no thread can be had, the step runs on the calling thread.
    // The step's function, and what it holds, is released on its thread
    // before it counts as returned.
    bool Run(std::function<void()> step);
    // Stops the wait of Run at once, or keeps a later Run from starting.
    void Abandon();
    // Whether Abandon was called: what the step holds may then still be in
    // use on its thread.
    bool IsAbandoned() const;

private:
    struct State;
    // Takes the thread's own copies by reference, so that clearing them
    // releases what the step holds.
    static void RunOnItsThread(const std::shared_ptr<State>& state, std::function<void()>&& step);

    std::shared_ptr<State> m_state;
};
