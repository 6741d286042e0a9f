#pragma once
// A camera: what part of the world it sees (projection and culling mask), where on the screen it
// draws (viewport rectangle) or into which texture, and in which order (depth). Screen points are
// in pixels from the bottom-left corner of the screen; viewport points are 0..1 over the camera's
// own rectangle; z of a screen or viewport point is the distance in front of the camera.

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Registry.h"

#include <cstdint>
#include <vector>

namespace tov {

class RenderWorld;

/// A four-number field ([x, y, z, w], or {"x", "y", "width", "height"} for rectangles).
template <> struct FieldCodec<Vec4> {
    static constexpr const char* typeName = "vec4 ([x, y, z, w] or {\"x\", \"y\", \"width\", \"height\"})";
    static std::string read(const Value& v, FieldContext&, Vec4& out);
    static Value write(const Vec4& v) {
        return Value::array({Value::number(v.x), Value::number(v.y), Value::number(v.z), Value::number(v.w)});
    }
};

enum class CameraClearFlags { Skybox = 0, SolidColor = 1, Depth = 2, Nothing = 3 };

template <> struct EnumNames<CameraClearFlags> {
    static constexpr std::pair<const char*, int> values[] = {{"Skybox", 0}, {"SolidColor", 1}, {"Depth", 2}, {"Nothing", 3}};
    static constexpr int count = 4;
};

class Camera : public Component {
public:
    Camera();
    ~Camera() override;
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    float fieldOfView = 60.f;         // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    int cullingMask = -1;             // bit n = layer n; -1 every layer, 0 none
    float depth = 0.f;                // cameras draw in increasing depth
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1.f};
    Vec4 rect{0.f, 0.f, 1.f, 1.f};    // viewport: x, y, width, height as fractions of the screen
    Vec2 targetTextureSize{0.f, 0.f}; // > 0: draws into a texture of that many pixels, not the screen

    /// The camera that draws the scene: the first enabled camera tagged "MainCamera" on an active
    /// object, in creation order; nullptr when there is none.
    static Camera* main();
    /// Enabled cameras on active objects of the current engine (its render world), in creation order.
    static std::vector<Camera*> allCameras();

    bool rendersToTexture() const { return targetTextureSize.x > 0.f && targetTextureSize.y > 0.f; }
    /// The camera's rectangle in screen pixels (x, y from the bottom left); the texture's size
    /// when it renders to a texture.
    Vec4 pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    /// Perspective projection from the fields, or the matrix set with setProjectionMatrix.
    Mat4 projectionMatrix() const;
    /// Uses `m` as the projection until resetProjectionMatrix (the scaled AR camera does).
    void setProjectionMatrix(const Mat4& m);
    void resetProjectionMatrix();
    /// World to camera space: camera at the origin looking down +z, y up.
    Mat4 worldToCameraMatrix() const;

    /// Ray from the camera through a screen point (pixels from the bottom left).
    Ray screenPointToRay(Vec3 screenPoint) const;
    Ray viewportPointToRay(Vec3 viewportPoint) const;
    /// Screen pixels of a world point; z = its distance in front of the camera (negative behind).
    Vec3 worldToScreenPoint(Vec3 world) const;
    Vec3 worldToViewportPoint(Vec3 world) const;
    Vec3 screenToWorldPoint(Vec3 screenPoint) const;
    Vec3 screenToViewportPoint(Vec3 screenPoint) const;
    Vec3 viewportToScreenPoint(Vec3 viewportPoint) const;
    Vec3 viewportToWorldPoint(Vec3 viewportPoint) const;
    /// Whether the camera draws objects of `layer`.
    bool seesLayer(int layer) const { return layer >= 0 && layer < 32 && (cullingMask & (1 << layer)) != 0; }

    /// Every camera of the current engine that is enabled on an active object, in increasing
    /// depth (cameras of equal depth in creation order): the order the renderer draws them in.
    static std::vector<Camera*> inDrawOrder();

    static void describe(ComponentDescription<Camera>& d);

private:
    friend class RenderWorld;
    RenderWorld* renderWorld_ = nullptr;  // the world listing it
    bool hasCustomProjection_ = false;
    Mat4 customProjection_{1.f};
};

} // namespace tov
