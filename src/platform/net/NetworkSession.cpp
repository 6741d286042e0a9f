/*
 * Runs one multiplayer session over ENet, either as a host that holds the authoritative objects or
 * as a client that mirrors them. Each frame, poll() takes in socket events and hands messages to
 * the host or client handler, and flush() compares synced variables with what was last sent and
 * pushes the queue out. Remote calls go from a behaviour through the session, which encodes them
 * for the wire, runs them locally, or does both; on arrival they are matched to a method by
 * message identifier. The host's own client is connection 0 and has no socket, so sends to it
 * become direct calls. The maps of peers and of networked objects are the state shared by all
 * these paths, and stop() empties both.
 */
#include "platform/net/NetworkSession.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Registry.h"

#include <enet/enet.h>

#include <algorithm>
#include <optional>
#include <typeindex>
#include <unordered_map>

namespace tov {

namespace {

// Tells whether ENet is initialised right now. It can go back to false in restartTransport(), so
// it is not a "was ever started" flag.
bool enetUp = false;
// Grows by one on each successful initialisation: 1 after the first, 2 after a restart.
int enetGeneration = 0;

// Starts ENet on first use and does nothing on later calls. A failed start leaves the flag false,
// so the next call tries again.
bool enetReady() {
    if (enetUp) return true;
    if (enet_initialize() != 0) return false;
    // A function-level static registers the exit handler once, however often ENet is restarted.
    // The handler looks at enetUp when it runs, because a restart that failed leaves nothing to
    // shut down.
    static const bool atExit = [] { return std::atexit([] { if (enetUp) enet_deinitialize(); }) == 0; }();
    (void)atExit;
    enetUp = true;
    ++enetGeneration;
    return true;
}

// The component is not used: the session is looked up in the current engine. The result is null
// when there is no current engine, which the callers check.
NetworkSession* sessionOf(const Component&) { return Engine::current() ? Engine::current()->find<NetworkSession>() : nullptr; }

// Sorts a method into a remote-call kind by how its name begins; an empty result means it is no
// remote call. The kind is not always the prefix itself: "TargetShowScore" gives "TargetRpc".
std::string kindPrefixOf(const std::string& name) {
    if (name.rfind("Cmd", 0) == 0) return "Cmd";
    if (name.rfind("Rpc", 0) == 0) return "Rpc";
    if (name.rfind("Target", 0) == 0) return "TargetRpc";
    return {};
}

/// ENet waits twice as long before each new send of an unanswered packet, and it judges a peer
/// by one deadline. With waits that double from a slow moment's round trip, a peer on a lossy
/// link (or on a busy machine) had only three or four sends of one packet before the deadline:
/// a few unlucky losses in a row, and a player who was still there counted as gone. The waits
/// stop growing at `maxMs` (never below what the peer's round trip needs), so every deadline
/// covers many sends and only a peer that answers none of them is lost.
void capResendWaits(ENetHost* host, std::uint32_t maxMs) {
    // The peers array is a fixed pool of slots, so the unused ones must be passed over.
    for (std::size_t i = 0; i < host->peerCount; ++i) {
        ENetPeer& peer = host->peers[i];
        if (peer.state == ENET_PEER_STATE_DISCONNECTED) continue;
        // With maxMs 200, a peer with a round trip of 100 and a variance of 10 needs 140 and gets
        // the cap 200; one with 300 and 50 needs 500 and gets 500, so an answer still under way
        // does not trigger a resend.
        const std::uint32_t cap = std::max(maxMs, peer.roundTripTime + 4 * peer.roundTripTimeVariance);
        // Only reliable commands already sent and not yet acknowledged are in this list; those
        // still queued have no wait to shorten.
        for (ENetListIterator it = enet_list_begin(&peer.sentReliableCommands);
             it != enet_list_end(&peer.sentReliableCommands); it = enet_list_next(it)) {
            // The cast holds because the list node is the first member of ENetOutgoingCommand.
            auto* sent = reinterpret_cast<ENetOutgoingCommand*>(it);
            // Only ever shortens a wait. ENet doubles this value at each resend, so the cap has to
            // be applied again in every poll().
            sent->roundTripTimeout = std::min(sent->roundTripTimeout, cap);
        }
    }
}

} // namespace

// ----------------------------------------------------------------------------------- identity

TOV_COMPONENT(NetworkIdentity, "marks an object as networked: its network identity and its owner");
void NetworkIdentity::describe(ComponentDescription<NetworkIdentity>& d) {
    d.field("ownerConnection", &NetworkIdentity::ownerConnection, "owner's connection number (run-time state)")
        .field("isLocalPlayer", &NetworkIdentity::isLocalPlayer, "this copy is the local player (run-time state)");
}

const std::vector<net::SyncVarInfo>& NetworkBehaviour::syncVars() const {
    // A static empty list, so that the returned reference stays valid. A behaviour without synced
    // variables is skipped by both writeState() and applyState().
    static const std::vector<net::SyncVarInfo> none;
    return none;
}

NetworkIdentity* NetworkBehaviour::identity() const { return gameObject().getComponent<NetworkIdentity>(); }
// 0 stands for "no network identity", and invokeCommand() refuses to send for such an object.
std::uint32_t NetworkBehaviour::netId() const {
    auto* id = identity();
    return id ? id->netId : 0;
}
bool NetworkBehaviour::isServer() const {
    auto* s = sessionOf(*this);
    return s && s->isServer();
}
bool NetworkBehaviour::isClient() const {
    auto* s = sessionOf(*this);
    return s && s->isClient();
}
bool NetworkBehaviour::isLocalPlayer() const {
    auto* id = identity();
    return id && id->isLocalPlayer;
}
// Without an identity the answer is -1, which equals no remote connection number, since those
// start at 1; the ownership check for incoming commands therefore fails for such an object.
int NetworkBehaviour::connectionToClient() const {
    auto* id = identity();
    return id ? id->ownerConnection : -1;
}

// Checks only that this side acts as a client. Whether the call runs here or travels to the host
// is decided in invokeCommand().
void NetworkBehaviour::command(std::string_view method, std::vector<Value> args) {
    NetworkSession* s = sessionOf(*this);
    if (!s || !s->isClient()) {
        Log::error("Command function " + std::string(method) + " called on server.");
        return;
    }
    s->invokeCommand(*this, method, args);
}

// The counterpart of command() for the host: remote clients and the host's own client both run the
// method, through invokeRpc().
void NetworkBehaviour::rpc(std::string_view method, std::vector<Value> args) {
    NetworkSession* s = sessionOf(*this);
    if (!s || !s->isServer()) {
        Log::error("RPC Function " + std::string(method) + " called on client.");
        return;
    }
    s->invokeRpc(*this, method, args);
}

void NetworkBehaviour::targetRpc(int connection, std::string_view method, std::vector<Value> args) {
    NetworkSession* s = sessionOf(*this);
    if (!s || !s->isServer()) {
        Log::error("TargetRPC Function " + std::string(method) + " called on client.");
        return;
    }
    // The link to the host is no client, so it can't be the target of a targeted call.
    if (connection == kConnectionToServer) {
        Log::error("TargetRPC Function " + std::string(method) + " called on connection to server");
        return;
    }
    s->invokeTargetRpc(*this, connection, method, args);
}

// ----------------------------------------------------------------------------------- session

struct NetworkSession::Peer {
    // Owned by the ENet host, not by this struct; it must not be used after enet_host_destroy().
    ENetPeer* peer = nullptr;
    // Set by the Ready message. Until then the peer gets no spawns, state or remote calls sent
    // through sendToReady().
    bool ready = false;
    // Bad messages so far. It is not reset by good ones, so the limit in refuse() counts over the
    // whole connection.
    int refused = 0;
};

// The ENet side of a session. A host pointer that is not null means a socket is open; `server` and
// `peers` point into that host and have to be dropped along with it.
struct NetworkSession::Impl {
    ENetHost* host = nullptr;
    ENetPeer* server = nullptr;         // client mode: the link to the host
    std::map<int, Peer> peers;           // host mode: remote connections by number
};

NetworkSession::NetworkSession(Engine& engine) : System(engine), impl_(std::make_unique<Impl>()) {}

// A shorter way out than stop(): the peers get an immediate goodbye without any wait for queued
// data, and neither callbacks nor the engine's objects are touched.
NetworkSession::~NetworkSession() {
    if (impl_->host) {
        for (auto& [n, p] : impl_->peers) enet_peer_disconnect_now(p.peer, 0);
        if (impl_->server) enet_peer_disconnect_now(impl_->server, 0);
        enet_host_destroy(impl_->host);
    }
}

namespace {
// Two views of the same remote calls: by identifier for incoming messages, by name for outgoing
// ones. std::less<> lets a string_view be looked up without building a string.
struct ClassTables {
    std::map<std::uint32_t, NetworkSession::MessageEntry> byId;
    std::map<std::string, std::uint32_t, std::less<>> idByName;
};
// Builds the tables for a class the first time one of its components is seen and keeps them by
// type. References handed out stay valid as more classes are added, because an unordered_map does
// not move its elements when it grows.
const ClassTables& tablesOf(const Component& c) {
    static std::unordered_map<std::type_index, ClassTables> tables;
    const ComponentInfo* info = c.info();
    // Components without class information share one entry under the type of void, whose tables
    // stay empty.
    std::type_index key = info ? info->type : std::type_index(typeid(void));
    auto it = tables.find(key);
    if (it != tables.end()) return it->second;
    ClassTables t;
    if (info)
        for (const MethodInfo* m : info->allMethods()) {
            std::string kind = kindPrefixOf(m->name);
            if (kind.empty()) continue;
            // The identifier comes from the component's own class name, the kind and the method
            // name, and inherited methods are included under that class. Both ends must agree on
            // all three, so renaming a class or a method changes what goes over the wire.
            const std::uint32_t id = net::messageId(info->name, kind, m->name);
            t.byId[id] = NetworkSession::MessageEntry{m, kind};
            t.idByName[m->name] = id;
        }
    return tables.emplace(key, std::move(t)).first->second;
}
} // namespace

const std::map<std::uint32_t, NetworkSession::MessageEntry>& NetworkSession::messageTable(const Component& c) {
    return tablesOf(c).byId;
}

// Returns 0 for a name that is no remote call of the class; findMethod() below relies on that.
std::uint32_t NetworkSession::messageIdOf(const Component& c, std::string_view method) {
    const auto& names = tablesOf(c).idByName;
    auto it = names.find(method);
    return it == names.end() ? 0 : it->second;
}

namespace {
/// The address a session starts on, or nothing (logged) when ENet cannot start or `address` is no IP
/// address; `what` says what was tried ("host on", "join").
std::optional<ENetAddress> startAddress(const std::string& address, std::uint16_t port, const char* what) {
    if (!enetReady()) {
        Log::error("The network could not start (ENet)");
        return std::nullopt;
    }
    ENetAddress addr;
    if (enet_address_set_host_ip(&addr, address.c_str()) != 0) {
        Log::error(std::string("Can't ") + what + " '" + address + "': not an IP address");
        return std::nullopt;
    }
    addr.port = port;
    return addr;
}
} // namespace

// Ends a running session first, then opens the socket. Nothing of the new session's state is set
// until the socket exists, so a failure returns with the session off.
bool NetworkSession::startHost(const std::string& address, std::uint16_t port, SessionConfig config) {
    if (active()) stop();
    std::optional<ENetAddress> addr = startAddress(address, port, "host on");
    if (!addr) return false;
    // One slot for each remote connection, one channel, and no bandwidth limits (the two zeros).
    // The host's own client takes no slot.
    impl_->host = enet_host_create(&*addr, config.maxConnections, 1, 0, 0);
    if (!impl_->host) {
        Log::error("Can't host on " + address + ":" + std::to_string(port) + ": the port is taken or not allowed");
        return false;
    }
    // Read back from the socket, not copied from the argument: when port 0 is asked for, the
    // system picks a free one and this is its number.
    port_ = impl_->host->address.port;
    config_ = std::move(config);
    mode_ = Mode::Host;
    localConnection_ = 0;
    // 0 belongs to the host's own client, so remote connections are numbered from 1. Numbers are
    // not reused within a session.
    nextConnection_ = 1;
    clientConnected_ = true;
    localConnectPending_ = true;  // the host's own client connects in the first frame
    Log::info("SERVER >> hosting on " + address + ":" + std::to_string(port_));
    return true;
}

// Returning true means only that the attempt has begun. The connect event, and after it the host's
// Welcome, arrive in later calls of poll(), and clientConnected_ stays false until the Welcome.
bool NetworkSession::startClient(const std::string& address, std::uint16_t port, SessionConfig config) {
    if (active()) stop();
    std::optional<ENetAddress> target = startAddress(address, port, "join");
    if (!target) return false;
    ENetAddress addr = *target;
    // No address, so the system picks the local port; one slot is enough, for the link to the
    // host.
    impl_->host = enet_host_create(nullptr, 1, 1, 0, 0);
    if (!impl_->host) {
        Log::error("The network client could not start");
        return false;
    }
    impl_->server = enet_host_connect(impl_->host, &addr, 1, 0);
    if (!impl_->server) {
        Log::error("Can't connect to " + address + ":" + std::to_string(port));
        // The session is still off here, so stop() would return at once; the host has to be
        // released by hand.
        enet_host_destroy(impl_->host);
        impl_->host = nullptr;
        return false;
    }
    // the handshake has a deadline of its own; once connected, the host is judged like any peer
    enet_peer_timeout(impl_->server, 0, config.connectTimeoutMs, config.connectTimeoutMs);
    config_ = std::move(config);
    mode_ = Mode::Client;
    clientConnected_ = false;
    // The real number is not known yet; it comes with the Welcome message.
    localConnection_ = -1;
    port_ = port;
    Log::info("CLIENT >> connecting to " + address + ":" + std::to_string(port));
    return true;
}

// Says goodbye to the peers, then removes every networked object and resets the session. Calling
// it while off does nothing. The connect and disconnect callbacks are not run from here.
void NetworkSession::stop() {
    if (!active()) return;
    if (impl_->host) {
        // What is queued must arrive before the goodbye (a receiver drops what it has not yet
        // handed on when the disconnect comes): disconnect once the queues are empty, and wait a
        // moment (at most 250 ms) for the peers to confirm.
        int open = 0;
        // `open` counts the goodbyes still unconfirmed: with two peers it starts at 2, and the
        // wait ends early once two disconnect events have come.
        for (auto& [n, p] : impl_->peers) enet_peer_disconnect_later(p.peer, 0), ++open;
        if (impl_->server) enet_peer_disconnect_later(impl_->server, 0), ++open;
        const enet_uint32 until = enet_time_get() + 250;
        ENetEvent event;
        while (open > 0 && enet_time_get() < until)
            if (enet_host_service(impl_->host, &event, 10) > 0) {
                if (event.type == ENET_EVENT_TYPE_DISCONNECT) --open;
                // A received packet belongs to the caller, so it must be freed even though its
                // content no longer matters.
                if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
            }
        enet_host_destroy(impl_->host);
    }
    // Both pointers refer to memory that was just released. poll() and flush() test the host
    // pointer, so a stop() called inside a handler ends their work cleanly.
    impl_->host = nullptr;
    impl_->server = nullptr;
    impl_->peers.clear();
    for (auto& [netId, oid] : objects_)
        if (GameObject* o = engine().findObject(oid)) engine().destroy(o);
    objects_.clear();
    mode_ = Mode::Off;
    clientConnected_ = false;
    localConnectPending_ = false;
    localConnection_ = -1;
}

// Shuts ENet down and starts it again, which raises the generation. It does not look at the
// session, so the caller has to stop() first: an open host would lose the library beneath it.
void NetworkSession::restartTransport() {
    if (enetUp) {
        enet_deinitialize();
        enetUp = false;
    }
    if (!enetReady()) Log::error("The network could not start again (ENet)");
}

// Comparing a remembered value with this one shows whether ENet has been restarted in between.
int NetworkSession::transportGeneration() { return enetGeneration; }

// Host only; an unknown number is ignored. The peer's entry and objects stay until the disconnect
// event reaches poll(), which does the clearing up.
void NetworkSession::disconnect(int connection) {
    auto it = impl_->peers.find(connection);
    if (!isServer() || it == impl_->peers.end()) return;
    enet_peer_disconnect_later(it->second.peer, 0);
}

// In ascending order, as the map keeps them. The host's own client, 0, is not in the list.
std::vector<int> NetworkSession::remoteConnections() const {
    std::vector<int> out;
    for (auto& [n, p] : impl_->peers) out.push_back(n);
    return out;
}

// Goes from network id to engine id to object, so no pointer is kept that could outlive its
// object. An unknown id gives null.
GameObject* NetworkSession::findObject(std::uint32_t netId) const {
    auto it = objects_.find(netId);
    return it == objects_.end() ? nullptr : engine().findObject(it->second);
}

// Leaves out objects already marked for destruction, so a client that becomes ready now is not
// sent something about to vanish.
std::vector<NetworkIdentity*> NetworkSession::objects() const {
    std::vector<NetworkIdentity*> out;
    for (auto& [netId, oid] : objects_)
        if (GameObject* o = engine().findObject(oid))
            if (!o->destroyRequested())
                if (auto* id = o->getComponent<NetworkIdentity>()) out.push_back(id);
    return out;
}

// ----------------------------------------------------------------------------------- sending

void NetworkSession::sendTo(int connection, const net::Writer& w) {
    ENetPeer* peer = nullptr;
    if (mode_ == Mode::Client) {
        peer = impl_->server;
    } else {
        auto it = impl_->peers.find(connection);
        if (it != impl_->peers.end()) peer = it->second.peer;
    }
    if (!peer) return;
    // ENet copies the bytes, so the writer may go away after this call. The reliable flag and the
    // single channel keep messages in order, which the handlers need: a Spawn must come before
    // State for the same object.
    ENetPacket* packet = enet_packet_create(w.bytes().data(), w.bytes().size(), ENET_PACKET_FLAG_RELIABLE);
    // On success ENet owns the packet; only when the send fails is it still ours to free.
    if (enet_peer_send(peer, 0, packet) != 0) enet_packet_destroy(packet);
}

void NetworkSession::sendToReady(const net::Writer& w) {
    for (auto& [n, p] : impl_->peers)
        if (p.ready) sendTo(n, w);
}

void NetworkSession::runCall(NetworkBehaviour& b, const MethodInfo& m, std::vector<Value>& args) {
    // Set before the call, because the method may change synced variables; otherwise a second
    // flush in the same frame would skip them.
    stateMayHaveChanged_ = true;
    std::string error = m.call(b, args, sceneFieldContext(), nullptr);
    if (!error.empty()) Log::error(b.className() + "." + m.name + ": " + error);
}

namespace {
// Looks among the remote calls first and falls back to any described method of that name, so a
// missing prefix does not by itself make the lookup fail.
const MethodInfo* findMethod(const Component& c, std::string_view name) {
    const std::uint32_t id = NetworkSession::messageIdOf(c, name);
    const auto& table = NetworkSession::messageTable(c);
    auto it = table.find(id);
    if (id && it != table.end()) return it->second.method;
    return c.info() ? c.info()->findMethod(name) : nullptr;
}
} // namespace

void NetworkSession::invokeCommand(NetworkBehaviour& b, std::string_view method, std::vector<Value>& args) {
    const MethodInfo* m = findMethod(b, method);
    if (!m) {
        Log::error(b.className() + " has no command " + std::string(method));
        return;
    }
    if (isServer()) {  // an object the host holds: the command runs at once
        runCall(b, *m, args);
        return;
    }
    if (!b.identity() || b.netId() == 0) {
        Log::error("Command " + std::string(method) + " on an object without a network identity");
        return;
    }
    // Only a client gets this far. The arguments are encoded by the method's declared types, the
    // same list the host decodes them with.
    net::Writer w = net::beginCall(net::MessageType::Command, b.netId(), messageIdOf(b, method));
    if (std::string e = net::encodeArguments(w, m->argTypes, args); !e.empty()) {
        Log::error("Command " + std::string(method) + " not sent: " + e);
        return;
    }
    sendTo(kConnectionToServer, w);
}

void NetworkSession::invokeRpc(NetworkBehaviour& b, std::string_view method, std::vector<Value>& args) {
    const MethodInfo* m = findMethod(b, method);
    if (!m) {
        Log::error(b.className() + " has no remote call " + std::string(method));
        return;
    }
    net::Writer w = net::beginCall(net::MessageType::Rpc, b.netId(), messageIdOf(b, method));
    // Encoding comes before any run, so arguments that can't be sent stop the call everywhere and
    // the host does not run it alone.
    if (std::string e = net::encodeArguments(w, m->argTypes, args); !e.empty()) {
        Log::error("RPC " + std::string(method) + " not sent: " + e);
        return;
    }
    // Queued before the local run, so anything the method itself sends comes after this call at
    // the remote clients.
    sendToReady(w);
    runCall(b, *m, args);  // the host's own client
}

void NetworkSession::invokeTargetRpc(NetworkBehaviour& b, int connection, std::string_view method, std::vector<Value>& args) {
    const MethodInfo* m = findMethod(b, method);
    if (!m) {
        Log::error(b.className() + " has no targeted remote call " + std::string(method));
        return;
    }
    net::Writer w = net::beginCall(net::MessageType::TargetRpc, b.netId(), messageIdOf(b, method));
    if (std::string e = net::encodeArguments(w, m->argTypes, args); !e.empty()) {
        Log::error("TargetRPC " + std::string(method) + " not sent: " + e);
        return;
    }
    // 0 is the host's own client, which has no link to send over.
    if (connection == 0) runCall(b, *m, args);
    else sendTo(connection, w);
}

// ----------------------------------------------------------------------------------- state

bool NetworkSession::writeState(NetworkIdentity& id, net::Writer& w, bool initial, bool markClean) {
    bool changed = false;
    for (NetworkBehaviour* b : id.gameObject().getComponents<NetworkBehaviour>()) {
        const auto& vars = b->syncVars();
        if (vars.empty()) continue;
        std::vector<Value> values;
        values.reserve(vars.size());
        for (auto& s : vars) values.push_back(getField(*b, s.field));
        // The dirty mask: a variable whose value differs from what was last sent.
        auto& last = b->syncSent_;
        // With three variables whose flags are 1, 2 and 4, a change in the last two gives mask 6.
        std::uint32_t mask = 0;
        // A list of another size means nothing has been recorded yet, and then every variable
        // counts as changed.
        for (std::size_t i = 0; i < vars.size(); ++i)
            if (last.size() != vars.size() || !(last[i] == values[i])) mask |= vars[i].flag;
        // `|=` always evaluates its right side; `||` would skip the blocks after the first change
        // and leave the reader out of step.
        changed |= net::writeSyncState(w, vars, values, initial, mask);
        if (markClean) last = values;
    }
    return changed;
}

// Reads the blocks that writeState() wrote and sets the fields. What was set before a failure
// stays set.
void NetworkSession::applyState(NetworkIdentity& id, net::Reader& r, bool initial) {
    for (NetworkBehaviour* b : id.gameObject().getComponents<NetworkBehaviour>()) {
        const auto& vars = b->syncVars();
        if (vars.empty()) continue;
        net::SyncUpdate update;
        if (std::string e = net::readSyncState(r, vars, initial, update); !e.empty()) {
            refuse(kConnectionToServer, "state of object " + std::to_string(id.netId) + ": " + e);
            // A block that can't be read hides where the next one begins, so the rest of the
            // message is given up.
            return;
        }
        for (auto& [i, v] : update.values) {
            std::string err;
            // One field that can't be set does not upset the reading, so the others are still
            // applied.
            if (!setField(*b, vars[i].field, v, &err)) Log::error("CLIENT >> state " + vars[i].field + ": " + err);
        }
    }
    if (!r.atEnd()) refuse(kConnectionToServer, "state of object " + std::to_string(id.netId) + " has bytes left over");
}

// On a host, sends changed state to the ready clients; on either side, pushes out everything
// queued since the last flush.
void NetworkSession::flush() {
    if (!impl_->host) return;
    // Variables change in frames and in message handlers: a flush with neither since the last
    // one (a tight service loop) has nothing new to compare.
    const bool scan = stateMayHaveChanged_ || engine().frameCount() != lastScanFrame_;
    if (mode_ == Mode::Host && scan) {
        stateMayHaveChanged_ = false;
        lastScanFrame_ = engine().frameCount();
        for (auto& [netId, oid] : objects_) {
            GameObject* o = engine().findObject(oid);
            auto* id = o && !o->destroyRequested() ? o->getComponent<NetworkIdentity>() : nullptr;
            if (!id) continue;
            net::Writer w = net::beginMessage(net::MessageType::State);
            w.packedUInt(netId);
            // Values count as sent even for clients that are not ready. They miss nothing, because
            // their Ready brings a Spawn with the full state.
            if (writeState(*id, w, false, true)) sendToReady(w);
        }
    }
    enet_host_flush(impl_->host);
}

// ----------------------------------------------------------------------------------- objects

void NetworkSession::sendSpawn(int connection, NetworkIdentity& id) {
    net::Writer w = net::beginMessage(net::MessageType::Spawn);
    w.packedUInt(id.netId);
    w.packedUInt(static_cast<std::uint32_t>(id.ownerConnection));
    // Worked out for each receiver: the player of connection 2 is marked local when sent to 2 and
    // not local when sent to 3.
    w.byte(id.ownerConnection == connection ? 1 : 0);
    // Not marked clean, since this goes to one client only. A change not yet flushed must still
    // reach the others.
    writeState(id, w, true, false);
    sendTo(connection, w);
}

// Creates the player object of one connection, at most one for each, and spawns it at all ready
// clients, the owner included. Connection 0 is the host's own player.
void NetworkSession::spawnPlayer(int owner) {
    for (NetworkIdentity* id : objects())
        if (id->ownerConnection == owner) {
            refuse(owner, "a second player object asked for");
            return;
        }
    GameObject* go = engine().instantiateTemplate(config_.playerTemplate, nullptr);
    if (!go) return;
    auto* id = go->getComponent<NetworkIdentity>();
    if (!id) {
        Log::error("The player template '" + config_.playerTemplate + "' has no NetworkIdentity");
        engine().destroy(go);
        return;
    }
    // The identity is complete and registered before any Spawn goes out, because sendSpawn() reads
    // these fields.
    id->netId = nextNetId_++;
    id->ownerConnection = owner;
    id->isLocalPlayer = owner == 0;
    dontDestroyOnLoad(go);
    objects_[id->netId] = go->id();
    // The writer is thrown away; the call is made only to record the current values, so the next
    // flush() does not repeat them.
    writeState(*id, *std::make_unique<net::Writer>(), false, true);  // what the spawn carries counts as sent
    for (auto& [n, p] : impl_->peers)
        if (p.ready) sendSpawn(n, *id);
}

// Removes a lost connection's objects and tells the remaining clients. Entries whose object no
// longer exists in the engine are dropped as well, whoever owned them, and no Despawn is sent for
// those.
void NetworkSession::destroyObjectsOf(int connection) {
    for (auto it = objects_.begin(); it != objects_.end();) {
        GameObject* o = engine().findObject(it->second);
        auto* id = o ? o->getComponent<NetworkIdentity>() : nullptr;
        if (!o || (id && id->ownerConnection == connection)) {
            if (o) {
                net::Writer w = net::beginMessage(net::MessageType::Despawn);
                w.packedUInt(it->first);
                sendToReady(w);
                engine().destroy(o);
            }
            it = objects_.erase(it);
        } else {
            ++it;
        }
    }
}

void NetworkSession::runLocalConnect() {
    // Cleared first, so a poll() from inside the callback does not connect a second time.
    localConnectPending_ = false;
    // The host's own client: connected, ready and given its player at once, without a socket.
    if (onClientConnect) onClientConnect();
    // The callback may have stopped the session, hence the look at the mode.
    if (mode_ == Mode::Host) spawnPlayer(0);
}

void NetworkSession::clientLost() {
    bool wasActive = active();
    // Runs while the session is still set up, so the callback can still look at the networked
    // objects; stop() then removes them.
    if (onClientDisconnect) onClientDisconnect();
    if (wasActive) stop();
}

// ----------------------------------------------------------------------------------- receiving

void NetworkSession::refuse(int connection, const std::string& why) {
    ++refused_;
    const bool host = mode_ == Mode::Host;
    Log::warning(std::string(host ? "SERVER >> " : "CLIENT >> ") + "refused a message" +
                 (host ? " from connection " + std::to_string(connection) : std::string()) + ": " + why);
    if (!host) return;
    auto it = impl_->peers.find(connection);
    if (it == impl_->peers.end()) return;
    // With a limit of 3, two bad messages are only logged and the third brings the disconnect. The
    // entry stays until ENet reports the disconnect in poll().
    if (++it->second.refused >= config_.malformedLimit) {
        Log::warning("SERVER >> connection " + std::to_string(connection) + " keeps sending bad messages: disconnected");
        enet_peer_disconnect(it->second.peer, 0);
    }
}

// Takes the first behaviour on the object whose class knows the identifier. The kind is not
// checked here, so both callers compare it afterwards.
std::pair<NetworkBehaviour*, const NetworkSession::MessageEntry*> NetworkSession::findHandler(GameObject& object,
                                                                                             std::uint32_t messageId) const {
    for (NetworkBehaviour* b : object.getComponents<NetworkBehaviour>()) {
        const auto& table = messageTable(*b);
        auto it = table.find(messageId);
        if (it != table.end()) return {b, &it->second};
    }
    return {nullptr, nullptr};
}

namespace {
/// The name of a message identifier in any networked class on the object, for the guard lines.
std::string nameOf(GameObject* object, std::uint32_t messageId) {
    if (object)
        for (NetworkBehaviour* b : object->getComponents<NetworkBehaviour>()) {
            const auto& t = NetworkSession::messageTable(*b);
            if (auto it = t.find(messageId); it != t.end()) return it->second.method->name;
        }
    char buf[16];
    // An unknown identifier is shown in hexadecimal, 42 as 0x0000002A; that is ten characters and
    // the end mark, so 16 bytes suffice.
    std::snprintf(buf, sizeof buf, "0x%08X", messageId);
    return buf;
}
} // namespace

// Handles one message from a remote client. Ready and AddPlayer are dealt with inside the switch,
// a Command goes on to the checks below it, and everything else is refused. poll() has already
// made sure that the connection has an entry.
void NetworkSession::handleHostMessage(int connection, std::span<const std::uint8_t> bytes) {
    std::string error;
    auto msg = net::decodeMessage(bytes, error);
    if (!msg) return refuse(connection, error);
    Peer& peer = impl_->peers[connection];
    switch (msg->type) {
    case net::MessageType::Ready:
        if (peer.ready) return refuse(connection, "ready twice");
        peer.ready = true;
        // The newcomer learns of all existing objects here; those created later reach it through
        // spawnPlayer(), now that it counts as ready.
        for (NetworkIdentity* id : objects()) sendSpawn(connection, *id);
        return;
    case net::MessageType::AddPlayer:
        if (!peer.ready) return refuse(connection, "asked for a player before it was ready");
        spawnPlayer(connection);
        return;
    case net::MessageType::Command: break;
    case net::MessageType::Rpc:
        Log::error("RPC " + nameOf(findObject(msg->netId), msg->messageId) + " called on server.");
        return refuse(connection, "a remote call sent to the host");
    case net::MessageType::TargetRpc:
        Log::error("TargetRPC " + nameOf(findObject(msg->netId), msg->messageId) + " called on server.");
        return refuse(connection, "a targeted remote call sent to the host");
    default: return refuse(connection, std::string("a ") + net::messageTypeName(msg->type) + " message sent to the host");
    }
    GameObject* object = findObject(msg->netId);
    if (!object) return refuse(connection, "command for unknown object " + std::to_string(msg->netId));
    auto [b, entry] = findHandler(*object, msg->messageId);
    if (!b) return refuse(connection, "unknown message identifier " + nameOf(nullptr, msg->messageId));
    if (entry->kind != "Cmd") return refuse(connection, entry->method->name + " is not a command");
    // A client may command only objects it owns: connection 2 calling a command on the object of
    // connection 3 is refused.
    if (b->connectionToClient() != connection)
        return refuse(connection, "command " + entry->method->name + " addressed to object " + std::to_string(msg->netId) +
                                      " of connection " + std::to_string(b->connectionToClient()));
    std::vector<Value> args;
    // All arguments are decoded before the method runs, so a malformed message has no partial
    // effect.
    if (std::string e = net::decodeArguments(msg->payload, entry->method->argTypes, args); !e.empty())
        return refuse(connection, entry->method->name + ": " + e);
    runCall(*b, *entry->method, args);
}

// Handles one message from the host: Welcome, Spawn, Despawn and State inside the switch, both
// kinds of remote call below it. A refusal is logged and counted, but the link stays up.
void NetworkSession::handleClientMessage(std::span<const std::uint8_t> bytes) {
    std::string error;
    auto msg = net::decodeMessage(bytes, error);
    if (!msg) return refuse(kConnectionToServer, error);
    switch (msg->type) {
    case net::MessageType::Welcome: {
        if (clientConnected_) return refuse(kConnectionToServer, "welcome twice");
        localConnection_ = static_cast<int>(msg->connection);
        clientConnected_ = true;
        if (onClientConnect) onClientConnect();
        // The default handling: declare this client ready and ask for its player object.
        if (mode_ == Mode::Client) {
            sendTo(kConnectionToServer, net::beginMessage(net::MessageType::Ready));
            sendTo(kConnectionToServer, net::beginMessage(net::MessageType::AddPlayer));
        }
        return;
    }
    case net::MessageType::Spawn: {
        // A second spawn under the same id would replace the map entry and leave the first object
        // without one.
        if (objects_.count(msg->netId)) return refuse(kConnectionToServer, "object " + std::to_string(msg->netId) + " exists");
        GameObject* go = engine().instantiateTemplate(config_.playerTemplate, nullptr);
        if (!go) return;
        auto* id = go->getComponent<NetworkIdentity>();
        if (!id) {
            engine().destroy(go);
            return refuse(kConnectionToServer, "the player template has no NetworkIdentity");
        }
        id->netId = msg->netId;
        id->ownerConnection = static_cast<int>(msg->connection);
        id->isLocalPlayer = msg->isLocalPlayer;
        dontDestroyOnLoad(go);
        // Registered under the host's id, so that later State, Despawn and remote calls find this
        // copy.
        objects_[id->netId] = go->id();
        net::Reader r(msg->payload);
        applyState(*id, r, true);
        return;
    }
    case net::MessageType::Despawn: {
        GameObject* o = findObject(msg->netId);
        if (!o) return refuse(kConnectionToServer, "despawn of unknown object " + std::to_string(msg->netId));
        // The entry goes first, so later messages for this id are refused as unknown.
        objects_.erase(msg->netId);
        engine().destroy(o);
        return;
    }
    case net::MessageType::State: {
        GameObject* o = findObject(msg->netId);
        auto* id = o ? o->getComponent<NetworkIdentity>() : nullptr;
        if (!id) return refuse(kConnectionToServer, "state of unknown object " + std::to_string(msg->netId));
        net::Reader r(msg->payload);
        applyState(*id, r, false);
        return;
    }
    case net::MessageType::Command:
        Log::error("Command " + nameOf(findObject(msg->netId), msg->messageId) + " called on client.");
        return refuse(kConnectionToServer, "a command sent to a client");
    case net::MessageType::Rpc:
    case net::MessageType::TargetRpc: break;
    default: return refuse(kConnectionToServer, std::string("a ") + net::messageTypeName(msg->type) + " message sent to a client");
    }
    GameObject* object = findObject(msg->netId);
    if (!object) return refuse(kConnectionToServer, "remote call for unknown object " + std::to_string(msg->netId));
    auto [b, entry] = findHandler(*object, msg->messageId);
    if (!b) return refuse(kConnectionToServer, "unknown message identifier " + nameOf(nullptr, msg->messageId));
    // The method's kind must match the message type, so a targeted method can't be reached through
    // a plain Rpc message, nor the other way round.
    const char* wanted = msg->type == net::MessageType::Rpc ? "Rpc" : "TargetRpc";
    if (entry->kind != wanted) return refuse(kConnectionToServer, entry->method->name + " is not a " + net::messageTypeName(msg->type));
    std::vector<Value> args;
    if (std::string e = net::decodeArguments(msg->payload, entry->method->argTypes, args); !e.empty())
        return refuse(kConnectionToServer, entry->method->name + ": " + e);
    runCall(*b, *entry->method, args);
}

// Takes in network events for up to timeoutMs when none are waiting. The host's own client is
// connected first, and since its callback may stop the session, the host pointer is tested only
// after that.
void NetworkSession::poll(std::uint32_t timeoutMs) {
    if (localConnectPending_) runLocalConnect();
    if (!impl_->host) return;
    // One pass over the socket, then the events already taken in: what the handlers send is
    // queued and leaves together with the frame's state updates at flush().
    capResendWaits(impl_->host, config_.maxResendMs);
    ENetEvent event;
    bool first = true;
    auto next = [&] {
        // Tested before each event, because a handler may have stopped the session and released
        // the host.
        if (!impl_->host) return false;
        int r = first ? enet_host_service(impl_->host, &event, timeoutMs) : enet_host_check_events(impl_->host, &event);
        first = false;
        // An ENet error is negative and ends the loop just as "no more events" does.
        return r > 0;
    };
    while (next()) {
        stateMayHaveChanged_ = true;
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            if (mode_ == Mode::Host) {
                int n = nextConnection_++;
                // The number itself is stored in the pointer field, with nothing allocated, so
                // later events of this peer can be traced to its entry.
                event.peer->data = reinterpret_cast<void*>(static_cast<std::intptr_t>(n));
                // Minimum and maximum are equal, so one deadline decides; the 0 keeps ENet's
                // default for the resend limit.
                enet_peer_timeout(event.peer, 0, config_.timeoutMs, config_.timeoutMs);
                // The entry must exist before the Welcome, since sendTo() looks the peer up by
                // number.
                impl_->peers[n] = Peer{event.peer};
                net::Writer w = net::beginMessage(net::MessageType::Welcome);
                w.packedUInt(static_cast<std::uint32_t>(n));
                sendTo(n, w);
                if (onServerConnect) onServerConnect(n);
            } else {
                // Replaces the handshake deadline set in startClient(). The client still counts as
                // unconnected until the Welcome arrives.
                enet_peer_timeout(event.peer, 0, config_.timeoutMs, config_.timeoutMs);
            }
            break;
        case ENET_EVENT_TYPE_RECEIVE: {
            std::span<const std::uint8_t> bytes(event.packet->data, event.packet->dataLength);
            if (mode_ == Mode::Host) {
                int n = static_cast<int>(reinterpret_cast<std::intptr_t>(event.peer->data));
                // Messages from a peer without an entry are dropped; the packet is still freed
                // below.
                if (impl_->peers.count(n)) handleHostMessage(n, bytes);
            } else {
                handleClientMessage(bytes);
            }
            // Freed only after the handler is done, because `bytes` points into the packet. The
            // packet is ours, so this also holds when the handler has stopped the session.
            if (event.packet) enet_packet_destroy(event.packet);
            break;
        }
        case ENET_EVENT_TYPE_DISCONNECT:
            if (mode_ == Mode::Host) {
                int n = static_cast<int>(reinterpret_cast<std::intptr_t>(event.peer->data));
                if (!impl_->peers.count(n)) break;
                // Removed first, so the Despawn messages below go only to those who remain. The
                // callback then runs before the objects go, and can still find them.
                impl_->peers.erase(n);
                Log::info("SERVER >> connection " + std::to_string(n) + " lost");
                if (onServerDisconnect) onServerDisconnect(n);
                destroyObjectsOf(n);
            } else {
                Log::info("CLIENT >> connection to the host lost");
                // The link is already gone: with this null, stop() has no goodbye to send and does
                // not wait.
                impl_->server = nullptr;
                clientLost();
                // The session has been stopped and its host released, so there are no more events
                // to read.
                return;
            }
            break;
        case ENET_EVENT_TYPE_NONE: break;
        }
    }
}

} // namespace tov
