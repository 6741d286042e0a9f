// Reading animation controller files (the only place here that sees JSON).

#include "BuildPaths.h"
#include "platform/Engine.h"
#include "platform/Value.h"
#include "platform/animation/Animator.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace tov {

using Json = nlohmann::ordered_json;

namespace {

// Keyed by the bare controller name, not the path, so a changed asset directory has no effect on
// names already loaded until the cache is cleared.
std::map<std::string, std::shared_ptr<const AnimatorController>>& controllerCache() {
    static std::map<std::string, std::shared_ptr<const AnimatorController>> c;
    return c;
}
// Holds clips that came from their own files, shared by the controllers naming them; clips written
// inline in a controller are not entered.
std::map<std::string, std::shared_ptr<const AnimationClip>>& clipCache() {
    static std::map<std::string, std::shared_ptr<const AnimationClip>> c;
    return c;
}

// Prefers the directory of the current engine, so the fixed path serves only when no engine
// exists.
std::string assetRoot() {
    if (Engine* e = Engine::current()) return e->assetDir();
    return TOVALINN_ASSET_DIR;
}

// False means the file could not be opened; an empty file succeeds with empty text and fails later
// in the JSON parser.
bool readText(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// Keeps a name to one file directly inside the folder it is appended to: a slash or two dots in a
// row are refused, even in a harmless spelling such as "a..b".
bool safeName(const std::string& n) { return !n.empty() && n.find('/') == std::string::npos && n.find("..") == std::string::npos; }

// Controllers and clips nest a few levels; the limit is checked on the text, before parsing.
constexpr int kMaxNesting = 64;

/// Parses `text` into `out`; false with `error` naming `label` and the problem (never throws).
bool parseDocument(const std::string& text, const std::string& label, Json& out, std::string& error) {
    if (auto deep = findDeepNesting(text, kMaxNesting)) {
        error = label + ": " + deep->message();
        return false;
    }
    try {
        // The arguments after the text mean no callback, exceptions on, and comments in the file
        // ignored.
        out = Json::parse(text, nullptr, true, true);
    } catch (const Json::exception& e) {  // syntax, and numbers too large for a double (1e400)
        error = label + ": malformed JSON: " + e.what();
        return false;
    }
    return true;
}

// Declared ahead because clipByName and parseClip call each other, and because the public parse
// function below needs parseController before its definition.
std::shared_ptr<const AnimationClip> parseClip(const Json& j, const std::string& where, std::string& error);
std::shared_ptr<const AnimatorController> parseController(const Json& j, const std::string& label, std::string& error);

// Only a successful load is cached, so a missing or faulty clip file is read again on the next
// request and can be corrected in between.
std::shared_ptr<const AnimationClip> clipByName(const std::string& name, std::string& error) {
    if (auto it = clipCache().find(name); it != clipCache().end()) return it->second;
    std::string path = assetRoot() + "/animations/clips/" + name + ".json";
    std::string text;
    // The name is tested first, so a refused name never reaches the file system; both failures
    // give the same message.
    if (!safeName(name) || !readText(path, text)) {
        error = "there is no animation clip '" + name + "' (" + path + ")";
        return nullptr;
    }
    Json j;
    if (!parseDocument(text, path, j, error)) return nullptr;
    // A clip file holds the clip itself: a name here could lead back to this very file.
    if (!j.is_object()) {
        error = path + ": a clip file holds one clip object";
        return nullptr;
    }
    std::shared_ptr<const AnimationClip> clip;
    // Caught here and not left to the controller's own handler, so that the message names the clip
    // file in which the wrong type stands.
    try {
        clip = parseClip(j, path, error);
    } catch (const Json::exception& e) {  // a member of the wrong type
        error = path + ": " + e.what();
        return nullptr;
    }
    if (clip) clipCache()[name] = clip;
    return clip;
}

// Returns nullptr with an error for the problems it tests itself, but lets JSON type exceptions
// through, so callers must catch them.
std::shared_ptr<const AnimationClip> parseClip(const Json& j, const std::string& where, std::string& error) {
    if (j.is_string()) return clipByName(j.get<std::string>(), error);
    if (!j.is_object()) {
        error = where + ": a clip is an object or the name of a clip file";
        return nullptr;
    }
    auto clip = std::make_shared<AnimationClip>();
    clip->name = j.value("name", std::string());
    // The presence test must come first: indexing a const JSON object with a missing key is
    // undefined. A length of 0 is accepted; such a clip holds a pose and fires no events.
    if (!j.contains("length") || !j["length"].is_number() || j["length"].get<float>() < 0.f) {
        error = where + ": a clip needs a \"length\" in seconds";
        return nullptr;
    }
    clip->length = j["length"].get<float>();
    clip->loop = j.value("loop", false);
    if (j.contains("tracks")) {
        for (auto& t : j["tracks"]) {
            AnimationTrack track;
            track.path = t.value("path", std::string());
            std::string prop = t.value("property", std::string());
            // Counts the values that follow the time in a key. A vector key such as [1, 0, 90, 0]
            // has 3 + 1 entries, an active key such as [0.5, 1] has 1 + 1.
            size_t width = 3;
            if (prop == "localPosition") track.property = AnimationTrack::Property::LocalPosition;
            else if (prop == "localEulerAngles") track.property = AnimationTrack::Property::LocalEulerAngles;
            else if (prop == "localScale") track.property = AnimationTrack::Property::LocalScale;
            else if (prop == "active") {
                track.property = AnimationTrack::Property::Active;
                width = 1;
            } else {
                error = where + ": unknown track property '" + prop + "'";
                return nullptr;
            }
            // A track without keys would sample as zero and, for a scale, collapse its target, so
            // it is refused.
            if (!t.contains("keys") || !t["keys"].is_array() || t["keys"].empty()) {
                error = where + ": track '" + track.path + "' " + prop + " needs keys";
                return nullptr;
            }
            for (auto& k : t["keys"]) {
                if (!k.is_array() || k.size() != width + 1) {
                    error = where + ": track '" + track.path + "' " + prop + ": a key is [time, " +
                            (width == 1 ? "value]" : "x, y, z]");
                    return nullptr;
                }
                // For an active track only x is filled, which is the component the animator
                // compares with 0.5.
                Vec3 v(0.f);
                for (size_t i = 0; i < width; ++i) v[static_cast<int>(i)] = k[i + 1].get<float>();
                // Keys keep their order in the file, and nothing here sorts them; sampling relies
                // on ascending times.
                track.keys.emplace_back(k[0].get<float>(), v);
            }
            clip->tracks.push_back(std::move(track));
        }
    }
    // An event without a time lands at 0 and so fires on entering the state. Whether some
    // component answers to the method is found out only when the event fires.
    if (j.contains("events"))
        for (auto& e : j["events"]) clip->events.push_back({e.value("time", 0.f), e.value("method", std::string())});
    return clip;
}

} // namespace

// Does not touch the controller cache, though a clip named in the text is still loaded from its
// file and cached.
std::shared_ptr<const AnimatorController> AnimatorControllers::parse(const std::string& text, const std::string& label,
                                                                     std::string& error) {
    Json j;
    if (!parseDocument(text, label, j, error)) return nullptr;
    try {
        return parseController(j, label, error);
    } catch (const Json::exception& e) {  // a member of the wrong type ("speed": "fast")
        error = label + ": " + e.what();
        return nullptr;
    }
}

namespace {

// Builds the controller in an order its checks depend on: parameters first, because transitions
// refer to them, then the states, and last the transition targets and the entry, which need the
// full list of states. The first problem ends the load, so no partly checked controller is
// returned.
std::shared_ptr<const AnimatorController> parseController(const Json& j, const std::string& label, std::string& error) {
    if (!j.is_object() || !j.contains("states") || !j["states"].is_array()) {
        error = label + ": a controller is an object with a \"states\" array";
        return nullptr;
    }
    auto c = std::make_shared<AnimatorController>();
    // The label doubles as the controller's name; for one loaded through get this is the file
    // path, not the short name that was asked for.
    c->name = label;
    if (j.contains("parameters"))
        for (auto it = j["parameters"].begin(); it != j["parameters"].end(); ++it) {
            if (!it.value().is_boolean()) {
                error = label + ": parameter '" + it.key() + "' must be true or false";
                return nullptr;
            }
            c->parameters[it.key()] = it.value().get<bool>();
        }
    for (auto& sj : j["states"]) {
        AnimatorState s;
        s.name = sj.value("name", std::string());
        // An empty name is reserved to mean no state, as in the entry of a controller without
        // states.
        if (s.name.empty()) {
            error = label + ": every state needs a name";
            return nullptr;
        }
        s.speed = sj.value("speed", 1.f);
        if (sj.contains("clip") && !sj["clip"].is_null()) {
            // The second argument becomes the prefix of error messages for an inline clip, so they
            // point to the state as well as the file.
            s.clip = parseClip(sj["clip"], label + ", state '" + s.name + "'", error);
            if (!s.clip) return nullptr;
        }
        if (sj.contains("behaviours"))
            for (auto& b : sj["behaviours"]) {
                std::string name = b.get<std::string>();
                // Checked at load because enterState silently passes over a name it cannot create.
                // Behaviours must therefore be registered before a controller that lists them is
                // loaded.
                if (!StateBehaviours::exists(name)) {
                    error = label + ", state '" + s.name + "': unknown state behaviour '" + name + "'";
                    return nullptr;
                }
                s.behaviours.push_back(name);
            }
        if (sj.contains("transitions"))
            for (auto& tj : sj["transitions"]) {
                AnimatorTransition t;
                t.to = tj.value("to", std::string());
                // The negative default switches the exit time off, since the animator tests it
                // only from 0 upwards.
                t.exitTime = tj.value("exitTime", -1.f);
                if (tj.contains("when"))
                    for (auto it = tj["when"].begin(); it != tj["when"].end(); ++it) {
                        if (!c->parameters.count(it.key())) {
                            error = label + ", state '" + s.name + "': transition on unknown parameter '" + it.key() + "'";
                            return nullptr;
                        }
                        // A value that is not a boolean makes get throw, which the caller turns
                        // into an error message.
                        t.conditions.emplace_back(it.key(), it.value().get<bool>());
                    }
                s.transitions.push_back(std::move(t));
            }
        c->states.push_back(std::move(s));
    }
    // Needs a pass of its own because a transition may lead to a state listed further down:
    // "Closed" may name "Opening" before that state has been read.
    for (auto& s : c->states)
        for (auto& t : s.transitions)
            if (!c->find(t.to)) {
                error = label + ", state '" + s.name + "': transition to unknown state '" + t.to + "'";
                return nullptr;
            }
    // The first state is the default entry. With an empty states array the entry stays empty too,
    // and an animator given this controller has no state to play.
    c->entry = j.value("entry", c->states.empty() ? std::string() : c->states.front().name);
    if (!c->entry.empty() && !c->find(c->entry)) {
        error = label + ": unknown entry state '" + c->entry + "'";
        return nullptr;
    }
    return c;
}

} // namespace

// As with clips, failures are not remembered. A repeated request for a loaded name returns the
// same shared object, which is what makes two references to it compare equal.
std::shared_ptr<const AnimatorController> AnimatorControllers::get(const std::string& name, std::string& error) {
    if (auto it = controllerCache().find(name); it != controllerCache().end()) return it->second;
    std::string path = assetRoot() + "/animations/" + name + ".json";
    std::string text;
    if (!safeName(name) || !readText(path, text)) {
        error = "there is no animation controller '" + name + "' (" + path + ")";
        return nullptr;
    }
    auto c = parse(text, path, error);
    if (c) controllerCache()[name] = c;
    return c;
}

// Drops only the caches' own references: an animator still holding a controller keeps it and its
// clips alive, while the next request reads the files afresh.
void AnimatorControllers::clear() {
    controllerCache().clear();
    clipCache().clear();
}

} // namespace tov
