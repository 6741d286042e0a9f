#include "platform/render/GLRenderer.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Screen.h"
#include "platform/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Image.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/UiDraw.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <tuple>
#include <unordered_map>

namespace tov {

namespace {

// ------------------------------------------------------------------------------ shaders
//
// Colours are lit in (approximately) linear light: squared on the way in, square-rooted on the
// way out. Cheaper than the exact curve on a software rasterizer, and it looks the same.
//
// The mesh program comes in variants (a #define each): TEXTURED, SHADOWS, POINTS. A variant
// leaves out what a batch does not need, which matters where every instruction runs per pixel.

const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iRow0;
layout(location = 5) in vec4 iRow1;
layout(location = 6) in vec4 iRow2;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iParams;  // x: flat shading, y: receives shadows
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform float uFogDensity;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vAlbedo;
out float vFog;
flat out vec2 vFlags;
#ifdef TEXTURED
out vec2 vUv;
#endif
void main() {
    vec4 p = vec4(aPos, 1.0);
    vec3 world = vec3(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p));
    // Normals go through the cofactor matrix (the inverse transpose up to scale), so squashed
    // and stretched primitives stay correctly lit.
    vec3 c0 = vec3(iRow0.x, iRow1.x, iRow2.x);
    vec3 c1 = vec3(iRow0.y, iRow1.y, iRow2.y);
    vec3 c2 = vec3(iRow0.z, iRow1.z, iRow2.z);
    vec3 x12 = cross(c1, c2);
    mat3 cof = mat3(x12, cross(c2, c0), cross(c0, c1));
    vNormal = (dot(c0, x12) < 0.0 ? -1.0 : 1.0) * (cof * aNormal);
    vWorld = world;
    vec4 base = aColor * iColor;
    vAlbedo = vec4(base.rgb * base.rgb, base.a);
    vFog = 1.0 - exp(-uFogDensity * distance(world, uCamPos));
    vFlags = iParams.xy;
#ifdef TEXTURED
    vUv = vec2(aUv.x, 1.0 - aUv.y);  // mesh v runs up, pictures are stored top row first
#endif
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

const char* kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vAlbedo;
in float vFog;
flat in vec2 vFlags;
uniform vec3 uCamPos;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbSky;
uniform vec3 uAmbGround;
uniform vec3 uFogColor;
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uTex;
#endif
#ifdef SHADOWS
uniform mat4 uShadowMatrix;
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;
uniform vec2 uShadowTexel;
uniform float uNormalOffset;
float sunShadow(vec3 world, vec3 n) {
    vec3 s = (uShadowMatrix * vec4(world + n * uNormalOffset, 1.0)).xyz;
    s.z = min(s.z, 1.0);
    // Four filtered taps, each a 2 x 2 comparison blend: edges fade over a few texels.
    vec2 o = uShadowTexel * 0.75;
    float sum = texture(uShadowMap, vec3(s.xy + vec2(-o.x, -o.y), s.z))
              + texture(uShadowMap, vec3(s.xy + vec2(o.x, -o.y), s.z))
              + texture(uShadowMap, vec3(s.xy + vec2(-o.x, o.y), s.z))
              + texture(uShadowMap, vec3(s.xy + vec2(o.x, o.y), s.z));
    return sum * 0.25;
}
#endif
#ifdef POINTS
uniform int uPointCount;
uniform vec4 uPointPos[4];
uniform vec3 uPointColor[4];
#endif
out vec4 outColor;
void main() {
    vec3 v = normalize(uCamPos - vWorld);
    vec3 n = normalize(vFlags.x > 0.5 ? cross(dFdy(vWorld), dFdx(vWorld)) : vNormal);
    if (dot(n, v) < 0.0) n = -n;
    vec4 base = vAlbedo;
#ifdef TEXTURED
    vec4 t = texture(uTex, vUv);
    base *= vec4(t.rgb * t.rgb, t.a);
#endif
    vec3 l = -uSunDir;
    float ndl = max(dot(n, l), 0.0);
    float lit = 1.0;
#ifdef SHADOWS
    if (vFlags.y > 0.5 && ndl > 0.0) lit = mix(1.0, sunShadow(vWorld, n), uShadowStrength);
#endif
    vec3 ambient = mix(uAmbGround, uAmbSky, n.y * 0.5 + 0.5);
    float sp = max(dot(n, normalize(l + v)), 0.0);
    sp *= sp; sp *= sp; sp *= sp; sp *= sp; sp *= sp;  // a small plastic highlight (power 32)
    vec3 c = base.rgb * (ambient + uSunColor * (ndl * lit)) + uSunColor * (0.07 * sp * lit * step(1e-4, ndl));
#ifdef POINTS
    for (int i = 0; i < uPointCount; ++i) {
        vec3 d = uPointPos[i].xyz - vWorld;
        float dist = length(d);
        float fall = clamp(1.0 - dist / uPointPos[i].w, 0.0, 1.0);
        c += base.rgb * uPointColor[i] * (max(dot(n, d / max(dist, 1e-4)), 0.0) * fall * fall);
    }
#endif
    c = mix(c, uFogColor, vFog);
    outColor = vec4(sqrt(max(c, vec3(0.0))), base.a);
}
)";

const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 4) in vec4 iRow0;
layout(location = 5) in vec4 iRow1;
layout(location = 6) in vec4 iRow2;
uniform mat4 uLightViewProj;
void main() {
    vec4 p = vec4(aPos, 1.0);
    gl_Position = uLightViewProj * vec4(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p), 1.0);
}
)";

const char* kShadowFragment = R"(
void main() {}
)";

const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 0.999999, 1.0);  // on the far plane, behind everything drawn
}
)";

const char* kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
out vec4 outColor;
void main() {
    vec4 h = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 d = normalize(h.xyz / h.w);
    float y = d.y;
    vec3 c = y > 0.0 ? mix(uHorizon, uTop, sqrt(y)) : mix(uHorizon, uBottom, sqrt(-y));
    float s = max(dot(d, -uSunDir), 0.0);
    float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8;
    float s256 = s16 * s16; s256 *= s256; s256 *= s256; s256 *= s256;
    c += uSunColor * (s256 * 0.6 + s16 * 0.08);  // the sun's disc and a soft glow around it
    outColor = vec4(c, 1.0);
}
)";

const char* kUiVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 outColor;
void main() { outColor = texture(uTex, vUv) * vColor; }
)";

GLuint compileShader(GLenum kind, const std::string& source, std::string& error) {
    GLuint s = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log - 1, nullptr, log);
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint linkProgram(const char* vs, const char* fs, const std::string& defines, std::string& error) {
    const std::string head = "#version 330 core\n" + defines;
    GLuint v = compileShader(GL_VERTEX_SHADER, head + vs, error);
    if (!v) return 0;
    GLuint f = compileShader(GL_FRAGMENT_SHADER, head + fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log - 1, nullptr, log);
        error = std::string("shader program: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

Vec3 rgb(const Color& c) { return {c.r, c.g, c.b}; }
Vec3 toLinear(Vec3 c) { return glm::max(c, Vec3(0.f)) * glm::max(c, Vec3(0.f)); }

// One object's slot in the instance buffer (20 floats).
struct Instance {
    float row0[4], row1[4], row2[4];
    float color[4];
    float params[4];  // flat, receives shadows, unused, unused
};
static_assert(sizeof(Instance) == 80);

struct BatchKey {
    std::uint8_t transparent = 0;
    std::uint8_t mirrored = 0;
    std::uint64_t mesh = 0;
    std::uint64_t texture = 0;
    auto tie() const { return std::tie(transparent, mesh, texture, mirrored); }
    bool operator<(const BatchKey& o) const { return tie() < o.tie(); }
    bool operator==(const BatchKey& o) const { return tie() == o.tie(); }
};

struct Prepared {
    BatchKey key;                                // key.mesh: the full-detail mesh
    const std::shared_ptr<const Mesh>* mesh = nullptr;
    std::shared_ptr<Sprite> texture;
    int layer = 0;
    bool casts = true;
    Instance instance;
    Bounds world;
};

struct Item {
    const Prepared* p;
    const std::shared_ptr<const Mesh>* mesh;  // the version drawn (a coarser one when small)
    float depth;                              // distance along the view, for ordering inside a batch
    std::uint64_t meshId() const { return (*mesh)->id; }
};

bool sameBatch(const Item& a, const Item& b) {
    return a.p->key.transparent == b.p->key.transparent && a.meshId() == b.meshId() &&
           a.p->key.texture == b.p->key.texture && a.p->key.mirrored == b.p->key.mirrored;
}

/// Batch order: opaque before see-through, then mesh, picture, winding; near first inside an
/// opaque batch (the depth test then skips hidden pixels), far first inside a see-through one.
bool drawOrder(const Item& a, const Item& b) {
    const BatchKey &ka = a.p->key, &kb = b.p->key;
    if (ka.transparent != kb.transparent) return ka.transparent < kb.transparent;
    if (a.meshId() != b.meshId()) return a.meshId() < b.meshId();
    if (ka.texture != kb.texture) return ka.texture < kb.texture;
    if (ka.mirrored != kb.mirrored) return ka.mirrored < kb.mirrored;
    return ka.transparent ? a.depth > b.depth : a.depth < b.depth;
}

/// The version of `p`'s mesh for a size of `pixels` across.
const std::shared_ptr<const Mesh>* meshForSize(const Prepared& p, float pixels) {
    const auto* lod = (*p.mesh)->lodFor(pixels);
    return lod ? lod : p.mesh;
}

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    std::weak_ptr<const Mesh> source;
    std::uint64_t lastUsed = 0;
};

struct GpuTexture {
    GLuint tex = 0;
    std::uint64_t version = 0;
    bool mipmapped = false;
    std::weak_ptr<Sprite> source;
    std::uint64_t lastUsed = 0;
};

// A multisampled colour and depth buffer, resolved into a plain one after drawing.
struct MsBuffer {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0, samples = 0;
};

bool ensureMs(MsBuffer& b, int w, int h, int samples) {
    if (b.fbo && b.width == w && b.height == h && b.samples == samples) return true;
    if (!b.fbo) {
        glGenFramebuffers(1, &b.fbo);
        glGenRenderbuffers(1, &b.color);
        glGenRenderbuffers(1, &b.depth);
    }
    b.width = w;
    b.height = h;
    b.samples = samples;
    glBindRenderbuffer(GL_RENDERBUFFER, b.color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, b.depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, b.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, b.color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, b.depth);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void freeMs(MsBuffer& b) {
    if (!b.fbo) return;
    glDeleteFramebuffers(1, &b.fbo);
    glDeleteRenderbuffers(1, &b.color);
    glDeleteRenderbuffers(1, &b.depth);
    b = {};
}

struct Target {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
    MsBuffer ms;
    std::uint64_t lastUsed = 0;
};

void freeTarget(Target& t) {
    glDeleteFramebuffers(1, &t.fbo);
    glDeleteTextures(1, &t.color);
    glDeleteRenderbuffers(1, &t.depth);
    freeMs(t.ms);
}

struct UiVertex {
    float x, y, u, v, r, g, b, a;
};

enum Variant : unsigned { kTextured = 1, kShadows = 2, kPoints = 4, kVariantCount = 8 };

struct MeshProgram {
    GLuint prog = 0;
    GLint viewProj = -1, camPos = -1, fogDensity = -1, sunDir = -1, sunColor = -1, ambSky = -1, ambGround = -1,
          fogColor = -1, tex = -1, shadowMatrix = -1, shadowMap = -1, shadowStrength = -1, shadowTexel = -1,
          normalOffset = -1, pointCount = -1, pointPos = -1, pointColor = -1;
    std::uint64_t pass = 0;  // the camera pass whose values are loaded
};

/// The six planes (inward normals, plane.w = offset) of a view-projection's frustum.
std::array<Vec4, 6> frustumPlanes(const Mat4& m) {
    const Vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const Vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const Vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const Vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    return {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
}

bool boxOutside(const std::array<Vec4, 6>& planes, const Bounds& b) {
    for (const Vec4& p : planes) {
        const Vec3 n(p);
        const float reach = glm::dot(glm::abs(n), b.extents);
        if (glm::dot(n, b.center) + p.w + reach < 0.f) return true;
    }
    return false;
}

} // namespace

struct GLRenderer::Impl {
    std::array<MeshProgram, kVariantCount> meshPrograms{};
    GLuint shadowProg = 0, skyProg = 0, uiProg = 0;
    GLint shadowLightViewProj = -1;
    struct {
        GLint invViewProj = -1, top = -1, horizon = -1, bottom = -1, sunDir = -1, sunColor = -1;
    } sky;
    GLint uiScreen = -1, uiTex = -1;

    GLuint instanceBuffer = 0;
    GLuint emptyVao = 0;
    GLuint uiVao = 0, uiVbo = 0;
    GLuint whiteTex = 0;
    GLuint shadowFbo = 0, shadowTex = 0;
    int shadowSize = 0;
    int samples = 0;       // multisampling of the 3D passes (0: none)
    MsBuffer screenMs;     // where the screen cameras draw when multisampling
    GLuint screenFbo = 0;  // this frame's framebuffer of the screen cameras
    std::string description;
    std::uint64_t frame = 0;
    std::uint64_t pass = 0;

    std::unordered_map<std::uint64_t, GpuMesh> meshes;
    std::unordered_map<std::uint64_t, GpuTexture> textures;
    std::map<const Camera*, Target> targets;

    std::vector<Prepared> prepared;
    std::vector<Item> items;
    std::vector<Instance> scratch;
    std::vector<UiVertex> uiVerts;

    Mat4 shadowMatrix{1.f};
    Vec2 shadowTexel{0.f};
    float normalOffset = 0.f;
    bool shadowValid = false;

    // What the current camera pass loads into a mesh program when it first uses it.
    struct PassValues {
        Mat4 viewProj{1.f};
        Vec3 camPos{0.f};
        const SceneLighting* lighting = nullptr;
    } passValues;

    ~Impl();
    bool init(std::string& error);
    MeshProgram* meshProgram(unsigned variant, std::string* error = nullptr);
    void usePassProgram(MeshProgram& mp);
    GpuMesh& gpuMesh(const std::shared_ptr<const Mesh>& mesh);
    GLuint texture(const std::shared_ptr<Sprite>& sprite, bool mipmaps);
    Target& target(const Camera* cam, int w, int h);
    void prepare(const std::vector<MeshRenderer*>& renderers);
    void upload(const std::vector<Item>& list);
    void shadowPass(const SceneLighting& lighting, FrameStats& stats);
    void cameraPass(Camera& cam, const SceneLighting& lighting, FrameStats& stats);
    void drawScene(size_t from, size_t to, const SceneLighting& lighting, FrameStats& stats);
    void skyPass(const Mat4& proj, const Mat4& view, const SceneLighting& lighting);
    void uiPass(const UiDrawList& ui, FrameStats& stats);
    void purge();
};

GLRenderer::Impl::~Impl() {
    for (auto& [id, m] : meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [id, t] : textures) glDeleteTextures(1, &t.tex);
    for (auto& [cam, t] : targets) freeTarget(t);
    freeMs(screenMs);
    glDeleteFramebuffers(1, &shadowFbo);
    glDeleteTextures(1, &shadowTex);
    glDeleteTextures(1, &whiteTex);
    glDeleteBuffers(1, &instanceBuffer);
    glDeleteBuffers(1, &uiVbo);
    glDeleteVertexArrays(1, &uiVao);
    glDeleteVertexArrays(1, &emptyVao);
    for (auto& mp : meshPrograms)
        if (mp.prog) glDeleteProgram(mp.prog);
    for (GLuint p : {shadowProg, skyProg, uiProg})
        if (p) glDeleteProgram(p);
}

MeshProgram* GLRenderer::Impl::meshProgram(unsigned variant, std::string* error) {
    MeshProgram& mp = meshPrograms[variant];
    if (mp.prog) return &mp;
    std::string defines;
    if (variant & kTextured) defines += "#define TEXTURED\n";
    if (variant & kShadows) defines += "#define SHADOWS\n";
    if (variant & kPoints) defines += "#define POINTS\n";
    std::string err;
    mp.prog = linkProgram(kMeshVertex, kMeshFragment, defines, err);
    if (!mp.prog) {
        if (error) *error = err;
        else Log::error("A mesh shader could not be built: " + err);
        return nullptr;
    }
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

void GLRenderer::Impl::usePassProgram(MeshProgram& mp) {
    glUseProgram(mp.prog);
    if (mp.pass == pass) return;
    mp.pass = pass;
    const PassValues& pv = passValues;
    const SceneLighting& L = *pv.lighting;
    glUniformMatrix4fv(mp.viewProj, 1, GL_FALSE, glm::value_ptr(pv.viewProj));
    glUniform3fv(mp.camPos, 1, glm::value_ptr(pv.camPos));
    glUniform1f(mp.fogDensity, L.fogDensity);
    glUniform3fv(mp.sunDir, 1, glm::value_ptr(L.sunDirection));
    const Vec3 sun = L.hasSun ? toLinear(L.sunColor) : Vec3(0.f);
    glUniform3fv(mp.sunColor, 1, glm::value_ptr(sun));
    const Vec3 ambSky = toLinear(rgb(L.ambientColor)) * L.ambientIntensity;
    const Vec3 ambGround = toLinear(rgb(L.groundColor)) * L.ambientIntensity;
    glUniform3fv(mp.ambSky, 1, glm::value_ptr(ambSky));
    glUniform3fv(mp.ambGround, 1, glm::value_ptr(ambGround));
    const Vec3 fog = toLinear(rgb(L.skyHorizon));
    glUniform3fv(mp.fogColor, 1, glm::value_ptr(fog));
    if (mp.tex >= 0) glUniform1i(mp.tex, 0);
    if (mp.shadowMap >= 0) {
        glUniform1i(mp.shadowMap, 1);
        glUniformMatrix4fv(mp.shadowMatrix, 1, GL_FALSE, glm::value_ptr(shadowMatrix));
        glUniform1f(mp.shadowStrength, L.shadowStrength);
        glUniform2fv(mp.shadowTexel, 1, glm::value_ptr(shadowTexel));
        glUniform1f(mp.normalOffset, normalOffset);
    }
    if (mp.pointCount >= 0) {
        const int n = static_cast<int>(L.points.size());
        glUniform1i(mp.pointCount, n);
        if (n > 0) {
            std::vector<Vec4> pos;
            std::vector<Vec3> col;
            for (const auto& p : L.points) {
                pos.emplace_back(p.position, p.range);
                col.push_back(toLinear(p.color));
            }
            glUniform4fv(mp.pointPos, n, glm::value_ptr(pos[0]));
            glUniform3fv(mp.pointColor, n, glm::value_ptr(col[0]));
        }
    }
}

bool GLRenderer::Impl::init(std::string& error) {
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is needed, the context has " + std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10);
        return false;
    }
    // The plain and the shadowed variants are what nearly every scene uses: build them now, so
    // that a broken driver shows at start-up and not in the middle of a game.
    if (!meshProgram(0, &error) || !meshProgram(kShadows, &error)) return false;
    if (!(shadowProg = linkProgram(kShadowVertex, kShadowFragment, "", error))) return false;
    if (!(skyProg = linkProgram(kSkyVertex, kSkyFragment, "", error))) return false;
    if (!(uiProg = linkProgram(kUiVertex, kUiFragment, "", error))) return false;

    auto u = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
    shadowLightViewProj = u(shadowProg, "uLightViewProj");
    sky.invViewProj = u(skyProg, "uInvViewProj");
    sky.top = u(skyProg, "uTop");
    sky.horizon = u(skyProg, "uHorizon");
    sky.bottom = u(skyProg, "uBottom");
    sky.sunDir = u(skyProg, "uSunDir");
    sky.sunColor = u(skyProg, "uSunColor");
    uiScreen = u(uiProg, "uScreen");
    uiTex = u(uiProg, "uTex");

    glGenBuffers(1, &instanceBuffer);
    glGenVertexArrays(1, &emptyVao);

    glGenVertexArrays(1, &uiVao);
    glGenBuffers(1, &uiVbo);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(8));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(16));
    glBindVertexArray(0);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTex);
    glBindTexture(GL_TEXTURE_2D, whiteTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    description = std::string("OpenGL ") + (version ? version : "?") + ", " + (rendererName ? rendererName : "?");

    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        error = "OpenGL error " + std::to_string(err) + " while setting up the renderer";
        return false;
    }
    return true;
}

GpuMesh& GLRenderer::Impl::gpuMesh(const std::shared_ptr<const Mesh>& meshPtr) {
    const Mesh& mesh = *meshPtr;
    auto [it, fresh] = meshes.try_emplace(mesh.id);
    GpuMesh& g = it->second;
    g.lastUsed = frame;
    if (!fresh) return g;
    g.source = meshPtr;
    std::vector<float> data;
    data.reserve(mesh.vertexCount() * 12);
    for (size_t i = 0; i < mesh.vertexCount(); ++i) {
        const Vec3 &p = mesh.positions[i], &n = mesh.normals[i];
        const Vec2& t = mesh.uvs[i];
        const Color& c = mesh.colors[i];
        data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, t.x, t.y, c.r, c.g, c.b, c.a});
    }
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    const GLsizei stride = 12 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    // The per-object attributes come from the shared instance buffer; their offsets are set for
    // every draw.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    for (GLuint loc = 4; loc <= 8; ++loc) {
        glEnableVertexAttribArray(loc);
        glVertexAttribDivisor(loc, 1);
    }
    glBindVertexArray(0);
    g.indexCount = static_cast<GLsizei>(mesh.indices.size());
    return g;
}

GLuint GLRenderer::Impl::texture(const std::shared_ptr<Sprite>& sprite, bool mipmaps) {
    if (!sprite || !sprite->image || sprite->image->empty()) return whiteTex;
    auto [it, fresh] = textures.try_emplace(sprite->id);
    GpuTexture& t = it->second;
    t.lastUsed = frame;
    if (fresh) {
        glGenTextures(1, &t.tex);
        t.source = sprite;
    }
    glBindTexture(GL_TEXTURE_2D, t.tex);
    if (fresh || t.version != sprite->version) {
        const Image& img = *sprite->image;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        t.version = sprite->version;
        t.mipmapped = false;
    }
    if (mipmaps && !t.mipmapped) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        t.mipmapped = true;
    }
    return t.tex;
}

Target& GLRenderer::Impl::target(const Camera* cam, int w, int h) {
    Target& t = targets[cam];
    t.lastUsed = frame;
    if (t.fbo && t.width == w && t.height == h) return t;
    if (!t.fbo) {
        glGenFramebuffers(1, &t.fbo);
        glGenTextures(1, &t.color);
        glGenRenderbuffers(1, &t.depth);
    }
    t.width = w;
    t.height = h;
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::warning("The render texture of a camera could not be made (" + std::to_string(w) + "x" + std::to_string(h) + ")");
    return t;
}

void GLRenderer::Impl::prepare(const std::vector<MeshRenderer*>& renderers) {
    prepared.clear();
    prepared.reserve(renderers.size());
    for (MeshRenderer* r : renderers) {
        const auto& meshPtr = r->mesh.mesh;
        if (!meshPtr || meshPtr->indices.empty()) continue;
        gpuMesh(meshPtr);
        Prepared& p = prepared.emplace_back();
        p.mesh = &meshPtr;
        const Mat4& m = r->transform().localToWorldMatrix();
        for (int c = 0; c < 4; ++c) {
            p.instance.row0[c] = m[c][0];
            p.instance.row1[c] = m[c][1];
            p.instance.row2[c] = m[c][2];
        }
        const bool textured = r->texture.sprite && r->texture.sprite->image && !r->texture.sprite->image->empty();
        p.instance.color[0] = r->color.r;
        p.instance.color[1] = r->color.g;
        p.instance.color[2] = r->color.b;
        p.instance.color[3] = r->color.a;
        p.instance.params[0] = r->smooth ? 0.f : 1.f;
        p.instance.params[1] = r->receiveShadows ? 1.f : 0.f;
        p.instance.params[2] = 0.f;
        p.instance.params[3] = 0.f;
        p.key.transparent = r->color.a < 0.999f ? 1 : 0;
        p.key.mirrored = glm::determinant(glm::mat3(m)) < 0.f ? 1 : 0;
        p.key.mesh = meshPtr->id;
        p.key.texture = textured ? r->texture.sprite->id : 0;
        if (textured) p.texture = r->texture.sprite;
        p.layer = r->gameObject().layer;
        p.casts = r->castShadows;
        p.world = transformBounds(m, meshPtr->bounds);
    }
}

void GLRenderer::Impl::upload(const std::vector<Item>& list) {
    scratch.clear();
    scratch.reserve(list.size());
    for (const Item& it : list) scratch.push_back(it.p->instance);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    // A fresh store every pass, so the driver never waits for the draws still using the old one.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch.size() * sizeof(Instance)), scratch.data(), GL_STREAM_DRAW);
}

void GLRenderer::Impl::shadowPass(const SceneLighting& lighting, FrameStats& stats) {
    shadowValid = false;
    if (!lighting.hasSun || !lighting.sunShadows) return;
    items.clear();
    for (const Prepared& p : prepared)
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
    shadowMatrix = bias * lightViewProj;
    shadowTexel = Vec2(1.f / static_cast<float>(size));
    normalOffset = std::max(texel.x, texel.y) * 1.5f;

    // Small casters cover few texels, and the filter softens their outline anyway: their coarse
    // versions cast the same shadow (half a texel's detail counts as a pixel's).
    const float perTexel = 1.f / std::max(texel.x, texel.y);
    for (Item& it : items) {
        it.mesh = meshForSize(*it.p, glm::length(it.p->world.extents) * perTexel);
        gpuMesh(*it.mesh);
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.meshId() < b.meshId(); });

    if (!shadowFbo || shadowSize != size) {
        if (!shadowFbo) {
            glGenFramebuffers(1, &shadowFbo);
            glGenTextures(1, &shadowTex);
        }
        shadowSize = size;
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
        const float border[4] = {1.f, 1.f, 1.f, 1.f};  // outside the map: lit
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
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
    glUseProgram(shadowProg);
    glUniformMatrix4fv(shadowLightViewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));

    upload(items);
    size_t start = 0;
    while (start < items.size()) {
        size_t end = start + 1;
        while (end < items.size() && items[end].meshId() == items[start].meshId()) ++end;
        if (auto it = meshes.find(items[start].meshId()); it != meshes.end()) {
            glBindVertexArray(it->second.vao);
            glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
            const size_t base = start * sizeof(Instance);
            for (GLuint k = 0; k < 3; ++k)
                glVertexAttribPointer(4 + k, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(base + k * 4 * sizeof(float)));
            const auto count = static_cast<GLsizei>(end - start);
            glDrawElementsInstanced(GL_TRIANGLES, it->second.indexCount, GL_UNSIGNED_INT, nullptr, count);
            stats.drawCalls++;
            stats.triangles += static_cast<long long>(it->second.indexCount / 3) * count;
        }
        start = end;
    }
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_CULL_FACE);
    shadowValid = true;
    stats.shadowPass = true;
}

void GLRenderer::Impl::skyPass(const Mat4& proj, const Mat4& view, const SceneLighting& lighting) {
    const Mat4 inv = glm::inverse(proj * Mat4(glm::mat3(view)));
    glUseProgram(skyProg);
    glUniformMatrix4fv(sky.invViewProj, 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3fv(sky.top, 1, glm::value_ptr(rgb(lighting.skyTop)));
    glUniform3fv(sky.horizon, 1, glm::value_ptr(rgb(lighting.skyHorizon)));
    glUniform3fv(sky.bottom, 1, glm::value_ptr(rgb(lighting.skyBottom)));
    glUniform3fv(sky.sunDir, 1, glm::value_ptr(lighting.sunDirection));
    const Vec3 sunTint = lighting.hasSun ? glm::min(lighting.sunColor, Vec3(1.5f)) : Vec3(0.f);
    glUniform3fv(sky.sunColor, 1, glm::value_ptr(sunTint));
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

void GLRenderer::Impl::drawScene(size_t from, size_t to, const SceneLighting& lighting, FrameStats& stats) {
    bool blending = false, frontCcw = false;
    const unsigned common = (shadowValid ? kShadows : 0u) | (lighting.points.empty() ? 0u : kPoints);
    size_t start = from;
    while (start < to) {
        const Prepared* first = items[start].p;
        size_t end = start + 1;
        while (end < to && sameBatch(items[end], items[start])) ++end;
        auto it = meshes.find(items[start].meshId());
        if (it != meshes.end()) {
            const GpuMesh& g = it->second;
            MeshProgram* mp = meshProgram(common | (first->texture ? kTextured : 0u));
            if (!mp) mp = meshProgram(0);
            if (mp) {
                usePassProgram(*mp);
                const bool wantBlend = first->key.transparent != 0;
                if (wantBlend != blending) {
                    blending = wantBlend;
                    if (blending) {
                        glEnable(GL_BLEND);
                        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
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
                glBindTexture(GL_TEXTURE_2D, first->texture ? texture(first->texture, true) : whiteTex);
                glBindVertexArray(g.vao);
                glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
                const size_t base = start * sizeof(Instance);
                for (GLuint k = 0; k < 5; ++k)
                    glVertexAttribPointer(4 + k, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                          reinterpret_cast<void*>(base + k * 4 * sizeof(float)));
                const auto count = static_cast<GLsizei>(end - start);
                glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, count);
                stats.drawCalls++;
                stats.triangles += static_cast<long long>(g.indexCount / 3) * count;
            }
        }
        start = end;
    }
    if (blending) {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    if (frontCcw) glFrontFace(GL_CW);
    glBindVertexArray(0);
}

void GLRenderer::Impl::cameraPass(Camera& cam, const SceneLighting& lighting, FrameStats& stats) {
    int vx = 0, vy = 0, vw = 0, vh = 0;
    Target* tex = nullptr;
    if (cam.rendersToTexture()) {
        vw = std::clamp(static_cast<int>(cam.targetTextureSize.x), 1, 8192);
        vh = std::clamp(static_cast<int>(cam.targetTextureSize.y), 1, 8192);
        tex = &target(&cam, vw, vh);
        if (samples > 1 && ensureMs(tex->ms, vw, vh, samples)) {
            glBindFramebuffer(GL_FRAMEBUFFER, tex->ms.fbo);
        } else {
            freeMs(tex->ms);
            glBindFramebuffer(GL_FRAMEBUFFER, tex->fbo);
        }
    } else {
        const Vec4 r = cam.pixelRect();
        vx = static_cast<int>(std::lround(r.x));
        vy = static_cast<int>(std::lround(r.y));
        vw = static_cast<int>(std::lround(r.x + r.z)) - vx;
        vh = static_cast<int>(std::lround(r.y + r.w)) - vy;
        glBindFramebuffer(GL_FRAMEBUFFER, screenFbo);
    }
    if (vw <= 0 || vh <= 0) return;
    ++pass;
    glViewport(vx, vy, vw, vh);
    glScissor(vx, vy, vw, vh);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    switch (cam.clearFlags) {
    case CameraClearFlags::Skybox:
    case CameraClearFlags::Depth:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClearFlags::SolidColor:
        glClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, cam.backgroundColor.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClearFlags::Nothing:
        break;
    }

    const Mat4 view = cam.worldToCameraMatrix();
    const Mat4 proj = cam.projectionMatrix();
    const Mat4 viewProj = proj * view;
    const Vec3 camPos = cam.transform().position();
    const Vec3 camForward = cam.transform().forward();
    passValues = {viewProj, camPos, &lighting};

    // What this camera sees: its layers, inside its view, each in the detail its size asks for.
    items.clear();
    int visible = 0;
    if (cam.cullingMask != 0) {
        const auto planes = frustumPlanes(viewProj);
        const bool perspective = proj[3][3] == 0.f;
        const float pixelsPerUnit = proj[1][1] * static_cast<float>(vh) * 0.5f;  // at distance 1 (perspective)
        for (const Prepared& p : prepared) {
            if (!cam.seesLayer(p.layer)) continue;
            ++visible;
            if (boxOutside(planes, p.world)) continue;
            const float depth = glm::dot(p.world.center - camPos, camForward);
            const float across = 2.f * glm::length(p.world.extents) * pixelsPerUnit;
            const float pixels = perspective ? (depth > 1e-3f ? across / depth : 1e9f) : across;
            items.push_back({&p, meshForSize(p, pixels), depth});
            gpuMesh(*items.back().mesh);
        }
    }
    std::sort(items.begin(), items.end(), drawOrder);
    size_t firstTransparent = items.size();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].p->key.transparent) {
            firstTransparent = i;
            break;
        }
    if (!items.empty()) upload(items);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowValid ? shadowTex : 0);
    glActiveTexture(GL_TEXTURE0);

    // Opaque batches first; the sky fills what they left; see-through ones blend over both.
    drawScene(0, firstTransparent, lighting, stats);
    if (cam.clearFlags == CameraClearFlags::Skybox) skyPass(proj, view, lighting);
    drawScene(firstTransparent, items.size(), lighting, stats);

    glDisable(GL_SCISSOR_TEST);
    if (tex && tex->ms.fbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, tex->ms.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, tex->fbo);
        glBlitFramebuffer(0, 0, vw, vh, 0, 0, vw, vh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    stats.cameras.push_back({&cam, visible});
}

void GLRenderer::Impl::uiPass(const UiDrawList& ui, FrameStats& stats) {
    const int w = Screen::width(), h = Screen::height();
    if (ui.quads.empty() || w <= 0 || h <= 0) return;
    // Quads are clipped here (their texture coordinates follow), so the clip rectangle never
    // breaks a batch; only a change of texture does.
    struct Run {
        GLuint tex;
        size_t first, count;
    };
    std::vector<Run> runs;
    uiVerts.clear();
    for (const UiQuad& q : ui.quads) {
        GLuint tex = whiteTex;
        bool flipV = false;
        if (q.renderTexture) {
            auto it = targets.find(q.renderTexture);
            if (it == targets.end() || !it->second.color) continue;  // that camera has not drawn
            tex = it->second.color;
            flipV = true;  // render textures have their first row at the bottom
        } else if (q.texture) {
            tex = texture(q.texture, false);
        }
        const Vec2 mn = glm::max(q.min, Vec2(q.clip.x, q.clip.y));
        const Vec2 mx = glm::min(q.max, Vec2(q.clip.z, q.clip.w));
        if (mx.x <= mn.x || mx.y <= mn.y) continue;
        const Vec2 size = q.max - q.min;
        auto uvAt = [&](Vec2 p) {
            Vec2 t(size.x != 0.f ? (p.x - q.min.x) / size.x : 0.f, size.y != 0.f ? (p.y - q.min.y) / size.y : 0.f);
            Vec2 uv = q.uvMin + (q.uvMax - q.uvMin) * t;
            if (flipV) uv.y = 1.f - uv.y;
            return uv;
        };
        const Vec2 uv0 = uvAt(mn), uv1 = uvAt(mx);
        const Color& c = q.color;
        const UiVertex a{mn.x, mn.y, uv0.x, uv0.y, c.r, c.g, c.b, c.a};
        const UiVertex b{mx.x, mn.y, uv1.x, uv0.y, c.r, c.g, c.b, c.a};
        const UiVertex d{mx.x, mx.y, uv1.x, uv1.y, c.r, c.g, c.b, c.a};
        const UiVertex e{mn.x, mx.y, uv0.x, uv1.y, c.r, c.g, c.b, c.a};
        if (runs.empty() || runs.back().tex != tex) runs.push_back({tex, uiVerts.size(), 0});
        uiVerts.insert(uiVerts.end(), {a, b, d, a, d, e});
        runs.back().count += 6;
        stats.uiQuads++;
    }
    if (uiVerts.empty()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(uiProg);
    glUniform2f(uiScreen, static_cast<float>(w), static_cast<float>(h));
    glUniform1i(uiTex, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVerts.size() * sizeof(UiVertex)), uiVerts.data(), GL_STREAM_DRAW);
    for (const Run& r : runs) {
        glBindTexture(GL_TEXTURE_2D, r.tex);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(r.first), static_cast<GLsizei>(r.count));
        stats.drawCalls++;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
}

void GLRenderer::Impl::purge() {
    // GPU copies of meshes and pictures that are gone, and targets of cameras that stopped drawing.
    for (auto it = meshes.begin(); it != meshes.end();) {
        if (it->second.source.expired() && frame - it->second.lastUsed > 2) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures.begin(); it != textures.end();) {
        if (it->second.source.expired() && frame - it->second.lastUsed > 2) {
            glDeleteTextures(1, &it->second.tex);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = targets.begin(); it != targets.end();) {
        if (frame - it->second.lastUsed > 2) {
            freeTarget(it->second);
            it = targets.erase(it);
        } else {
            ++it;
        }
    }
}

// ------------------------------------------------------------------------------ GLRenderer

GLRenderer::GLRenderer() : impl_(std::make_unique<Impl>()) {}
GLRenderer::~GLRenderer() = default;

std::unique_ptr<GLRenderer> GLRenderer::create(std::string& error, const GLRendererOptions& options) {
    std::unique_ptr<GLRenderer> r(new GLRenderer());
    if (!r->impl_->init(error)) return nullptr;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    const int samples = std::min(options.multisample, static_cast<int>(maxSamples));
    r->impl_->samples = samples > 1 ? samples : 0;
    return r;
}

std::string GLRenderer::description() const { return impl_->description; }

int GLRenderer::multisample() const { return impl_->samples; }

void GLRenderer::render(const UiDrawList* ui) {
    Impl& im = *impl_;
    ++im.frame;
    stats_ = {};
    const int w = Screen::width(), h = Screen::height();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, std::max(w, 1), std::max(h, 1));
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (Engine* engine = Engine::current()) {
        const SceneLighting lighting = resolveLighting(*engine);
        const std::vector<Camera*> cameras = Camera::inDrawOrder();
        im.prepare(drawableRenderers(*engine));
        if (!cameras.empty()) im.shadowPass(lighting, stats_);
        // Screen cameras draw into a multisampled buffer that is resolved onto the window before
        // the interface goes on top.
        im.screenFbo = 0;
        const bool screenCameras = std::any_of(cameras.begin(), cameras.end(), [](Camera* c) { return !c->rendersToTexture(); });
        if (im.samples > 1 && screenCameras && w > 0 && h > 0 && ensureMs(im.screenMs, w, h, im.samples)) {
            im.screenFbo = im.screenMs.fbo;
            glBindFramebuffer(GL_FRAMEBUFFER, im.screenFbo);
            glViewport(0, 0, w, h);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        for (Camera* cam : cameras) im.cameraPass(*cam, lighting, stats_);
        if (im.screenFbo) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, im.screenFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
    }
    if (ui) im.uiPass(*ui, stats_);
    im.purge();
    if (GLenum err = glGetError(); err != GL_NO_ERROR) {
        static int reported = 0;
        if (reported++ < 5) Log::warning("OpenGL error " + std::to_string(err) + " in frame " + std::to_string(im.frame));
    }
}

bool GLRenderer::capture(Image& out) {
    const int w = Screen::width(), h = Screen::height();
    if (w <= 0 || h <= 0) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    std::vector<std::uint8_t> raw(static_cast<size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    if (glGetError() != GL_NO_ERROR) return false;
    out.width = w;
    out.height = h;
    out.rgba.resize(raw.size());
    const size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y) std::memcpy(&out.rgba[static_cast<size_t>(y) * row], &raw[static_cast<size_t>(h - 1 - y) * row], row);
    for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;  // the window is opaque
    return true;
}

unsigned GLRenderer::cameraTexture(const Camera* camera) const {
    auto it = impl_->targets.find(camera);
    return it == impl_->targets.end() ? 0u : it->second.color;
}

bool GLRenderer::captureCamera(const Camera* camera, Image& out) const {
    auto it = impl_->targets.find(camera);
    if (it == impl_->targets.end()) return false;
    const Target& t = it->second;
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    std::vector<std::uint8_t> raw(static_cast<size_t>(t.width) * t.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, t.width, t.height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    out.width = t.width;
    out.height = t.height;
    out.rgba.resize(raw.size());
    const size_t row = static_cast<size_t>(t.width) * 4;
    for (int y = 0; y < t.height; ++y)
        std::memcpy(&out.rgba[static_cast<size_t>(y) * row], &raw[static_cast<size_t>(t.height - 1 - y) * row], row);
    return true;
}

} // namespace tov
