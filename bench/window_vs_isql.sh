#!/usr/bin/env bash
# Times the full seeding run through the window (offscreen, from the click
# to "Processo concluido...", blob file and log box included) against the
# same seed script with every blob reference NULL run by isql-fb, on the same
# throwaway server, each run on a fresh trial database; and reports the
# memory the window's run takes above the idle window.
#
#   bench/window_vs_isql.sh [RUNS]     (after a build; BUILD_DIR, default build)
#
# A third series runs the window without the log box's handler, to give the
# log's share of the time (WITHOUT_LOG=0 leaves it out). The three series
# are interleaved, their order turned round every other time, so that a
# machine that slows down or speeds up meets each of them alike.
#
# Reports the ratios of the medians: window / isql-fb (target at most 1.1)
# and window / window without the log (target at most 1.05).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
build=${BUILD_DIR:-build}
source bench/common.sh

# isql has no blob file command: the same script without it, the
# references NULL (no name after ":" in the script's literals starts with h).
grep -av '^SET BLOBFILE' resources/seed_script.sql |
    LC_ALL=C sed -E 's/:h[0-9A-F]{8}_[0-9A-F]{8}/NULL/g' >"$work/isql.sql"

field() { awk -v k="$1" '$1 == k { print $2 }' "$2"; }

window=() isql=() above=() idle=() bare=()
with_bare=$([[ ${WITHOUT_LOG:-1} == 0 ]] && echo 0 || echo 1)

run_window()
{
    local db
    db=$(fresh_database "window-$i")
    "$build/bench/seed-window-bench" "$server" "$db" "$ISC_USER" "$ISC_PASSWORD" >"$work/window.out" \
        2>"$work/window.err" || { cat "$work/window.err"; exit 1; }
    window+=("$(field seconds "$work/window.out")")
    above+=("$(field peak_above_idle_kib "$work/window.out")")
    idle+=("$(field idle_rss_kib "$work/window.out")")
    rm -f "$db"
}

run_bare()
{
    ((with_bare)) || return 0
    local db
    db=$(fresh_database "bare-$i")
    "$build/bench/seed-window-bench" --without-log "$server" "$db" "$ISC_USER" "$ISC_PASSWORD" \
        >"$work/bare.out" 2>"$work/bare.err" || { cat "$work/bare.err"; exit 1; }
    bare+=("$(field seconds "$work/bare.out")")
    rm -f "$db"
}

run_isql()
{
    local db start counts
    db=$(fresh_database "isql-$i")
    start=$(now)
    isql-fb -q -bail "$server:$db" -i "$work/isql.sql" >"$work/isql.log" 2>&1
    isql+=("$(since "$start")")
    if [[ -s $work/isql.log ]]; then echo "isql-fb reported:"; head -5 "$work/isql.log"; exit 1; fi
    counts=$(printf 'set heading off;\nselect count(*) from GLAYOUTS_FILTROS;\n' |
        isql-fb -q "$server:$db" | tr -d ' \n')
    [[ $counts == 3032 ]] || { echo "isql-fb left $counts GLAYOUTS_FILTROS rows"; exit 1; }
    rm -f "$db"
}

for ((i = 1; i <= runs; i++)); do
    if ((i % 2)); then
        run_window; run_bare; run_isql
    else
        run_isql; run_bare; run_window
    fi
done

m_window=$(printf '%s\n' "${window[@]}" | median)
m_isql=$(printf '%s\n' "${isql[@]}" | median)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
printf 'window                  median %.3f s  (%s)\n' "$m_window" "${window[*]}"
if ((${#bare[@]})); then
    m_bare=$(printf '%s\n' "${bare[@]}" | median)
    printf 'window without log box  median %.3f s  (%s)\n' "$m_bare" "${bare[*]}"
fi
printf 'isql-fb                 median %.3f s  (%s)\n' "$m_isql" "${isql[*]}"
printf 'ratio window / isql-fb                  %s  (target at most 1.1)\n' "$(ratio "$m_window" "$m_isql")"
if ((${#bare[@]})); then
    printf 'ratio window / window without log box   %s  (target at most 1.05)\n' "$(ratio "$m_window" "$m_bare")"
fi
printf 'memory   idle window %s KiB; peak above idle: median %s KiB, max %s KiB  (target under 80 MB)\n' \
    "$(printf '%s\n' "${idle[@]}" | median)" "$(printf '%s\n' "${above[@]}" | median)" \
    "$(printf '%s\n' "${above[@]}" | sort -n | tail -1)"
