#pragma once
// The countdown's beeps, played by its animation's events on the interface's audio source at the
// interface's effect volume.

#include "platform/Component.h"
#include "platform/audio/AudioClip.h"

namespace tov {

class CountdownSounds : public Component {
public:
    AudioClipRef beepSound;
    AudioClipRef goSound;

    void beep();
    void go();

    static void describe(ComponentDescription<CountdownSounds>& d);

private:
    void play(const AudioClipRef& clip);
};

} // namespace tov
