/*
 * Keeps one screen size and an optional safe area for the whole process.
 */
#include "platform/Screen.h"

#include <optional>

namespace tov {
namespace {
int g_width = 1280;
int g_height = 720;
std::optional<PixelRect> g_safe;
} // namespace

int Screen::width() { return g_width; }
int Screen::height() { return g_height; }
// Each side is checked alone: setSize(0, 600) keeps the width and changes the height.
void Screen::setSize(int w, int h) {
    if (w > 0) g_width = w;
    if (h > 0) g_height = h;
}
// Without an override, this follows later size changes.
PixelRect Screen::safeArea() {
    if (g_safe) return *g_safe;
    return {0.f, 0.f, static_cast<float>(g_width), static_cast<float>(g_height)};
}
void Screen::setSafeArea(PixelRect area) { g_safe = area; }
void Screen::clearSafeArea() { g_safe.reset(); }

} // namespace tov
