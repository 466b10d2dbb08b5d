/*
 * Guards the deque and the paint flag with one mutex, held only for short sections, so a thread
 * can post while another delivers. Deliver copies each message out and runs the callbacks with the
 * lock released, since a handler may itself post, clear or drop input and std::mutex is not
 * recursive. Paint requests share one flag, so several made before a delivery end in a single
 * WM_PAINT.
 */
#include "platform/MessageQueue.h"

#include <algorithm>

namespace plat {

void MessageQueue::Post(const Message& msg) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (msg.message == WM_CLOSE &&
        std::any_of(m_queue.begin(), m_queue.end(), [](const Message& m) { return m.message == WM_CLOSE; }))
        return;
    m_queue.push_back(msg);
}

void MessageQueue::RequestPaint() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_paint = true;
}

bool MessageQueue::HasPending() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_paint || !m_queue.empty();
}

void MessageQueue::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.clear();
    m_paint = false;
}

static bool IsInput(uint32_t message) {
    return (message >= WM_KEYDOWN && message <= WM_CHAR) || (message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL) ||
           message == WM_SETCURSOR;
}

void MessageQueue::DropInput() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(), [](const Message& m) { return IsInput(m.message); }),
                  m_queue.end());
}

int MessageQueue::Deliver(IMessageSink& sink, const std::function<bool()>& alive,
                          const std::function<void(const Message&)>& before) {
    size_t waiting;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // With 3 waiting and a handler that posts 1 more, this call delivers 3 and leaves 1.
        waiting = m_queue.size();
    }
    int delivered = 0;
    for (size_t i = 0; i < waiting; ++i) {
        Message msg;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_queue.empty()) break;  // dropped by a handler (a message box)
            msg = m_queue.front();
            m_queue.pop_front();
        }
        if (!alive()) {
            // Clear takes the mutex itself, so it must be called with the lock released.
            Clear();
            return delivered;
        }
        if (before) before(msg);
        sink.WindowProc(msg);
        ++delivered;
    }
    bool paint;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A message posted meanwhile holds the paint back; the flag stays set for a later call.
        paint = m_paint && m_queue.empty();
        if (paint) m_paint = false;
    }
    if (paint) {
        if (!alive()) {
            Clear();
            return delivered;
        }
        const Message msg{WM_PAINT, 0, 0};
        if (before) before(msg);
        sink.WindowProc(msg);
        ++delivered;
    }
    return delivered;
}

}  // namespace plat
