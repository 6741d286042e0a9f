#!/bin/sh
# Measures the web host under its loads on 127.0.0.1: one kept-alive client, slow clients
# beside a normal one, 50 parallel clients, and one request head of 4,000,000 header lines. Makes a throwaway certificate, starts
# build/bin/tovalinn-webhost on a free port (all clients come from one address here, so its
# per-address cap is raised above the 50 parallel clients), runs build/bin/tovalinn_webhost_load, stops the host.
#   bench/webhost_load.sh [BUILD_DIR] [SLOW_CLIENTS] [SECONDS]
set -eu
build=${1:-build}
slow=${2:-14}
seconds=${3:-5}
work=$(mktemp -d /tmp/tovalinn-webhost-load-XXXXXX)
host_pid=
cleanup() {
  if [ -n "$host_pid" ]; then kill "$host_pid" 2>/dev/null || true; wait "$host_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -subj /CN=127.0.0.1 \
  -addext subjectAltName=IP:127.0.0.1 -keyout "$work/key.pem" -out "$work/cert.pem" >/dev/null 2>&1
echo '{"announcements": []}' > "$work/announcements.json"
"$build/bin/tovalinn-webhost" --cert "$work/cert.pem" --key "$work/key.pem" \
  --announcements "$work/announcements.json" --db "$work/stats.db" --port 0 \
  --max-connections-per-client 250 \
  >"$work/out.txt" 2>/dev/null &
host_pid=$!
port=
for _ in $(seq 50); do
  port=$(sed -n 's|.*listening on https://127.0.0.1:\([0-9]*\)/.*|\1|p' "$work/out.txt")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "the host did not start" >&2; exit 1; }
load="$build/bin/tovalinn_webhost_load --port $port"
$load keepalive --seconds "$seconds"
$load slow --clients "$slow" --seconds "$seconds"
$load slow --clients 190 --seconds "$seconds"
$load parallel --clients 50 --seconds "$seconds"
$load flood
echo "host's peak resident memory: $(sed -n 's/^VmHWM:[[:space:]]*//p' /proc/$host_pid/status)"
