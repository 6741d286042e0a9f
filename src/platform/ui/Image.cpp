/*
 * Reads nine-slice borders from scene values, assigns sprites to an interface picture by name or
 * directly, and registers Image and RawImage with their scene fields. Both setSprite overloads
 * keep the stored name and the picture in step.
 */
#include "platform/ui/Image.h"

#include "platform/Log.h"

namespace tov {

// Returns an empty string on success, else the error text, and then leaves `out` as it was. [4, 2,
// 4, 2] sets the sides one by one, while a plain 4 sets all of them.
std::string FieldCodec<SpriteBorder>::read(const Value& v, FieldContext&, SpriteBorder& out) {
    float f[4];
    if (v.isArray() && v.items().size() == 4) {
        for (int i = 0; i < 4; ++i) {
            if (!v.items()[static_cast<size_t>(i)].isNumber()) return "a border needs 4 numbers [left, bottom, right, top]";
            f[i] = static_cast<float>(v.items()[static_cast<size_t>(i)].asNumber());
        }
        out = {f[0], f[1], f[2], f[3]};
        return {};
    }
    if (v.isNumber()) {  // the same on every side
        float b = static_cast<float>(v.asNumber());
        out = {b, b, b, b};
        return {};
    }
    // An array whose length is not 4 ends here too.
    return std::string("expected [left, bottom, right, top] in sprite pixels, got ") + v.typeName();
}

namespace ui {

bool Image::setSprite(const std::string& name) {
    if (name.empty()) {
        // Clearing on purpose counts as success, unlike a name that is not found.
        sprite = {};
        return true;
    }
    sprite.name = name;
    sprite.sprite = Sprites::get(name);
    // A failed lookup leaves neither the old picture nor the unknown name behind.
    if (!sprite.sprite) sprite.name.clear();
    return static_cast<bool>(sprite.sprite);
}

void Image::setSprite(std::shared_ptr<Sprite> picture) {
    // The name is read first, because the move below empties `picture`.
    sprite.name = picture ? picture->name : std::string{};
    sprite.sprite = std::move(picture);
}

TOV_COMPONENT(Image, "a picture (sprite) or a plain rectangle on the interface");
void Image::describe(ComponentDescription<Image>& d) {
    // These strings are the keys scene files use, so renaming one breaks existing scenes; note
    // that "imageType" fills the member `type`.
    d.field("sprite", &Image::sprite, "the picture's name in assets/sprites (null: plain colour)")
        .field("color", &Image::color, "tint, multiplies the picture (white)")
        .field("preserveAspect", &Image::preserveAspect, "keep the picture's aspect inside the rectangle (false)")
        .field("raycastTarget", &Image::raycastTarget, "catches the pointer (true)")
        .field("imageType", &Image::type, "Simple (stretched) or Sliced (nine-slice with border)")
        .field("border", &Image::border, "Sliced: fixed edges [left, bottom, right, top] in sprite pixels");
}

} // namespace ui

TOV_COMPONENT(RawImage, "shows a texture: a camera's picture or a sprite");
void RawImage::describe(ComponentDescription<RawImage>& d) {
    // Both sources may be set at once; nothing here clears one when the other is given.
    d.field("camera", &RawImage::camera, "the camera whose render texture is shown")
        .field("texture", &RawImage::texture, "otherwise this picture")
        .field("color", &RawImage::color, "tint (white)")
        .field("raycastTarget", &RawImage::raycastTarget, "catches the pointer (true)");
}

} // namespace tov
