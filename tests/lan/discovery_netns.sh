#!/usr/bin/env bash
# LAN discovery over real broadcasts: a host and two listeners, each in a network namespace of its
# own, joined by a bridge that lives in a fourth namespace. The subnet (10.213.7.0/24) exists only
# inside these namespaces, and the host broadcasts on "all" of its interfaces, which there are lo
# and its end of the bridge. Every namespace is removed on exit; the run ends by itself.
#
#   sudo tests/lan/discovery_netns.sh build/bin/tovalinn_discovery_probe
#
# Exit status: 0 passed, 1 failed, 77 skipped (not root, or no network namespaces here).

set -u
probe=${1:?usage: discovery_netns.sh PATH/TO/tovalinn_discovery_probe}
SKIP=77

skip() { echo "SKIPPED: $*"; exit $SKIP; }
[ "$(id -u)" = 0 ] || skip "needs root for network namespaces"
command -v ip >/dev/null || skip "no ip command"
[ -x "$probe" ] || { echo "FAILED: no probe at $probe"; exit 1; }

tag="tovd$$"
bridge_ns="$tag-br"
names=(h a b)              # host, listener a, listener b
declare -A address=([h]=10.213.7.1 [a]=10.213.7.2 [b]=10.213.7.3)
made=()
pids=()
work=$(mktemp -d /tmp/tovalinn-lan-XXXXXX)

cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    for ns in "${made[@]}"; do ip netns del "$ns" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT

ip netns add "$bridge_ns" 2>/dev/null || skip "ip netns does not work here"
made+=("$bridge_ns")
fail() { echo "FAILED: $*"; exit 1; }
run() { "$@" || fail "$*"; }

run ip -n "$bridge_ns" link add br0 type bridge
run ip -n "$bridge_ns" link set br0 up
for n in "${names[@]}"; do
    ns="$tag-$n"
    run ip netns add "$ns"
    made+=("$ns")
    # both ends are made inside the namespaces: nothing appears in the namespace we run in
    run ip -n "$bridge_ns" link add "v$n" type veth peer name eth0 netns "$ns"
    run ip -n "$bridge_ns" link set "v$n" master br0 up
    run ip -n "$ns" addr add "${address[$n]}/24" brd + dev eth0
    run ip -n "$ns" link set lo up
    run ip -n "$ns" link set eth0 up
done

port=47777
start=$(date +%s%N)
for n in a b; do
    timeout 20 ip netns exec "$tag-$n" "$probe" --listen --port $port --duration-ms 2500 \
        >"$work/$n.out" 2>"$work/$n.err" &
    pids+=($!)
done
sleep 0.3 # the listeners bind before the first broadcast
timeout 20 ip netns exec "$tag-h" "$probe" --broadcast --interface all --netns "$tag-h" --port $port --interval-ms 100 \
    --duration-ms 1500 --game-port 7777 --text "Host's Game" >"$work/h.out" 2>"$work/h.err" \
    || { cat "$work/h.err"; fail "the host did not run"; }
for pid in "${pids[@]}"; do wait "$pid" || fail "a listener did not run"; done
pids=()
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))

echo "host:       $(tr '\n' ' ' <"$work/h.out")"
grep -qx "TARGETS 10.213.7.255" "$work/h.out" || fail "the host did not broadcast to 10.213.7.255 only"
for n in a b; do
    echo "listener $n: $(tr '\n' ' ' <"$work/$n.out")"
    heard=$(grep -c '^HEARD ' "$work/$n.out")
    [ "$heard" = 1 ] || fail "listener $n reported $heard hosts, expected 1"
    grep -qx "HEARD ${address[h]} 7777 Host's Game" "$work/$n.out" || fail "listener $n reported another host"
    received=$(sed -n 's/^RECEIVED \([0-9]*\) .*/\1/p' "$work/$n.out")
    [ "${received:-0}" -ge 5 ] || fail "listener $n received only ${received:-0} datagrams"
done
echo "PASSED in ${elapsed_ms} ms"
