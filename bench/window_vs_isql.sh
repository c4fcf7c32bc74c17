#!/usr/bin/env bash
# Times the full seeding run through the window (offscreen, from the click
# to "Processo concluido...", blob file and log box included) against the
# same seed script with every blob reference NULL run by isql-fb, on the same
# throwaway server, each run on a fresh trial database; and reports the
# memory the window's run takes above the idle window.
#
#   bench/window_vs_isql.sh [RUNS]     (after a build; BUILD_DIR, default build)
#
# WITHOUT_LOG=1 adds a series of window runs without the log box's handler,
# to show its share of the time.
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
for ((i = 1; i <= runs; i++)); do
    db=$(fresh_database "window-$i")
    "$build/bench/seed-window-bench" "$server" "$db" "$ISC_USER" "$ISC_PASSWORD" >"$work/window.out"
    window+=("$(field seconds "$work/window.out")")
    above+=("$(field peak_above_idle_kib "$work/window.out")")
    idle+=("$(field idle_rss_kib "$work/window.out")")
    rm -f "$db"

    if [[ -n ${WITHOUT_LOG:-} ]]; then
        db=$(fresh_database "bare-$i")
        "$build/bench/seed-window-bench" --without-log "$server" "$db" "$ISC_USER" "$ISC_PASSWORD" >"$work/bare.out"
        bare+=("$(field seconds "$work/bare.out")")
        rm -f "$db"
    fi

    db=$(fresh_database "isql-$i")
    start=$(now)
    isql-fb -q -bail "$server:$db" -i "$work/isql.sql" >"$work/isql.log" 2>&1
    isql+=("$(since "$start")")
    if [[ -s $work/isql.log ]]; then echo "isql-fb reported:"; head -5 "$work/isql.log"; exit 1; fi
    counts=$(printf 'set heading off;\nselect count(*) from GLAYOUTS_FILTROS;\n' |
        isql-fb -q "$server:$db" | tr -d ' \n')
    [[ $counts == 3032 ]] || { echo "isql-fb left $counts GLAYOUTS_FILTROS rows"; exit 1; }
    rm -f "$db"
done

m_window=$(printf '%s\n' "${window[@]}" | median)
m_isql=$(printf '%s\n' "${isql[@]}" | median)
printf 'window   median %.3f s  (%s)\n' "$m_window" "${window[*]}"
if ((${#bare[@]})); then
    printf 'window without log box  median %.3f s  (%s)\n' "$(printf '%s\n' "${bare[@]}" | median)" "${bare[*]}"
fi
printf 'isql-fb  median %.3f s  (%s)\n' "$m_isql" "${isql[*]}"
printf 'ratio    %.3f  (target at most 1.15)\n' "$(awk -v a="$m_window" -v b="$m_isql" 'BEGIN { print a / b }')"
printf 'memory   idle window %s KiB; peak above idle: median %s KiB, max %s KiB  (target under 80 MB)\n' \
    "$(printf '%s\n' "${idle[@]}" | median)" "$(printf '%s\n' "${above[@]}" | median)" \
    "$(printf '%s\n' "${above[@]}" | sort -n | tail -1)"
