#pragma once

#include "mediaprobe.h"

#include <atomic>
#include <chrono>

namespace Quorvane {

// What FFmpeg's demuxers ask between reads (AVIOInterruptCB): whether to stop, because the
// caller's cancel flag is set or the file's deadline passed. Remembers which, for the reason.
struct ReadInterrupt
{
    explicit ReadInterrupt(const ProbeLimits &limits)
        : deadline(std::chrono::steady_clock::now() + limits.deadline), cancel(limits.cancel) { }

    std::chrono::steady_clock::time_point deadline;
    const std::atomic<bool> *cancel = nullptr;
    bool isLate = false;
    bool isCancelled = false;

    bool isStopped() const { return isLate || isCancelled; }

    // The callback itself: opaque is the ReadInterrupt.
    static int check(void *opaque)
    {
        auto *self = static_cast<ReadInterrupt *>(opaque);
        if (self->cancel && self->cancel->load())
            self->isCancelled = true;
        else if (std::chrono::steady_clock::now() > self->deadline)
            self->isLate = true;
        return self->isStopped() ? 1 : 0;
    }
};

} // namespace Quorvane
