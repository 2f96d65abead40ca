#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
# Builds horavel_desk, horavel_screen and the benchmark programs in Release
# (build-bench/) and measures, under a private Xvfb with no window manager:
#   start-up   process start to the first frame of the main window (and to
#              its MapNotify), alternating the programs, --runs times each;
#   memory     peak (VmHWM) and steady (VmRSS 3 s after the first frame);
#   idle       CPU and wake-ups of each program started and left alone for
#              --cpu-seconds from a second after its first frame, beside the
#              floors (small, full screen, full screen with a 250 ms watcher);
#              the screen again from 11 s on, once its caret has stopped
#              blinking;
#   CPU        while counting for --cpu-seconds (desk: Ctrl+P, both timers;
#              screen: 90 s typed into the seconds field, Ctrl+P, with the
#              watcher), the floor counting beside them;
#   paints     the work one second of counting does in each window
#              (offscreen, 60 seconds driven by hand);
#   long paste what a paste of 1 Mi and 10 Mi characters into a screen field
#              costs (the paste, a repaint, Ctrl+P to its error box, the
#              peak memory), beside a 3-character one (offscreen);
#   cues       when the desk's six cues of a run are heard after their beats,
#              beside a fresh paplay on the same beats, through a real sound
#              server (PipeWire, as the sound-server tests set it up), on two
#              cores, quiet and with one busy loop, and Stop to silence
#              (bench/cue_onsets.py);
#   ticks      the tick's drift and lateness over --ticks ticks, run alone
#              at the end (the desk's and the screen's timer set-ups side
#              by side).
# Everything is compared with the floor: bench/floor.cpp, a minimal Qt 6
# Widgets program showing a frameless 202 x 120 window with one label.
#
#   bench/run.sh [--quick] [--runs N] [--cpu-seconds S] [--ticks N]
#
# --quick: 5 runs, 20 s CPU windows, 60 ticks, 2 runs of cues (for trying
# things out).
# Needs: cmake, g++, Qt 6, xvfb, xdotool, libx11-dev, libxdamage-dev, and for
# the cues PipeWire, WirePlumber, pipewire-pulse and pulseaudio-utils.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="$root/build-bench"

runs=11
cpu_seconds=60
ticks=600
cue_runs=5
args=("$@")
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) runs=5; cpu_seconds=20; ticks=60; cue_runs=2 ;;
    --runs) runs="$2"; shift ;;
    --cpu-seconds) cpu_seconds="$2"; shift ;;
    --ticks) ticks="$2"; shift ;;
    *) echo "usage: bench/run.sh [--quick] [--runs N] [--cpu-seconds S] [--ticks N]" >&2; exit 2 ;;
  esac
  shift
done

if [ -z "${HORAVEL_BENCH_INNER:-}" ]; then
  echo "== Building (Release, $build)"
  # A build folder made when the benchmark was a project of its own is made anew.
  if [ -f "$build/CMakeCache.txt" ] &&
    ! grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$root" "$build/CMakeCache.txt"; then
    rm -rf "$build"
  fi
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j2 --target horavel_desk horavel_screen bench_launch bench_floor \
    bench_floor_sound tick_accuracy desk_paints screen_paints desk_phases cue_times long_paste >/dev/null
  exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" \
    env HORAVEL_BENCH_INNER=1 "$0" "${args[@]}"
fi

# ---- inside Xvfb ----------------------------------------------------------
bin="$build/bin"
tools="$build/bench"
results="$(mktemp -d)"
trap 'rm -rf "$results"' EXIT
export SDL_AUDIODRIVER=dummy
export XDG_RUNTIME_DIR="$results/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
cd "$bin"

load() { cut -d' ' -f1-3 /proc/loadavg; }
echo "== $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load average $(load)"
echo "   runs=$runs cpu_seconds=$cpu_seconds ticks=$ticks; Xvfb 1920x1080x24, no window manager"
load_start="$(load)"

# name -> command run from build-bench/bin
declare -A cmd=(
  [floor]="$tools/bench_floor"
  [desk]="./horavel_desk"
  [screen]="./horavel_screen"
  [floor+sound-libs]="$tools/bench_floor_sound"
  [floor-full-screen]="$tools/bench_floor --full-screen"
  [desk-phases-sdl]="$tools/desk_phases"
  [desk-phases-silent]="$tools/desk_phases --silent-player"
  [desk-phases-long]="env -C $results/long $tools/desk_phases"
)
# The reminder as a 15-minute MP3 (its sound, then silence), in a folder of
# its own: start-up and memory must not grow with the sound's length.
mkdir -p "$results/long/WAV"
cp WAV/Ding.wav "$results/long/WAV/"
sox -n -r 22050 -c 1 -b 16 "$results/long/long.wav" synth 0.4 sine 440 vol 0.5 pad 0 15:00
lame --quiet -b 32 "$results/long/long.wav" "$results/long/WAV/Sound.mp3"
rm "$results/long/long.wav"

# launch NAME SETTLE [watcher options...]: one run, its line appended to NAME's file.
launch() {
  local name="$1" settle="$2"
  shift 2
  local line
  # shellcheck disable=SC2086
  if ! line="$("$tools/bench_launch" --settle "$settle" "$@" -- ${cmd[$name]} 2>>"$results/stderr")"; then
    echo "   $name: run failed (see below)" >&2
    tail -5 "$results/stderr" >&2
    return 1
  fi
  echo "$line" >>"$results/$name"
}

# stat NAME KEY [SCALE]: "median [min-max]" of KEY over NAME's runs, divided by SCALE.
values() { grep -o " $2=[-0-9.]*" "$results/$1" 2>/dev/null | cut -d= -f2 | sort -g; }
stat() {
  values "$1" "$2" | awk -v s="${3:-1}" '{ v[NR] = $1 / s }
    END { if (NR == 0) { printf "n/a"; exit }
          m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
          printf (s == 1 ? "%.0f [%.0f-%.0f]" : "%.1f [%.1f-%.1f]"), m, v[1], v[NR] }'
}
median() {
  values "$1" "$2" | awk -v s="${3:-1}" '{ v[NR] = $1 / s }
    END { if (NR == 0) { print "nan"; exit }
          print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "nan" || b == "nan" || b == 0) print "n/a"; else printf "%.2fx", a / b }'; }
le() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a != "nan" && a <= b) }'; }
verdict() { if le "$1" "$2"; then echo "met"; else echo "MISSED"; fi; }

# ---- start-up and memory --------------------------------------------------
echo "== Start-up and memory: $runs runs each, alternating (one warm-up run each first)"
programs=(floor desk screen floor+sound-libs floor-full-screen)
for name in "${programs[@]}"; do launch "$name" 0.2 && rm -f "$results/$name"; done
for i in $(seq 1 "$runs"); do
  for name in "${programs[@]}"; do launch "$name" 3 || true; done
  launch desk-phases-sdl 0.3 || true
  launch desk-phases-silent 0.3 || true
  launch desk-phases-long 0.3 || true
  printf '   run %d/%d done, load %s\n' "$i" "$runs" "$(load)"
done

# ---- the sound player's steps ----------------------------------------------
echo "== Sound player steps: $runs runs of Prepare, Play, Stop, Play, Close"
for i in $(seq 1 "$runs"); do
  timeout 30 "$tools/desk_phases" --play --quit 2>>"$results/stderr" | grep '^play ' \
    >>"$results/sound-steps" || echo "   run $i failed" >&2
done

# ---- CPU at rest and while counting ---------------------------------------
echo "== CPU over ${cpu_seconds} s windows (schedstat % of a core, wake-ups a second)"
cmd[cpu-floor]="$tools/bench_floor"
cmd[cpu-floor-full]="$tools/bench_floor --full-screen"
cmd[cpu-floor-watch]="$tools/bench_floor --full-screen --watch"
cmd[cpu-floor-count]="$tools/bench_floor --count"
cmd[desk-idle]="./horavel_desk"
cmd[screen-idle]="./horavel_screen"
cmd[screen-rest]="./horavel_screen"
cmd[desk-count]="./horavel_desk"
cmd[desk-count-silent]="$tools/desk_phases --silent-player"
cmd[screen-count]="./horavel_screen"
# cpu_run NAME WHAT [SETTLE [watcher options...]]
cpu_run() {
  local name="$1" what="$2" settle="${3:-1}"
  shift $(($# < 3 ? $# : 3))
  launch "$name" "$settle" --cpu "$cpu_seconds" "$@" || return 0
  printf '   %-44s %s %% of a core, %s wake-ups/s\n' "$what:" "$(field "$name" cpu_sched_pct)" "$(field "$name" wakeups_per_s)"
}
field() { grep -o " $2=[^ ]*" "$results/$1" 2>/dev/null | tail -1 | cut -d= -f2; }
cpu_run cpu-floor "floor, idle"
cpu_run desk-idle "desk, not counting"
cpu_run cpu-floor-full "full-screen floor, idle"
cpu_run cpu-floor-watch "full-screen floor with a 250 ms watcher"
cpu_run screen-idle "screen, not counting (from 1 s)"
cpu_run screen-rest "screen, not counting (from 11 s)" 11
cpu_run cpu-floor-count "floor, counting (label set once a second)"
cpu_run desk-count "desk, counting (Ctrl+P)" 1 --keys ctrl+p
cpu_run desk-count-silent "desk, counting, silent stand-in player" 1 --keys ctrl+p
cpu_run screen-count "screen, counting 90 s (30 typed, Ctrl+P)" 1 --type 30 --keys ctrl+p

# ---- work per tick --------------------------------------------------------
echo "== Paints per tick (offscreen, 60 seconds driven by hand)"
QT_QPA_PLATFORM=offscreen "$tools/desk_paints" >"$results/paints-desk" 2>>"$results/stderr" || true
QT_QPA_PLATFORM=offscreen "$tools/screen_paints" >"$results/paints-screen" 2>>"$results/stderr" || true
cat "$results"/paints-* | sed 's/^/   /'

echo "== A long paste into the screen's minutes field, then Ctrl+P (offscreen)"
pasted() { sed -n "s/^$2=//p" "$results/paste-$1"; }
printf '   %-12s %9s %11s %10s %12s %9s %13s\n' characters paste_ms repaint_ms peak_mib box_ms box_chars peak_box_mib
for n in 3 1048576 10485760; do
  QT_QPA_PLATFORM=offscreen "$tools/long_paste" "$n" >"$results/paste-$n" 2>>"$results/stderr" || true
  printf '   %-12s %9s %11s %10s %12s %9s %13s\n' "$n" "$(pasted "$n" paste_ms)" \
    "$(pasted "$n" repaint_ms)" "$(pasted "$n" peak_after_paste_mib)" "$(pasted "$n" box_ms)" \
    "$(pasted "$n" box_text_characters)" "$(pasted "$n" peak_after_box_mib)"
done

# ---- how evenly the cues start --------------------------------------------
echo "== Cue onsets after their beats, beside paplay's: $cue_runs runs of 0:00:07 with reminder 6, through PipeWire"
python3 "$here/cue_onsets.py" "$tools/cue_times" --runs "$cue_runs" 2>>"$results/stderr" |
  tee "$results/cues" || echo "   the cue bench failed (see below)" >&2

# ---- tick accuracy, alone at the end ---------------------------------------
echo "== Tick accuracy: $ticks ticks ($(awk -v t="$ticks" 'BEGIN { printf "%.0f", t / 60 }') min), load $(load)"
"$tools/tick_accuracy" --ticks "$ticks" --second-ms 1000 >"$results/ticks-desk" 2>>"$results/stderr" &
desk_ticks=$!
"$tools/tick_accuracy" --ticks "$ticks" --second-ms 250 >"$results/ticks-screen" 2>>"$results/stderr" &
screen_ticks=$!
wait "$desk_ticks" "$screen_ticks"
sed 's/^/   desk set-up:   /' "$results/ticks-desk"
sed 's/^/   screen set-up: /' "$results/ticks-screen"
load_end="$(load)"

# ---- the table ------------------------------------------------------------
fieldl() { grep -o "^$2=[^ ]*\| $2=[^ ]*" "$results/$1" 2>/dev/null | tail -1 | cut -d= -f2; }

floor_paint=$(median floor paint_ms)
floor_hwm=$(median floor hwm_kb)
desk_paint=$(median desk paint_ms)
screen_paint=$(median screen paint_ms)
desk_hwm=$(median desk hwm_kb)
screen_hwm=$(median screen hwm_kb)
desk_cpu=$(field desk-count cpu_pct)
screen_cpu=$(field screen-count cpu_pct)
desk_drift=$(fieldl ticks-desk drift_ms)
screen_drift=$(fieldl ticks-screen drift_ms)
abs() { awk -v a="$1" 'BEGIN { print (a < 0 ? -a : a) }'; }

echo
echo "== Results (median [min-max] over $runs runs; ratios to the floor's median)"
cols=(floor desk screen floor+sound-libs floor-full-screen)
row() { printf '%-32s %-20s %-20s %-20s %-20s %s\n' "$@"; }
# each_stat LABEL KEY [SCALE]; each_ratio KEY: one row over the five start-up columns.
each_stat() { local c out=(); for c in "${cols[@]}"; do out+=("$(stat "$c" "$2" "${3:-1}")"); done; row "$1" "${out[@]}"; }
each_ratio() {
  local c out=() f
  f=$(median floor "$1")
  for c in "${cols[@]}"; do out+=("$(ratio "$(median "$c" "$1")" "$f")"); done
  row "  ratio to floor" "${out[@]}"
}
row "" "floor" "desk" "screen" "floor+sound libs" "floor, full screen"
each_stat "first frame, ms" paint_ms
each_ratio paint_ms
each_stat "MapNotify, ms" map_ms
each_stat "CPU used by first frame, ms" cpu_to_paint_ms
each_stat "peak VmHWM, MiB" hwm_kb 1024
each_ratio hwm_kb
each_stat "steady VmRSS, MiB" rss_kb 1024
each_ratio rss_kb
each_stat "  anonymous, MiB" anon_kb 1024
each_stat "  files (code, fonts), MiB" file_kb 1024
each_stat "  shared (X backing store), MiB" shmem_kb 1024
each_stat "threads" threads
cpu_cell() { [ -s "$results/$1" ] && printf '%s%% %s/s' "$(field "$1" cpu_sched_pct)" "$(field "$1" wakeups_per_s)"; }
row "CPU over ${cpu_seconds} s: % / wake-ups" "$(cpu_cell cpu-floor) idle" "$(cpu_cell desk-count)" "$(cpu_cell screen-count)" "" ""
row "  (tick-counted, % of a core)" "$(field cpu-floor cpu_pct)" "$(field desk-count cpu_pct)" "$(field screen-count cpu_pct)" "" ""
row "  display changed (counted)" "$(field cpu-floor display_changed)" "$(field desk-count display_changed)" "$(field screen-count display_changed)" "" ""
row "  floor counting" "$(cpu_cell cpu-floor-count)" "" "" "" ""
row "  not counting (from 1 s)" "$(cpu_cell cpu-floor)" "$(cpu_cell desk-idle)" "$(cpu_cell screen-idle)" "" "$(cpu_cell cpu-floor-full)"
row "  not counting (from 11 s)" "" "" "$(cpu_cell screen-rest)" "" "$(cpu_cell cpu-floor-watch) watcher"
row "  desk counting, silent player" "" "$(cpu_cell desk-count-silent)" "" "" ""
row "changed digits per tick" "" "$(fieldl paints-desk changed_digits_per_tick)" "$(fieldl paints-screen changed_digits_per_tick)" "" ""
row "digit-label paints per tick" "" "$(fieldl paints-desk digit_paints_per_tick)" "$(fieldl paints-screen digit_paints_per_tick)" "" ""
row "  paints of unchanged digits" "" "$(fieldl paints-desk unchanged_digit_paints)" "$(fieldl paints-screen unchanged_digit_paints)" "" ""
row "other paints per tick" "" "$(fieldl paints-desk other_paints_per_tick)" "$(fieldl paints-screen other_paints_per_tick)" "" ""
row "  their pixels per tick" "" "$(fieldl paints-desk other_px_per_tick)" "$(fieldl paints-screen other_px_per_tick)" "" ""
row "CPU per tick (offscreen), us" "" "$(fieldl paints-desk cpu_us_per_tick)" "$(fieldl paints-screen cpu_us_per_tick)" "" ""
row "tick drift after $ticks ticks, ms" "" "$desk_drift" "$screen_drift" "" ""
row "  p99 tick lateness, ms" "" "$(fieldl ticks-desk p99_late_ms)" "$(fieldl ticks-screen p99_late_ms)" "" ""
row "  max tick lateness, ms" "" "$(fieldl ticks-desk max_late_ms)" "$(fieldl ticks-screen max_late_ms)" "" ""
echo
echo "Desk start-up phases inside main(), ms (median [min-max]):"
for p in sdl silent long; do
  printf '   %-7s before main %s | QApplication %s | set-up %s | window %s | show %s | to expose %s | to paint %s | frame %s\n' \
    "$p" "$(stat desk-phases-$p pre_main_ms)" "$(stat desk-phases-$p qapplication_ms)" \
    "$(stat desk-phases-$p init_app_ms)" "$(stat desk-phases-$p form_ms)" "$(stat desk-phases-$p show_ms)" \
    "$(stat desk-phases-$p to_expose_ms)" "$(stat desk-phases-$p to_paint_ms)" \
    "$(stat desk-phases-$p frame_done_ms)"
done
printf '   peak VmHWM with the SDL player %s MiB, with the silent one %s MiB; threads %s and %s\n' \
  "$(stat desk-phases-sdl hwm_kb 1024)" "$(stat desk-phases-silent hwm_kb 1024)" \
  "$(stat desk-phases-sdl threads)" "$(stat desk-phases-silent threads)"
printf '   with a 15-minute MP3 as the reminder: opening it %s ms (usual %s ms), peak VmHWM %s MiB\n' \
  "$(stat desk-phases-long sound_open_ms)" "$(stat desk-phases-sdl sound_open_ms)" \
  "$(stat desk-phases-long hwm_kb 1024)"
echo
echo "Sound player steps on the user-interface thread (SDL's dummy output), ms (median [min-max]):"
for f in play_ms stop_ms resume_ms close_ms prepare_ms longest_step_ms loop_longest_gap_ms stop_to_closed_ms; do
  printf '   %-20s %s\n' "$f" "$(stat sound-steps $f)"
done

echo
echo "Targets:"
startup_limit=$(awk -v f="$floor_paint" 'BEGIN { print 1.2 * f }')
hwm_limit=$(awk -v f="$floor_hwm" 'BEGIN { print 1.2 * f }')
printf '   start-up within 1.2x floor:  desk %s (%s), screen %s (%s; %s to the full-screen floor)\n' \
  "$(verdict "$desk_paint" "$startup_limit")" "$(ratio "$desk_paint" "$floor_paint")" \
  "$(verdict "$screen_paint" "$startup_limit")" "$(ratio "$screen_paint" "$floor_paint")" \
  "$(ratio "$screen_paint" "$(median floor-full-screen paint_ms)")"
printf '   peak memory within 1.2x floor: desk %s (%s), screen %s (%s; %s to the full-screen floor)\n' \
  "$(verdict "$desk_hwm" "$hwm_limit")" "$(ratio "$desk_hwm" "$floor_hwm")" \
  "$(verdict "$screen_hwm" "$hwm_limit")" "$(ratio "$screen_hwm" "$floor_hwm")" \
  "$(ratio "$screen_hwm" "$(median floor-full-screen hwm_kb)")"
full_paint=$(median floor-full-screen paint_ms)
full_hwm=$(median floor-full-screen hwm_kb)
printf '   screen start-up within 1.2x full-screen floor: %s (%s); peak memory: %s (%s)\n' \
  "$(verdict "$screen_paint" "$(awk -v f="$full_paint" 'BEGIN { print 1.2 * f }')")" "$(ratio "$screen_paint" "$full_paint")" \
  "$(verdict "$screen_hwm" "$(awk -v f="$full_hwm" 'BEGIN { print 1.2 * f }')")" "$(ratio "$screen_hwm" "$full_hwm")"
sched() { local v; v=$(field "$1" cpu_sched_pct); echo "${v:-nan}"; }
wakes() { local v; v=$(field "$1" wakeups_per_s); echo "${v:-nan}"; }
plus() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "nan") print "nan"; else print a + b }'; }
times() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "nan") print "nan"; else print a * b }'; }
both() { if [ "$1" = met ] && [ "$2" = met ]; then echo met; else echo MISSED; fi; }
printf '   desk idle, <= floor + 1 wake-up/s and CPU <= 1.2x floor: %s (%s/s, %s %%; floor %s/s, %s %%)\n' \
  "$(both "$(verdict "$(wakes desk-idle)" "$(plus "$(wakes cpu-floor)" 1)")" "$(verdict "$(sched desk-idle)" "$(times "$(sched cpu-floor)" 1.2)")")" \
  "$(wakes desk-idle)" "$(sched desk-idle)" "$(wakes cpu-floor)" "$(sched cpu-floor)"
printf '   desk counting (silent player) within 1.2x floor counting: %s (%s/s, %s %%; floor %s/s, %s %%)\n' \
  "$(both "$(verdict "$(wakes desk-count-silent)" "$(times "$(wakes cpu-floor-count)" 1.2)")" "$(verdict "$(sched desk-count-silent)" "$(times "$(sched cpu-floor-count)" 1.2)")")" \
  "$(wakes desk-count-silent)" "$(sched desk-count-silent)" "$(wakes cpu-floor-count)" "$(sched cpu-floor-count)"
for s in screen-idle screen-rest; do
  printf '   %s <= 6 wake-ups/s and <= 0.05%% of a core: %s (%s/s, %s %%)\n' "$s" \
    "$(both "$(verdict "$(wakes $s)" 6)" "$(verdict "$(sched $s)" 0.05)")" "$(wakes $s)" "$(sched $s)"
done
longest_step=$(median sound-steps longest_step_ms)
grep 'target within 20 ms' "$results/cues" 2>/dev/null | sed 's/^ */   cue onsets, /' || true
printf '   UI thread held < 5 ms by Play, Stop and Close: %s (longest step %s ms; event loop longest gap %s ms)\n' \
  "$(verdict "$longest_step" 4.999)" "$longest_step" "$(median sound-steps loop_longest_gap_ms)"
printf '   counting CPU <= 0.1%% of a core: desk %s (%s %%), screen %s (%s %%)\n' \
  "$(verdict "${desk_cpu:-nan}" 0.1)" "${desk_cpu:-n/a}" "$(verdict "${screen_cpu:-nan}" 0.1)" "${screen_cpu:-n/a}"
if [ "$ticks" -ge 600 ]; then
  printf '   drift <= 5 ms over 10 min:    desk %s (%s ms), screen %s (%s ms)\n' \
    "$(verdict "$(abs "${desk_drift:-nan}")" 5)" "${desk_drift:-n/a}" \
    "$(verdict "$(abs "${screen_drift:-nan}")" 5)" "${screen_drift:-n/a}"
else
  printf '   drift <= 5 ms over 10 min:    not judged (%s ticks run; desk %s ms, screen %s ms)\n' \
    "$ticks" "${desk_drift:-n/a}" "${screen_drift:-n/a}"
fi
unchanged=$(fieldl paints-desk unchanged_digit_paints)
printf '   only changed digits repainted: desk %s (%s digit paints per tick for %s changed digits, %s paints of unchanged digits)\n' \
  "$(if [ "${unchanged:-x}" = 0 ]; then echo met; else echo MISSED; fi)" \
  "$(fieldl paints-desk digit_paints_per_tick)" "$(fieldl paints-desk changed_digits_per_tick)" "${unchanged:-n/a}"
echo
echo "Load average: $load_start at the start, $load_end at the end ($(nproc) cores)."
if [ -s "$results/stderr" ]; then
  echo "Programs' messages (first lines):"
  grep -v 'XDG_RUNTIME_DIR' "$results/stderr" | sort | uniq -c | sort -rn | head -8 | sed 's/^/   /'
fi
