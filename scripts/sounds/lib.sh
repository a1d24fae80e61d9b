# Shared helpers for scripts/make-sounds: synthesis, sequencing, loops and encoding with sox.
# Sourced, not run. Every sox call uses -R so noise is the same on every run.

# Sample rate of the clip being made; set by each generator before it calls the helpers.
SR=22050

sx() { sox -R -V1 "$@"; }

# Semitones from A4 for a note name such as C3, F#2 or Bb4 (what sox's %N frequencies take).
semi() {
  local name=$1 letter acc oct idx
  letter=${name:0:1}
  acc=${name:1:1}
  case $acc in
    '#') oct=${name:2}; idx=1 ;;
    b) oct=${name:2}; idx=-1 ;;
    *) oct=${name:1}; idx=0 ;;
  esac
  case $letter in
    C) idx=$((idx + 0)) ;; D) idx=$((idx + 2)) ;; E) idx=$((idx + 4)) ;; F) idx=$((idx + 5)) ;;
    G) idx=$((idx + 7)) ;; A) idx=$((idx + 9)) ;; B) idx=$((idx + 11)) ;;
    *) echo "unknown note '$name'" >&2; return 1 ;;
  esac
  echo "%$(((oct - 4) * 12 + idx - 9))"
}

# Frequency arguments for synth: one "<wave> %N" pair per note (one channel each).
wave_args() {
  local wave=$1 n
  shift
  for n in "$@"; do printf '%s %s ' "$wave" "$(semi "$n")"; done
}

# Exactly N samples of silence.
silence() { sx -r "$SR" -c 1 -n -b 16 "$1" trim 0 "${2}s"; }

# A copy of $1 cut or padded to exactly N samples, with a short fade at the cut.
fit() {
  local in=$1 out=$2 n=$3
  sx "$in" -b 16 "$out" pad 0 "${n}s" trim 0 "${n}s" fade q 0 "${n}s" 0.004
}

# ---- instruments: <out> <samples> <notes...>, each exactly <samples> long ----

# Warm saw pad: all notes of the chord at once.
inst_pad() {
  local out=$1 n=$2
  shift 2
  sx -r "$SR" -c $# -n -b 16 -c 1 "$out" synth "${n}s" $(wave_args sawtooth "$@") \
    lowpass 1400 fade q 0.06 "${n}s" 0.1
}

# Soft square pad for the menu.
inst_soft() {
  local out=$1 n=$2
  shift 2
  sx -r "$SR" -c $# -n -b 16 -c 1 "$out" synth "${n}s" $(wave_args triangle "$@") \
    lowpass 2500 fade q 0.12 "${n}s" 0.15
}

# Bass: square with a sine under it, short release.
inst_bass() {
  local out=$1 n=$2 note=$3
  sx -r "$SR" -c 2 -n -b 16 -c 1 "$out" synth "${n}s" square "$(semi "$note")" sine "$(semi "$note")" \
    lowpass 700 fade q 0.004 "${n}s" 0.04
}

# Round plucked bass for calmer tracks.
inst_pbass() {
  local out=$1 n=$2 note=$3
  sx -r "$SR" -c 2 -n -b 16 -c 1 "$out" synth "${n}s" pluck "$(semi "$note")" sine "$(semi "$note")" \
    lowpass 900 fade q 0.003 "${n}s" 0.05
}

# Plucked string for arpeggios.
inst_pluck() {
  local out=$1 n=$2
  shift 2
  sx -r "$SR" -c $# -n -b 16 -c 1 "$out" synth "${n}s" $(wave_args pluck "$@") fade q 0.002 "${n}s" 0.03
}

# Bell / electric piano: a sine and its octave, decaying.
inst_bell() {
  local out=$1 n=$2 note=$3 s
  s=$(semi "$note")
  sx -r "$SR" -c 3 -n -b 16 -c 1 "$out" synth "${n}s" sine "$s" sine "%$((${s#%} + 12))" sine "%$((${s#%} + 19))" \
    fade l 0.002 "${n}s" "${n}s"
}

# Detuned saw lead.
inst_lead() {
  local out=$1 n=$2 note=$3 s
  s=$(semi "$note")
  sx -r "$SR" -c 2 -n -b 16 -c 1 "$out" synth "${n}s" sawtooth "$s" sawtooth "${s}.12" \
    lowpass 3200 fade q 0.008 "${n}s" 0.05
}

# Square lead, chiptune-like.
inst_chip() {
  local out=$1 n=$2 note=$3
  sx -r "$SR" -c 1 -n -b 16 "$out" synth "${n}s" square "$(semi "$note")" lowpass 4000 fade q 0.004 "${n}s" 0.03
}

# ---- drum hits at their natural length ----

make_kit() {
  local dir=$1
  mkdir -p "$dir"
  sx -r "$SR" -n -b 16 "$dir/kick.wav" synth 0.24 sine 160:42 fade q 0.001 0.24 0.2 overdrive 4 gain -2
  sx -r "$SR" -c 2 -n -b 16 -c 1 "$dir/snare.wav" synth 0.2 noise sine 185 highpass 180 lowpass 9000 \
    fade q 0.001 0.2 0.18
  sx -r "$SR" -n -b 16 "$dir/hat.wav" synth 0.05 noise highpass 7500 fade q 0.001 0.05 0.045 gain -4
  sx -r "$SR" -n -b 16 "$dir/ohat.wav" synth 0.3 noise highpass 6500 fade q 0.002 0.3 0.28 gain -6
  sx -r "$SR" -n -b 16 "$dir/crash.wav" synth 1.6 pinknoise highpass 3500 fade q 0.001 1.6 1.55 gain -4
  sx -r "$SR" -c 2 -n -b 16 -c 1 "$dir/clap.wav" synth 0.16 noise noise bandpass 1500 900h \
    fade q 0.001 0.16 0.14
  sx -r "$SR" -n -b 16 "$dir/shaker.wav" synth 0.07 noise bandpass 5500 2000h fade q 0.01 0.07 0.05 gain -8
}

# ---- sequencing on a grid of STEP samples ----

# seq_notes <out> <instrument> <step> <tokens>: a token per step: a note, notes joined by "+" (a chord),
# "-" to hold the previous note one more step, "." for a rest.
seq_notes() {
  local out=$1 inst=$2 step=$3 text=$4
  local -a tokens pieces
  read -r -a tokens <<<"$text"
  local i=0 count=${#tokens[@]} piece key len
  mkdir -p "$WORK/cache"
  while ((i < count)); do
    local tok=${tokens[$i]}
    len=1
    while ((i + len < count)) && [[ ${tokens[$((i + len))]} == "-" ]]; do len=$((len + 1)); done
    if [[ $tok == "." || $tok == "-" ]]; then
      key="rest_$((len * step))"
      piece="$WORK/cache/$key.wav"
      [[ -f $piece ]] || silence "$piece" $((len * step))
    else
      key="${inst}_$((len * step))_${tok//[#+]/_}"
      key=${key//%/p}
      piece="$WORK/cache/$key.wav"
      [[ -f $piece ]] || "inst_$inst" "$piece" $((len * step)) ${tok//+/ }
    fi
    pieces+=("$piece")
    i=$((i + len))
  done
  sx "${pieces[@]}" -b 16 "$out"
}

# seq_hits <out> <hit.wav> <step> <pattern>: "x" a hit, "X" an accented hit, "." nothing; each hit rings
# until the next.
seq_hits() {
  local out=$1 hit=$2 step=$3 pattern=${4// /}
  local -a pieces
  local i=0 count=${#pattern} len ch piece base
  base=$(basename "$hit" .wav)
  mkdir -p "$WORK/cache"
  while ((i < count)); do
    ch=${pattern:$i:1}
    len=1
    while ((i + len < count)) && [[ ${pattern:$((i + len)):1} == "." ]]; do len=$((len + 1)); done
    case $ch in
      x) piece="$WORK/cache/hit_${base}_soft_$((len * step)).wav"
         [[ -f $piece ]] || { fit "$hit" "$piece.tmp.wav" $((len * step)); sx "$piece.tmp.wav" "$piece" vol 0.55; } ;;
      X) piece="$WORK/cache/hit_${base}_$((len * step)).wav"
         [[ -f $piece ]] || fit "$hit" "$piece" $((len * step)) ;;
      .) piece="$WORK/cache/rest_$((len * step)).wav"
         [[ -f $piece ]] || silence "$piece" $((len * step)) ;;
      *) echo "bad drum step '$ch'" >&2; return 1 ;;
    esac
    pieces+=("$piece")
    i=$((i + len))
  done
  sx "${pieces[@]}" -b 16 "$out"
}

# ---- loops ----

# loop_effects <in> <out> <effects...>: runs effects with memory (reverb, echo, chorus) over the loop as
# if it had been playing already, so the tail of the end flows into the start and the loop is seamless.
loop_effects() {
  local in=$1 out=$2
  shift 2
  local n
  n=$(soxi -s "$in")
  sx "$in" "$in" -b 16 "$WORK/loopfx_twice.wav" "$@"
  sx "$WORK/loopfx_twice.wav" -b 16 "$out" trim "${n}s" "${n}s"
}

# loop_crossfade <in> <out> <seconds>: the last <seconds> of <in> are faded into its start; the result is
# that much shorter and loops without a seam. For noisy loops (engine, skid, nitro).
loop_crossfade() {
  local in=$1 out=$2 x=$3 n xs
  n=$(soxi -s "$in")
  xs=$(awk -v x="$x" -v r="$(soxi -r "$in")" 'BEGIN { printf "%d", x * r }')
  local body=$((n - 2 * xs))
  sx "$in" -b 16 "$WORK/xf_head.wav" trim 0 "${xs}s" fade q "${xs}s"
  sx "$in" -b 16 "$WORK/xf_tail.wav" trim "$((n - xs))s" "${xs}s" fade q 0 "${xs}s" "${xs}s"
  sx "$in" -b 16 "$WORK/xf_body.wav" trim "${xs}s" "${body}s"
  sx -m -v 1 "$WORK/xf_head.wav" -v 1 "$WORK/xf_tail.wav" -b 16 "$WORK/xf_join.wav"
  # The join takes the head's place; the tail is gone, so the body runs straight into the join.
  sx "$WORK/xf_join.wav" "$WORK/xf_body.wav" -b 16 "$out"
}

# ---- output ----

# encode <in.wav> <name> [quality]: assets/Sound/<name>.ogg, mono, at the clip's rate.
encode() {
  local in=$1 name=$2 q=${3:-3}
  local dest="$OUT/$name.ogg"
  mkdir -p "$(dirname "$dest")"
  sx "$in" -c 1 -C "$q" "$dest"
  echo "  $name.ogg  $(soxi -d "$dest")  $(du -k "$dest" | cut -f1) KB"
}

# rms_db <file>: the file's RMS level in dBFS.
rms_db() { sx "$1" -n stats 2>&1 | awk '/^RMS lev dB/ { print $4 }'; }

# finish_fx <in> <out>: peaks at -3 dBFS (the codec overshoots square waves), and nothing louder than
# -13 dBFS RMS, so beeps and buzzers do not jump out over softer effects.
finish_fx() {
  local rms
  sx "$1" -b 16 "$WORK/finish_peak.wav" highpass 25 gain -n -3
  rms=$(rms_db "$WORK/finish_peak.wav")
  sx "$WORK/finish_peak.wav" -b 16 "$2" gain "$(awk -v r="$rms" 'BEGIN { printf "%.2f", (r > -13) ? (-13 - r) : 0 }')"
}
