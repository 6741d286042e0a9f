#pragma once
// The shadow pass: the sun's depth map of every opaque object that casts shadows. The map's
// orthographic box is fitted round the casters in light space, grown in whole steps and kept on
// the texel grid so that edges stay steady while things move; small casters are drawn in their
// coarse versions. Fitted to the view, the box shrinks to the part of the level the cameras see
// (their frusta, clipped to what they have in view): the same map size then gives sharper
// shadows. Casters that moved lately (path followers, doors) are dynamic; the others are static
// and drawn into a cached depth map of their own, again only when that would come out different
// (one of them changed, the light or the box changed). The frame's map is the static map with
// the dynamic casters drawn over it; with no dynamic caster and nothing changed, last frame's map
// is used as it is. Only the rectangles last frame's dynamic casters covered (one round each
// group of them, not one round all: they can be far apart) are copied back from the static map
// before this frame's are drawn. In a frame where the still casters or the box
// changed, every caster is drawn straight into the frame's map and the static one waits until
// they stand still again (the box round every caster moves with the moving ones).
// With blobs (the cheap preset) the dynamic casters stay out of the map altogether, which then
// changes only when a still caster does: each group of them whose boxes touch casts a soft
// ellipse on the flat, still ground under it instead, where the sun throws its shadow, and the
// scene pass multiplies that in after the opaque meshes.
// The scene pass reads the result (ShadowMap) with a filtered comparison.

#include "platform/Math.h"
#include "platform/render/gl/Batches.h"

#include <epoxy/gl.h>

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tov {

class Camera;
class MeshRenderer;
struct FrameStats;
struct SceneLighting;

namespace gl {

/// A moving caster's soft shadow on the ground (the cheap preset): an ellipse round `centre`
/// with the half-axes `along` (the way the sun throws shadows) and `across`, on the ground the
/// caster stands on or flies over, which lies on `layer`.
struct ShadowBlob {
    Vec3 centre{0.f};
    Vec3 along{0.f}, across{0.f};
    int layer = 0;
};

/// This frame's shadow map, as the mesh programs use it.
struct ShadowMap {
    bool valid = false;    // false: nothing is shadowed this frame
    GLuint texture = 0;    // depth, compared (sampler2DShadow)
    Mat4 matrix{1.f};      // world to map coordinates (0..1) and depth
    Vec2 texel{0.f};       // one texel of the map, in map coordinates
    float normalOffset = 0.f;  // how far a receiver's point moves out along its normal (world units)
    std::vector<ShadowBlob> blobs;  // the moving casters' blobs, when they are left out of the map
};

class ShadowPass {
public:
    /// Builds the depth program; false with `error` when it does not build.
    bool init(std::string& error);
    ~ShadowPass();

    /// The map's size in pixels (0: the scene's own setting), whether the box is fitted to what
    /// `cameras` see (draw) rather than to every caster, whether a lookup compares one texel
    /// (nearest) instead of blending the comparisons of the four round it, and whether moving
    /// casters are left out of the map and given a blob on the ground instead (ShadowMap::blobs).
    void configure(int mapSize, bool fitToView, bool nearest = false, bool blobs = false);

    /// Draws the map for `lighting`'s sun from the prepared objects of `batches`, or keeps last
    /// frame's when it would come out the same. No map (map() not valid) when the sun casts no
    /// shadows or nothing casts one.
    void draw(const SceneLighting& lighting, Batches& batches, const std::vector<Camera*>& cameras, FrameStats& stats);
    const ShadowMap& map() const { return map_; }
    /// Whether the last draw drew the map (false: it kept the previous one, or there is none).
    bool redrawn() const { return redrawn_; }

private:
    GLuint program_ = 0;
    GLint lightViewProj_ = -1;
    GLuint fbo_ = 0;
    int size_ = 0;
    int configuredSize_ = 0;
    bool fitToView_ = false;
    bool nearest_ = false, appliedNearest_ = false;
    bool blobs_ = false;
    bool copyImage_ = false;  // the driver copies between textures (else a blit copies back)
    bool redrawn_ = false;
    ShadowMap map_;
    std::vector<Item> items_;
    // The static casters' map.
    GLuint staticFbo_ = 0, staticTexture_ = 0;
    bool dynamicDrawn_ = false;  // the frame's map holds dynamic casters too
    bool staticValid_ = false;   // the static map holds what drawnFrom_ describes
    // Where they were drawn, one rectangle per group of casters (texels x0, y0, x1, y1): all
    // that differs from the static map.
    struct Rect {
        int x0, y0, x1, y1;
    };
    std::vector<Rect> dirty_, back_;
    // What the static map was drawn from: the box, then each caster's mesh and transform.
    std::vector<float> drawnFrom_, scratchFrom_;
    // When each caster last moved, to tell the dynamic ones.
    struct Track {
        Instance instance;
        std::uint64_t mesh = 0;
        std::uint64_t moved = 0, seen = 0;
    };
    std::unordered_map<const MeshRenderer*, Track> tracks_;
    std::uint64_t frame_ = 0;

    void drawItems(size_t from, size_t to, Batches& batches, FrameStats& stats);
    void makeBlobs(size_t firstDynamic, const Vec3& sunDirection, const Batches& batches);
    bool dynamic(const Prepared& p) const;
    std::uint64_t stillFrames() const;
    std::vector<std::pair<Vec3, Vec3>> clusters_;
};

} // namespace gl
} // namespace tov
