// Tones for the ring-tone preview, played without holding up the user-interface thread: a tone
// is queued and a worker thread sounds it through the sound card (ALSA). Where there is no sound
// card, or the program was built without ALSA, the player is silent.
#pragma once
#include <memory>

class ITonePlayer {
  public:
    virtual ~ITonePlayer() = default;
    // Returns at once; the tone sounds for nMsec milliseconds after those queued before it.
    virtual void PlayTone(int nFrequency, int nMsec) = 0;
    // Drops the tones not yet played.
    virtual void Stop() = 0;
};

class CSilentTonePlayer : public ITonePlayer {
  public:
    void PlayTone(int, int) override {}
    void Stop() override {}
};

// The sound card's player where one can be opened, else a silent one.
std::unique_ptr<ITonePlayer> MakeTonePlayer();
