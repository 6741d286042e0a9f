#pragma once
// Pictures in memory (8-bit RGBA, rows top to bottom) and the named picture resources of the game:
// a sprite "medal_100_unlocked" is the file assets/sprites/medal_100_unlocked.png.

#include "platform/Registry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tov {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, first row at the top

    bool empty() const { return width <= 0 || height <= 0; }
    /// Reads a PNG (or any format stb_image reads). False with `error` set when it can't.
    static bool load(const std::string& path, Image& out, std::string& error);
    /// Writes a PNG. False when the file can't be written.
    bool savePng(const std::string& path) const;
    std::uint8_t* pixel(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    const std::uint8_t* pixel(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

/// A picture resource by name. `version` grows when the pixels change (render textures).
struct Sprite {
    std::string name;
    std::shared_ptr<Image> image;
    std::uint64_t id = 0;  // unique per sprite, for renderer caches
    std::uint64_t version = 1;
};

class Sprites {
public:
    /// The sprite of that name, loaded once from <assets>/sprites/<name>.png; nullptr (and one
    /// error logged per name) when there is no such picture.
    static std::shared_ptr<Sprite> get(const std::string& name);
    /// Reads the pictures of these names that are not loaded yet, several at once, so that the
    /// get() calls after it find them; names without a picture are left to get() to report.
    static void preload(const std::vector<std::string>& names);
    /// Whether the picture of that name has been read already.
    static bool loaded(const std::string& name);
    /// Whether a picture of that name exists, without logging.
    static bool exists(const std::string& name);
    /// Enters a picture file decoded elsewhere (read ahead) under its name, unless that name is
    /// loaded already; answers the cached sprite.
    static std::shared_ptr<Sprite> adopt(const std::string& name, std::shared_ptr<Image> image);
    /// Registers a picture made at run time (tests, generated textures) under a name.
    static std::shared_ptr<Sprite> add(const std::string& name, Image image);
    /// Forgets every loaded picture (a new asset folder in tests).
    static void clear();
    static std::uint64_t nextId();
};

/// A sprite field in scene files: the picture's name (or null for none).
struct SpriteRef {
    std::string name;
    std::shared_ptr<Sprite> sprite;
    explicit operator bool() const { return static_cast<bool>(sprite); }
};
template <> struct FieldCodec<SpriteRef> {
    static constexpr const char* typeName = "sprite (picture name)";
    static std::string read(const Value& v, FieldContext&, SpriteRef& out);
    static Value write(const SpriteRef& r) { return r.name.empty() ? Value() : Value::string(r.name); }
};

} // namespace tov
