#!/bin/sh
# Runs a command with a Secret Service of its own: gnome-keyring in the D-Bus
# session that dbus-run-session started for this script, with a fresh home
# whose login keyring is made and unlocked with a throw-away password. The daemon
# is ended by its process id and the home removed afterwards.
set -eu
home=$(mktemp -d)
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
printf 'keyring-test' | gnome-keyring-daemon --foreground --unlock --components=secrets >"$home/daemon.log" 2>&1 &
daemon=$!
trap 'kill "$daemon" 2>/dev/null || true; wait "$daemon" 2>/dev/null || true; rm -rf "$home"' EXIT

# Wait (at most 20 s) until the daemon owns the Secret Service's name.
tries=0
until gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner org.freedesktop.secrets 2>/dev/null | grep -q true; do
  tries=$((tries + 1))
  if [ "$tries" -gt 200 ]; then
    echo "with_keyring: the Secret Service did not start" >&2
    cat "$home/daemon.log" >&2
    exit 1
  fi
  sleep 0.1
done
export ZZ_PRIVATE_KEYRING=1
"$@"
