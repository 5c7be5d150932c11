/*
 * Subscription and Signal form a synchronous observer scheme. subscribe stores a listener under a
 * fresh id in state held by a shared_ptr, and returns a Subscription whose cancel function erases
 * that id through a weak_ptr. Because of that weak_ptr a Subscription may outlive its Signal, and
 * cancelling then does nothing. notify walks a snapshot of the list and checks each id against the
 * live list before calling.
 */
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Quorvane {

// Unsubscribes when destroyed or reset. Movable, not copyable.
class Subscription
{
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : m_cancel(std::move(cancel)) { }
    // Moving takes the cancel function and leaves the source empty, so only one object ever
    // unsubscribes.
    Subscription(Subscription &&other) noexcept : m_cancel(std::exchange(other.m_cancel, {})) { }
    Subscription &operator=(Subscription &&other) noexcept
    {
        if (this != &other) {
            // The subscription held before is cancelled first, then the new one is taken over.
            reset();
            m_cancel = std::exchange(other.m_cancel, {});
        }
        return *this;
    }
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;
    ~Subscription() { reset(); }

    void reset()
    {
        // The function is taken out before it runs, so a second reset or the destructor cannot
        // cancel twice.
        if (m_cancel)
            std::exchange(m_cancel, {})();
    }

private:
    std::function<void()> m_cancel;
};

// A list of listeners called synchronously, in subscription order, with the change.
// Listeners may unsubscribe (themselves or others) while being notified.
template<typename Change>
class Signal
{
public:
    Signal() : m_state(std::make_shared<State>()) { }
    Signal(const Signal &) = delete;
    Signal &operator=(const Signal &) = delete;

    [[nodiscard]] Subscription subscribe(std::function<void(const Change &)> listener)
    {
        const int id = ++m_state->nextId;
        // Listeners are held by shared_ptr, so the snapshot in notify shares them instead of
        // copying each std::function.
        m_state->listeners.push_back({ id, std::make_shared<std::function<void(const Change &)>>(std::move(listener)) });
        std::weak_ptr<State> weak = m_state;
        return Subscription([weak, id] {
            if (auto state = weak.lock())
                std::erase_if(state->listeners, [id](const Entry &e) { return e.id == id; });
        });
    }

    void notify(const Change &change) const
    {
        // A copy, so that listeners may change the list while it is walked.
        const auto listeners = m_state->listeners;
        for (const Entry &entry : listeners) {
            // A listener removed by an earlier listener during this notify is skipped. A listener
            // added during the walk is not in the snapshot and first hears the next change.
            const bool stillSubscribed = std::any_of(m_state->listeners.begin(), m_state->listeners.end(),
                                                     [&](const Entry &e) { return e.id == entry.id; });
            if (stillSubscribed)
                (*entry.listener)(change);
        }
    }

private:
    struct Entry
    {
        int id;
        std::shared_ptr<std::function<void(const Change &)>> listener;
    };
    struct State
    {
        int nextId = 0;
        std::vector<Entry> listeners;
    };
    std::shared_ptr<State> m_state;
};

} // namespace Quorvane
