#!/usr/bin/env bash
# Times a seed-shaped script run through script-run against the same script
# run by isql-fb, on the same throwaway server, each on a fresh database.
#
#   bench/run_vs_isql.sh [RUNS]        (after a build into build/)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
build=${BUILD_DIR:-build}
work=$(mktemp -d /tmp/run-vs-isql.XXXXXX)

cleanup()
{
    [[ -n ${started:-} ]] && scripts/firebird-test-server stop "$work/server" >/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

if [[ -z ${FB_TEST_HOST:-} ]]; then
    eval "$(scripts/firebird-test-server start "$work/server")"
    started=1
fi
server="$FB_TEST_HOST/$FB_TEST_PORT"
export ISC_USER=$FB_TEST_USER ISC_PASSWORD=$FB_TEST_PASSWORD

"$build/bench/seed-shaped-script" --null-blobs "$work/script.sql"
# isql has no blob file command; every reference is NULL here anyway.
grep -av '^SET BLOBFILE' "$work/script.sql" >"$work/isql.sql"

fresh_database()
{
    local path=$FB_TEST_DIR/bench-$1.fdb
    rm -f "$path"
    {
        echo "CREATE DATABASE '$server:$path' USER '$ISC_USER' PASSWORD '$ISC_PASSWORD';"
        cat resources/trial_schema.sql
    } | isql-fb -q >/dev/null
    echo "$server:$path"
}

now() { date +%s.%N; }
since() { awk -v a="$(now)" -v b="$1" 'BEGIN { print a - b }'; }

median()
{
    sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'
}

ours=() theirs=()
for ((i = 1; i <= runs; i++)); do
    db=$(fresh_database "ours-$i")
    start=$(now)
    "$build/tools/script-run" "$db" "$work/script.sql" >"$work/ours.log"
    ours+=("$(since "$start")")
    grep -q '^done$' "$work/ours.log" || { echo "script-run did not finish:"; tail -3 "$work/ours.log"; exit 1; }

    db=$(fresh_database "isql-$i")
    start=$(now)
    isql-fb -q -bail "$db" -i "$work/isql.sql" >"$work/isql.log" 2>&1
    theirs+=("$(since "$start")")
done

m_ours=$(printf '%s\n' "${ours[@]}" | median)
m_theirs=$(printf '%s\n' "${theirs[@]}" | median)
printf 'script-run  median %.3f s  (%s)\n' "$m_ours" "${ours[*]}"
printf 'isql-fb     median %.3f s  (%s)\n' "$m_theirs" "${theirs[*]}"
printf 'ratio       %.3f\n' "$(awk -v a="$m_ours" -v b="$m_theirs" 'BEGIN { print a / b }')"
