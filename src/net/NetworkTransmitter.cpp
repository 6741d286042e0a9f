/*
 * Moves a byte array from host to clients as an announcement followed by fragments, one per frame,
 * and rebuilds it on the receiving side. The sending routine first calls RpcPrepareToReceiveBytes,
 * which creates an entry of the announced size, and then RpcReceiveBytes for each slice, which
 * appends at the entry's write position. Fragments carry only the transmission id and no offset,
 * so they must arrive in sending order and after the announcement. Both sides report progress and
 * completion through TransmissionEvent subscribers.
 */
#include "net/NetworkTransmitter.h"

#include "platform/Log.h"
#include "platform/Registry.h"

#include <algorithm>
#include <cstring>

namespace tov {

// Tokens count up from 1 and are not reused after remove(), so a stale token matches nothing and 0
// can stand for no subscription.
int TransmissionEvent::add(Handler h) {
    handlers_.emplace_back(next_, std::move(h));
    return next_++;
}

void TransmissionEvent::remove(int token) {
    std::erase_if(handlers_, [token](const auto& p) { return p.first == token; });
}

void TransmissionEvent::raise(std::int32_t id, const std::vector<std::uint8_t>& bytes) const {
    // Because the loop runs over the copy, a handler removed during this call is still called in
    // this round, and one added is first called at the next raise.
    auto copy = handlers_;  // a handler may unsubscribe
    for (auto& [token, h] : copy) h(id, bytes);
}

// ----------------------------------------------------------------------------------- receiving

TransferReassembly::Outcome TransferReassembly::prepare(std::int32_t id, std::int32_t expectedSize, std::string* why) {
    // A repeated announcement must not reset the entry, or the bytes already received would be
    // lost.
    if (clientTransmissionData.count(id)) return Outcome::Ignored;
    if (expectedSize < 0 || expectedSize > kMaxTransferBytes) {
        if (why) *why = "announced size " + std::to_string(expectedSize) + " is outside 0.." + std::to_string(kMaxTransferBytes);
        return Outcome::Refused;
    }
    TransmissionData entry;
    entry.data.assign(static_cast<std::size_t>(expectedSize), 0);
    clientTransmissionData.emplace(id, std::move(entry));
    return Outcome::Stored;
}

TransferReassembly::Outcome TransferReassembly::receive(std::int32_t id, const std::vector<std::uint8_t>& fragment,
                                                        std::vector<std::uint8_t>* completed, std::string* why) {
    auto it = clientTransmissionData.find(id);
    if (it == clientTransmissionData.end()) return Outcome::Ignored;
    TransmissionData& entry = it->second;
    const std::size_t at = static_cast<std::size_t>(entry.curDataIndex);
    // curDataIndex never exceeds the array size, so the subtraction cannot wrap, while adding the
    // fragment size to the position could. With 70000 bytes announced and 64000 received, 6000
    // more fit and 6001 are refused.
    if (fragment.size() > entry.data.size() - at) {
        if (why)
            *why = "fragment of " + std::to_string(fragment.size()) + " bytes at " + std::to_string(at) +
                   " runs past the announced " + std::to_string(entry.data.size()) + " bytes";
        clientTransmissionData.erase(it);
        return Outcome::Refused;
    }
    // An empty vector may hand out a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (!fragment.empty()) std::memcpy(entry.data.data() + at, fragment.data(), fragment.size());
    entry.curDataIndex += static_cast<std::int32_t>(fragment.size());
    if (static_cast<std::size_t>(entry.curDataIndex) < entry.data.size()) return Outcome::Stored;
    // The bytes are moved out before the erase destroys the entry; without a `completed` target
    // they are dropped with it.
    if (completed) *completed = std::move(entry.data);
    clientTransmissionData.erase(it);
    return Outcome::Complete;
}

// ----------------------------------------------------------------------------------- transmitter

const std::string& NetworkTransmitter::LOG_PREFIX() {
    static const std::string prefix = "[" + std::string("NetworkTransmitter") + "]: ";
    return prefix;
}

void NetworkTransmitter::SendBytesToClients(std::int32_t transmissionId, const ByteArray& data) {
    if (!isServer()) {
        Log::warning("[Server] function 'System.Void NetworkTransmitter::SendBytesToClients(System.Int32,System.Byte[])' called on client");
        return;
    }
    startRoutine(sendingRoutine(transmissionId, data.data));
}

// This is a plain function, not a coroutine, so the host check runs at the call itself and not
// when the caller starts the returned routine.
Routine NetworkTransmitter::SendBytesToClientsRoutine(std::int32_t transmissionId, std::vector<std::uint8_t> data) {
    if (!isServer()) {
        Log::warning(
            "[Server] function 'System.Collections.IEnumerator NetworkTransmitter::SendBytesToClientsRoutine(System.Int32,System.Byte[])' called on client");
        return Routine{};
    }
    return sendingRoutine(transmissionId, std::move(data));
}

// The array is taken by value because the coroutine lives on across frames, when the caller's
// array may be gone.
Routine NetworkTransmitter::sendingRoutine(std::int32_t transmissionId, std::vector<std::uint8_t> data) {
    const auto length = static_cast<std::int32_t>(data.size());
    Log::info(LOG_PREFIX() + "SendBytesToClients processId=" + std::to_string(transmissionId) +
              " | datasize=" + std::to_string(length));
    // The announcement has to go out before any fragment, since a receiver ignores fragments whose
    // id has no entry.
    rpc("RpcPrepareToReceiveBytes", {Value::number(transmissionId), Value::number(length)});
    co_await nextFrame();

    serverTransmissionIds.push_back(transmissionId);
    TransmissionData dataToTransmit{0, std::move(data)};
    // Read once per transfer, so a change to defaultBufferSize affects only transfers that reach
    // this line later.
    std::int32_t bufferSize = defaultBufferSize;
    while (dataToTransmit.curDataIndex < length) {
        const std::int32_t remaining = length - dataToTransmit.curDataIndex;
        // Only the last fragment shrinks: 70000 bytes go out as 32000, 32000 and 6000.
        if (remaining < bufferSize) bufferSize = remaining;
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(bufferSize));
        Log::info("buffer size: " + std::to_string(buffer.size()));
        Log::info("bufferSize:" + std::to_string(bufferSize));
        Log::info("dataToTransmit data length:" + std::to_string(length));
        std::memcpy(buffer.data(), dataToTransmit.data.data() + dataToTransmit.curDataIndex, buffer.size());
        // Building the string from iterators keeps zero bytes, where a C string would end at the
        // first one.
        rpc("RpcReceiveBytes", {Value::number(transmissionId), Value::string(std::string(buffer.begin(), buffer.end()))});
        dataToTransmit.curDataIndex += bufferSize;
        co_await nextFrame();
        // Raised a frame after the fragment was handed to the rpc; it tells of sending only, not
        // of arrival at a client.
        OnDataFragmentSent.raise(transmissionId, buffer);
    }
    std::erase(serverTransmissionIds, transmissionId);
    OnDataComepletelySent.raise(transmissionId, dataToTransmit.data);
}

void NetworkTransmitter::RpcPrepareToReceiveBytes(int transmissionId, int expectedSize) {
    std::string why;
    if (reassembly.prepare(transmissionId, expectedSize, &why) == TransferReassembly::Outcome::Refused)
        Log::warning(LOG_PREFIX() + "transfer " + std::to_string(transmissionId) + " refused: " + why);
}

void NetworkTransmitter::RpcReceiveBytes(int transmissionId, const ByteArray& recBuffer) {
    auto it = reassembly.clientTransmissionData.find(transmissionId);
    // Covers fragments of a transfer that was refused or has ended, and guards the log lines below
    // that read the entry. `it` must not be used after receive(), which may erase the entry.
    if (it == reassembly.clientTransmissionData.end()) return;
    Log::info("recbuffer length: " + std::to_string(recBuffer.data.size()));
    Log::info("dataToReceive length: " + std::to_string(it->second.data.size()));
    Log::info("dataToReceive curDataIndex: " + std::to_string(it->second.curDataIndex));
    std::vector<std::uint8_t> completed;
    std::string why;
    switch (reassembly.receive(transmissionId, recBuffer.data, &completed, &why)) {
    case TransferReassembly::Outcome::Refused:
        Log::warning(LOG_PREFIX() + "transfer " + std::to_string(transmissionId) + " ended: " + why);
        return;
    case TransferReassembly::Outcome::Ignored: return;
    case TransferReassembly::Outcome::Stored: OnDataFragmentReceived.raise(transmissionId, recBuffer.data); return;
    case TransferReassembly::Outcome::Complete:
        // The last fragment is reported as a fragment first and then as the whole array. The entry
        // is already gone by then, so a handler may see the same id announced anew.
        OnDataFragmentReceived.raise(transmissionId, recBuffer.data);
        OnDataCompletelyReceived.raise(transmissionId, completed);
        return;
    }
}

TOV_COMPONENT(NetworkTransmitter, "sends byte arrays of any size from the host to every client in fragments");
void NetworkTransmitter::describe(ComponentDescription<NetworkTransmitter>& d) {
    // The two Rpc names must match the strings that sendingRoutine passes to rpc().
    d.method("SendBytesToClients", &NetworkTransmitter::SendBytesToClients)
        .method("RpcPrepareToReceiveBytes", &NetworkTransmitter::RpcPrepareToReceiveBytes)
        .method("RpcReceiveBytes", &NetworkTransmitter::RpcReceiveBytes);
}

} // namespace tov
