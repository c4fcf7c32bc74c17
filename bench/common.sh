# What the benchmark scripts share: a work folder, the throwaway server
# (started here unless FB_TEST_HOST names one), fresh trial databases, and
# timing. Source it from the repository's root.

work=$(mktemp -d /tmp/bench.XXXXXX)

bench_cleanup()
{
    [[ -n ${bench_started:-} ]] && scripts/firebird-test-server stop "$work/server" >/dev/null || true
    rm -rf "$work"
}
trap bench_cleanup EXIT

if [[ -z ${FB_TEST_HOST:-} ]]; then
    eval "$(scripts/firebird-test-server start "$work/server")"
    bench_started=1
fi
server="$FB_TEST_HOST/$FB_TEST_PORT"
export ISC_USER=$FB_TEST_USER ISC_PASSWORD=$FB_TEST_PASSWORD

# A new trial database (the five catalogue tables) named after $1; prints
# its path on the server.
fresh_database()
{
    local path=$FB_TEST_DIR/bench-$1.fdb
    rm -f "$path"
    {
        echo "CREATE DATABASE '$server:$path' USER '$ISC_USER' PASSWORD '$ISC_PASSWORD';"
        cat resources/trial_schema.sql
    } | isql-fb -q >/dev/null
    echo "$path"
}

now() { date +%s.%N; }
since() { awk -v a="$(now)" -v b="$1" 'BEGIN { print a - b }'; }
median()
{
    sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'
}
