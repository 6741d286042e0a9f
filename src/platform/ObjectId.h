#pragma once
// A stable name for a scene object: a slot in the engine's object table and the generation of
// that slot. When an object is destroyed its slot is freed and its generation moves on, so an id
// kept past the object's end finds nothing, even after the slot holds a new object.
//
//   ObjectId id = door->id();
//   ...
//   if (GameObject* o = engine.findObject(id)) ...   // nullptr once the door is gone
//
// Ids are only meaningful inside the engine that made them; network identities map onto them.

#include <cstdint>
#include <functional>

namespace tov {

struct ObjectId {
    std::uint32_t index = 0;       // slot in the engine's object table
    std::uint32_t generation = 0;  // 0 never names an object: a default id finds nothing

    /// Set at all (an id that was given out, though its object may be gone since).
    bool valid() const { return generation != 0; }
    /// Both halves in one number (index in the high bits), e.g. for logs and maps.
    std::uint64_t value() const { return (std::uint64_t{index} << 32) | generation; }
    friend bool operator==(ObjectId a, ObjectId b) = default;
};

} // namespace tov

template <>
struct std::hash<tov::ObjectId> {
    std::size_t operator()(tov::ObjectId id) const noexcept { return std::hash<std::uint64_t>{}(id.value()); }
};
