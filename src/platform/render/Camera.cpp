/*
 * Turns camera fields into a viewport rectangle, a projection and conversions between world,
 * viewport and screen points, and picks which cameras draw and in what order. Conversions go
 * through viewport space: the screen versions only add or remove the pixel rectangle, while the
 * viewport versions apply the projection and the camera's transform. Nothing derived is cached, so
 * each call works from the current fields, transform and screen size.
 */
#include "platform/render/Camera.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Screen.h"
#include "platform/Transform.h"
#include "platform/render/RenderWorld.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace tov {

namespace {

using DVec3 = glm::dvec3;
using DVec4 = glm::dvec4;
using DMat4 = glm::dmat4;

// Built in double because callers invert it or multiply on with it, and float rounding would show
// for cameras far from the origin.
DMat4 cameraToWorld(const Transform& t) {
    // Position and rotation only: a scaled camera object does not scale what it sees.
    return glm::translate(DMat4(1.0), DVec3(t.position())) * DMat4(glm::mat4_cast(t.rotation()));
}

} // namespace

// `out` is assigned only once all four numbers have been read, so a failed read leaves the old
// value whole. An object must have all four names; width and height land in z and w.
std::string FieldCodec<Vec4>::read(const Value& v, FieldContext&, Vec4& out) {
    if (v.isArray() && v.items().size() == 4) {
        Vec4 r;
        for (int i = 0; i < 4; ++i) {
            if (!v.items()[i].isNumber()) return std::string("expected an array of 4 numbers, got ") + v.typeName();
            r[i] = static_cast<float>(v.items()[i].asNumber());
        }
        out = r;
        return {};
    }
    if (v.isObject()) {
        const char* names[4] = {"x", "y", "width", "height"};
        Vec4 r;
        for (int i = 0; i < 4; ++i) {
            const Value* m = v.member(names[i]);
            if (!m || !m->isNumber()) return std::string("expected {\"x\", \"y\", \"width\", \"height\"} with a number for '") + names[i] + "'";
            r[i] = static_cast<float>(m->asNumber());
        }
        out = r;
        return {};
    }
    return std::string("expected an array of 4 numbers, got ") + v.typeName();
}

Camera::Camera() = default;

// The render world lists cameras by plain pointer, so a listed one has to leave before its memory
// goes.
Camera::~Camera() {
    if (renderWorld_) renderWorld_->remove(*this);
}

std::vector<Camera*> Camera::allCameras() {
    // The render world lists every camera of its engine; which of them count is asked here, so a
    // camera never has to tell anyone when its object changes state.
    std::vector<Camera*> out;
    RenderWorld* world = RenderWorld::current();
    if (!world) return out;
    for (Camera* c : world->cameras())
        if (c->isActiveAndEnabled() && !c->gameObject().destroyRequested()) out.push_back(c);
    return out;
}

Camera* Camera::main() {
    for (Camera* c : allCameras())
        if (c->gameObject().compareTag("MainCamera")) return c;
    return nullptr;
}

std::vector<Camera*> Camera::inDrawOrder() {
    std::vector<Camera*> cams = allCameras();
    // Stable, so equal depths keep creation order: depths 1, 0, 1 draw as second, first, third.
    std::stable_sort(cams.begin(), cams.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return cams;
}

Vec4 Camera::pixelRect() const {
    if (rendersToTexture()) return {0.f, 0.f, std::floor(targetTextureSize.x), std::floor(targetTextureSize.y)};
    const float w = static_cast<float>(Screen::width());
    const float h = static_cast<float>(Screen::height());
    // Both edges are clamped, not the width, so a rectangle hanging over the border is cut: x 0.5
    // with width 0.75 on an 800 pixel screen runs from 0.5 to 1 and gives x 400, width 400.
    const float x0 = std::clamp(rect.x, 0.f, 1.f), y0 = std::clamp(rect.y, 0.f, 1.f);
    const float x1 = std::clamp(rect.x + rect.z, 0.f, 1.f), y1 = std::clamp(rect.y + rect.w, 0.f, 1.f);
    return {x0 * w, y0 * h, std::max(0.f, x1 - x0) * w, std::max(0.f, y1 - y0) * h};
}

int Camera::pixelWidth() const { return static_cast<int>(std::lround(pixelRect().z)); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(pixelRect().w)); }

float Camera::aspect() const {
    Vec4 r = pixelRect();
    // An empty rectangle gives 1, which keeps the projection finite.
    return r.w > 0.f && r.z > 0.f ? r.z / r.w : 1.f;
}

Mat4 Camera::projectionMatrix() const {
    if (hasCustomProjection_) return customProjection_;
    // The limits apply to copies; the fields keep what was set. Far has to exceed near for the
    // matrix to be invertible, as the unprojecting methods need: near 0.3 with far 0.1 uses a far
    // of about 0.30003.
    const float fov = std::clamp(fieldOfView, 0.01f, 179.f);
    const float nearZ = std::max(nearClipPlane, 1e-5f);
    const float farZ = std::max(farClipPlane, nearZ * 1.0001f);
    // Left-handed: +z in front of the camera maps into the depth range, +x to the right.
    return glm::perspectiveLH_NO(fov * kDeg2Rad, aspect(), nearZ, farZ);
}

void Camera::setProjectionMatrix(const Mat4& m) {
    customProjection_ = m;
    hasCustomProjection_ = true;
}

void Camera::resetProjectionMatrix() { hasCustomProjection_ = false; }

Mat4 Camera::worldToCameraMatrix() const { return Mat4(glm::inverse(cameraToWorld(transform()))); }

// Unprojects the point on the near and far planes and joins the two, so the ray starts on the near
// plane and not at the camera. Viewport 0..1 becomes -1..1 first: the centre 0.5, 0.5 gives 0, 0,
// which with the field-built projection is a ray straight ahead.
Ray Camera::viewportPointToRay(Vec3 viewportPoint) const {
    const DMat4 invProj = glm::inverse(DMat4(projectionMatrix()));
    const double nx = viewportPoint.x * 2.0 - 1.0, ny = viewportPoint.y * 2.0 - 1.0;
    DVec4 nearH = invProj * DVec4(nx, ny, -1.0, 1.0);
    DVec4 farH = invProj * DVec4(nx, ny, 1.0, 1.0);
    DVec3 nearP = DVec3(nearH) / nearH.w;
    DVec3 farP = DVec3(farH) / farH.w;
    const DMat4 toWorld = cameraToWorld(transform());
    DVec3 origin = DVec3(toWorld * DVec4(nearP, 1.0));
    // A w of 0 leaves the camera's position out of the direction.
    DVec3 dir = glm::normalize(DVec3(toWorld * DVec4(farP - nearP, 0.0)));
    return {Vec3(origin), Vec3(dir)};
}

Ray Camera::screenPointToRay(Vec3 screenPoint) const { return viewportPointToRay(screenToViewportPoint(screenPoint)); }

Vec3 Camera::worldToViewportPoint(Vec3 world) const {
    const DVec4 cam = glm::inverse(cameraToWorld(transform())) * DVec4(DVec3(world), 1.0);
    const DVec4 clip = DMat4(projectionMatrix()) * cam;
    double w = clip.w;
    // A point level with the camera has w near 0; the nudge keeps the division finite and keeps
    // the sign.
    if (std::abs(w) < 1e-12) w = w < 0.0 ? -1e-12 : 1e-12;
    return {static_cast<float>((clip.x / w + 1.0) * 0.5), static_cast<float>((clip.y / w + 1.0) * 0.5),
            static_cast<float>(cam.z)};
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const { return viewportToScreenPoint(worldToViewportPoint(world)); }

Vec3 Camera::viewportToScreenPoint(Vec3 v) const {
    const Vec4 r = pixelRect();
    return {r.x + v.x * r.z, r.y + v.y * r.w, v.z};
}

Vec3 Camera::screenToViewportPoint(Vec3 s) const {
    const Vec4 r = pixelRect();
    // An empty rectangle has no inside, so its points map to 0 instead of dividing by zero.
    return {r.z > 0.f ? (s.x - r.x) / r.z : 0.f, r.w > 0.f ? (s.y - r.y) / r.w : 0.f, s.z};
}

Vec3 Camera::viewportToWorldPoint(Vec3 v) const {
    // The point `v.z` in front of the camera on the line through the viewport point.
    const DMat4 invProj = glm::inverse(DMat4(projectionMatrix()));
    const double nx = v.x * 2.0 - 1.0, ny = v.y * 2.0 - 1.0;
    // The depth chosen here hardly matters, since the point only fixes the line from the camera;
    // the next steps slide along it. With p = (1, 0, 2) and v.z = 10 the factor is 5 and the
    // result (5, 0, 10) in camera space.
    DVec4 h = invProj * DVec4(nx, ny, 0.0, 1.0);
    DVec3 p = DVec3(h) / h.w;
    DVec3 cam = std::abs(p.z) > 1e-12 ? p * (static_cast<double>(v.z) / p.z) : DVec3(0.0, 0.0, v.z);
    return Vec3(cameraToWorld(transform()) * DVec4(cam, 1.0));
}

Vec3 Camera::screenToWorldPoint(Vec3 screenPoint) const { return viewportToWorldPoint(screenToViewportPoint(screenPoint)); }

TOV_COMPONENT(Camera, "sees the world through a perspective and draws it on the screen or into a texture");
void Camera::describe(ComponentDescription<Camera>& d) {
    d.field("fieldOfView", &Camera::fieldOfView, "vertical field of view, degrees")
        .field("nearClipPlane", &Camera::nearClipPlane, "nearest distance drawn")
        .field("farClipPlane", &Camera::farClipPlane, "farthest distance drawn")
        .field("cullingMask", &Camera::cullingMask, "layers drawn: bit n = layer n, -1 every layer, 0 none")
        .field("depth", &Camera::depth, "cameras draw in increasing depth")
        .field("clearFlags", &Camera::clearFlags, "Skybox, SolidColor, Depth or Nothing")
        .field("backgroundColor", &Camera::backgroundColor, "the clear colour of SolidColor")
        .field("rect", &Camera::rect, "viewport [x, y, width, height] as fractions of the screen")
        .field("targetTextureSize", &Camera::targetTextureSize, "[w, h] > 0: draws into a texture of that size");
}

} // namespace tov
