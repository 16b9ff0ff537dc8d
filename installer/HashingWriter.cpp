#include "HashingWriter.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>

CHashingWriter::~CHashingWriter()
{
    if (!m_worker.joinable()) return;
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_bStop = true;
    }
    m_changed.notify_all();
    m_worker.join();
}

bool CHashingWriter::Prepare()
{
    if (m_aSlices.empty()) {
        std::vector<TSlice> aSlices(kSlices);
        for (TSlice& slice : aSlices) {
            slice.pData.reset(new (std::nothrow) char[kSliceBytes]);
            if (!slice.pData) return false;
        }
        m_aSlices = std::move(aSlices);
    }
    if (m_worker.joinable()) return true;
    try {
        m_worker = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

bool CHashingWriter::Start(HANDLE hFile)
{
    m_bWriting = false;
    if (!Prepare()) return false;
    Drain();
    m_hFile = hFile;
    m_dwError = 0;
    // The first piece waits like any other, so a fast download's first slice is a whole one too.
    m_ullLastQueued = m_clock();
    m_bWriting = m_hash.Start();
    return m_bWriting;
}

bool CHashingWriter::Write(const void* pData, size_t nBytes)
{
    auto* pBytes = static_cast<const char*>(pData);
    while (nBytes > 0 && m_bWriting) {
        TSlice& slice = m_aSlices[m_nFilling];
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_changed.wait(lock, [&slice] { return !slice.bQueued; });
        }
        const size_t nTake = std::min(nBytes, kSliceBytes - slice.nBytes);
        std::memcpy(slice.pData.get() + slice.nBytes, pBytes, nTake);
        slice.nBytes += nTake;
        pBytes += nTake;
        nBytes -= nTake;
        if (slice.nBytes == kSliceBytes || IsHandOverDue()) Queue();
    }
    return m_bWriting;
}

bool CHashingWriter::IsHandOverDue()
{
    // Checked on every write: the clock first, the lock only when the time has come. A fast download
    // fills its slices long before, so it is written in whole slices.
    if (m_clock() - m_ullLastQueued < kHandOverMs) return false;
    // Slices are queued and stored in ring order, so the one before the filling one is the last queued.
    const std::lock_guard<std::mutex> lock(m_lock);
    return !m_aSlices[(m_nFilling + kSlices - 1) % kSlices].bQueued;
}

size_t CHashingWriter::GetWaitingBytes() const
{
    if (m_aSlices.empty()) return 0;
    // The next slice to fill may still be queued from the lap before; then nothing waits in it yet.
    const std::lock_guard<std::mutex> lock(m_lock);
    const TSlice& slice = m_aSlices[m_nFilling];
    return slice.bQueued ? 0 : slice.nBytes;
}

bool CHashingWriter::Drain()
{
    if (m_aSlices.empty()) return false;
    {
        // The slice to fill next may still be queued from before.
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait(lock, [this] { return !m_aSlices[m_nFilling].bQueued; });
    }
    if (m_aSlices[m_nFilling].nBytes > 0) {
        // A failed writer drops what it was given instead of storing it.
        if (m_bWriting) {
            Queue();
        } else {
            m_aSlices[m_nFilling].nBytes = 0;
        }
    }
    WaitUntilIdle();
    return m_bWriting;
}

bool CHashingWriter::Finish(TSha256Digest& digest)
{
    const bool bWritten = Drain();
    const bool bOk = m_hash.Finish(digest) && bWritten;
    m_bWriting = false;
    return bOk;
}

void CHashingWriter::Queue()
{
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_aSlices[m_nFilling].bQueued = true;
    }
    m_nFilling = (m_nFilling + 1) % kSlices;
    m_ullLastQueued = m_clock();
    m_changed.notify_all();
}

void CHashingWriter::WaitUntilIdle()
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_changed.wait(lock, [this] {
        return std::none_of(m_aSlices.begin(), m_aSlices.end(), [](const TSlice& slice) { return slice.bQueued; });
    });
}

bool CHashingWriter::Store(const TSlice& slice)
{
    DWORD dwWritten = 0;
    if (!::WriteFile(m_hFile, slice.pData.get(), static_cast<DWORD>(slice.nBytes), &dwWritten, nullptr) ||
        dwWritten != slice.nBytes) {
        m_dwError = dwWritten != slice.nBytes && ::GetLastError() == 0 ? ERROR_WRITE_FAULT : ::GetLastError();
        return false;
    }
    return m_hash.Update(slice.pData.get(), slice.nBytes);
}

void CHashingWriter::Run()
{
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        m_changed.wait(lock, [this] { return m_bStop || m_aSlices[m_nStoring].bQueued; });
        TSlice& slice = m_aSlices[m_nStoring];
        if (!slice.bQueued) return;
        lock.unlock();
        // After a failure the rest of the queue is dropped: the file is given up anyway.
        if (m_bWriting && !Store(slice)) m_bWriting = false;
        lock.lock();
        slice.nBytes = 0;
        slice.bQueued = false;
        m_nStoring = (m_nStoring + 1) % kSlices;
        m_changed.notify_all();
    }
}
