#pragma once
// The scene pass of one camera: what it sees gathered into batches, then opaque batches, the sky
// gradient into what they left, and see-through batches blended over both. Meshes are lit by the
// sun (shadowed through the shadow map), hemisphere ambient light, up to four point lights and
// fog. Where the cheap preset gives moving casters blobs instead, they darken the opaque
// surfaces under them before the sky goes in. The mesh program comes in variants (textured, shadowed, point-lit), each built the first
// time a batch needs it; uniforms that hold for the whole pass are loaded once per program.

#include "platform/Math.h"
#include "platform/render/gl/Batches.h"

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tov {

class Camera;
struct FrameStats;
struct SceneLighting;

namespace gl {

struct ShadowMap;

class ScenePass {
public:
    /// Builds the programs nearly every scene uses (the plain and shadowed mesh variants, the
    /// sky); false with `error` when one does not build, so a broken driver shows at start-up.
    bool init(std::string& error);
    ~ScenePass();

    /// Draws `cam` into the viewport (x, y, w, h: pixels, w and h > 0) of the bound framebuffer,
    /// cleared as the camera asks. Returns the number of prepared objects on its layers.
    int draw(Camera& cam, int x, int y, int w, int h, const SceneLighting& lighting, const ShadowMap& shadow,
             Batches& batches, FrameStats& stats);

    /// Shadow-map taps per shadowed pixel: 4 (soft edges), or 1 and 0 (a single lookup).
    void setShadowTaps(int taps) { oneTap_ = taps <= 1; }
    /// The size of the framebuffer the next draws go to (a camera filling it clears it whole).
    void setTargetSize(int w, int h) {
        targetWidth_ = w;
        targetHeight_ = h;
    }
    /// Light each vertex instead of each pixel (the cheap preset).
    void setVertexLighting(bool on) { vertexLit_ = on; }
    /// Draw the opaque batches nearest first (by their nearest object), so that the depth test
    /// spares the pixels they hide; off: in batch-key order, as the full preset always drew.
    void setNearBatchesFirst(bool on) { nearFirst_ = on; }
    /// The sky in one colour, the mean of its gradient over the view, cleared instead of drawn
    /// (the cheap preset: a full-screen draw tested against every pixel's depth costs a
    /// rasteriser on the CPU as much as a good part of the scene).
    void setFlatSky(bool on) { flatSky_ = on; }

private:
    enum Variant : unsigned { kTextured = 1, kShadows = 2, kPoints = 4, kOneTap = 8, kVertexLit = 16, kVariantCount = 32 };

    struct MeshProgram {
        GLuint prog = 0;
        GLint viewProj = -1, camPos = -1, fogDensity = -1, sunDir = -1, sunColor = -1, ambSky = -1, ambGround = -1,
              fogColor = -1, tex = -1, shadowMatrix = -1, shadowMap = -1, shadowStrength = -1, shadowTexel = -1,
              normalOffset = -1, pointCount = -1, pointPos = -1, pointColor = -1;
        std::uint64_t pass = 0;  // the camera pass whose values are loaded
    };

    // What the current camera pass loads into a mesh program when it first uses it.
    struct PassValues {
        Mat4 viewProj{1.f};
        Vec3 camPos{0.f};
        const SceneLighting* lighting = nullptr;
        const ShadowMap* shadow = nullptr;
    };

    MeshProgram* meshProgram(unsigned variant, std::string* error = nullptr);
    void usePassProgram(MeshProgram& mp);
    void drawBatches(size_t from, size_t to, Batches& batches, FrameStats& stats);
    void drawSky(const Mat4& proj, const Mat4& view, const SceneLighting& lighting);
    void drawBlobs(const Camera& cam, const ShadowMap& shadow, FrameStats& stats);

    std::array<MeshProgram, kVariantCount> meshPrograms_{};
    GLuint skyProg_ = 0;
    struct {
        GLint invViewProj = -1, top = -1, horizon = -1, bottom = -1, sunDir = -1, sunColor = -1;
    } sky_;
    GLuint emptyVao_ = 0;  // the sky's triangle has no vertex data
    // The moving casters' blobs (built the first time a pass has some).
    GLuint blobProg_ = 0, blobVao_ = 0, blobVbo_ = 0;
    bool blobFailed_ = false;
    struct {
        GLint viewProj = -1, shadowMatrix = -1, shadowMap = -1, useMap = -1, loss = -1;
    } blob_;
    std::vector<float> blobVertices_;
    std::uint64_t pass_ = 0;
    bool oneTap_ = false;
    bool vertexLit_ = false;
    int targetWidth_ = 0, targetHeight_ = 0;
    bool nearFirst_ = false;
    bool flatSky_ = false;
    PassValues passValues_;
    std::vector<Item> items_;
    std::vector<Item> reordered_;
    struct Run {
        float nearest;
        size_t from, to;
    };
    std::vector<Run> runs_;
    void orderNearFirst(size_t opaqueEnd);
};

} // namespace gl
} // namespace tov
