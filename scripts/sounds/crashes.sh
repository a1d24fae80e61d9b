# The four crash clips of the race camera, one per kind of thing the player's car hits, all mono 22050 Hz.
# Sourced by scripts/make-sounds after effects.sh (it uses gen, genc, at and mixdown from there). The
# car's own "crash" clip (effects.sh) stays what a car sounds like outside a race.

C() { echo "$WORK/crash_$1.wav"; }

make_crashes() {
  SR=$FX_RATE
  local k
  local -a bits

  # crash_tie: an iron railing, a hard clank and a bright ring that scrapes along the rail.
  gen "$(C t_hit)" synth 0.08 pinknoise bandpass 2600 2000h fade q 0.002 0.08 0.07 gain -4
  genc 5 "$(C t_ring)" synth 1.1 sine 612 sine 1423 sine 2287 sine 3361 sine 4190 fade l 0.001 1.1 1.08
  gen "$(C t_body)" synth 0.25 sine 210:120 fade q 0.001 0.25 0.22 overdrive 6
  gen "$(C t_scrape)" synth 0.55 whitenoise bandpass 4200 1400h tremolo 38 70 fade q 0.04 0.55 0.3 gain -10
  sx "$(C t_ring)" "$(C t_ringq)" gain -6
  at "$(C t_scrape)" 0.12 "$(C t_scraped)"
  mixdown "$(C tie)" "$(C t_hit)" "$(C t_ringq)" "$(C t_body)" "$(C t_scraped)"
  sx "$(C tie)" "$(C tie_r)" reverb 30 pad 0 0.2
  finish_fx "$(C tie_r)" "$(C tie_f)"
  encode "$(C tie_f)" crash_tie

  # crash_wood: crates and boards, a hollow knock that splinters, with pieces clattering down.
  gen "$(C w_knock)" synth 0.16 sine 180:95 fade q 0.001 0.16 0.14
  gen "$(C w_crack)" synth 0.12 brownnoise bandpass 900 700h fade q 0 0.12 0.1 overdrive 12
  bits=()
  for k in 1 2 3 4 5 6; do
    gen "$(C w_b$k)" synth 0.04 pinknoise bandpass $((600 + k * 230)) 400h fade q 0 0.04 0.035
    at "$(C w_b$k)" "0.$((10 + k * 9))" "$(C w_b${k}d)"
    bits+=("$(C w_b${k}d)")
  done
  mixdown "$(C wood)" "$(C w_knock)" "$(C w_crack)" "${bits[@]}"
  sx "$(C wood)" "$(C wood_r)" reverb 15 pad 0 0.15
  finish_fx "$(C wood_r)" "$(C wood_f)"
  encode "$(C wood_f)" crash_wood

  # crash_barrier: a plastic road block, a dull boomy bonk as it is shoved aside and bounces once.
  gen "$(C b_bonk)" synth 0.3 sine 320:110 fade q 0.001 0.3 0.26
  genc 2 "$(C b_shell)" synth 0.22 sine 460 sine 735 fade l 0.001 0.22 0.2
  gen "$(C b_thud)" synth 0.1 brownnoise lowpass 1200 fade q 0 0.1 0.09
  gen "$(C b_bounce)" synth 0.18 sine 280:130 fade q 0.001 0.18 0.16
  gen "$(C b_slide)" synth 0.35 pinknoise bandpass 1500 900h fade q 0.05 0.35 0.25 gain -12
  sx "$(C b_shell)" "$(C b_shellq)" gain -8
  sx "$(C b_bounce)" "$(C b_bounceq)" gain -7
  at "$(C b_bounceq)" 0.33 "$(C b_bounced)"
  at "$(C b_slide)" 0.08 "$(C b_slided)"
  mixdown "$(C barrier)" "$(C b_bonk)" "$(C b_shellq)" "$(C b_thud)" "$(C b_bounced)" "$(C b_slided)"
  sx "$(C barrier)" "$(C barrier_r)" reverb 20 pad 0 0.15
  finish_fx "$(C barrier_r)" "$(C barrier_f)"
  encode "$(C barrier_f)" crash_barrier

  # crash_car: body against body or a wall, a heavy crunch of panels with glass tinkling after it.
  gen "$(C c_thump)" synth 0.4 sine 85:34 fade q 0.001 0.4 0.35
  gen "$(C c_crunch)" synth 0.45 brownnoise lowpass 3200 fade q 0.002 0.45 0.4 overdrive 18 tremolo 55 45
  genc 3 "$(C c_panel)" synth 0.5 sine 311 sine 743 sine 1279 fade l 0.001 0.5 0.48
  sx "$(C c_panel)" "$(C c_panelq)" gain -12
  bits=()
  for k in 1 2 3 4 5 6 7; do
    gen "$(C c_g$k)" synth 0.03 sine $((3900 + k * 517)) fade q 0 0.03 0.028 gain -8
    at "$(C c_g$k)" "0.$((18 + k * 7))" "$(C c_g${k}d)"
    bits+=("$(C c_g${k}d)")
  done
  mixdown "$(C car)" "$(C c_thump)" "$(C c_crunch)" "$(C c_panelq)" "${bits[@]}"
  sx "$(C car)" "$(C car_r)" reverb 25 pad 0 0.2
  finish_fx "$(C car_r)" "$(C car_f)"
  encode "$(C car_f)" crash_car
}
