#!/usr/bin/env bash
# Whole processes side by side: the real zelk running macros against the
# usual tools on the same generated files, each case run in turn (runs
# alternate between the program and its peers), medians printed with their
# ratios and the targets they answer.
#
#   bench/compare.sh [build directory] [runs]
#
# The table is 999,999 lines by 10 columns of numbers such as "-412.037146"
# (about 114 MB): a worksheet holds at most 1,000,000 lines with its title
# line. Statistics go through the chart data, which takes at most 32,000
# lines, so they are timed on the table's first 32,000 lines (about 3.6 MB).
# Needs awk, datamash, cp and GNU time; pandas is used where installed.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
runs=${2:-5}
zelk=$build/bin/zelk
[ -x "$zelk" ] || { echo "no program at $zelk: build first" >&2; exit 1; }
for tool in awk datamash /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zelk-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime" "$work/config"
# The program's settings go to the scratch folder, not the user's.
export QT_QPA_PLATFORM=offscreen ZELK_MESSAGES=stderr XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config
csv=$work/table.csv
ztf=$work/table.ztf

echo "Generating $csv ..."
awk 'BEGIN { srand(7); for (i = 1; i < 1000000; i++) { s = sprintf("%.6f", rand() * 2000 - 1000)
       for (c = 1; c < 10; c++) s = s sprintf(",%.6f", rand() * 2000 - 1000); print s } }' > "$csv"
megabytes=$(awk -v b="$(stat -c %s "$csv")" 'BEGIN { printf "%.1f", b / 1e6 }')
small=$work/small.csv
head -n 32000 "$csv" > "$small"

macro() {  # name, body lines
  local name=$1; shift
  { echo "/* $name */"; printf '%s\n' "$@"; } > "$work/$name.zcd"
}
# The empty program is the program as a user starts it, with its untitled
# worksheet; a batch run that ends at once opens none, and is timed apart.
macro empty "w = ZM_OPENTAB()" "call ZM_CLOSEWINDOW w"
macro bare "call ZM_ENDPROG"
macro import "w = ZM_OPENTAB('$csv')" "call ZM_CLOSEWINDOW w"
macro stats "w = ZM_OPENTAB('$small')" "s = ZM_STATISTICS(w)" "call ZM_CLOSEWINDOW s" "call ZM_CLOSEWINDOW w"
macro save "w = ZM_OPENTAB('$csv')" "if ZM_SAVETAB(w, '$ztf') <> 1 then exit 1" "call ZM_CLOSEWINDOW w"
macro open "w = ZM_OPENTAB('$ztf')" "call ZM_CLOSEWINDOW w"
# Saved again over the file saved before, as the copy over a copy: the file
# system frees the old file's blocks, written to the disk beforehand.
macro resave "w = ZM_OPENTAB('$csv')" "if ZM_SAVETAB(w, '$work/again.ztf') <> 1 then exit 1" "call ZM_CLOSEWINDOW w"

# The system's python where the first on the path has no pandas (Debian's
# python3-pandas goes with /usr/bin/python3).
have_pandas=0 python=python3
for candidate in python3 /usr/bin/python3; do
  if command -v "$candidate" >/dev/null && "$candidate" -c 'import pandas' 2>/dev/null; then
    have_pandas=1 python=$candidate
    "$python" -c "import pandas as p; p.read_csv('$csv', header=None).to_pickle('$work/table.pkl')"
    break
  fi
done

# One timed run: wall seconds and peak resident kilobytes appended to the case's lists.
declare -A seconds peaks
run() {  # case name, command...
  local name=$1; shift
  local start end
  start=$(date +%s%N)
  if ! /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null 2>"$work/err"; then
    echo "$name failed:" >&2; cat "$work/err" >&2; exit 1
  fi
  end=$(date +%s%N)
  if grep -q "REXX\|macro function" "$work/err"; then echo "$name: the macro failed:" >&2; cat "$work/err" >&2; exit 1; fi
  seconds[$name]+="$(( (end - start) / 1000 )) "
  peaks[$name]+="$(tail -1 "$work/rss") "
}
median() { tr ' ' '\n' <<<"$1" | grep . | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# A first save makes the worksheet file the open case reads.
"$zelk" "$work/save.zcd" >/dev/null 2>&1
"$zelk" "$work/resave.zcd" >/dev/null 2>&1
cp "$ztf" "$work/copied_over.ztf"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for ((i = 1; i <= runs; i++)); do
  echo "Run $i of $runs ..."
  run empty "$zelk" "$work/empty.zcd"
  run bare "$zelk" "$work/bare.zcd"
  run awk_sum awk -F, '{ s += $2 } END { print s }' "$csv"
  run import "$zelk" "$work/import.zcd"
  run datamash datamash -t, mean 1-10 sstdev 1-10 median 1-10 q1 1-10 q3 1-10 < "$small"
  run stats "$zelk" "$work/stats.zcd"
  # The save and the copy each make a new file: the one before is removed
  # beforehand, its blocks freed outside the timing.
  rm -f "$ztf"
  run save "$zelk" "$work/save.zcd"
  sync "$work/again.ztf"
  run resave "$zelk" "$work/resave.zcd"
  run open "$zelk" "$work/open.zcd"
  run awk_rewrite sh -c "awk -F, -v OFS=, '{ \$1 = \$1; print }' '$csv' > '$work/rewritten.csv'"
  rm -f "$work/copied.ztf"
  run cp_ztf cp "$ztf" "$work/copied.ztf"
  sync "$work/copied_over.ztf"
  run cp_over cp "$ztf" "$work/copied_over.ztf"
  if [ $have_pandas = 1 ]; then
    run pandas_start "$python" -c "import pandas"
    run pandas_pickle "$python" -c "import pandas; pandas.read_pickle('$work/table.pkl')"
  fi
done

ms() { awk -v us="$(median "${seconds[$1]}")" 'BEGIN { printf "%.0f", us / 1000 }'; }
# Megabytes of 10^6 bytes, as the file's size is given.
mb() { awk -v kb="$(median "${peaks[$1]}")" 'BEGIN { printf "%.1f", kb * 1024 / 1e6 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }'; }
verdict() {  # value, "<=" or ">=", target
  if awk -v v="$1" -v op="$2" -v t="$3" 'BEGIN { exit !(op == "<=" ? v <= t : v >= t) }'; then echo met; else echo "NOT met"; fi
}

empty=$(ms empty) import=$(ms import) save=$(ms save) open=$(ms open)
import_work=$((import - empty)) save_work=$((save - import)) open_work=$((open - empty))
[ $save_work -gt 0 ] || save_work=1
[ $open_work -gt 0 ] || open_work=1
limit=$(awk -v f="$megabytes" -v e="$(mb empty)" 'BEGIN { printf "%.1f", 1.5 * f + e }')

echo
echo "Machine load (1, 5, 15 minutes) $load_before before the runs, $(cut -d' ' -f1-3 /proc/loadavg) after, on $(nproc) processors"
echo "Medians of $runs runs, file of $megabytes MB (work = time beyond the empty program's $empty ms, $(mb empty) MB, an untitled worksheet opened and closed; a batch run that does nothing $(ms bare) ms, $(mb bare) MB)"
r=$(ratio "$import" "$(ms awk_sum)")
echo "import (ZM_OPENTAB)         $import ms   awk -F, '{s+=\$2}' $(ms awk_sum) ms   zelk/awk $r (target <= 0.5: $(verdict "$r" "<=" 0.5))"
echo "import peak memory          $(mb import) MB   1.5 x file + empty program $limit MB ($(verdict "$(mb import)" "<=" "$limit"))"
stats=$(ms stats)
stats_work=$((stats - empty))
[ $stats_work -gt 0 ] || stats_work=1
r=$(ratio "$stats_work" "$(ms datamash)")
echo "import + statistics, 32,000 lines, beyond the empty program   $stats_work ms ($stats ms whole)   datamash $(ms datamash) ms   zelk/datamash $r (target <= 0.1: $(verdict "$r" "<=" 0.1))"
r=$(ratio "$save_work" "$(ms cp_ztf)")
echo "ZTF save (beyond import)    $save_work ms   cp of the $(awk -v b="$(stat -c %s "$ztf")" 'BEGIN { printf "%.1f", b / 1e6 }') MB file $(ms cp_ztf) ms   save/cp $r (target <= 1: $(verdict "$r" "<=" 1.0); both to a new file)"
resave_work=$(( $(ms resave) - import ))
r=$(ratio "$resave_work" "$(ms cp_over)")
echo "ZTF save over the old file  $resave_work ms   cp over a copy on the disk $(ms cp_over) ms   save/cp $r (the file system frees the old file's blocks in both)"
r=$(ratio "$import_work" "$save_work")
echo "ZTF save beside the import  import work $import_work ms   import/save $r"
r=$(ratio "$import_work" "$open_work")
echo "ZTF open (beyond empty)     $open_work ms   import work $import_work ms   import/open $r (target >= 3: $(verdict "$r" ">=" 3))"
third=$(( $(ms awk_sum) / 3 ))
echo "ZTF save and open vs awk    save $save_work ms, open $open_work ms   a third of awk's $(ms awk_sum) ms: $third ms (targets <= $third: save $(verdict "$save_work" "<=" "$third"), open $(verdict "$open_work" "<=" "$third"))"
if [ $have_pandas = 1 ]; then
  r=$(ratio "$open" "$(ms pandas_pickle)")
  echo "ZTF open, whole process     $open ms   pandas read_pickle $(ms pandas_pickle) ms (python with pandas alone $(ms pandas_start) ms)   zelk/pandas $r (target < 1: $(verdict "$r" "<=" 0.999))"
else
  echo "ZTF open against pandas     skipped: pandas is not installed"
fi
echo "CSV rewrite by awk          $(ms awk_rewrite) ms (the export's peer; the export itself is timed by bench_worksheet_import exportCsv, no macro exports)"
