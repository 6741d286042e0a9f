/*
 * Keeps two raw session pointers, each paired with a Ref to its owning component; the getters test
 * that Ref first, so a link whose owner is gone reads as nullptr.
 */
#include "hunt/SessionLink.h"

#include "platform/Component.h"

namespace tov {
namespace {
SessionLink* g_link = nullptr;
Ref<Component> g_owner;
SessionLink* g_server = nullptr;
Ref<Component> g_serverOwner;
} // namespace

SessionLink* SessionLink::local() { return g_owner ? g_link : nullptr; }

void SessionLink::setLocal(SessionLink* link, Component* owner) {
    g_link = link;
    g_owner.reset(owner);
}

SessionLink* SessionLink::serverController() { return g_serverOwner ? g_server : nullptr; }

void SessionLink::setServerController(SessionLink* link, Component* owner) {
    g_server = link;
    g_serverOwner.reset(owner);
}

} // namespace tov
