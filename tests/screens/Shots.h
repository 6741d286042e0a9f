#pragma once
// For the tests that draw the interface with the real renderer off screen: the window and its
// renderer, a profile on disk that saves (privacy accepted, so no banner), silent audio and the
// system language of the case; all of it undone again after the test.

#include "TestSupport.h"

#include "platform/Device.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "platform/Window.h"
#include "platform/audio/Audio.h"
#include "platform/render/GLRenderer.h"
#include "state/ApplicationState.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace tov::test {

class OffscreenShots {
protected:
    /// Opens a `wo`-sized window off screen with its renderer (skips the test where no OpenGL
    /// context can be made) and sets the game up for drawing. Call it from SetUp.
    void openShots(WindowOptions wo, SystemLanguage system) {
        Log::setStderrEnabled(false);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        wo.vsync = false;
        std::string error;
        window = Window::open(wo, error);
        if (window) renderer = GLRenderer::create(error);
        if (!window || !renderer) GTEST_SKIP() << "no OpenGL context can be made here: " << error;
        ASSERT_TRUE(Prefs::open(dir.path()));
        Prefs::setInt("PLAYER_PREFS_PRIVACY_CONSENT", 1);
        Input::reset();
        installAudio(true);
        Device::setLanguageOverride(system);
        Random::initState(3);
    }
    /// Lets the renderer and the window go and puts the profile and the languages back; the
    /// engine must be gone already.
    void closeShots() {
        renderer.reset();
        window.reset();
        Input::reset();
        Prefs::store().openInMemory();
        Device::setLanguageOverride(std::nullopt);
        ApplicationState::setGameLanguage(SelectedLanguage::ENGLISH);
        Log::setStderrEnabled(true);
    }

    TempDir dir;
    std::unique_ptr<Window> window;
    std::unique_ptr<GLRenderer> renderer;
};

} // namespace tov::test
