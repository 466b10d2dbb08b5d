// The queue behind both event backends: posted and translated messages in
// arrival order, the paint request that is delivered only once nothing else
// waits (as WM_PAINT is), close requests that are never queued twice, and the
// rule that a destroyed window receives nothing more.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

#include "platform/Platform.h"

namespace plat {

class MessageQueue {
public:
    // Appends a message; a WM_CLOSE is dropped when one is already waiting.
    void Post(const Message& msg);
    void RequestPaint();
    bool HasPending() const;
    // Drops every waiting message and the paint request.
    void Clear();
    // Removes waiting keyboard and mouse input (after a modal box the clicks
    // made meanwhile must not be replayed).
    void DropInput();

    // Delivers the messages that were waiting when the call began, then the
    // paint request when nothing else waits.  Messages posted by the handlers
    // wait for the next call, so a handler that posts cannot keep one call
    // going forever.  before(msg) runs ahead of each delivery (the backend
    // updates its own state there); alive() is asked before each delivery and
    // everything is dropped once it answers false.  Returns the number delivered.
    int Deliver(IMessageSink& sink, const std::function<bool()>& alive,
                const std::function<void(const Message&)>& before = {});

private:
    mutable std::mutex m_mutex;
    std::deque<Message> m_queue;
    bool m_paint = false;
};

}  // namespace plat
