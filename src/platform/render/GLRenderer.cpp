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
#include <cmath>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <unordered_map>

namespace tov {

namespace {

// ------------------------------------------------------------------------------ shaders

const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iRow0;
layout(location = 5) in vec4 iRow1;
layout(location = 6) in vec4 iRow2;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iParams;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
flat out vec4 vParams;
void main() {
    vec4 p = vec4(aPos, 1.0);
    vec3 world = vec3(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p));
    // Normals go through the cofactor matrix (the inverse transpose up to scale), so that
    // squashed and stretched primitives keep correct lighting.
    vec3 c0 = vec3(iRow0.x, iRow1.x, iRow2.x);
    vec3 c1 = vec3(iRow0.y, iRow1.y, iRow2.y);
    vec3 c2 = vec3(iRow0.z, iRow1.z, iRow2.z);
    vec3 x12 = cross(c1, c2);
    float det = dot(c0, x12);
    mat3 cof = mat3(x12, cross(c2, c0), cross(c0, c1));
    vNormal = (det < 0.0 ? -1.0 : 1.0) * (cof * aNormal);
    vWorld = world;
    vUv = aUv;
    vColor = aColor * iColor;
    vParams = iParams;
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

const char* kMeshFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
flat in vec4 vParams;  // x: flat shading, y: receives shadows, z: textured
uniform vec3 uCamPos;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbSky;
uniform vec3 uAmbGround;
uniform mat4 uShadowMatrix;
uniform sampler2DShadow uShadowMap;
uniform float uShadowOn;
uniform float uShadowStrength;
uniform vec2 uShadowTexel;
uniform float uNormalOffset;
uniform sampler2D uTex;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform int uPointCount;
uniform vec4 uPointPos[4];
uniform vec3 uPointColor[4];
out vec4 outColor;

vec3 toLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }

float sunShadow(vec3 world, vec3 n) {
    vec4 sp = uShadowMatrix * vec4(world + n * uNormalOffset, 1.0);
    vec3 s = sp.xyz / sp.w;
    if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0) return 1.0;
    s.z = min(s.z, 1.0);
    // 4 x 4 filtered taps: each tap is itself a 2 x 2 comparison blend, so edges fade softly.
    float sum = 0.0;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            vec2 o = (vec2(float(i), float(j)) - 0.5) * uShadowTexel * 1.5;
            sum += texture(uShadowMap, vec3(s.xy + o, s.z));
        }
    return sum / 4.0;
}

void main() {
    if (uFogDensity > 100.0) { outColor = vColor; return; }
    vec3 viewVec = uCamPos - vWorld;
    vec3 v = normalize(viewVec);
    vec3 n;
    if (vParams.x > 0.5) {
        n = normalize(cross(dFdy(vWorld), dFdx(vWorld)));
    } else {
        n = normalize(vNormal);
    }
    if (dot(n, v) < 0.0) n = -n;

    vec4 base = vColor;
    if (vParams.z > 0.5) base *= texture(uTex, vUv);
    vec3 albedo = toLinear(base.rgb);

    vec3 l = -uSunDir;
    float ndl = max(dot(n, l), 0.0);
    float shadow = 1.0;
    if (uShadowOn > 0.5 && vParams.y > 0.5 && ndl > 0.0) shadow = sunShadow(vWorld, n);
    float lit = mix(1.0, shadow, uShadowStrength);

    vec3 ambient = mix(uAmbGround, uAmbSky, n.y * 0.5 + 0.5);
    vec3 colour = albedo * (ambient + uSunColor * ndl * lit);
    vec3 h = normalize(l + v);
    colour += uSunColor * 0.10 * pow(max(dot(n, h), 0.0), 48.0) * lit * step(0.0, ndl);

    for (int i = 0; i < uPointCount; ++i) {
        vec3 d = uPointPos[i].xyz - vWorld;
        float dist = length(d);
        float fall = clamp(1.0 - dist / uPointPos[i].w, 0.0, 1.0);
        colour += albedo * uPointColor[i] * max(dot(n, d / max(dist, 1e-4)), 0.0) * fall * fall;
    }

    if (uFogDensity > 0.0) {
        float f = 1.0 - exp(-uFogDensity * length(viewVec));
        colour = mix(colour, toLinear(uFogColor), f);
    }
    outColor = vec4(pow(colour, vec3(1.0 / 2.2)), base.a);
}
)";

const char* kShadowVertex = R"(#version 330 core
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

const char* kShadowFragment = R"(#version 330 core
void main() {}
)";

const char* kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 0.999999, 1.0);  // on the far plane, behind everything drawn
}
)";

const char* kSkyFragment = R"(#version 330 core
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
    vec3 c = y > 0.0 ? mix(uHorizon, uTop, pow(y, 0.6)) : mix(uHorizon, uBottom, pow(-y, 0.4));
    float s = max(dot(d, -uSunDir), 0.0);
    c += uSunColor * (pow(s, 600.0) * 0.5 + pow(s, 16.0) * 0.08);
    outColor = vec4(c, 1.0);
}
)";

const char* kUiVertex = R"(#version 330 core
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

const char* kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 outColor;
void main() { outColor = texture(uTex, vUv) * vColor; }
)";

GLuint compileShader(GLenum kind, const char* source, std::string& error) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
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

GLuint linkProgram(const char* vs, const char* fs, std::string& error) {
    GLuint v = compileShader(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = compileShader(GL_FRAGMENT_SHADER, fs, error);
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
Vec3 linear(const Color& c) { return glm::pow(glm::max(rgb(c), Vec3(0.f)), Vec3(2.2f)); }
Vec3 linear(Vec3 c) { return glm::pow(glm::max(c, Vec3(0.f)), Vec3(2.2f)); }

// One object's slot in the instance buffer (20 floats).
struct Instance {
    float row0[4], row1[4], row2[4];
    float color[4];
    float params[4];  // flat, receives shadows, textured, unused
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
    BatchKey key;
    const Mesh* mesh = nullptr;
    const Sprite* texture = nullptr;
    std::shared_ptr<Sprite> textureOwner;
    int layer = 0;
    bool casts = true;
    Instance instance;
    Bounds world;  // for fitting the shadow map
};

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

// A multisampled colour and depth buffer that is resolved into a plain one after drawing.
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

struct UiVertex {
    float x, y, u, v, r, g, b, a;
};

} // namespace

struct GLRenderer::Impl {
    GLuint meshProg = 0, shadowProg = 0, skyProg = 0, uiProg = 0;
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

    struct {
        GLint viewProj, camPos, sunDir, sunColor, ambSky, ambGround, shadowMatrix, shadowMap, shadowOn, shadowStrength,
            shadowTexel, normalOffset, tex, fogColor, fogDensity, pointCount, pointPos, pointColor;
    } mu{};
    GLint shadowLightViewProj = -1;
    struct {
        GLint invViewProj, top, horizon, bottom, sunDir, sunColor;
    } su{};
    GLint uiScreen = -1, uiTex = -1;

    std::unordered_map<std::uint64_t, GpuMesh> meshes;
    std::unordered_map<std::uint64_t, GpuTexture> textures;
    std::map<const Camera*, Target> targets;

    std::vector<Prepared> prepared;
    std::vector<Instance> scratch;
    std::vector<UiVertex> uiVerts;

    Mat4 shadowMatrix{1.f};
    Vec2 shadowTexel{0.f};
    float normalOffset = 0.f;
    bool shadowValid = false;

    ~Impl();
    bool init(std::string& error);
    GpuMesh& gpuMesh(const Mesh& mesh, const std::shared_ptr<const Mesh>& owner);
    GLuint texture(const std::shared_ptr<Sprite>& sprite, bool mipmaps);
    Target& target(const Camera* cam, int w, int h);
    void prepare(const std::vector<MeshRenderer*>& renderers);
    void shadowPass(const SceneLighting& lighting, FrameStats& stats);
    void cameraPass(Camera& cam, const SceneLighting& lighting, FrameStats& stats);
    void drawBatches(const std::vector<const Prepared*>& items, bool shadow, FrameStats& stats, GLint texUnitUniform);
    void skyPass(const Camera& cam, const Mat4& proj, const Mat4& view, const SceneLighting& lighting);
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
    for (auto& [cam, t] : targets) {
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteTextures(1, &t.color);
        glDeleteRenderbuffers(1, &t.depth);
        freeMs(t.ms);
    }
    freeMs(screenMs);
    glDeleteFramebuffers(1, &shadowFbo);
    glDeleteTextures(1, &shadowTex);
    glDeleteTextures(1, &whiteTex);
    glDeleteBuffers(1, &instanceBuffer);
    glDeleteBuffers(1, &uiVbo);
    glDeleteVertexArrays(1, &uiVao);
    glDeleteVertexArrays(1, &emptyVao);
    for (GLuint p : {meshProg, shadowProg, skyProg, uiProg})
        if (p) glDeleteProgram(p);
}

bool GLRenderer::Impl::init(std::string& error) {
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is needed, the context has " + std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10);
        return false;
    }
    if (!(meshProg = linkProgram(kMeshVertex, kMeshFragment, error))) return false;
    if (!(shadowProg = linkProgram(kShadowVertex, kShadowFragment, error))) return false;
    if (!(skyProg = linkProgram(kSkyVertex, kSkyFragment, error))) return false;
    if (!(uiProg = linkProgram(kUiVertex, kUiFragment, error))) return false;

    auto u = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
    mu = {u(meshProg, "uViewProj"),     u(meshProg, "uCamPos"),        u(meshProg, "uSunDir"),
          u(meshProg, "uSunColor"),     u(meshProg, "uAmbSky"),        u(meshProg, "uAmbGround"),
          u(meshProg, "uShadowMatrix"), u(meshProg, "uShadowMap"),     u(meshProg, "uShadowOn"),
          u(meshProg, "uShadowStrength"), u(meshProg, "uShadowTexel"), u(meshProg, "uNormalOffset"),
          u(meshProg, "uTex"),          u(meshProg, "uFogColor"),      u(meshProg, "uFogDensity"),
          u(meshProg, "uPointCount"),   u(meshProg, "uPointPos"),      u(meshProg, "uPointColor")};
    shadowLightViewProj = u(shadowProg, "uLightViewProj");
    su = {u(skyProg, "uInvViewProj"), u(skyProg, "uTop"),    u(skyProg, "uHorizon"),
          u(skyProg, "uBottom"),      u(skyProg, "uSunDir"), u(skyProg, "uSunColor")};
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

GpuMesh& GLRenderer::Impl::gpuMesh(const Mesh& mesh, const std::shared_ptr<const Mesh>& owner) {
    auto [it, fresh] = meshes.try_emplace(mesh.id);
    GpuMesh& g = it->second;
    g.lastUsed = frame;
    if (!fresh) return g;
    g.source = owner;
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
        gpuMesh(*meshPtr, meshPtr);
        Prepared p;
        const Mat4& m = r->transform().localToWorldMatrix();
        for (int c = 0; c < 4; ++c) {
            p.instance.row0[c] = m[c][0];
            p.instance.row1[c] = m[c][1];
            p.instance.row2[c] = m[c][2];
        }
        const Sprite* tex = r->texture.sprite && r->texture.sprite->image && !r->texture.sprite->image->empty()
                                ? r->texture.sprite.get()
                                : nullptr;
        p.instance.color[0] = r->color.r;
        p.instance.color[1] = r->color.g;
        p.instance.color[2] = r->color.b;
        p.instance.color[3] = r->color.a;
        p.instance.params[0] = r->smooth ? 0.f : 1.f;
        p.instance.params[1] = r->receiveShadows ? 1.f : 0.f;
        p.instance.params[2] = tex ? 1.f : 0.f;
        p.instance.params[3] = 0.f;
        p.key.transparent = r->color.a < 0.999f ? 1 : 0;
        p.key.mirrored = glm::determinant(Mat4(m)) < 0.f ? 1 : 0;
        p.key.mesh = meshPtr->id;
        p.key.texture = tex ? tex->id : 0;
        p.mesh = meshPtr.get();
        p.texture = tex;
        if (tex) p.textureOwner = r->texture.sprite;
        p.layer = r->gameObject().layer;
        p.casts = r->castShadows;
        p.world = transformBounds(m, meshPtr->bounds);
        prepared.push_back(p);
    }
    std::stable_sort(prepared.begin(), prepared.end(), [](const Prepared& a, const Prepared& b) { return a.key < b.key; });
}

void GLRenderer::Impl::drawBatches(const std::vector<const Prepared*>& items, bool shadow, FrameStats& stats, GLint) {
    if (items.empty()) return;
    scratch.clear();
    scratch.reserve(items.size());
    for (const Prepared* p : items) scratch.push_back(p->instance);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch.size() * sizeof(Instance)), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(scratch.size() * sizeof(Instance)), scratch.data());

    bool blending = false, frontCcw = false;
    size_t start = 0;
    while (start < items.size()) {
        const Prepared* first = items[start];
        size_t end = start + 1;
        if (shadow) {
            while (end < items.size() && items[end]->key.mesh == first->key.mesh) ++end;
        } else {
            while (end < items.size() && items[end]->key == first->key) ++end;
        }
        auto it = meshes.find(first->key.mesh);
        if (it != meshes.end()) {
            GpuMesh& g = it->second;
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
            const size_t base = start * sizeof(Instance);
            for (GLuint k = 0; k < 5; ++k)
                glVertexAttribPointer(4 + k, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                      reinterpret_cast<void*>(base + k * 4 * sizeof(float)));
            if (!shadow) {
                bool wantBlend = first->key.transparent != 0;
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
                bool wantCcw = first->key.mirrored != 0;
                if (wantCcw != frontCcw) {
                    frontCcw = wantCcw;
                    glFrontFace(frontCcw ? GL_CCW : GL_CW);
                }
                glActiveTexture(GL_TEXTURE0);
                if (first->texture) {
                    // Find the owning pointer again through the cache (uploads lazily).
                    auto tex = textures.find(first->texture->id);
                    glBindTexture(GL_TEXTURE_2D, tex != textures.end() ? tex->second.tex : whiteTex);
                } else {
                    glBindTexture(GL_TEXTURE_2D, whiteTex);
                }
            }
            const GLsizei count = static_cast<GLsizei>(end - start);
            glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, count);
            stats.drawCalls++;
            stats.triangles += static_cast<long long>(g.indexCount / 3) * count;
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

void GLRenderer::Impl::shadowPass(const SceneLighting& lighting, FrameStats& stats) {
    shadowValid = false;
    if (!lighting.hasSun || !lighting.sunShadows) return;
    std::vector<const Prepared*> casters;
    for (const Prepared& p : prepared)
        if (p.casts && p.key.transparent == 0) casters.push_back(&p);
    if (casters.empty()) return;
    std::stable_sort(casters.begin(), casters.end(), [](const Prepared* a, const Prepared* b) { return a->key.mesh < b->key.mesh; });

    // Light space: x right, y up, z along the light.
    const Vec3 f = lighting.sunDirection;
    Vec3 up = std::abs(f.y) > 0.99f ? Vec3(0.f, 0.f, 1.f) : Vec3(0.f, 1.f, 0.f);
    const Vec3 r = glm::normalize(glm::cross(up, f));
    const Vec3 u = glm::cross(f, r);
    const glm::mat3 rows = glm::transpose(glm::mat3(r, u, f));  // world -> light
    Vec3 mn(std::numeric_limits<float>::max()), mx(-std::numeric_limits<float>::max());
    const glm::mat3 absRows(glm::abs(rows[0]), glm::abs(rows[1]), glm::abs(rows[2]));
    for (const Prepared* p : casters) {
        Vec3 c = rows * p->world.center;
        Vec3 e = absRows * p->world.extents;
        mn = glm::min(mn, c - e);
        mx = glm::max(mx, c + e);
    }
    const int size = lighting.shadowResolution;
    // Steady edges while things move: the box grows in whole steps and sits on the texel grid.
    const float step = 0.5f;
    Vec2 extent = glm::ceil((Vec2(mx) - Vec2(mn)) / step + 0.5f) * step;
    Vec2 texel = extent / static_cast<float>(size);
    Vec2 centre = (Vec2(mx) + Vec2(mn)) * 0.5f;
    centre = glm::floor(centre / texel) * texel;
    Vec2 lo = centre - extent * 0.5f, hi = centre + extent * 0.5f;
    const float zNear = mn.z - 1.f, zFar = mx.z + 1.f;

    const Mat4 view = Mat4(rows);
    const Mat4 proj = glm::orthoLH_NO(lo.x, hi.x, lo.y, hi.y, zNear, zFar);
    const Mat4 lightViewProj = proj * view;
    const Mat4 bias = glm::translate(Mat4(1.f), Vec3(0.5f)) * glm::scale(Mat4(1.f), Vec3(0.5f));
    shadowMatrix = bias * lightViewProj;
    shadowTexel = Vec2(1.f / static_cast<float>(size));
    normalOffset = std::max(texel.x, texel.y) * 1.5f;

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
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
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
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.f);
    glUseProgram(shadowProg);
    glUniformMatrix4fv(shadowLightViewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));
    drawBatches(casters, true, stats, -1);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_CULL_FACE);
    shadowValid = true;
    stats.shadowPass = true;
}

void GLRenderer::Impl::skyPass(const Camera&, const Mat4& proj, const Mat4& view, const SceneLighting& lighting) {
    const Mat4 rotOnly = Mat4(glm::mat3(view));
    const Mat4 inv = glm::inverse(proj * rotOnly);
    glUseProgram(skyProg);
    glUniformMatrix4fv(su.invViewProj, 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3fv(su.top, 1, glm::value_ptr(rgb(lighting.skyTop)));
    glUniform3fv(su.horizon, 1, glm::value_ptr(rgb(lighting.skyHorizon)));
    glUniform3fv(su.bottom, 1, glm::value_ptr(rgb(lighting.skyBottom)));
    glUniform3fv(su.sunDir, 1, glm::value_ptr(lighting.sunDirection));
    Vec3 sunTint = lighting.hasSun ? glm::min(lighting.sunColor, Vec3(1.5f)) : Vec3(0.f);
    glUniform3fv(su.sunColor, 1, glm::value_ptr(sunTint));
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
    glViewport(vx, vy, vw, vh);
    glScissor(vx, vy, vw, vh);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    switch (cam.clearFlags) {
    case CameraClearFlags::Skybox:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClearFlags::SolidColor:
        glClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, cam.backgroundColor.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClearFlags::Depth:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClearFlags::Nothing:
        break;
    }

    const Mat4 view = cam.worldToCameraMatrix();
    const Mat4 proj = cam.projectionMatrix();
    const Mat4 viewProj = proj * view;

    std::vector<const Prepared*> items;
    items.reserve(prepared.size());
    if (cam.cullingMask != 0)
        for (const Prepared& p : prepared)
            if (cam.seesLayer(p.layer)) items.push_back(&p);
    // Pictures on meshes are uploaded before the draw loop binds them.
    {
        std::uint64_t lastTex = 0;
        for (const Prepared* p : items)
            if (p->texture && p->texture->id != lastTex) {
                lastTex = p->texture->id;
                texture(p->textureOwner, true);
            }
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);

    glUseProgram(meshProg);
    glUniformMatrix4fv(mu.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(mu.camPos, 1, glm::value_ptr(cam.transform().position()));
    glUniform3fv(mu.sunDir, 1, glm::value_ptr(lighting.sunDirection));
    Vec3 sun = lighting.hasSun ? linear(lighting.sunColor) : Vec3(0.f);
    glUniform3fv(mu.sunColor, 1, glm::value_ptr(sun));
    Vec3 ambSky = linear(lighting.ambientColor) * lighting.ambientIntensity;
    Vec3 ambGround = linear(lighting.groundColor) * lighting.ambientIntensity;
    glUniform3fv(mu.ambSky, 1, glm::value_ptr(ambSky));
    glUniform3fv(mu.ambGround, 1, glm::value_ptr(ambGround));
    glUniformMatrix4fv(mu.shadowMatrix, 1, GL_FALSE, glm::value_ptr(shadowMatrix));
    glUniform1f(mu.shadowOn, shadowValid ? 1.f : 0.f);
    glUniform1f(mu.shadowStrength, lighting.shadowStrength);
    glUniform2fv(mu.shadowTexel, 1, glm::value_ptr(shadowTexel));
    glUniform1f(mu.normalOffset, normalOffset);
    glUniform1i(mu.tex, 0);
    glUniform1i(mu.shadowMap, 1);
    glUniform3fv(mu.fogColor, 1, glm::value_ptr(rgb(lighting.skyHorizon)));
    glUniform1f(mu.fogDensity, lighting.fogDensity);
    const int points = static_cast<int>(lighting.points.size());
    glUniform1i(mu.pointCount, points);
    if (points > 0) {
        std::vector<Vec4> pos;
        std::vector<Vec3> col;
        for (const auto& p : lighting.points) {
            pos.emplace_back(p.position, p.range);
            col.push_back(linear(p.color));
        }
        glUniform4fv(mu.pointPos, points, glm::value_ptr(pos[0]));
        glUniform3fv(mu.pointColor, points, glm::value_ptr(col[0]));
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowValid ? shadowTex : 0);
    glActiveTexture(GL_TEXTURE0);

    // Opaque batches come first in the sorted list; the sky fills what they left, then the
    // see-through ones blend over both.
    size_t firstTransparent = items.size();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i]->key.transparent) {
            firstTransparent = i;
            break;
        }
    std::vector<const Prepared*> opaque(items.begin(), items.begin() + static_cast<long>(firstTransparent));
    std::vector<const Prepared*> transparent(items.begin() + static_cast<long>(firstTransparent), items.end());
    auto T = [](const char* what) { static auto last = std::chrono::steady_clock::now(); if (std::getenv("TOV_TIMING")) { glFinish(); auto now = std::chrono::steady_clock::now(); fprintf(stderr, "  %s %.2f\n", what, std::chrono::duration<double, std::milli>(now - last).count()); last = now; } };
    T("setup");
    drawBatches(opaque, false, stats, mu.tex);
    T("opaque");
    if (cam.clearFlags == CameraClearFlags::Skybox) {
        skyPass(cam, proj, view, lighting);
        glUseProgram(meshProg);
    }
    T("sky");
    drawBatches(transparent, false, stats, mu.tex);

    glDisable(GL_SCISSOR_TEST);
    if (tex && tex->ms.fbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, tex->ms.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, tex->fbo);
        glBlitFramebuffer(0, 0, vw, vh, 0, 0, vw, vh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    stats.cameras.push_back({&cam, static_cast<int>(items.size())});
}

void GLRenderer::Impl::uiPass(const UiDrawList& ui, FrameStats& stats) {
    const int w = Screen::width(), h = Screen::height();
    if (ui.quads.empty() || w <= 0 || h <= 0) return;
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

    // Quads are clipped on the CPU (texture coordinates follow), so the clip rectangle never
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
            if (it == targets.end() || !it->second.color) continue;
            tex = it->second.color;
            flipV = true;  // render textures have their first row at the bottom
        } else if (q.texture) {
            tex = texture(q.texture, false);
        }
        Vec2 mn = glm::max(q.min, Vec2(q.clip.x, q.clip.y));
        Vec2 mx = glm::min(q.max, Vec2(q.clip.z, q.clip.w));
        if (mx.x <= mn.x || mx.y <= mn.y) continue;
        Vec2 size = q.max - q.min;
        auto uvAt = [&](Vec2 p) {
            Vec2 t((size.x != 0.f ? (p.x - q.min.x) / size.x : 0.f), (size.y != 0.f ? (p.y - q.min.y) / size.y : 0.f));
            Vec2 uv = q.uvMin + (q.uvMax - q.uvMin) * t;
            if (flipV) uv.y = 1.f - uv.y;
            return uv;
        };
        Vec2 uv0 = uvAt(mn), uv1 = uvAt(mx);
        const Color& c = q.color;
        UiVertex a{mn.x, mn.y, uv0.x, uv0.y, c.r, c.g, c.b, c.a};
        UiVertex b{mx.x, mn.y, uv1.x, uv0.y, c.r, c.g, c.b, c.a};
        UiVertex d{mx.x, mx.y, uv1.x, uv1.y, c.r, c.g, c.b, c.a};
        UiVertex e{mn.x, mx.y, uv0.x, uv1.y, c.r, c.g, c.b, c.a};
        if (runs.empty() || runs.back().tex != tex) runs.push_back({tex, uiVerts.size(), 0});
        uiVerts.insert(uiVerts.end(), {a, b, d, a, d, e});
        runs.back().count += 6;
        stats.uiQuads++;
    }
    if (!uiVerts.empty()) {
        glBindVertexArray(uiVao);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVerts.size() * sizeof(UiVertex)), uiVerts.data(), GL_STREAM_DRAW);
        for (const Run& r : runs) {
            glBindTexture(GL_TEXTURE_2D, r.tex);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(r.first), static_cast<GLsizei>(r.count));
            stats.drawCalls++;
        }
        glBindVertexArray(0);
    }
    glDisable(GL_BLEND);
}

void GLRenderer::Impl::purge() {
    // Forget GPU copies of meshes and pictures that are gone, and targets of cameras that have
    // not drawn for a while.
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
            glDeleteFramebuffers(1, &it->second.fbo);
            glDeleteTextures(1, &it->second.color);
            glDeleteRenderbuffers(1, &it->second.depth);
            freeMs(it->second.ms);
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
    int want = options.multisample;
    if (const char* e = std::getenv("TOV_MSAA")) want = std::atoi(e);
    r->impl_->samples = want > 1 ? std::min(want, static_cast<int>(maxSamples)) : 0;
    if (r->impl_->samples < 2) r->impl_->samples = 0;
    return r;
}

int GLRenderer::multisample() const { return impl_->samples; }

std::string GLRenderer::description() const { return impl_->description; }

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

    Engine* engine = Engine::current();
    if (engine) {
        const SceneLighting lighting = resolveLighting(*engine);
        const std::vector<Camera*> cameras = Camera::inDrawOrder();
        im.prepare(drawableRenderers(*engine));
        static const char* skip = std::getenv("TOV_SKIP") ? std::getenv("TOV_SKIP") : "";
        if (!cameras.empty() && !std::strstr(skip, "shadow")) im.shadowPass(lighting, stats_);
        // Screen cameras draw into a multisampled buffer that is resolved onto the window before
        // the interface goes on top.
        im.screenFbo = 0;
        bool screenCameras = std::any_of(cameras.begin(), cameras.end(), [](Camera* c) { return !c->rendersToTexture(); });
        if (im.samples > 1 && screenCameras && w > 0 && h > 0 && ensureMs(im.screenMs, w, h, im.samples)) {
            im.screenFbo = im.screenMs.fbo;
            glBindFramebuffer(GL_FRAMEBUFFER, im.screenFbo);
            glViewport(0, 0, w, h);
            glDisable(GL_SCISSOR_TEST);
            glClearColor(0.f, 0.f, 0.f, 1.f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        for (Camera* cam : cameras) if (!std::strstr(skip, "cam")) {
            auto t0 = std::chrono::steady_clock::now();
            im.cameraPass(*cam, lighting, stats_);
            if (std::getenv("TOV_TIMING")) { glFinish(); auto t1 = std::chrono::steady_clock::now();
              fprintf(stderr, "cam %s %.2f ms\n", cam->gameObject().name.c_str(), std::chrono::duration<double, std::milli>(t1 - t0).count()); }
        }
        if (im.screenFbo) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, im.screenFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
    }
    if (ui && !std::getenv("TOV_NOUI")) im.uiPass(*ui, stats_);
    im.purge();
    if (std::getenv("TOV_DEBUG_SHADOW") && im.frame == 2) {
        Log::info("shadow pass " + std::to_string(stats_.shadowPass) + " draws " + std::to_string(stats_.drawCalls));
        glBindFramebuffer(GL_FRAMEBUFFER, im.shadowFbo);
        Log::info("status " + std::to_string(glCheckFramebufferStatus(GL_FRAMEBUFFER)));
        std::vector<float> d(static_cast<size_t>(im.shadowSize) * im.shadowSize);
        glReadPixels(0, 0, im.shadowSize, im.shadowSize, GL_DEPTH_COMPONENT, GL_FLOAT, d.data());
        Image img; img.width = img.height = im.shadowSize; img.rgba.resize(d.size() * 4);
        for (size_t i = 0; i < d.size(); ++i) { auto v = static_cast<std::uint8_t>(d[i] * 255); img.rgba[i*4]=img.rgba[i*4+1]=img.rgba[i*4+2]=v; img.rgba[i*4+3]=255; }
        img.savePng("/tmp/shadowmap.png");
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    if (GLenum err = glGetError(); err != GL_NO_ERROR) {
        static int reported = 0;
        if (reported++ < 5) Log::warning("OpenGL error " + std::to_string(err) + " in frame " + std::to_string(im.frame));
    }
}

bool GLRenderer::capture(Image& out) {
    const int w = Screen::width(), h = Screen::height();
    if (w <= 0 || h <= 0) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    out.width = w;
    out.height = h;
    out.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    std::vector<std::uint8_t> raw(out.rgba.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    if (glGetError() != GL_NO_ERROR) return false;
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
