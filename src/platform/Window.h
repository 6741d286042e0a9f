#pragma once
// The game window: an SDL window with an OpenGL 3.3 core context, its events handed to the input
// system, its drawable size kept in Screen.
//
// Without a display SDL quietly falls back to drawing off screen; unless that was asked for
// (SDL_VIDEODRIVER=offscreen, how tests and CI take screenshots with no X server) the window
// refuses to open, so that a player never stares at nothing.

#include <memory>
#include <string>

struct SDL_Window;

namespace tov {

class Engine;

struct WindowOptions {
    std::string title = "Tovalinn AR";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;  // desktop-sized borderless, no mode switch
    bool vsync = true;
};

class Window {
public:
    /// Opens the window and makes its context current. nullptr with `error` when it can't.
    static std::unique_ptr<Window> open(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Hands every pending event to the input system; a close request quits `engine`; a
    /// resize updates Screen. Call once before every engine step.
    void pumpEvents(Engine& engine);
    /// Shows the frame just drawn.
    void swap();
    /// Waits until the driver has finished drawing everything asked of it so far.
    void finish();
    /// The drawable size in pixels (also in Screen::width / height).
    int drawableWidth() const;
    int drawableHeight() const;
    /// The SDL video driver in use ("x11", "wayland", "offscreen", ...).
    std::string videoDriver() const;
    /// True when drawing goes to no screen (the off-screen driver).
    bool offscreen() const;

private:
    Window() = default;
    void updateScreenSize();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
};

/// The message shown when there is no display to open a window on.
const char* noDisplayMessage();

} // namespace tov
