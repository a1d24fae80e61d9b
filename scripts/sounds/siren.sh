# The police siren of the traffic, mono 22050 Hz. Sourced by scripts/make-sounds after effects.sh (it
# uses finish_loop from there).

# siren_wail <out.wav> <seconds> <period>: a wail gliding between 650 and 1350 Hz and back every period
# seconds, with the odd harmonics of a horn driver. The glide is one continuous phase, and a whole
# number of periods and of cycles of the centre tone fit in the length, so the clip loops without a seam.
siren_wail() {
  local out=$1 len=$2 period=$3
  awk -v sr="$SR" -v len="$len" -v T="$period" 'BEGIN {
    pi = 3.14159265358979; centre = 1000; depth = 350; n = int(len * sr)
    printf "; Sample Rate %d\n; Channels 1\n", sr
    for (i = 0; i < n; i++) {
      t = i / sr
      # phase of f(t) = centre - depth cos(2 pi t / T): no jump anywhere
      ph = 2 * pi * (centre * t - depth * T / (2 * pi) * sin(2 * pi * t / T))
      v = sin(ph) + sin(3 * ph) / 3 + sin(5 * ph) / 5 + sin(7 * ph) / 9
      printf "%.6f %.6f\n", t, 0.35 * v
    }
  }' >"$WORK/siren.dat"
  sx "$WORK/siren.dat" -b 16 "$out"
}

make_siren() {
  SR=$FX_RATE
  # policeAudio: the spawner's looping siren while police cars chase the player.
  siren_wail "$WORK/siren_raw.wav" 4 2
  finish_loop "$WORK/siren_raw.wav" "$WORK/siren_f.wav"
  encode "$WORK/siren_f.wav" policeAudio
}
