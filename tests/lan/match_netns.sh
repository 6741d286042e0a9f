#!/usr/bin/env bash
# Whole LAN matches between separate copies of the game, each in a network namespace of its own:
# a host (h) and two joiners (a, b), their eth0 links joined by a bridge that lives in a fourth
# namespace. The subnet 10.213.7.0/24 exists only inside these namespaces; nothing is made in the
# namespace the script runs in, and every namespace and process it made is removed on exit.
#
#   sudo tests/lan/match_netns.sh MODE build/bin/tovalinn
#
# Modes (all but flags through the menus, where the joiners find the host by its broadcasts):
#   menus      host and joiners play a match of 5 targets and go back to the menu
#   flags      the same match straight from the command-line session flags
#   loss       the match with 10 % of the IPv4 packets entering each namespace dropped
#   delay      the match with 100 ± 20 ms delay each way on both joiners' links
#   link-cut   joiner a's link goes down mid-round: the host and a show the network-error panel
#              and go back to the menu
#   lobby-cut  joiner b types the host's address behind a partition, joiner a is cut off while it
#              waits in the host's lobby: both see the connection error and go back to the menu
#
# Every mode ends by itself (a hard cap per game and per script) and prints PASSED or FAILED with
# the reason. Exit status: 0 passed, 1 failed, 77 skipped (not root, no namespaces, or a tool the
# mode needs is missing).

set -u
mode=${1:?usage: match_netns.sh MODE PATH/TO/tovalinn}
game=${2:?usage: match_netns.sh MODE PATH/TO/tovalinn}
SKIP=77
script_cap=${TOVALINN_LAN_CAP:-100}   # seconds for the whole run
game_cap=$((script_cap - 10))         # seconds for any one copy of the game
started=$(date +%s%N)

skip() { echo "SKIPPED: $*"; exit $SKIP; }
case $mode in flags|menus|loss|delay|link-cut|lobby-cut) ;; *) echo "FAILED: unknown mode '$mode'"; exit 2 ;; esac
[ "$(id -u)" = 0 ] || skip "needs root for network namespaces"
command -v ip >/dev/null || skip "no ip command (iproute2)"
command -v ping >/dev/null || skip "no ping command (iputils-ping)"
case $mode in
    loss|lobby-cut) command -v nft >/dev/null || skip "no nft command (nftables)" ;;
    delay) { command -v vde_switch && command -v wirefilter; } >/dev/null || skip "no vde_switch/wirefilter (vde-switch, vde-wirefilter)" ;;
esac
[ -x "$game" ] || { echo "FAILED: no game at $game"; exit 1; }

tag="tovm$$"
bridge_ns="$tag-br"
names=(h a b)   # host, joiner a, joiner b
declare -A address=([h]=10.213.7.1 [a]=10.213.7.2 [b]=10.213.7.3)
declare -A player=([h]=Hana [a]=Ivo [b]=Jun)
declare -A pid=()
made=()
watchdog=
filter_groups=()     # process groups of the delay filters
work=$(mktemp -d /tmp/tovalinn-lanmatch-XXXXXX)
port=7777
targets=5

cleanup() {
    kill "$watchdog" 2>/dev/null
    for n in "${!pid[@]}"; do kill "${pid[$n]}" 2>/dev/null; done
    for g in "${filter_groups[@]}"; do kill -- "-$g" 2>/dev/null; done
    for f in "$work"/*.switch.pid; do [ -f "$f" ] && kill "$(cat "$f")" 2>/dev/null; done
    for n in "${!pid[@]}"; do wait "${pid[$n]}" 2>/dev/null; done
    for ns in "${made[@]}"; do ip netns del "$ns" 2>/dev/null; done
    [ -n "${TOVALINN_LAN_KEEP:-}" ] && echo "outputs kept in $work" || rm -rf "$work"
}
trap cleanup EXIT
# the hard cap: whatever hangs, the script ends (and cleans up) in time
( trap 'kill $s 2>/dev/null; exit 0' TERM; sleep "$script_cap" & s=$!; wait $s; kill -TERM $$ 2>/dev/null ) &
watchdog=$!
trap 'echo "FAILED: $mode took longer than ${script_cap} s"; exit 1' TERM

elapsed() { echo $(( ($(date +%s%N) - started) / 1000000 )); }
fail() {
    echo "--- outputs"
    for n in "${names[@]}"; do [ -f "$work/$n.out" ] && { echo "[$n]"; tail -n 25 "$work/$n.out"; }; done
    echo "FAILED: $mode: $* (after $(elapsed) ms)"
    exit 1
}
run() { "$@" || fail "could not run: $*"; }

# ---------------------------------------------------------------------------------- the LAN

ip netns add "$bridge_ns" 2>/dev/null || skip "ip netns does not work here"
made+=("$bridge_ns")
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

# Drops IPv4 packets arriving on eth0 in namespace $1: "random N" drops N %, "all" every one,
# "from ADDRESS" those sent from ADDRESS.
# Only IPv4: ARP still passes, so a lost packet is a lost packet and not an unresolved neighbour.
drop_input() {
    local ns=$1 what=$2 rule
    case $what in
        random*) rule="iifname \"eth0\" numgen random mod 100 < ${what#random } counter drop" ;;
        all) rule="iifname \"eth0\" counter drop" ;;
        from*) rule="iifname \"eth0\" ip saddr ${what#from } counter drop" ;;
    esac
    ip netns exec "$ns" nft -f - <<EOF || fail "nft refused the rules in $ns"
table ip tovalinn_faults {
    chain input { type filter hook input priority 0; policy accept; iifname "eth0" counter; $rule; }
}
EOF
}

# The IPv4 packets that arrived on eth0 in namespace $1 (first) and that drop_input dropped there.
arrived_in() { counters_in "$1" | sed -n 1p; }
dropped_in() { counters_in "$1" | sed -n 2p; }
counters_in() {
    ip netns exec "$1" nft list table ip tovalinn_faults 2>/dev/null | sed -n 's/.*counter packets \([0-9]*\).*/\1/p'
}

# Delays joiner $1's link both ways by $2 (MS+JITTER): its veth moves to a bridge of its own with
# tap A; a hub on A and a wire filter between the hub and tap B, which sits on the LAN's bridge.
delay_link() {
    local n=$1 delay=$2 dir="$work/vde-$1"
    run ip -n "$bridge_ns" link add "br$n" type bridge
    run ip -n "$bridge_ns" link set "br$n" up
    run ip -n "$bridge_ns" link set "v$n" nomaster
    run ip -n "$bridge_ns" link set "v$n" master "br$n" up
    run ip -n "$bridge_ns" tuntap add dev "ta$n" mode tap
    run ip -n "$bridge_ns" tuntap add dev "tb$n" mode tap
    run ip -n "$bridge_ns" link set "ta$n" master "br$n" up
    run ip -n "$bridge_ns" link set "tb$n" master br0 up
    ip netns exec "$bridge_ns" vde_switch --daemon --hub --tap "ta$n" --sock "$dir" \
        --pidfile "$work/$n.switch.pid" </dev/null >"$work/$n.switch.log" 2>&1 || fail "vde_switch did not start"
    for _ in $(seq 50); do [ -S "$dir/ctl" ] && break; sleep 0.1; done
    # the filter's console reads its standard input: it stays open (sleep) so that it keeps running
    ip netns exec "$bridge_ns" setsid -f sh -c \
        "echo \$\$ >'$work/$n.filter.pid'; sleep infinity | wirefilter -v '$dir:tap://tb$n' -d $delay" \
        </dev/null >"$work/$n.filter.log" 2>&1
    for _ in $(seq 50); do [ -s "$work/$n.filter.pid" ] && break; sleep 0.1; done
    [ -s "$work/$n.filter.pid" ] || fail "the wire filter did not start"
    filter_groups+=("$(cat "$work/$n.filter.pid")")
}

# Round trip from the host to joiner $1 in ms (the average of a few pings), or "none".
round_trip() {
    ip netns exec "$tag-h" ping -c 5 -i 0.2 -W 2 "${address[$1]}" 2>/dev/null |
        sed -n 's|.*= [0-9.]*/\([0-9.]*\)/.*|\1|p' | grep . || echo none
}

case $mode in
    loss) for n in "${names[@]}"; do drop_input "$tag-$n" "random 10"; done ;;
    delay)
        delay_link a 100+20
        delay_link b 100+20
        ;;
esac
# neighbours resolve before the match (and, with delay, the filters are in place)
for n in a b; do
    ok=
    for _ in 1 2 3 4 5; do ip netns exec "$tag-h" ping -c 1 -W 2 "${address[$n]}" >/dev/null 2>&1 && { ok=1; break; }; done
    [ -n "$ok" ] || fail "the host cannot reach joiner $n"
done
if [ "$mode" = delay ]; then
    rtt_a=$(round_trip a)
    rtt_b=$(round_trip b)
    echo "round trip host-a ${rtt_a} ms, host-b ${rtt_b} ms"
    for r in "$rtt_a" "$rtt_b"; do
        [ "$r" != none ] && [ "${r%.*}" -ge 150 ] || fail "the round trip is $r ms: the delay is not in place"
    done
fi

# ---------------------------------------------------------------------------------- the games

# Starts the copy of the game of node $1 in its namespace with the arguments that follow.
start_game() {
    local n=$1
    shift
    ip netns exec "$tag-$n" timeout -k 2 "$game_cap" "$game" --headless --fixed-dt 0.02 --autoplay \
        --profile "$work/$n" --name "${player[$n]}" "$@" >"$work/$n.out" 2>&1 &
    pid[$n]=$!
}
# Waits (at most $3 seconds) until the output of node $1 holds the text $2.
wait_for() {
    local n=$1 text=$2 until=$(( $(date +%s) + $3 ))
    while ! grep -qF -- "$text" "$work/$n.out" 2>/dev/null; do
        [ "$(date +%s)" -lt "$until" ] || fail "${player[$n]} never logged '$text'"
        sleep 0.1
    done
}
# Waits for node $1 to exit; its exit status goes to $code.
code=
exit_of() {
    wait "${pid[$1]}"
    code=$?
    unset "pid[$1]"
}
expect_exit() {
    local n=$1 want=$2
    exit_of "$n"
    [ "$code" = 124 ] && fail "${player[$n]} was stopped after ${game_cap} s"
    [ "$code" = "$want" ] || fail "${player[$n]} exited with $code, expected $want"
}
expect_line() { grep -qF -- "$2" "$work/$1.out" || fail "${player[$1]} never logged '$2'"; }

# The host and the joiners through the menus (the built-in player taps host, waits for three
# players, picks 5 targets and the level; the joiners tap join and the first game they hear), or
# straight into the session through the command-line flags.
lan=(--lan-interface eth0)
menu_host=(--via-menu --host --port $port --players 3 --level House --targets $targets "${lan[@]}" --bot-speed 2.5)
menu_join=(--via-menu --join-first "${lan[@]}")
flag_host=(--host --bind 0.0.0.0 --port $port --players 3 --level House --targets $targets --bot-speed 2.5)
flag_join=(--join "${address[h]}:$port")
if [ "$mode" = flags ]; then host_args=("${flag_host[@]}") join_args=("${flag_join[@]}")
else host_args=("${menu_host[@]}") join_args=("${menu_join[@]}"); fi

# The last "SCORE IS NOW: <name> has <n>" of every player in node $1's output, sorted by name.
scores_of() {
    sed -n 's/.*SCORE IS NOW: \([^ ]*\) has \([0-9]*\).*/\1 \2/p' "$work/$1.out" |
        awk '{ s[$1] = $2 } END { for (p in s) print p, s[p] }' | sort
}

# A full match: every copy exits 0 with its RESULT, every device reports the same scores, they add
# up to the targets found (the rest skipped by everyone's vote), and the ranks follow the scores.
check_full_match() {
    for n in "${names[@]}"; do expect_exit "$n" 0; done
    local reference total=0 found skipped
    reference=$(scores_of h)
    [ "$(echo "$reference" | grep -c .)" = 3 ] || fail "the host knows the scores of $(echo "$reference" | grep -c .) players, not 3"
    for n in a b; do
        [ "$(scores_of "$n")" = "$reference" ] || fail "${player[$n]} saw other scores: $(scores_of "$n" | tr '\n' ' ') / host: $(echo "$reference" | tr '\n' ' ')"
    done
    while read -r _ s; do total=$((total + s)); done <<<"$reference"
    found=$(grep -c 'found the object!' "$work/h.out")
    skipped=$(grep -c 'ALL PLAYERS ACCEPTED VOTE FOR SKIP' "$work/h.out")
    [ "$total" = "$found" ] || fail "the scores add up to $total, but the host saw $found targets found"
    [ $((total + skipped)) = $targets ] || fail "$total found and $skipped skipped, not $targets targets"
    local ranks="" line name rank score
    for n in "${names[@]}"; do
        line=$(grep -o 'RESULT level=House mode=[a-z]* player=[^ ]* rank=[0-9]* score=[0-9]* players=3' "$work/$n.out") ||
            fail "${player[$n]} printed no RESULT of a 3-player match"
        name=$(sed 's/.* player=\([^ ]*\) .*/\1/' <<<"$line")
        rank=$(sed 's/.* rank=\([0-9]*\) .*/\1/' <<<"$line")
        score=$(sed 's/.* score=\([0-9]*\) .*/\1/' <<<"$line")
        [ "$name" = "${player[$n]}" ] || fail "${player[$n]}'s RESULT names $name"
        grep -qx "$name $score" <<<"$reference" || fail "$name's RESULT says score $score, the host counted otherwise"
        ranks+="$rank $score $name"$'\n'
    done
    # ranks 1, 2, 3 once each, and a better rank never has the lower score
    [ "$(cut -d' ' -f1 <<<"$ranks" | grep . | sort | tr '\n' ' ')" = "1 2 3 " ] || fail "the ranks are not 1, 2, 3: $(echo "$ranks" | tr '\n' ';')"
    sort -n <<<"$ranks" | grep . | awk 'NR > 1 && $2 > last { bad = 1 } { last = $2 } END { exit bad }' ||
        fail "the ranks do not follow the scores: $(echo "$ranks" | tr '\n' ';')"
    summary="scores $(echo "$reference" | tr '\n' ' ')(found $found, skipped $skipped)"
}

# Cuts joiner $1 off the host both ways (the link stays up).
partition() {
    drop_input "$tag-$1" all
    drop_input "$tag-h" "from ${address[$1]}"
}

# Starts the host and both joiners, and waits until the level runs.
start_match() {
    start_game h "${host_args[@]}"
    wait_for h "SERVER >> hosting on" 20
    start_game a "${join_args[@]}" --bot-speed 3
    start_game b "${join_args[@]}" --bot-speed 2
    wait_for h "ALL PLAYERS READY" 40
}

summary=""
case $mode in
    flags|menus|loss|delay)
        start_match
        check_full_match
        if [ "$mode" != flags ]; then
            for n in "${names[@]}"; do expect_line "$n" "Back in the menu after the match"; done
            # the joiners heard the host's broadcast to the subnet and joined the game it announced
            expect_line h "(eth0: 10.213.7.255)"
            for n in a b; do
                expect_line "$n" "Received broadcast from: ${address[h]}:$port"
                expect_line "$n" "Joining the game at ${address[h]}:$port"
            done
        fi
        [ "$mode" = delay ] && summary+=", round trip ${rtt_a}/${rtt_b} ms"
        if [ "$mode" = loss ]; then
            lost=0 arrived=0
            for n in "${names[@]}"; do
                lost=$((lost + $(dropped_in "$tag-$n")))
                arrived=$((arrived + $(arrived_in "$tag-$n")))
            done
            [ "$lost" -gt 0 ] || fail "no packet was dropped: the loss is not in place"
            summary+=", $lost of $arrived packets dropped"
        fi
        ;;
    link-cut)
        start_match
        wait_for h "found the object!" 40   # mid-round: a target has gone
        ip -n "$tag-a" link set eth0 down || fail "could not cut joiner a's link"
        cut_at=$(date +%s%N)
        wait_for h "showing the network-error panel" 15
        wait_for a "showing the network-error panel" 15
        panel_ms=$(( ($(date +%s%N) - cut_at) / 1000000 ))
        cxn_a=$(grep -o "${player[a]}(CXN_[0-9]*)" "$work/h.out" | head -n 1 | sed 's/.*(\(.*\))/\1/')
        expect_line h "MATCH LOST: the connection of ${cxn_a:-CXN_?} was lost"
        expect_line a "MATCH LOST: the connection to the host was lost"
        # both leave the panel through its button and are back in a running menu
        for n in h a; do
            wait_for "$n" "Back in the menu after a network error" 15
            expect_exit "$n" 1
        done
        # the match is over for b too: it is told, and goes back to the menu
        wait_for b "Back in the menu after the match was lost" 15
        expect_exit b 1
        summary="both panels within ${panel_ms} ms of the cut, all three back in the menu"
        ;;
    lobby-cut)
        start_game h "${host_args[@]}"
        wait_for h "SERVER >> hosting on" 20
        # b types the host's address behind a partition: the connection never comes up
        partition b
        start_game b --via-menu --join "${address[h]}:$port" "${lan[@]}"
        # a joins the game it hears, is listed, and waits for the host to start when it is cut off
        start_game a "${join_args[@]}"
        wait_for h "${player[a]}(CXN_" 30
        wait_for a "CONNECTED TO SERVER!" 10
        partition a
        wait_for a "Connection error shown: lobby_connection_lost" 20
        wait_for b "CONNECTION ERROR: showing the connection-error panel" 20
        for n in a b; do
            wait_for "$n" "Back in the menu after a connection error" 10
            expect_exit "$n" 1
        done
        # the host strikes a off and keeps waiting for its players
        wait_for h "left the lobby: struck off the players" 10
        kill -0 "${pid[h]}" 2>/dev/null || fail "the host's copy ended while it waited in the lobby"
        summary="both joiners showed the connection error and went back to the menu; the host struck ${player[a]} off"
        ;;
esac
echo "PASSED: $mode in $(elapsed) ms${summary:+: $summary}"
