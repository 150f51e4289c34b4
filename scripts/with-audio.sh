#!/usr/bin/env bash
# Runs a command with a private PulseAudio daemon that plays into a null sink,
# so speech can be heard (and timed) on a machine without a sound card.
set -euo pipefail
runtime=$(mktemp -d /tmp/talvaro-pulse.XXXXXX)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
export PULSE_SERVER="unix:$runtime/pulse/native"
cleanup() {
  if [ -f "$runtime/pulse/pid" ]; then kill "$(cat "$runtime/pulse/pid")" 2>/dev/null || true; fi
  rm -rf "$runtime"
}
trap cleanup EXIT
# TALVARO_PULSE_LOG=FILE keeps the sound server's debug log there: the stall benchmark counts
# the underruns it reports.
log=()
if [ -n "${TALVARO_PULSE_LOG:-}" ]; then
  log=(--log-level=debug --log-time=1 "--log-target=file:$TALVARO_PULSE_LOG")
fi
pulseaudio "${log[@]}" --daemonize=yes --exit-idle-time=-1 --disallow-exit=yes -n \
  --load="module-native-protocol-unix auth-anonymous=1" \
  --load="module-null-sink sink_name=nullsink" --load="module-always-sink" 2>/dev/null
for _ in $(seq 50); do [ -S "$runtime/pulse/native" ] && break; sleep 0.1; done
"$@"
