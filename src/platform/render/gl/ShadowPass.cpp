// The shadow pass: fitting the sun's depth map round the casters and drawing them into it.

#include "platform/render/gl/ShadowPass.h"

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Renderer.h"
#include "platform/render/gl/Program.h"
#include "platform/render/shaders/Shaders.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace tov::gl {

namespace {

// The six planes of the frustum of `m` (world to clip), pointing inwards.
struct Frustum {
    Vec4 planes[6];
};

Frustum frustumOf(const Mat4& m) {
    auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    return {{row(3) + row(0), row(3) - row(0), row(3) + row(1), row(3) - row(1), row(3) + row(2), row(3) - row(2)}};
}

bool touches(const Frustum& f, const Bounds& b) {
    for (const Vec4& p : f.planes) {
        const Vec3 n(p);
        if (glm::dot(n, b.center) + p.w + glm::dot(glm::abs(n), b.extents) < 0.f) return false;
    }
    return true;
}

struct Box2 {
    Vec2 lo{std::numeric_limits<float>::max()}, hi{-std::numeric_limits<float>::max()};
    bool empty() const { return lo.x > hi.x || lo.y > hi.y; }
    void add(Vec2 a, Vec2 b) {
        lo = glm::min(lo, a);
        hi = glm::max(hi, b);
    }
};

Box2 intersect(const Box2& a, const Box2& b) {
    Box2 r;
    r.lo = glm::max(a.lo, b.lo);
    r.hi = glm::min(a.hi, b.hi);
    return r;
}

// The outline in light space (x and y of `toLight`) of the part of the frustum of `viewProj`
// (planes `fr`) inside the world box lo..hi. Both are convex: the corners of their intersection
// are corners of one inside the other, or where an edge of one goes through a face of the other.
Box2 viewInBox(const Mat4& viewProj, const Frustum& fr, Vec3 lo, Vec3 hi, const glm::mat3& toLight) {
    Vec4 frustum[6];
    for (int i = 0; i < 6; ++i) frustum[i] = fr.planes[i] / std::max(glm::length(Vec3(fr.planes[i])), 1e-20f);
    const Vec4 box[6] = {{1, 0, 0, -lo.x}, {-1, 0, 0, hi.x}, {0, 1, 0, -lo.y}, {0, -1, 0, hi.y}, {0, 0, 1, -lo.z}, {0, 0, -1, hi.z}};
    Vec3 frustumCorners[8], boxCorners[8];
    const Mat4 inv = glm::inverse(viewProj);
    for (int i = 0; i < 8; ++i) {
        const Vec4 w = inv * Vec4(i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f, 1.f);
        frustumCorners[i] = Vec3(w) / w.w;
        boxCorners[i] = Vec3(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
    }
    const float slack = 1e-4f * std::max({glm::length(hi - lo), 1.f});
    auto inside = [&](const Vec4 (&planes)[6], Vec3 q) {
        for (const Vec4& p : planes)
            if (glm::dot(Vec3(p), q) + p.w < -slack) return false;
        return true;
    };
    Box2 out;
    auto take = [&](Vec3 q) {
        if (!inside(frustum, q) || !inside(box, q)) return;
        const Vec2 l(toLight * q);
        out.add(l, l);
    };
    auto cut = [&](const Vec3 (&corners)[8], const Vec4 (&planes)[6]) {
        for (int i = 0; i < 8; ++i) {
            take(corners[i]);
            for (int bit = 1; bit < 8; bit <<= 1) {
                if (i & bit) continue;  // each edge once, from its lower corner
                const Vec3 a = corners[i], b = corners[i | bit];
                for (const Vec4& p : planes) {
                    const float da = glm::dot(Vec3(p), a) + p.w, db = glm::dot(Vec3(p), b) + p.w;
                    if ((da < 0.f) != (db < 0.f)) take(a + (b - a) * (da / (da - db)));
                }
            }
        }
    };
    cut(frustumCorners, box);
    cut(boxCorners, frustum);
    return out;
}

} // namespace

void ShadowPass::configure(int mapSize, bool fitToView, bool nearest, bool blobs) {
    configuredSize_ = mapSize;
    fitToView_ = fitToView;
    nearest_ = nearest;
    blobs_ = blobs;
}

std::uint64_t ShadowPass::stillFrames() const {
    // A caster is dynamic for half a second after it last moved, or for two with blobs (a
    // walker waiting a moment at a corner keeps its blob, and the map is not drawn twice).
    return blobs_ ? 120 : 30;
}

bool ShadowPass::dynamic(const Prepared& p) const {
    auto t = tracks_.find(p.source);
    return t != tracks_.end() && t->second.moved != 0 && frame_ - t->second.moved < stillFrames();
}

void ShadowPass::makeBlobs(size_t firstDynamic, const Vec3& sunDirection, const Batches& batches) {
    // A sun near the horizon throws shadows too long for a blob: none then.
    const Vec3 d = glm::normalize(sunDirection);
    if (d.y > -0.2f) return;
    // Casters whose boxes (a little grown) touch are one blob: a walker's limbs, head and body,
    // a windmill's sails.
    clusters_.clear();
    for (size_t i = firstDynamic; i < items_.size(); ++i) {
        const Bounds& b = items_[i].p->world;
        const Vec3 grown = b.extents + 0.2f * std::max({b.extents.x, b.extents.y, b.extents.z});
        Vec3 lo = b.center - grown, hi = b.center + grown;
        for (size_t k = 0; k < clusters_.size();) {
            const auto& [clo, chi] = clusters_[k];
            if (glm::any(glm::greaterThan(clo, hi)) || glm::any(glm::greaterThan(lo, chi))) {
                ++k;
                continue;
            }
            lo = glm::min(lo, clo);
            hi = glm::max(hi, chi);
            clusters_.erase(clusters_.begin() + static_cast<std::ptrdiff_t>(k));
            k = 0;
        }
        clusters_.emplace_back(lo, hi);
    }
    Vec2 along(d.x, d.z);
    along = glm::length(along) > 1e-4f ? glm::normalize(along) : Vec2(1.f, 0.f);
    const Vec2 across(-along.y, along.x);
    for (const auto& [lo, hi] : clusters_) {
        // The ground: the highest flat, still, opaque receiver under the middle of the cluster
        // whose top is not above the cluster's lower part.
        const Vec3 mid = (lo + hi) * 0.5f;
        const float reach = lo.y + 0.25f * (hi.y - lo.y) + 0.01f;
        float ground = -std::numeric_limits<float>::max();
        int layer = 0;
        for (const Prepared& p : batches.prepared()) {
            const Vec3& c = p.world.center;
            const Vec3& e = p.world.extents;
            if (p.key.transparent || p.instance.params[1] < 0.5f || e.y > 0.25f * std::max(e.x, e.z)) continue;
            if (std::abs(mid.x - c.x) > e.x || std::abs(mid.z - c.z) > e.z) continue;
            const float top = c.y + e.y;
            if (top > reach || top <= ground) continue;
            if (p.casts && dynamic(p)) continue;
            ground = top;
            layer = p.layer;
        }
        if (ground == -std::numeric_limits<float>::max()) continue;
        // The box's corners carried along the sun's rays down to the ground: the blob covers
        // their outline there.
        Vec2 mn(std::numeric_limits<float>::max()), mx(-std::numeric_limits<float>::max());
        for (int i = 0; i < 8; ++i) {
            const Vec3 q(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
            const Vec3 g = q + d * (std::max(q.y - ground, 0.f) / -d.y);
            const Vec2 l(glm::dot(Vec2(g.x, g.z), along), glm::dot(Vec2(g.x, g.z), across));
            mn = glm::min(mn, l);
            mx = glm::max(mx, l);
        }
        const Vec2 centre = (mn + mx) * 0.5f, half = (mx - mn) * 0.5f * 1.2f;
        ShadowBlob& blob = map_.blobs.emplace_back();
        const Vec2 c2 = along * centre.x + across * centre.y;
        blob.centre = Vec3(c2.x, ground, c2.y);
        blob.along = Vec3(along.x, 0.f, along.y) * half.x;
        blob.across = Vec3(across.x, 0.f, across.y) * half.y;
        blob.layer = layer;
    }
}

bool ShadowPass::init(std::string& error) {
    if (!(program_ = linkProgram(shaders::kShadowVert, shaders::kShadowFrag, "", error))) return false;
    lightViewProj_ = glGetUniformLocation(program_, "uLightViewProj");
    copyImage_ = epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_ARB_copy_image");
    return true;
}

ShadowPass::~ShadowPass() {
    glDeleteFramebuffers(1, &fbo_);
    glDeleteTextures(1, &map_.texture);
    glDeleteFramebuffers(1, &staticFbo_);
    glDeleteTextures(1, &staticTexture_);
    if (program_) glDeleteProgram(program_);
}

void ShadowPass::draw(const SceneLighting& lighting, Batches& batches, const std::vector<Camera*>& cameras,
                      FrameStats& stats) {
    map_.valid = false;
    map_.blobs.clear();
    redrawn_ = false;
    if (!lighting.hasSun || !lighting.sunShadows) return;
    std::vector<Item>& items = items_;
    items.clear();
    for (const Prepared& p : batches.prepared())
        if (p.casts && p.key.transparent == 0) items.push_back({&p, p.mesh, 0.f});
    if (items.empty()) return;

    // Casters that moved lately (path followers, doors) are dynamic, the others static.
    ++frame_;
    for (const Item& it : items) {
        auto [pos, added] = tracks_.try_emplace(it.p->source);
        Track& t = pos->second;
        if (!added && (t.mesh != it.p->key.mesh || std::memcmp(&t.instance, &it.p->instance, sizeof(float) * 12) != 0))
            t.moved = frame_;
        t.instance = it.p->instance;
        t.mesh = it.p->key.mesh;
        t.seen = frame_;
    }
    if (tracks_.size() > items.size() * 2 + 64)
        std::erase_if(tracks_, [&](const auto& kv) { return kv.second.seen != frame_; });
    if (blobs_) {
        // The dynamic casters get their blobs and stay out of the map, which then changes only
        // when a still caster does. Not when nearly everything moved (the whole level was moved
        // or placed): then there is no still ground for blobs, and the map is drawn as usual.
        const size_t firstDynamic = static_cast<size_t>(
            std::stable_partition(items.begin(), items.end(), [&](const Item& it) { return !dynamic(*it.p); }) - items.begin());
        if ((items.size() - firstDynamic) * 10 <= items.size() * 9) {
            makeBlobs(firstDynamic, lighting.sunDirection, batches);
            items.resize(firstDynamic);
            if (items.empty()) return;
        }
    }

    // Light space: x right, y up, z along the light. The map covers every caster.
    const Vec3 f = lighting.sunDirection;
    const Vec3 up = std::abs(f.y) > 0.99f ? Vec3(0.f, 0.f, 1.f) : Vec3(0.f, 1.f, 0.f);
    const Vec3 r = glm::normalize(glm::cross(up, f));
    const Vec3 u = glm::cross(f, r);
    const glm::mat3 toLight = glm::transpose(glm::mat3(r, u, f));
    const glm::mat3 absToLight(glm::abs(toLight[0]), glm::abs(toLight[1]), glm::abs(toLight[2]));
    Vec3 mn(std::numeric_limits<float>::max()), mx(-std::numeric_limits<float>::max());
    for (const Item& it : items) {
        const Vec3 c = toLight * it.p->world.center;
        const Vec3 e = absToLight * it.p->world.extents;
        mn = glm::min(mn, c - e);
        mx = glm::max(mx, c + e);
    }
    Vec2 boxLo(mn), boxHi(mx);
    if (fitToView_) {
        // Only what the cameras can see needs a shadow: per camera, the part of its frustum
        // inside the box round the objects it has in view (the ground it looks down on, not the
        // whole ground plane), outlined in light space.
        Box2 seen;
        for (const Camera* cam : cameras) {
            if (cam->cullingMask == 0) continue;
            const Mat4 viewProj = cam->projectionMatrix() * cam->worldToCameraMatrix();
            const Frustum fr = frustumOf(viewProj);
            Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
            for (const Prepared& p : batches.prepared()) {
                if (!cam->seesLayer(p.layer) || !touches(fr, p.world)) continue;
                lo = glm::min(lo, p.world.center - p.world.extents);
                hi = glm::max(hi, p.world.center + p.world.extents);
            }
            if (lo.x > hi.x) continue;
            const Box2 part = viewInBox(viewProj, fr, lo, hi, toLight);
            if (!part.empty()) seen.add(part.lo, part.hi);
        }
        Box2 all;
        all.add(boxLo, boxHi);
        Box2 fitted = intersect(seen, all);
        if (!fitted.empty()) {
            boxLo = fitted.lo;
            boxHi = fitted.hi;
        }
        // A caster beside the box in light space cannot shade anything in it: it is left out,
        // and the depth range is that of the casters kept.
        std::erase_if(items, [&](const Item& it) {
            const Vec2 c(toLight * it.p->world.center);
            const Vec2 e(absToLight * it.p->world.extents);
            return c.x + e.x < boxLo.x || c.x - e.x > boxHi.x || c.y + e.y < boxLo.y || c.y - e.y > boxHi.y;
        });
        if (items.empty()) return;
        mn.z = std::numeric_limits<float>::max();
        mx.z = -std::numeric_limits<float>::max();
        for (const Item& it : items) {
            const float c = (toLight * it.p->world.center).z;
            const float e = (absToLight * it.p->world.extents).z;
            mn.z = std::min(mn.z, c - e);
            mx.z = std::max(mx.z, c + e);
        }
        // Out to a grid of about a sixteenth of the box (a power of two, so that it stays put
        // too): things moving about leave the box, and so the kept map, as it is until they
        // cross a grid line.
        const float across = std::max({boxHi.x - boxLo.x, boxHi.y - boxLo.y, mx.z - mn.z, 1e-3f});
        const float grid = std::exp2(std::ceil(std::log2(across / 16.f)));
        boxLo = glm::floor(boxLo / grid) * grid;
        boxHi = glm::ceil(boxHi / grid) * grid;
        mn.z = std::floor(mn.z / grid) * grid;
        mx.z = std::ceil(mx.z / grid) * grid;
    }
    const int size = configuredSize_ > 0 ? configuredSize_ : lighting.shadowResolution;
    // Steady edges while things move: the box grows in whole steps and sits on the texel grid.
    const float step = 0.5f;
    const Vec2 extent = glm::ceil((boxHi - boxLo) / step + 0.5f) * step;
    const Vec2 texel = extent / static_cast<float>(size);
    const Vec2 centre = glm::floor((boxHi + boxLo) * 0.5f / texel) * texel;
    const Vec2 lo = centre - extent * 0.5f, hi = centre + extent * 0.5f;
    const Mat4 lightViewProj = glm::orthoLH_NO(lo.x, hi.x, lo.y, hi.y, mn.z - 1.f, mx.z + 1.f) * Mat4(toLight);
    const Mat4 bias = glm::translate(Mat4(1.f), Vec3(0.5f)) * glm::scale(Mat4(1.f), Vec3(0.5f));
    map_.matrix = bias * lightViewProj;
    map_.texel = Vec2(1.f / static_cast<float>(size));
    map_.normalOffset = std::max(texel.x, texel.y) * 1.5f;

    // Small casters cover few texels, and the filter softens their outline anyway: their coarse
    // versions cast the same shadow (half a texel's detail counts as a pixel's).
    const float perTexel = 1.f / std::max(texel.x, texel.y);
    for (Item& it : items) {
        it.mesh = meshForSize(*it.p, glm::length(it.p->world.extents) * perTexel);
        batches.gpuMesh(*it.mesh);
    }
    // Static casters first, dynamic ones after them; by mesh inside each part, so that one
    // mesh's casters make one draw.
    // (Each caster is looked up once: the sort compares plain keys.)
    const auto part = std::stable_partition(items.begin(), items.end(), [&](const Item& it) { return !dynamic(*it.p); });
    const size_t firstDynamic = static_cast<size_t>(part - items.begin());
    auto byMesh = [](const Item& a, const Item& b) {
        // the prepared order inside a mesh: the same casters come in the same order every frame
        return a.meshId() != b.meshId() ? a.meshId() < b.meshId() : a.p < b.p;
    };
    std::sort(items.begin(), part, byMesh);
    std::sort(part, items.end(), byMesh);

    // What the static map would be drawn from; the same as last time: last time's map is this one.
    std::vector<float>& from = scratchFrom_;
    from.clear();
    from.push_back(static_cast<float>(size));
    from.insert(from.end(), glm::value_ptr(lightViewProj), glm::value_ptr(lightViewProj) + 16);
    for (size_t i = 0; i < firstDynamic; ++i) {
        const Item& it = items[i];
        float id[2];
        const std::uint64_t mesh = it.meshId();
        std::memcpy(id, &mesh, sizeof id);
        from.insert(from.end(), id, id + 2);
        const Instance& in = it.p->instance;
        from.insert(from.end(), in.row0, in.row0 + 4);
        from.insert(from.end(), in.row1, in.row1 + 4);
        from.insert(from.end(), in.row2, in.row2 + 4);
    }
    const bool sameSize = fbo_ && size_ == size;
    // fromSame: the still casters and the box are as last frame; staticSame: and the kept map
    // holds them.
    const bool fromSame = sameSize && from.size() == drawnFrom_.size() &&
                          std::memcmp(from.data(), drawnFrom_.data(), from.size() * sizeof(float)) == 0;
    const bool staticSame = fromSame && staticValid_;
    const bool anyDynamic = firstDynamic < items.size();
    map_.valid = true;
    stats.shadowPass = true;
    if (fbo_ && appliedNearest_ != nearest_) {
        appliedNearest_ = nearest_;
        const GLint filter = nearest_ ? GL_NEAREST : GL_LINEAR;
        glBindTexture(GL_TEXTURE_2D, map_.texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    }
    if (fromSame && !anyDynamic && !dynamicDrawn_) return;  // last frame's map is this frame's
    std::swap(drawnFrom_, scratchFrom_);

    auto makeMap = [&](GLuint& fbo, GLuint& tex) {
        if (!fbo) {
            glGenFramebuffers(1, &fbo);
            glGenTextures(1, &tex);
        }
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        const GLint filter = nearest_ ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
        const float border[4] = {1.f, 1.f, 1.f, 1.f};  // outside the map: lit
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    };
    if (!sameSize) {
        size_ = size;
        staticValid_ = false;
        appliedNearest_ = nearest_;
        makeMap(fbo_, map_.texture);
        makeMap(staticFbo_, staticTexture_);
    }

    glViewport(0, 0, size, size);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    // Faces turned away from the sun are left out: a closed shape's front faces cast the same
    // shadow, at half the work.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.f);
    glUseProgram(program_);
    glUniformMatrix4fv(lightViewProj_, 1, GL_FALSE, glm::value_ptr(lightViewProj));
    batches.upload(items);

    if (!fromSame) {
        // The still casters or the box changed this frame (and may again next frame, as when
        // the box round every caster follows the moving ones): every caster straight into the
        // frame's map, nothing kept. The kept map is drawn once they stand still again.
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glClear(GL_DEPTH_BUFFER_BIT);
        drawItems(0, items.size(), batches, stats);
        staticValid_ = false;  // (so the next change copies all of the kept map back)
        dynamicDrawn_ = anyDynamic;
        dirty_.assign(1, Rect{0, 0, size, size});
        glBindVertexArray(0);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_CULL_FACE);
        redrawn_ = true;
        return;
    }
    if (!staticSame) {
        glBindFramebuffer(GL_FRAMEBUFFER, staticFbo_);
        glClear(GL_DEPTH_BUFFER_BIT);
        drawItems(0, firstDynamic, batches, stats);
        staticValid_ = true;
    }
    // The frame's map: the static one, then the dynamic casters over it (the nearer depth wins
    // either way, so the map is the same as drawing them all at once). Where the frame's map
    // still is the static one, nothing is copied: only last frame's dynamic rectangles, or all
    // of it after the static map changed.
    back_.assign(1, Rect{0, 0, size, size});
    if (staticSame) std::swap(back_, dirty_);
    for (const Rect& b : back_) {
        if (b.x1 <= b.x0 || b.y1 <= b.y0) continue;
        if (copyImage_) {
            // A plain copy of the depth values (no drawing), where the driver has one.
            glCopyImageSubData(staticTexture_, GL_TEXTURE_2D, 0, b.x0, b.y0, 0, map_.texture, GL_TEXTURE_2D, 0, b.x0, b.y0, 0,
                               b.x1 - b.x0, b.y1 - b.y0, 1);
        } else {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, staticFbo_);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
            glBlitFramebuffer(b.x0, b.y0, b.x1, b.y1, b.x0, b.y0, b.x1, b.y1, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    drawItems(firstDynamic, items.size(), batches, stats);
    dynamicDrawn_ = anyDynamic;
    // Where this frame's dynamic casters can have drawn: the bounds of each in the map, a texel
    // round, with rectangles that touch merged.
    dirty_.clear();
    const glm::mat3 lin(lightViewProj);
    const glm::mat3 absLin(glm::abs(lin[0]), glm::abs(lin[1]), glm::abs(lin[2]));
    const float n = static_cast<float>(size);
    auto texelOf = [&](float ndc, float round) { return std::clamp(static_cast<int>(round + (ndc * 0.5f + 0.5f) * n), 0, size); };
    for (size_t i = firstDynamic; i < items.size(); ++i) {
        const Vec3 c = Vec3(lightViewProj * Vec4(items[i].p->world.center, 1.f));
        const Vec3 e = absLin * items[i].p->world.extents;
        Rect r{texelOf(c.x - e.x, -1.f), texelOf(c.y - e.y, -1.f), texelOf(c.x + e.x, 2.f), texelOf(c.y + e.y, 2.f)};
        if (r.x1 <= r.x0 || r.y1 <= r.y0) continue;
        // Into the first rectangle it touches, again until it touches none.
        for (size_t k = 0; k < dirty_.size();) {
            const Rect& d = dirty_[k];
            if (d.x0 > r.x1 || r.x0 > d.x1 || d.y0 > r.y1 || r.y0 > d.y1) {
                ++k;
                continue;
            }
            r = {std::min(r.x0, d.x0), std::min(r.y0, d.y0), std::max(r.x1, d.x1), std::max(r.y1, d.y1)};
            dirty_.erase(dirty_.begin() + static_cast<std::ptrdiff_t>(k));
            k = 0;
        }
        dirty_.push_back(r);
    }

    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_CULL_FACE);
    redrawn_ = true;
}

void ShadowPass::drawItems(size_t from, size_t to, Batches& batches, FrameStats& stats) {
    size_t start = from;
    while (start < to) {
        size_t end = start + 1;
        while (end < to && items_[end].meshId() == items_[start].meshId()) ++end;
        if (const GpuMesh* g = batches.findMesh(items_[start].meshId())) {
            glBindVertexArray(g->vao);
            batches.bindInstances(start, 3);  // the transform rows only
            const auto count = static_cast<GLsizei>(end - start);
            glDrawElementsInstanced(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr, count);
            const long long triangles = static_cast<long long>(g->indexCount / 3) * count;
            stats.drawCalls++;
            stats.triangles += triangles;
            stats.shadowDrawCalls++;
            stats.shadowTriangles += triangles;
        }
        start = end;
    }
}

} // namespace tov::gl
