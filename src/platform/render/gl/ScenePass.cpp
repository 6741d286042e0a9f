// The scene pass of one camera: the mesh program variants and their per-pass values, the batched
// draws and the sky.

#include "platform/render/gl/ScenePass.h"

#include "platform/Log.h"
#include "platform/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Renderer.h"
#include "platform/render/gl/Program.h"
#include "platform/render/gl/ShadowPass.h"
#include "platform/render/shaders/Shaders.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>

namespace tov::gl {

namespace {

// Draws what one camera sees into its viewport, from the clear to the see-through surfaces. draw()
// stores the camera's matrix, lighting and shadow map in passValues_ and has the visible objects
// gathered into items_ and uploaded; drawBatches then walks ranges of that list, picking a program
// through meshProgram and loading its values through usePassProgram. Blob shadows and the sky go
// in between the opaque range and the see-through one. The drawing helpers rely on the GL state
// draw() sets up (depth writes on, clockwise front faces, culling on, blending off) and put it
// back when they finish. init has to succeed before the first draw, with the GL context current.
Vec3 rgb(const Color& c) { return {c.r, c.g, c.b}; }
// Squaring stands in for the gamma curve: 0.5 becomes 0.25. Negative channels are cut to 0 first,
// or -0.5 would come out as a positive 0.25.
Vec3 toLinear(Vec3 c) { return glm::max(c, Vec3(0.f)) * glm::max(c, Vec3(0.f)); }

// The sky's gradient (shaders/sky.frag.glsl, without the sun) along the view direction `d`.
Vec3 skyAlong(Vec3 d, const SceneLighting& L) {
    // The height is that of a unit vector, so it runs from -1 to 1. The square root makes the
    // colour change fastest near the horizon: a height of 0.25 is already halfway to the top
    // colour. At 0 both branches give the horizon colour, so there is no seam.
    const float y = glm::normalize(d).y;
    return y > 0.f ? glm::mix(rgb(L.skyHorizon), rgb(L.skyTop), std::sqrt(y))
                   : glm::mix(rgb(L.skyHorizon), rgb(L.skyBottom), std::sqrt(-y));
}

// The mean of the gradient over the upper half of the view of `viewProj` (where a view looking
// down on a level shows its sky): its top corners and middle, the middles of its sides and its
// centre.
Vec3 flatSkyColour(const Mat4& viewProj, const Vec3& eye, const SceneLighting& L) {
    const Mat4 inv = glm::inverse(viewProj);
    Vec3 sum(0.f);
    int n = 0;
    for (float x : {-1.f, 0.f, 1.f})
        for (float y : {0.f, 1.f}) {
            // A point on the far plane, taken back to the world. The division by w undoes the
            // perspective, and subtracting the eye leaves the view direction, whose length does
            // not matter because skyAlong normalises it.
            const Vec4 far = inv * Vec4(x, y, 1.f, 1.f);
            sum += skyAlong(Vec3(far) / far.w - eye, L);
            ++n;
        }
    return sum / static_cast<float>(n);
}

} // namespace

// Stops at the first program that does not build, with the reason in `error`; whatever was built
// before that is still released by the destructor.
bool ScenePass::init(std::string& error) {
    if (!meshProgram(0, &error) || !meshProgram(kShadows, &error)) return false;
    if (!(skyProg_ = linkProgram(shaders::kSkyVert, shaders::kSkyFrag, "", error))) return false;
    auto u = [&](const char* n) { return glGetUniformLocation(skyProg_, n); };
    sky_.invViewProj = u("uInvViewProj");
    sky_.top = u("uTop");
    sky_.horizon = u("uHorizon");
    sky_.bottom = u("uBottom");
    sky_.sunDir = u("uSunDir");
    sky_.sunColor = u("uSunColor");
    glGenVertexArrays(1, &emptyVao_);
    return true;
}

// Needs the GL context still current. Blob objects and variants that were never built have the
// name 0, which the array and buffer deletes ignore.
ScenePass::~ScenePass() {
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteVertexArrays(1, &blobVao_);
    glDeleteBuffers(1, &blobVbo_);
    if (blobProg_) glDeleteProgram(blobProg_);
    for (auto& mp : meshPrograms_)
        if (mp.prog) glDeleteProgram(mp.prog);
    if (skyProg_) glDeleteProgram(skyProg_);
}

// The variant bits are the index into meshPrograms_, so they must stay below kVariantCount. A
// program is linked on first request and returned from the array afterwards. On failure the reason
// goes to `error` if given, otherwise to the log, and the result is null.
ScenePass::MeshProgram* ScenePass::meshProgram(unsigned variant, std::string* error) {
    MeshProgram& mp = meshPrograms_[variant];
    if (mp.prog) return &mp;
    std::string defines;
    // Each bit turns into one define for both shader stages: variant 3 is kTextured and kShadows,
    // so it gets TEXTURED and SHADOWS.
    if (variant & kTextured) defines += "#define TEXTURED\n";
    if (variant & kShadows) defines += "#define SHADOWS\n";
    if (variant & kPoints) defines += "#define POINTS\n";
    if (variant & kOneTap) defines += "#define ONE_TAP\n";
    if (variant & kVertexLit) defines += "#define VERTEX_LIT\n";
    std::string err;
    mp.prog = linkProgram(shaders::kMeshVert, shaders::kMeshFrag, defines, err);
    if (!mp.prog) {
        if (error) *error = err;
        else Log::error("A mesh shader could not be built: " + err);
        return nullptr;
    }
    // A uniform the variant does not use gets location -1. GL ignores uploads to -1, so most
    // values can be set without a check, and usePassProgram tests for it where it wants to skip
    // the work.
    auto u = [&](const char* n) { return glGetUniformLocation(mp.prog, n); };
    mp.viewProj = u("uViewProj");
    mp.camPos = u("uCamPos");
    mp.fogDensity = u("uFogDensity");
    mp.sunDir = u("uSunDir");
    mp.sunColor = u("uSunColor");
    mp.ambSky = u("uAmbSky");
    mp.ambGround = u("uAmbGround");
    mp.fogColor = u("uFogColor");
    mp.tex = u("uTex");
    mp.shadowMatrix = u("uShadowMatrix");
    mp.shadowMap = u("uShadowMap");
    mp.shadowStrength = u("uShadowStrength");
    mp.shadowTexel = u("uShadowTexel");
    mp.normalOffset = u("uNormalOffset");
    mp.pointCount = u("uPointCount");
    mp.pointPos = u("uPointPos");
    mp.pointColor = u("uPointColor");
    return &mp;
}

void ScenePass::usePassProgram(MeshProgram& mp) {
    glUseProgram(mp.prog);
    // Uniform values stay with the program object, so a second batch of the same pass only needs
    // the program bound. draw() raises pass_ before anything is drawn, so a new program, whose
    // pass is 0, cannot be mistaken for a loaded one.
    if (mp.pass == pass_) return;
    mp.pass = pass_;
    const PassValues& pv = passValues_;
    const SceneLighting& L = *pv.lighting;
    glUniformMatrix4fv(mp.viewProj, 1, GL_FALSE, glm::value_ptr(pv.viewProj));
    glUniform3fv(mp.camPos, 1, glm::value_ptr(pv.camPos));
    glUniform1f(mp.fogDensity, L.fogDensity);
    glUniform3fv(mp.sunDir, 1, glm::value_ptr(L.sunDirection));
    const Vec3 sun = L.hasSun ? toLinear(L.sunColor) : Vec3(0.f);
    glUniform3fv(mp.sunColor, 1, glm::value_ptr(sun));
    // The intensity is applied after squaring, so it scales the light evenly: colour 0.5 at
    // intensity 2 gives 0.25 * 2 = 0.5, where squaring last would give 1.
    const Vec3 ambSky = toLinear(rgb(L.ambientColor)) * L.ambientIntensity;
    const Vec3 ambGround = toLinear(rgb(L.groundColor)) * L.ambientIntensity;
    glUniform3fv(mp.ambSky, 1, glm::value_ptr(ambSky));
    glUniform3fv(mp.ambGround, 1, glm::value_ptr(ambGround));
    const Vec3 fog = toLinear(rgb(L.skyHorizon));
    glUniform3fv(mp.fogColor, 1, glm::value_ptr(fog));
    // Samplers take texture unit numbers: unit 0 is the batch's own texture, unit 1 the shadow map
    // that draw() binds for the whole pass.
    if (mp.tex >= 0) glUniform1i(mp.tex, 0);
    if (mp.shadowMap >= 0) {
        const ShadowMap& S = *pv.shadow;
        glUniform1i(mp.shadowMap, 1);
        glUniformMatrix4fv(mp.shadowMatrix, 1, GL_FALSE, glm::value_ptr(S.matrix));
        glUniform1f(mp.shadowStrength, L.shadowStrength);
        glUniform2fv(mp.shadowTexel, 1, glm::value_ptr(S.texel));
        glUniform1f(mp.normalOffset, S.normalOffset);
    }
    if (mp.pointCount >= 0) {
        const int n = static_cast<int>(L.points.size());
        glUniform1i(mp.pointCount, n);
        // Without lights the vectors are empty and have no first element to point to; the count of
        // 0 has been loaded by then.
        if (n > 0) {
            std::vector<Vec4> pos;
            std::vector<Vec3> col;
            for (const auto& p : L.points) {
                // Position and range share one vec4, the range in w.
                pos.emplace_back(p.position, p.range);
                col.push_back(toLinear(p.color));
            }
            glUniform4fv(mp.pointPos, n, glm::value_ptr(pos[0]));
            glUniform3fv(mp.pointColor, n, glm::value_ptr(col[0]));
        }
    }
}

// The steps depend on their order: masks before the clear, passValues_ before any batch, sorting
// before the upload. `lighting` and `shadow` are kept by pointer for the helpers, so they must
// outlive the call.
int ScenePass::draw(Camera& cam, int x, int y, int w, int h, const SceneLighting& lighting, const ShadowMap& shadow,
                    Batches& batches, FrameStats& stats) {
    // A new number makes every mesh program reload its pass values on first use, even if the same
    // camera is drawn twice.
    ++pass_;
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    // glClear obeys the depth and colour masks, so both have to be open before the clears below.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // A camera that fills its target clears all of it, colour too under a sky that covers
    // every pixel anyway: the rasteriser then starts afresh instead of reading the target back.
    const bool whole = x == 0 && y == 0 && w == targetWidth_ && h == targetHeight_;
    // glClear ignores the viewport; the scissor alone keeps a camera covering part of the target
    // from wiping its neighbours.
    if (!whole) glEnable(GL_SCISSOR_TEST);
    else glDisable(GL_SCISSOR_TEST);
    const Mat4 view = cam.worldToCameraMatrix();
    const Mat4 proj = cam.projectionMatrix();
    const Mat4 viewProj = proj * view;
    const bool flatSky = flatSky_ && cam.clearFlags == CameraClearFlags::Skybox;
    switch (cam.clearFlags) {
    case CameraClearFlags::Skybox:
        if (flatSky) {
            const Vec3 sky = flatSkyColour(viewProj, cam.transform().position(), lighting);
            glClearColor(sky.r, sky.g, sky.b, 1.f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (whole) {
            glClearColor(0.f, 0.f, 0.f, 1.f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else {
            // The colour can stay as it is here: drawSky later covers the pixels that no opaque
            // surface took.
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        break;
    case CameraClearFlags::Depth:
        // Colour from earlier cameras stays, and this camera's objects are drawn over it whatever
        // their depth was.
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClearFlags::SolidColor:
        glClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, cam.backgroundColor.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClearFlags::Nothing:
        break;
    }
    // On for the drawing too, also for a camera that fills the target, and switched off again at
    // the end.
    glEnable(GL_SCISSOR_TEST);

    passValues_ = {viewProj, cam.transform().position(), &lighting, &shadow};

    // What this camera sees: its layers, inside its view, each in the detail its size asks for.
    int visible = 0;
    // Splits items_ in two: opaque items before this index, see-through ones from it on.
    const size_t firstTransparent = batches.gatherVisible(cam, viewProj, proj, h, items_, visible);
    // Has to come before the upload: drawBatches uses positions in items_ as positions in the
    // instance buffer, so the two must have the same order.
    if (nearFirst_) orderNearFirst(firstTransparent);
    if (!items_.empty()) batches.upload(items_);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE1);
    // With no valid map this frame, unit 1 is emptied so that an old map does not stay bound.
    glBindTexture(GL_TEXTURE_2D, shadow.valid ? shadow.texture : 0);
    glActiveTexture(GL_TEXTURE0);

    // Opaque batches first; the sky fills what they left; see-through ones blend over both.
    drawBatches(0, firstTransparent, batches, stats);
    if (!shadow.blobs.empty()) drawBlobs(cam, shadow, stats);
    if (cam.clearFlags == CameraClearFlags::Skybox && !flatSky) drawSky(proj, view, lighting);
    drawBatches(firstTransparent, items_.size(), batches, stats);

    glDisable(GL_SCISSOR_TEST);
    return visible;
}

// Touches only the items before `opaqueEnd`; the see-through ones keep the order they were
// gathered in.
void ScenePass::orderNearFirst(size_t opaqueEnd) {
    // Each batch keeps its items (near first already); whole batches move.
    runs_.clear();
    // Cuts the range into runs of one batch. Items A, A, B with depths 5, 7, 2 give the runs {5,
    // 0, 2} and {2, 2, 3}, and after sorting the order is B, A, A.
    for (size_t start = 0; start < opaqueEnd;) {
        size_t end = start + 1;
        float nearest = items_[start].depth;
        while (end < opaqueEnd && sameBatch(items_[end], items_[start])) nearest = std::min(nearest, items_[end++].depth);
        runs_.push_back({nearest, start, end});
        start = end;
    }
    if (runs_.size() < 2) return;
    // Stable, so batches at equal depth keep their previous order.
    std::stable_sort(runs_.begin(), runs_.end(), [](const Run& a, const Run& b) { return a.nearest < b.nearest; });
    reordered_.clear();
    // Built in a second list, since moving runs within items_ would overwrite some that are still
    // to be read.
    for (const Run& r : runs_) reordered_.insert(reordered_.end(), items_.begin() + r.from, items_.begin() + r.to);
    std::copy(reordered_.begin(), reordered_.end(), items_.begin());
}

// Draws items_[from, to) with one instanced call per run of the same batch. The items must be
// uploaded already, and passValues_ must belong to this pass.
void ScenePass::drawBatches(size_t from, size_t to, Batches& batches, FrameStats& stats) {
    bool blending = false, frontCcw = false;
    // kOneTap is set only together with kShadows. A valid map with one tap gives 2 | 8 = 10; point
    // lights make it 14, and a textured batch 15.
    const unsigned shadows = passValues_.shadow->valid ? (oneTap_ ? kShadows | kOneTap : kShadows) : 0u;
    const unsigned common = shadows | (passValues_.lighting->points.empty() ? 0u : kPoints) | (vertexLit_ ? kVertexLit : 0u);
    size_t start = from;
    while (start < to) {
        const Prepared* first = items_[start].p;
        size_t end = start + 1;
        while (end < to && sameBatch(items_[end], items_[start])) ++end;
        // A batch whose mesh is not found is skipped and not counted.
        if (const GpuMesh* g = batches.findMesh(items_[start].meshId())) {
            MeshProgram* mp = meshProgram(common | (first->texture ? kTextured : 0u));
            // If the wanted variant does not build, the plain one from init takes over: the batch
            // loses its texture and shadows but still shows.
            if (!mp) mp = meshProgram(0);
            if (mp) {
                usePassProgram(*mp);
                const bool wantBlend = first->key.transparent != 0;
                if (wantBlend != blending) {
                    blending = wantBlend;
                    if (blending) {
                        glEnable(GL_BLEND);
                        // Alpha has its own factors so that the target's coverage adds up: alpha
                        // 0.5 over an opaque pixel gives 0.5 + 0.5 = 1, where the colour factors
                        // would give 0.75.
                        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                        // See-through surfaces are still tested against depth but do not write it,
                        // so one does not cut out another drawn later behind it.
                        glDepthMask(GL_FALSE);
                    } else {
                        glDisable(GL_BLEND);
                        glDepthMask(GL_TRUE);
                    }
                }
                const bool wantCcw = first->key.mirrored != 0;  // a mirroring transform turns the winding round
                if (wantCcw != frontCcw) {
                    frontCcw = wantCcw;
                    glFrontFace(frontCcw ? GL_CCW : GL_CW);
                }
                glActiveTexture(GL_TEXTURE0);
                // Batches without a texture bind the white one, so unit 0 does not keep the
                // previous batch's.
                glBindTexture(GL_TEXTURE_2D, first->texture ? batches.texture(first->texture, true) : batches.whiteTexture());
                glBindVertexArray(g->vao);
                batches.bindInstances(start, 5);  // transform rows, colour, flags
                const auto count = static_cast<GLsizei>(end - start);
                glDrawElementsInstanced(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr, count);
                stats.drawCalls++;
                // Widened before multiplying, so large instance counts do not overflow an int.
                stats.triangles += static_cast<long long>(g->indexCount / 3) * count;
            }
        }
        start = end;
    }
    // The blobs, the sky and the next range expect the state draw() set, whichever batch came
    // last.
    if (blending) {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    if (frontCcw) glFrontFace(GL_CW);
    glBindVertexArray(0);
}

void ScenePass::drawBlobs(const Camera& cam, const ShadowMap& shadow, FrameStats& stats) {
    // Two triangles per blob on the ground it lies on, if this camera sees that ground.
    blobVertices_.clear();
    for (const ShadowBlob& b : shadow.blobs) {
        if (!cam.seesLayer(b.layer)) continue;
        // Each pair is used twice: to place the corner in the world and, passed on to the shader,
        // as its position within the blob from -1 to 1.
        const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) {
            // `along` and `across` are half the blob's sides, so (1, -1) lands on centre + along -
            // across.
            const Vec3 p = b.centre + b.along * c[0] + b.across * c[1];
            blobVertices_.insert(blobVertices_.end(), {p.x, p.y, p.z, c[0], c[1]});
        }
    }
    // A failed build is remembered, so it is neither retried nor logged again in every pass.
    if (blobVertices_.empty() || blobFailed_) return;
    if (!blobProg_) {
        std::string error;
        if (!(blobProg_ = linkProgram(shaders::kBlobVert, shaders::kBlobFrag, "", error))) {
            Log::error("The blob shadow shader could not be built: " + error);
            blobFailed_ = true;
            return;
        }
        auto u = [&](const char* n) { return glGetUniformLocation(blobProg_, n); };
        blob_.viewProj = u("uViewProj");
        blob_.shadowMatrix = u("uShadowMatrix");
        blob_.shadowMap = u("uShadowMap");
        blob_.useMap = u("uUseMap");
        blob_.loss = u("uLoss");
        glGenVertexArrays(1, &blobVao_);
        glGenBuffers(1, &blobVbo_);
        glBindVertexArray(blobVao_);
        // The attribute pointers record the buffer bound at this moment in the vertex array. Later
        // uploads refill this same buffer, so the layout is set only once.
        glBindBuffer(GL_ARRAY_BUFFER, blobVbo_);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
        glBindVertexArray(0);
    }
    // What a full shadow takes away on ground facing up, as the mesh program lights it: the
    // sun's part of the light, less what the shadow strength leaves.
    const SceneLighting& L = *passValues_.lighting;
    // The sun's direction points from the sun to the ground, so -y is the cosine on ground facing
    // up; it is cut to 0 for a sun below the horizon.
    const Vec3 sun = toLinear(L.sunColor) * std::max(-glm::normalize(L.sunDirection).y, 0.f);
    const Vec3 ambient = toLinear(rgb(L.ambientColor)) * L.ambientIntensity;
    // With sun 0.6, ambient 0.2 and strength 0.8 the loss is 0.48 / 0.8 = 0.6 of the light. The
    // small floor avoids dividing by zero in a black scene.
    const Vec3 loss = L.shadowStrength * sun / glm::max(ambient + sun, Vec3(1e-4f));
    glUseProgram(blobProg_);
    glUniformMatrix4fv(blob_.viewProj, 1, GL_FALSE, glm::value_ptr(passValues_.viewProj));
    glUniformMatrix4fv(blob_.shadowMatrix, 1, GL_FALSE, glm::value_ptr(shadow.matrix));
    glUniform1i(blob_.shadowMap, 1);
    // Blobs can exist without a valid map, for instance when every caster became a blob, so the
    // shader is told whether there is one.
    glUniform1f(blob_.useMap, shadow.valid ? 1.f : 0.f);
    glUniform3fv(blob_.loss, 1, glm::value_ptr(loss));
    glBindVertexArray(blobVao_);
    glBindBuffer(GL_ARRAY_BUFFER, blobVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(blobVertices_.size() * sizeof(float)), blobVertices_.data(),
                 GL_STREAM_DRAW);
    // Multiplied into what is there, behind nothing nearer, a little in front of the ground.
    glEnable(GL_BLEND);
    // The result is the target colour times the shader's: an output of 0.4 leaves 0.4 of what was
    // there, and white changes nothing.
    glBlendFunc(GL_ZERO, GL_SRC_COLOR);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    // A blob's two sides may run either way round as seen from the camera, so culling could drop
    // it.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.f, -4.f);
    // Five floats make a vertex and fifteen a triangle: one blob is 30 floats, so 6 vertices and 2
    // triangles.
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(blobVertices_.size() / 5));
    stats.drawCalls++;
    stats.triangles += static_cast<long long>(blobVertices_.size() / 15);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_CULL_FACE);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

void ScenePass::drawSky(const Mat4& proj, const Mat4& view, const SceneLighting& lighting) {
    // The mat3 drops the camera's position from the view, so the inverse yields directions alone
    // and the sky does not shift as the camera moves.
    const Mat4 inv = glm::inverse(proj * Mat4(glm::mat3(view)));
    glUseProgram(skyProg_);
    glUniformMatrix4fv(sky_.invViewProj, 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3fv(sky_.top, 1, glm::value_ptr(rgb(lighting.skyTop)));
    glUniform3fv(sky_.horizon, 1, glm::value_ptr(rgb(lighting.skyHorizon)));
    glUniform3fv(sky_.bottom, 1, glm::value_ptr(rgb(lighting.skyBottom)));
    glUniform3fv(sky_.sunDir, 1, glm::value_ptr(lighting.sunDirection));
    // Capped at 1.5 per channel and, unlike the mesh programs' sun, not squared; without a sun it
    // is black.
    const Vec3 sunTint = lighting.hasSun ? glm::min(lighting.sunColor, Vec3(1.5f)) : Vec3(0.f);
    glUniform3fv(sky_.sunColor, 1, glm::value_ptr(sunTint));
    // The clear leaves a depth of 1, and GL_LESS would refuse a triangle lying exactly on the far
    // plane.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    // A core profile context draws nothing without a vertex array bound, even when the shader
    // reads no attributes.
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

} // namespace tov::gl
