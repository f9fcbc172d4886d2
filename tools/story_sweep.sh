#!/bin/sh
# The story route played by the bot at seeds 1..20 at frame times of 1/60, 1/30 and 1/120 s,
# headless, several runs at once: how many reach the ending, and how long each took.
#   tools/story_sweep.sh [GAME [ROUTE [SEEDS [JOBS]]]]
# GAME defaults to build/default/gorvo-game, ROUTE to tests/routes/story.route, SEEDS to
# "1 2 ... 20", JOBS to 8. Each run that fails leaves its message and trace under $OUT (default
# /tmp/story_sweep).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
game=${1:-$here/build/default/gorvo-game}
route=${2:-$here/tests/routes/story.route}
seeds=${3:-$(seq 1 20)}
jobs=${4:-8}
out=${OUT:-/tmp/story_sweep}
rm -rf "$out"
mkdir -p "$out"
for dt in 0.0166666666666667 0.0333333333333333 0.00833333333333333; do
    for s in $seeds; do echo "$dt $s"; done
done | xargs -P "$jobs" -L 1 sh -c '
    dt=$0; s=$1; d='"$out"'/$dt-$s
    mkdir -p "$d"
    start=$(date +%s.%N)
    if "'"$game"'" --headless --bot "'"$route"'" --seed "$s" --fixed-dt "$dt" --data-dir "$d/data" \
            --trace "$d/trace.jsonl" >/dev/null 2>"$d/err"; then r=ok; else r=FAIL; fi
    end=$(date +%s.%N)
    game_t=$(tail -n 1 "$d/trace.jsonl" | sed -n "s/^{\"t\":\([0-9.]*\).*/\1/p")
    # One catch may trace more than one event within a moment: count catches a second apart.
    catches=$(sed -n "s/^{\"t\":\([0-9.]*\),\"event\":\"player_caught\".*/\1/p" "$d/trace.jsonl" |
        awk "BEGIN {last = -9} \$1 - last > 1 {n++} {last = \$1} END {print n + 0}")
    printf "%s %s %s %.2f %s %s\n" "$dt" "$s" "$r" "$(echo "$end - $start" | bc)" "$game_t" "$catches" >"$d/result"
    [ "$r" = ok ] && rm -rf "$d/data" "$d/trace.jsonl"
    true'
printf "%-8s %-5s %-8s %-8s %-12s %s\n" "frame" "seed" "result" "wall s" "game s" "catches"
for dt in 0.0166666666666667 0.0333333333333333 0.00833333333333333; do
    case $dt in 0.016*) name=1/60 ;; 0.033*) name=1/30 ;; *) name=1/120 ;; esac
    for s in $seeds; do
        read -r _ seed r wall gt c <"$out/$dt-$s/result"
        printf "%-8s %-5s %-8s %-8s %-12s %s\n" "$name" "$seed" "$r" "$wall" "$gt" "$c"
    done
done
echo
for dt in 0.0166666666666667 0.0333333333333333 0.00833333333333333; do
    case $dt in 0.016*) name=1/60 ;; 0.033*) name=1/30 ;; *) name=1/120 ;; esac
    cat "$out"/$dt-*/result | awk -v n="$name" '{runs++; if ($3=="ok") ok++; w+=$4; if ($4>m) m=$4; g+=$5; if ($5>gm) gm=$5; c+=$6; if ($6>0) caught++}
        END {printf "%s: %d of %d reach the ending; wall time mean %.2f s, longest %.2f s; play mean %.0f s, longest %.0f s; %d runs caught, %d catches in all\n", n, ok, runs, w/runs, m, g/runs, gm, caught, c}'
done
for d in "$out"/*; do
    [ -f "$d/err" ] && [ -s "$d/err" ] && grep -q "bot failed" "$d/err" && echo "$(basename "$d"): $(grep -o 'bot failed: .*' "$d/err" | cut -c1-300)"
done
true
