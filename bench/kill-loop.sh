#!/usr/bin/env bash
# Kills changes of a catalogue (editing, renaming, adding, deleting a template) at random
# moments, many times over, on a file and on a server by turns: the random-kill test of
# tst_CatalogueChange with more rounds. Each round checks that the next change finds the
# catalogue whole as before or whole as after. Build the tests first (scripts/build
# -DBUILD_TESTING=ON); the server is a throw-away one, as scripts/test starts it.
#   bench/kill-loop.sh [ROUNDS]   (default 500)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VORMID_BUILD_DIR:-$root/build}
rounds=${1:-500}
server=$(mktemp -d /tmp/vormid-pg.XXXXXX)
trap '"$root/scripts/test-server" stop "$server"' EXIT
VORMID_TEST_POSTGRES=$("$root/scripts/test-server" start "$server")
export VORMID_TEST_POSTGRES VORMID_TEST_POSTGRES_PASSFILE=$server/pgpass QT_QPA_PLATFORM=offscreen
VORMID_KILL_ROUNDS=$rounds "$build/tests/templates/tst_CatalogueChange" killedAtRandomMoments
