/*
 * Opens an SDL window with an OpenGL context and ties SDL's lifetime to one object. open() starts
 * the SDL subsystems, sets the context attributes, then creates window and context in that order;
 * the destructor undoes this in reverse. Each frame, pumpEvents() drains SDL's queue into Input
 * and keeps Screen equal to the drawable size, which can differ from the window size on
 * high-density displays.
 */
#include "platform/Window.h"

#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Screen.h"
#include "platform/input/Gamepad.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>

namespace tov {

const char* noDisplayMessage() {
    return "No display available: set DISPLAY, run under Xvfb, or use --headless "
           "(or SDL_VIDEODRIVER=offscreen for off-screen rendering)";
}

namespace {
bool offscreenRequested() {
    const char* v = std::getenv("SDL_VIDEODRIVER");
    return v && std::strcmp(v, "offscreen") == 0;
}
} // namespace

std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string(noDisplayMessage()) + " (" + SDL_GetError() + ")";
        return nullptr;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    // The driver name is compared with the environment: "offscreen" with SDL_VIDEODRIVER=offscreen
    // passes, while "offscreen" with the variable unset is refused as a silent fallback.
    if (!driver || (std::strcmp(driver, "offscreen") == 0 && !offscreenRequested())) {
        // No Window exists yet, so no destructor would balance the init above.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        error = noDisplayMessage();
        return nullptr;
    }

    // Game controllers arrive as events of the same pump; a machine without any just has none.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::warning(std::string("Game controllers are not available: ") + SDL_GetError());

    // SDL reads these attributes when the window and context are created, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // From here the destructor cleans up on every early return; members still null are skipped.
    std::unique_ptr<Window> w(new Window());
    w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                  options.height, flags);
    if (!w->window_) {
        error = std::string("The window could not be opened: ") + SDL_GetError();
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        error = std::string("No OpenGL 3.3 core context could be made: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->window_, w->context_);
    // The swap interval applies to the current context, hence after SDL_GL_MakeCurrent. Failure
    // only warns, and only if vsync was wanted.
    if (SDL_GL_SetSwapInterval(options.vsync ? 1 : 0) != 0 && options.vsync)
        Log::warning(std::string("Vertical sync is not available: ") + SDL_GetError());
    w->updateScreenSize();
    return w;
}

Window::~Window() {
    // The context goes before its window, and gamepads are closed before their subsystem stops.
    // SDL_WasInit covers a controller init that failed in open().
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    Gamepad::closeDevices();
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::updateScreenSize() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    // A zero size is ignored, so Screen keeps its last usable one; an unchanged size does not call
    // setSize again.
    if (w > 0 && h > 0 && (w != Screen::width() || h != Screen::height())) Screen::setSize(w, h);
}

void Window::pumpEvents(Engine& engine) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            engine.quit(0);
        } else if (e.type == SDL_WINDOWEVENT &&
                   (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)) {
            updateScreenSize();
        }
        // Quit and resize events are passed on too, after their handling here.
        Input::processEvent(e);
    }
    // Catches a size change that came without a window event.
    updateScreenSize();
}

void Window::swap() { SDL_GL_SwapWindow(window_); }
void Window::finish() { glFinish(); }

int Window::drawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int Window::drawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

std::string Window::videoDriver() const {
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "";
}

bool Window::offscreen() const { return videoDriver() == "offscreen"; }

} // namespace tov
