# Background music: BGM0 (garage and menus) and BGM1-BGM4 (races). Sourced by scripts/make-sounds.
# Each track is a whole number of bars on an exact sample grid, with its effect tails wrapped round
# (loop_effects), so it loops without a seam.

MUSIC_RATE=44100

# Token helpers for seq_notes: 16ths per token. e8 gives eighth notes, q4 quarters, bar a whole bar;
# "." is a rest of the same length, "_" holds the previous note that much longer.
e8() {
  local t
  for t in "$@"; do
    case $t in .) printf '. . ' ;; _) printf -- '- - ' ;; *) printf '%s - ' "$t" ;; esac
  done
}
s16() {
  local t
  for t in "$@"; do
    case $t in _) printf -- '- ' ;; *) printf '%s ' "$t" ;; esac
  done
}
q4() {
  local t
  for t in "$@"; do
    case $t in .) printf '. . . . ' ;; _) printf -- '- - - - ' ;; *) printf '%s - - - ' "$t" ;; esac
  done
}
bar() { printf '%s - - - - - - - - - - - - - - - ' "$1"; }
rests() { local i; for ((i = 0; i < $1; i++)); do printf '. '; done; }

# mix_song <name> <stem=level>...: sets each stem to its RMS level in dBFS (so the balance does not hang
# on how loud an instrument came out of the synthesiser), mixes, masters the loop and encodes it.
mix_song() {
  local name=$1
  shift
  local -a args
  local s file level rms
  for s in "$@"; do
    file=${s%=*}
    level=${s#*=}
    rms=$(rms_db "$file")
    args+=(-v "$(awk -v t="$level" -v r="$rms" 'BEGIN { printf "%.4f", 10 ^ ((t - r) / 20) }')" "$file")
  done
  sx -m "${args[@]}" -b 16 "$WORK/$name-mix.wav"
  loop_effects "$WORK/$name-mix.wav" "$WORK/$name-master.wav" \
    highpass 30 compand 0.005,0.2 6:-70,-70,-24,-24,-12,-16,0,-10 0 -30 0.02 equalizer 3500 1.2q 1.5
  sx "$WORK/$name-master.wav" -b 16 "$WORK/$name-final.wav" gain -n -1.5
  encode "$WORK/$name-final.wav" "$name" 2
}

# ---- BGM0: garage and menus. 100 BPM, easy lounge groove in C major. ----
bgm0() {
  SR=$MUSIC_RATE
  local step=6615 bars=12 i pad="" bass="" bell="" kick="" rim="" shaker="" ohat=""
  local -a chords=("C3+E3+G3+B3" "A2+C3+E3+G3" "F2+A2+C3+E3" "G2+B2+D3+F3")
  local -a roots=(C2 A1 F1 G1) fifths=(G2 E2 C2 D2)
  local -a bells=("C5 E5 G5 B5 G5 E5 D5 E5" "A4 C5 E5 G5 E5 C5 B4 C5" "F4 A4 C5 E5 C5 A4 G4 A4" "G4 B4 D5 F5 D5 B4 A4 B4")
  local -a turn=("C5 E5 G5 C6 B5 G5 E5 G5" "A4 C5 E5 A5 G5 E5 C5 E5" "F4 A4 C5 F5 E5 C5 A4 C5" "G4 B4 D5 G5 F5 D5 B4 D5")
  for ((i = 0; i < bars; i++)); do
    local c=$((i % 4)) r=${roots[$((i % 4))]} f=${fifths[$((i % 4))]}
    pad+=$(bar "${chords[$c]}")
    bass+=$(s16 "$r" _ _ _ . . "$f" _ "$r" _ _ . "$f" _ "$r" .)
    if ((i >= 4 && i < 8)); then bell+=$(e8 ${turn[$c]}); else bell+=$(e8 ${bells[$c]}); fi
    kick+="X.......X.x....."
    rim+="....x.......x..."
    shaker+="xxXxxxXxxxXxxxXx"
    ohat+=".......x.......x"
  done
  make_kit "$WORK/kit0"
  seq_notes "$WORK/bgm0-pad.wav" soft $step "$pad"
  seq_notes "$WORK/bgm0-bass.wav" pbass $step "$bass"
  seq_notes "$WORK/bgm0-bell.wav" bell $step "$bell"
  seq_hits "$WORK/bgm0-kick.wav" "$WORK/kit0/kick.wav" $step "$kick"
  seq_hits "$WORK/bgm0-rim.wav" "$WORK/kit0/clap.wav" $step "$rim"
  seq_hits "$WORK/bgm0-shaker.wav" "$WORK/kit0/shaker.wav" $step "$shaker"
  seq_hits "$WORK/bgm0-ohat.wav" "$WORK/kit0/ohat.wav" $step "$ohat"
  loop_effects "$WORK/bgm0-pad.wav" "$WORK/bgm0-padfx.wav" chorus 0.6 0.9 50 0.4 0.25 2 -t reverb 60 50 80
  loop_effects "$WORK/bgm0-bell.wav" "$WORK/bgm0-bellfx.wav" echo 0.8 0.7 450 0.3 reverb 40
  mix_song BGM0 "$WORK/bgm0-padfx.wav=-22" "$WORK/bgm0-bass.wav=-17" "$WORK/bgm0-bellfx.wav=-24" \
    "$WORK/bgm0-kick.wav=-17" "$WORK/bgm0-rim.wav=-28" "$WORK/bgm0-shaker.wav=-30" "$WORK/bgm0-ohat.wav=-32"
}

# ---- BGM1: race. 140 BPM, driving electro-rock in A minor. ----
bgm1() {
  SR=$MUSIC_RATE
  local step=4725 bars=16 i pad="" bass="" lead="" kick="" snare="" hat="" ohat="" crash=""
  local -a chords=("A3+C4+E4" "F3+A3+C4" "C4+E4+G4" "G3+B3+D4")
  local -a roots=(A1 F1 C2 G1) highs=(A2 F2 C3 G2)
  local -a melody=(
    "$(e8 E5 _ D5 C5 _ B4 C5 D5)" "$(e8 C5 _ A4 _ . A4 C5 F5)"
    "$(e8 E5 _ G5 _ E5 D5 C5 D5)" "$(e8 D5 _ _ B4 G4 _ . .)")
  for ((i = 0; i < bars; i++)); do
    local c=$((i % 4)) r=${roots[$((i % 4))]} h=${highs[$((i % 4))]}
    pad+=$(bar "${chords[$c]}")
    bass+=$(s16 "$r" _ "$r" _ "$h" _ "$r" _ "$r" _ "$r" _ "$h" _ "$r" "$h")
    if ((i >= 8)); then lead+=${melody[$c]}; else lead+=$(rests 16); fi
    kick+="X...X...X...X..."
    if ((i % 8 == 7)); then snare+="....X.......XxXX"; else snare+="....X.......X..."; fi
    hat+="x.x.x.x.x.x.x.x."
    ohat+="..x...x...x...x."
    if ((i % 8 == 0)); then crash+="X..............."; else crash+="................"; fi
  done
  make_kit "$WORK/kit1"
  seq_notes "$WORK/bgm1-pad.wav" pad $step "$pad"
  seq_notes "$WORK/bgm1-bass.wav" bass $step "$bass"
  seq_notes "$WORK/bgm1-lead.wav" lead $step "$lead"
  seq_hits "$WORK/bgm1-kick.wav" "$WORK/kit1/kick.wav" $step "$kick"
  seq_hits "$WORK/bgm1-snare.wav" "$WORK/kit1/snare.wav" $step "$snare"
  seq_hits "$WORK/bgm1-hat.wav" "$WORK/kit1/hat.wav" $step "$hat"
  seq_hits "$WORK/bgm1-ohat.wav" "$WORK/kit1/ohat.wav" $step "$ohat"
  seq_hits "$WORK/bgm1-crash.wav" "$WORK/kit1/crash.wav" $step "$crash"
  loop_effects "$WORK/bgm1-pad.wav" "$WORK/bgm1-padfx.wav" chorus 0.6 0.9 40 0.4 0.3 2 -t reverb 40
  loop_effects "$WORK/bgm1-lead.wav" "$WORK/bgm1-leadfx.wav" overdrive 6 echo 0.8 0.6 321 0.25 reverb 30
  loop_effects "$WORK/bgm1-snare.wav" "$WORK/bgm1-snarefx.wav" reverb 35
  mix_song BGM1 "$WORK/bgm1-padfx.wav=-22" "$WORK/bgm1-bass.wav=-17" "$WORK/bgm1-leadfx.wav=-22" \
    "$WORK/bgm1-kick.wav=-17" "$WORK/bgm1-snarefx.wav=-23" "$WORK/bgm1-hat.wav=-30" \
    "$WORK/bgm1-ohat.wav=-32" "$WORK/bgm1-crash.wav=-36"
}

# ---- BGM2: race. 150 BPM, dark breakbeat in E minor with a chiptune arpeggio. ----
bgm2() {
  SR=$MUSIC_RATE
  local step=4410 bars=16 i pad="" bass="" arp="" lead="" kick="" snare="" hat="" crash=""
  local -a chords=("E3+G3+B3" "C3+E3+G3" "D3+F#3+A3" "B2+D3+F#3")
  local -a roots=(E1 C2 D2 B1)
  local -a arps=("E4 G4 B4 E5" "C4 E4 G4 C5" "D4 F#4 A4 D5" "B3 D4 F#4 B4")
  local -a melody=(
    "$(e8 B4 _ G4 E4 _ F#4 G4 A4)" "$(e8 G4 _ E4 _ C5 _ B4 G4)"
    "$(e8 A4 _ F#4 D4 _ E4 F#4 A4)" "$(e8 B4 _ _ _ F#4 _ D4 _)")
  for ((i = 0; i < bars; i++)); do
    local c=$((i % 4)) r=${roots[$((i % 4))]} a
    pad+=$(bar "${chords[$c]}")
    bass+=$(s16 "$r" _ . "$r" . . "$r" _ . "$r" . . "$r" _ "$r" .)
    read -r -a a <<<"${arps[$c]}"
    arp+=$(s16 "${a[0]}" "${a[1]}" "${a[2]}" "${a[3]}" "${a[2]}" "${a[1]}" "${a[0]}" "${a[1]}" \
      "${a[2]}" "${a[3]}" "${a[2]}" "${a[1]}" "${a[0]}" "${a[1]}" "${a[2]}" "${a[3]}")
    if ((i >= 8)); then lead+=${melody[$c]}; else lead+=$(rests 16); fi
    if ((i % 2 == 0)); then kick+="X.....X...X....."; else kick+="X.........X..x.."; fi
    if ((i % 4 == 3)); then snare+="....X.......X.xX"; else snare+="....X.......X..x"; fi
    hat+="xXxxxXxxxXxxxXxx"
    if ((i % 8 == 0)); then crash+="X..............."; else crash+="................"; fi
  done
  make_kit "$WORK/kit2"
  seq_notes "$WORK/bgm2-pad.wav" pad $step "$pad"
  seq_notes "$WORK/bgm2-bass.wav" bass $step "$bass"
  seq_notes "$WORK/bgm2-arp.wav" chip $step "$arp"
  seq_notes "$WORK/bgm2-lead.wav" lead $step "$lead"
  seq_hits "$WORK/bgm2-kick.wav" "$WORK/kit2/kick.wav" $step "$kick"
  seq_hits "$WORK/bgm2-snare.wav" "$WORK/kit2/snare.wav" $step "$snare"
  seq_hits "$WORK/bgm2-hat.wav" "$WORK/kit2/hat.wav" $step "$hat"
  seq_hits "$WORK/bgm2-crash.wav" "$WORK/kit2/crash.wav" $step "$crash"
  loop_effects "$WORK/bgm2-pad.wav" "$WORK/bgm2-padfx.wav" lowpass 900 reverb 70 50 100
  loop_effects "$WORK/bgm2-arp.wav" "$WORK/bgm2-arpfx.wav" echo 0.8 0.5 600 0.3 reverb 20
  loop_effects "$WORK/bgm2-lead.wav" "$WORK/bgm2-leadfx.wav" overdrive 8 reverb 40
  loop_effects "$WORK/bgm2-snare.wav" "$WORK/bgm2-snarefx.wav" reverb 25
  mix_song BGM2 "$WORK/bgm2-padfx.wav=-22" "$WORK/bgm2-bass.wav=-17" "$WORK/bgm2-arpfx.wav=-26" \
    "$WORK/bgm2-leadfx.wav=-22" "$WORK/bgm2-kick.wav=-17" "$WORK/bgm2-snarefx.wav=-23" \
    "$WORK/bgm2-hat.wav=-30" "$WORK/bgm2-crash.wav=-36"
}

# ---- BGM3: race. 126 BPM, bright synthwave in D minor. ----
bgm3() {
  SR=$MUSIC_RATE
  local step=5250 bars=16 i pad="" bass="" pluck="" lead="" kick="" clap="" hat="" crash=""
  local -a chords=("D3+F3+A3+D4" "Bb2+D3+F3+Bb3" "F3+A3+C4+F4" "C3+E3+G3+C4")
  local -a roots=(D2 Bb1 F2 C2) ups=(D3 Bb2 F3 C3)
  local -a arps=("D5 A4 F4 A4" "D5 Bb4 F4 Bb4" "C5 A4 F4 A4" "C5 G4 E4 G4")
  local -a melody=("$(q4 A5 _ F5 G5)" "$(q4 F5 _ D5 _)" "$(q4 C6 _ A5 F5)" "$(q4 G5 _ E5 _)")
  for ((i = 0; i < bars; i++)); do
    local c=$((i % 4)) r=${roots[$((i % 4))]} u=${ups[$((i % 4))]} a
    pad+=$(bar "${chords[$c]}")
    bass+=$(e8 "$r" "$u" "$r" "$u" "$r" "$u" "$r" "$u")
    read -r -a a <<<"${arps[$c]}"
    pluck+=$(e8 "${a[0]}" "${a[1]}" "${a[2]}" "${a[3]}" "${a[0]}" "${a[1]}" "${a[2]}" "${a[3]}")
    if ((i >= 4)); then lead+=${melody[$c]}; else lead+=$(rests 16); fi
    kick+="X.......X......."
    clap+="....X.......X..."
    hat+="..x...x...x...xx"
    if ((i % 4 == 0)); then crash+="X..............."; else crash+="................"; fi
  done
  make_kit "$WORK/kit3"
  seq_notes "$WORK/bgm3-pad.wav" pad $step "$pad"
  seq_notes "$WORK/bgm3-bass.wav" bass $step "$bass"
  seq_notes "$WORK/bgm3-pluck.wav" pluck $step "$pluck"
  seq_notes "$WORK/bgm3-lead.wav" lead $step "$lead"
  seq_hits "$WORK/bgm3-kick.wav" "$WORK/kit3/kick.wav" $step "$kick"
  seq_hits "$WORK/bgm3-clap.wav" "$WORK/kit3/clap.wav" $step "$clap"
  seq_hits "$WORK/bgm3-hat.wav" "$WORK/kit3/hat.wav" $step "$hat"
  seq_hits "$WORK/bgm3-crash.wav" "$WORK/kit3/crash.wav" $step "$crash"
  loop_effects "$WORK/bgm3-pad.wav" "$WORK/bgm3-padfx.wav" chorus 0.7 0.9 55 0.4 0.25 2 -t reverb 80 50 100
  loop_effects "$WORK/bgm3-pluck.wav" "$WORK/bgm3-pluckfx.wav" echo 0.8 0.6 357 0.35 reverb 30
  loop_effects "$WORK/bgm3-lead.wav" "$WORK/bgm3-leadfx.wav" chorus 0.6 0.9 30 0.4 0.3 2 -s reverb 60
  loop_effects "$WORK/bgm3-clap.wav" "$WORK/bgm3-clapfx.wav" reverb 60
  mix_song BGM3 "$WORK/bgm3-padfx.wav=-22" "$WORK/bgm3-bass.wav=-17" "$WORK/bgm3-pluckfx.wav=-24" \
    "$WORK/bgm3-leadfx.wav=-22" "$WORK/bgm3-kick.wav=-17" "$WORK/bgm3-clapfx.wav=-25" \
    "$WORK/bgm3-hat.wav=-30" "$WORK/bgm3-crash.wav=-36"
}

# ---- BGM4: race. 175 BPM, drum and bass in G minor for the fastest maps. ----
bgm4() {
  SR=$MUSIC_RATE
  local step=3780 bars=20 i pad="" bass="" stab="" lead="" kick="" snare="" hat="" ohat="" crash=""
  local -a chords=("G3+Bb3+D4" "Eb3+G3+Bb3" "Bb2+D3+F3" "F3+A3+C4")
  local -a roots=(G1 Eb1 Bb1 F1)
  local -a stabs=("G4+Bb4+D5" "Eb4+G4+Bb4" "F4+Bb4+D5" "F4+A4+C5")
  local -a melody=(
    "$(e8 D5 _ Bb4 _ G4 A4 Bb4 C5)" "$(e8 Bb4 _ G4 _ Eb5 _ D5 C5)"
    "$(e8 D5 _ F5 _ D5 C5 Bb4 C5)" "$(e8 C5 _ _ _ A4 _ F4 _)")
  for ((i = 0; i < bars; i++)); do
    local c=$((i % 4)) r=${roots[$((i % 4))]} s=${stabs[$((i % 4))]}
    pad+=$(bar "${chords[$c]}")
    bass+=$(s16 "$r" _ _ _ _ _ . "$r" _ _ _ . "$r" _ . .)
    stab+=$(s16 . . . . . . "$s" _ . . "$s" . . . . .)
    if ((i >= 4 && i < 12)) || ((i >= 16)); then lead+=${melody[$c]}; else lead+=$(rests 16); fi
    if ((i % 2 == 0)); then kick+="X.........X....."; else kick+="X.........X..x.."; fi
    if ((i % 4 == 3)); then snare+="....X.......X.XX"; else snare+="....X.......X..."; fi
    hat+="x.xxx.xxx.xxx.xx"
    ohat+="..x.......x....."
    if ((i % 4 == 0)); then crash+="X..............."; else crash+="................"; fi
  done
  make_kit "$WORK/kit4"
  seq_notes "$WORK/bgm4-pad.wav" pad $step "$pad"
  seq_notes "$WORK/bgm4-bass.wav" bass $step "$bass"
  seq_notes "$WORK/bgm4-stab.wav" pad $step "$stab"
  seq_notes "$WORK/bgm4-lead.wav" lead $step "$lead"
  seq_hits "$WORK/bgm4-kick.wav" "$WORK/kit4/kick.wav" $step "$kick"
  seq_hits "$WORK/bgm4-snare.wav" "$WORK/kit4/snare.wav" $step "$snare"
  seq_hits "$WORK/bgm4-hat.wav" "$WORK/kit4/hat.wav" $step "$hat"
  seq_hits "$WORK/bgm4-ohat.wav" "$WORK/kit4/ohat.wav" $step "$ohat"
  seq_hits "$WORK/bgm4-crash.wav" "$WORK/kit4/crash.wav" $step "$crash"
  loop_effects "$WORK/bgm4-pad.wav" "$WORK/bgm4-padfx.wav" lowpass 1200 reverb 80 50 100
  loop_effects "$WORK/bgm4-stab.wav" "$WORK/bgm4-stabfx.wav" highpass 300 echo 0.8 0.5 257 0.3 reverb 30
  loop_effects "$WORK/bgm4-lead.wav" "$WORK/bgm4-leadfx.wav" overdrive 5 echo 0.8 0.6 343 0.3 reverb 40
  loop_effects "$WORK/bgm4-snare.wav" "$WORK/bgm4-snarefx.wav" reverb 30
  mix_song BGM4 "$WORK/bgm4-padfx.wav=-22" "$WORK/bgm4-bass.wav=-17" "$WORK/bgm4-stabfx.wav=-25" \
    "$WORK/bgm4-leadfx.wav=-22" "$WORK/bgm4-kick.wav=-17" "$WORK/bgm4-snarefx.wav=-23" \
    "$WORK/bgm4-hat.wav=-30" "$WORK/bgm4-ohat.wav=-32" "$WORK/bgm4-crash.wav=-36"
}

make_music() {
  bgm0
  bgm1
  bgm2
  bgm3
  bgm4
}
