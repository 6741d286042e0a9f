/*
 * Plays one of two clips on the AudioSource of its own object. beep and go differ just in the clip
 * they hand to play, which reads the volume from the UIHandler at each call.
 */
#include "hunt/CountdownSounds.h"

#include "hunt/UIHandler.h"
#include "platform/GameObject.h"
#include "platform/Registry.h"
#include "platform/audio/AudioSource.h"

namespace tov {

void CountdownSounds::play(const AudioClipRef& clip) {
    auto* source = gameObject().getComponent<AudioSource>();
    // A missing audio source or an unset clip means silence, not an error.
    if (!source || !clip) return;
    UIHandler* ui = UIHandler::singleton.get();
    // Without an interface the clip plays at full volume.
    source->playOneShot(clip.clip, ui ? ui->soundEffectVolume : 1.f);
}

void CountdownSounds::beep() { play(beepSound); }
void CountdownSounds::go() { play(goSound); }

TOV_COMPONENT(CountdownSounds, "plays the countdown's beeps from its animation events");
void CountdownSounds::describe(ComponentDescription<CountdownSounds>& d) {
    d.field("beepSound", &CountdownSounds::beepSound, "the beep of 3, 2 and 1")
        .field("goSound", &CountdownSounds::goSound, "the sound of GO")
        .method("beep", &CountdownSounds::beep)
        .method("go", &CountdownSounds::go);
}

} // namespace tov
