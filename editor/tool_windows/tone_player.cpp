// The sound card's tone player: a worker thread takes queued tones and writes a square wave of
// each to the default ALSA device; the device is opened on the worker, so a missing card costs the
// user-interface thread nothing.
#include "editor/tool_windows/tone_player.h"

#ifdef VELTRA_HAVE_ALSA
#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The public methods run on the caller's thread and touch only m_tones and m_bQuit, under m_mutex.
// The device handle is a local of Run(), so the worker alone uses it and it needs no lock.
class CAlsaTonePlayer : public ITonePlayer {
  public:
    CAlsaTonePlayer() : m_worker([this] { Run(); }) {}
    ~CAlsaTonePlayer() override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Set under the lock so that the worker cannot miss it between testing its condition
            // and going to sleep.
            m_bQuit = true;
            m_tones.clear();
        }
        m_wake.notify_all();
        // The join comes after the lock is released, since the worker needs m_mutex to see
        // m_bQuit. A tone already being written is finished first.
        m_worker.join();
    }
    void PlayTone(int nFrequency, int nMsec) override {
        // A negative length would turn into a huge frame count when Sound() casts it to size_t.
        if (nMsec <= 0)
            return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_tones.push_back({nFrequency, nMsec});
        }
        m_wake.notify_all();
    }
    // A tone that the worker has already taken from the queue plays to its end.
    void Stop() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_tones.clear();
    }

  private:
    struct Tone {
        int nFrequency;
        int nMsec;
    };
    static constexpr unsigned kRate = 22050;

    void Run() {
        snd_pcm_t* pPcm = nullptr;
        bool bTried = false;
        for (;;) {
            Tone tone{};
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return m_bQuit || !m_tones.empty(); });
                if (m_bQuit)
                    break;
                tone = m_tones.front();
                m_tones.pop_front();
            }
            // The device is opened for the first tone, and only once. After a failure pPcm stays
            // null, and later tones are taken from the queue and dropped.
            if (!bTried) {
                bTried = true;
                if (snd_pcm_open(&pPcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0 ||
                    snd_pcm_set_params(pPcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate,
                                       1, 100000) < 0) {
                    // The open may have succeeded and only the parameters been refused, so the
                    // handle still has to be closed.
                    if (pPcm)
                        snd_pcm_close(pPcm);
                    pPcm = nullptr;
                }
            }
            if (pPcm)
                Sound(pPcm, tone);
        }
        if (pPcm) {
            // Drop discards the frames still buffered, where a drain would wait for them to play.
            snd_pcm_drop(pPcm);
            snd_pcm_close(pPcm);
        }
    }
    void Sound(snd_pcm_t* pPcm, const Tone& tone) {
        // 100 ms gives 22050 * 100 / 1000 = 2205 frames. The casts come first so that the product
        // is not computed in int.
        const size_t nFrames = size_t(kRate) * size_t(tone.nMsec) / 1000;
        std::vector<int16_t> samples(nFrames);
        // The period stays fractional to hold the pitch: 440 Hz gives about 50.1 frames, the first
        // half of them high and the rest low.
        const double fPeriod = tone.nFrequency > 0 ? double(kRate) / tone.nFrequency : 0;
        for (size_t n = 0; n < nFrames; ++n)
            samples[n] = fPeriod > 0 && std::fmod(double(n), fPeriod) < fPeriod / 2 ? 6000 : -6000;
        // Without a frequency the loop above has filled the buffer with -6000; zeros make it a
        // silence of the same length.
        if (fPeriod == 0)
            std::fill(samples.begin(), samples.end(), int16_t(0));
        size_t nDone = 0;
        while (nDone < nFrames) {
            const snd_pcm_sframes_t nWritten = snd_pcm_writei(pPcm, samples.data() + nDone, nFrames - nDone);
            if (nWritten < 0) {
                // An underrun or an interrupted call can be recovered, and the same frames are
                // then written again. Any other error gives up this tone only.
                if (snd_pcm_recover(pPcm, int(nWritten), 1) < 0)
                    return;
                continue;
            }
            nDone += size_t(nWritten);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Tone> m_tones;
    bool m_bQuit = false;
    // Declared last because members are built in this order: the thread starts in the constructor
    // and at once uses the mutex, the condition and the queue.
    std::thread m_worker;
};

} // namespace

std::unique_ptr<ITonePlayer> MakeTonePlayer() {
    return std::make_unique<CAlsaTonePlayer>();
}
#else
std::unique_ptr<ITonePlayer> MakeTonePlayer() {
    return std::make_unique<CSilentTonePlayer>();
}
#endif
