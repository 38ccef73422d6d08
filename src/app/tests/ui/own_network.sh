#!/bin/sh
# Runs a test in a network namespace of its own with loopback alone, where this
# user may make one (root, as CI runs it), so that the phone a test connects
# reaches nothing beyond the test; ZZ_TEST_PHONE_ADDRESSES then pins the
# studio's phone lanes to loopback, the only network there. Elsewhere the test
# runs as it is, and the test that needs the namespace says why it skips.
set -eu
if [ -z "${ZZ_OWN_NETWORK:-}" ] && unshare --net true 2>/dev/null; then
  export ZZ_OWN_NETWORK=1
  exec unshare --net sh "$0" "$@"
fi
if [ -n "${ZZ_OWN_NETWORK:-}" ]; then
  ip link set lo up
  export ZZ_TEST_PHONE_ADDRESSES=127.0.0.1
fi
exec "$@"
