// The OpenGL renderer's frame: setting up, the order of the passes in a frame, the render
// targets the cameras draw into (multisampled, then resolved) and reading pictures back.
//
// The passes live in render/gl/: Batches (instances, batch order, GPU meshes and pictures),
// ShadowPass (the sun's depth map), ScenePass (one camera's meshes and sky), EdgePass (edge
// smoothing without multisampling), InterfacePass (the UI on top); their GLSL is in
// render/shaders/.

#include "platform/render/GLRenderer.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/Image.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/gl/Batches.h"
#include "platform/render/gl/EdgePass.h"
#include "platform/render/gl/InterfacePass.h"
#include "platform/render/gl/ProgramCache.h"
#include "platform/render/gl/ScenePass.h"
#include "platform/render/gl/ShadowPass.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace tov {

namespace {

// A multisampled colour and depth buffer, resolved into a plain one after drawing.
struct MsBuffer {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0, samples = 0;
};

// Keeps the buffer while size and sample count match, and otherwise gives the same GL names new
// storage. The early return binds nothing while a rebuild leaves `b.fbo` bound, so callers bind
// the framebuffer they want themselves.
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

// Zeroing the struct marks it as empty: a second call does nothing, and the next ensureMs makes
// new names.
void freeMs(MsBuffer& b) {
    if (!b.fbo) return;
    glDeleteFramebuffers(1, &b.fbo);
    glDeleteRenderbuffers(1, &b.color);
    glDeleteRenderbuffers(1, &b.depth);
    b = {};
}

// What a render-to-texture camera draws into.
struct Target {
    // `color` is a texture so that the interface can sample it. With multisampling the camera
    // draws into `ms` and the result is copied here; without it, it draws into `fbo` directly.
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
    MsBuffer ms;
    std::uint64_t lastUsed = 0;
};

// Leaves the old names in `t`, so the entry must be dropped right afterwards, as purge and the
// destructor do.
void freeTarget(Target& t) {
    glDeleteFramebuffers(1, &t.fbo);
    glDeleteTextures(1, &t.color);
    glDeleteRenderbuffers(1, &t.depth);
    freeMs(t.ms);
}

} // namespace

// Everything that lasts from frame to frame. `targets` uses the camera's address only as a key and
// never follows it, so an entry may outlive its camera until purge removes it.
struct GLRenderer::Impl {
    gl::Batches batches;
    gl::ShadowPass shadow;
    gl::ScenePass scene;
    gl::EdgePass edges;
    gl::InterfacePass ui;

    int samples = 0;       // multisampling of the 3D passes (0: none)
    int maxSamples = 0;    // what the driver allows
    std::string rendererName;
    QualityPreset preset;
    MsBuffer screenMs;     // where the screen cameras draw when multisampling
    // 0 means the window itself. render sets it before the cameras are drawn, and cameraPass reads
    // it.
    GLuint screenFbo = 0;  // this frame's framebuffer of the screen cameras
    std::string description;
    std::uint64_t frame = 0;
    std::map<const Camera*, Target> targets;

    ~Impl();
    bool init(std::string& error);
    Target& target(const Camera* cam, int w, int h);
    void cameraPass(Camera& cam, const SceneLighting& lighting, FrameStats& stats);
    void uiPass(const UiDrawList& list, FrameStats& stats);
    void purge();
    void apply(const QualityPreset& p, int multisample);
};

// Deletes GL objects, so the context must still be current here.
GLRenderer::Impl::~Impl() {
    for (auto& [cam, t] : targets) freeTarget(t);
    freeMs(screenMs);
}

// Must succeed before apply is called, which relies on `maxSamples` and on the passes being set
// up.
bool GLRenderer::Impl::init(std::string& error) {
    // epoxy gives the version as major * 10 + minor: 3.2 arrives as 32, is refused, and is split
    // into "3.2" for the message.
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is needed, the context has " + std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10);
        return false;
    }
    // Every program the passes always use is built now, so that a broken driver shows at
    // start-up and not in the middle of a game.
    if (!scene.init(error) || !shadow.init(error) || !ui.init(error)) return false;
    batches.init();

    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    description = std::string("OpenGL ") + (version ? version : "?") + ", " + (rendererName ? rendererName : "?");
    // The local variable hides the member of the same name, hence `this->`. setQuality later uses
    // the member to resolve the quality.
    this->rendererName = rendererName ? rendererName : "";
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);

    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        error = "OpenGL error " + std::to_string(err) + " while setting up the renderer";
        return false;
    }
    return true;
}

// Stores the preset as it is really used, so that preset() reports the effective values. With a
// driver limit of 8, a request for 4 gives 4 and one for 16 gives 8; a result of 1 or less becomes
// 0, which means no multisampling.
void GLRenderer::Impl::apply(const QualityPreset& p, int multisample) {
    preset = p;
    const int n = std::min(multisample, maxSamples);
    samples = n > 1 ? n : 0;
    preset.multisample = samples;
    // Only switching multisampling off frees the buffers here. After a change from 4 to 2 samples,
    // ensureMs sees the difference and rebuilds each one at its next use.
    if (!samples) {
        freeMs(screenMs);
        for (auto& [cam, t] : targets) freeMs(t.ms);
    }
    // Edge smoothing stands in for multisampling, so the two are never on together; render counts
    // on this when it picks the screen cameras' framebuffer.
    preset.edgeSmoothing = p.edgeSmoothing && !samples;
    if (!preset.edgeSmoothing) edges.release();
    shadow.configure(p.shadowMapSize, p.shadowFitToView, p.shadowTaps == 0, p.movingShadowBlobs);
    scene.setShadowTaps(p.shadowTaps);  // 0 and 1: one lookup
    scene.setVertexLighting(p.vertexLighting);
    scene.setNearBatchesFirst(p.nearBatchesFirst);
    scene.setFlatSky(p.flatSky);
}

// Finds or makes the camera's target. Stamping `lastUsed` is what keeps purge from freeing it. The
// reference stays valid while other cameras are added, since a std::map does not move its entries.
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
    // The texture has a single level. The default minifying filter expects mipmaps, and without
    // this line the texture would count as incomplete and could not be sampled properly.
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

void GLRenderer::Impl::cameraPass(Camera& cam, const SceneLighting& lighting, FrameStats& stats) {
    // Where this camera draws: its own texture (through a multisampled buffer when there is
    // one), or its rectangle of the screen cameras' framebuffer.
    int vx = 0, vy = 0, vw = 0, vh = 0;
    Target* tex = nullptr;
    if (cam.rendersToTexture()) {
        // rendersToTexture only promises sizes above 0, so 0.5 would be cut to 0 pixels; the clamp
        // makes it 1.
        vw = std::clamp(static_cast<int>(cam.targetTextureSize.x), 1, 8192);
        vh = std::clamp(static_cast<int>(cam.targetTextureSize.y), 1, 8192);
        tex = &target(&cam, vw, vh);
        scene.setTargetSize(vw, vh);
        if (samples > 1 && ensureMs(tex->ms, vw, vh, samples)) {
            glBindFramebuffer(GL_FRAMEBUFFER, tex->ms.fbo);
        } else {
            // Also removes a buffer that could not be completed. The copy after drawing tests
            // `ms.fbo`, and a leftover one would overwrite the texture with a picture nobody drew.
            freeMs(tex->ms);
            glBindFramebuffer(GL_FRAMEBUFFER, tex->fbo);
        }
    } else {
        const Vec4 r = cam.pixelRect();
        vx = static_cast<int>(std::lround(r.x));
        vy = static_cast<int>(std::lround(r.y));
        // Rounds both edges and subtracts, instead of rounding the width, so that neighbouring
        // rectangles meet without gap or overlap. Two halves of a 101 pixel screen meet at 50.5,
        // which rounds to 51: they get 51 and 50 pixels, where rounded widths would add up to 102.
        vw = static_cast<int>(std::lround(r.x + r.z)) - vx;
        vh = static_cast<int>(std::lround(r.y + r.w)) - vy;
        glBindFramebuffer(GL_FRAMEBUFFER, screenFbo);
        scene.setTargetSize(Screen::width(), Screen::height());
    }
    // A rectangle that rounds to nothing is skipped and leaves no entry in the statistics.
    if (vw <= 0 || vh <= 0) return;
    const int visible = scene.draw(cam, vx, vy, vw, vh, lighting, shadow.map(), batches, stats);
    // Resolves the samples into the texture. Source and destination have the same size, as GL
    // requires for a multisampled copy. Only colour is copied.
    if (tex && tex->ms.fbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, tex->ms.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, tex->fbo);
        glBlitFramebuffer(0, 0, vw, vh, 0, 0, vw, vh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    stats.cameras.push_back({&cam, visible});
}

void GLRenderer::Impl::uiPass(const UiDrawList& list, FrameStats& stats) {
    // Gives the interface the texture of a camera it shows, or 0 when there is none. It uses find
    // because operator[] would add an empty target for that camera.
    ui.draw(list, batches, [this](const Camera* cam) -> GLuint {
        auto it = targets.find(cam);
        return it == targets.end() ? 0u : it->second.color;
    }, stats);
}

void GLRenderer::Impl::purge() {
    // GPU copies of meshes and pictures that are gone, and targets of cameras that stopped drawing.
    batches.purge();
    for (auto it = targets.begin(); it != targets.end();) {
        // A target last used in frame 10 is kept through frame 12 and freed in frame 13, so a
        // camera that pauses for a frame or two does not lose its texture.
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
// Defined here because destroying the unique_ptr needs the complete Impl.
GLRenderer::~GLRenderer() = default;

// Set this before create, which builds the programs.
void GLRenderer::setProgramCacheFolder(const std::string& folder) { gl::ProgramCache::setFolder(folder); }

std::unique_ptr<GLRenderer> GLRenderer::create(std::string& error, const GLRendererOptions& options) {
    // The constructor is private, so make_unique cannot call it.
    std::unique_ptr<GLRenderer> r(new GLRenderer());
    // The counts are not tied to one renderer, so the difference before and after init gives what
    // this one loaded and compiled.
    const gl::ProgramCache::Counts before = gl::ProgramCache::counts();
    if (!r->impl_->init(error)) return nullptr;
    if (gl::ProgramCache::enabled()) {
        const gl::ProgramCache::Counts now = gl::ProgramCache::counts();
        const int refused = now.refused - before.refused;
        Log::info("Shader programs: " + std::to_string(now.loaded - before.loaded) + " from the cache, " +
                  std::to_string(now.compiled - before.compiled) + " compiled" +
                  (refused ? ", " + std::to_string(refused) + " cached copies refused" : std::string()));
    }
    if (options.quality) {
        r->setQuality(*options.quality);
    } else {
        // Here the options' sample count replaces the preset's own, while setQuality uses the
        // preset's.
        r->impl_->apply(qualityPreset(GraphicsQuality::High), options.multisample);
    }
    return r;
}

// Auto is resolved from the renderer name that init read, so this works only after init.
void GLRenderer::setQuality(GraphicsQuality choice) {
    const QualityPreset p = qualityPreset(resolveQuality(choice, impl_->rendererName));
    if (choice == GraphicsQuality::Auto)
        Log::info(std::string("Graphics quality auto: ") + qualityName(p.level) +
                  (isSoftwareRasteriser(impl_->rendererName) ? " (software rasteriser)" : ""));
    else
        Log::info(std::string("Graphics quality ") + qualityName(p.level));
    impl_->apply(p, p.multisample);
}

const QualityPreset& GLRenderer::preset() const { return impl_->preset; }

void GLRenderer::setPreset(const QualityPreset& p) { impl_->apply(p, p.multisample); }

bool GLRenderer::shadowMapRedrawn() const { return impl_->shadow.redrawn(); }

std::string GLRenderer::description() const { return impl_->description; }

int GLRenderer::multisample() const { return impl_->samples; }

void GLRenderer::render(const UiDrawList* ui) {
    Impl& im = *impl_;
    // Raised first, because the targets used in this frame are stamped with it and purge compares
    // against it.
    ++im.frame;
    im.batches.beginFrame(im.frame);
    stats_ = {};
    const int w = Screen::width(), h = Screen::height();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, std::max(w, 1), std::max(h, 1));
    // glClear obeys the scissor test and the write masks, so state left over from an earlier pass
    // could make the clear below partial.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    Engine* engine = Engine::current();
    const std::vector<Camera*> cameras = engine ? Camera::inDrawOrder() : std::vector<Camera*>{};
    // The window is cleared unless the first camera drawn onto it fills it and clears it itself.
    const auto firstOnScreen = std::find_if(cameras.begin(), cameras.end(), [](Camera* c) { return !c->rendersToTexture(); });
    // Only Skybox and SolidColor count as clearing the picture. The edges are rounded as in
    // cameraPass, so a right edge of 1919.6 still fills a window 1920 pixels wide.
    bool clearedByCamera = false;
    if (firstOnScreen != cameras.end() && ((*firstOnScreen)->clearFlags == CameraClearFlags::Skybox ||
                                           (*firstOnScreen)->clearFlags == CameraClearFlags::SolidColor)) {
        const Vec4 r = (*firstOnScreen)->pixelRect();
        clearedByCamera = std::lround(r.x) == 0 && std::lround(r.y) == 0 && std::lround(r.x + r.z) == w &&
                          std::lround(r.y + r.w) == h;
    }
    if (!clearedByCamera) {
        glClearColor(0.f, 0.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    if (engine) {
        const SceneLighting lighting = resolveLighting(*engine);
        // Prepared once, then shared by the shadow pass and all cameras of the frame.
        im.batches.prepare(drawableRenderers(*engine));
        // Has to come before the cameras, since cameraPass hands the shadow map to the scene pass.
        if (!cameras.empty()) im.shadow.draw(lighting, im.batches, cameras, stats_);
        // Screen cameras draw into a multisampled buffer that is resolved onto the window before
        // the interface goes on top, or into the edge-smoothing pass's picture, which that pass
        // then draws onto the window.
        im.screenFbo = 0;
        bool smoothing = false;
        const bool screenCameras = std::any_of(cameras.begin(), cameras.end(), [](Camera* c) { return !c->rendersToTexture(); });
        // If the buffer cannot be made, the next branch is closed too, because apply turns edge
        // smoothing off whenever `samples` is set. `screenFbo` then stays 0 and the cameras draw
        // straight onto the window.
        if (im.samples > 1 && screenCameras && w > 0 && h > 0 && ensureMs(im.screenMs, w, h, im.samples)) {
            im.screenFbo = im.screenMs.fbo;
        } else if (im.preset.edgeSmoothing && screenCameras) {
            im.screenFbo = im.edges.target(w, h);
            // A 0 from the edge pass also means drawing straight onto the window, with nothing to
            // smooth afterwards.
            smoothing = im.screenFbo != 0;
        }
        if (im.screenFbo) {
            glBindFramebuffer(GL_FRAMEBUFFER, im.screenFbo);
            glViewport(0, 0, w, h);
            // This buffer is separate from the window and may still hold the last frame, so the
            // clear above does not cover it.
            if (!clearedByCamera) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        for (Camera* cam : cameras) im.cameraPass(*cam, lighting, stats_);
        if (smoothing) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            im.edges.draw();
            stats_.drawCalls++;
        } else if (im.screenFbo) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, im.screenFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
    }
    // Comes after the cameras, so the textures it shows are this frame's, and after the resolve,
    // so the copy does not cover it.
    if (ui) im.uiPass(*ui, stats_);
    // Runs after the interface, which may still sample a target that is about to be freed.
    im.purge();
    if (GLenum err = glGetError(); err != GL_NO_ERROR) {
        // Static, so at most five warnings are logged in the whole run, not five per renderer.
        static int reported = 0;
        if (reported++ < 5) Log::warning("OpenGL error " + std::to_string(err) + " in frame " + std::to_string(im.frame));
    }
}

bool GLRenderer::capture(Image& out) {
    const int w = Screen::width(), h = Screen::height();
    if (w <= 0 || h <= 0) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    std::vector<std::uint8_t> raw(static_cast<size_t>(w) * h * 4);
    // Rows without padding, so that each is exactly `w` * 4 bytes, as the copy below assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    if (glGetError() != GL_NO_ERROR) return false;
    out.width = w;
    out.height = h;
    out.rgba.resize(raw.size());
    const size_t row = static_cast<size_t>(w) * 4;
    // GL returns the bottom row first and Image keeps the top row first: with `h` = 3, row 0 is
    // taken from raw row 2.
    for (int y = 0; y < h; ++y) std::memcpy(&out.rgba[static_cast<size_t>(y) * row], &raw[static_cast<size_t>(h - 1 - y) * row], row);
    for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;  // the window is opaque
    return true;
}

// The name stays the same when the target changes size, but ends when purge frees the target.
unsigned GLRenderer::cameraTexture(const Camera* camera) const {
    auto it = impl_->targets.find(camera);
    return it == impl_->targets.end() ? 0u : it->second.color;
}

// Reads the resolved texture, not the multisampled buffer. Unlike capture it keeps the alpha that
// was drawn. False when the camera has no target, because it has not drawn yet or purge removed
// it.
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
