#include "VLDetachedStep.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

// Shared by the waiting caller and the step's thread, which may outlive it.
struct VLDetachedStep::State
{
    std::mutex mutex;
    std::condition_variable changed;
    bool returned = false;
    bool abandoned = false;
    std::exception_ptr error;
};

VLDetachedStep::VLDetachedStep() : m_state(std::make_shared<State>()) {}

VLDetachedStep::~VLDetachedStep() = default;

bool VLDetachedStep::Run(std::function<void()> step)
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (m_state->abandoned)
            return false;
    }
    // The thread gets copies: when it cannot be made, the step is still here
    // and runs on this thread, as it did before it had one of its own.
    try {
        std::thread(&VLDetachedStep::RunOnItsThread, m_state, step).detach();
    } catch (const std::system_error&) {
        step();
        return true;
    }
    step = nullptr;
    std::unique_lock<std::mutex> lock(m_state->mutex);
    m_state->changed.wait(lock, [this] { return m_state->returned || m_state->abandoned; });
    if (!m_state->returned)
        return false;
    if (m_state->error)
        std::rethrow_exception(m_state->error);
    return true;
}

void VLDetachedStep::RunOnItsThread(const std::shared_ptr<State>& state, std::function<void()>&& step)
{
    std::exception_ptr error;
    try {
        step();
    } catch (...) {
        error = std::current_exception();
    }
    // What the step holds goes before the caller hears of its end, so a
    // caller that waited is the job's last owner, as with a job on its own
    // stack.
    step = nullptr;
    std::lock_guard<std::mutex> lock(state->mutex);
    state->returned = true;
    state->error = error;
    state->changed.notify_all();
}

void VLDetachedStep::Abandon()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->abandoned = true;
    m_state->changed.notify_all();
}

bool VLDetachedStep::IsAbandoned() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->abandoned;
}
