#pragma once
// The object-id pass: what a camera shows drawn with OpenGL as one flat id per mesh renderer
// instead of colours, depth-tested, without multisampling, into a picture of its own. It draws
// what the scene pass draws for that camera (the drawable renderers on its layers, the same
// meshes, poses and projection, back faces culled), leaving out the see-through ones, which
// hide nothing: the picture answers, per pixel, which renderer the player sees there. Used by
// the checks that every target of a level can be seen, and by tools.
//
// Needs a current OpenGL 3.3 core context for its whole life.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tov {

class Camera;
class MeshRenderer;

struct IdPicture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> ids;        // width x height, rows from the bottom; 0: nothing drawn
    std::vector<MeshRenderer*> renderers;  // id n is renderers[n - 1]

    MeshRenderer* at(int x, int y) const {
        const std::uint32_t id = ids[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
        return id ? renderers[id - 1] : nullptr;
    }
};

class IdPass {
public:
    /// nullptr with `error` when the context cannot build the program.
    static std::unique_ptr<IdPass> create(std::string& error);
    ~IdPass();

    /// Draws what `camera` shows now at width x height pixels (its own aspect is kept by its
    /// projection: give the size in the proportions of its rectangle) and reads it back.
    void draw(const Camera& camera, int width, int height, IdPicture& out);

private:
    IdPass();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tov
