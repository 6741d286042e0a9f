#include "platform/ScenePreload.h"

#include "platform/Engine.h"
#include "platform/WorkerThread.h"
#include "platform/audio/AudioClip.h"
#include "platform/render/Image.h"
#include "platform/render/Mesh.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

namespace tov {

namespace {

bool plainName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

bool endsWith(const std::string& s, const char* suffix) {
    const size_t n = std::char_traits<char>::length(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

bool isFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The names (without `extension`) of the plain files of that extension in `folder`.
std::set<std::string> filesIn(const std::string& folder, const char* extension) {
    std::set<std::string> out;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::error_code fileEc;
        if (entry.path().extension() == extension && entry.is_regular_file(fileEc))
            out.insert(entry.path().stem().string());
    }
    return out;
}

// The template names an object tree uses as instances, in order.
void collectInstances(const std::vector<ObjectDescription>& objects, std::vector<std::string>& out) {
    for (const ObjectDescription& o : objects) {
        if (!o.templateName.empty()) out.push_back(o.templateName);
        collectInstances(o.children, out);
    }
}

// The one read in flight (at most one: the scene the game shows first).
struct Ahead {
    std::mutex mutex;
    WorkerThread worker;
    std::string scene, assetDir;
    std::unique_ptr<ScenePreload::Result> result;

    ~Ahead() {
        if (worker.joinable()) worker.join();
    }
};

Ahead& ahead() {
    static Ahead a;
    return a;
}

} // namespace

void collectFieldTexts(const std::vector<ObjectDescription>& objects, std::vector<std::string>& out) {
    for (const ObjectDescription& o : objects) {
        for (const ComponentEntry& c : o.components)
            for (const auto& [field, value] : c.fields) collectStrings(value, out);
        collectFieldTexts(o.children, out);
    }
}

ScenePreload::Result::~Result() {
    for (Sound& s : sounds) freeDeviceChunk(s.chunk);  // what was never handed to a clip
}

std::unique_ptr<ScenePreload::Result> ScenePreload::readNow(const std::string& scene, const std::string& assetDirIn,
                                                            const std::vector<std::string>& alsoNamed,
                                                            Engine* cachedIn) {
    auto r = std::make_unique<Result>();
    r->assetDir = assetDirIn.empty() ? Engine::defaultAssetDir() : assetDirIn;
    r->scene = scene;
    const std::string& dir = r->assetDir;
    std::string error;
    if (!plainName(scene) || !parseSceneFile(dir + "/scenes/" + scene + ".json", r->description, error)) return r;
    r->description.name = scene;
    r->parsed = true;

    // The templates: named as instances, or by a text that is the name of a template file. The
    // folders are listed once rather than every text looked up on disk.
    const std::set<std::string> templateFiles = filesIn(dir + "/templates", ".json");
    const std::set<std::string> pictureFiles = filesIn(dir + "/sprites", ".png");
    const std::set<std::string> wavFiles = filesIn(dir + "/sounds", ".wav"), oggFiles = filesIn(dir + "/sounds", ".ogg");

    std::vector<std::string> texts;
    collectFieldTexts(r->description.objects, texts);
    texts.insert(texts.end(), alsoNamed.begin(), alsoNamed.end());
    std::vector<std::string> instances;
    collectInstances(r->description.objects, instances);
    std::set<std::string> tried;
    std::deque<std::string> queue;
    size_t textsSeen = 0, instancesSeen = 0;
    auto enqueueNew = [&] {
        for (; instancesSeen < instances.size(); ++instancesSeen)
            if (templateFiles.count(instances[instancesSeen]) && tried.insert(instances[instancesSeen]).second)
                queue.push_back(instances[instancesSeen]);
        for (; textsSeen < texts.size(); ++textsSeen)
            if (templateFiles.count(texts[textsSeen]) && tried.insert(texts[textsSeen]).second)
                queue.push_back(texts[textsSeen]);
    };
    enqueueNew();
    while (!queue.empty()) {
        const std::string name = queue.front();
        queue.pop_front();
        std::shared_ptr<const SceneDescription> t;
        if (cachedIn && cachedIn->templateCached(name)) {
            t = cachedIn->templateDescription(name, error);  // read before: only what it names counts
        } else {
            auto fresh = std::make_shared<SceneDescription>();
            // One that does not read, or holds more than one root, is left to the engine to report.
            if (!parseSceneFile(dir + "/templates/" + name + ".json", *fresh, error) || fresh->objects.size() != 1) continue;
            fresh->name = name;
            r->templates.emplace_back(name, fresh);
            t = fresh;
        }
        if (!t) continue;
        collectFieldTexts(t->objects, texts);
        collectInstances(t->objects, instances);
        enqueueNew();
    }

    // What the texts name: pictures, sounds and glTF meshes, each once, in order of appearance.
    std::set<std::string> seen;
    std::vector<std::function<void()>> jobs;
    std::vector<std::string> pictureNames, meshNames;
    for (const std::string& text : texts) {
        if (!seen.insert(text).second) continue;
        if (plainName(text) && pictureFiles.count(text) && !(cachedIn && Sprites::loaded(text))) pictureNames.push_back(text);
        if ((endsWith(text, ".gltf") || endsWith(text, ".glb")) && text.front() != '/' && text.find("..") == std::string::npos &&
            !(cachedIn && Meshes::loaded(text)) && isFile(dir + "/" + text))
            meshNames.push_back(text);
        const bool sound = (wavFiles.count(text) || oggFiles.count(text)) && !(cachedIn && AudioClips::loaded(text));
        if (const std::string soundPath = sound ? AudioClips::fileIn(dir, text) : std::string(); !soundPath.empty()) {
            SoundInfo info;
            if (readSoundInfo(soundPath, info, error)) r->sounds.push_back({text, soundPath, info, nullptr});
        }
    }
    r->pictures.resize(pictureNames.size());
    r->meshes.resize(meshNames.size());
    // Sounds first: converting a long tune for the device takes longest. Read on the game thread,
    // they are left to convert in the background (their first play comes later).
    for (Result::Sound& s : r->sounds)
        if (!cachedIn) jobs.emplace_back([&s] {
            std::string why;
            s.chunk = decodeForDevice(s.path, why);  // nullptr: its first play decodes (and reports) it
        });
    for (size_t i = 0; i < pictureNames.size(); ++i)
        jobs.emplace_back([&, i] {
            auto img = std::make_shared<Image>();
            std::string why;
            r->pictures[i].first = pictureNames[i];
            if (Image::load(dir + "/sprites/" + pictureNames[i] + ".png", *img, why)) r->pictures[i].second = std::move(img);
        });
    for (size_t i = 0; i < meshNames.size(); ++i)
        jobs.emplace_back([&, i] {
            std::string why;
            r->meshes[i].first = meshNames[i];
            r->meshes[i].second = Meshes::loadGltf(dir + "/" + meshNames[i], why);
        });
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < jobs.size();) jobs[i]();
    };
    // A few threads: at launch they share the machine with the one opening the window.
    const size_t threads = std::min<size_t>({jobs.size(), std::max(1u, std::thread::hardware_concurrency()), 6});
    std::vector<WorkerThread> pool;  // SDL's threads: sounds are decoded through it
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (WorkerThread& t : pool) t.join();
    // What did not decode is left to the caches, which read it again and report it.
    std::erase_if(r->pictures, [](const auto& p) { return !p.second; });
    std::erase_if(r->meshes, [](const auto& m) { return !m.second; });
    return r;
}

void ScenePreload::start(const std::string& scene, const std::string& assetDir, std::vector<std::string> alsoNamed) {
    cancel();
    Ahead& a = ahead();
    std::lock_guard lock(a.mutex);
    a.scene = scene;
    a.assetDir = assetDir.empty() ? Engine::defaultAssetDir() : assetDir;
    a.worker = WorkerThread([scene, dir = a.assetDir, also = std::move(alsoNamed)] {
        auto r = readNow(scene, dir, also);
        Ahead& a = ahead();
        std::lock_guard lock(a.mutex);
        a.result = std::move(r);
    });
}

bool ScenePreload::pending() {
    Ahead& a = ahead();
    std::lock_guard lock(a.mutex);
    return a.worker.joinable() || a.result;
}

void ScenePreload::wait() {
    Ahead& a = ahead();
    if (a.worker.joinable()) a.worker.join();
}

std::unique_ptr<ScenePreload::Result> ScenePreload::take(const std::string& scene, const std::string& assetDir) {
    Ahead& a = ahead();
    {
        std::lock_guard lock(a.mutex);
        if (!a.worker.joinable() && !a.result) return nullptr;
        if (a.scene != scene || a.assetDir != assetDir) return nullptr;
    }
    if (a.worker.joinable()) a.worker.join();
    std::lock_guard lock(a.mutex);
    a.scene.clear();
    a.assetDir.clear();
    return std::move(a.result);
}

void ScenePreload::cancel() {
    Ahead& a = ahead();
    if (a.worker.joinable()) a.worker.join();
    std::unique_ptr<Result> dropped;
    {
        std::lock_guard lock(a.mutex);
        dropped = std::move(a.result);
        a.scene.clear();
        a.assetDir.clear();
    }
}

std::optional<SceneDescription> ScenePreload::adopt(Engine& engine, Result& r) {
    if (r.assetDir != engine.assetDir()) return std::nullopt;
    for (auto& [name, t] : r.templates) engine.adoptTemplate(name, std::move(t));
    for (auto& [name, img] : r.pictures) Sprites::adopt(name, std::move(img));
    for (auto& [name, mesh] : r.meshes) Meshes::adoptFile(name, std::move(mesh));
    std::vector<std::string> undecoded;
    for (Result::Sound& s : r.sounds) {
        if (!s.chunk) undecoded.push_back(s.name);
        AudioClips::adopt(s.name, s.path, s.info, s.chunk);
        s.chunk = nullptr;  // the clip has it now (or freed it)
    }
    AudioClips::decodeAhead(undecoded);
    r.templates.clear();
    r.pictures.clear();
    r.meshes.clear();
    r.sounds.clear();
    if (!r.parsed) return std::nullopt;
    return std::move(r.description);
}

} // namespace tov
