#pragma once
// Sends a byte array of any size from the host to every client in fragments of at most 32000
// bytes, one fragment per frame, and puts it together again on each client (the world map, or
// the 5-byte ready marker).

#include "platform/Routine.h"
#include "platform/net/NetworkSession.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tov {

/// One transfer: bytes sent or received so far (where the next fragment goes) and the array.
struct TransmissionData {
    std::int32_t curDataIndex = 0;
    std::vector<std::uint8_t> data;
};

/// Subscribers called in order with (transmission id, bytes).
class TransmissionEvent {
public:
    using Handler = std::function<void(std::int32_t, const std::vector<std::uint8_t>&)>;
    /// Answers a token for remove().
    int add(Handler h);
    void remove(int token);
    void raise(std::int32_t id, const std::vector<std::uint8_t>& bytes) const;
    std::size_t size() const { return handlers_.size(); }

private:
    std::vector<std::pair<int, Handler>> handlers_;
    int next_ = 1;
};

/// The receiving side's bookkeeping, a pure function of the calls it gets (the fuzz harness
/// feeds it raw fragments). It never writes past an announced array: a fragment that would run
/// past the end ends that transfer.
class TransferReassembly {
public:
    /// The largest array a host may announce.
    static constexpr std::int64_t kMaxTransferBytes = 64 * 1024 * 1024;

    enum class Outcome { Ignored, Stored, Complete, Refused };
    /// An announcement: a new zero-filled entry, unless the id is in progress (then ignored).
    /// Refused for a negative size or one beyond kMaxTransferBytes.
    Outcome prepare(std::int32_t transmissionId, std::int32_t expectedSize, std::string* why = nullptr);
    /// A fragment: ignored without an entry; appended; Complete (with `completed` filled and the
    /// entry removed) when the array is full; Refused (entry removed) when it would overrun.
    Outcome receive(std::int32_t transmissionId, const std::vector<std::uint8_t>& fragment,
                    std::vector<std::uint8_t>* completed = nullptr, std::string* why = nullptr);
    const std::map<std::int32_t, TransmissionData>& entries() const { return clientTransmissionData; }
    std::map<std::int32_t, TransmissionData> clientTransmissionData;
};

class NetworkTransmitter : public NetworkBehaviour {
public:
    static const std::string& LOG_PREFIX();
    static constexpr std::int32_t RELIABLE_SEQUENCED_CHANNEL = 0;
    static inline std::int32_t defaultBufferSize = 32000;
    std::vector<std::int32_t> serverTransmissionIds;
    TransferReassembly reassembly;  // clientTransmissionData lives here
    TransmissionEvent OnDataComepletelySent;
    TransmissionEvent OnDataFragmentSent;
    TransmissionEvent OnDataFragmentReceived;
    TransmissionEvent OnDataCompletelyReceived;

    /// Host only: starts the sending routine on this transmitter.
    void SendBytesToClients(std::int32_t transmissionId, const ByteArray& data);
    /// Host only: the sending routine, to be started by the caller (an empty routine elsewhere).
    Routine SendBytesToClientsRoutine(std::int32_t transmissionId, std::vector<std::uint8_t> data);

    // remote calls
    void RpcPrepareToReceiveBytes(int transmissionId, int expectedSize);
    void RpcReceiveBytes(int transmissionId, const ByteArray& recBuffer);

    static void describe(ComponentDescription<NetworkTransmitter>& d);

private:
    Routine sendingRoutine(std::int32_t transmissionId, std::vector<std::uint8_t> data);
};

} // namespace tov
