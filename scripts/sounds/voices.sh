# Voice lines with espeak-ng, shaped with sox. Sourced by scripts/make-sounds.

# voice <name> <espeak voice> <words speed pitch> <sox pitch in cents>: speaks, then lowers or raises the
# pitch, adds a little drive and room, and normalises.
voice() {
  local name=$1 v=$2 words=$3 speed=$4 pitch=$5 shift=$6
  local raw
  raw="$WORK/voice_$(basename "$name").wav"
  espeak-ng -v "$v" -s "$speed" -p "$pitch" -a 180 -w "$raw" "$words"
  sx "$raw" -r "$FX_RATE" -c 1 -b 16 "$WORK/vproc_$(basename "$name").wav" \
    silence 1 0.01 0.5% reverse silence 1 0.01 0.5% reverse \
    pitch "$shift" highpass 120 equalizer 2800 1q 4 overdrive 3 compand 0.01,0.15 6:-60,-60,-30,-14,-10,-8,0,-4 \
    reverb 18 50 60 pad 0 0.15 gain -n -2
  encode "$WORK/vproc_$(basename "$name").wav" "$name"
}

make_voices() {
  voice voice/gogogo en-us+m3 "Go! Go! Go!" 190 40 -150
  voice voice/perfect en-us+m3 "Perfect!" 150 45 -200
  voice voice/voice_yeah en-us+m7 "Yeah!" 140 60 -100
  voice voice/voice_wow en-us+m2 "Wow!" 130 70 0
  voice voice/voice_hey en-us+m4 "Hey!" 160 55 -100
  voice voice/voice_ola es+m3 "¡Olé!" 140 60 -50
  voice voice/voice_uoh en-us+m1 "Whoa!" 120 50 -150
  voice voice/voice_yaho en-us+m7 "Yahoo!" 150 75 0
  voice voice/voice_yahaho en-us+m3 "Ya ha hoo!" 170 70 -50
}
