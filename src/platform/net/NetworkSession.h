#pragma once
// The engine's networking layer: a host (with a client of its own in the same process) or a
// client connected to a host, over ENet on one reliable sequenced channel (0).
//
//   auto& net = engine.get<NetworkSession>();
//   net.startHost("127.0.0.1", 7777);            // connection 0 is this device's own client
//   net.startClient("127.0.0.1", 7777);          // or: join a host
//   net.onClientConnect = [] { ... };            // connection events for the game
//
// Each connection owns one player object, made from the player template on every device and
// addressed by its network identity (NetworkIdentity::netId). Networked components derive from
// NetworkBehaviour and list their messages in the component registry: operations named Cmd...
// (commands: a device to the host), Rpc... (remote calls: the host to every client) and
// Target... (targeted remote calls: the host to the object's owner). A message's identifier is
// the hash of "Class:Kind:Method" (net::messageId); its arguments are written and read by the
// operation's declared types, and a message that does not fit them is dropped.
//
// The host runs a command only when it comes from the connection that owns the addressed object.
// Every incoming message is decoded with bounds checks (platform/net/Wire.h); a message that is
// refused is logged and dropped, and a connection that keeps sending them is disconnected.
//
// Phases: frameStart() takes in what arrived (poll), frameEnd() sends the synchronised variables
// that changed during the frame and flushes.

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/System.h"
#include "platform/Value.h"
#include "platform/net/Wire.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tov {

struct MethodInfo;
class NetworkSession;

/// The connection number a client uses for its own link to the host (never a host's number).
inline constexpr int kConnectionToServer = -1;

/// Marks an object as networked: its identity and who owns it. Set by the session layer.
class NetworkIdentity : public Component {
public:
    std::uint32_t netId = 0;       // the same on every device; 0 until spawned
    int ownerConnection = -1;      // the owner's connection number on the host (0: the host's own client)
    bool isLocalPlayer = false;    // this copy belongs to this device's player

    static void describe(ComponentDescription<NetworkIdentity>& d);
};

/// Base of networked components (on an object with a NetworkIdentity).
class NetworkBehaviour : public Component {
public:
    NetworkIdentity* identity() const;
    std::uint32_t netId() const;
    /// This device runs the host.
    bool isServer() const;
    /// This device runs a client (the host always runs its own).
    bool isClient() const;
    bool isLocalPlayer() const;
    /// On the host: the owner's connection number (0 for the host's own player).
    int connectionToClient() const;

    /// The synchronised variables of this class: registered fields with their dirty flags.
    virtual const std::vector<net::SyncVarInfo>& syncVars() const;

protected:
    /// Invokes the command `method`: run at once on the host, else sent to the host.
    void command(std::string_view method, std::vector<Value> args = {});
    /// Makes the remote call `method` on every ready client, the host's own included.
    void rpc(std::string_view method, std::vector<Value> args = {});
    /// Makes the targeted remote call `method` on the client of `connection` only.
    void targetRpc(int connection, std::string_view method, std::vector<Value> args = {});

private:
    friend class NetworkSession;
    std::vector<Value> syncSent_;  // on the host: the variables' values as last sent
};

struct SessionConfig {
    std::string playerTemplate = "NetworkPlayer";  // assets/templates/<name>.json
    std::uint32_t timeoutMs = 3000;    // a peer that answers none of our sends this long is lost
    std::uint32_t maxResendMs = 500;   // unanswered packets go again at least this often
    std::uint32_t connectTimeoutMs = 5000;  // a client gives up connecting after this long
    int malformedLimit = 8;            // refused messages before the sender is disconnected
    std::size_t maxConnections = 16;
};

class NetworkSession : public System {
public:
    explicit NetworkSession(Engine& engine);
    ~NetworkSession() override;

    /// Hosts on `address`:`port` (port 0: any free port, see port()). False + error logged.
    bool startHost(const std::string& address, std::uint16_t port, SessionConfig config = {});
    /// Connects to a host. The connection is made in later frames (onClientConnect).
    bool startClient(const std::string& address, std::uint16_t port, SessionConfig config = {});
    /// Ends the session: the host with its client, or the client. Player objects are destroyed.
    void stop();

    /// On the host: ends one remote client's connection once what is queued for it has gone out;
    /// the disconnect event follows as for any lost connection.
    void disconnect(int connection);
    /// Shuts the transport down and starts it afresh (sessions must have been stopped).
    static void restartTransport();
    /// Counts the transport's starts: a restart gives a new number.
    static int transportGeneration();

    bool active() const { return mode_ != Mode::Off; }
    bool isServer() const { return mode_ == Mode::Host; }
    bool isClient() const { return mode_ != Mode::Off; }
    /// The local client has its connection (the host's own client always has).
    bool clientConnected() const { return clientConnected_; }
    /// This device's connection number (0 on the host; from the host's welcome on a client).
    int localConnection() const { return localConnection_; }
    std::uint16_t port() const { return port_; }
    /// On the host: connections of remote clients that are connected now.
    std::vector<int> remoteConnections() const;

    // Connection events for the game (the layer's own handling runs after them).
    std::function<void(int connection)> onServerConnect;
    std::function<void(int connection)> onServerDisconnect;
    std::function<void()> onClientConnect;
    std::function<void()> onClientDisconnect;

    /// The networked object with this identity on this device, or nullptr.
    GameObject* findObject(std::uint32_t netId) const;
    /// Every networked object on this device, in spawn order.
    std::vector<NetworkIdentity*> objects() const;

    /// Takes in what arrived (also the frameStart phase); waits up to `timeoutMs` for the first event.
    void poll(std::uint32_t timeoutMs = 0);
    /// Sends changed synchronised variables and flushes (also the frameEnd phase).
    void flush();

    void frameStart() override { poll(); }
    void frameEnd() override { flush(); }

    // Used by NetworkBehaviour.
    void invokeCommand(NetworkBehaviour& b, std::string_view method, std::vector<Value>& args);
    void invokeRpc(NetworkBehaviour& b, std::string_view method, std::vector<Value>& args);
    void invokeTargetRpc(NetworkBehaviour& b, int connection, std::string_view method, std::vector<Value>& args);

    /// Messages refused since the session started (for tests and the log).
    std::uint64_t refusedMessages() const { return refused_; }

    /// The message table of a networked class: identifier -> operation and kind.
    struct MessageEntry {
        const MethodInfo* method = nullptr;
        std::string kind;  // "Cmd", "Rpc", "TargetRpc"
    };
    static const std::map<std::uint32_t, MessageEntry>& messageTable(const Component& c);
    /// The identifier of `method` of the class of `c` (0 when it is no network message).
    static std::uint32_t messageIdOf(const Component& c, std::string_view method);

private:
    enum class Mode { Off, Host, Client };
    struct Peer;
    struct Impl;

    void handleHostMessage(int connection, std::span<const std::uint8_t> bytes);
    void handleClientMessage(std::span<const std::uint8_t> bytes);
    void refuse(int connection, const std::string& why);
    void sendTo(int connection, const net::Writer& w);
    void sendToReady(const net::Writer& w);
    void spawnPlayer(int owner);
    void sendSpawn(int connection, NetworkIdentity& id);
    void destroyObjectsOf(int connection);
    void clientLost();
    void runLocalConnect();
    void applyState(NetworkIdentity& id, net::Reader& r, bool initial);
    bool writeState(NetworkIdentity& id, net::Writer& w, bool initial, bool markClean);
    /// Finds the networked component of `object` that answers `messageId`.
    std::pair<NetworkBehaviour*, const MessageEntry*> findHandler(GameObject& object, std::uint32_t messageId) const;
    void runCall(NetworkBehaviour& b, const MethodInfo& m, std::vector<Value>& args);

    std::unique_ptr<Impl> impl_;
    Mode mode_ = Mode::Off;
    SessionConfig config_;
    bool clientConnected_ = false;
    bool localConnectPending_ = false;
    int localConnection_ = -1;
    std::uint16_t port_ = 0;
    std::uint32_t nextNetId_ = 1;
    int nextConnection_ = 1;
    std::map<std::uint32_t, ObjectId> objects_;  // netId -> object, spawn order by netId
    std::uint64_t refused_ = 0;
    bool stateMayHaveChanged_ = true;
    std::uint64_t lastScanFrame_ = ~std::uint64_t{0};
};

} // namespace tov
