// The shadow pass: fitting the sun's depth map round the casters and drawing them into it.

#include "platform/render/gl/ShadowPass.h"

#include "platform/render/Light.h"
#include "platform/render/Renderer.h"
#include "platform/render/gl/Program.h"
#include "platform/render/shaders/Shaders.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tov::gl {

bool ShadowPass::init(std::string& error) {
    if (!(program_ = linkProgram(shaders::kShadowVert, shaders::kShadowFrag, "", error))) return false;
    lightViewProj_ = glGetUniformLocation(program_, "uLightViewProj");
    return true;
}

ShadowPass::~ShadowPass() {
    glDeleteFramebuffers(1, &fbo_);
    glDeleteTextures(1, &map_.texture);
    if (program_) glDeleteProgram(program_);
}

void ShadowPass::draw(const SceneLighting& lighting, Batches& batches, FrameStats& stats) {
    map_.valid = false;
    if (!lighting.hasSun || !lighting.sunShadows) return;
    std::vector<Item>& items = items_;
    items.clear();
    for (const Prepared& p : batches.prepared())
        if (p.casts && p.key.transparent == 0) items.push_back({&p, p.mesh, 0.f});
    if (items.empty()) return;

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
    const int size = lighting.shadowResolution;
    // Steady edges while things move: the box grows in whole steps and sits on the texel grid.
    const float step = 0.5f;
    const Vec2 extent = glm::ceil((Vec2(mx) - Vec2(mn)) / step + 0.5f) * step;
    const Vec2 texel = extent / static_cast<float>(size);
    const Vec2 centre = glm::floor((Vec2(mx) + Vec2(mn)) * 0.5f / texel) * texel;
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
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.meshId() < b.meshId(); });

    if (!fbo_ || size_ != size) {
        if (!fbo_) {
            glGenFramebuffers(1, &fbo_);
            glGenTextures(1, &map_.texture);
        }
        size_ = size;
        glBindTexture(GL_TEXTURE_2D, map_.texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
        const float border[4] = {1.f, 1.f, 1.f, 1.f};  // outside the map: lit
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, map_.texture, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, size, size);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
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
    size_t start = 0;
    while (start < items.size()) {
        size_t end = start + 1;
        while (end < items.size() && items[end].meshId() == items[start].meshId()) ++end;
        if (const GpuMesh* g = batches.findMesh(items[start].meshId())) {
            glBindVertexArray(g->vao);
            batches.bindInstances(start, 3);  // the transform rows only
            const auto count = static_cast<GLsizei>(end - start);
            glDrawElementsInstanced(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr, count);
            stats.drawCalls++;
            stats.triangles += static_cast<long long>(g->indexCount / 3) * count;
        }
        start = end;
    }
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_CULL_FACE);
    map_.valid = true;
    stats.shadowPass = true;
}

} // namespace tov::gl
