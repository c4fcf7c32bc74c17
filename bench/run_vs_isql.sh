#!/usr/bin/env bash
# Times a seed-shaped script run through script-run against the same script
# run by isql-fb, on the same throwaway server, each on a fresh database;
# the runs are interleaved, their order turned round every other time.
# Reports the ratio of the medians (target at most 0.8).
#
#   bench/run_vs_isql.sh [RUNS]        (after a build; BUILD_DIR, default build)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
build=${BUILD_DIR:-build}
source bench/common.sh

"$build/bench/seed-shaped-script" --null-blobs "$work/script.sql"
# isql has no blob file command; every reference is NULL here anyway.
grep -av '^SET BLOBFILE' "$work/script.sql" >"$work/isql.sql"

ours=() theirs=()

run_ours()
{
    local db start
    db=$server:$(fresh_database "ours-$i")
    start=$(now)
    "$build/tools/script-run" "$db" "$work/script.sql" >"$work/ours.log"
    ours+=("$(since "$start")")
    grep -q '^done$' "$work/ours.log" || { echo "script-run did not finish:"; tail -3 "$work/ours.log"; exit 1; }
}

run_theirs()
{
    local db start
    db=$server:$(fresh_database "isql-$i")
    start=$(now)
    isql-fb -q -bail "$db" -i "$work/isql.sql" >"$work/isql.log" 2>&1
    theirs+=("$(since "$start")")
}

for ((i = 1; i <= runs; i++)); do
    if ((i % 2)); then
        run_ours; run_theirs
    else
        run_theirs; run_ours
    fi
done

m_ours=$(printf '%s\n' "${ours[@]}" | median)
m_theirs=$(printf '%s\n' "${theirs[@]}" | median)
printf 'script-run  median %.3f s  (%s)\n' "$m_ours" "${ours[*]}"
printf 'isql-fb     median %.3f s  (%s)\n' "$m_theirs" "${theirs[*]}"
printf 'ratio script-run / isql-fb  %.3f  (target at most 0.8)\n' "$(awk -v a="$m_ours" -v b="$m_theirs" 'BEGIN { print a / b }')"
