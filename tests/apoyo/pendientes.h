#pragma once

#include <QCoreApplication>
#include <QEvent>

// Runs what is posted, and what that posts in turn: the waiters that a closed dialog, a request
// whose manager went or a released fake resume on the next turn of the event loop, and the
// deletions left for later. Without it, a frame resumed that way at the end of a test never is.
// Timers and sockets are not served: only what was already under way ends.
inline void correr_pendientes()
{
    // A resumption may post the next one (a routine waiting for a routine): a few rounds.
    for (int ronda = 0; ronda < 8; ++ronda) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
