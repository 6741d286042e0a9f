/*
 * Loads, saves and caches pictures. Sprites enter one process-wide cache by name in four ways: get
 * reads a file on first request, preload decodes many files at once, adopt keeps an entry that is
 * already there, and add replaces it. Each new sprite takes the next id from a shared counter. The
 * cache has no lock, so preload's worker threads only decode, and the calling thread fills in the
 * entries after joining them.
 */
#include "platform/render/Image.h"

#include "BuildPaths.h"
#include "platform/Engine.h"
#include "platform/Log.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <set>
#include <thread>
#include <stb_image.h>
#include <stb_image_write.h>

namespace tov {

// Asks for 4 channels whatever the file holds, so `rgba` gets w x h x 4 bytes. On failure `out`
// keeps its old contents.
bool Image::load(const std::string& path, Image& out, std::string& error) {
    int w = 0, h = 0, channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) {
        const char* why = stbi_failure_reason();
        error = path + ": " + (why ? why : "cannot be read");
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.assign(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    return true;
}

bool Image::savePng(const std::string& path) const {
    if (empty()) return false;
    return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

namespace {
// `nextId` survives Sprites::clear, so an id is not handed out twice.
struct SpriteCache {
    std::map<std::string, std::shared_ptr<Sprite>, std::less<>> byName;
    std::set<std::string, std::less<>> reported;
    std::uint64_t nextId = 1;
};
SpriteCache& cache() {
    static SpriteCache c;
    return c;
}
std::string assetRoot() {
    if (Engine* e = Engine::current()) return e->assetDir();
    return TOVALINN_ASSET_DIR;
}
} // namespace

std::uint64_t Sprites::nextId() { return cache().nextId++; }

// A failure is not cached: later calls try the file again, but `reported` lets only the first one
// log. `error` stays empty when the name is refused or the file is missing, and carries a reason
// only when decoding fails.
std::shared_ptr<Sprite> Sprites::get(const std::string& name) {
    auto& c = cache();
    if (auto it = c.byName.find(name); it != c.byName.end()) return it->second;
    std::string path = assetRoot() + "/sprites/" + name + ".png";
    auto img = std::make_shared<Image>();
    std::string error;
    if (name.find('/') != std::string::npos || name.find("..") != std::string::npos || !std::filesystem::exists(path) ||
        !Image::load(path, *img, error)) {
        if (c.reported.insert(name).second)
            Log::error("There is no picture '" + name + "'" + (error.empty() ? "" : " (" + error + ")"));
        return nullptr;
    }
    auto s = std::make_shared<Sprite>();
    s->name = name;
    s->image = std::move(img);
    s->id = nextId();
    c.byName[name] = s;
    return s;
}

void Sprites::preload(const std::vector<std::string>& names) {
    auto& c = cache();
    std::vector<std::string> todo;
    std::set<std::string, std::less<>> seen;
    for (const std::string& name : names) {
        if (name.empty() || c.byName.count(name) || !seen.insert(name).second) continue;
        if (name.find('/') != std::string::npos || name.find("..") != std::string::npos) continue;
        if (std::filesystem::exists(assetRoot() + "/sprites/" + name + ".png")) todo.push_back(name);
    }
    if (todo.empty()) return;
    // Fetched before the threads start, so the workers need not ask the engine.
    const std::string root = assetRoot();
    std::vector<std::shared_ptr<Image>> images(todo.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        // fetch_add hands each index to one thread, which alone writes that element of `images`,
        // so no lock is needed.
        for (size_t i; (i = next.fetch_add(1)) < todo.size();) {
            auto img = std::make_shared<Image>();
            std::string error;
            if (Image::load(root + "/sprites/" + todo[i] + ".png", *img, error)) images[i] = std::move(img);
        }
    };
    // The calling thread works too: 3 pictures on 8 cores use 3 threads, of which 2 are started
    // here. hardware_concurrency may return 0, hence the 1.
    const size_t threads = std::min<size_t>({todo.size(), std::max(1u, std::thread::hardware_concurrency()), 8});
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    for (size_t i = 0; i < todo.size(); ++i) {
        if (!images[i]) continue;  // get() reports it
        auto s = std::make_shared<Sprite>();
        s->name = todo[i];
        s->image = std::move(images[i]);
        s->id = nextId();
        c.byName[todo[i]] = s;
    }
}

bool Sprites::loaded(const std::string& name) { return cache().byName.count(name) > 0; }

bool Sprites::exists(const std::string& name) {
    if (cache().byName.count(name)) return true;
    return name.find('/') == std::string::npos && std::filesystem::exists(assetRoot() + "/sprites/" + name + ".png");
}

std::shared_ptr<Sprite> Sprites::adopt(const std::string& name, std::shared_ptr<Image> image) {
    auto& c = cache();
    if (auto it = c.byName.find(name); it != c.byName.end()) return it->second;
    auto s = std::make_shared<Sprite>();
    s->name = name;
    s->image = std::move(image);
    s->id = nextId();
    c.byName[name] = s;
    return s;
}

std::shared_ptr<Sprite> Sprites::add(const std::string& name, Image image) {
    auto s = std::make_shared<Sprite>();
    s->name = name;
    s->image = std::make_shared<Image>(std::move(image));
    s->id = nextId();
    cache().byName[name] = s;
    return s;
}

// Sprites still held elsewhere live on. Emptying `reported` lets a missing picture be logged
// again.
void Sprites::clear() {
    cache().byName.clear();
    cache().reported.clear();
}

// Returns the error text, empty on success. exists does not decode, so a damaged file gets past it
// and shows as a null sprite from get.
std::string FieldCodec<SpriteRef>::read(const Value& v, FieldContext&, SpriteRef& out) {
    if (v.isNull()) {
        out = {};
        return {};
    }
    if (!v.isString()) return std::string("expected a picture name, got ") + v.typeName();
    if (!Sprites::exists(v.asString())) return "there is no picture '" + v.asString() + "' in the sprites folder";
    out.name = v.asString();
    out.sprite = Sprites::get(out.name);
    return out.sprite ? std::string{} : "the picture '" + v.asString() + "' cannot be read";
}

} // namespace tov
