#pragma once
// Base of everything that lives in a scene (objects and components) and the handle type that
// notices when what it points at has been destroyed.

#include <memory>
#include <stdexcept>
#include <string>

namespace tov {

/// Shared between an object and every handle to it; `alive` drops to false when the object is
/// really destroyed (at the end of the frame that asked for it).
struct LifeToken {
    bool alive = true;
};

class Object {
public:
    Object() : token_(std::make_shared<LifeToken>()) {}
    virtual ~Object() { token_->alive = false; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// False once the object has been destroyed (handles to it then read as empty).
    bool isAlive() const { return token_->alive; }
    const std::shared_ptr<LifeToken>& lifeToken() const { return token_; }

private:
    std::shared_ptr<LifeToken> token_;
};

/// Thrown when game code follows a handle whose object is gone or was never set. The engine
/// catches it around every call it makes into a component and logs it.
class MissingReference : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A non-owning handle to a scene object or component. It reads as empty (false, get() ==
/// nullptr) once its target is destroyed, so "a destroyed component does not count" holds.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { reset(p); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : ptr_(other.get()), token_(other.get() ? other.token() : nullptr) {}

    void reset(T* p = nullptr) {
        ptr_ = p;
        token_ = p ? static_cast<const Object*>(p)->lifeToken() : nullptr;
    }
    /// The target, or nullptr when unset or destroyed.
    T* get() const { return token_ && token_->alive ? ptr_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const {
        T* p = get();
        if (!p) throw MissingReference("The object you want to use has been destroyed or was never set");
        return p;
    }
    T& operator*() const { return *operator->(); }
    /// True when the handle was set to something that has since been destroyed.
    bool isStale() const { return token_ && !token_->alive; }
    const std::shared_ptr<LifeToken>& token() const { return token_; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<LifeToken> token_;
};

} // namespace tov
