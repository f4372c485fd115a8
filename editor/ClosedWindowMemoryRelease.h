#pragma once

/** Hands back what a closed window took. An editor declares it as its first
    member, so that it goes last: by then every part of the window has let go of
    its artwork. Shortly after (releaseDelayMs, on the message thread) the images
    that only the process-wide image cache still holds are released and the
    freed memory is returned to the system. Artwork that an open window of the
    process uses stays, as it is still held. */
class ClosedWindowMemoryRelease
{
public:
    static constexpr int releaseDelayMs = 2000;

    ClosedWindowMemoryRelease() = default;
    ~ClosedWindowMemoryRelease();

    ClosedWindowMemoryRelease (const ClosedWindowMemoryRelease&) = delete;
    ClosedWindowMemoryRelease& operator= (const ClosedWindowMemoryRelease&) = delete;
};
