#pragma once
// Pictures on the interface: Image shows a sprite (or a plain colour), whole or as a nine-slice
// panel; RawImage shows a texture, typically a second camera's picture.
//
// The interface picture is ui::Image (registered as "Image"; UiImage for short), so that it does
// not clash with the pixel buffer tov::Image of render/Image.h.

#include "platform/Component.h"
#include "platform/Registry.h"
#include "platform/render/Camera.h"
#include "platform/render/Image.h"

#include <string>

namespace tov {

enum class ImageType { Simple = 0, Sliced = 1 };

template <> struct EnumNames<ImageType> {
    static constexpr std::pair<const char*, int> values[] = {{"Simple", 0}, {"Sliced", 1}};
    static constexpr int count = 2;
};

/// The fixed edges of a nine-slice sprite, in sprite pixels (read as [left, bottom, right, top]).
struct SpriteBorder {
    float left = 0.f, bottom = 0.f, right = 0.f, top = 0.f;
    bool isZero() const { return left <= 0.f && bottom <= 0.f && right <= 0.f && top <= 0.f; }
    friend bool operator==(const SpriteBorder&, const SpriteBorder&) = default;
};
template <> struct FieldCodec<SpriteBorder> {
    static constexpr const char* typeName = "border ([left, bottom, right, top] in sprite pixels)";
    static std::string read(const Value& v, FieldContext&, SpriteBorder& out);
    static Value write(const SpriteBorder& b) {
        return Value::array({Value::number(b.left), Value::number(b.bottom), Value::number(b.right), Value::number(b.top)});
    }
};

namespace ui {

class Image : public Component {
public:
    SpriteRef sprite;                      // the picture; none: a plain rectangle of `color`
    Color color{1.f, 1.f, 1.f, 1.f};       // tint (multiplies the sprite)
    bool preserveAspect = false;           // fit the sprite's aspect inside the rectangle (Simple)
    bool raycastTarget = true;             // catches the pointer (blocks what lies below)
    ImageType type = ImageType::Simple;    // Simple: stretched; Sliced: nine-slice with `border` (scene files: "imageType")
    SpriteBorder border;                   // Sliced: fixed edges in sprite pixels (1 sprite pixel = 1 canvas unit)

    /// Shows the sprite assets/sprites/<name>.png (Sprites::get); an empty name clears it.
    /// False (and the sprite cleared) when there is no such picture.
    bool setSprite(const std::string& name);
    /// Shows a picture made at run time (or nullptr for none).
    void setSprite(std::shared_ptr<Sprite> picture);

    static void describe(ComponentDescription<Image>& d);
};

} // namespace ui

using UiImage = ui::Image;

class RawImage : public Component {
public:
    Ref<Camera> camera;                    // set: shows that camera's render texture
    SpriteRef texture;                     // otherwise: shows this picture
    Color color{1.f, 1.f, 1.f, 1.f};       // tint
    bool raycastTarget = true;             // catches the pointer

    static void describe(ComponentDescription<RawImage>& d);
};

} // namespace tov
