#!/bin/sh
# Screenshots of the report window, taken on a virtual X server, for checking the look:
#   tools/report-screenshots.sh [output folder]      (default: build/screenshots)
#   report-week.png  a week of everyday activities (imported with `pendulo import`), two selected
#   report-all.png   "All" of the benchmarks' generated 100 000-activity store
# Needs xvfb-run and ImageMagick's `import`. Builds the tools of the debug build first.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-"$root/build/screenshots"}
bin="$root/build/debug/bin"

cd "$root"
[ -d build/debug ] || cmake --preset debug >/dev/null
cmake --build --preset debug --target pendulo pendulo-report-gallery -j2 >/dev/null
mkdir -p "$out"

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
export TZ=Europe/Berlin LANG=en_US.UTF-8

# A working week from Monday 14 March 2016: a few activities a day, some of them invoiced.
python3 - "$home/week.xml" <<'PY'
import sys
days = {
    14: [("08:30", "09:05", "Read mail and plan the week @Internal #admin", 0),
         ("09:10", "11:45", "Write offer for the new website @Acme #sales", 1),
         ("13:00", "15:20", "Review pull requests @Pendulo #dev #review", 0),
         ("15:30", "16:10", "Call with Maria about the logo @Acme #design", 1)],
    15: [("09:00", "09:15", "Standup @Pendulo #meeting", 0),
         ("09:20", "12:30", "Report window: period control and totals @Pendulo #dev", 0),
         ("13:30", "17:05", "Fix export of invoiced activities @Pendulo #dev #bug", 0)],
    16: [("08:45", "10:00", "Quarterly figures @Internal #finance", 1),
         ("10:15", "12:00", "Workshop: onboarding flow @Beta GmbH #ux #workshop", 1),
         ("14:00", "18:30", "Migrate the store to version 5 @Pendulo #dev", 0)],
    17: [("09:00", "09:15", "Standup @Pendulo #meeting", 0),
         ("09:30", "11:00", "Prepare invoice March @Internal #finance", 0),
         ("11:00", "12:10", "Support: sync conflict ticket @Pendulo #support", 0)],
    18: [("10:00", "12:45", "Design review with the customer @Acme #design #meeting", 0),
         ("13:30", "15:00", "Write release notes @Pendulo #docs", 0)],
}
with open(sys.argv[1], "w", encoding="utf-8") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n<activities>\n')
    n = 0
    for day, items in days.items():
        for start, end, text, invoiced in items:
            n += 1
            f.write(f'<activity uid="5C4EE000-0000-4000-8000-{n:012d}" invoiced="{invoiced}" '
                    f'from="2016-03-{day:02d}T{start}:00" to="2016-03-{day:02d}T{end}:00">{text}</activity>\n')
    f.write("</activities>\n")
PY
"$bin/pendulo" import "$home/week.xml" >/dev/null
store="$XDG_DATA_HOME/Pendulo/db/storedata"
[ -f "$store" ] || store=$(find "$XDG_DATA_HOME" -name storedata | head -n 1)

# shoot NAME ARGUMENTS...: shows the report and photographs the screen.
shoot() {
    name=$1
    shift
    xvfb-run -a -s "-screen 0 1100x660x24" sh -c '
        out=$1; shift
        log=$(mktemp)
        "$@" >"$log" &
        pid=$!
        # Generating the large store takes a while on the first run.
        tries=0
        until grep -q ready "$log" || [ $tries -ge 600 ]; do sleep 0.5; tries=$((tries + 1)); done
        import -window root "$out"
        kill $pid
        rm -f "$log"' shoot "$out/$name.png" "$bin/pendulo-report-gallery" "$@"
    echo "$out/$name.png"
}

shoot report-week "$store" week 2016-03-16
shoot report-all --generated all
