#!/usr/bin/env bash
# Compares our APE encoder with the peer encoder (libjmac-java) at every level
# on a few minutes of synthetic music: chords with harmonics under plucked
# envelopes, a sustained pad, a moving bass line and some pink noise, in
# stereo, 44.1 kHz, 16 bits. FFmpeg decodes both outputs as the check.
#
#   bench/ape/run_bench.sh [BUILD_DIR] [SECONDS]
#
# Build first with -DVANTREL_BUILD_BENCH=ON. Prints one table row per level:
# sizes, size ratio, CPU and wall time of each encoder, our peak memory.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
seconds=${2:-180}
encoder=$build/bench/ape/ape_wav_encode
jar=/usr/share/java/jmac.jar
[[ -x $encoder ]] || { echo "build ape_wav_encode first (-DVANTREL_BUILD_BENCH=ON)" >&2; exit 1; }
[[ -f $jar ]] || { echo "libjmac-java is not installed" >&2; exit 1; }

work=$(mktemp -d /tmp/vantrel-ape-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

# Root of the chord: a four-chord cycle, two seconds each.
root_hz='(220*eq(mod(floor(t/2),4),0)+174.61*eq(mod(floor(t/2),4),1)+261.63*eq(mod(floor(t/2),4),2)+196*eq(mod(floor(t/2),4),3))'
note() { # $1 frequency expression, $2 phase
  echo "(sin(2*PI*$1*t+$2)+0.5*sin(4*PI*$1*t+$2)+0.33*sin(6*PI*$1*t)+0.25*sin(8*PI*$1*t))"
}
pluck='(0.25+0.75*exp(-5*mod(t,0.5)))'
swell='(0.7+0.3*sin(2*PI*0.13*t))'
left="0.11*$pluck*$swell*($(note "$root_hz" 0)+$(note "$root_hz*1.26" 0.3)+$(note "$root_hz*1.5" 0.7))+0.12*sin(PI*$root_hz*t)"
right="0.11*$pluck*$swell*($(note "$root_hz*1.002" 0.5)+0.8*$(note "$root_hz*1.26" 1.1)+1.2*$(note "$root_hz*1.5" 0.2))+0.12*sin(PI*$root_hz*t+0.4)"
# The graph goes through a script file: quoting keeps the expressions' commas.
cat >"$work/graph.txt" <<GRAPH
aevalsrc=exprs='$left|$right':s=44100:d=$seconds[music];
anoisesrc=c=pink:a=0.02:d=$seconds:r=44100,pan=stereo|c0=c0|c1=c0[noise];
[music][noise]amix=inputs=2:normalize=0,aformat=s16:44100:stereo
GRAPH
ffmpeg -nostdin -v error -filter_complex_script "$work/graph.txt" -fflags +bitexact \
  -flags:a +bitexact -c:a pcm_s16le -y "$work/in.wav"
source_md5=$(ffmpeg -nostdin -v error -i "$work/in.wav" -f s16le - | md5sum | cut -d' ' -f1)

names=(fast normal high "extra high" insane)
printf 'Material: %s s of stereo 16-bit 44.1 kHz synthetic music, %s bytes of PCM\n' \
  "$seconds" "$(($(stat -c %s "$work/in.wav") - 44))"
printf '%-11s %12s %12s %8s %9s %9s %9s %9s %8s %s\n' level ours_bytes peer_bytes size% \
  ours_cpu peer_cpu ours_wall peer_wall ours_MB ffmpeg_check
for level in 0 1 2 3 4; do
  # The peer writes over an existing file without cutting it to size.
  rm -f "$work/ours.ape" "$work/peer.ape"
  /usr/bin/time -o "$work/ours.time" -f '%e %U %S %M' \
    "$encoder" "$level" "$work/in.wav" "$work/ours.ape" >/dev/null
  /usr/bin/time -o "$work/peer.time" -f '%e %U %S %M' \
    java -jar "$jar" "c$((level + 1))" "$work/in.wav" "$work/peer.ape" >/dev/null 2>&1
  read -r ow ou os om <"$work/ours.time"
  read -r pw pu ps _ <"$work/peer.time"
  ours_bytes=$(stat -c %s "$work/ours.ape")
  peer_bytes=$(stat -c %s "$work/peer.ape")
  check=ok
  for f in ours peer; do
    md5=$(ffmpeg -nostdin -v error -i "$work/$f.ape" -f s16le - | md5sum | cut -d' ' -f1)
    [[ $md5 == "$source_md5" ]] || check="MISMATCH($f)"
  done
  printf '%-11s %12d %12d %8s %9.2f %9.2f %9.2f %9.2f %8.1f %s\n' "${names[$level]}" \
    "$ours_bytes" "$peer_bytes" \
    "$(awk -v a="$ours_bytes" -v b="$peer_bytes" 'BEGIN{printf "%+.4f", (a-b)*100/b}')" \
    "$(awk -v u="$ou" -v s="$os" 'BEGIN{print u+s}')" "$(awk -v u="$pu" -v s="$ps" 'BEGIN{print u+s}')" \
    "$ow" "$pw" "$(awk -v m="$om" 'BEGIN{print m/1024}')" "$check"
done
echo "size%: ours against the peer's (negative is smaller). cpu: user+system seconds;"
echo "the peer's include starting Java. The peer's files carry a 44-byte WAV header."
