#!/usr/bin/env bash
# Runs a command with a throwaway PostgreSQL cluster of its own: made with Debian's initdb in a
# fresh folder, listening only on a Unix socket there, and always stopped and removed after.
# The command finds it in TOVALINN_TEST_POSTGRES (a postgresql:// URL of an empty database).
# Run as root, the cluster belongs to the postgres user, as PostgreSQL insists.
#   with_postgres.sh COMMAND [ARGUMENT...]
set -euo pipefail
bin=$(find /usr/lib/postgresql -maxdepth 2 -name bin -type d 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
    echo "with_postgres.sh: PostgreSQL is not installed (apt-get install postgresql)" >&2
    exit 1
fi
cluster=$(mktemp -d /tmp/tovalinn-postgres.XXXXXX)
as_owner=()
if [ "$(id -u)" -eq 0 ]; then
    chown postgres: "$cluster"
    as_owner=(runuser -u postgres --)
    # Say why in one line when the postgres user cannot reach its own programs (a system whose
    # root folder is closed to other users; scripts/install-deps.sh opens it).
    if ! (cd / && "${as_owner[@]}" test -x "$bin/initdb"); then
        echo "with_postgres.sh: the postgres user cannot reach $bin/initdb (is / mode 755?)" >&2
        rm -rf "$cluster"
        exit 1
    fi
fi
stop() {
    "${as_owner[@]}" "$bin/pg_ctl" -D "$cluster/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$cluster"
}
trap stop EXIT
"${as_owner[@]}" "$bin/initdb" -D "$cluster/data" -A trust -U postgres --no-sync >"$cluster.log" 2>&1 ||
    { cat "$cluster.log"; rm -f "$cluster.log"; exit 1; }
rm -f "$cluster.log"
# No TCP at all: the socket in the cluster's own folder is the only way in.
"${as_owner[@]}" "$bin/pg_ctl" -D "$cluster/data" -w -t 30 -l "$cluster/server.log" \
    -o "-k $cluster -c listen_addresses= -c fsync=on" start >/dev/null
"${as_owner[@]}" "$bin/createdb" -h "$cluster" -U postgres board
export TOVALINN_TEST_POSTGRES="postgresql:///board?host=$cluster&user=postgres"
"$@"
