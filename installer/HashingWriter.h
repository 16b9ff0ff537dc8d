// Writing a downloaded file and its digest beside the thread that receives the data.
#pragma once

#include "Sha256.h"

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Writes a file and computes the SHA-256 of exactly what it wrote, on a worker thread: Write only copies
// the data into one of a few slices and returns; the worker writes each slice at the file's current
// position and hashes it. A slice is handed over when it is full, or kHandOverMs after the last one (or
// after Start) while the worker has nothing to do, so a slow download reaches the disk as it arrives (a run that is
// killed keeps what it received, and the file shows progress) while a fast one is written in large
// pieces. The calling thread waits only when every slice is still queued. One thread calls the object;
// the worker starts with the first Start and ends with the destructor. The file handle stays the
// caller's; it must stay open until the next Drain, Finish or Start has returned.
class CHashingWriter {
public:
    static constexpr size_t kSliceBytes = 1024 * 1024;
    static constexpr size_t kSlices = 4;
    // A slice goes to an idle worker before it is full once this long has passed since the last one.
    static constexpr ULONGLONG kHandOverMs = 250;

    // Milliseconds from some fixed point, rising; the system's tick count unless a test sets the time.
    using TClock = ULONGLONG(WINAPI*)();

    explicit CHashingWriter(TClock clock = &::GetTickCount64) : m_clock(clock) {}
    ~CHashingWriter();
    CHashingWriter(const CHashingWriter&) = delete;
    CHashingWriter& operator=(const CHashingWriter&) = delete;

    // Waits for what is queued, then writes to hFile (synchronous, opened for writing) from its current
    // position on with a new digest. False when there is no SHA-256, no memory for the slices or no worker.
    bool Start(HANDLE hFile);
    // False once a write or the digest has failed (then nothing more is written), or without Start.
    bool Write(const void* pData, size_t nBytes);
    // Waits until everything given has been written and hashed; false when something failed. The file
    // may then be moved or cut; Start again before the next Write.
    bool Drain();
    // Writes what is left and gives the digest of everything written since Start; false when a write or
    // the digest failed. Writing is over afterwards.
    bool Finish(TSha256Digest& digest);
    // The system's error of the failed write, 0 when none failed.
    DWORD GetError() const { return m_dwError; }
    // Bytes given to Write that wait in the slice being filled, not yet handed to the worker.
    size_t GetWaitingBytes() const;

private:
    struct TSlice {
        std::unique_ptr<char[]> pData;
        size_t nBytes = 0;
        bool bQueued = false;  // handed to the worker, not to be touched by the caller
    };

    bool Prepare();
    // Hands the slice being filled to the worker.
    void Queue();
    // True when the slice being filled is due to go before it is full: the last went kHandOverMs ago
    // and the worker has nothing queued.
    bool IsHandOverDue();
    void WaitUntilIdle();
    void Run();
    // Writes and hashes one slice.
    bool Store(const TSlice& slice);

    const TClock m_clock;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<TSlice> m_aSlices;
    size_t m_nFilling = 0;          // the slice Write fills
    size_t m_nStoring = 0;          // the next slice the worker takes
    ULONGLONG m_ullLastQueued = 0;  // m_clock of the last hand-over, or of Start
    bool m_bStop = false;
    std::atomic<bool> m_bWriting{false};  // started and nothing failed
    std::atomic<DWORD> m_dwError{0};
    // Used by the worker while slices are queued, by the caller otherwise.
    HANDLE m_hFile = nullptr;
    CSha256 m_hash;
    std::thread m_worker;
};
