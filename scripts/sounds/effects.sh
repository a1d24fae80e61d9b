# Sound effects and vehicle loops, all mono 22050 Hz. Sourced by scripts/make-sounds.

FX_RATE=22050

# gen <out> <effects...>: synthesise one mono layer. genc <channels> <out> ...: several oscillators at
# once (one per channel), mixed to mono.
gen() {
  local out=$1
  shift
  sx -r "$SR" -c 1 -n -b 16 "$out" "$@"
}
genc() {
  local ch=$1 out=$2
  shift 2
  sx -r "$SR" -c "$ch" -n -b 16 -c 1 "$out" "$@"
}
# at <in> <seconds> <out>: the layer starting later.
at() { sx "$1" -b 16 "$3" pad "$2" 0; }
# mixdown <out> <layers...>: layers summed at their own levels (the result is normalised afterwards).
mixdown() {
  local out=$1 f
  shift
  local -a args
  for f in "$@"; do args+=(-v 1 "$f"); done
  if (($# == 1)); then cp "$1" "$out"; else sx -m "${args[@]}" -b 16 "$out"; fi
}
# cat_ <out> <pieces...>: one after the other.
cat_() {
  local out=$1
  shift
  sx "$@" -b 16 "$out"
}

W() { echo "$WORK/fx_$1.wav"; }

fx_ui() {
  # click: a short bright tick for every ordinary tap.
  gen "$(W c1)" synth 0.006 noise highpass 2000 fade q 0 0.006 0.005
  gen "$(W c2)" synth 0.045 sine 2400:1300 fade q 0.001 0.045 0.04
  mixdown "$(W click)" "$(W c1)" "$(W c2)"
  finish_fx "$(W click)" "$(W click_f)"
  encode "$(W click_f)" click

  # confirm: a two-note rising chime.
  genc 2 "$(W f1)" synth 0.12 triangle "$(semi E6)" sine "$(semi E7)" fade l 0.002 0.12 0.11
  genc 2 "$(W f2)" synth 0.32 triangle "$(semi B6)" sine "$(semi B7)" fade l 0.002 0.32 0.3
  at "$(W f2)" 0.08 "$(W f2d)"
  mixdown "$(W confirm)" "$(W f1)" "$(W f2d)"
  sx "$(W confirm)" "$(W confirm_r)" reverb 20 pad 0 0.1
  finish_fx "$(W confirm_r)" "$(W confirm_f)"
  encode "$(W confirm_f)" confirm

  # wrong: a low double buzz.
  genc 2 "$(W w1)" synth 0.13 square "$(semi A2)" square "%-23.7" lowpass 1400 fade q 0.003 0.13 0.02
  genc 2 "$(W w2)" synth 0.22 square "$(semi F2)" square "%-27.7" lowpass 1200 fade q 0.003 0.22 0.06
  silence "$(W gap)" $((SR * 6 / 100))
  cat_ "$(W wrong)" "$(W w1)" "$(W gap)" "$(W w2)"
  finish_fx "$(W wrong)" "$(W wrong_f)"
  encode "$(W wrong_f)" wrong

  # open: a panel sliding in, a soft swish with a pop at its end.
  gen "$(W o1)" synth 0.28 pinknoise highpass 700 lowpass 6000 fade q 0.18 0.28 0.1 phaser 0.8 0.74 2 0.4 2 -t
  gen "$(W o2)" synth 0.06 sine 500:1400 fade q 0.002 0.06 0.05
  at "$(W o2)" 0.2 "$(W o2d)"
  mixdown "$(W open)" "$(W o1)" "$(W o2d)"
  finish_fx "$(W open)" "$(W open_f)"
  encode "$(W open_f)" open

  # start: the big play button, a whoosh into a power-chord hit.
  gen "$(W s1)" synth 0.35 pinknoise highpass 400 fade q 0.3 0.35 0.05 phaser 0.8 0.7 3 0.5 1.5 -t
  genc 3 "$(W s2)" synth 0.7 sawtooth "$(semi E2)" sawtooth "$(semi B2)" sawtooth "$(semi E3)" \
    lowpass 2200 overdrive 10 fade q 0.005 0.7 0.6
  gen "$(W s3)" synth 0.25 sine 140:45 fade q 0.001 0.25 0.22
  at "$(W s2)" 0.3 "$(W s2d)"
  at "$(W s3)" 0.3 "$(W s3d)"
  mixdown "$(W start)" "$(W s1)" "$(W s2d)" "$(W s3d)"
  sx "$(W start)" "$(W start_r)" reverb 30 pad 0 0.15
  finish_fx "$(W start_r)" "$(W start_f)"
  encode "$(W start_f)" start
}

fx_garage() {
  # unlock: a rising arpeggio that opens into a shimmering chord.
  local i=0 n
  local -a layers=()
  for n in C5 E5 G5 C6; do
    genc 2 "$(W u$i)" synth 0.35 triangle "$(semi $n)" sine "$(semi $n)" fade l 0.002 0.35 0.33
    at "$(W u$i)" "$(printf '0.%02d' $((i * 7)))" "$(W u${i}d)"
    layers+=("$(W u${i}d)")
    i=$((i + 1))
  done
  genc 4 "$(W uc)" synth 0.7 sine "$(semi C6)" sine "$(semi E6)" sine "$(semi G6)" sine "$(semi C7)" \
    tremolo 9 40 fade q 0.05 0.7 0.55
  at "$(W uc)" 0.28 "$(W ucd)"
  mixdown "$(W unlock)" "${layers[@]}" "$(W ucd)"
  sx "$(W unlock)" "$(W unlock_r)" reverb 50 pad 0 0.3
  finish_fx "$(W unlock_r)" "$(W unlock_f)"
  encode "$(W unlock_f)" unlock

  # upgrade: a rising power-up sweep ending in a bright major chord (also the win fanfare).
  gen "$(W g1)" synth 0.5 sine 260:1300 tremolo 18 60 fade q 0.02 0.5 0.05
  genc 3 "$(W g2)" synth 0.7 triangle "$(semi G5)" triangle "$(semi B5)" triangle "$(semi D6)" fade l 0.003 0.7 0.65
  genc 2 "$(W g3)" synth 0.7 sine "$(semi G6)" sine "$(semi D7)" fade l 0.003 0.7 0.6
  at "$(W g2)" 0.45 "$(W g2d)"
  at "$(W g3)" 0.45 "$(W g3d)"
  mixdown "$(W upgrade)" "$(W g1)" "$(W g2d)" "$(W g3d)"
  sx "$(W upgrade)" "$(W upgrade_r)" reverb 40 pad 0 0.3
  finish_fx "$(W upgrade_r)" "$(W upgrade_f)"
  encode "$(W upgrade_f)" upgrade

  # paint: a spray can, two hissing bursts.
  gen "$(W p1)" synth 0.32 whitenoise bandpass 6500 3000h fade q 0.03 0.32 0.08 tremolo 30 15
  gen "$(W p2)" synth 0.5 whitenoise bandpass 6000 3500h fade q 0.04 0.5 0.15 tremolo 27 15
  at "$(W p2)" 0.42 "$(W p2d)"
  gen "$(W p3)" synth 0.02 noise bandpass 2500 800h fade q 0 0.02 0.015
  at "$(W p3)" 0.36 "$(W p3d)"
  mixdown "$(W paint)" "$(W p1)" "$(W p2d)" "$(W p3d)"
  finish_fx "$(W paint)" "$(W paint_f)"
  encode "$(W paint_f)" paint

  # car: browsing cars in the garage, a swipe and a short engine blip.
  gen "$(W k1)" synth 0.3 pinknoise highpass 900 fade q 0.15 0.3 0.15 phaser 0.8 0.7 2 0.4 2 -t
  genc 2 "$(W k2)" synth 0.55 sawtooth 55:130 square 110:260 lowpass 1500 overdrive 12 \
    tremolo 30 50 fade q 0.04 0.55 0.3
  at "$(W k2)" 0.12 "$(W k2d)"
  mixdown "$(W car)" "$(W k1)" "$(W k2d)"
  finish_fx "$(W car)" "$(W car_f)"
  encode "$(W car_f)" car
}

# A coin's ring: a few inharmonic partials decaying at their own pace.
coin() {
  local out=$1 base=$2
  genc 4 "$out" synth 0.45 sine "$base" sine "$(awk -v b="$base" 'BEGIN { print b * 1.34 }')" \
    sine "$(awk -v b="$base" 'BEGIN { print b * 2.1 }')" sine "$(awk -v b="$base" 'BEGIN { print b * 2.76 }')" \
    fade l 0.001 0.45 0.44
}

fx_rewards() {
  # reward: coins landing, ching-ching and a sparkle.
  coin "$(W r1)" 1980
  coin "$(W r2)" 2640
  at "$(W r2)" 0.11 "$(W r2d)"
  gen "$(W r3)" synth 0.5 sine 3000:5200 tremolo 25 80 fade q 0.01 0.5 0.4
  at "$(W r3)" 0.2 "$(W r3d)"
  mixdown "$(W reward)" "$(W r1)" "$(W r2d)" "$(W r3d)"
  sx "$(W reward)" "$(W reward_r)" reverb 30 pad 0 0.2
  finish_fx "$(W reward_r)" "$(W reward_f)"
  encode "$(W reward_f)" reward

  # lottery: the prize wheel, ticks that race then slow down.
  gen "$(W tick)" synth 0.02 sine 1500 fade q 0 0.02 0.018
  gen "$(W tickn)" synth 0.008 noise bandpass 3000 1000h fade q 0 0.008 0.007
  mixdown "$(W tick2)" "$(W tick)" "$(W tickn)"
  local -a pieces=()
  local k len
  for k in 14 10 8 7 6 6 6 6 6 6 7 7 8 9 10 11 13 15 18 22 27; do
    len=$((SR * k / 100))
    fit "$(W tick2)" "$(W lt$k)" "$len"
    pieces+=("$(W lt$k)")
  done
  cat_ "$(W lottery)" "${pieces[@]}"
  finish_fx "$(W lottery)" "$(W lottery_f)"
  encode "$(W lottery_f)" lottery

  # lucky: a small brass fanfare for the winning prize.
  local -a brass=()
  i=0
  for n in C5 E5 G5; do
    genc 2 "$(W b$i)" synth 0.14 sawtooth "$(semi $n)" sawtooth "$(semi $n).1" lowpass 2500 fade q 0.01 0.14 0.04
    at "$(W b$i)" "0.$((i * 13))" "$(W b${i}d)"
    brass+=("$(W b${i}d)")
    i=$((i + 1))
  done
  genc 4 "$(W bc)" synth 0.9 sawtooth "$(semi C5)" sawtooth "$(semi E5)" sawtooth "$(semi G5)" sawtooth "$(semi C6)" \
    lowpass 3000 tremolo 6 20 fade q 0.02 0.9 0.5
  at "$(W bc)" 0.39 "$(W bcd)"
  coin "$(W bl)" 2400
  at "$(W bl)" 0.39 "$(W bld)"
  mixdown "$(W lucky)" "${brass[@]}" "$(W bcd)" "$(W bld)"
  sx "$(W lucky)" "$(W lucky_r)" reverb 40 pad 0 0.3
  finish_fx "$(W lucky_r)" "$(W lucky_f)"
  encode "$(W lucky_f)" lucky

  # count: numbers rolling up on the results, a quick run of rising ticks.
  pieces=()
  for k in 0 1 2 3 4 5 6 7; do
    gen "$(W ct$k)" synth 0.045 sine $((1400 + k * 90)) fade q 0.001 0.045 0.04
    pieces+=("$(W ct$k)")
  done
  cat_ "$(W count)" "${pieces[@]}"
  finish_fx "$(W count)" "$(W count_f)"
  encode "$(W count_f)" count

  # result: the results jingle.
  local -a notes=(C5 E5 G5 E5 G5 C6) starts=(0 0.12 0.24 0.36 0.48 0.6) lens=(0.14 0.14 0.14 0.14 0.14 1.0)
  local -a parts=()
  for i in 0 1 2 3 4 5; do
    genc 2 "$(W j$i)" synth "${lens[$i]}" triangle "$(semi ${notes[$i]})" square "$(semi ${notes[$i]})" \
      lowpass 3000 fade l 0.004 "${lens[$i]}" "$(awk -v l="${lens[$i]}" 'BEGIN { print l * 0.8 }')"
    at "$(W j$i)" "${starts[$i]}" "$(W j${i}d)"
    parts+=("$(W j${i}d)")
  done
  genc 3 "$(W jc)" synth 1.0 sine "$(semi C4)" sine "$(semi G4)" sine "$(semi E5)" fade q 0.02 1.0 0.6
  at "$(W jc)" 0.6 "$(W jcd)"
  mixdown "$(W result)" "${parts[@]}" "$(W jcd)"
  sx "$(W result)" "$(W result_r)" reverb 40 pad 0 0.3
  finish_fx "$(W result_r)" "$(W result_f)"
  encode "$(W result_f)" result

  # fail: a sad trombone, four falling notes, the last one wobbling.
  parts=()
  local -a fnotes=(G3 F#3 F3 E3) fstart=(0 0.38 0.76 1.14) flen=(0.34 0.34 0.34 1.0)
  for i in 0 1 2 3; do
    genc 2 "$(W x$i)" synth "${flen[$i]}" sawtooth "$(semi ${fnotes[$i]})" sawtooth "$(semi ${fnotes[$i]}).15" \
      lowpass 1100 fade q 0.03 "${flen[$i]}" 0.1
    at "$(W x$i)" "${fstart[$i]}" "$(W x${i}d)"
    parts+=("$(W x${i}d)")
  done
  sx "$(W x3d)" "$(W x3w)" tremolo 5 45
  parts[3]="$(W x3w)"
  mixdown "$(W fail)" "${parts[@]}"
  sx "$(W fail)" "$(W fail_r)" reverb 25 pad 0 0.2
  finish_fx "$(W fail_r)" "$(W fail_f)"
  encode "$(W fail_f)" fail
}

fx_race() {
  # go1: countdown beep for 3, 2, 1.
  genc 2 "$(W go1)" synth 0.3 sine 880 square 880 lowpass 3500 fade q 0.003 0.3 0.12
  finish_fx "$(W go1)" "$(W go1_f)"
  encode "$(W go1_f)" go1

  # go4: the green light, an octave up and held.
  genc 2 "$(W go4)" synth 0.8 sine 1760 square 1760 lowpass 5000 fade q 0.003 0.8 0.35
  finish_fx "$(W go4)" "$(W go4_f)"
  encode "$(W go4_f)" go4

  # begin: the race is about to start, a swell that lands on a hit.
  genc 3 "$(W bg1)" synth 1.1 sawtooth "$(semi A2)" sawtooth "$(semi E3)" sawtooth "$(semi A3)" lowpass 1800 \
    fade q 1.0 1.1 0.1
  gen "$(W bg2)" synth 1.1 pinknoise highpass 3000 fade q 1.05 1.1 0.05 gain -8
  genc 3 "$(W bg3)" synth 0.6 sawtooth "$(semi A3)" sawtooth "$(semi C#4)" sawtooth "$(semi E4)" lowpass 3000 \
    overdrive 8 fade q 0.003 0.6 0.5
  gen "$(W bg4)" synth 0.3 sine 150:40 fade q 0.001 0.3 0.28
  at "$(W bg3)" 1.1 "$(W bg3d)"
  at "$(W bg4)" 1.1 "$(W bg4d)"
  mixdown "$(W begin)" "$(W bg1)" "$(W bg2)" "$(W bg3d)" "$(W bg4d)"
  sx "$(W begin)" "$(W begin_r)" reverb 30 pad 0 0.2
  finish_fx "$(W begin_r)" "$(W begin_f)"
  encode "$(W begin_f)" begin

  # timeout: the elimination warning, a sharp two-tone alarm.
  genc 2 "$(W t1)" synth 0.14 square 1320 sine 1320 lowpass 5000 fade q 0.002 0.14 0.02
  genc 2 "$(W t2)" synth 0.2 square 990 sine 990 lowpass 5000 fade q 0.002 0.2 0.06
  silence "$(W tgap)" $((SR * 4 / 100))
  cat_ "$(W timeout)" "$(W t1)" "$(W tgap)" "$(W t2)"
  finish_fx "$(W timeout)" "$(W timeout_f)"
  encode "$(W timeout_f)" timeout

  # ClockTicking: a clock against the limit, tick-tock over two seconds (loops).
  gen "$(W tk1)" synth 0.03 noise bandpass 3200 900h fade q 0.001 0.03 0.028
  gen "$(W tk2)" synth 0.03 sine 2600 fade q 0.001 0.03 0.028
  gen "$(W tk3)" synth 0.03 noise bandpass 2200 700h fade q 0.001 0.03 0.028
  gen "$(W tk4)" synth 0.03 sine 1900 fade q 0.001 0.03 0.028
  mixdown "$(W tick_a)" "$(W tk1)" "$(W tk2)"
  mixdown "$(W tick_b)" "$(W tk3)" "$(W tk4)"
  fit "$(W tick_a)" "$(W ta)" $((SR / 2))
  fit "$(W tick_b)" "$(W tb)" $((SR / 2))
  cat_ "$(W clock)" "$(W ta)" "$(W tb)" "$(W ta)" "$(W tb)"
  sx "$(W clock)" "$(W clock_f)" gain -n -2
  encode "$(W clock_f)" ClockTicking

  # racerout: a car knocked out, a falling zap over a low boom.
  genc 2 "$(W ro1)" synth 0.8 square 900:90 sine 900:90 lowpass 3000 fade q 0.005 0.8 0.3
  gen "$(W ro2)" synth 0.7 brownnoise lowpass 300 fade q 0.005 0.7 0.6
  gen "$(W ro3)" synth 0.5 sine 90:35 fade q 0.002 0.5 0.45
  mixdown "$(W racerout)" "$(W ro1)" "$(W ro2)" "$(W ro3)"
  sx "$(W racerout)" "$(W racerout_r)" overdrive 6 reverb 30 pad 0 0.2
  finish_fx "$(W racerout_r)" "$(W racerout_f)"
  encode "$(W racerout_f)" racerout

  # eat: picking up a nitro bottle, a rising bloop and a sparkle.
  gen "$(W e1)" synth 0.12 sine 420:1700 fade q 0.003 0.12 0.03
  gen "$(W e2)" synth 0.1 sine 900:2300 fade q 0.003 0.1 0.05
  at "$(W e2)" 0.09 "$(W e2d)"
  gen "$(W e3)" synth 0.25 sine 3500:5500 tremolo 30 70 fade q 0.01 0.25 0.2
  at "$(W e3)" 0.12 "$(W e3d)"
  mixdown "$(W eat)" "$(W e1)" "$(W e2d)" "$(W e3d)"
  sx "$(W eat)" "$(W eat_r)" reverb 20 pad 0 0.1
  finish_fx "$(W eat_r)" "$(W eat_f)"
  encode "$(W eat_f)" eat

  # smallnos: a nitro charge fired, a hissing rush with a rumble under it.
  gen "$(W n1)" synth 0.9 pinknoise highpass 500 fade q 0.05 0.9 0.4 phaser 0.8 0.74 3 0.4 1.2 -t
  gen "$(W n2)" synth 0.9 brownnoise lowpass 250 fade q 0.05 0.9 0.4
  mixdown "$(W smallnos)" "$(W n1)" "$(W n2)"
  finish_fx "$(W smallnos)" "$(W smallnos_f)"
  encode "$(W smallnos_f)" smallnos

  # bignos: the big boost, a thump and a roaring blast.
  gen "$(W m1)" synth 1.6 pinknoise highpass 300 fade q 0.02 1.6 0.7 phaser 0.8 0.74 4 0.5 0.8 -t
  gen "$(W m2)" synth 1.6 brownnoise lowpass 400 overdrive 10 fade q 0.02 1.6 0.8
  gen "$(W m3)" synth 0.4 sine 120:35 fade q 0.001 0.4 0.35
  genc 2 "$(W m4)" synth 1.2 sawtooth 70:160 square 140:320 lowpass 1200 overdrive 12 fade q 0.05 1.2 0.6
  mixdown "$(W bignos)" "$(W m1)" "$(W m2)" "$(W m3)" "$(W m4)"
  finish_fx "$(W bignos)" "$(W bignos_f)"
  encode "$(W bignos_f)" bignos
}

# engine_tone <out> <seconds> <from Hz> <to Hz>: a four-cylinder note sweeping between two firing rates.
engine_tone() {
  local out=$1 len=$2 f1=$3 f2=$4
  genc 3 "$out" synth "$len" sawtooth "$f1:$f2" square "$(awk -v f="$f1" 'BEGIN { print f * 2 }'):$(awk -v f="$f2" 'BEGIN { print f * 2 }')" \
    brownnoise lowpass 1600 overdrive 14 lowpass 2400 fade q 0.006 "$len" 0.006
}

# finish_loop <in> <out>: a loop at a steady -15 dBFS RMS (no filters: they would break the seam).
finish_loop() {
  local rms
  rms=$(rms_db "$1")
  sx "$1" -b 16 "$2" gain "$(awk -v r="$rms" 'BEGIN { printf "%.2f", -15 - r }')"
}

fx_vehicles() {
  # engine: the engine starting at the countdown, cranking, catching, a rev and back to idle.
  local -a pulses=()
  local k
  gen "$(W cr)" synth 0.07 brownnoise lowpass 500 fade q 0.01 0.07 0.04
  gen "$(W crw)" synth 0.07 sawtooth 190 lowpass 900 fade q 0.01 0.07 0.04 gain -10
  mixdown "$(W crank)" "$(W cr)" "$(W crw)"
  for k in 1 2 3 4 5 6 7; do
    fit "$(W crank)" "$(W cp$k)" $((SR * 9 / 100))
    pulses+=("$(W cp$k)")
  done
  cat_ "$(W cranking)" "${pulses[@]}"
  engine_tone "$(W ev1)" 0.15 20 38
  engine_tone "$(W ev2)" 0.45 38 115
  engine_tone "$(W ev3)" 0.7 115 40
  engine_tone "$(W ev4)" 0.6 40 38
  cat_ "$(W revs)" "$(W ev1)" "$(W ev2)" "$(W ev3)" "$(W ev4)"
  sx "$(W revs)" "$(W revs_e)" fade q 0.02 1.9 0.4 tremolo 19 35
  cat_ "$(W engine)" "$(W cranking)" "$(W revs_e)"
  finish_fx "$(W engine)" "$(W engine_f)"
  encode "$(W engine_f)" engine

  # engine_loop: a steady engine note for the cars (the game changes its pitch with the revs).
  genc 3 "$(W el)" synth 1.25 sawtooth 50 square 100 brownnoise lowpass 1600 overdrive 14 lowpass 2400
  sx "$(W el)" "$(W el_t)" tremolo 25 30
  loop_crossfade "$(W el_t)" "$(W el_l)" 0.25
  finish_loop "$(W el_l)" "$(W el_f)"
  encode "$(W el_f)" engine_loop

  # skid: tyres squealing (loops).
  genc 2 "$(W sk1)" synth 1.5 sine 1150 sine 1730 tremolo 13 40
  gen "$(W sk2)" synth 1.5 noise bandpass 1400 400h tremolo 7 50
  gen "$(W sk3)" synth 1.5 brownnoise lowpass 500 gain -6
  mixdown "$(W skid)" "$(W sk1)" "$(W sk2)" "$(W sk3)"
  loop_crossfade "$(W skid)" "$(W skid_l)" 0.3
  finish_loop "$(W skid_l)" "$(W skid_f)"
  encode "$(W skid_f)" skid

  # crash: a car hitting a wall, a thump, a metal clang and falling debris.
  gen "$(W x1)" synth 0.35 sine 100:38 fade q 0.001 0.35 0.3
  gen "$(W x2)" synth 0.6 brownnoise lowpass 2500 fade q 0.001 0.6 0.55 overdrive 10
  genc 4 "$(W x3)" synth 1.0 sine 523 sine 1187 sine 1831 sine 2663 fade l 0.001 1.0 0.99
  local -a debris=()
  for k in 1 2 3 4 5; do
    gen "$(W d$k)" synth 0.05 noise bandpass $((2500 + k * 700)) 1500h fade q 0 0.05 0.045
    at "$(W d$k)" "0.$((15 + k * 11))" "$(W d${k}d)"
    debris+=("$(W d${k}d)")
  done
  sx "$(W x3)" "$(W x3q)" gain -9
  mixdown "$(W crash)" "$(W x1)" "$(W x2)" "$(W x3q)" "${debris[@]}"
  sx "$(W crash)" "$(W crash_r)" reverb 25 pad 0 0.2
  finish_fx "$(W crash_r)" "$(W crash_f)"
  encode "$(W crash_f)" crash

  # nitro_loop: the roar while a boost burns (loops).
  gen "$(W nl1)" synth 1.3 pinknoise highpass 250 phaser 0.8 0.74 3 0.4 0.8 -t
  gen "$(W nl2)" synth 1.3 brownnoise lowpass 350 overdrive 8
  gen "$(W nl3)" synth 1.3 whitenoise bandpass 5000 3000h gain -12
  mixdown "$(W nitro)" "$(W nl1)" "$(W nl2)" "$(W nl3)"
  loop_crossfade "$(W nitro)" "$(W nitro_l)" 0.3
  finish_loop "$(W nitro_l)" "$(W nitro_f)"
  encode "$(W nitro_f)" nitro_loop

  # Horn0: a two-tone car horn.
  genc 2 "$(W h0)" synth 0.6 square "$(semi F4)" square "$(semi A4)" bandpass 1200 1800h overdrive 6 \
    fade q 0.01 0.6 0.05
  finish_fx "$(W h0)" "$(W h0_f)"
  encode "$(W h0_f)" Horn0

  # Horn1: a lower double honk, like a van.
  genc 2 "$(W h1)" synth 0.22 sawtooth "$(semi E3)" sawtooth "$(semi G#3)" bandpass 900 1200h overdrive 8 \
    fade q 0.01 0.22 0.03
  silence "$(W hgap)" $((SR * 8 / 100))
  genc 2 "$(W h2)" synth 0.4 sawtooth "$(semi E3)" sawtooth "$(semi G#3)" bandpass 900 1200h overdrive 8 \
    fade q 0.01 0.4 0.06
  cat_ "$(W horn1)" "$(W h1)" "$(W hgap)" "$(W h2)"
  finish_fx "$(W horn1)" "$(W horn1_f)"
  encode "$(W horn1_f)" Horn1
}

make_effects() {
  SR=$FX_RATE
  fx_ui
  fx_garage
  fx_rewards
  fx_race
  fx_vehicles
}
